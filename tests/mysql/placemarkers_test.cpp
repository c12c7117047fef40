// The ? placemarkers of statement texts as the server's lexer reads them.
#include "my/my.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PlacemarkerCase {
  std::string text;
  bool backslashEscapes;
  std::vector<std::size_t> expected;
};

TEST(Placemarkers, OnlyOutsideStringsNamesAndComments) {
  const PlacemarkerCase cases[] = {
      {"select ?, ?", true, {7, 10}},
      {"select '?', \"?\", `?`, ?", true, {22}},
      {"select 'it''s ?', ?", true, {18}},
      {"select 'it\\'s ?', ?", true, {18}},
      // without backslash escapes the backslash ends nothing: the string ends at the second quote
      {"select 'a\\', ?", false, {13}},
      {"select 'a\\', ?", true, {}},
      {"select `a``?`, ?", true, {15}},
      {"select ? # ?\n, ?", true, {7, 15}},
      {"select ? -- ?\n, ?", true, {7, 16}},
      {"select ?--?", true, {7, 10}},  // "--" without a blank after it is no comment
      {"select ? -- ?", true, {7}},
      {"select ? --", true, {7}},
      {"select /* ? */ ?", true, {15}},
      {"select /* ? ", true, {}},
      {"select /*! ? */ 1", true, {11}},
      {"select /*M!100000 ? */ 1", true, {18}},
      {"select 'open ?", true, {}},
      {std::string("select ?\0?", 10), true, {7, 9}},
      {"", true, {}},
  };
  std::vector<std::size_t> found;
  for (const PlacemarkerCase& c : cases) {
    FindPlacemarkers(c.text, c.backslashEscapes, found);
    EXPECT_EQ(found, c.expected) << c.text << (c.backslashEscapes ? "" : " (no backslash escapes)");
  }
}

}  // namespace
