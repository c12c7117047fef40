// Reading bind values from stems: element 0's count, then each element
// fetched from the variable pool and copied out of the block the runtime
// allocated for it.
#include "bind_stems.h"

#include "bind_value.h"
#include "common/rxpack/trace.h"
#include "common/rxpack/variables.h"
#include "status.h"

#include <algorithm>

std::size_t LeadingCount(std::string_view text) noexcept {
  std::size_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = std::min(n * 10 + static_cast<std::size_t>(c - '0'), kCountCeiling);
  }
  return n;
}

int StemsToList(PackageState* state, const std::string& first, const std::string* second, std::size_t maxValues,
                ArgumentList& list) {
  TraceInternal(state, "ArrayToArgv", "%p,%p,%p,%p", static_cast<const void*>(&first), static_cast<const void*>(second),
                static_cast<void*>(&list.strings), static_cast<void*>(&list));
  // A fetched value, copied out of the block the runtime allocated for it.
  auto fetch = [state](const std::string& stem, int index, std::string& out) {
    RXSTRING value{};
    if (!GetRexxVariable(state, stem.c_str(), &value, index) || !value.strptr) return false;
    out.assign(value.strptr, value.strlength);
    state->release(state, value.strptr);
    return true;
  };
  std::string text;
  if (!fetch(first, 0, text)) return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountMissing);
  const std::size_t n = LeadingCount(text);
  if (second) {
    if (!fetch(*second, 0, text)) return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
    if (LeadingCount(text) != n) return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountsDiffer);
  }
  // With two stems each index holds one value; one stem alternates names and values.
  const std::size_t values = second ? n : (n + 1) / 2;
  if (values > maxValues) return RefuseTooManyValues(state, values, maxValues);
  const std::size_t total = second ? 2 * n : n;
  list.strings.clear();
  if (list.owned.size() < total) list.owned.resize(total);
  std::size_t next = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    if (TracingInternal(state) && second)
      TraceInternal(state, "ArrayToArgv", "Arg: %d Name: %s Value: %s", static_cast<int>(i), first.c_str(),
                    second->c_str());
    if (!fetch(first, static_cast<int>(i), list.owned[next++]))
      return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
    if (second && !fetch(*second, static_cast<int>(i), list.owned[next++]))
      return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
  }
  for (std::size_t i = 0; i < total; ++i) list.strings.emplace_back(list.owned[i]);
  return 0;
}
