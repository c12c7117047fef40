// The argument converters: digits with an optional sign read with a range
// test, flags from their words, doubles through strtod.
#include "arguments.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

namespace {

// Digits with an optional sign, accumulated with a range test.
template <class Integer>
int ParseInteger(const RXSTRING& arg, bool allowSign, Integer* out) {
  using Wide = std::conditional_t<std::is_signed_v<Integer>, __int128, unsigned __int128>;
  const char* text = arg.strptr;
  std::size_t length = text ? arg.strlength : 0;
  std::size_t i = 0;
  bool negative = false;
  if (allowSign && length && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  Wide value = 0;
  constexpr Wide kLimit = static_cast<Wide>(std::numeric_limits<Integer>::max()) + (std::is_signed_v<Integer> ? 1 : 0);
  for (; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + static_cast<Wide>(text[i] - '0');
    if (value > kLimit) return -1;
  }
  if (negative) value = -value;
  if (value > static_cast<Wide>(std::numeric_limits<Integer>::max())) return -1;
  *out = static_cast<Integer>(value);
  return 0;
}

}  // namespace

int RxArgToBool(PackageState*, const RXSTRING& arg, int* out) noexcept {
  static constexpr struct {
    const char* word;
    int value;
  } kWords[] = {{"YES", 1}, {"yes", 1}, {"Y", 1}, {"y", 1}, {"ON", 1},  {"on", 1},  {"1", 1},
                {"NO", 0},  {"no", 0},  {"N", 0}, {"n", 0}, {"OFF", 0}, {"off", 0}, {"0", 0}};
  std::size_t length = arg.strptr ? arg.strlength : 0;
  for (const auto& w : kWords) {
    if (length <= std::strlen(w.word) && std::memcmp(w.word, arg.strptr ? arg.strptr : "", length) == 0) {
      *out = w.value;
      return 0;
    }
  }
  return -1;
}

int RxArgToLong(PackageState*, const RXSTRING& arg, int32_t* out) noexcept { return ParseInteger(arg, true, out); }
int RxArgToInt(PackageState*, const RXSTRING& arg, int32_t* out) noexcept { return ParseInteger(arg, true, out); }
int RxArgToULong(PackageState*, const RXSTRING& arg, uint32_t* out) noexcept { return ParseInteger(arg, false, out); }
int RxArgToUInt(PackageState*, const RXSTRING& arg, uint32_t* out) noexcept { return ParseInteger(arg, false, out); }
int RxArgToLongLong(PackageState*, const RXSTRING& arg, int64_t* out) noexcept { return ParseInteger(arg, true, out); }

int RxArgToDouble(PackageState*, const RXSTRING& arg, double* out) noexcept {
  try {
    std::string text(arg.strptr ? arg.strptr : "", arg.strptr ? arg.strlength : 0);
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    if (value == 0.0 && (end == text.c_str() || errno != 0)) return -1;
    *out = value;
    return 0;
  } catch (...) {
    return -1;
  }
}
