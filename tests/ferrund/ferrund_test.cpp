// Runs ferrund_probe (linked against libferrund) under each configuration of
// interpreter and trace destination and checks its exit code, its output and
// its trace, byte for byte once locations are replaced by placeholders.
//
// With FERRUND_TEST_VALGRIND set to valgrind's path every probe runs under
// memcheck, and any error turns into exit code 99.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// ---- Running the probe ---------------------------------------------------

constexpr int kCannotHideRegina = 77;
constexpr int kMemoryErrors = 99;
constexpr const char* kTraceName = "trace.txt";

struct Settings {
  std::optional<std::string> interpreter;  // FERRUND_INTERPRETER, unset when empty
  std::optional<std::string> traceFile;    // FERRUND_TRACEFILE, unset when empty
  std::string libraryPath = FERRUND_FAKE_DIR;
  bool hideRegina = false;  // run in a mount namespace where Regina does not load
  const char* program = FERRUND_PROBE;
};

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::string memcheck;  // valgrind's reports, if any
};

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool Overridden(const char* entry) {
  return std::strncmp(entry, "FERRUND_", 8) == 0 || std::strncmp(entry, "LD_LIBRARY_PATH=", 16) == 0;
}

// Makes Regina's library unloadable for this process alone: a private mount
// namespace with an empty file bound over it.
bool HideRegina() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("/dev/null", FERRUND_REGINA_FILE, nullptr, MS_BIND, nullptr) == 0;
}

// Each test gets a folder with a work folder (the probe's current directory,
// where trace files go) and a log folder (its output and valgrind's reports).
class ProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ferrund-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directory(Work());
    fs::create_directory(Logs());
  }

  void TearDown() override { fs::remove_all(root_); }

  fs::path Work() const { return root_ / "work"; }
  fs::path Logs() const { return root_ / "logs"; }
  fs::path TraceFile() const { return Work() / kTraceName; }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Work())) names.push_back(entry.path().filename().string());
    return names;
  }

  Outcome Run(const Settings& settings, const std::vector<std::string>& actions) {
    fs::remove_all(Logs());
    fs::create_directory(Logs());
    std::vector<std::string> arguments;
    if (const char* valgrind = std::getenv("FERRUND_TEST_VALGRIND"); valgrind && *valgrind) {
      arguments = {valgrind, "-q", "--error-exitcode=" + std::to_string(kMemoryErrors),
                   "--log-file=" + (Logs() / "memcheck.%p").string()};
    }
    arguments.push_back(settings.program);
    arguments.insert(arguments.end(), actions.begin(), actions.end());

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
      if (!Overridden(*entry)) environment.push_back(*entry);
    environment.push_back("LD_LIBRARY_PATH=" + settings.libraryPath);
    if (settings.interpreter) environment.push_back("FERRUND_INTERPRETER=" + *settings.interpreter);
    if (settings.traceFile) environment.push_back("FERRUND_TRACEFILE=" + *settings.traceFile);

    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    std::string work = Work().string();
    std::string out = (Logs() / "stdout").string();
    std::string err = (Logs() / "stderr").string();

    pid_t child = fork();
    if (child == 0) {
      int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFd < 0 || errFd < 0 || chdir(work.c_str()) != 0) _exit(126);
      dup2(outFd, STDOUT_FILENO);
      dup2(errFd, STDERR_FILENO);
      if (settings.hideRegina && !HideRegina()) _exit(kCannotHideRegina);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    Outcome outcome;
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    outcome.out = ReadFile(out);
    outcome.err = ReadFile(err);
    for (const auto& entry : fs::directory_iterator(Logs()))
      if (entry.path().filename().string().rfind("memcheck.", 0) == 0) outcome.memcheck += ReadFile(entry.path());
    return outcome;
  }

  // Runs with the trace going to TraceFile() and returns the trace; skips the
  // test when Regina cannot be hidden here.
  std::string RunTraced(Settings settings, const std::vector<std::string>& actions, Outcome& outcome) {
    settings.traceFile = TraceFile().string();
    outcome = Run(settings, actions);
    if (settings.hideRegina && outcome.exitCode == kCannotHideRegina) return "";
    return ReadFile(TraceFile());
  }

  fs::path root_;
};

#define SKIP_IF_REGINA_CANNOT_BE_HIDDEN(outcome) \
  if ((outcome).exitCode == kCannotHideRegina) GTEST_SKIP() << "no private mount namespace here to hide Regina in"

// Replaces what differs from run to run: locations in hexadecimal become
// "<ptr>" (none stays "0"), locations printed in decimal become "<loc>", and
// the folder in the loader's message for the hidden Regina becomes "<dir>".
std::string Normalise(const std::string& text) {
  static const std::regex hexLocation("0x[0-9a-f]+");
  static const std::regex decimalLocation("(Flag|DupFlag:) [1-9][0-9]{5,} ");
  static const std::regex reginaFolder("not found: /[^\n]*/libregina\\.so: ");
  std::string result = std::regex_replace(text, hexLocation, "<ptr>");
  result = std::regex_replace(result, decimalLocation, "$1 <loc> ");
  return std::regex_replace(result, reginaFolder, "not found: <dir>/libregina.so: ");
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// ---- Expected initialisation ---------------------------------------------

constexpr const char* kBanner = "Starting Ferrund Version 1.7 25-May-2004\n";
constexpr const char* kComplete = "----------- Initialisation Complete - Program Execution Begins -----------\n";
constexpr const char* kNoRexx = "not found: librexx.so.4: cannot open shared object file: No such file or directory\n";
constexpr const char* kNoRexxApi =
    "not found: librexxapi.so.4: cannot open shared object file: No such file or directory\n";
constexpr const char* kHiddenRegina = "not found: <dir>/libregina.so: file too short\n";
// Both of Regina's names lead back to libferrund (FERRUND_SELF_DIR).
constexpr const char* kReginaIsFerrund = "not found: libregina.so: is libferrund itself, not an interpreter\n";

std::string Attempt(const char* module) {
  return std::string("FindInterpreter(): Attempting to load \"") + module + "\" using DosLoadModule()...";
}

enum class Fake { kLacks, kRexx, kRexxApi };  // which module of the fake offers a function

struct Offer {
  const char* name;
  bool regina;
  Fake fake;
};

// The API functions in resolution order and who offers each. Regina 3.6 lacks
// four; the fake's librexx.so (alone, the folder "solo") offers four and its
// librexxapi.so nine.
constexpr Offer kOffers[] = {
    {"RexxStart", true, Fake::kRexx},
    {"RexxRegisterExitExe", true, Fake::kLacks},
    {"RexxRegisterExitDll", true, Fake::kLacks},
    {"RexxDeregisterExit", true, Fake::kLacks},
    {"RexxQueryExit", true, Fake::kLacks},
    {"RexxRegisterSubcomExe", true, Fake::kLacks},
    {"RexxDeregisterSubcom", true, Fake::kLacks},
    {"RexxRegisterSubcomDll", true, Fake::kLacks},
    {"RexxQuerySubcom", true, Fake::kLacks},
    {"RexxRegisterFunctionExe", true, Fake::kRexxApi},
    {"RexxRegisterFunctionDll", true, Fake::kLacks},
    {"RexxDeregisterFunction", true, Fake::kRexxApi},
    {"RexxQueryFunction", true, Fake::kRexxApi},
    {"RexxVariablePool", true, Fake::kRexx},
    {"RexxAllocateMemory", true, Fake::kRexx},
    {"RexxFreeMemory", true, Fake::kRexxApi},
    {"RexxCreateQueue", true, Fake::kRexxApi},
    {"RexxDeleteQueue", true, Fake::kRexxApi},
    {"RexxQueryQueue", true, Fake::kRexxApi},
    {"RexxAddQueue", true, Fake::kRexxApi},
    {"RexxPullQueue", true, Fake::kRexxApi},
    {"RexxAddMacro", true, Fake::kLacks},
    {"RexxDropMacro", true, Fake::kLacks},
    {"RexxSaveMacroSpace", true, Fake::kLacks},
    {"RexxLoadMacroSpace", true, Fake::kLacks},
    {"RexxQueryMacro", true, Fake::kLacks},
    {"RexxReorderMacro", true, Fake::kLacks},
    {"RexxClearMacroSpace", true, Fake::kLacks},
    {"RexxSetHalt", true, Fake::kRexx},
    {"RexxWaitForTermination", false, Fake::kLacks},
    {"RexxDidRexxTerminate", false, Fake::kLacks},
    {"RexxCallBack", true, Fake::kLacks},
    {"RexxSetTrace", false, Fake::kLacks},
    {"RexxResetTrace", false, Fake::kLacks},
};
static_assert(std::size(kOffers) == 34);

std::string AddressLine(const char* module, const char* name, bool found) {
  return std::string(module) + " " + name + ": Address " + (found ? "<ptr>" : "0") + "\n";
}

std::string ReginaInit() {
  std::string text = kBanner + Attempt("REGINA") + "found regina\n";
  for (const Offer& offer : kOffers) text += AddressLine("REGINA", offer.name, offer.regina);
  return text + kComplete;
}

// The fake's lines after "found objectrexx", its companion found.
std::string FakeBinding() {
  std::string text = Attempt("REXXAPI") + "found\n";
  for (const Offer& offer : kOffers) {
    if (offer.fake == Fake::kRexx)
      text += AddressLine("REXX", offer.name, true);
    else
      text += AddressLine("REXXAPI", offer.name, offer.fake == Fake::kRexxApi);
  }
  return text;
}

std::string FakeInit() { return kBanner + Attempt("REXX") + "found objectrexx\n" + FakeBinding() + kComplete; }

// What every call writes while no interpreter can be loaded.
std::string UnboundInit() {
  return kBanner + Attempt("REGINA") + kHiddenRegina + Attempt("REXX") + kNoRexx + kComplete;
}

// ---- The library's exports ------------------------------------------------

std::string Command(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

TEST(Exports, AreTheApiAndFerrundHaveRexxCallBackOnly) {
  std::set<std::string> expected{"FerrundHaveRexxCallBack"};
  for (const Offer& offer : kOffers) expected.insert(offer.name);
  std::set<std::string> exported;
  std::istringstream symbols(Command("nm -D --defined-only --format=posix " FERRUND_LIBRARY));
  for (std::string line; std::getline(symbols, line);) exported.insert(line.substr(0, line.find(' ')));
  EXPECT_EQ(exported, expected);
  EXPECT_NE(Command("objdump -p " FERRUND_LIBRARY).find("SONAME               libferrund.so.1\n"), std::string::npos);
}

// ---- Choice of interpreter ------------------------------------------------

struct ChoiceCase {
  const char* name;
  std::optional<std::string> interpreter;
  const char* libraryPath;
  bool hideRegina;
  int exitCode;
  std::string out;
  std::string err;
  std::string trace;
};

const std::string kHaveCallBack = "have-callback: 1\n";
const std::string kLackCallBack = "have-callback: 0\n";
const std::string kCallBackLine = "RexxCallBack():<=> Result: 1\n";
const std::string kNoCallBackLine = "RexxCallBack():<=> Result: 0\n";

std::vector<ChoiceCase> ChoiceCases() {
  const std::string unknown = " Rexx DLL specified by FERRUND_INTERPRETER. Cannot continue.\n";
  return {
      {"UnsetPrefersRegina", std::nullopt, FERRUND_FAKE_DIR, false, 0, kHaveCallBack, "", ReginaInit() + kCallBackLine},
      {"Regina", "regina", FERRUND_FAKE_DIR, false, 0, kHaveCallBack, "", ReginaInit() + kCallBackLine},
      {"ObjectRexxWithCompanion", "objectrexx", FERRUND_FAKE_DIR, false, 0, kLackCallBack, "",
       FakeInit() + kNoCallBackLine},
      {"ObjectRexxWithoutCompanion", "objectrexx", FERRUND_SOLO_DIR, false, 13, "",
       "Could not find REXXAPI Rexx DLL. Cannot continue.\n",
       kBanner + Attempt("REXX") + "found objectrexx\n" + Attempt("REXXAPI") + kNoRexxApi},
      {"UnsetPassesOverRexxWithoutCompanion", std::nullopt, FERRUND_SOLO_DIR, true, 0, kLackCallBack, "",
       kBanner + Attempt("REGINA") + kHiddenRegina + Attempt("REXX") + "found objectrexx\n" + Attempt("REXXAPI") +
           kNoRexxApi + kComplete + kNoCallBackLine},
      {"UpperCaseReginaRefused", "REGINA", FERRUND_FAKE_DIR, false, 12, "", "Don't know how to handle REGINA" + unknown,
       kBanner},
      {"EmptyWordRefused", "", FERRUND_FAKE_DIR, false, 12, "", "Don't know how to handle " + unknown, kBanner},
      {"ObjectRexxMissing", "objectrexx", FERRUND_EMPTY_DIR, false, 13, "", "Could not find objectrexx" + unknown,
       kBanner + Attempt("REXX") + kNoRexx},
      {"ReginaMissing", "regina", FERRUND_FAKE_DIR, true, 13, "", "Could not find regina" + unknown,
       kBanner + Attempt("REGINA") + kHiddenRegina},
      {"UnsetFallsBackToObjectRexx", std::nullopt, FERRUND_FAKE_DIR, true, 0, kLackCallBack, "",
       kBanner + Attempt("REGINA") + kHiddenRegina + Attempt("REXX") + "found objectrexx\n" + FakeBinding() +
           kComplete + kNoCallBackLine},
      {"ReginaThatIsFerrundItselfRefused", "regina", FERRUND_SELF_DIR, false, 13, "", "Could not find regina" + unknown,
       kBanner + Attempt("REGINA") + kReginaIsFerrund},
      {"UnsetPassesOverFerrundItself", std::nullopt, FERRUND_SELF_DIR, false, 0, kLackCallBack, "",
       kBanner + Attempt("REGINA") + kReginaIsFerrund + Attempt("REXX") + kNoRexx + kComplete + kNoCallBackLine},
  };
}

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class Choice : public ProbeTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(Choice, BindsOrEndsTheProcess) {
  const ChoiceCase& c = GetParam();
  Settings settings;
  settings.interpreter = c.interpreter;
  settings.libraryPath = c.libraryPath;
  settings.hideRegina = c.hideRegina;
  Outcome outcome;
  std::string trace = RunTraced(settings, {"have-callback"}, outcome);
  SKIP_IF_REGINA_CANNOT_BE_HIDDEN(outcome);
  EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.memcheck;
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(Normalise(trace), c.trace);
}

INSTANTIATE_TEST_SUITE_P(Interpreter, Choice, ::testing::ValuesIn(ChoiceCases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Calls made while the only "interpreter" found is libferrund itself answer
// their default codes instead of forwarding to themselves without end.
TEST_F(ProbeTest, NeverForwardsToItself) {
  Settings settings;
  settings.libraryPath = FERRUND_SELF_DIR;
  Outcome outcome = Run(settings, {"script", "pool"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  EXPECT_EQ(outcome.out, "script: status 30 rc -1 result (none)\npool: 144 shvret 0\n");
  EXPECT_EQ(outcome.err, "");
}

// ---- Trace destinations ---------------------------------------------------

enum class Destination { kNowhere, kStandardError, kFile };

struct DestinationCase {
  const char* name;
  std::optional<std::string> value;  // FERRUND_TRACEFILE; kTraceName stands for the file
  Destination destination;
};

const DestinationCase kDestinationCases[] = {
    {"Unset", std::nullopt, Destination::kNowhere},
    {"StandardError", "stderr", Destination::kStandardError},
    {"FileGrowsAcrossRuns", kTraceName, Destination::kFile},
    {"EmptyValueWritesNothing", "", Destination::kNowhere},
    {"OverlongNameWritesNothing", std::string(5000, 'x'), Destination::kNowhere},
};

void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

class Destinations : public ProbeTest, public ::testing::WithParamInterface<DestinationCase> {};

TEST_P(Destinations, TraceGoesWhereTheVariableSays) {
  const DestinationCase& c = GetParam();
  Settings settings;
  settings.traceFile = c.value;
  const std::string trace = ReginaInit() + kCallBackLine + "REGINA RexxFreeMemory(): 0: Result: 46\n";
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    Outcome outcome = Run(settings, {"have-callback", "free-none"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
    EXPECT_EQ(outcome.out, kHaveCallBack + "free-none: 70\n");
    EXPECT_EQ(Normalise(outcome.err), c.destination == Destination::kStandardError ? trace : "");
    if (c.destination == Destination::kFile) {
      EXPECT_EQ(WorkFiles(), std::vector<std::string>{kTraceName});
      std::string expected;
      for (int i = 0; i < run; ++i) expected += trace;
      EXPECT_EQ(Normalise(ReadFile(TraceFile())), expected);
    } else {
      EXPECT_TRUE(WorkFiles().empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TraceFile, Destinations, ::testing::ValuesIn(kDestinationCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A trace file the library creates is its owner's alone. A name that is a
// symbolic link, dangling or not, is refused once on standard error, nothing
// is written through it, and the program runs on.
TEST_F(ProbeTest, TraceFileIsPrivateAndNeverFollowsALink) {
  Outcome outcome;
  RunTraced(Settings{}, {"free-none"}, outcome);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  EXPECT_EQ(fs::status(TraceFile()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  std::ofstream(Work() / "target.txt") << "keep\n";
  for (const char* target : {"target.txt", "missing.txt"}) {
    SCOPED_TRACE(target);
    const fs::path link = Work() / "planted.txt";
    fs::remove(link);
    fs::create_symlink(target, link);
    Settings settings;
    settings.traceFile = link.string();
    outcome = Run(settings, {"have-callback", "free-none"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
    EXPECT_EQ(outcome.out, kHaveCallBack + "free-none: 70\n");
    EXPECT_EQ(outcome.err,
              "Could not open trace file " + link.string() + ": it is a symbolic link. No trace is written.\n");
  }
  EXPECT_EQ(ReadFile(Work() / "target.txt"), "keep\n");
  EXPECT_FALSE(fs::exists(Work() / "missing.txt"));
}

// A destination that is not a regular file (a FIFO, which no one reads, and
// a device) is refused at once, without waiting, and the program runs on.
TEST_F(ProbeTest, TraceToAFifoOrDeviceIsRefusedAtOnce) {
  const fs::path fifo = Work() / "trace.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string destination;
    std::string what;
  };
  for (const Case& c : {Case{fifo.string(), "a FIFO"}, Case{"/dev/null", "a character device"}}) {
    SCOPED_TRACE(c.destination);
    Settings settings;
    settings.traceFile = c.destination;
    Outcome outcome = Run(settings, {"have-callback", "free-none"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
    EXPECT_EQ(outcome.out, kHaveCallBack + "free-none: 70\n");
    EXPECT_EQ(outcome.err, "Could not open trace file " + c.destination + ": it is " + c.what +
                               ", not a regular file. No trace is written.\n");
  }
}

// Values are written escaped, as the programs' traces write them: a line end,
// a tab, a NUL, a byte from 0x80 and a backslash can neither end the line
// (and forge another) nor cut it short.
TEST_F(ProbeTest, TracedValuesStayOnTheirLine) {
  Outcome outcome;
  const std::string trace = RunTraced(Settings{}, {"hostile"}, outcome);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  EXPECT_EQ(outcome.out, "hostile-query: 30\nhostile-pool: 144\n");
  EXPECT_NE(trace.find("\nREGINA RexxQueryFunction(): A\\nREGINA RexxStart(): forged\\t\\\\\\xe9 <=> Result: 30\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("\nin    RXSHV_SET: shvname: \"V\\nforged\" shvnamelen: 8 shvvalue: \"x\\x00y\\r\" "
                       "shvvaluelen: 4\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("\nforged"), std::string::npos);
  EXPECT_EQ(trace.find('\0'), std::string::npos);
}

// ---- One traced call of every exported function ---------------------------

// One action of the probe and the trace text it makes: the entry piece (with
// "{M}" for the module name), then what follows under Regina, under the fake
// interpreter and when the function is missing. A null column means that
// interpreter lacks the function, so the missing text applies. Run in order,
// as later rows depend on earlier ones (the queue, for instance).
struct CallCase {
  const char* action;
  const char* entry;
  const char* regina;
  const char* fake;
  const char* missing;
};

constexpr const char* kResult0 = "<=> Result: 0\n";
constexpr const char* kResult30 = "<=> Result: 30\n";
constexpr const char* kPulled =
    "<=> Result: 0\nDataBuf->strlength: 8 DataBuf->strptr: \"line one\"\n"
    "{M} RexxFreeMemory(): <ptr>: Result: 0\n";
constexpr const char* kAllocated = ": Result: <ptr>\n{M} RexxFreeMemory(): <ptr>: Result: 0\n";

constexpr CallCase kCallCases[] = {
    {"register-exit", "{M} RexxRegisterExitExe(): EnvName \"PROBEEXIT\" EntryPoint <ptr> UserArea <ptr> ", kResult0,
     nullptr, kResult30},
    {"query-exit", "{M} RexxQueryExit(): EnvName \"PROBEEXIT\" ModuleName \"NULL\" Flag <loc> UserArea <ptr> ",
     kResult0, nullptr, kResult30},
    {"deregister-exit", "{M} RexxDeregisterExit(): EnvName \"PROBEEXIT\" ModuleName \"NULL\" ", kResult0, nullptr,
     kResult30},
    {"register-exit-dll",
     "{M} RexxRegisterExitDll(): EnvName \"PROBEDLLEXIT\" ModuleName \"probemissing\" "
     "ProcedureName \"ProbeExit\" UserArea 0 DropAuth 0 ",
     "<=> Result: 50\n", nullptr, kResult30},
    {"register-subcom", "{M} RexxRegisterSubcomExe(): EnvName \"PROBEENV\" EntryPoint <ptr> UserArea 0 ", kResult0,
     nullptr, kResult30},
    {"query-subcom", "{M} RexxQuerySubcom(): EnvName \"PROBEENV\" ModuleName \"NULL\" Flag <loc> UserArea <ptr> ",
     kResult0, nullptr, kResult30},
    {"register-subcom-dll",
     "{M} RexxRegisterSubcomDll(): EnvName \"PROBEDLLENV\" ModuleName \"probemissing\" "
     "ProcedureName \"ProbeSubcom\" UserArea <ptr> DropAuth 1 ",
     "<=> Result: 50\n", nullptr, kResult30},
    {"deregister-subcom", "{M} RexxDeregisterSubcom(): EnvName \"PROBEENV\" ModuleName \"NULL\" ", kResult0, nullptr,
     kResult30},
    {"register-function", "{M} RexxRegisterFunctionExe(): Name \"PROBEFN\" Entrypoint <ptr> ", kResult0, kResult0,
     kResult30},
    {"query-function", "{M} RexxQueryFunction(): PROBEFN ", kResult0, kResult0, kResult30},
    {"deregister-function", "{M} RexxDeregisterFunction(): PROBEFN ", kResult0, kResult0, kResult30},
    {"register-function-dll",
     "{M} RexxRegisterFunctionDll(): External PROBEDLLFN Library probemissing Internal ProbeFn ", "<=> Result: 40\n",
     nullptr, kResult30},
    {"pool",
     "{M} RexxVariablePool(): RequestBlockList <ptr>\n"
     "in  RXSHV_FETCH: shvname: \"PROBEVAR\" shvnamelen: 8\n",
     "out RXSHV_FETCH: shvret: 0 shvvalue: \"\" shvvaluelen: 16\n<=> Result: 144\n",
     "out RXSHV_FETCH: shvret: 1 shvvalue: \"\" shvvaluelen: 16\n<=> Result: 1\n",
     "out RXSHV_FETCH: shvret: 0 shvvalue: \"\" shvvaluelen: 16\n<=> Result: 144\n"},
    {"allocate", "{M} RexxAllocateMemory(): 100", kAllocated, kAllocated, ": Result: 0\n"},
    // Regina answers 70, the fake's own RexxFreeMemory would answer 77 (4d).
    {"free-none", "{M} RexxFreeMemory(): 0", ": Result: 46\n", ": Result: 0\n", ": Result: 1e\n"},
    {"create-queue", "{M} RexxCreateQueue(): Buffer: <ptr> BuffLen: 32 RequestedName: \"PROBEQ\" DupFlag: <loc> ",
     "<=> Result: 0 Buffer: \"PROBEQ\" DupFlag: 0\n", "<=> Result: 0 Buffer: \"PROBEQ\" DupFlag: 0\n",
     "<=> Result: 9 \n"},
    {"query-queue", "{M} RexxQueryQueue(): QueueName: \"PROBEQ\" Count: <ptr> ", "<=> Result: 0 Count: 0\n",
     "<=> Result: 0 Count: 0\n", "<=> Result: 9 \n"},
    {"add-queue", "{M} RexxAddQueue(): QueueName: \"PROBEQ\" AddFlag: 0 ", kResult0, kResult0, "<=> Result: 9\n"},
    {"query-queue", "{M} RexxQueryQueue(): QueueName: \"PROBEQ\" Count: <ptr> ", "<=> Result: 0 Count: 1\n",
     "<=> Result: 0 Count: 1\n", "<=> Result: 9 \n"},
    {"pull-queue", "{M} RexxPullQueue(): QueueName: \"PROBEQ\" DataBuf: <ptr> TimeStamp: <ptr> WaitFlag: 0 ", kPulled,
     kPulled, "<=> Result: 9\n\n"},
    {"pull-queue", "{M} RexxPullQueue(): QueueName: \"PROBEQ\" DataBuf: <ptr> TimeStamp: <ptr> WaitFlag: 0 ",
     "<=> Result: 8\n\n", "<=> Result: 8\n\n", "<=> Result: 9\n\n"},
    {"delete-queue", "{M} RexxDeleteQueue(): QueueName: \"PROBEQ\" ", kResult0, kResult0, "<=> Result: 9\n"},
    {"add-macro", "{M} RexxAddMacro(): FuncName: \"PROBEMAC\" SourceFile: \"probemacro.rexx\" Position: 1 ", kResult0,
     nullptr, "<=> Result: 2\n"},
    // Regina 3.6 answers 0 without storing a position; the probe's 7 stays.
    {"query-macro", "{M} RexxQueryMacro(): FuncName: \"PROBEMAC\" Position: <ptr> ", "<=> Result: 0\nPosition: 7\n",
     nullptr, "<=> Result: 2\n\n"},
    {"reorder-macro", "{M} RexxReorderMacro(): FuncName: \"PROBEMAC\" Position: 2", kResult0, nullptr,
     "<=> Result: 2\n"},
    {"save-macros",
     "{M} RexxSaveMacroSpace(): FuncCount 2 MacroLibFile \"probe.macros\" "
     "{M} RexxSaveMacroSpace(): FuncName \"PROBEMAC\" "
     "{M} RexxSaveMacroSpace(): FuncName \"PROBEMAC2\" ",
     kResult0, nullptr, "<=> Result: 2\n"},
    {"load-macros", "{M} RexxLoadMacroSpace(): FuncCount 0 MacroLibFile \"probe.macros\" ", kResult0, nullptr,
     "<=> Result: 2\n"},
    {"drop-macro", "{M} RexxDropMacro(): FuncName: \"PROBEMAC\" ", kResult0, nullptr, "<=> Result: 2\n"},
    {"clear-macros", "{M} RexxClearMacroSpace():", ": Result: 0\n", nullptr, ": Result: 2\n"},
    {"halt", "{M} RexxSetHalt(): pid: -1 tid: 0 ", kResult0, kResult0, "<=> Result: 1\n"},
    {"callback",
     "{M} RexxCallBack(): ProcedureName: \"PROBEPROC\" ArgCount: 1 ArgList: <ptr> "
     "ReturnCode: <ptr> Result: <ptr>",
     "<=> ReturnCode 0 ResultString \"\" Result: 8\n", nullptr, "<=> ReturnCode 0 ResultString \"\" Result: 1\n"},
    {"set-trace", "{M} RexxSetTrace(): pid: -1 tid: 0 ", nullptr, nullptr, "<=> Result: 1\n"},
    {"reset-trace", "{M} RexxResetTrace(): pid: -1 tid: 0 ", nullptr, nullptr, "<=> Result: 1\n"},
    {"wait", "{M} RexxWaitForTermination():", nullptr, nullptr, ": Result: void\n"},
    {"did-terminate", "{M} RexxDidRexxTerminate():", nullptr, nullptr, ": Result: 1\n"},
    {"have-callback", "RexxCallBack():", "<=> Result: 1\n", nullptr, "<=> Result: 0\n"},
};

enum class Bound { kRegina, kFake, kNothing };

// The external functions that the probe registers around every program.
constexpr const char* kProbeFunctions[] = {"PROBEPOOL", "PROBECHAIN", "PROBECALLBACK"};

std::vector<std::string> CallActions() {
  std::vector<std::string> actions;
  for (const CallCase& c : kCallCases) actions.push_back(c.action);
  return actions;
}

std::string ExpectedCalls(Bound bound) {
  const char* module = bound == Bound::kRegina ? "REGINA" : bound == Bound::kFake ? "REXX" : "NONE";
  std::string text;
  for (const CallCase& c : kCallCases) {
    const char* result = bound == Bound::kRegina ? c.regina : bound == Bound::kFake ? c.fake : nullptr;
    if (bound == Bound::kNothing) text += UnboundInit();
    text += Replace(std::string(c.entry) + (result != nullptr ? result : c.missing), "{M}", module);
  }
  return text;
}

TEST_F(ProbeTest, EveryFunctionTracedUnderRegina) {
  Outcome outcome;
  std::string trace = RunTraced({}, CallActions(), outcome);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  EXPECT_EQ(Normalise(trace), ReginaInit() + ExpectedCalls(Bound::kRegina));
}

TEST_F(ProbeTest, EveryFunctionTracedUnderFakeInterpreter) {
  Settings settings;
  settings.interpreter = "objectrexx";
  Outcome outcome;
  std::string trace = RunTraced(settings, CallActions(), outcome);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  EXPECT_EQ(Normalise(trace), FakeInit() + ExpectedCalls(Bound::kFake));
}

// With no interpreter loadable every call answers its family's code and tries
// to bind again, banner included.
TEST_F(ProbeTest, EveryFunctionAnswersItsDefaultWhileUnbound) {
  Settings settings;
  settings.libraryPath = FERRUND_EMPTY_DIR;
  settings.hideRegina = true;
  Outcome outcome;
  std::vector<std::string> actions = CallActions();
  actions.push_back("names");
  std::string trace = RunTraced(settings, actions, outcome);
  SKIP_IF_REGINA_CANNOT_BE_HIDDEN(outcome);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  std::string names;
  for (const char* name : kProbeFunctions)
    names += UnboundInit() + "NONE RexxRegisterFunctionExe(): Name \"" + name + "\" Entrypoint <ptr> " + kResult30;
  names += UnboundInit() +
           "NONE RexxStart(): ArgCount: 1 ArgList: <ptr> ProgramName: \"probe.rexx\" Instore: <ptr> "
           "EnvName: \"PROBE\" Calltype: 0 Exits: 0 ReturnCode: <ptr> Result: <ptr>"
           "<=> ReturnCode 0 ResultString \"\" Result: 30\n";
  for (const char* name : kProbeFunctions)
    names += UnboundInit() + "NONE RexxDeregisterFunction(): " + name + " " + kResult30;
  EXPECT_EQ(Normalise(trace), ExpectedCalls(Bound::kNothing) + names);
  EXPECT_NE(outcome.out.find("names: status 30 rc -1 result (none)\n"), std::string::npos);
}

// ---- Results are the interpreter's ----------------------------------------

// The probe through libferrund, traced or not, reports exactly what the probe
// linked straight against Regina reports.
TEST_F(ProbeTest, ResultsMatchReginaCalledDirectly) {
  std::vector<std::string> actions{"script"};
  for (const CallCase& c : kCallCases)
    if (c.regina != nullptr && std::strcmp(c.action, "have-callback") != 0) actions.push_back(c.action);
  Settings direct;
  direct.program = FERRUND_DIRECT_PROBE;
  Outcome reference = Run(direct, actions);
  ASSERT_EQ(reference.exitCode, 0) << reference.err << reference.memcheck;
  ASSERT_NE(reference.out.find("script: status 0 rc 5 result \"5\"\n"), std::string::npos);
  for (std::optional<std::string> traceFile : {std::optional<std::string>{}, std::optional<std::string>{"stderr"}}) {
    SCOPED_TRACE(traceFile ? "traced" : "untraced");
    Settings settings;
    settings.traceFile = traceFile;
    Outcome outcome = Run(settings, actions);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
    EXPECT_EQ(outcome.out, reference.out);
    EXPECT_EQ(outcome.err.empty(), !traceFile);
  }
}

// ---- Scripts ----------------------------------------------------------------

// PROBECHAIN's blocks, one of each request code and one unknown code: the line
// before the call and the lines after it under Regina and under the fake.
struct ChainCase {
  const char* in;
  const char* reginaOut;
  const char* fakeOut;
};

constexpr ChainCase kChainCases[] = {
    {"in    RXSHV_SET: shvname: \"B\" shvnamelen: 1 shvvalue: \"bee\" shvvaluelen: 3\n", "out   RXSHV_SET: shvret: 1\n",
     "out   RXSHV_SET: shvret: 1\n"},
    {"in  RXSHV_FETCH: shvname: \"B\" shvnamelen: 1\n", "out RXSHV_FETCH: shvret: 0 shvvalue: \"bee\" shvvaluelen: 3\n",
     "out RXSHV_FETCH: shvret: 0 shvvalue: \"bee\" shvvaluelen: 3\n"},
    {"in  RXSHV_DROPV: shvname: \"B\" shvnamelen: 1\n", "out RXSHV_DROPV: shvret: 0\n", "out RXSHV_DROPV: shvret: 0\n"},
    {"in  RXSHV_SYSET: shvname: \"S.I\" shvnamelen: 3 shvvalue: \"tri\" shvvaluelen: 3\n",
     "out RXSHV_SYSET: shvret: 0\n", "out RXSHV_SYSET: shvret: 1\n"},
    {"", "", ""},  // RXSHV_SYFET
    {"in  RXSHV_SYDRO: shvname: \"S.I\" shvnamelen: 3\n", "out RXSHV_SYDRO: shvret: 0\n",
     "out RXSHV_SYDRO: shvret: 0\n"},
    {"in  RXSHV_NEXTV: shvname: \"\" shvnamelen: 0\n", "out RXSHV_NEXTV: shvret: 0\n", "out RXSHV_NEXTV: shvret: 80\n"},
    {"in   RXSHV_PRIV\n", "out  RXSHV_PRIV: shvret: 0\n", "out  RXSHV_PRIV: shvret: 80\n"},
    {"in   RXSHV_EXIT\n", "out  RXSHV_EXIT: shvret: 80\n", "out  RXSHV_EXIT: shvret: 80\n"},
    {"", "", ""},  // code 9
};

// Everything the script's functions write, under Regina or the fake. PROBEPOOL's
// chain is SET, FETCH and SYFET: two entry lines and two result lines.
std::string ScriptFunctionLines(bool regina) {
  const std::string m = regina ? "REGINA" : "REXX";
  const std::string freed = m + " RexxFreeMemory(): <ptr>: Result: 0\n";
  std::string text = m + " RexxVariablePool(): RequestBlockList <ptr>\n" +
                     "in    RXSHV_SET: shvname: \"A\" shvnamelen: 1 shvvalue: \"2\" shvvaluelen: 1\n"
                     "in  RXSHV_FETCH: shvname: \"A\" shvnamelen: 1\n"
                     "out   RXSHV_SET: shvret: 1\n"
                     "out RXSHV_FETCH: shvret: 0 shvvalue: \"2\" shvvaluelen: 1\n"
                     "<=> Result: 1\n";
  if (regina) text += freed;  // the value Regina allocated for the SYFET
  text += m + " RexxVariablePool(): RequestBlockList <ptr>\n";
  for (const ChainCase& c : kChainCases) text += c.in;
  for (const ChainCase& c : kChainCases) text += regina ? c.reginaOut : c.fakeOut;
  text += regina ? "<=> Result: 1\n" + freed + freed + freed : "<=> Result: 129\n";
  // PROBECALLBACK, which the fake's program does not call: HALF(10) returns 5.
  if (regina)
    text += m +
            " RexxCallBack(): ProcedureName: \"HALF\" ArgCount: 1 ArgList: <ptr> "
            "ReturnCode: <ptr> Result: <ptr><=> ReturnCode 5 ResultString \"5\" Result: 0\n" +
            freed;
  return text;
}

std::string ScriptLines(bool regina) {
  const std::string m = regina ? "REGINA" : "REXX";
  std::string text;
  for (const char* name : kProbeFunctions)
    text += m + " RexxRegisterFunctionExe(): Name \"" + name + "\" Entrypoint <ptr> " + kResult0;
  text += m +
          " RexxStart(): ArgCount: 1 ArgList: <ptr> ProgramName: \"probe.rexx\" Instore: <ptr> "
          "EnvName: \"PROBE\" Calltype: 0 Exits: 0 ReturnCode: <ptr> Result: <ptr>\n";  // calls inside start lines
  text += ScriptFunctionLines(regina);
  text += m + " RexxStart():";  // its result on a line of its own, which names it
  text +=
      regina ? "<=> ReturnCode 5 ResultString \"5\" Result: 0\n" : "<=> ReturnCode 0 ResultString \"ok\" Result: 0\n";
  text += m + " RexxFreeMemory(): <ptr>: Result: 0\n";              // the result
  if (regina) text += m + " RexxFreeMemory(): <ptr>: Result: 0\n";  // the tokenised program
  for (const char* name : kProbeFunctions) text += m + " RexxDeregisterFunction(): " + name + " " + kResult0;
  return text;
}

// A REXX program whose external functions, registered through libferrund,
// set and fetch its variables and call back into it; it returns A + 3 where
// PROBEPOOL set A to 2.
TEST_F(ProbeTest, ReginaScriptReturnsFiveThroughTracedVariablePool) {
  Outcome outcome;
  std::string trace = RunTraced({}, {"script"}, outcome);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  EXPECT_EQ(outcome.out,
            "probepool: status 1 set 1 fetch 0 \"2\" syfet 0 \"three\"\n"
            "probechain: status 1 flags 1 0 0 0 0 0 0 0 128 128 fetch \"bee\" syfet \"tri\"\n"
            "probecallback: status 0 rc 5 result \"5\"\n"
            "script: status 0 rc 5 result \"5\"\n");
  EXPECT_EQ(Normalise(trace), ReginaInit() + ScriptLines(true));
}

// The fake's RexxStart checks each function with its own RexxQueryFunction;
// that call must stay inside the interpreter and never show in the trace.
TEST_F(ProbeTest, FakeInterpreterCallsToItsOwnApiStayInside) {
  Settings settings;
  settings.interpreter = "objectrexx";
  Outcome outcome;
  std::string trace = RunTraced(settings, {"names"}, outcome);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.memcheck;
  EXPECT_EQ(outcome.out,
            "probepool: status 1 set 1 fetch 0 \"2\" syfet 1 (none)\n"
            "probechain: status 129 flags 1 0 0 1 0 0 128 128 128 128 fetch \"bee\" syfet \"tri\"\n"
            "names: status 0 rc 0 result \"ok\"\n");
  EXPECT_EQ(Normalise(trace), FakeInit() + ScriptLines(false));
}

}  // namespace
