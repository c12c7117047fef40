// The variable pool's requests: the set blocks (a created variable fetched
// once after its set), fetches copied out of the pool's blocks, drops, and
// the "*DEBUG*" lines of variable tracing.
#include "variables.h"

#include "bytes.h"
#include "trace.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr int kDebugTextLimit = 149;  // names and values in "*DEBUG*" lines
constexpr int kDebugDropLimit = 49;   // names of dropped variables

// Gives the precision for a "%.*s" value. The comparison is made in size_t before the cast, so a
// huge length cannot turn into a negative int: with limit 149, a length of 200 gives 149 and a
// length of 20 stays 20.
int Cut(std::size_t length, int limit) {
  return length < static_cast<std::size_t>(limit) ? static_cast<int>(length) : limit;
}

const char* PoolReason(unsigned code) {
  switch (code) {
    case RXSHV_MEMFL: return "Memory problem; probably none";
    case RXSHV_TRUNC: return "Name of Value truncated";
    case RXSHV_BADN: return "Invalid variable name";
    case RXSHV_BADF: return "Invalid function code";
    case RXSHV_NOAVL: return "Interface not available";
    default: return "Unknown error with RexxVariablePool()";
  }
}

// name, or name followed by index, upper-cased.
std::string ComposeName(const char* name, int index) {
  // An index of -1 means the name is used alone; otherwise "row." with index 3 becomes "ROW.3".
  // The upper-casing is needed because the pool is asked through its direct requests, which do not
  // fold names themselves.
  std::string composed(name);
  if (index != -1) composed += std::to_string(index);
  UppercaseBytes(composed.data(), composed.size());
  return composed;
}

// A compound name whose last tail is a whole number not starting with 0: a
// row of a result delivered into a stem, which as a rule does not exist yet.
bool NamesResultRow(const char* name, std::size_t length) {
  const char* p = name + length;
  while (p != name && static_cast<unsigned char>(p[-1] - '0') < 10) --p;
  // For "ROW.12" the scan stops after the dot, leaving 2 digits, and the answer is true. "ROW.0"
  // fails on the leading 0, "ROW.A1" because no dot precedes the digit, and "12" because nothing
  // is left in front of the digits.
  const auto digits = static_cast<std::size_t>(name + length - p);  // of the last tail
  return digits != 0 && digits < length && name[length - digits - 1] == '.' && name[length - digits] != '0';
}

// Fetches one variable; the value is allocated by the interpreter and must go
// back through RexxFreeMemory. The pool's code for the block is returned.
unsigned FetchValue(std::string& name, RXSTRING& value) {
  SHVBLOCK block;
  // Passing no value buffer makes the interpreter allocate one, which is why the callers free
  // value.strptr, even when the code is an error.
  MakePoolBlock(block, RXSHV_FETCH, name.data(), name.size(), nullptr, 0, nullptr);
  APIRET rc = RexxVariablePool(&block);
  value = block.shvvalue;
  value.strlength = block.shvvaluelen;
  return PoolCode(rc, block);
}

// Reads optional sign and decimal digits into a 32-bit integer; false when the
// text holds anything else or the value does not fit.
bool ParseInt32(const char* text, std::size_t length, int* out) {
  std::size_t i = 0;
  bool negative = false;
  if (length && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  long long value = 0;
  for (; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so value stays small however long the text is. One more than
    // INT_MAX is let through here for the sake of -2147483648; without a minus sign the test after
    // the loop refuses it.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return false;
  *out = static_cast<int>(value);
  return true;
}

}  // namespace

namespace {

// The "*DEBUG*" lines of a set, kept out of the way of the set itself.
[[gnu::noinline, gnu::cold]] void TraceSet(PackageState* state, const char* name, std::size_t nameLength,
                                           const char* value, std::size_t valueLength) {
  TraceVariableLine(state, "*DEBUG* Setting variable \"%.*s\" to \"%.*s\".\n", Cut(nameLength, kDebugTextLimit), name,
                    Cut(valueLength, kDebugTextLimit), value);
}

[[gnu::noinline, gnu::cold]] void TraceSetResult(PackageState* state, const char* name, std::size_t nameLength,
                                                 const char* value, std::size_t valueLength, unsigned code) {
  // RXSHV_NEWV only says that the set created the variable, so it counts as success.
  const bool ok = code == RXSHV_OK || code == RXSHV_NEWV;
  TraceVariableLine(state, "*DEBUG* %s Setting variable \"%.*s\" to \"%.*s\". %s.\n", ok ? "NOError" : "Error",
                    Cut(nameLength, kDebugTextLimit), name, Cut(valueLength, kDebugTextLimit), value,
                    ok ? "OK" : PoolReason(code));
}

}  // namespace

void FetchCreatedVariable(const char* name, std::size_t nameLength) noexcept {
  // The value itself is not wanted: the one-byte buffer spares the interpreter an allocation, so
  // there is nothing to free, and a truncated value or any other code is ignored.
  char probe[1];
  SHVBLOCK fetch;
  MakePoolBlock(fetch, RXSHV_FETCH, name, nameLength, probe, sizeof probe, nullptr);
  RexxVariablePool(&fetch);
}

// The name must already be upper-case, as it goes to PutVariable unchanged. The debug lines frame
// the set, one before it and one with its outcome; the result is 0 for a set or created variable
// and 1 otherwise.
int SetTracedVariable(PackageState* state, const char* name, std::size_t nameLength, const char* value,
                      std::size_t valueLength, bool expectNew) noexcept {
  TraceInternal(state, "SetRexxVariable", "\"%.*s\",%d,\"%.*s\",%d", static_cast<int>(nameLength), name,
                static_cast<int>(nameLength), static_cast<int>(valueLength), value, static_cast<int>(valueLength));
  const bool debug = TracingVariables(state) && state->traceStream;
  if (debug) TraceSet(state, name, nameLength, value, valueLength);
  unsigned code = PutVariable(name, nameLength, value, valueLength, expectNew);
  if (debug) TraceSetResult(state, name, nameLength, value, valueLength, code);
  return code == RXSHV_OK || code == RXSHV_NEWV ? 0 : 1;
}

int SetUppercaseVariables(PackageState* state, std::span<const VariableToSet> variables) noexcept {
  // Forty variables go out as three requests of 16, 16 and 8 blocks. An empty span sends nothing
  // and returns 0.
  constexpr std::size_t kChainLimit = 16;  // blocks sent in one request
  const bool traced = state && (state->runFlags & (kRunTraceInternal | kRunTraceVariables));
  const bool debug = TracingVariables(state) && state->traceStream;
  int failed = 0;
  for (std::size_t from = 0; from < variables.size(); from += kChainLimit) {
    const std::span<const VariableToSet> part = variables.subspan(from, std::min(kChainLimit, variables.size() - from));
    SHVBLOCK blocks[kChainLimit];
    for (std::size_t i = 0; i < part.size(); ++i) {
      const VariableToSet& v = part[i];
      // An empty view may carry a null pointer; the block and the trace formats get a pointer to
      // "" instead.
      const char* value = v.value.data() ? v.value.data() : "";
      // Each block links to its successor in the same part and the last one to nullptr, so the
      // chain never runs into unfilled blocks. The link may be taken before the next block is
      // filled, since the request is sent only after the loop.
      MakePoolBlock(blocks[i], RXSHV_SET, v.name.data(), v.name.size(), const_cast<char*>(value), v.value.size(),
                    i + 1 < part.size() ? &blocks[i + 1] : nullptr);
      if (!traced) continue;
      TraceInternal(state, "SetRexxVariable", "\"%.*s\",%d,\"%.*s\",%d", static_cast<int>(v.name.size()), v.name.data(),
                    static_cast<int>(v.name.size()), static_cast<int>(v.value.size()), value,
                    static_cast<int>(v.value.size()));
      if (debug) TraceSet(state, v.name.data(), v.name.size(), value, v.value.size());
    }
    const APIRET rc = RexxVariablePool(blocks);
    // The codes are read block by block, so one bad name marks the whole call as failed without
    // stopping the later parts from being sent.
    for (std::size_t i = 0; i < part.size(); ++i) {
      const unsigned code = PoolCode(rc, blocks[i]);
      if (code != RXSHV_OK && code != RXSHV_NEWV) failed = 1;
      if (debug)
        TraceSetResult(state, part[i].name.data(), part[i].name.size(), blocks[i].shvvalue.strptr, part[i].value.size(),
                       code);
    }
  }
  return failed;
}

int SetRexxVariable(PackageState* state, char* name, std::size_t nameLength, const char* value,
                    std::size_t valueLength) noexcept {
  // Changes the caller's buffer in place, so name must be writable. NamesResultRow then looks at
  // the same bytes to tell whether the variable is likely to be new.
  UppercaseBytes(name, nameLength);
  return SetUppercaseVariable(state, name, nameLength, value, valueLength, NamesResultRow(name, nameLength));
}

RXSTRING* GetRexxVariable(PackageState* state, const char* name, RXSTRING* out, int index) noexcept {
  TraceInternal(state, "GetRexxVariable", "%s,%p,%d", name, static_cast<void*>(out), index);
  try {
    std::string composed = ComposeName(name, index);
    RXSTRING value{};
    unsigned code = FetchValue(composed, value);
    // Only RXSHV_OK counts: for a variable without a value the pool answers RXSHV_NEWV, and the
    // caller gets nullptr rather than a default value.
    if (code != RXSHV_OK) {
      if (value.strptr) RexxFreeMemory(value.strptr);
      return nullptr;
    }
    // The extra byte holds the NUL, while strlength keeps the true length, so a value with NULs
    // inside survives. The copy belongs to the state's allocation list; the interpreter's own
    // buffer is freed below.
    auto* copy = static_cast<char*>(state->allocate(state, value.strlength + 1));
    if (copy) {
      if (value.strlength) std::memcpy(copy, value.strptr, value.strlength);
      copy[value.strlength] = '\0';
    }
    // When the copy could not be allocated, out holds nullptr and length 0 but is still returned,
    // so callers have to test strptr.
    out->strptr = copy;
    out->strlength = copy ? value.strlength : 0;
    if (value.strptr) RexxFreeMemory(value.strptr);
    return out;
  } catch (...) {
    return nullptr;
  }
}

int* GetRexxVariableNumber(PackageState* state, const char* name, int* out, int index) noexcept {
  TraceInternal(state, "GetRexxVariableNumber", "%s,%p,%d", name, static_cast<void*>(out), index);
  try {
    std::string composed = ComposeName(name, index);
    RXSTRING value{};
    unsigned code = FetchValue(composed, value);
    // The text is parsed before its buffer is freed, and only if the fetch succeeded. *out is
    // written only when the whole text is a number that fits, so a failure leaves the caller's
    // value as it was.
    bool ok = code == RXSHV_OK && ParseInt32(value.strptr, value.strlength, out);
    if (value.strptr) RexxFreeMemory(value.strptr);
    return ok ? out : nullptr;
  } catch (...) {
    return nullptr;
  }
}

int DropRexxVariable(PackageState* state, char* name, std::size_t nameLength) noexcept {
  // The name is upper-cased in the caller's buffer first, so the trace lines show the name the
  // pool is asked to drop.
  UppercaseBytes(name, nameLength);
  TraceInternal(state, "DropRexxVariable", "\"%.*s\",%d", static_cast<int>(nameLength), name,
                static_cast<int>(nameLength));
  const bool debug = TracingVariables(state) && state->traceStream;
  if (debug) TraceVariableLine(state, "*DEBUG* Dropping variable \"%.*s\".\n", Cut(nameLength, kDebugDropLimit), name);
  SHVBLOCK block;
  MakePoolBlock(block, RXSHV_DROPV, name, nameLength, nullptr, 0, nullptr);
  unsigned code = PoolCode(RexxVariablePool(&block), block);
  if (code == RXSHV_OK) return 0;
  if (debug)
    TraceVariableLine(state, "*DEBUG* Error Dropping variable \"%.*s\". %s.\n", Cut(nameLength, kDebugDropLimit), name,
                      PoolReason(code));
  return 1;
}
