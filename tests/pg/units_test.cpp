// The $n placemarkers of statement texts as the server's lexer reads them, and
// the passwords of connection strings masked for traces.
#include "pg/pg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Placemarkers, OnlyOutsideStringsNamesCommentsAndDollarQuotes) {
  const struct {
    std::string text;
    int highest;
  } cases[] = {
      {"select 1", 0},
      {"select $1, $2", 2},
      {"select $2", 2},  // the highest counts, as the server numbers them
      {"select $10 + $9", 10},
      {"select '$1', $2", 2},
      {"select 'it''s $3', $1", 1},
      {"select E'it\\'s $3', $1", 1},
      {"select 'a\\', $1", 1},  // without E the backslash escapes nothing
      {"select \"$1\", \"a\"\"$2\", $1", 1},
      {"select $$ $5 $$, $1", 1},
      {"select $tag$ $5 $$ $6 $tag$, $2", 2},
      {"select $a$ $5 $b$ $6 $a$, $1", 1},
      {"select a$1 from t", 0},  // part of a name
      {"select 1 -- $4\n, $1", 1},
      {"select 1 /* $4 /* $5 */ $6 */ , $1", 1},
      {"select $1 /* never closed $4", 1},
      {"select '$1", 0},
      {"select $", 0},
      {"select $99999999999", 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(FindPlacemarkers(c.text), c.highest) << c.text;
}

TEST(MaskPasswords, EveryPasswordOfAConnectionString) {
  const struct {
    std::string text;
    std::string masked;
  } cases[] = {
      {"host=h password=secret port=5", "host=h password=******** port=5"},
      {"password = 'a b\\' c' dbname=x", "password = ******** dbname=x"},
      {"password='' user=u", "password=******** user=u"},
      {"passwordx=y password=z", "passwordx=y password=********"},
      {"host=h", "host=h"},
      {"postgresql://u:secret@h:5/db", "postgresql://u:********@h:5/db"},
      {"postgres://u@h/db?password=s&sslmode=x", "postgres://u@h/db?password=********&sslmode=x"},
      {"postgresql://h/db", "postgresql://h/db"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.text;
}

}  // namespace
