#include "trace.h"

#include <fcntl.h>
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
  // false when the name was too long to keep, or names a symbolic link
  std::atomic<bool> usable{false};
  char name[kTraceNameLimit + 1] = {};
};

TraceSettings settings;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using TraceFile = std::unique_ptr<std::FILE, FileCloser>;

bool ToStandardError() noexcept { return std::strcmp(settings.name, "stderr") == 0; }

// Opens the trace file for appending: created with mode 0600, as it holds
// the values the program passes, and never through a symbolic link. A link
// is reported once and turns the trace off for the rest of the run.
TraceFile OpenTraceFile() noexcept {
  int fd = open(settings.name, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == ELOOP && settings.usable.exchange(false))
      std::fprintf(stderr, "Could not open trace file %s: it is a symbolic link. No trace is written.\n",
                   settings.name);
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
  WithTraceStream([&](std::FILE* stream) { std::vfprintf(stream, format, values); });
  va_end(values);
}

void TraceEntry(const char* module, const char* function, const char* format, std::va_list values) noexcept {
  WithTraceStream([&](std::FILE* stream) {
    std::fprintf(stream, "%s %s():", module, function);
    std::vfprintf(stream, format, values);
  });
}

}  // namespace ferrund
