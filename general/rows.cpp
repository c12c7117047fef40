#include "rows.h"

#include "build.h"
#include "common/rxpack/trace.h"

std::string DefaultStem() { return std::string(kBuild.prefix) + "."; }

int SetRowCounts(PackageState* state, RowNames& names, std::uint64_t count) noexcept {
  const RowNumber text(count), zero(0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names.Numbered(i, zero);
    if (SetUppercaseVariable(state, name.data(), name.size(), text.text().data(), text.text().size(), false) != 0)
      return -16;
  }
  return 0;
}

int SetRowCountVar(PackageState* state, const void* statement, RowNames& names, std::uint64_t count) noexcept {
  TraceInternal(state, "SetRowCountVar", "%p,%s,%llu", statement, names.stem().c_str(),
                static_cast<unsigned long long>(count));
  return SetRowCounts(state, names, count);
}

void ComposeNames(RowNames& names, std::string_view stem, std::span<const char* const> list) {
  names.Compose(stem, list.size(), [list](std::size_t i) { return std::string_view(list[i]); });
}

void ComposeDescribeNames(RowNames& names, std::string_view stem, std::span<const char* const> attributes) {
  ComposeNames(names, std::string(stem) + ".COLUMN", attributes);
}
