// The stop-signal machinery of the core on a back-end of the test's own: a
// socket pair stands for the connection, the back-end's cancel answers on it
// (or not), and a handler that sets itself again, as Regina's does, stands
// for the interpreter's.
#include "general/cancel.h"
#include "general/build.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the test's back-end does and was asked.
std::atomic<int> gCancels{0};
void* volatile gCancelledHandle = nullptr;
volatile std::sig_atomic_t gCanCancel = 1;  // 0: it cannot cancel from the handler
int gAnswerSocket = -1;                     // where the server answers a cancel; -1: it never does
std::atomic<int> gEnded{0};

// In the stop handler: async-signal-safe.
bool CancelByAnswering(void* handle) noexcept {
  ++gCancels;
  gCancelledHandle = handle;
  if (!gCanCancel) return false;
  const char byte = 'c';
  if (gAnswerSocket >= 0 && write(gAnswerSocket, &byte, 1) != 1) return false;
  return true;
}
void EndCancelledWork(void*) noexcept { ++gEnded; }

// Nothing but the cancel is asked of it.
const Backend kTestBackend{
    .versionName = "test",
    .dbmsName = "test",
    .sourceName = "test",
    .connectionLookupSource = "test",
    .standardPlacemarkers = 1,
    .supportsPlacemarkers = 1,
    .computesTransactionSupport = false,
    .placemarkerStepsShowValue = false,
    .parseOption = nullptr,
    .supportsThreads = nullptr,
    .dbmsVersion = nullptr,
    .describeAttributes = {},
    .datatypes = {},
    .functions = {},
    .settings = {},
    .releaseConnection = nullptr,
    .releaseStatement = nullptr,
    .closeStatement = nullptr,
    .endTransaction = nullptr,
    .runStatement = nullptr,
    .cancelInHandler = CancelByAnswering,
    .endCancelledWork = EndCancelledWork,
};

std::atomic<int> gInterpreterSaw{0};

void InterpreterHandler(int signal) {
  gInterpreterSaw = signal;
  std::signal(signal, InterpreterHandler);  // as Regina's handler does
}

// Sends the signal to the thread after the delay.
void SignalLater(pthread_t thread, int signal, std::chrono::milliseconds delay) {
  std::thread([thread, signal, delay] {
    std::this_thread::sleep_for(delay);
    pthread_kill(thread, signal);
  }).detach();
}

class StopSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    std::signal(SIGINT, InterpreterHandler);
    std::signal(SIGTERM, InterpreterHandler);
    std::signal(SIGHUP, SIG_IGN);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection_), 0);
    // A wait nothing ends fails the test after 5 s instead of holding it.
    const timeval limit{5, 0};
    setsockopt(connection_[0], SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    gCancels = 0;
    gCancelledHandle = nullptr;
    gCanCancel = 1;
    gEnded = 0;
    gInterpreterSaw = 0;
    gAnswerSocket = connection_[1];
    WatchStopSignals();
  }
  void TearDown() override {
    EndStopWatch();
    close(connection_[0]);
    close(connection_[1]);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
  }

  // Waits, as a call waits on its server, until the connection has a byte or
  // ends: 1 or 0, as read gives; -1 when nothing came for 5 s.
  ssize_t WaitOnServer() {
    const DatabaseWait wait(&handle_, connection_[0]);
    char byte = 0;
    ssize_t n;
    while ((n = read(connection_[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    return n;
  }
  double SecondsSince(Clock::time_point start) const {
    return std::chrono::duration<double>(Clock::now() - start).count();
  }

  int connection_[2] = {-1, -1};  // the call's end, the server's end
  int handle_ = 0;                // what the back-end's cancel is told to cancel
};

TEST_F(StopSignals, ASignalDuringAWaitCancelsItAndReachesTheInterpreterWhenTheCallEnds) {
  const auto start = Clock::now();
  {
    const StopSignalCall call;
    SignalLater(pthread_self(), SIGTERM, 100ms);
    EXPECT_EQ(WaitOnServer(), 1);  // the server answered the cancel
    EXPECT_LT(SecondsSince(start), 0.9);
    EXPECT_EQ(gCancels, 1);
    EXPECT_EQ(gCancelledHandle, &handle_);
    EXPECT_EQ(gEnded, 0) << "the connection is kept";
    EXPECT_EQ(CancellingSignal(), SIGTERM);
    EXPECT_EQ(CancelledMessage(SIGTERM), "cancelled by SIGTERM");
    EXPECT_EQ(gInterpreterSaw, 0) << "held until the call ends";
  }
  EXPECT_EQ(gInterpreterSaw, SIGTERM);

  // The interpreter set its handler again: the stop handler is in front of it once more.
  gInterpreterSaw = 0;
  const StopSignalCall call;
  EXPECT_EQ(CancellingSignal(), 0) << "a new call starts afresh";
  SignalLater(pthread_self(), SIGINT, 100ms);
  EXPECT_EQ(WaitOnServer(), 1);
  EXPECT_EQ(gCancels, 2);
  EXPECT_EQ(CancellingSignal(), SIGINT);
}

// The connection is given up: its socket shut, so that the wait ends, and
// the back-end ends the server's work after it. Each case in a call of its own.
TEST_F(StopSignals, AConnectionIsGivenUpWhenTheServerCannotBeAskedOrDoesNotAnswer) {
  struct Case {
    const char* what;
    bool canCancel;
    bool answers;
    double atLeast, below;  // seconds from the wait's start to its end
  };
  const Case cases[] = {
      {"the server does not answer within a second", true, false, 1.0, 2.0},
      {"the back-end cannot cancel from the handler", false, false, 0.0, 0.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gCanCancel = c.canCancel ? 1 : 0;
    gAnswerSocket = c.answers ? connection_[1] : -1;
    gEnded = 0;
    const StopSignalCall call;
    const auto start = Clock::now();
    SignalLater(pthread_self(), SIGTERM, 100ms);
    EXPECT_EQ(WaitOnServer(), 0);  // the socket was shut
    EXPECT_GT(SecondsSince(start), c.atLeast);
    EXPECT_LT(SecondsSince(start), c.below);
    EXPECT_EQ(gEnded, 1);
    EXPECT_EQ(CancelledMessage(SIGTERM), "cancelled by SIGTERM; the connection was closed");
    shutdown(connection_[0], SHUT_RDWR);
    close(connection_[0]);
    close(connection_[1]);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, connection_), 0);
  }
}

TEST_F(StopSignals, ASignalEarlierInTheCallGivesUpTheNextWaitBeforeAnythingIsSent) {
  const StopSignalCall call;
  pthread_kill(pthread_self(), SIGINT);  // while the call prepares its statement
  EXPECT_EQ(StopSignal(), SIGINT);
  const auto start = Clock::now();
  EXPECT_EQ(WaitOnServer(), 0);
  EXPECT_LT(SecondsSince(start), 0.5);
  EXPECT_EQ(gCancels, 0) << "nothing runs on the server to cancel";
  EXPECT_EQ(gEnded, 1);
  EXPECT_EQ(CancellingSignal(), SIGINT);
}

TEST_F(StopSignals, AWaitAfterACancelledOneInTheSameCallGoesOn) {
  const StopSignalCall call;
  SignalLater(pthread_self(), SIGTERM, 100ms);
  EXPECT_EQ(WaitOnServer(), 1);  // cancelled; the server answered
  std::thread answer([this] {
    std::this_thread::sleep_for(200ms);
    const char byte = 'r';
    EXPECT_EQ(write(connection_[1], &byte, 1), 1);
  });
  EXPECT_EQ(WaitOnServer(), 1) << "the cleaning up after the failure reaches the server";
  answer.join();
  EXPECT_EQ(gCancels, 1);
  EXPECT_EQ(gEnded, 0);
}

TEST_F(StopSignals, ASignalBeforeTheCallIsTheInterpretersAlone) {
  // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): the process's stop signal, as the interpreter would get it
  pthread_kill(pthread_self(), SIGTERM);  // between two calls
  EXPECT_EQ(gInterpreterSaw, SIGTERM);
  const StopSignalCall call;
  EXPECT_EQ(StopSignal(), 0);
  std::thread answer([this] {
    std::this_thread::sleep_for(300ms);
    const char byte = 'r';
    EXPECT_EQ(write(connection_[1], &byte, 1), 1);
  });
  EXPECT_EQ(WaitOnServer(), 1);  // the server's own answer
  answer.join();
  EXPECT_EQ(gCancels, 0);
  EXPECT_EQ(CancellingSignal(), 0);
}

TEST_F(StopSignals, AnIgnoredSignalStaysIgnoredAndTheEndPutsTheHandlersBack) {
  struct sigaction action {};
  sigaction(SIGHUP, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  sigaction(SIGTERM, nullptr, &action);
  EXPECT_NE(action.sa_handler, InterpreterHandler) << "the stop handler stands in front";
  EndStopWatch();
  sigaction(SIGTERM, nullptr, &action);
  EXPECT_EQ(action.sa_handler, InterpreterHandler);
  sigaction(SIGINT, nullptr, &action);
  EXPECT_EQ(action.sa_handler, InterpreterHandler);
}

}  // namespace

extern const BuildInfo kBuild{"TEST", "Test", "test", kTestBackend};
