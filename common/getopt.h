// Command-line option parsing. Options end at the first word that is not an
// option (or after "--"): the words after the script name belong to the script.
#pragma once

struct GetoptState {
  int optind = 1;                  // index of the next word
  int opterr = 1;                  // complain on standard error
  const char* optarg = nullptr;    // argument of the last option
  const char* position = nullptr;  // inside the word being scanned
  bool started = false;            // the C library's parser has begun this parse
  bool complained = false;         // the last '?' was a letter not known or lacking its argument
};

// Both parsers return the next option letter, '?' for a letter that is not in
// options or lacks its argument, or -1 when the options have ended. A '?' of
// the option "-?" itself leaves complained false.
using OptionParser = int (*)(GetoptState& state, int argc, char* const argv[], const char* options);

// Our own parser, with the complaints "illegal option" and "option requires an argument".
int RxGetopt(GetoptState& state, int argc, char* const argv[], const char* options);
// The C library's getopt, told not to reorder the words.
int PlatformGetopt(GetoptState& state, int argc, char* const argv[], const char* options);
