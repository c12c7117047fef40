// The trace file: where trace text goes and how one piece of it is written.
#ifndef FERRUND_TRACE_H
#define FERRUND_TRACE_H

#include <cstdarg>

namespace ferrund {

// Reads FERRUND_TRACEFILE: tracing is on when the variable exists, even with
// an empty value, and its value names the destination ("stderr" for standard
// error). Only the first call reads the variable; later calls keep the
// settings, so they never change under a thread that is writing a trace.
void ReadTraceSettings() noexcept;

// Whether FERRUND_TRACEFILE was set. Callers write trace text only when it is.
bool Tracing() noexcept;

// Writes one piece of trace text. A named file is opened for appending and
// closed again for every piece; when it cannot be opened the piece is dropped.
void TraceWrite(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// Writes one piece made of "<module> <function>():" and the formatted text.
void TraceEntry(const char* module, const char* function, const char* format, std::va_list values) noexcept
    __attribute__((format(printf, 3, 0)));

}  // namespace ferrund

#endif
