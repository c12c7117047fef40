// Call tracing: "++" lines for script-visible calls and results, ">>>>" lines
// for internal routines, argument-count errors whatever the flags, and the
// choice of trace destination.
#pragma once

#include "state.h"

inline bool TracingCalls(const PackageState* state) noexcept { return state && (state->runFlags & kRunTraceCalls); }
inline bool TracingInternal(const PackageState* state) noexcept {
  return state && (state->runFlags & kRunTraceInternal);
}
inline bool TracingVariables(const PackageState* state) noexcept {
  return state && (state->runFlags & kRunTraceVariables);
}

// Selects "stderr", "stdin" or a file as the trace destination. A file is
// opened for appending, never emptied, and created with mode 0600; a name
// that is a symbolic link, a FIFO, a device or a socket is refused before it
// is opened. A file that is refused or cannot be opened is reported on
// standard error and changes nothing (destination and name stay): 1, with
// the reason in *reason when it is given; otherwise 0. The routine's own
// trace line goes where the trace went before.
int RxSetTraceFile(PackageState* state, const char* name, const char** reason = nullptr) noexcept;
// The same for the destination chosen at start-up, whose trace line goes to
// the new destination: a trace file gets every line of the run. A file that
// cannot be used leaves no destination: the lines are dropped until another
// is chosen.
int RxStartTraceFile(PackageState* state, const char* name) noexcept;
const char* RxGetTraceFile(PackageState* state) noexcept;

// Traced values (arguments, results, and the %s and %.*s values of the line
// formats below) are written escaped: printable ASCII as it is, a backslash
// doubled, \n, \r, \t, and any other byte as \xHH, so that every record
// stays one line. In these formats a %.*s value is exactly that many bytes,
// NULs included.

// The call trace of an external function, and the function becomes the state's
// functionName. Argument hiddenArg (counted from 1, 0 for none) carries a
// password: it is echoed as "********" when given and as "" when absent,
// never with its text. Uses the thread's state when state is nullptr; returns
// the state used.
PackageState* EnterRxFunction(PackageState* state, const char* name, ULONG count, const RXSTRING* args,
                              ULONG hiddenArg = 0) noexcept;
// "++ Exiting name() with code" when call tracing is on; returns the code.
void WriteExitLine(PackageState* state, const char* name, long code) noexcept;
inline long LeaveRxFunction(PackageState* state, const char* name, long code) noexcept {
  if (TracingCalls(state) && state->traceStream) WriteExitLine(state, name, code);
  return code;
}

// ">>>> Call routine(values) from thread n" when internal tracing is on. The
// macro tests the flag before anything is passed, so that a line that is not
// written costs that test alone.
[[gnu::format(printf, 3, 4)]] void TraceInternalLine(PackageState* state, const char* routine, const char* format,
                                                     ...) noexcept;
#define TraceInternal(state, ...) (TracingInternal(state) ? TraceInternalLine((state), __VA_ARGS__) : void())
// A variable debug line ("*DEBUG* ..."), written when a stream is open; not
// flushed on its own. The caller tests the flag.
[[gnu::format(printf, 2, 3)]] void TraceVariableLine(PackageState* state, const char* format, ...) noexcept;
// ">>>> Calling name(values) from thread n", whatever the flags.
[[gnu::format(printf, 3, 4)]] void TraceCallError(PackageState* state, const char* name, const char* format,
                                                  ...) noexcept;
// "++ Exit function with value "text"" for the function being served, when
// call tracing is on.
void WriteExitValue(PackageState* state, const char* text, std::size_t length) noexcept;
inline void TraceExitValue(PackageState* state, const char* text, std::size_t length) noexcept {
  if (TracingCalls(state) && state->traceStream) WriteExitValue(state, text, length);
}

// 0 when count lies within minimum and maximum (0: no maximum); otherwise the
// two-line error record on the trace stream and 1.
int RefuseArgCount(PackageState* state, const char* name, ULONG count, ULONG minimum, ULONG maximum) noexcept;
inline int CheckArgCount(PackageState* state, const char* name, ULONG count, ULONG minimum, ULONG maximum) noexcept {
  if (count >= minimum && (maximum == 0 || count <= maximum)) return 0;
  return RefuseArgCount(state, name, count, minimum, maximum);
}
