// The type texts of the column catalog, split into name, precision and scale.
#include "my/my.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
  const char* text;
  const char* name;
  const char* precision;
  const char* scale;
  long long size;
};

TEST(TypeText, SplitsNamePrecisionAndScale) {
  const TypeCase cases[] = {
      {"decimal(10,2)", "decimal", "10", "2", 12},
      {"int(11) unsigned", "int", "11", "0", 11},
      {"date", "date", "10", "0", 10},
      {"datetime", "datetime", "0", "0", 0},
      {"enum('a','b')", "enum", "'a'", "'b'", 0},
      {"varchar(20)", "varchar", "20", "0", 20},
      {"", "", "0", "0", 0},
      // widths beyond any real column must not overflow the sum
      {"decimal(99999999999999999999,99999999999999999999)", "decimal", "99999999999999999999", "99999999999999999999",
       2'000'000'000'000LL},
  };
  for (const TypeCase& c : cases) {
    TypeText type = ParseTypeText(c.text);
    EXPECT_EQ(type.name, c.name) << c.text;
    EXPECT_EQ(type.precision, c.precision) << c.text;
    EXPECT_EQ(type.scale, c.scale) << c.text;
    EXPECT_EQ(LeadingNumber(type.precision) + LeadingNumber(type.scale), c.size) << c.text;
  }
}

}  // namespace
