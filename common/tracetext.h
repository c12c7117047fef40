// Trace text that stays on its line whatever bytes its values hold: the
// package runtime's traces and libferrund's are written through these.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Writes bytes as trace text: printable ASCII as it is, but a backslash
// doubled; line feed, carriage return and tab as \n, \r and \t, and every
// other byte (NUL, bytes from 0x80) as \xHH.
void WriteEscaped(FILE* out, const char* bytes, std::size_t length) noexcept;
// vfprintf for trace text, with the text of every %s and %c value written
// through WriteEscaped; the format's own text is written as it is. A %.*s
// value is exactly that many bytes, NULs included; a %s value ends at its NUL.
void WriteFormatted(FILE* out, const char* format, va_list values) noexcept;
