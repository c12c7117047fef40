// The option parsers on any command line: words are separated by NUL bytes.
#include "common/getopt.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"prog"};
  std::string word;
  // The last word is added after the loop, so argv holds at most 33 words, and an empty input
  // still gives "prog" and an empty word.
  for (std::size_t i = 0; i < size && words.size() < 32; ++i) {
    if (data[i] == '\0') {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<char*> argv;
  // These pointers go into the strings of words, which must not change size from here on.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  for (OptionParser parse : {RxGetopt, PlatformGetopt}) {
    GetoptState state;
    state.opterr = 0;
    int previous = state.optind;
    for (int letter; (letter = parse(state, argc, argv.data(), "Dudivh?f:")) != -1;) {
      if (state.optind < previous || state.optind > argc) __builtin_trap();
      if (letter == 'f' && !state.optarg) __builtin_trap();
      // A '?' alone proves no complaint, since '?' is also an option letter here; only the reverse
      // is checked.
      if (state.complained && letter != '?') __builtin_trap();
      previous = state.optind;
    }
    if (state.optind > argc) __builtin_trap();
  }
  return 0;
}
