// The case tables, built from the platform's toupper and tolower on first
// use, and the byte-string routines that fold and compare with them.
#include "bytes.h"

#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

struct CaseTables {
  unsigned char upper[256];
  unsigned char lower[256];
  bool asciiPlain = true;  // upper leaves ASCII alone but for a to z, which it makes A to Z
  CaseTables() {
    for (int c = 0; c < 256; ++c) {
      upper[c] = static_cast<unsigned char>(std::toupper(c));
      lower[c] = static_cast<unsigned char>(std::tolower(c));
      if (c < 0x80 && upper[c] != (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)) asciiPlain = false;
    }
  }
};

[[gnu::always_inline]] inline const CaseTables& Cases() {
  static const CaseTables tables;
  return tables;
}

// Eight bytes at a time: 0x80 in every byte that holds a lower-case ASCII
// letter, for a word whose bytes are all below 0x80.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;
inline std::uint64_t LowercaseLetters(std::uint64_t word) {
  std::uint64_t atLeastA = word + kEveryByte * (0x80 - 'a');
  std::uint64_t aboveZ = word + kEveryByte * (0x80 - 'z' - 1);
  return atLeastA & ~aboveZ & kHighBits;
}

// The eight bytes of word with a to z made A to Z (0x20 off each), every
// other byte kept.
inline std::uint64_t AsciiUppercaseWord(std::uint64_t word) {
  return word - ((LowercaseLetters(word & ~kHighBits) & ~word) >> 2);
}

// Upper case of the eight bytes at text; those before text + from are upper
// case already (they overlap a word done before).
inline void UppercaseWord(const CaseTables& cases, char* text, std::size_t from) {
  std::uint64_t word;
  std::memcpy(&word, text, 8);
  if (word & kHighBits) {  // a byte beyond ASCII: the locale's table decides
    for (std::size_t j = from; j < 8; ++j)
      text[j] = static_cast<char>(cases.upper[static_cast<unsigned char>(text[j])]);
  } else if (const std::uint64_t upper = AsciiUppercaseWord(word); upper != word) {
    std::memcpy(text, &upper, 8);
  }
}

}  // namespace

const unsigned char* LowercaseTable() noexcept { return Cases().lower; }

int CompareNoCase(const char* a, const char* b, std::size_t n) noexcept {
  const unsigned char* lower = LowercaseTable();
  for (std::size_t i = 0; i < n; ++i) {
    int ca = lower[static_cast<unsigned char>(a[i])];
    int cb = lower[static_cast<unsigned char>(b[i])];
    if (ca != cb) return ca - cb;
  }
  return 0;
}

void UppercaseBytes(char* text, std::size_t length) noexcept {
  const CaseTables& cases = Cases();
  if (length < 8 || !cases.asciiPlain) {
    for (std::size_t i = 0; i < length; ++i)
      text[i] = static_cast<char>(cases.upper[static_cast<unsigned char>(text[i])]);
    return;
  }
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) UppercaseWord(cases, text + i, 0);
  if (i < length) UppercaseWord(cases, text + length - 8, 8 - (length - i));
}

void UppercaseAsciiBytes(char* text, std::size_t length) noexcept {
  if (length < 8) {
    for (std::size_t i = 0; i < length; ++i)
      if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
    return;
  }
  // Whole words, then the last eight bytes again (upper case stays upper case).
  auto word = [](char* at) {
    std::uint64_t bytes;
    std::memcpy(&bytes, at, 8);
    if (const std::uint64_t upper = AsciiUppercaseWord(bytes); upper != bytes) std::memcpy(at, &upper, 8);
  };
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) word(text + i);
  if (i < length) word(text + length - 8);
}

char* UppercaseInPlace(char* text) noexcept {
  UppercaseBytes(text, std::strlen(text));
  return text;
}

char* CopyToCString(PackageState*, char* destination, std::size_t size, const char* source,
                    std::size_t length) noexcept {
  if (size == 0) return destination;
  std::size_t n = length < size - 1 ? length : size - 1;
  if (n) std::memcpy(destination, source, n);
  destination[n] = '\0';
  return destination;
}
