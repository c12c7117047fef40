// Byte strings as the handlers fold, compare and copy them: the locale's
// case tables (taken on first use), comparison ignoring case, upper-casing in
// place (eight ASCII bytes at a time), byte-for-byte comparison of short names,
// and the copy into a C string.
#pragma once

#include "state.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The bytes C's isspace takes in the "C" locale: blank, tab, newline, carriage
// return, form feed and vertical tab, whatever locale the interpreter chose.
constexpr bool IsAsciiSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The platform's tolower of every byte, taken on first use (after the
// interpreter has chosen its locale), for loops that fold many bytes.
const unsigned char* LowercaseTable() noexcept;

// 0 when the first n bytes agree ignoring letter case, else the difference of
// the first differing bytes after lower-casing.
int CompareNoCase(const char* a, const char* b, std::size_t n) noexcept;
char* UppercaseInPlace(char* text) noexcept;
// The table's upper case of length bytes in place, eight ASCII bytes at a time.
void UppercaseBytes(char* text, std::size_t length) noexcept;
// a to z made A to Z in place, every other byte kept, eight bytes at a time.
void UppercaseAsciiBytes(char* text, std::size_t length) noexcept;
// Whether two byte strings are the same. Names a script repeats on every call
// are short: up to 16 bytes are compared as two words that may overlap, which
// costs less than the library's call.
inline bool SameBytes(std::string_view a, std::string_view b) noexcept {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  auto same = [&a, &b](std::size_t at, auto word) {
    decltype(word) other;
    std::memcpy(&word, a.data() + at, sizeof word);
    std::memcpy(&other, b.data() + at, sizeof other);
    return word == other;
  };
  if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
  if (n >= 8) return same(0, std::uint64_t{}) && same(n - 8, std::uint64_t{});
  if (n >= 4) return same(0, std::uint32_t{}) && same(n - 4, std::uint32_t{});
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
// At most size-1 bytes of the source and a NUL into destination.
char* CopyToCString(PackageState* state, char* destination, std::size_t size, const char* source,
                    std::size_t length) noexcept;
