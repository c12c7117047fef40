#include "trace.h"

#include "common/file_kind.h"
#include "common/tracetext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ferrund {
namespace {

// The longest destination name kept; a longer value of FERRUND_TRACEFILE
// cannot name a file, so tracing stays on and every piece is dropped, as for
// any file that cannot be opened.
constexpr std::size_t kTraceNameLimit = PATH_MAX - 1;

struct TraceSettings {
  bool read = false;
  bool on = false;
  // false when the name was too long to keep, or names a file that is refused
  std::atomic<bool> usable{false};
  char name[kTraceNameLimit + 1] = {};
};

TraceSettings settings;

// Where the calling thread's trace line stands: whether its last piece left
// the line open, and how many entry pieces it has written.
thread_local bool tLineOpen = false;
thread_local unsigned long tEntries = 0;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using TraceFile = std::unique_ptr<std::FILE, FileCloser>;

bool ToStandardError() noexcept { return std::strcmp(settings.name, "stderr") == 0; }

// Refuses the destination for the rest of the run, once, on standard error,
// saying what it is.
void Refuse(const char* what) noexcept {
  if (settings.usable.exchange(false))
    std::fprintf(stderr, "Could not open trace file %s: it is %s. No trace is written.\n", settings.name, what);
}

// Opens the trace file for appending: created with mode 0600, as it holds
// the values the program passes, never through a symbolic link, and never a
// FIFO, device or socket, which is refused before it is opened (opening one
// could wait for ever, or write where no trace belongs).
TraceFile OpenTraceFile() noexcept {
  struct stat info;
  if (lstat(settings.name, &info) == 0 && !S_ISREG(info.st_mode)) {
    Refuse(S_ISLNK(info.st_mode) ? "a symbolic link" : NotRegularFile(info.st_mode));
    return nullptr;
  }
  int fd = open(settings.name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP) Refuse("a symbolic link");
    return nullptr;
  }
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {  // it changed since it was looked at
    close(fd);
    Refuse(NotRegularFile(info.st_mode));
    return nullptr;
  }
  TraceFile file(fdopen(fd, "a"));
  if (!file) close(fd);
  return file;
}

// Opens the destination, lets `write` put text on it and closes it again.
template <typename Writer>
void WithTraceStream(Writer&& write) noexcept {
  if (!settings.usable.load(std::memory_order_relaxed)) return;
  if (ToStandardError()) {
    write(stderr);
    return;
  }
  if (TraceFile file = OpenTraceFile()) write(file.get());
}

// Whether a piece of this format ends its line; the line ends are the formats' own.
bool EndsLine(const char* format) noexcept {
  const std::size_t length = std::strlen(format);
  return length != 0 && format[length - 1] == '\n';
}

// Writes a piece, on a line of its own when fresh is set and a line is open.
void WritePiece(bool fresh, const char* module, const char* function, const char* format,
                std::va_list values) noexcept {
  const bool breakLine = fresh && tLineOpen;
  WithTraceStream([&](std::FILE* stream) {
    if (breakLine) std::fputc('\n', stream);
    if (module) std::fprintf(stream, "%s %s():", module, function);
    std::va_list copy;
    va_copy(copy, values);
    WriteFormatted(stream, format, copy);
    va_end(copy);
  });
  tLineOpen = !EndsLine(format);
}

}  // namespace

void ReadTraceSettings() noexcept {
  if (settings.read) return;
  settings.read = true;
  const char* value = std::getenv("FERRUND_TRACEFILE");
  if (value == nullptr) return;
  settings.on = true;
  std::size_t length = std::strlen(value);
  if (length > kTraceNameLimit) return;
  std::memcpy(settings.name, value, length + 1);
  settings.usable = true;
}

bool Tracing() noexcept { return settings.on; }

void TraceWrite(const char* format, ...) noexcept {
  std::va_list values;
  va_start(values, format);
  WritePiece(false, nullptr, nullptr, format, values);
  va_end(values);
}

void TraceEntry(const char* module, const char* function, const char* format, std::va_list values) noexcept {
  ++tEntries;
  WritePiece(true, module, function, format, values);
}

unsigned long TraceEntries() noexcept { return tEntries; }

void TraceResult(const char* module, const char* function, bool nested, const char* format, std::va_list values,
                 bool named) noexcept {
  if (nested || named)
    WritePiece(nested, module, function, format, values);
  else
    WritePiece(false, nullptr, nullptr, format, values);
}

}  // namespace ferrund
