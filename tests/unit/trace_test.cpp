// The trace formats and the choice of trace destination.
#include "rxpack/trace.h"

#include "interpreter.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The result borrows the bytes of text and owns nothing, so the string must outlive it. That is
// why the tests keep their strings in named variables instead of passing temporaries.
RXSTRING Arg(const std::string& text) { return {static_cast<ULONG>(text.size()), const_cast<char*>(text.data())}; }

// The iterator's own descriptor is counted too, once in every call, so only the difference between
// two results means anything.
int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return Normalised(text.str());
}

class Tracing : public testing::Test {
 protected:
  // Each test gets a state of its own, so flags, destination and function name do not carry over
  // from one test to the next.
  void SetUp() override { state = FreshState(); }
  PackageState* state = nullptr;
};

}  // namespace

TEST_F(Tracing, CallLines) {
  TraceCapture trace(state);
  state->runFlags = kRunTraceCalls;
  EXPECT_EQ(EnterRxFunction(state, "LITENONE", 0, nullptr), state);
  EXPECT_EQ(trace.Take(), "++\n++ Call LITENONE() from thread N\n");
  EXPECT_STREQ(state->functionName, "LITENONE");

  const std::string first = "first", hundred(100, 'z'), secret = "secret", x = "x";
  // The second argument has a null pointer and length 0, as an omitted one does, and is shown as
  // "". The third has 100 characters and is cut to 60.
  RXSTRING args[12] = {Arg(first), {0, nullptr}, Arg(hundred), Arg(secret)};
  for (int i = 4; i < 12; ++i) args[i] = Arg(x);
  // A null state makes the call use the state of the thread, as the name stored there shows. The
  // last argument is the position, counted from 1, of the password, shown as eight asterisks
  // although "secret" has six characters.
  EnterRxFunction(nullptr, "LITEMANY", 12, args, 4);
  std::string expected = "++\n++ Call LITEMANY from thread N\n++   1: \"first\"\n++   2: \"\"\n++   3: \"" +
                         std::string(60, 'z') + "\"\n++   4: \"********\"\n";
  // Argument numbers are right-aligned, so 5 to 9 get one space more than 10 to 12.
  for (int i = 5; i <= 12; ++i) expected += (i < 10 ? "++   " : "++  ") + std::to_string(i) + ": \"x\"\n";
  EXPECT_EQ(trace.Take(), expected);
  EXPECT_STREQ(state->functionName, "LITEMANY");

  EnterRxFunction(state, "LITEABSENT", 2, args, 2);  // a password not given shows as such
  EXPECT_EQ(trace.Take(), "++\n++ Call LITEABSENT from thread N\n++   1: \"first\"\n++   2: \"\"\n");

  // The code passed in is handed back, so a function can trace and return its result in one
  // statement.
  EXPECT_EQ(LeaveRxFunction(state, "LITEMANY", -3), -3);
  EXPECT_EQ(trace.Take(), "++\n++ Exiting LITEMANY() with -3 from thread N\n");

  state->runFlags = kRunTraceInternal | kRunTraceVariables;
  EnterRxFunction(state, "LITEQUIET", 1, args);
  LeaveRxFunction(state, "LITEQUIET", 0);
  EXPECT_EQ(trace.Take(), "");
  EXPECT_STREQ(state->functionName, "LITEQUIET");  // named whatever the flags
}

TEST_F(Tracing, InternalAndErrorLines) {
  TraceCapture trace(state);
  TraceInternal(state, "Hidden", "%d", 1);
  EXPECT_EQ(trace.Take(), "");
  state->runFlags = kRunTraceInternal;
  TraceInternal(state, "Routine", "%s,%d", "a", 2);
  // A null format stands for a call without arguments and leaves the parentheses empty.
  TraceInternal(state, "Bare", nullptr);
  EXPECT_EQ(trace.Take(), ">>>> Call Routine(a,2) from thread N\n>>>> Call Bare() from thread N\n");
  state->runFlags = 0;
  TraceCallError(state, "LITEX", "%s", "whatever the flags");
  EXPECT_EQ(trace.Take(), ">>>> Calling LITEX(whatever the flags) from thread N\n");
  // There is no state to take a stream from; the calls only have to return.
  TraceInternal(nullptr, "NoState", nullptr);
  TraceCallError(nullptr, "NoState", "%d", 1);
}

// Values of any bytes stay on their line and read back: in arguments, in
// results and in the values of internal lines, whose other conversions print
// as printf prints them.
TEST_F(Tracing, ValuesEscaped) {
  TraceCapture trace(state);
  state->runFlags = kRunTraceCalls | kRunTraceInternal;
  // The explicit length of 14 is needed because the text holds a zero byte, at which a plain
  // literal would end.
  const std::string bytes("a\0b\nc\\d\te\r\x7f\xc3\xa9~", 14);
  const std::string escaped = "a\\x00b\\nc\\\\d\\te\\r\\x7f\\xc3\\xa9~";
  // The cut at 60 counts characters before escaping: 59 of x and the newline are kept, and the
  // newline then prints as two characters.
  const std::string seventy = std::string(59, 'x') + '\n' + std::string(10, 'y');
  RXSTRING args[] = {Arg(bytes), Arg(seventy)};
  EnterRxFunction(state, "LITEBYTES", 2, args);
  // The function name in the exit line is the one EnterRxFunction stored, so this call has to
  // follow it.
  TraceExitValue(state, bytes.data(), bytes.size());
  EXPECT_EQ(trace.Take(), "++\n++ Call LITEBYTES from thread N\n++   1: \"" + escaped + "\"\n++   2: \"" +
                              std::string(59, 'x') + "\\n\"\n++ Exit LITEBYTES with value \"" + escaped + "\"\n");

  // A precision bounds how much is read: 14 carries the text past its zero byte, 0 prints nothing
  // of "unread", and 2 cuts "abc" to "ab".
  TraceInternal(state, "Values", "%.*s|%s|%c|%.*s|%.2s", static_cast<int>(bytes.size()), bytes.data(), "x\ty", '\n', 0,
                "unread", "abc");
  // The star takes its width from the arguments, so 4 and 9 together print as "   9". A pointer
  // differs from run to run and is compared as PTR.
  TraceInternal(state, "Numbers", "%d|%-4d|%*d|%05.1f|%ld|%lld|%u|%lu|%llu|%x|%zu|%e|%p|%%|%s", -7, 3, 4, 9, 2.25, -8L,
                -9000000000LL, 4000000000U, 5UL, 18000000000000000000ULL, 255U, std::size_t{6}, 1.5,
                static_cast<void*>(args), "end");
  EXPECT_EQ(trace.Take(),
            ">>>> Call Values(" + escaped +
                "|x\\ty|\\n||ab) from thread N\n"
                ">>>> Call Numbers(-7|3   |   9|002.2|-8|-9000000000|4000000000|5|18000000000000000000|ff|6|"
                "1.500000e+00|PTR|%|end) from thread N\n");
}

TEST_F(Tracing, ArgumentCounts) {
  TraceCapture trace(state);
  struct Case {
    ULONG count, minimum, maximum;
    int result;
  };
  // A maximum of 0 means no upper limit: 5 arguments with a minimum of 1 pass. Both bounds are
  // inclusive, and only the last two cases fail and print a line, even though no flag is set.
  const Case cases[] = {{0, 0, 0, 0}, {5, 1, 0, 0}, {2, 1, 2, 0}, {1, 1, 1, 0}, {0, 1, 2, 1}, {3, 1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " in " + std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
    EXPECT_EQ(CheckArgCount(state, "LITEF", c.count, c.minimum, c.maximum), c.result);
  }
  EXPECT_EQ(trace.Take(),
            ">>>> Calling LITEF(*ERROR* Not enough parameters in call to \"LITEF\". Minimum 1\n) from thread N\n"
            ">>>> Calling LITEF(*ERROR* Too many parameters in call to \"LITEF\". Maximum 2\n) from thread N\n");
}

TEST_F(Tracing, Destinations) {
  const auto folder = std::filesystem::temp_directory_path() / ("trace_test." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string first = folder / "first.log", second = folder / "second.log";
  const int before = OpenDescriptors();
  EXPECT_EQ(RxSetTraceFile(state, first.c_str()), 0);
  EXPECT_EQ(OpenDescriptors(), before + 1);
  // Switched on after the first file was chosen, so that file begins with the getter's line. The
  // change to the second file is still traced into the first, before the switch.
  state->runFlags = kRunTraceInternal;
  EXPECT_STREQ(RxGetTraceFile(state), first.c_str());
  EXPECT_EQ(RxSetTraceFile(state, second.c_str()), 0);
  EXPECT_EQ(OpenDescriptors(), before + 1);  // the first file was closed
  EXPECT_EQ(FileText(first),
            ">>>> Call RxGetTraceFile() from thread N\n>>>> Call RxSetTraceFile(" + second + ") from thread N\n");
  state->runFlags = 0;
  EXPECT_EQ(RxSetTraceFile(state, "stderr"), 0);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(state->traceStream, stderr);
  EXPECT_EQ(RxSetTraceFile(state, "stdin"), 0);
  EXPECT_EQ(state->traceStream, stdin);
  EXPECT_EQ(RxSetTraceFile(state, "stderr"), 0);
  EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD), -1);  // never closed

  // A file is appended to, never emptied.
  { std::ofstream(first) << "kept\n"; }
  // The stream in the block above is closed by now, so "kept" is already in the file when tracing
  // opens it.
  EXPECT_EQ(RxSetTraceFile(state, first.c_str()), 0);
  state->runFlags = kRunTraceInternal;
  TraceInternal(state, "Appended", nullptr);
  state->runFlags = 0;

  // What cannot be used is refused at once and changes nothing: the trace
  // goes on where it went, under its name.
  const std::string fifo = folder / "trace.fifo";
  // Nobody reads this FIFO, and an ordinary open for writing would wait for a reader; the refusal
  // must come without such a wait.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string missing = (folder / "no" / "such.log").string();
  struct Refusal {
    std::string name;
    std::string reason;
  };
  for (const Refusal& r : {Refusal{missing, "No such file or directory"}, Refusal{fifo, "a FIFO, not a regular file"},
                           Refusal{"/dev/null", "a character device, not a regular file"},
                           Refusal{folder.string(), "a folder, not a regular file"}}) {
    SCOPED_TRACE(r.name);
    FILE* current = state->traceStream;
    const char* reason = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RxSetTraceFile(state, r.name.c_str(), &reason), 1);
    const std::string complaint = testing::internal::GetCapturedStderr();
    // Compared from "ERROR" on, so that text in front of it does not matter.
    EXPECT_EQ(complaint.substr(complaint.find("ERROR")),
              "ERROR: Could not open trace file: " + r.name + " for writing: " + r.reason + "\n");
    EXPECT_STREQ(reason, r.reason.c_str());
    EXPECT_EQ(state->traceStream, current);
    EXPECT_STREQ(RxGetTraceFile(state), first.c_str());
  }
  // The flags were 0 during the refusals, so the getter calls in the loop added no lines, and the
  // file gains just this one after "Appended".
  state->runFlags = kRunTraceInternal;
  TraceInternal(state, "StillHere", nullptr);
  state->runFlags = 0;
  EXPECT_EQ(FileText(first), "kept\n>>>> Call Appended() from thread N\n>>>> Call StillHere() from thread N\n");

  // Without a stream (the package closed its trace file) lines are dropped.
  EXPECT_EQ(RxSetTraceFile(state, "stderr"), 0);
  // The stream is standard error at this point, so overwriting the pointer loses no open file.
  state->traceStream = nullptr;
  TraceInternal(state, "Dropped", nullptr);  // nowhere to go
  state->runFlags = kRunTraceCalls;
  EnterRxFunction(state, "LITEDROPPED", 0, nullptr);
  LeaveRxFunction(state, "LITEDROPPED", 0);
  state->runFlags = 0;
  EXPECT_EQ(RxSetTraceFile(state, "stderr"), 0);
  std::filesystem::remove_all(folder);
}
