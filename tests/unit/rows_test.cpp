// The variable names result rows go under: column names made into tails a
// REXX variable can have, and repeated names told apart.
#include "rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The "STEM.COLUMN." prefixes composed for the columns under stem R.
std::vector<std::string> Prefixes(const std::vector<std::string>& columns) {
  RowNames names;
  const std::string stem = "R";
  names.Compose(stem, columns.size(), [&columns](std::size_t i) { return std::string_view(columns[i]); });
  std::vector<std::string> prefixes;
  for (std::size_t i = 0; i < names.size(); ++i) prefixes.emplace_back(names.Prefix(i));
  return prefixes;
}

}  // namespace

TEST(RowNames, ColumnNamesBecomeTails) {
  struct Case {
    std::string column;
    std::string tail;
  };
  const Case cases[] = {
      {"plain_Name9", "PLAIN_NAME9"},
      {"new id", "NEW_ID"},
      {"a-b'c\"d", "A_B_C_D"},
      {"count(*)", "COUNT___"},
      {".!?_@#$", ".!?_@#$"},
      {"caf\xc3\xa9", "CAF_"},  // a two-byte character is one
      {"\xe2\x82\xac"
       "x",
       "_X"},  // three bytes
      {"\xf0\x9f\x98\x80"
       "x",
       "_X"},  // four bytes
      {"\x80\xbf"
       "x",
       "__X"},  // continuation bytes without a lead: one each
      {"\xc3"
       "x",
       "_X"},                           // a lead byte cut short
      {std::string("a\0b", 3), "A_B"},  // a NUL
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(Prefixes({c.column}), std::vector<std::string>{"R." + c.tail + "."});
  }
}

TEST(RowNames, RepeatedNamesAreToldApart) {
  struct Case {
    std::vector<std::string> columns;
    std::vector<std::string> prefixes;
  };
  const Case cases[] = {
      {{"id", "id"}, {"R.ID.", "R.ID_2."}},
      {{"a", "A", "a"}, {"R.A.", "R.A_2.", "R.A_3."}},
      {{"a b", "a_b", "a-b"}, {"R.A_B.", "R.A_B_2.", "R.A_B_3."}},
      {{"a", "a", "a_2"}, {"R.A.", "R.A_2.", "R.A_2_2."}},
      {{"a_2", "a", "a"}, {"R.A_2.", "R.A.", "R.A_3."}},
      {{"x", "y"}, {"R.X.", "R.Y."}},
  };
  for (const Case& c : cases) EXPECT_EQ(Prefixes(c.columns), c.prefixes);
}

// The names of a row are the prefixes with the row number behind them.
TEST(RowNames, NumberedAfterRenaming) {
  RowNames names;
  const std::string columns[] = {"n", "n"}, stem = "S";
  names.Compose(stem, 2, [&columns](std::size_t i) { return std::string_view(columns[i]); });
  EXPECT_EQ(names.Numbered(1, RowNumber(12345678901234567890u)), "S.N_2.12345678901234567890");
  EXPECT_EQ(names.Plain(1), "S.N_2");
  EXPECT_EQ(names.Numbered(0, RowNumber(7)), "S.N.7");
}
