// REXX variables through the interpreter's variable pool: set one at a time
// or many in one request, fetched, dropped, with their trace lines.
#pragma once

#include "state.h"

#include <cstddef>
#include <span>
#include <string_view>

// Sets a variable. The name is upper-cased in place (the caller's buffer
// changes). 0 set, 1 the pool refused.
int SetRexxVariable(PackageState* state, char* name, std::size_t nameLength, const char* value,
                    std::size_t valueLength) noexcept;
// SetRexxVariable of a name that is in upper case already, which is left as
// it is (it may be read-only); the same trace lines. expectNew: the variable
// most likely does not exist yet (a row of a result). Inline, being on the
// path of every delivered value; the pieces it is made of follow.
inline int SetUppercaseVariable(PackageState* state, const char* name, std::size_t nameLength, const char* value,
                                std::size_t valueLength, bool expectNew) noexcept;

// One request block of the variable pool, every field given.
inline void MakePoolBlock(SHVBLOCK& block, unsigned char code, const char* name, std::size_t nameLength, char* value,
                          std::size_t valueLength, SHVBLOCK* next) noexcept {
  block.shvnext = next;
  block.shvname.strptr = const_cast<char*>(name);
  block.shvname.strlength = static_cast<ULONG>(nameLength);
  block.shvvalue.strptr = value;
  block.shvvalue.strlength = static_cast<ULONG>(valueLength);
  block.shvnamelen = static_cast<ULONG>(nameLength);
  block.shvvaluelen = static_cast<ULONG>(valueLength);
  block.shvcode = code;
  block.shvret = 0;
}
// The outcome of one request block: its return flags, or the pool's own
// answer when the pool could not look at the block at all.
inline unsigned PoolCode(APIRET poolResult, const SHVBLOCK& block) noexcept {
  return poolResult == RXSHV_NOAVL || poolResult == RXSHV_BADF ? static_cast<unsigned>(poolResult) : block.shvret;
}
// The 1-byte fetch of a variable that a set has just created.
void FetchCreatedVariable(const char* name, std::size_t nameLength) noexcept;
// One set. A set that creates a variable is followed by a 1-byte fetch of the
// same name: the fetch counts an access of the stem's tail table, which keeps
// the interpreter from rebuilding that table over and over while a large
// result arrives. A variable expected to be new (a result row) has its fetch
// in the same request; any other is set alone and fetched only when the set
// answers that it created the variable (a cursor's variables exist after its
// first row). Returns the pool's code for the set.
inline unsigned PutVariable(const char* name, std::size_t nameLength, const char* value, std::size_t valueLength,
                            bool expectNew) noexcept {
  char probe[1];
  SHVBLOCK set, fetch;
  MakePoolBlock(set, RXSHV_SET, name, nameLength, const_cast<char*>(value), valueLength, nullptr);
  if (expectNew) {
    MakePoolBlock(fetch, RXSHV_FETCH, name, nameLength, probe, sizeof probe, nullptr);
    set.shvnext = &fetch;
    return PoolCode(RexxVariablePool(&set), set);
  }
  const unsigned code = PoolCode(RexxVariablePool(&set), set);
  if (code == RXSHV_NEWV) FetchCreatedVariable(name, nameLength);
  return code;
}
// The set with its trace lines.
int SetTracedVariable(PackageState* state, const char* name, std::size_t nameLength, const char* value,
                      std::size_t valueLength, bool expectNew) noexcept;

inline int SetUppercaseVariable(PackageState* state, const char* name, std::size_t nameLength, const char* value,
                                std::size_t valueLength, bool expectNew) noexcept {
  if (!value) value = "";
  if (state && (state->runFlags & (kRunTraceInternal | kRunTraceVariables))) [[unlikely]]
    return SetTracedVariable(state, name, nameLength, value, valueLength, expectNew);
  const unsigned code = PutVariable(name, nameLength, value, valueLength, expectNew);
  return code == RXSHV_OK || code == RXSHV_NEWV ? 0 : 1;
}
// One variable of a chained set: its name, in upper case already, and its value.
struct VariableToSet {
  std::string_view name;
  std::string_view value;
};
// Sets every variable in one request of the variable pool (a chain of set
// blocks), with the trace lines each set writes on its own. 0, or 1 when the
// pool refused any of them.
int SetUppercaseVariables(PackageState* state, std::span<const VariableToSet> variables) noexcept;
// Fetches name (or name followed by index when index is not -1) into *out: a
// NUL-terminated copy from the state's allocate hook, released with its release
// hook. nullptr when the variable cannot be fetched; out->strptr is nullptr when
// the copy could not be allocated.
RXSTRING* GetRexxVariable(PackageState* state, const char* name, RXSTRING* out, int index) noexcept;
// Fetches a variable holding a 32-bit integer (optional sign, digits; the empty
// text is 0). nullptr when it cannot be fetched or is not such a number; *out is
// then unchanged.
int* GetRexxVariableNumber(PackageState* state, const char* name, int* out, int index) noexcept;
// Drops a variable; the name is upper-cased in place. 0 dropped, 1 failed
// (also when it did not exist).
int DropRexxVariable(PackageState* state, char* name, std::size_t nameLength) noexcept;
