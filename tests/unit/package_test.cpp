// The package's function table, as the SQLite build names it.
#include "package.h"

#include <gtest/gtest.h>

#include <string>

TEST(FunctionTable, BuildNames) {
  std::string rows;
  const PackageFunction* row = BuildFunctionTable();
  for (; row->entryPoint; ++row) {
    EXPECT_NE(row->handler, nullptr) << row->rexxName;
    rows += std::string(row->rexxName) + "/" + row->entryPoint + "/" + std::to_string(row->flag) + " ";
  }
  EXPECT_EQ(row->rexxName, nullptr);
  EXPECT_EQ(row->handler, nullptr);
  EXPECT_EQ(row->flag, 0);
  // Rows of the core, in table order (the back-end's rows join them).
  for (const char* expected :
       {"LITEGETDATA/SorvikGetData/1 ", "LITEVARIABLE/SorvikVariable/1 ", "LITEGETINFO/SorvikGetInfo/1 ",
        "LITEDROPFUNCS/SorvikDropFuncs/1 ", "LITELOADFUNCS/LITELoadFuncs/0 "}) {
    EXPECT_NE(rows.find(expected), std::string::npos) << expected << " in " << rows;
  }
  EXPECT_LT(rows.find("LITEGETDATA"), rows.find("LITEVARIABLE"));
  EXPECT_LT(rows.find("LITEVARIABLE"), rows.find("LITEGETINFO"));
  EXPECT_LT(rows.find("LITEGETINFO"), rows.find("LITEDROPFUNCS"));
  EXPECT_LT(rows.find("LITEDROPFUNCS"), rows.find("LITELOADFUNCS"));
}
