// The $n placemarkers of statement texts as the server's lexer reads them, and
// the passwords of connection strings masked for traces.
#include "pg/pg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// With standard_conforming_strings off a backslash escapes in every string.
TEST(Placemarkers, BackslashesWithStandardStringsOff) {
  const struct {
    std::string text;
    int on, off;
  } cases[] = {
      {"select '\\' $2'", 2, 0},      {"select 'a\\', $1", 1, 0},   {"select '\\\\', $1", 1, 1},
      {"select E'\\' $2', $1", 1, 1}, {"select \"a\\\", $1", 1, 1},  // a quoted name has no escapes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindPlacemarkers(c.text, true), c.on) << c.text;
    EXPECT_EQ(FindPlacemarkers(c.text, false), c.off) << c.text;
  }
}

// The INSERTs a load may send by COPY, read as the server reads them: the
// table as written, the columns as the server keeps their names, and the
// placemarker of each value; anything more, a string or a placemarker
// twice or missing makes none.
TEST(PlainInsert, TableColumnsAndPlacemarkers) {
  const struct {
    std::string text;
    int placemarkers;
    bool plain;
    std::string table;
    std::vector<std::string> names;
    std::vector<int> placemarkerOf;
  } cases[] = {
      {"insert into t values ($1, $2)", 2, true, "t ", {}, {0, 1}},
      {"INSERT INTO T(A, b) VALUES ($2, $1);", 2, true, "T", {"a", "b"}, {1, 0}},
      {"insert into s.\"T x\" (\"Q\"\"n\") values ($1)", 1, true, "s.\"T x\" ", {"Q\"n"}, {0}},
      {"insert /* c */ into -- line\n t( a ) values ( $1 ) ; -- done", 1, true, "t", {"a"}, {0}},
      {"insert into s . t values ($1)", 1, true, "s . t ", {}, {0}},
      {"insert into t values ($1) /* a /* b */ c */;", 1, true, "t ", {}, {0}},
      {"insert into t /* c */ values ($1)", 1, true, "t /* c */ ", {}, {0}},  // which no catalog names
      {"insert /* a /* b */ c */ into t values ($1)", 1, false, "", {}, {}},
      {"insert into t values ($1, 'x')", 1, false, "", {}, {}},
      {"insert into t values ($1, $$x$$)", 1, false, "", {}, {}},
      {"insert into t values ($1, E'x')", 1, false, "", {}, {}},
      {"insert into t values ($1, $1)", 1, false, "", {}, {}},
      {"insert into t values ($1)", 2, false, "", {}, {}},
      {"insert into t values ($0)", 1, false, "", {}, {}},
      {"insert into t values ($1a)", 1, false, "", {}, {}},
      {"insert into t values ($1) returning a", 1, false, "", {}, {}},
      {"insert into t values ($1) /* never closed", 1, false, "", {}, {}},
      {"insert into t values ($1) /* a /* b */", 1, false, "", {}, {}},
      {"insert into t (a, b) values ($1)", 1, false, "", {}, {}},
      {"insert into \"t values ($1)", 1, false, "", {}, {}},
      {"insert into \"\" values ($1)", 1, false, "", {}, {}},
      {"insert into t select $1", 1, false, "", {}, {}},
      {"update t set a = $1", 1, false, "", {}, {}},
      // white space and comments as the server reads them
      {"insert into t values\v($1)", 1, false, "", {}, {}},
      {"insert into t values ($1) -- end\rjunk", 1, false, "", {}, {}},
      {"insert into t values ($1) -- end\r", 1, true, "t ", {}, {0}},
      {"insert into t values ($1) /* open", 1, false, "", {}, {}},
  };
  for (const auto& c : cases) {
    const std::optional<CopyTarget> target = PlainInsert(c.text, c.placemarkers);
    ASSERT_EQ(target.has_value(), c.plain) << c.text;
    if (!target) continue;
    EXPECT_EQ(target->table, c.table) << c.text;
    EXPECT_EQ(target->names, c.names) << c.text;
    EXPECT_EQ(target->placemarkerOf, c.placemarkerOf) << c.text;
  }
}

TEST(Cursors, QueriesACursorCanBeDeclaredFor) {
  const struct {
    std::string text;
    bool cursor;
  } cases[] = {
      {"select 1", true},
      {" /* c */ -- c\n ( (values (1)))", true},
      {"TABLE t", true},
      {"with x as (select 1) select * from x", true},
      {"WITH RECURSIVE r(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM r) SELECT n FROM r", true},
      {"with a as materialized (select 1), b as not materialized (select 2) table a", true},
      {"with x as (select 'insert') select * from x", true},
      {"with x as (insert into t values (1) returning *) select * from x", false},
      {"with x as (select 1), y as (delete from t returning *) select * from y", false},
      {"with x as (select 1) update t set n = 1", false},
      {"with x as (select 1) insert into t select * from x", false},
      {"insert into t values (1) returning *", false},
      {"show all", false},
      {"selected", false},
  };
  for (const auto& c : cases) EXPECT_EQ(DeclaresServerCursor(c.text, true), c.cursor) << c.text;
}

TEST(Cursors, QueriesThatLockTheirRows) {
  const struct {
    std::string text;
    bool locks;
  } cases[] = {
      {"select * from t for update", true},
      {"select * from t FOR NO KEY UPDATE of t nowait", true},
      {"select * from t for share", true},
      {"select * from t for key share skip locked", true},
      {"with x as (select * from t for update) select * from x", true},
      {"select * from t", false},
      {"select 'for update' from t", false},
      {"select substring(s for 2) from t", false},
      {"select * from t -- for update", false},
      {"select * from t for key", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LocksRows(c.text, true), c.locks) << c.text;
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
      // keywords in any case, sslpassword, and forms libpq refuses
      {"host=h PASSWORD=Sekr1t", "host=h PASSWORD=********"},
      {"Password='a b' SSLPassword=pw2secret", "Password=******** SSLPassword=********"},
      {"host=h password 'Sekr1t' port=5", "host=h password ******** port=5"},
      {"host=h password='never closed port=5", "host=h password=********"},
      {"password=a\\ b port=5", "password=******** port=5"},
      // a closing quote ends the value without a blank after it, as libpq reads it
      {"host=h password='x y'port=5", "host=h password=******** port=5"},
      // a URI in any case, a password with any characters
      {"postgresql://u:pw6/secret@h/db", "postgresql://u:********@h/db"},
      {"postgresql://u:a?b@c:d@h:5/db", "postgresql://u:********@h:5/db"},
      // a '?' in the user name: the query starts after the '@'
      {"postgresql://?u=@h?sslpassword=secret&port=5", "postgresql://?u=@h?sslpassword=********&port=5"},
      {"postgresql://u@h/db?password=x@y?z&port=5", "postgresql://u@h/db?password=********&port=5"},
      {"POSTGRES://u:pw@h", "POSTGRES://u:********@h"},
      {"postgresql://u:pw4%zzsecret@h", "postgresql://u:********@h"},
      {"postgresql://h/db?SSLPASSWORD=x%26y&Password=z", "postgresql://h/db?SSLPASSWORD=********&Password=********"},
      // a parameter's name percent-encoded, as libpq decodes it
      {"postgresql://h/db?pass%77ord=s&%73slpassword=t",
       "postgresql://h/db?pass%77ord=********&%73slpassword=********"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskPasswords(c.text), c.masked) << c.text;
}

// libpq repeats pieces of what it was given in its messages, in double quotes.
TEST(MaskPasswords, WhatLibpqRepeatsInItsMessages) {
  const struct {
    std::string conninfo;
    std::string message;
    std::string masked;
  } cases[] = {
      {"postgresql://u:pw4%zzsecret@h", "invalid percent-encoded token: \"pw4%zzsecret\"",
       "invalid percent-encoded token: \"********\""},
      // libpq reads the URI's password as a port, up to the '/'
      {"postgresql://u:pw6/secret@h", "invalid integer value \"pw6\" for connection option \"port\"",
       "invalid integer value \"********\" for connection option \"port\""},
      {"postgresql://u:p%40ss@[::1", "end of string reached in URI: \"postgresql://u:p%40ss@[::1\"",
       "end of string reached in URI: \"postgresql://u:********@[::1\""},
      {"host=h password='a b\\'c'", "server said a b'c.", "server said ********."},
      // a short password is looked for within quotes only
      {"password=or", "connection to \"h\" failed: error or timeout \"or\"",
       "connection to \"h\" failed: error or timeout \"********\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> secrets;
    CollectPasswords(c.conninfo, secrets);
    EXPECT_EQ(MaskMessage(c.message, secrets), c.masked) << c.conninfo;
  }
}

}  // namespace
