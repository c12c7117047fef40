// Reading a stem into an array: the count from element 0, then each element
// fetched through the variable pool into its slot.
#include "stem_arrays.h"

#include "variables.h"

#include <cstddef>
#include <string>

namespace {

// The stem name as a C string when it ends with "."; empty otherwise.
std::string StemName(const RXSTRING& stem) {
  // The last character decides: "ROW." passes, while "ROW" gives an empty name, which StemToArray
  // turns into -1.
  if (!stem.strptr || stem.strlength == 0 || stem.strptr[stem.strlength - 1] != '.') return {};
  return std::string(stem.strptr, stem.strlength);
}

template <class Element, class Read>
int StemToArray(PackageState* state, const RXSTRING& stem, Element** out, Read read) {
  try {
    std::string name = StemName(stem);
    if (name.empty()) return -1;
    int count = 0;
    // Index 0 makes "ROW." into "ROW.0"; an unreadable or negative count ends here, before
    // anything is allocated.
    if (!GetRexxVariableNumber(state, name.c_str(), &count, 0) || count < 0) return -1;
    if (count == 0) return 0;
    auto* array = static_cast<Element*>(state->allocate(state, sizeof(Element) * static_cast<std::size_t>(count)));
    if (!array) return -1;
    for (int i = 0; i < count; ++i) {
      // Slot i takes element i + 1, so a count of 3 fills slots 0 to 2 from stem.1 to stem.3. One
      // failed element gives up the whole array and leaves *out untouched; strings copied before
      // it stay on the allocation list.
      if (!read(name.c_str(), i + 1, &array[i])) {
        state->release(state, array);
        return -1;
      }
    }
    *out = array;
    return count;
  } catch (...) {
    return -1;
  }
}

}  // namespace

int RxStemToStrings(PackageState* state, const RXSTRING& stem, char*** out) noexcept {
  return StemToArray(state, stem, out, [state](const char* name, int index, char** slot) {
    RXSTRING value{};
    // GetRexxVariable still returns non-null when its copy could not be allocated, so strptr is
    // tested as well.
    if (!GetRexxVariable(state, name, &value, index) || !value.strptr) return false;
    *slot = value.strptr;
    return true;
  });
}

void RxFreeStrings(PackageState* state, char** array) noexcept {
  if (array) state->release(state, array);
}

int RxStemToNumbers(PackageState* state, const RXSTRING& stem, int** out) noexcept {
  return StemToArray(state, stem, out, [state](const char* name, int index, int* slot) {
    return GetRexxVariableNumber(state, name, slot, index) != nullptr;
  });
}

void RxFreeNumbers(PackageState* state, int* array) noexcept {
  if (array) state->release(state, array);
}
