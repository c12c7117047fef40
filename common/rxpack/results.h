// Return routines: the result strings handed back to the interpreter, each
// with its trace lines.
#pragma once

#include "state.h"

#include <cstddef>

// Each fills the result and writes its trace lines; 0, except RxReturnDouble,
// RxReturnBytes, RxReturnStringAndFree and RxReturnStringCopy, which give 1
// when a long result cannot be allocated. The state may be nullptr (no trace
// lines).
int RxReturn(PackageState* state, PRXSTRING result) noexcept;
int RxReturnNumber(PackageState* state, PRXSTRING result, long value) noexcept;
int RxReturnUnsignedNumber(PackageState* state, PRXSTRING result, unsigned long value) noexcept;
int RxReturnLongLong(PackageState* state, PRXSTRING result, long long value) noexcept;
int RxReturnDouble(PackageState* state, PRXSTRING result, double value) noexcept;
int RxReturnPointer(PackageState* state, PRXSTRING result, const void* pointer) noexcept;
// Returns a NUL-terminated string (nullptr gives ""); with freeIt set the string
// goes back through the state's release hook.
int RxReturnStringAndFree(PackageState* state, PRXSTRING result, char* string, int freeIt) noexcept;
int RxReturnStringCopy(PackageState* state, PRXSTRING result, const char* string) noexcept;
// Returns length bytes, which may hold NULs.
int RxReturnBytes(PackageState* state, PRXSTRING result, const char* bytes, std::size_t length) noexcept;

// Puts length bytes into the result without any trace line: the interpreter's
// buffer when they fit, else a buffer from RexxAllocateMemory, which the
// interpreter takes over. false when that allocation fails.
bool FillResult(PRXSTRING result, const char* bytes, std::size_t length) noexcept;
