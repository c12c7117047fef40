// The $n placemarkers of PostgreSQL texts, under either string rule: the
// highest one found is a number that follows a $ in the text, and a text
// without any $ has none; the cursor tests read any text.
#include "pg/pg.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

namespace {

// The largest number written right after a $ anywhere in the text, capped
// where the scan caps it.
long long LargestAfterDollar(const std::string& text) {
  long long largest = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '$') continue;
    long long n = 0;
    for (std::size_t i = at + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      n = std::min<long long>(n * 10 + (text[i] - '0'), INT_MAX);
    if (n > largest) largest = n;
  }
  return largest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string plain = text;
  for (char& c : plain)
    if (c == '$') c = 'x';
  for (bool standardStrings : {true, false}) {
    const int highest = FindPlacemarkers(text, standardStrings);
    if (highest < 0 || highest > LargestAfterDollar(text)) __builtin_trap();
    if (FindPlacemarkers(plain, standardStrings) != 0) __builtin_trap();
    DeclaresServerCursor(text, standardStrings);
    LocksRows(text, standardStrings);
  }
  return 0;
}
