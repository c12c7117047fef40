/*
 * Makes column names usable as REXX variable tails and sets row counts under them.
 * RowNames::Compose appends each tail, upper-cases the name, has MakeDistinct settle the clashes,
 * and only then adds room for row digits. The count functions write into that room, so names must
 * be composed first.
 */
#include "rows.h"

#include "build.h"
#include "common/rxpack/trace.h"

#include <cstring>

std::string DefaultStem() { return std::string(kBuild.prefix) + "."; }

void RowNames::AppendColumnTail(std::string& out, std::string_view column) {
  auto kept = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr(".!?_@#$", c) != nullptr;
  };
  for (std::size_t i = 0; i < column.size();) {
    const auto c = static_cast<unsigned char>(column[i++]);
    // The test for 0 is needed because strchr also finds the string's closing NUL.
    if (c != 0 && kept(c)) {
      out += static_cast<char>(c);
      continue;
    }
    out += '_';
    // The continuation bytes of a UTF-8 sequence belong to the one character.
    const std::size_t more = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC0 && c < 0xE0 ? 1 : 0;
    // Stops at the first byte that is not a continuation, so a broken sequence does not swallow
    // the letter after it. 0xC3 0xA9 becomes one "_".
    for (std::size_t k = 0; k < more && i < column.size() && (static_cast<unsigned char>(column[i]) & 0xC0) == 0x80;
         ++k)
      ++i;
  }
}

void RowNames::MakeDistinct() {
  auto prefix = [this](std::size_t i) { return std::string_view(names_[i].data(), prefixLengths_[i]); };
  auto taken = [&](std::size_t below, std::string_view name) {
    for (std::size_t j = 0; j < below; ++j)
      if (prefix(j) == name) return true;
    return false;
  };
  std::string candidate;
  // Compares finished names, so columns "a", "A" and "a_2" become A, A_2 and A_2_2: the third
  // clashes with the name just made for the second.
  for (std::size_t i = 1; i < count_; ++i) {
    if (!taken(i, prefix(i))) continue;
    const std::string_view base = prefix(i).substr(0, prefixLengths_[i] - 1);  // without the closing "."
    for (std::uint64_t n = 2;; ++n) {
      candidate.assign(base).append(1, '_').append(RowNumber(n).text()).append(1, '.');
      if (!taken(i, candidate)) break;
    }
    names_[i] = candidate;
    prefixLengths_[i] = candidate.size();
  }
}

int SetRowCounts(PackageState* state, RowNames& names, std::uint64_t count) noexcept {
  const RowNumber text(count), zero(0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Row number 0 makes the count's name, "STEM.NAME.0". A refusal leaves the counts of earlier
    // columns set.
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
  // The key stays 0, so ComposedFor never reports these names as reusable.
  names.Compose(stem, list.size(), [list](std::size_t i) { return std::string_view(list[i]); });
}

void ComposeDescribeNames(RowNames& names, std::string_view stem, std::span<const char* const> attributes) {
  ComposeNames(names, std::string(stem) + ".COLUMN", attributes);
}
