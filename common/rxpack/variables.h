// REXX variables and stems, through the interpreter's variable pool.
#pragma once

#include "state.h"

#include <cstdint>

// Sets a variable. The name is upper-cased in place (the caller's buffer
// changes). 0 set, 1 the pool refused.
int SetRexxVariable(PackageState* state, char* name, std::size_t nameLength, const char* value,
                    std::size_t valueLength) noexcept;
// SetRexxVariable of a name that is in upper case already, which is left as
// it is (it may be read-only); the same trace lines. expectNew: the variable
// most likely does not exist yet (a row of a result), so the fetch that
// follows its creation goes in the same request.
int SetUppercaseVariable(PackageState* state, const char* name, std::size_t nameLength, const char* value,
                         std::size_t valueLength, bool expectNew) noexcept;
// Fetches name (or name followed by index when index is not -1) into *out: a
// NUL-terminated copy from the state's allocate hook, released with its release
// hook. nullptr when the variable cannot be fetched; out->strptr is nullptr when
// the copy could not be allocated.
RXSTRING* GetRexxVariable(PackageState* state, const char* name, RXSTRING* out, int index) noexcept;
// Fetches a variable holding a 32-bit integer (optional sign, digits; the empty
// text is 0). nullptr when it cannot be fetched or is not such a number; *out is
// then unchanged.
int* GetRexxVariableNumber(PackageState* state, const char* name, int* out, int index) noexcept;
// Drops a variable; the name is upper-cased in place. 0 dropped, 1 failed
// (also when it did not exist).
int DropRexxVariable(PackageState* state, char* name, std::size_t nameLength) noexcept;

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

// Reads stem.1 to stem.n (n from stem.0) into an array of NUL-terminated copies.
// Returns n (the array is left alone when n is 0) or -1. The array goes back
// through RxFreeStrings; its strings stay on the state's allocation list.
int RxStemToStrings(PackageState* state, const RXSTRING& stem, char*** out) noexcept;
void RxFreeStrings(PackageState* state, char** array) noexcept;
// The same for a stem of 32-bit integers.
int RxStemToNumbers(PackageState* state, const RXSTRING& stem, int** out) noexcept;
void RxFreeNumbers(PackageState* state, int* array) noexcept;
