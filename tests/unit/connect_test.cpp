// The host argument's forms the server back-ends share: key=value words, host
// lists, host and port.
#include "connect.h"

#include "interpreter.h"
#include "package.h"
#include "status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks three splitters: SplitHostWords for key=value text, SplitHostList for comma-separated
// hosts, and SplitHostAndPort for one entry of such a list. Results are flattened into a single
// string before comparison, so a failure shows the whole result at once. SplitHostWords returns
// false and fills in a problem text. The other two return a negative code and leave the message in
// the package state, from where WriteStatus brings it to a script variable, so their test has to
// run inside a script.
std::string Joined(const std::vector<HostWord>& words) {
  std::string text;
  for (const HostWord& word : words) text += "<" + word.key + "|" + word.value + ">";
  return text;
}

// The script's only work is to call UNITBODY, which runs the body while the script's variables can
// be read.
void InScript(const std::function<void(PackageState*)>& body) {
  PackageState* state = FreshState();
  InitPackage(state);
  RunScript("call UNITBODY", [&] { body(state); });
}

}  // namespace

TEST(HostWords, ReadAsLibpqReadsAConnectionString) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"host=db1 port=3307", "<host|db1><port|3307>"},
      {"  host = db1\tport=\n3307  ", "<host|db1><port|3307>"},
      {"ssl-ca='/etc/my certs/ca.pem'", "<ssl-ca|/etc/my certs/ca.pem>"},
      {"ssl-ca='it\\'s \\\\ here'", "<ssl-ca|it's \\ here>"},
      {"ssl-ca=a\\ b", "<ssl-ca|a b>"},
      {"host=a,b:3307,[::1]:3308", "<host|a,b:3307,[::1]:3308>"},
      {"charset=''", "<charset|>"},
      {"x='a=b c'", "<x|a=b c>"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::vector<HostWord> words;
    std::string problem;
    EXPECT_TRUE(SplitHostWords(c.text, words, problem)) << c.text << ": " << problem;
    EXPECT_EQ(Joined(words), c.words) << c.text;
  }
}

TEST(HostWords, SayWhatIsWrong) {
  // In the last row the backslash makes the quote part of the value, so nothing closes it.
  struct Case {
    const char* text;
    const char* problem;
  } cases[] = {
      {"host", "\"host\" has no \"=\" after it"},
      {"host=a port", "\"port\" has no \"=\" after it"},
      {"=a", "a word has no name before its \"=\""},
      {"ssl-ca='/tmp/x", "the quoted value of \"ssl-ca\" has no closing quote"},
      {"ssl-ca='/tmp/x\\'", "the quoted value of \"ssl-ca\" has no closing quote"},
  };
  for (const Case& c : cases) {
    std::vector<HostWord> words;
    std::string problem;
    EXPECT_FALSE(SplitHostWords(c.text, words, problem)) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
  }
}

TEST(HostList, EntriesInTheirFormsAndEmptyOnesRefused) {
  InScript([](PackageState* state) {
    // Port 0 stands for an entry without a port. An IPv6 address needs brackets to carry a port;
    // "::1" without them is all host.
    struct Case {
      const char* text;
      const char* entries;  // each as host/port, joined by blanks
    } cases[] = {
        {"db1", "db1/0"},
        {"db1:3307,db2:3308", "db1/3307 db2/3308"},
        {"[::1]:3307,::1,[2001:db8::5],db", "::1/3307 ::1/0 2001:db8::5/0 db/0"},
        {"localhost:1,127.0.0.1:65535", "localhost/1 127.0.0.1/65535"},
    };
    for (const Case& c : cases) {
      std::vector<std::string_view> entries;
      ASSERT_EQ(SplitHostList(state, c.text, entries), 0) << c.text;
      std::string seen;
      for (std::string_view entry : entries) {
        HostAndPort split;
        ASSERT_EQ(SplitHostAndPort(state, entry, split), 0) << entry;
        if (!seen.empty()) seen += ' ';
        seen.append(split.host).append("/").append(std::to_string(split.port));
      }
      EXPECT_EQ(seen, c.entries) << c.text;
    }
    for (const char* text : {"a,,b", ",a", "a,"}) {
      std::vector<std::string_view> entries;
      EXPECT_EQ(SplitHostList(state, text, entries), -68) << text;
      // The message is not in the script variable until WriteStatus has put it there.
      WriteStatus(state);
      EXPECT_EQ(ScriptVariable("LITECA.INTERRM"),
                std::string("DABREL-68: host argument: host list \"") + text + "\" has an empty entry.");
    }
    std::vector<std::string_view> entries;
    // Splitting the list does not check ports, so "b:0" passes here and is refused only when the
    // entry itself is split.
    ASSERT_EQ(SplitHostList(state, "a:1,b:0", entries), 0);
    HostAndPort split;
    EXPECT_EQ(SplitHostAndPort(state, entries[1], split), -65);
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"),
              "DABREL-65: port \"0\" in host \"b:0\" is not a number from 1 to 65535.");
  });
}
