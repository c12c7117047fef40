#include "results.h"

#include "trace.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kNumberSize = 64;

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

// Puts an integer's decimal text straight into the interpreter's buffer, as
// printf's %ld, %lu and %lld would.
template <class Value>
void PutDecimal(PRXSTRING result, Value value) {
  char* end = std::to_chars(result->strptr, result->strptr + RXAUTOBUFLEN, value).ptr;
  result->strlength = static_cast<ULONG>(end - result->strptr);
}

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

bool FillResult(PRXSTRING result, const char* bytes, std::size_t length) noexcept {
  if (length > RXAUTOBUFLEN) {
    auto* buffer = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(length + 1)));
    if (!buffer) return false;
    result->strptr = buffer;
  }
  if (length) std::memcpy(result->strptr, bytes, length);
  result->strlength = static_cast<ULONG>(length);
  return true;
}

int RxReturn(PackageState* state, PRXSTRING result) noexcept {
  TraceInternal(state, "RxReturn", "%p,%.*s", static_cast<void*>(result), static_cast<int>(result->strlength),
                result->strptr);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnNumber(PackageState* state, PRXSTRING result, long value) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnNumber", "%p,%ld", static_cast<void*>(result), value);
  PutDecimal(result, value);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnUnsignedNumber(PackageState* state, PRXSTRING result, unsigned long value) noexcept {
  if (TracingInternal(state))
    TraceInternal(state, "RxReturnUnsignedNumber", "%p,%lu", static_cast<void*>(result), value);
  PutDecimal(result, value);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnLongLong(PackageState* state, PRXSTRING result, long long value) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnLongLong", "%p,%lld", static_cast<void*>(result), value);
  PutDecimal(result, value);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnDouble(PackageState* state, PRXSTRING result, double value) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnDouble", "%p,%f", static_cast<void*>(result), value);
  char text[kNumberSize + 320];  // "%f" of the largest double has 309 digits before the point
  int length = std::snprintf(text, sizeof text, "%f", value);
  if (!FillResult(result, text, static_cast<std::size_t>(length))) return 1;
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnPointer(PackageState* state, PRXSTRING result, const void* pointer) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnPointer", "%p,%p", static_cast<void*>(result), pointer);
  result->strlength =
      pointer ? static_cast<ULONG>(std::snprintf(result->strptr, RXAUTOBUFLEN, "%ld", reinterpret_cast<long>(pointer)))
              : 0;
  if (!pointer) result->strptr[0] = '\0';
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnBytes(PackageState* state, PRXSTRING result, const char* bytes, std::size_t length) noexcept {
  TraceInternal(state, "RxReturnStringAndFree", "%p,\"%.*s\" Length: %d Free: %d", static_cast<void*>(result),
                static_cast<int>(length), bytes, static_cast<int>(length), 0);
  if (!FillResult(result, bytes, length)) {
    std::fprintf(stderr, "Unable to allocate %d bytes for return string \"%.*s\"\n", static_cast<int>(length),
                 static_cast<int>(length), bytes);
    return 1;
  }
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnStringAndFree(PackageState* state, PRXSTRING result, char* string, int freeIt) noexcept {
  std::size_t length = string ? std::strlen(string) : 0;
  TraceInternal(state, "RxReturnStringAndFree", "%p,\"%s\" Length: %d Free: %d", static_cast<void*>(result),
                string ? string : "", static_cast<int>(length), freeIt);
  if (!FillResult(result, string, length)) {
    std::fprintf(stderr, "Unable to allocate %d bytes for return string \"%s\"\n", static_cast<int>(length), string);
    return 1;
  }
  TraceExitValue(state, result->strptr, result->strlength);
  if (freeIt && state) state->release(state, string);
  return 0;
}

int RxReturnStringCopy(PackageState* state, PRXSTRING result, const char* string) noexcept {
  return RxReturnStringAndFree(state, result, const_cast<char*>(string), 0);
}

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
