// Both option parsers on a table of command lines: the letters they return
// (with arguments), where the script's words begin, and their complaints.
#include "getopt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kOptions = "Dudivh?f:";

struct Case {
  std::vector<std::string> words;
  std::string letters;    // each result, "f=name" with its argument, blank-separated
  int optind;             // the first word left for the script
  std::string complaint;  // standard error, with W for the parser's word for an unknown letter
};

const Case kCases[] = {
    {{"p"}, "", 1, ""},
    {{"p", "s.rexx", "-d"}, "", 1, ""},
    {{"p", "-d", "-v", "s.rexx", "-x"}, "d v", 3, ""},
    {{"p", "-dvD", "s.rexx"}, "d v D", 2, ""},
    {{"p", "-ftrace.log", "-v"}, "f=trace.log v", 3, ""},
    {{"p", "-f", "trace.log", "s.rexx"}, "f=trace.log", 3, ""},
    {{"p", "-vf", "trace.log", "a"}, "v f=trace.log", 3, ""},
    {{"p", "-f", "-d"}, "f=-d", 3, ""},
    {{"p", "-f"}, "?", 2, "p: option requires an argument -- 'f'\n"},
    {{"p", "-vf"}, "v ?", 2, "p: option requires an argument -- 'f'\n"},
    {{"p", "-x", "-d"}, "? d", 3, "p: W -- 'x'\n"},
    {{"p", "-dxv", "s.rexx"}, "d ? v", 2, "p: W -- 'x'\n"},
    {{"p", "-:"}, "?", 2, "p: W -- ':'\n"},
    {{"p", "-?", "-h"}, "? h", 3, ""},
    {{"p", "-d?x", "-?"}, "d ? ? ?", 3, "p: W -- 'x'\n"},
    {{"p", "-f?", "-x?"}, "f=? ? ?", 3, "p: W -- 'x'\n"},
    {{"p", "--", "-d"}, "", 2, ""},
    {{"p", "-d", "--", "--"}, "d", 3, ""},
    {{"p", "-", "-d"}, "", 1, ""},
    {{"p", "-i", "-u", "s.rexx"}, "i u", 3, ""},
};

struct Parsed {
  std::string letters;
  int optind;
  std::string complaint;
  int complained = 0;  // results flagged as complaints, which "-?" itself never is
};

Parsed Parse(OptionParser parser, const std::vector<std::string>& words, int opterr = 1) {
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  for (std::string& w : copies) argv.push_back(w.data());
  argv.push_back(nullptr);
  GetoptState state;
  state.opterr = opterr;
  Parsed parsed;
  testing::internal::CaptureStderr();
  for (int letter; (letter = parser(state, static_cast<int>(copies.size()), argv.data(), kOptions)) != -1;) {
    if (!parsed.letters.empty()) parsed.letters += ' ';
    parsed.letters += static_cast<char>(letter);
    if (state.optarg) parsed.letters += std::string("=") + state.optarg;
    if (state.complained) ++parsed.complained;
  }
  parsed.complaint = testing::internal::GetCapturedStderr();
  parsed.optind = state.optind;
  return parsed;
}

void CheckTable(OptionParser parser, const std::string& unknownWord) {
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& w : c.words) line += w + ' ';
    SCOPED_TRACE(line);
    Parsed parsed = Parse(parser, c.words);
    std::string complaint = c.complaint;
    if (auto at = complaint.find(": W "); at != std::string::npos) complaint.replace(at + 2, 1, unknownWord);
    EXPECT_EQ(parsed.letters, c.letters);
    EXPECT_EQ(parsed.optind, c.optind);
    EXPECT_EQ(parsed.complaint, complaint);
    EXPECT_EQ(parsed.complained, std::count(complaint.begin(), complaint.end(), '\n'));
  }
}

}  // namespace

TEST(RxGetopt, CommandLines) { CheckTable(RxGetopt, "illegal option"); }

TEST(PlatformGetopt, CommandLines) { CheckTable(PlatformGetopt, "invalid option"); }

TEST(RxGetopt, QuietWithoutOpterr) {
  Parsed parsed = Parse(RxGetopt, {"p", "-x", "-f"}, 0);
  EXPECT_EQ(parsed.letters, "? ?");
  EXPECT_EQ(parsed.complaint, "");
  EXPECT_EQ(parsed.complained, 2);  // told apart from "-?" all the same
}

TEST(PlatformGetopt, QuietWithoutOpterr) {
  Parsed parsed = Parse(PlatformGetopt, {"p", "-x", "-f"}, 0);
  EXPECT_EQ(parsed.letters, "? ?");
  EXPECT_EQ(parsed.complaint, "");
  EXPECT_EQ(parsed.complained, 2);  // told apart from "-?" all the same
}
