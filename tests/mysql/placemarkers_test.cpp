// How the server reads a statement's text: its ? placemarkers under each
// character set, SQL mode and version, and the literals and names written
// for the catalog statements.
#include "my/my.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A set of rules by a short name: "" (utf8, backslashes escape), "nbe"
// (NO_BACKSLASH_ESCAPES), "ansi" (ANSI_QUOTES), or a character set's name.
LexRules Rules(const std::string& name, unsigned long version = 101119) {
  LexRules rules;
  rules.serverVersion = version;
  if (name == "nbe")
    rules.backslashEscapes = false;
  else if (name == "ansi")
    rules.ansiQuotes = true;
  else if (!name.empty())
    rules.charset = MultibyteSetNamed(name);
  return rules;
}

struct PlacemarkerCase {
  std::string text;
  std::string rules;
  std::vector<std::size_t> expected;
};

TEST(Placemarkers, OnlyOutsideStringsNamesAndComments) {
  const PlacemarkerCase cases[] = {
      {"select ?, ?", "", {7, 10}},
      {"select '?', \"?\", `?`, ?", "", {22}},
      {"select 'it''s ?', ?", "", {18}},
      {"select 'it\\'s ?', ?", "", {18}},
      // without backslash escapes the backslash ends nothing: the string ends at the second quote
      {"select 'a\\', ?", "nbe", {13}},
      {"select 'a\\', ?", "", {}},
      {"select `a``?`, ?", "", {15}},
      {"select ? # ?\n, ?", "", {7, 15}},
      {"select ? -- ?\n, ?", "", {7, 16}},
      {"select ?--?", "", {7, 10}},  // "--" without a blank after it is no comment
      {"select ? -- ?", "", {7}},
      {"select ? --", "", {7}},
      {"select /* ? */ ?", "", {15}},
      {"select /* ? ", "", {}},
      {"select 'open ?", "", {}},
      {std::string("select ?\0?", 10), "", {7, 9}},
      {"", "", {}},
  };
  std::vector<std::size_t> found;
  for (const PlacemarkerCase& c : cases) {
    FindPlacemarkers(c.text, Rules(c.rules), found);
    EXPECT_EQ(found, c.expected) << c.text << " (" << c.rules << ")";
  }
}

// A character of two bytes whose second is a backslash or a backquote ends
// no string and no name; double quotes enclose names under ANSI_QUOTES.
TEST(Placemarkers, AsTheCharacterSetAndTheModeRead) {
  const PlacemarkerCase cases[] = {
      {"select '\x95\\' as a, ? as b", "sjis", {18}},
      {"select '\x95\\' as a, ? as b", "cp932", {18}},
      {"select '\x95\\' as a, ? as b", "", {}},  // in utf8 the backslash escapes the quote
      {"select '\xbf\\' as a, ? as b", "gbk", {18}},
      {"select '\xa5\\' as a, ? as b", "big5", {18}},
      {"select '\x95\\' as a, ? as b", "big5", {}},  // 0x95 begins no character in big5
      {"select 1 as `\x81`` ?", "sjis", {17}},
      {"select 1 as `\x81``, ?", "", {}},
      {"select 1 as \"a\\\", ? as b", "ansi", {18}},
      {"select 1 as \"a\\\", ? as b", "", {}},
      {"select \x95?", "sjis", {8}},  // no character ends in a question mark
  };
  std::vector<std::size_t> found;
  for (const PlacemarkerCase& c : cases) {
    FindPlacemarkers(c.text, Rules(c.rules), found);
    EXPECT_EQ(found, c.expected) << c.text << " (" << c.rules << ")";
  }
}

// The code of a /*! comment runs when its version is no later than the
// server's; a version has 5 or 6 digits.
TEST(Placemarkers, InCommentsThatRun) {
  struct Case {
    std::string text;
    unsigned long version;
    std::size_t expected;
  } cases[] = {
      {"select 1 /*! , ? */", 101119, 1},
      {"select 1 /*M! , ? */", 101119, 1},
      {"select 1 /*!10011 , ? */", 101119, 1},
      {"select 1 /*!101119 , ? */", 101119, 1},
      {"select 1 /*!101120 , ? */", 101119, 0},
      {"select 1 /*!999999 , ? */", 101119, 0},
      {"select 1 /*!99999 , ? */", 101119, 0},
      {"select 1 /*M!999999 ? */", 101119, 0},
      {"select 1 /*!1234 ? */", 101119, 1},
      {"select 1 /*!50000 ? */", 40000, 0},
      // MySQL's versions from 5.7 on are skipped, MariaDB's own not
      {"select 1 /*!57000 ? */", 101119, 0},
      {"select 1 /*M!57000 ? */", 101119, 1},
  };
  std::vector<std::size_t> found;
  for (const Case& c : cases) {
    FindPlacemarkers(c.text, Rules("", c.version), found);
    EXPECT_EQ(found.size(), c.expected) << c.text;
  }
}

// What is written for the catalog statements: each set of rules reads back
// the value; values with nothing a set could read otherwise are written alike.
TEST(Literals, ReadBackAsTheRulesRead) {
  struct Case {
    std::string value;
    std::string rules;
    std::string literal;
  } strings[] = {
      {"a%", "", "'a%'"},           {"it's", "nbe", "'it''s'"},    {"a\\_b", "", "'a\\\\_b'"},
      {"a\\_b", "nbe", "'a\\_b'"},  {"\xbf\\", "gbk", "'\xbf\\'"},  // the backslash ends the character
      {"\xbf\\", "", "'\xbf\\\\'"},                                 // ... which utf8 does not know
      {"\xbf'", "gbk", "'\xbf'''"},                                 // no character ends in a quote
  };
  for (const Case& c : strings) EXPECT_EQ(StringLiteral(c.value, Rules(c.rules)), c.literal) << c.value;
  EXPECT_FALSE(StringNeedsRules("it's \xbf'"));
  EXPECT_TRUE(StringNeedsRules("a\\b"));

  const Case names[] = {
      {"t", "", "`t`"},
      {"we`ird", "", "`we``ird`"},
      {"\x81`x", "sjis", "`\x81`x`"},  // the backquote ends the character
      {"\x81`x", "", "`\x81``x`"},
      {"caf\xc3\xa9", "gbk", "`caf\xc3\xa9`"},
  };
  for (const Case& c : names) EXPECT_EQ(QuotedName(c.value, Rules(c.rules)), c.literal) << c.value;
  // A name that ends where a character begins would swallow the closing backquote.
  EXPECT_EQ(QuotedName("x\x81", Rules("sjis")), std::nullopt);
  EXPECT_EQ(QuotedName("x\x81", Rules("")), "`x\x81`");
  EXPECT_FALSE(NameNeedsRules("we`ird.t"));
  EXPECT_TRUE(NameNeedsRules("\x81`"));
  EXPECT_TRUE(NameNeedsRules("x\x81"));
}

}  // namespace
