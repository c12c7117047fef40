/*
 * Writes trace text in which the bytes of a value cannot disturb the line they stand on.
 * WriteFormatted walks a printf format, copies its literal text, rebuilds each conversion with the
 * * values filled in and passes it to fprintf with one value of the matching type; strings and
 * single characters go to WriteEscaped instead. Both write straight to the given stream and keep
 * nothing between calls.
 */
#include "tracetext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

void WriteEscaped(FILE* out, const char* bytes, std::size_t length) noexcept {
  if (length == 0) return;  // bytes may then be null
  std::size_t plain = 0;    // start of the bytes not yet written
  for (std::size_t i = 0; i < length; ++i) {
    // Unsigned, so that a byte such as 0x80 prints as \x80 below and not as the sign-extended
    // \xffffff80.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // Ordinary bytes are passed over here and written as one run when an escape or the end is
    // reached. For a, line feed, b the run "a" goes out at i = 1, plain becomes 2, and the last
    // fwrite writes "b".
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

void WriteFormatted(FILE* out, const char* format, va_list values) noexcept {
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
      // Cuts a piece that would not fit and leaves room for the NUL: the array holds at most 47
      // characters, however long a run of flags or digits the format has.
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
      // Values must be taken in the order they were passed: width, precision, then the value
      // itself. A width of -5 is written as "-5", which printf reads as the - flag with width 5.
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
        // A point without digits leaves 0, as in printf.
        for (precision = 0; *p >= '0' && *p <= '9'; ++p) precision = precision * 10 + (*p - '0');
      }
      // A negative precision given as * counts as none, so it is left out and %s falls back to
      // strlen. With the values 8 and 2, "%-*.*f" becomes "%-8.2f".
      if (precision >= 0) keepNumber(".%d", precision);
    }
    start = p;
    p += std::strspn(p, "hlLjzt");
    const std::string_view size(start, static_cast<std::size_t>(p - start));
    keep(start, size.size());
    const char letter = *p;
    // At the end of the format p stays on the NUL, so the loop stops once the default case has
    // written the unfinished piece.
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
        // Each branch must take the type that the size names, or this value and those after it are
        // misread. h and hh need no branch, because such arguments arrive as int.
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
      // The pointer is taken to keep later values in step, but nothing is stored through it.
      case 'n': (void)va_arg(values, void*); break;
      default: std::fputs(conversion, out);  // not a conversion: shown as written
    }
  }
}
