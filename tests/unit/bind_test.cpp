// The bind value conversion on its own: the buffer rule and what a failed
// conversion leaves behind, which scripts cannot see directly.
#include "general/bind.h"
#include "general/package.h"
#include "general/registry.h"
#include "general/settings.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Runs ConvertBindValues on lists of strings and looks directly into the BindSet it fills. Convert
// turns the strings into RXSTRINGs and supplies a plain target; the tests for names and limits
// build their own targets. The set lives as long as the test, so a later call meets the buffers
// and the count that earlier calls left, and several tests depend on that order. GoogleTest makes
// a new fixture for each test, so nothing carries over between tests.
class BindConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    state = CreateThreadPackageState(kPackageDataType);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(InitPackage(state), 0);
    InstallConnectionSettings(state, connection);
  }
  void TearDown() override {
    // The connection's settings are released first, while the package state that the call takes
    // still exists; the thread's state goes last.
    connection.settings.Release(state);
    TerminatePackage(state);
    DestroyThreadPackageState();
  }

  // Converts the strings as the arguments after a statement name.
  int Convert(const std::vector<std::string>& strings) {
    std::vector<RXSTRING> args;
    // The arguments point into the caller's strings, which must stay alive until the conversion
    // returns. An empty string is passed as a null pointer with length 0.
    for (const std::string& s : strings)
      args.push_back({static_cast<ULONG>(s.size()), s.empty() ? nullptr : const_cast<char*>(s.data())});
    BindTarget target{this, &connection, nullptr, nullptr};
    return ConvertBindValues(state, set, target, static_cast<ULONG>(args.size()), args.data());
  }
  // Slots count from 0, so the value of placemarker 1 is in Slot(0).
  const BindEntry& Slot(std::size_t i) const { return set.entries[i]; }

  PackageState* state = nullptr;
  DbConnection connection;
  BindSet set;
};

TEST_F(BindConversion, ShorterValueReusesTheBuffer) {
  ASSERT_EQ(Convert({"TEXT", "hello"}), 0);
  const char* buffer = Slot(0).buffer.get();
  ASSERT_EQ(Convert({"TEXT", "hi"}), 0);
  EXPECT_EQ(Slot(0).buffer.get(), buffer);
  EXPECT_EQ(Slot(0).length, 2u);
  // The capacity is still that of "hello", and does not count the terminating NUL; only the length
  // follows the new value.
  EXPECT_EQ(Slot(0).capacity, 5u);
  EXPECT_STREQ(Slot(0).buffer.get(), "hi");
}

TEST_F(BindConversion, BufferFarTooLargeIsReplaced) {
  const std::string large(300, 'x');
  ASSERT_EQ(Convert({"TEXT", large}), 0);
  ASSERT_EQ(Slot(0).capacity, 300u);
  ASSERT_EQ(Convert({"TEXT", std::string(44, 'y')}), 0);  // 300 <= 44 + 256: kept
  // The lengths 44 and 43 lie on either side of the limit, so a rule that is off by one fails here
  // or below. The next call depends on the 300-byte buffer having been kept.
  EXPECT_EQ(Slot(0).capacity, 300u);
  ASSERT_EQ(Convert({"TEXT", std::string(43, 'z')}), 0);  // 300 > 43 + 256: replaced
  EXPECT_EQ(Slot(0).capacity, 43u);
  EXPECT_EQ(std::string(Slot(0).buffer.get(), Slot(0).length), std::string(43, 'z'));
}

TEST_F(BindConversion, ValuesKeepTheirNulBytes) {
  // The count of 4 is needed: built from the literal alone, the string would end at the first NUL.
  const std::string value("a\0b\0", 4);
  ASSERT_EQ(Convert({"BLOB", value}), 0);
  EXPECT_EQ(std::string(Slot(0).buffer.get(), Slot(0).length), value);
  // Index 3 is the value's own last NUL; index 4 is the terminator added behind it.
  EXPECT_EQ(Slot(0).buffer[4], '\0');
  EXPECT_EQ(Slot(0).kind, BindKind::kBlob);
}

TEST_F(BindConversion, FailureKeepsTheCountAndTheSlotsConvertedSoFar) {
  ASSERT_EQ(Convert({"TEXT", "one", "TEXT", "two"}), 0);
  ASSERT_EQ(set.count, 2);
  // NUMBER is not accepted as a datatype, but by then the first pair has already replaced "one" in
  // slot 0. Slot 1 keeps the text of the earlier call.
  EXPECT_EQ(Convert({"TEXT", "new", "NUMBER", "x"}), -64);
  EXPECT_EQ(set.count, 2);
  EXPECT_STREQ(Slot(0).buffer.get(), "new");
  EXPECT_STREQ(Slot(1).buffer.get(), "two");
  // The argument array ended with Convert, so a pointer kept to it would dangle.
  EXPECT_EQ(set.arguments, nullptr);
}

TEST_F(BindConversion, NullFlagFollowsNullStringIn) {
  ASSERT_EQ(Convert({"TEXT", "", "TEXT", "x"}), 0);
  EXPECT_EQ(Slot(0).kind, BindKind::kNull);
  EXPECT_EQ(Slot(1).kind, BindKind::kText);
  // Up to here empty text meant NULL. With a null string set, empty text is ordinary text, and the
  // null string gives NULL under any datatype tried here, INTEGER included.
  Data(state).nullStringIn = "NULL";
  ASSERT_EQ(Convert({"TEXT", "NULL", "TEXT", "", "INTEGER", "NULL"}), 0);
  EXPECT_EQ(Slot(0).kind, BindKind::kNull);
  EXPECT_EQ(Slot(1).kind, BindKind::kText);
  EXPECT_EQ(Slot(2).kind, BindKind::kNull);
}

// The declared datatype decides how a value binds; a value that does not read
// as its datatype binds as text.
TEST_F(BindConversion, DeclaredDatatypesDecideHowValuesBind) {
  constexpr BindKind kInteger = BindKind::kInteger, kReal = BindKind::kReal, kText = BindKind::kText,
                     kBlob = BindKind::kBlob;
  struct Case {
    const char* datatype;
    std::string value;
    BindKind kind;
    // These two matter only in rows whose kind is integer or real; text and blob rows leave them
    // at 0.
    std::int64_t integer = 0;
    double real = 0;
  };
  // INTEGER takes an optional sign and digits within 64 bits, with no blanks, point or
  // hexadecimal. NUMERIC tries an integer first and then a real: 9223372036854775808 is one past
  // INT64_MAX and so becomes the double of that value. BOOLEAN takes just 0 and 1, and FLOAT makes
  // even "5" a real.
  const Case cases[] = {
      {"INTEGER", "9", kInteger, 9},
      {"int", "-9223372036854775808", kInteger, INT64_MIN},
      {"INTEGER PRIMARY KEY", "+42", kInteger, 42},
      {"INT", "007", kInteger, 7},
      {"INTEGER", "9223372036854775807", kInteger, INT64_MAX},
      {"INTEGER", "9223372036854775808", kText},
      {"INTEGER", "1.0", kText},
      {"INTEGER", " 9", kText},
      {"INTEGER", "9 ", kText},
      {"INTEGER", "0x10", kText},
      {"INTEGER", "+", kText},
      {"INTEGER", "+-1", kText},
      {"INTEGER", std::string("1\0", 2), kText},
      {"FLOAT", "1.5", kReal, 0, 1.5},
      {"FLOAT", "5", kReal, 0, 5},
      {"FLOAT", "-2.5e-10", kReal, 0, -2.5e-10},
      {"FLOAT", ".5", kReal, 0, 0.5},
      {"FLOAT", "5.", kReal, 0, 5},
      {"FLOAT", "+1E+3", kReal, 0, 1000},
      {"FLOAT", "inf", kText},
      {"FLOAT", "nan", kText},
      {"FLOAT", "1e999", kText},
      {"FLOAT", "1e", kText},
      {"FLOAT", ".", kText},
      {"FLOAT", "1.5x", kText},
      {"NUMERIC", "12", kInteger, 12},
      {"NUMERIC", "-12.5", kReal, 0, -12.5},
      {"NUMERIC", "9223372036854775808", kReal, 0, 9223372036854775808.0},
      {"NUMERIC", "twelve", kText},
      {"BOOLEAN", "0", kInteger, 0},
      {"BOOLEAN", "1", kInteger, 1},
      {"BOOLEAN", "2", kText},
      {"BOOLEAN", "true", kText},
      {"BLOB", std::string("a\0b", 3), kBlob},
      {"TEXT", "9", kText},
      {"VARCHAR", "1.5", kText},
      {"DATETIME", "2024-01-01", kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.datatype) + " " + c.value);
    ASSERT_EQ(Convert({c.datatype, c.value}), 0);
    EXPECT_EQ(Slot(0).kind, c.kind);
    // The slot keeps the text as given even when it binds as a number: "+42" gives the integer 42
    // and still holds "+42".
    EXPECT_EQ(std::string(Slot(0).buffer.get(), Slot(0).length), c.value);
    if (c.kind == kInteger) {
      EXPECT_EQ(Slot(0).integer, c.integer);
    }
    if (c.kind == kReal) {
      EXPECT_EQ(Slot(0).real, c.real);
    }
  }
}

// A FLOAT value binds as the nearest double, whatever its digits and exponent:
// the same double the library's general conversion gives, sign of zero
// included, for short and long mantissas, small and large exponents.
TEST_F(BindConversion, RealValuesBindAsTheNearestDouble) {
  // These sit where rounding is hardest: 9007199254740993 is the first whole number a double
  // cannot hold, 1e22 the last power of ten it holds exactly, and others lie at the smallest and
  // largest doubles.
  std::vector<std::string> texts = {"-0.0",
                                    "-0",
                                    "0e5",
                                    "9007199254740992",
                                    "9007199254740993",
                                    "1e22",
                                    "1e23",
                                    "1e-22",
                                    "1e-23",
                                    "0.1",
                                    "0.3",
                                    "123456789012345678.9",
                                    "1234567890123456789",
                                    "12345678901234567890",
                                    "4.9e-324",
                                    "2.2250738585072014e-308",
                                    "1.7976931348623157e308",
                                    "0.0000000000000000000001",
                                    "1e0000000000000000000001",
                                    "5e-1",
                                    "-12.5E+1"};
  std::uint64_t seed = 88172645463325252u;  // a fixed sequence: the same texts on every run
  // A xorshift generator: it never leaves zero once there, so the seed must not be 0.
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  for (int k = 0; k < 20000; ++k) {
    std::string text = next() % 4 == 0 ? "-" : "";
    // Each part has 0 to 11 digits, so a mantissa can reach 22 digits, more than 64 bits can hold.
    const int whole = static_cast<int>(next() % 12), fraction = static_cast<int>(next() % 12);
    for (int d = 0; d < whole; ++d) text += static_cast<char>('0' + next() % 10);
    if (fraction || whole == 0) text += '.';
    // When both counts are 0 the second condition still adds one digit, giving ".7" rather than a
    // lone point, which is not a number.
    for (int d = 0; d < fraction || (whole == 0 && d == 0); ++d) text += static_cast<char>('0' + next() % 10);
    // The remainder becomes an int before 30 is taken off, since unsigned arithmetic would wrap;
    // exponents run from -30 to 30.
    if (next() % 2) text.append(1, 'e').append(std::to_string(static_cast<int>(next() % 61) - 30));
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    double expected = 0;
    // std::from_chars does not accept a leading plus sign, so it is stepped over.
    const char* from = text.data() + (text[0] == '+' ? 1 : 0);
    auto [stop, error] = std::from_chars(from, text.data() + text.size(), expected);
    ASSERT_TRUE(error == std::errc() && stop == text.data() + text.size());
    ASSERT_EQ(Convert({"FLOAT", text}), 0);
    ASSERT_EQ(Slot(0).kind, BindKind::kReal);
    // The bits are compared because == holds 0.0 and -0.0 to be equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Slot(0).real), std::bit_cast<std::uint64_t>(expected));
  }
}

// In the named form the count is of the placemarkers given, so that one
// left without a value in a call is found (never bound to an earlier call's
// value, nor to NULL), and a name given twice binds its last value.
TEST_F(BindConversion, NamedValuesAreThisCallsOnly) {
  Data(state).standardPlacemarkers = 0;
  int prepared = 1;
  // The lookup looks at the character after the colon: ":a" is placemarker 1, ":b" is 2, and any
  // other name gives 0.
  auto index = [](const void*, const char* name) { return name[1] == 'a' ? 1 : name[1] == 'b' ? 2 : 0; };
  auto named = [&](const std::vector<std::string>& strings) {
    std::vector<RXSTRING> args;
    for (const std::string& s : strings) args.push_back({static_cast<ULONG>(s.size()), const_cast<char*>(s.data())});
    BindTarget target{this, &connection, &prepared, index};
    return ConvertBindValues(state, set, target, static_cast<ULONG>(args.size()), args.data());
  };
  ASSERT_EQ(named({":a", "one", ":b", "two"}), 0);
  EXPECT_EQ(set.count, 2);
  EXPECT_EQ(named({":b", "first", ":b", "last"}), -61);  // one placemarker where there were two
  // Clearing the count drops the earlier call's two placemarkers, so the same strings refused
  // above are now accepted.
  set.count = 0;
  ASSERT_EQ(named({":b", "first", ":b", "last"}), 0);
  EXPECT_EQ(set.count, 1);  // below the statement's two: its check refuses the values
  // The first call's "one" is not carried over into this slot.
  EXPECT_EQ(Slot(0).kind, BindKind::kNull);
  EXPECT_EQ(Slot(1).kind, BindKind::kText);
  EXPECT_STREQ(Slot(1).buffer.get(), "last");
  // Three pairs name two placemarkers, so the count is 2; the count of 1 left before does not stop
  // it from growing.
  ASSERT_EQ(named({":b", "x", ":a", "y", ":b", "z"}), 0);
  EXPECT_EQ(set.count, 2);
  EXPECT_STREQ(Slot(0).buffer.get(), "y");
  EXPECT_STREQ(Slot(1).buffer.get(), "z");
}

// The engine's limits: the number of values and the length of one value.
TEST_F(BindConversion, LimitsOfTheTarget) {
  // Being static, the counter can be used in the target's lambda without a capture.
  static int refusals = 0;
  auto convert = [&](const std::vector<std::string>& strings, std::size_t values, std::size_t length) {
    std::vector<RXSTRING> args;
    for (const std::string& s : strings) args.push_back({static_cast<ULONG>(s.size()), const_cast<char*>(s.data())});
    BindTarget target{
        this, &connection, nullptr, nullptr, values, length, [](PackageState*, const void*) { return ++refusals, -1; }};
    return ConvertBindValues(state, set, target, static_cast<ULONG>(args.size()), args.data());
  };
  EXPECT_EQ(convert({"TEXT", "a", "TEXT", "b", "TEXT", "c"}, 2, 10), -61);
  EXPECT_EQ(Data(state).status.internalError, -61);
  set.count = 0;
  EXPECT_EQ(convert({"TEXT", "a", "TEXT", "b"}, 2, 10), 0);
  EXPECT_EQ(convert({"TEXT", "0123456789", "TEXT", "b"}, 2, 10), 0);
  // Neither too many values nor a value of exactly ten bytes calls the target's function; only the
  // eleven-byte value below does, and its -1 becomes the result.
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(convert({"TEXT", "a", "TEXT", "0123456789x"}, 2, 10), -1);
  EXPECT_EQ(refusals, 1);
}

}  // namespace
