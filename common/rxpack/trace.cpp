#include "trace.h"

#include "../platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

constexpr std::size_t kArgumentEchoLimit = 60;

bool IsStandardStream(const FILE* stream) { return stream == stdin || stream == stdout || stream == stderr; }

void CloseTraceFile(PackageState* state) {
  if (state->traceStream && !IsStandardStream(state->traceStream)) std::fclose(state->traceStream);
  state->traceStream = nullptr;
}

long ThreadId() { return static_cast<long>(platform::CurrentThreadId()); }

// Creates (mode 0600: a trace holds row values and SQL text) or empties the
// named file for writing, never through a symbolic link. nullptr after the
// reason went to standard error.
FILE* OpenTraceFile(const char* name) {
  int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ELOOP) {
    std::fprintf(stderr, "ERROR: Could not open trace file: %s for writing: it is a symbolic link\n", name);
    return nullptr;
  }
  FILE* file = fd < 0 ? nullptr : fdopen(fd, "w");
  if (!file) {
    if (fd >= 0) close(fd);
    std::fprintf(stderr, "ERROR: Could not open trace file: %s for writing\n", name);
  }
  return file;
}

// Makes name the destination; a file that cannot be opened leaves none and
// the old name. name may be the state's own traceFileName.
void SelectTraceDestination(PackageState* state, const char* name) {
  CloseTraceFile(state);
  if (std::strcmp(name, "stdin") == 0 || std::strcmp(name, "stderr") == 0)
    state->traceStream = name[3] == 'i' ? stdin : stderr;
  else
    state->traceStream = OpenTraceFile(name);
  if (state->traceStream && name != state->traceFileName.c_str()) state->traceFileName = name;
}

// One framed line: head routine( values ) from thread n.
void WriteFramed(PackageState* state, const char* head, const char* routine, const char* format, va_list values) {
  FILE* out = state->traceStream;
  if (!out) return;
  std::fprintf(out, "%s%s(", head, routine);
  if (format) std::vfprintf(out, format, values);
  std::fprintf(out, ") from thread %ld\n", ThreadId());
  std::fflush(out);
}

}  // namespace

int RxSetTraceFile(PackageState* state, const char* name) noexcept {
  TraceInternal(state, "RxSetTraceFile", "%s", name);
  SelectTraceDestination(state, name);
  return 0;
}

int RxStartTraceFile(PackageState* state, const char* name) noexcept {
  SelectTraceDestination(state, name);
  TraceInternal(state, "RxSetTraceFile", "%s", name);
  return 0;
}

const char* RxGetTraceFile(PackageState* state) noexcept {
  TraceInternal(state, "RxGetTraceFile", nullptr);
  return state->traceFileName.c_str();
}

PackageState* EnterRxFunction(PackageState* state, const char* name, ULONG count, const RXSTRING* args,
                              ULONG hiddenArg) noexcept {
  if (!state) state = GetThreadPackageState();
  if (!state) return nullptr;
  if (TracingCalls(state) && state->traceStream) {
    FILE* out = state->traceStream;
    std::fputs("++\n", out);
    std::fprintf(out, "++ Call %s%s from thread %ld\n", name, count ? "" : "()", ThreadId());
    for (ULONG i = 0; i < count; ++i) {
      std::size_t length = args[i].strptr ? std::min<std::size_t>(args[i].strlength, kArgumentEchoLimit) : 0;
      if (i + 1 == hiddenArg) length = 0;
      std::fprintf(out, "++ %3ld: \"", static_cast<long>(i + 1));
      if (length) std::fwrite(args[i].strptr, 1, length, out);
      std::fputs("\"\n", out);
    }
    std::fflush(out);
  }
  if (std::strncmp(state->functionName, name, kFunctionNameSize - 1) != 0) {
    std::strncpy(state->functionName, name, kFunctionNameSize - 1);
    state->functionName[kFunctionNameSize - 1] = '\0';
  }
  return state;
}

void WriteExitLine(PackageState* state, const char* name, long code) noexcept {
  std::fprintf(state->traceStream, "++\n++ Exiting %s() with %ld from thread %ld\n", name, code, ThreadId());
  std::fflush(state->traceStream);
}

void TraceInternalLine(PackageState* state, const char* routine, const char* format, ...) noexcept {
  if (!TracingInternal(state)) return;
  va_list values;
  va_start(values, format);
  WriteFramed(state, ">>>> Call ", routine, format, values);
  va_end(values);
}

void TraceCallError(PackageState* state, const char* name, const char* format, ...) noexcept {
  if (!state) return;
  va_list values;
  va_start(values, format);
  WriteFramed(state, ">>>> Calling ", name, format, values);
  va_end(values);
}

void TraceExitValue(PackageState* state, const char* text, std::size_t length) noexcept {
  if (!TracingCalls(state) || !state->traceStream) return;
  FILE* out = state->traceStream;
  std::fprintf(out, "++ Exit %s with value \"", state->functionName);
  std::fwrite(text, 1, length, out);
  std::fputs("\"\n", out);
  std::fflush(out);
}

int CheckArgCount(PackageState* state, const char* name, ULONG count, ULONG minimum, ULONG maximum) noexcept {
  if (count < minimum) {
    TraceCallError(state, name, "*ERROR* Not enough parameters in call to \"%s\". Minimum %d\n", name,
                   static_cast<int>(minimum));
    return 1;
  }
  if (maximum != 0 && count > maximum) {
    TraceCallError(state, name, "*ERROR* Too many parameters in call to \"%s\". Maximum %d\n", name,
                   static_cast<int>(maximum));
    return 1;
  }
  return 0;
}
