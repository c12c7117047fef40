#include "trace.h"

#include "common/platform.h"

#include <fcntl.h>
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
  if (std::strcmp(name, "stdin") == 0 || std::strcmp(name, "stderr") == 0) {
    state->traceStream = name[3] == 'i' ? stdin : stderr;
  } else {
    state->traceFile.reset(OpenTraceFile(name));
    state->traceStream = state->traceFile.get();
  }
  if (state->traceStream && name != state->traceFileName.c_str()) state->traceFileName = name;
}

// Writes bytes as trace text: printable ASCII as it is, but a backslash
// doubled; line feed, carriage return and tab as \n, \r and \t, and every
// other byte as \xHH. A value of any bytes thus stays on its line and reads
// back unambiguously.
void WriteEscaped(FILE* out, const char* bytes, std::size_t length) {
  if (length == 0) return;  // bytes may then be null
  std::size_t plain = 0;    // start of the bytes not yet written
  for (std::size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') continue;
    std::fwrite(bytes + plain, 1, i - plain, out);
    plain = i + 1;
    switch (byte) {
      case '\\': std::fputs("\\\\", out); break;
      case '\n': std::fputs("\\n", out); break;
      case '\r': std::fputs("\\r", out); break;
      case '\t': std::fputs("\\t", out); break;
      default: std::fprintf(out, "\\x%02x", byte);
    }
  }
  std::fwrite(bytes + plain, 1, length - plain, out);
}

// vfprintf for trace lines, with the text of every %s and %c value written
// through WriteEscaped; the format's own text is written as it is. A %.*s
// value is exactly that many bytes, NULs included, as values cross as
// pointer and length; a %s value ends at its NUL. Other conversions print as
// vfprintf prints them (%n is skipped).
void WriteFormatted(FILE* out, const char* format, va_list values) {
  for (const char* p = format; *p;) {
    const char* percent = std::strchr(p, '%');
    if (!percent) {
      std::fputs(p, out);
      return;
    }
    std::fwrite(p, 1, static_cast<std::size_t>(percent - p), out);
    p = percent + 1;
    if (*p == '%') {
      std::fputc('%', out);
      ++p;
      continue;
    }
    // One conversion, %[flags][width][.precision][size]letter, is rebuilt
    // here with the widths and precisions given as * written out as numbers.
    char conversion[48] = "%";
    std::size_t used = 1;
    auto keep = [&](const char* text, std::size_t n) {
      n = std::min(n, sizeof conversion - 1 - used);
      std::memcpy(conversion + used, text, n);
      used += n;
      conversion[used] = '\0';
    };
    auto keepNumber = [&](const char* form, int number) {
      char text[16];
      keep(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, form, number)));
    };
    const char* start = p;
    p += std::strspn(p, "-+ #0");
    keep(start, static_cast<std::size_t>(p - start));
    if (*p == '*') {
      keepNumber("%d", va_arg(values, int));
      ++p;
    } else {
      start = p;
      p += std::strspn(p, "0123456789");
      keep(start, static_cast<std::size_t>(p - start));
    }
    int precision = -1;  // none
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        precision = va_arg(values, int);
        ++p;
      } else {
        for (precision = 0; *p >= '0' && *p <= '9'; ++p) precision = precision * 10 + (*p - '0');
      }
      if (precision >= 0) keepNumber(".%d", precision);
    }
    start = p;
    p += std::strspn(p, "hlLjzt");
    const std::string_view size(start, static_cast<std::size_t>(p - start));
    keep(start, size.size());
    const char letter = *p;
    if (letter) ++p;
    keep(&letter, letter ? 1 : 0);

    switch (letter) {
      case 's': {
        const char* text = va_arg(values, const char*);
        if (!text) text = "(null)";
        WriteEscaped(out, text, precision >= 0 ? static_cast<std::size_t>(precision) : std::strlen(text));
        break;
      }
      case 'c': {
        const char byte = static_cast<char>(va_arg(values, int));
        WriteEscaped(out, &byte, 1);
        break;
      }
      case 'd':
      case 'i':
        if (size == "ll")
          std::fprintf(out, conversion, va_arg(values, long long));
        else if (size == "l")
          std::fprintf(out, conversion, va_arg(values, long));
        else if (size == "j")
          std::fprintf(out, conversion, va_arg(values, std::intmax_t));
        else if (size == "z" || size == "t")
          std::fprintf(out, conversion, va_arg(values, std::ptrdiff_t));
        else
          std::fprintf(out, conversion, va_arg(values, int));
        break;
      case 'u':
      case 'x':
      case 'X':
      case 'o':
        if (size == "ll")
          std::fprintf(out, conversion, va_arg(values, unsigned long long));
        else if (size == "l")
          std::fprintf(out, conversion, va_arg(values, unsigned long));
        else if (size == "j")
          std::fprintf(out, conversion, va_arg(values, std::uintmax_t));
        else if (size == "z" || size == "t")
          std::fprintf(out, conversion, va_arg(values, std::size_t));
        else
          std::fprintf(out, conversion, va_arg(values, unsigned));
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        if (size == "L")
          std::fprintf(out, conversion, va_arg(values, long double));
        else
          std::fprintf(out, conversion, va_arg(values, double));
        break;
      case 'p': std::fprintf(out, conversion, va_arg(values, void*)); break;
      case 'n': (void)va_arg(values, void*); break;
      default: std::fputs(conversion, out);  // not a conversion: shown as written
    }
  }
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
