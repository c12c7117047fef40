// The placemarkers of SQL texts: found ones are ? characters, in order, and
// the scan reads ? like any other character of code, so turning the found
// ones into another letter leaves none, and turning the others into one
// changes nothing.
#include "my/my.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::size_t> found, again;
  for (bool backslashEscapes : {true, false}) {
    LexRules rules;
    rules.backslashEscapes = backslashEscapes;
    FindPlacemarkers(text, rules, found);
    for (std::size_t i = 0; i < found.size(); ++i)
      if (found[i] >= text.size() || text[found[i]] != '?' || (i > 0 && found[i] <= found[i - 1])) __builtin_trap();

    std::string replaced = text;
    for (std::size_t at : found) replaced[at] = 'x';
    FindPlacemarkers(replaced, rules, again);
    if (!again.empty()) __builtin_trap();

    replaced = text;
    for (std::size_t at = 0; at < replaced.size(); ++at)
      if (replaced[at] == '?' && !std::binary_search(found.begin(), found.end(), at)) replaced[at] = 'x';
    FindPlacemarkers(replaced, rules, again);
    if (again != found) __builtin_trap();
  }
  return 0;
}
