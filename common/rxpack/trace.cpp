#include "trace.h"

#include "common/file_kind.h"
#include "common/platform.h"
#include "common/tracetext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kArgumentEchoLimit = 60;
// What the call trace shows for a password that was given.
constexpr const char* kHiddenArgument = "********";

void CloseTraceFile(PackageState* state) {
  state->traceFile.reset();
  state->traceStream = nullptr;
}

long ThreadId() { return static_cast<long>(platform::CurrentThreadId()); }

// Opens the named file for appending, creating it with mode 0600 (a trace
// holds row values and SQL text); what it held stays. A symbolic link, a
// FIFO, a device or a socket is refused before it is opened: a link could
// lead anywhere, and opening a FIFO no one reads waits for ever. nullptr,
// with the reason in *reason, when it is refused or cannot be opened.
FILE* OpenTraceFile(const char* name, const char** reason) {
  struct stat info;
  if (lstat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
    *reason = S_ISLNK(info.st_mode) ? "it is a symbolic link" : NotRegularFile(info.st_mode);
    return nullptr;
  }
  int fd = open(name, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    *reason = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return nullptr;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // it changed since it was looked at
    close(fd);
    *reason = NotRegularFile(info.st_mode);
    return nullptr;
  }
  FILE* file = fdopen(fd, "a");
  if (!file) {
    *reason = std::strerror(errno);
    close(fd);
  }
  return file;
}

// Makes name the destination. A file that is refused or cannot be opened is
// reported on standard error and changes nothing: the destination and its
// name stay as they were. name may be the state's own traceFileName. The
// reason of a refusal, or nullptr.
const char* SelectTraceDestination(PackageState* state, const char* name) {
  if (std::strcmp(name, "stdin") == 0 || std::strcmp(name, "stderr") == 0) {
    CloseTraceFile(state);
    state->traceStream = name[3] == 'i' ? stdin : stderr;
  } else {
    const char* reason = nullptr;
    FILE* file = OpenTraceFile(name, &reason);
    if (!file) {
      std::fprintf(stderr, "ERROR: Could not open trace file: %s for writing: %s\n", name, reason);
      return reason;
    }
    CloseTraceFile(state);
    state->traceFile.reset(file);
    state->traceStream = file;
  }
  if (name != state->traceFileName.c_str()) state->traceFileName = name;
  return nullptr;
}

// One framed line: head routine( values ) from thread n.
void WriteFramed(PackageState* state, const char* head, const char* routine, const char* format, va_list values) {
  FILE* out = state->traceStream;
  if (!out) return;
  std::fprintf(out, "%s%s(", head, routine);
  if (format) WriteFormatted(out, format, values);
  std::fprintf(out, ") from thread %ld\n", ThreadId());
  std::fflush(out);
}

}  // namespace

int RxSetTraceFile(PackageState* state, const char* name, const char** reason) noexcept {
  TraceInternal(state, "RxSetTraceFile", "%s", name);
  const char* refused = SelectTraceDestination(state, name);
  if (reason) *reason = refused;
  return refused ? 1 : 0;
}

int RxStartTraceFile(PackageState* state, const char* name) noexcept {
  const bool refused = SelectTraceDestination(state, name) != nullptr;
  if (refused) CloseTraceFile(state);  // no destination: the lines are dropped
  TraceInternal(state, "RxSetTraceFile", "%s", name);
  return refused ? 1 : 0;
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
      const std::size_t length = args[i].strptr ? std::min<std::size_t>(args[i].strlength, kArgumentEchoLimit) : 0;
      std::fprintf(out, "++ %3ld: \"", static_cast<long>(i + 1));
      if (i + 1 != hiddenArg)
        WriteEscaped(out, args[i].strptr, length);
      else if (length)
        std::fputs(kHiddenArgument, out);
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

void TraceVariableLine(PackageState* state, const char* format, ...) noexcept {
  if (!state->traceStream) return;
  va_list values;
  va_start(values, format);
  WriteFormatted(state->traceStream, format, values);
  va_end(values);
}

void TraceCallError(PackageState* state, const char* name, const char* format, ...) noexcept {
  if (!state) return;
  va_list values;
  va_start(values, format);
  WriteFramed(state, ">>>> Calling ", name, format, values);
  va_end(values);
}

void WriteExitValue(PackageState* state, const char* text, std::size_t length) noexcept {
  FILE* out = state->traceStream;
  std::fprintf(out, "++ Exit %s with value \"", state->functionName);
  WriteEscaped(out, text, length);
  std::fputs("\"\n", out);
  std::fflush(out);
}

int RefuseArgCount(PackageState* state, const char* name, ULONG count, ULONG minimum, ULONG maximum) noexcept {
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
