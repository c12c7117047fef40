/*
 * Traces a call with one argument swapped for its masked text in a copy of the argument array,
 * leaving the caller's own strings untouched.
 */
#include "frame.h"

#include <vector>

void EnterMasked(PackageState* state, const char* name, ULONG argc, const RXSTRING* argv, const FrameRules& rules) {
  // maskedArg counts from 1 and must lie within argc, so 2 reads argv[1].
  const RXSTRING& original = argv[rules.maskedArg - 1];
  // Owns the text that the copied array points into, so it has to outlive the trace call below.
  std::string masked =
      original.strptr ? rules.mask(std::string_view(original.strptr, original.strlength)) : std::string();
  std::vector<RXSTRING> shown(argv, argv + argc);
  if (original.strptr) shown[rules.maskedArg - 1] = {masked.size(), masked.data()};
  EnterRxFunction(state, name, argc, shown.data(), rules.hiddenArg);
}
