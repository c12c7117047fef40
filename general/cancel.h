// Stopping a call that waits on its database when the program is told to
// stop (SIGINT, SIGTERM, SIGHUP). The interpreter's own handler only notes
// the signal and raises HALT at the next clause, so a call blocked on a lock
// or a stalled server would hold the script until the database answers.
//
// A handler of ours stands in front of the interpreter's. A server back-end
// marks each blocking library call with a DatabaseWait; when a stop signal
// comes during one, the handler stops it then and there, with
// async-signal-safe calls only: the back-end's cancelInHandler asks the
// server to cancel the work (PostgreSQL's cancel request, from a process of
// its own), and the server has a second to answer. A connection whose server
// did not answer, or whose back-end cannot cancel from a handler (MySQL),
// has its socket shut, so that the library call fails at once; back in the
// call, the back-end's endCancelledWork ends what the server may still run
// for it (MySQL's KILL on a second connection). SQLite gives up on its own:
// its busy and progress handlers look at StopSignal(). No thread is started:
// one would slow every allocation of the process.
//
// During an SQL function the handler passes the signal on to the
// interpreter's handler when the function returns: the interpreter's handler
// may leave the function at once (Regina's for SIGHUP under RexxStart does),
// which would cut a database call short.
//
// SetSQLCA reports any database error of a call whose wait was cancelled as
// the cancellation: SQLSTATE 57014 and a message naming the signal.
#pragma once

#include <atomic>
#include <csignal>
#include <string>

class DatabaseWait;

namespace stop_detail {
// The one word the stop handler and the calls share, a bit for each stop
// signal in each of the first three fields (SIGINT, SIGTERM, SIGHUP): the
// signals that arrived in this call, those that cancelled a wait of it,
// those to pass on to the interpreter when it ends; then whether an SQL
// function runs, and whether a wait of it gave up its connection.
inline constexpr unsigned kArrivedShift = 0, kCancelledShift = 3, kHeldShift = 6;
inline constexpr unsigned kSignalBits = 7;
inline constexpr unsigned kInCall = 1u << 9;
inline constexpr unsigned kClosed = 1u << 10;
extern std::atomic<unsigned> gState;
extern std::atomic<DatabaseWait*> gActiveWait;  // the wait in progress
// The signal of the lowest of the bits.
inline constexpr int kSignalOfBits[8] = {0, SIGINT, SIGTERM, SIGINT, SIGHUP, SIGINT, SIGTERM, SIGINT};
inline unsigned Field(unsigned shift) noexcept {
  return (gState.load(std::memory_order_relaxed) >> shift) & kSignalBits;
}
void PassOnHeld(unsigned state) noexcept;
void StopWait(DatabaseWait& wait, bool running) noexcept;
void EndClosedWait(const DatabaseWait& wait) noexcept;
}  // namespace stop_detail

// Puts the stop handler in front of the interpreter's handler of each stop
// signal (an ignored signal stays ignored, one left to its default still ends
// the program at once). Run at every connect: the interpreter has set its
// handlers by then. Does nothing once done.
void WatchStopSignals() noexcept;
// Puts the interpreter's handlers back: the package's end.
void EndStopWatch() noexcept;

// The stop signal that arrived during this call, 0 when none did.
inline int StopSignal() noexcept { return stop_detail::kSignalOfBits[stop_detail::Field(stop_detail::kArrivedShift)]; }
// The signal that cancelled a wait of this call, 0 when none did.
inline int CancellingSignal() noexcept {
  return stop_detail::kSignalOfBits[stop_detail::Field(stop_detail::kCancelledShift)];
}
// Marks this call as cancelled by the stop signal that arrived in it: for an
// engine that gave up on its own because StopSignal() was set.
inline void NoteCancelled() noexcept {
  stop_detail::gState.fetch_or(stop_detail::Field(stop_detail::kArrivedShift) << stop_detail::kCancelledShift,
                               std::memory_order_relaxed);
}

// An SQL function call, from its first step to its end. A stop signal that
// came before it is the interpreter's business alone (a script's HALT handler
// must be able to roll back); the interpreter gets one that comes during it
// when it ends.
class StopSignalCall {
 public:
  StopSignalCall() noexcept {
    stop_detail::gState.store(stop_detail::kInCall, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  ~StopSignalCall() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const unsigned state = stop_detail::gState.exchange(0, std::memory_order_relaxed);
    if ((state >> stop_detail::kHeldShift) & stop_detail::kSignalBits) stop_detail::PassOnHeld(state);
  }
  StopSignalCall(const StopSignalCall&) = delete;
  StopSignalCall& operator=(const StopSignalCall&) = delete;
};

// SQLSTATE and SQLERRM of a call whose wait the signal cancelled.
inline constexpr const char* kCancelledState = "57014";
// The SQLSTATE of a COMMIT whose outcome is unknown, which a cancel keeps.
inline constexpr const char* kOutcomeUnknownState = "08007";
std::string CancelledMessage(int signal);

// A blocking call on a server connection, from construction to destruction:
// a stop signal meanwhile stops it. handle is the engine's connection handle,
// which the back-end's cancel operations get; socket the connection's
// socket, -1 when there is none. A wait that begins after a stop signal came
// in the same call, before any wait of the call was stopped, gives up the
// connection at once. Waits do not nest.
class DatabaseWait {
 public:
  DatabaseWait(void* handle, int socket) noexcept : handle_(handle), socket_(socket) {
    stop_detail::gActiveWait.store(this, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const unsigned state = stop_detail::gState.load(std::memory_order_relaxed);
    if ((state & (stop_detail::kSignalBits << stop_detail::kArrivedShift)) != 0 &&
        (state & (stop_detail::kSignalBits << stop_detail::kCancelledShift)) == 0)
      stop_detail::StopWait(*this, false);
  }
  ~DatabaseWait() {
    stop_detail::gActiveWait.store(nullptr, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (stopped_ == kClosed) stop_detail::EndClosedWait(*this);
  }
  DatabaseWait(const DatabaseWait&) = delete;
  DatabaseWait& operator=(const DatabaseWait&) = delete;

  void* Handle() const noexcept { return handle_; }
  int Socket() const noexcept { return socket_; }

 private:
  friend void stop_detail::StopWait(DatabaseWait& wait, bool running) noexcept;
  static constexpr std::sig_atomic_t kStopped = 1, kClosed = 2;
  void* handle_;
  int socket_;
  // 0, kStopped once the stop handler dealt with it, kClosed when it gave up
  // the connection
  volatile std::sig_atomic_t stopped_ = 0;
};

// call() as a DatabaseWait on handle and socket; what it returns.
template <class Call>
auto WhileWaiting(void* handle, int socket, Call&& call) {
  const DatabaseWait wait(handle, socket);
  return call();
}
