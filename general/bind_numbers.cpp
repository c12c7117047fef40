// Reading a bind value's text as an integer or a real: the short forms most
// values have read on the spot, the others through std::from_chars.
#include "bind_numbers.h"

#include <charconv>
#include <cstddef>
#include <system_error>

// An optional sign and decimal digits, within 64 bits. Up to 18 digits cannot
// overflow and are read on the spot.
bool ReadInteger(std::string_view text, std::int64_t& out) {
  constexpr std::size_t kSafeDigits = 18;
  const bool sign = !text.empty() && (text[0] == '+' || text[0] == '-');
  if (text.size() > (sign ? 1 : 0) && text.size() <= kSafeDigits + (sign ? 1 : 0)) {
    std::int64_t value = 0;
    for (std::size_t i = sign ? 1 : 0; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) return false;
      value = value * 10 + digit;
    }
    out = text[0] == '-' ? -value : value;
    return true;
  }
  const bool plus = !text.empty() && text[0] == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && (text[0] < '0' || text[0] > '9'))) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && stop == end;
}

// A decimal number: optional sign, digits with an optional point, an optional
// exponent; no blanks, no hexadecimal, no infinity. Within the range of a double.
// Most values have few digits and a small exponent: their digits make a whole
// number m that a double holds exactly (up to 2^53), and with a power of ten
// p up to 10^22 (exact as well) the one correctly rounded operation m * p or
// m / p gives the nearest double, as the general conversion would.
bool ReadReal(std::string_view text, double& out) {
  static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kExactPowerLimit = 22;
  constexpr std::uint64_t kExactWholeLimit = std::uint64_t{1} << 53;
  constexpr std::size_t kMantissaDigitLimit = 19;  // any 19 digits fit in 64 bits
  std::size_t i = 0, n = text.size();
  std::uint64_t whole = 0;  // the mantissa's digits, while at most kMantissaDigitLimit
  int scale = 0;            // the power of ten that whole is to be taken with
  auto digits = [&](bool fraction) {
    std::size_t from = i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (fraction) --scale;
    }
    return i - from;
  };
  const bool negative = i < n && text[i] == '-';
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits(false);
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits(true);
  }
  if (mantissa == 0) return false;
  int exponent = 0;  // stops growing far beyond any exact power
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool exponentNegative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t from = i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    if (i == from) return false;
    if (exponentNegative) exponent = -exponent;
  }
  if (i != n) return false;
  scale += exponent;
  if (mantissa <= kMantissaDigitLimit && whole <= kExactWholeLimit && scale >= -kExactPowerLimit &&
      scale <= kExactPowerLimit) {
    const double value = scale < 0 ? static_cast<double>(whole) / kExactPowers[-scale]
                                   : static_cast<double>(whole) * kExactPowers[scale];
    out = negative ? -value : value;
    return true;
  }
  if (text[0] == '+') text.remove_prefix(1);
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && stop == text.data() + text.size();
}
