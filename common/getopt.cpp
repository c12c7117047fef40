#include "getopt.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void Complain(GetoptState& state, char* const argv[], const char* what, char letter) {
  state.complained = true;
  if (state.opterr) std::fprintf(stderr, "%s: %s -- '%c'\n", argv[0], what, letter);
}

// Moves past the word being scanned.
void NextWord(GetoptState& state) {
  state.position = nullptr;
  ++state.optind;
}

}  // namespace

int RxGetopt(GetoptState& state, int argc, char* const argv[], const char* options) {
  state.optarg = nullptr;
  state.complained = false;
  if (state.optind >= argc) return -1;
  if (!state.position) {
    const char* word = argv[state.optind];
    if (word[0] != '-' || word[1] == '\0') return -1;
    if (std::strcmp(word, "--") == 0) {
      ++state.optind;
      return -1;
    }
    state.position = word + 1;
  }
  char letter = *state.position++;
  const char* found = letter == ':' ? nullptr : std::strchr(options, letter);
  if (!found) {
    Complain(state, argv, "illegal option", letter);
    if (*state.position == '\0') NextWord(state);
    return '?';
  }
  if (found[1] == ':') {
    if (*state.position != '\0') {
      state.optarg = state.position;
      NextWord(state);
    } else if (state.optind + 1 < argc) {
      state.optarg = argv[state.optind + 1];
      NextWord(state);
      ++state.optind;
    } else {
      Complain(state, argv, "option requires an argument", letter);
      NextWord(state);
      return '?';
    }
    return letter;
  }
  if (*state.position == '\0') NextWord(state);
  return letter;
}

int PlatformGetopt(GetoptState& state, int argc, char* const argv[], const char* options) {
  const std::string inOrder = std::string("+") + options;
  ::opterr = state.opterr;
  // The C library keeps its place inside a word between calls; optind 0 makes
  // it forget an earlier parse (of other words) and start at word 1.
  const int word = state.started ? state.optind : 1;
  ::optind = state.started ? state.optind : 0;
  state.started = true;
  // The C library answers '?' both for "-?" and for a complaint, so the letter
  // it is about to read is followed here: one letter per call within a word.
  if (!state.position && word < argc && argv[word][0] == '-') state.position = argv[word] + 1;
  const char scanned = state.position ? *state.position : '\0';
  int letter = ::getopt(argc, argv, inOrder.c_str());
  state.complained = letter == '?' && scanned != '?';
  if (letter != -1 && ::optind == word && state.position)
    ++state.position;
  else
    state.position = nullptr;
  state.optind = ::optind;
  state.optarg = ::optarg;
  return letter;
}
