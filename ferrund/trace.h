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
// closed again for every piece; when it cannot be opened the piece is
// dropped. A file that is not a regular file (a FIFO, a device, a socket) or
// a symbolic link is refused once on standard error and turns the trace off.
// The format's own text is written as it is; the text of its %s values is
// escaped as the programs' traces escape it (line ends, tabs, NUL and bytes
// from 0x80 as \n, \t, \xHH, a backslash doubled), so that no value can end
// a line or start one.
void TraceWrite(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// Writes the entry piece of a call, "<module> <function>():" and the
// formatted text; a call made while the thread's trace line of another call
// is still open (from inside it) starts a line of its own.
void TraceEntry(const char* module, const char* function, const char* format, std::va_list values) noexcept
    __attribute__((format(printf, 3, 0)));

// How many entry pieces the calling thread has written: a call whose count
// has moved on since its own entry piece had calls made inside it.
unsigned long TraceEntries() noexcept;

// Writes a later piece of a call: after calls made inside it (nested true)
// on a line of its own that names the call again; named true, it names the
// call in any case (a further piece of an entry).
void TraceResult(const char* module, const char* function, bool nested, const char* format, std::va_list values,
                 bool named = false) noexcept __attribute__((format(printf, 4, 0)));

}  // namespace ferrund

#endif
