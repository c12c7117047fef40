// Argument converters, the return routines and the string routines.
#include "rxpack/results.h"

#include "interpreter.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstring>
#include <optional>
#include <string>

namespace {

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
  return static_cast<long long>(out);
}

constexpr std::optional<long long> kRefused = std::nullopt;

}  // namespace

TEST(ArgumentConverters, Integers) {
  struct Case {
    std::string text;
    std::optional<long long> asLong, asULong, asLongLong;
  };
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
  EXPECT_EQ(convert(""), std::nullopt);
  EXPECT_EQ(convert("1e-999"), std::nullopt);  // underflow reports an error
  EXPECT_EQ(convert(std::string("7\0"
                                "5",
                                3)),
            7.0);
}

TEST(StringRoutines, CompareCopyUppercase) {
  EXPECT_EQ(CompareNoCase("UNLOAD", "unload", 6), 0);
  EXPECT_EQ(CompareNoCase("abc", "abd", 2), 0);
  EXPECT_LT(CompareNoCase("abc", "ABD", 3), 0);
  EXPECT_EQ(CompareNoCase("B", "a", 1), 'b' - 'a');
  char buffer[5];
  EXPECT_STREQ(CopyToCString(nullptr, buffer, sizeof buffer, "abcdefg", 7), "abcd");
  EXPECT_STREQ(CopyToCString(nullptr, buffer, sizeof buffer, "ab", 2), "ab");
  char text[] = "mixed Case 1";
  EXPECT_STREQ(UppercaseInPlace(text), "MIXED CASE 1");
}

// UppercaseBytes and UppercaseAsciiBytes work eight bytes at a time: at every
// length and every position of a letter, the letters' neighbours and bytes
// beyond ASCII, they agree with toupper and with a to z made A to Z.
// Equal texts of every length up to past the word sizes, and texts that differ
// in any one byte or in length.
TEST(StringRoutines, SameBytesLooksAtEveryByte) {
  for (std::size_t n = 0; n <= 20; ++n) {
    std::string a;
    for (std::size_t i = 0; i < n; ++i) a += static_cast<char>('a' + i);
    SCOPED_TRACE(a);
    std::string b = a;
    EXPECT_TRUE(SameBytes(a, b));
    EXPECT_FALSE(SameBytes(a, a + "x"));
    EXPECT_FALSE(SameBytes(a + "x", a));
    for (std::size_t i = 0; i < n; ++i) {
      b[i] = '\0';
      EXPECT_FALSE(SameBytes(a, b)) << "byte " << i;
      b[i] = a[i];
    }
  }
}

TEST(StringRoutines, UppercaseBytesAgreeWithBytewiseUppercase) {
  const std::string alphabet = std::string("az@[`{AZ09._ \x7f\x80\xe9\xff") + std::string(1, '\0');
  for (std::size_t length = 0; length <= 24; ++length) {
    for (std::size_t shift = 0; shift < alphabet.size(); ++shift) {
      std::string text, expected;
      for (std::size_t i = 0; i < length; ++i) {
        char c = alphabet[(i * 7 + shift) % alphabet.size()];
        text += c;
        expected += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
      std::string ascii = text, asciiExpected;
      for (char c : ascii) asciiExpected += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
      UppercaseBytes(text.data(), text.size());
      ASSERT_EQ(text, expected) << "length " << length << " shift " << shift;
      UppercaseAsciiBytes(ascii.data(), ascii.size());
      ASSERT_EQ(ascii, asciiExpected) << "ASCII, length " << length << " shift " << shift;
    }
  }
}

class ReturnRoutines : public testing::Test {
 protected:
  void SetUp() override {
    state = FreshState();
    std::strcpy(state->functionName, "LITETEST");
  }
  char buffer[RXAUTOBUFLEN];
  RXSTRING result{sizeof buffer, buffer};
  PackageState* state = nullptr;

  std::string Text() const { return std::string(result.strptr, result.strlength); }
};

TEST_F(ReturnRoutines, NumbersAndTheirTraceLines) {
  TraceCapture trace(state);
  state->runFlags = kRunTraceCalls | kRunTraceInternal;
  RxReturnNumber(state, &result, -5);
  EXPECT_EQ(Text(), "-5");
  EXPECT_EQ(trace.Take(), ">>>> Call RxReturnNumber(PTR,-5) from thread N\n++ Exit LITETEST with value \"-5\"\n");
  RxReturnUnsignedNumber(state, &result, 4294967295UL);
  EXPECT_EQ(Text(), "4294967295");
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnUnsignedNumber(PTR,4294967295) from thread N\n"
            "++ Exit LITETEST with value \"4294967295\"\n");
  RxReturnLongLong(state, &result, 1LL << 40);
  EXPECT_EQ(Text(), "1099511627776");
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnLongLong(PTR,1099511627776) from thread N\n"
            "++ Exit LITETEST with value \"1099511627776\"\n");
  RxReturnDouble(state, &result, 1.5);
  EXPECT_EQ(Text(), "1.500000");
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnDouble(PTR,1.500000) from thread N\n++ Exit LITETEST with value \"1.500000\"\n");
  state->runFlags = 0;
  RxReturnNumber(state, &result, 7);
  EXPECT_EQ(trace.Take(), "");
}

TEST_F(ReturnRoutines, Pointers) {
  RxReturnPointer(state, &result, nullptr);
  EXPECT_EQ(result.strlength, 0u);
  EXPECT_EQ(result.strptr[0], '\0');
  int target = 0;
  RxReturnPointer(state, &result, &target);
  EXPECT_EQ(Text(), std::to_string(reinterpret_cast<long>(&target)));
}

TEST_F(ReturnRoutines, LongStringsGetTheirOwnBuffer) {
  const std::string fits(RXAUTOBUFLEN, 'a');
  EXPECT_EQ(RxReturnStringCopy(state, &result, fits.c_str()), 0);
  EXPECT_EQ(result.strptr, buffer);
  EXPECT_EQ(Text(), fits);

  const std::string longer(RXAUTOBUFLEN + 1, 'b');
  EXPECT_EQ(RxReturnStringCopy(state, &result, longer.c_str()), 0);
  EXPECT_NE(result.strptr, buffer);
  EXPECT_EQ(Text(), longer);
  RexxFreeMemory(result.strptr);
  result = {sizeof buffer, buffer};

  RxReturnDouble(state, &result, 1e300);
  EXPECT_NE(result.strptr, buffer);
  EXPECT_EQ(Text().size(), 301u + 7u);  // 301 digits, the point and six decimals
  RexxFreeMemory(result.strptr);
}

TEST_F(ReturnRoutines, StringAndFree) {
  TraceCapture trace(state);
  state->runFlags = kRunTraceCalls | kRunTraceInternal;
  void* const headBefore = *state->allocations;
  auto* text = static_cast<char*>(state->allocate(state, 6));
  std::strcpy(text, "hello");
  EXPECT_EQ(RxReturnStringAndFree(state, &result, text, 1), 0);
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(*state->allocations, headBefore);  // the string went back to the list
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnStringAndFree(PTR,\"hello\" Length: 5 Free: 1) from thread N\n"
            "++ Exit LITETEST with value \"hello\"\n");
  EXPECT_EQ(RxReturnStringAndFree(state, &result, nullptr, 0), 0);
  EXPECT_EQ(result.strlength, 0u);
}
