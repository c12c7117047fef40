// The byte-string routines: comparison ignoring case, copies into C strings,
// upper-casing, byte-for-byte comparison.
#include "rxpack/bytes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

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

// UppercaseBytes and UppercaseAsciiBytes work eight bytes at a time: at every
// length and every position of a letter, the letters' neighbours and bytes
// beyond ASCII, they agree with toupper and with a to z made A to Z.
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
