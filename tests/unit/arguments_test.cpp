// The argument converters.
#include "rxpack/arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Feeds tables of texts to the RxArgTo converters and checks both what they accept and what they
// refuse. Arg wraps a text, Convert runs one converter on it, and the outcome becomes an optional,
// so a single comparison covers value and refusal. Arg borrows the string's characters without
// copying them, so the string must outlive the RXSTRING. The length travels separately, so a NUL
// inside a text does not cut it short. Doubles use a lambda of their own, because long long cannot
// hold fractions.
RXSTRING Arg(const std::string& text) { return {static_cast<ULONG>(text.size()), const_cast<char*>(text.data())}; }

// The converted value, or nothing when the converter refused; a refusal must
// leave the out value alone.
template <class Value, class Converter>
std::optional<long long> Convert(Converter converter, const std::string& text) {
  const Value untouched = 42;
  Value out = untouched;
  RXSTRING arg = Arg(text);
  if (converter(nullptr, arg, &out) != 0) {
    EXPECT_EQ(out, untouched) << "refused \"" << text << "\" but changed the value";
    return std::nullopt;
  }
  // Widening to long long gives all the integer widths one type to compare in: 4294967295 from a
  // uint32_t stays positive.
  return static_cast<long long>(out);
}

constexpr std::optional<long long> kRefused = std::nullopt;

}  // namespace

TEST(ArgumentConverters, Integers) {
  struct Case {
    std::string text;
    std::optional<long long> asLong, asULong, asLongLong;
  };
  // Empty text reads as 0 everywhere and a lone sign as 0 for the signed converters, while the
  // unsigned ones refuse any sign, even in "+5". The smallest 64-bit value is written as a
  // subtraction because 9223372036854775808 does not fit in long long before the minus applies.
  const Case cases[] = {
      {"0", 0, 0, 0},
      {"123", 123, 123, 123},
      {"-5", -5, kRefused, -5},
      {"+5", 5, kRefused, 5},
      {"", 0, 0, 0},
      {"-", 0, kRefused, 0},
      {"+", 0, kRefused, 0},
      {"007", 7, 7, 7},
      {"2147483647", 2147483647, 2147483647, 2147483647},
      {"2147483648", kRefused, 2147483648LL, 2147483648LL},
      {"-2147483648", -2147483648LL, kRefused, -2147483648LL},
      {"-2147483649", kRefused, kRefused, -2147483649LL},
      {"4294967295", kRefused, 4294967295LL, 4294967295LL},
      {"4294967296", kRefused, kRefused, 4294967296LL},
      {"99999999999", kRefused, kRefused, 99999999999LL},
      {"9223372036854775807", kRefused, kRefused, 9223372036854775807LL},
      {"9223372036854775808", kRefused, kRefused, kRefused},
      {"-9223372036854775808", kRefused, kRefused, -9223372036854775807LL - 1},
      {"99999999999999999999999", kRefused, kRefused, kRefused},
      {"1 2", kRefused, kRefused, kRefused},
      {" 1", kRefused, kRefused, kRefused},
      {"1.0", kRefused, kRefused, kRefused},
      {"12a", kRefused, kRefused, kRefused},
      {"5-", kRefused, kRefused, kRefused},
      {std::string("1\0"
                   "2",
                   3),
       kRefused, kRefused, kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ((Convert<int32_t>(RxArgToLong, c.text)), c.asLong);
    EXPECT_EQ((Convert<int32_t>(RxArgToInt, c.text)), c.asLong);
    EXPECT_EQ((Convert<uint32_t>(RxArgToULong, c.text)), c.asULong);
    EXPECT_EQ((Convert<uint32_t>(RxArgToUInt, c.text)), c.asULong);
    EXPECT_EQ((Convert<int64_t>(RxArgToLongLong, c.text)), c.asLongLong);
  }
  // An omitted argument has a null pointer, unlike the "" row, whose pointer is not null. Starting
  // at 9 proves that the 0 was stored.
  RXSTRING omitted{0, nullptr};
  int32_t value = 9;
  EXPECT_EQ(RxArgToLong(nullptr, omitted, &value), 0);
  EXPECT_EQ(value, 0);
}

TEST(ArgumentConverters, BooleanWords) {
  struct Case {
    std::string text;
    std::optional<long long> flag;
  };
  // Words count in all capitals or all small letters, never mixed, and may be shortened. "O" means
  // ON, so OFF needs at least "OF".
  const Case cases[] = {
      {"YES", 1},         {"yes", 1},
      {"Y", 1},           {"y", 1},
      {"YE", 1},          {"ye", 1},
      {"ON", 1},          {"on", 1},
      {"O", 1},           {"o", 1},
      {"1", 1},           {"", 1},
      {"NO", 0},          {"no", 0},
      {"N", 0},           {"n", 0},
      {"OFF", 0},         {"off", 0},
      {"OF", 0},          {"of", 0},
      {"0", 0},           {"Ye", kRefused},
      {"yES", kRefused},  {"YESS", kRefused},
      {"oN", kRefused},   {"2", kRefused},
      {"true", kRefused}, {"false", kRefused},
      {"01", kRefused},   {std::string("Y\0", 2), kRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ((Convert<int>(RxArgToBool, c.text)), c.flag);
  }
}

TEST(ArgumentConverters, Doubles) {
  auto convert = [](const std::string& text) -> std::optional<double> {
    double out = 42;
    RXSTRING arg = Arg(text);
    if (RxArgToDouble(nullptr, arg, &out) != 0) return std::nullopt;
    return out;
  };
  EXPECT_EQ(convert("1.5"), 1.5);
  EXPECT_EQ(convert("-2e3"), -2000.0);
  EXPECT_EQ(convert("2abc"), 2.0);  // a non-zero number may be followed by text
  EXPECT_EQ(convert("0"), 0.0);
  EXPECT_EQ(convert("0abc"), 0.0);  // zero read from at least one character
  EXPECT_EQ(convert("abc"), std::nullopt);
  // Unlike the integer converters, this one does not take empty text as zero.
  EXPECT_EQ(convert(""), std::nullopt);
  EXPECT_EQ(convert("1e-999"), std::nullopt);  // underflow reports an error
  // The number ends at the NUL. The literal is in two pieces because "\05" would be read as one
  // octal escape.
  EXPECT_EQ(convert(std::string("7\0"
                                "5",
                                3)),
            7.0);
}
