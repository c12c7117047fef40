// A package's published constants: a table of names and values, each set as
// the variable prefix+stem.prefix+name under the state's constant prefix.
#pragma once

#include "state.h"

#include <cstdint>

// One published constant; a row without name ends the table.
struct RxPackageConstant {
  const char* name;
  int type;  // 0 integer, 1 string, 2 real, 3 character
  int32_t integerValue;
  const char* stringValue;
  double realValue;
  char characterValue;
};
// Sets prefix+stem.prefix+name for every row (dropping the names under the
// previous prefix first when drop is set). Always 0.
int SetPackageConstants(PackageState* state, const RxPackageConstant* table, const char* stem, int drop) noexcept;
