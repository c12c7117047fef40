#include "cancel.h"

#include "build.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <ucontext.h>

#include <cerrno>
#include <ctime>

namespace stop_detail {
std::atomic<unsigned> gState{0};
std::atomic<DatabaseWait*> gActiveWait{nullptr};
}  // namespace stop_detail

namespace {

using stop_detail::gActiveWait;
using stop_detail::gState;

struct StopSignalName {
  int signal;
  const char* name;
  unsigned bit;  // in each field of the shared word
};
constexpr StopSignalName kStopSignals[] = {{SIGINT, "SIGINT", 1}, {SIGTERM, "SIGTERM", 2}, {SIGHUP, "SIGHUP", 4}};
static_assert(stop_detail::kSignalOfBits[1] == SIGINT && stop_detail::kSignalOfBits[2] == SIGTERM &&
                  stop_detail::kSignalOfBits[4] == SIGHUP,
              "the bits of the shared word stand for the signals as the table has them");

unsigned BitOf(int signal) {
  for (const StopSignalName& stop : kStopSignals)
    if (stop.signal == signal) return stop.bit;
  return 0;
}

// How long a server has to answer a cancel before its connection is given up.
constexpr int kAnswerMilliseconds = 1000;

// The handlers the stop handler stands in front of (the interpreter's). They
// change only with the stop signals blocked, or in the stop handler, which
// blocks them.
struct sigaction gPrevious[NSIG];
bool gWatching = false;

bool HasHandler(const struct sigaction& action) { return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN; }

void OnStopSignal(int signal, siginfo_t* info, void* context);

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == OnStopSignal;
}

// Installs the stop handler in front of previous, with its flags.
void PutInFront(int signal, const struct sigaction& previous) {
  gPrevious[signal] = previous;
  struct sigaction ours = previous;
  ours.sa_sigaction = OnStopSignal;
  ours.sa_flags = (previous.sa_flags | SA_SIGINFO) & ~SA_RESETHAND;
  for (const StopSignalName& stop : kStopSignals) sigaddset(&ours.sa_mask, stop.signal);
  sigaction(signal, &ours, nullptr);
}

long long MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Whether the server sends something on the socket within its time to
// answer. Async-signal-safe.
bool Answers(int socket) {
  if (socket < 0) return false;
  const long long deadline = MonotonicMilliseconds() + kAnswerMilliseconds;
  for (;;) {
    pollfd watched{socket, POLLIN, 0};
    const long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return false;
    const int ready = poll(&watched, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Async-signal-safe: atomics, what the back-end's cancelInHandler calls,
// poll, shutdown, sigaction, and the handler behind.
void OnStopSignal(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const unsigned bit = BitOf(signal);
  gState.fetch_or(bit << stop_detail::kArrivedShift);
  if (DatabaseWait* wait = gActiveWait.load()) stop_detail::StopWait(*wait, true);
  if ((gState.load() & stop_detail::kInCall) != 0) {
    gState.fetch_or(bit << stop_detail::kHeldShift);  // passed on when the call ends
    errno = savedErrno;
    return;
  }
  const struct sigaction& previous = gPrevious[signal];
  // The signals blocked as the kernel would block them for the handler
  // behind: it may leave by a long jump, which keeps the mask as it is.
  sigset_t mask = static_cast<ucontext_t*>(context)->uc_sigmask;
  for (int blocked = 1; blocked < NSIG; ++blocked)
    if (sigismember(&previous.sa_mask, blocked) == 1) sigaddset(&mask, blocked);
  if ((previous.sa_flags & SA_NODEFER) == 0) sigaddset(&mask, signal);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) != 0)
    previous.sa_sigaction(signal, info, context);
  else if (HasHandler(previous))
    previous.sa_handler(signal);
  // The interpreter sets its handler again as it handles the signal.
  struct sigaction now {};
  if (sigaction(signal, nullptr, &now) == 0 && !IsOurs(now) && HasHandler(now)) PutInFront(signal, now);
  errno = savedErrno;
}

// Blocks the stop signals on this thread while it lives.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const StopSignalName& stop : kStopSignals) sigaddset(&stops, stop.signal);
    pthread_sigmask(SIG_BLOCK, &stops, &saved_);
  }
  ~StopSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace

void stop_detail::PassOnHeld(unsigned state) noexcept {
  // The call is over, so the stop handler passes them on at once.
  const unsigned held = (state >> kHeldShift) & kSignalBits;
  for (const StopSignalName& stop : kStopSignals)
    if ((held & stop.bit) != 0) raise(stop.signal);
}

// In the stop handler (running: the library call is under way), or as a wait
// begins after a stop signal came in its call, when nothing was sent yet.
void stop_detail::StopWait(DatabaseWait& wait, bool running) noexcept {
  if (wait.stopped_) return;
  wait.stopped_ = DatabaseWait::kStopped;
  gState.fetch_or(Field(kArrivedShift) << kCancelledShift);
  const auto cancel = kBuild.backend.cancelInHandler;
  if (running && cancel && cancel(wait.Handle()) && Answers(wait.Socket())) return;
  if (wait.Socket() >= 0) shutdown(wait.Socket(), SHUT_RDWR);
  wait.stopped_ = DatabaseWait::kClosed;
  gState.fetch_or(kClosed);
}

void stop_detail::EndClosedWait(const DatabaseWait& wait) noexcept {
  if (const auto end = kBuild.backend.endCancelledWork) end(wait.Handle());
}

void WatchStopSignals() noexcept {
  if (gWatching) return;
  gWatching = true;
  StopSignalsBlocked blocked;
  for (const StopSignalName& stop : kStopSignals) {
    struct sigaction current {};
    if (sigaction(stop.signal, nullptr, &current) == 0 && HasHandler(current) && !IsOurs(current))
      PutInFront(stop.signal, current);
  }
}

void EndStopWatch() noexcept {
  if (!gWatching) return;
  StopSignalsBlocked blocked;
  for (const StopSignalName& stop : kStopSignals) {
    struct sigaction current {};
    if (sigaction(stop.signal, nullptr, &current) == 0 && IsOurs(current))
      sigaction(stop.signal, &gPrevious[stop.signal], nullptr);
  }
  gWatching = false;
}

std::string CancelledMessage(int signal) {
  const char* name = "a signal";
  for (const StopSignalName& stop : kStopSignals)
    if (stop.signal == signal) name = stop.name;
  std::string message = std::string("cancelled by ") + name;
  if ((gState.load() & stop_detail::kClosed) != 0) message += "; the connection was closed";
  return message;
}
