#include "trace.h"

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
  bool usable = false;  // false when the name was too long to keep
  char name[kTraceNameLimit + 1] = {};
};

TraceSettings settings;

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using TraceFile = std::unique_ptr<std::FILE, FileCloser>;

bool ToStandardError() noexcept { return std::strcmp(settings.name, "stderr") == 0; }

// Opens the destination, lets `write` put text on it and closes it again.
template <typename Writer>
void WithTraceStream(Writer&& write) noexcept {
  if (!settings.usable) return;
  if (ToStandardError()) {
    write(stderr);
    return;
  }
  TraceFile file(std::fopen(settings.name, "a"));
  if (file) write(file.get());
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

void TraceEntry(const char* module, const char* function, const char* format,
                std::va_list values) noexcept {
  WithTraceStream([&](std::FILE* stream) {
    std::fprintf(stream, "%s %s():", module, function);
    std::vfprintf(stream, format, values);
  });
}

}  // namespace ferrund
