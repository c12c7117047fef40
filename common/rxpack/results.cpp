// The return routines: numbers written straight into the interpreter's
// buffer, strings copied into it or into a block the interpreter takes over.
#include "results.h"

#include "trace.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kNumberSize = 64;

// Puts an integer's decimal text straight into the interpreter's buffer, as
// printf's %ld, %lu and %lld would.
template <class Value>
void PutDecimal(PRXSTRING result, Value value) {
  char* end = std::to_chars(result->strptr, result->strptr + RXAUTOBUFLEN, value).ptr;
  result->strlength = static_cast<ULONG>(end - result->strptr);
}

}  // namespace

bool FillResult(PRXSTRING result, const char* bytes, std::size_t length) noexcept {
  if (length > RXAUTOBUFLEN) {
    auto* buffer = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(length + 1)));
    if (!buffer) return false;
    result->strptr = buffer;
  }
  if (length) std::memcpy(result->strptr, bytes, length);
  result->strlength = static_cast<ULONG>(length);
  return true;
}

int RxReturn(PackageState* state, PRXSTRING result) noexcept {
  TraceInternal(state, "RxReturn", "%p,%.*s", static_cast<void*>(result), static_cast<int>(result->strlength),
                result->strptr);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnNumber(PackageState* state, PRXSTRING result, long value) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnNumber", "%p,%ld", static_cast<void*>(result), value);
  PutDecimal(result, value);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnUnsignedNumber(PackageState* state, PRXSTRING result, unsigned long value) noexcept {
  if (TracingInternal(state))
    TraceInternal(state, "RxReturnUnsignedNumber", "%p,%lu", static_cast<void*>(result), value);
  PutDecimal(result, value);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnLongLong(PackageState* state, PRXSTRING result, long long value) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnLongLong", "%p,%lld", static_cast<void*>(result), value);
  PutDecimal(result, value);
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnDouble(PackageState* state, PRXSTRING result, double value) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnDouble", "%p,%f", static_cast<void*>(result), value);
  char text[kNumberSize + 320];  // "%f" of the largest double has 309 digits before the point
  int length = std::snprintf(text, sizeof text, "%f", value);
  if (!FillResult(result, text, static_cast<std::size_t>(length))) return 1;
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnPointer(PackageState* state, PRXSTRING result, const void* pointer) noexcept {
  if (TracingInternal(state)) TraceInternal(state, "RxReturnPointer", "%p,%p", static_cast<void*>(result), pointer);
  result->strlength =
      pointer ? static_cast<ULONG>(std::snprintf(result->strptr, RXAUTOBUFLEN, "%ld", reinterpret_cast<long>(pointer)))
              : 0;
  if (!pointer) result->strptr[0] = '\0';
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnBytes(PackageState* state, PRXSTRING result, const char* bytes, std::size_t length) noexcept {
  TraceInternal(state, "RxReturnStringAndFree", "%p,\"%.*s\" Length: %d Free: %d", static_cast<void*>(result),
                static_cast<int>(length), bytes, static_cast<int>(length), 0);
  if (!FillResult(result, bytes, length)) {
    std::fprintf(stderr, "Unable to allocate %d bytes for return string \"%.*s\"\n", static_cast<int>(length),
                 static_cast<int>(length), bytes);
    return 1;
  }
  TraceExitValue(state, result->strptr, result->strlength);
  return 0;
}

int RxReturnStringAndFree(PackageState* state, PRXSTRING result, char* string, int freeIt) noexcept {
  std::size_t length = string ? std::strlen(string) : 0;
  TraceInternal(state, "RxReturnStringAndFree", "%p,\"%s\" Length: %d Free: %d", static_cast<void*>(result),
                string ? string : "", static_cast<int>(length), freeIt);
  if (!FillResult(result, string, length)) {
    std::fprintf(stderr, "Unable to allocate %d bytes for return string \"%s\"\n", static_cast<int>(length), string);
    return 1;
  }
  TraceExitValue(state, result->strptr, result->strlength);
  if (freeIt && state) state->release(state, string);
  return 0;
}

int RxReturnStringCopy(PackageState* state, PRXSTRING result, const char* string) noexcept {
  return RxReturnStringAndFree(state, result, const_cast<char*>(string), 0);
}
