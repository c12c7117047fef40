// Result strings handed back to the interpreter, argument converters and the
// small string routines the handlers share.
#pragma once

#include "state.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Return routines: each fills the result and writes its trace lines; 0, except
// RxReturnStringAndFree and RxReturnStringCopy, which give 1 when a long
// result cannot be allocated. The state may be nullptr (no trace lines).
int RxReturn(PackageState* state, PRXSTRING result) noexcept;
int RxReturnNumber(PackageState* state, PRXSTRING result, long value) noexcept;
int RxReturnUnsignedNumber(PackageState* state, PRXSTRING result, unsigned long value) noexcept;
int RxReturnLongLong(PackageState* state, PRXSTRING result, long long value) noexcept;
int RxReturnDouble(PackageState* state, PRXSTRING result, double value) noexcept;
int RxReturnPointer(PackageState* state, PRXSTRING result, const void* pointer) noexcept;
// Returns a NUL-terminated string (nullptr gives ""); with freeIt set the string
// goes back through the state's release hook.
int RxReturnStringAndFree(PackageState* state, PRXSTRING result, char* string, int freeIt) noexcept;
int RxReturnStringCopy(PackageState* state, PRXSTRING result, const char* string) noexcept;
// Returns length bytes, which may hold NULs.
int RxReturnBytes(PackageState* state, PRXSTRING result, const char* bytes, std::size_t length) noexcept;

// Puts length bytes into the result without any trace line: the interpreter's
// buffer when they fit, else a buffer from RexxAllocateMemory, which the
// interpreter takes over. false when that allocation fails.
bool FillResult(PRXSTRING result, const char* bytes, std::size_t length) noexcept;

// Argument converters: 0 converted into *out, -1 refused. None of them reports.
int RxArgToBool(PackageState* state, const RXSTRING& arg, int* out) noexcept;
int RxArgToLong(PackageState* state, const RXSTRING& arg, int32_t* out) noexcept;
int RxArgToInt(PackageState* state, const RXSTRING& arg, int32_t* out) noexcept;
int RxArgToULong(PackageState* state, const RXSTRING& arg, uint32_t* out) noexcept;
int RxArgToUInt(PackageState* state, const RXSTRING& arg, uint32_t* out) noexcept;
int RxArgToLongLong(PackageState* state, const RXSTRING& arg, int64_t* out) noexcept;
int RxArgToDouble(PackageState* state, const RXSTRING& arg, double* out) noexcept;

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
