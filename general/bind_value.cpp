// One bind entry's value: its buffer, a value copied in, how it binds, and
// the refusals every source of values shares.
#include "bind_value.h"

#include "package.h"
#include "status.h"

#include <algorithm>
#include <cstring>
#include <memory>

void GrowBuffer(BindEntry& entry, std::size_t kept, std::size_t capacity) {
  // The extra byte is for the '\0' that FinishValue writes at buffer[length], which lies one past
  // the capacity when the value fills it.
  auto grown = std::make_unique<char[]>(capacity + 1);
  // With kept 0 the entry may have no buffer yet, so nothing is read from it.
  if (kept) std::memcpy(grown.get(), entry.buffer.get(), kept);
  entry.buffer = std::move(grown);
  entry.capacity = capacity;
}

bool MeansNull(PackageState* state, std::string_view argument) { return argument == Data(state).nullStringIn; }

int RefuseLongValue(PackageState* state, const BindTarget& target) {
  return target.refuseLength ? target.refuseLength(state, target.statement) : -1;
}

// Both numbers are cut to INT_MAX before the casts, as a larger count would not fit the int that
// the message takes.
int RefuseTooManyValues(PackageState* state, std::size_t values, std::size_t limit) {
  return SetIntError(state, kCoreSource, __LINE__, errors::kTooManyBindValues,
                     static_cast<int>(std::min(values, kCountCeiling)),
                     static_cast<int>(std::min(limit, kCountCeiling)));
}

int CopyValue(PackageState* state, const BindTarget& target, BindEntry& entry, std::string_view value) {
  // Checked before PrepareBuffer, so a refused value leaves the entry as it was.
  if (value.size() > target.maxLength) return RefuseLongValue(state, target);
  const bool meansNull = MeansNull(state, value);
  PrepareBuffer(entry, value.size());
  // An empty view may have a null data(), which memcpy must not get even for zero bytes.
  if (!value.empty()) std::memcpy(entry.buffer.get(), value.data(), value.size());
  FinishValue(entry, value.size(), meansNull);
  return 0;
}
