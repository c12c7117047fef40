// The routines that read a text they are given: the identifier check, the
// argument converters and the test for queries.
#include "common/rxpack/arguments.h"
#include "fake_pool.h"
#include "general/registry.h"
#include "general/sqltext.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  PackageState* state = FuzzState();
  const char* text = reinterpret_cast<const char*>(data);
  RXSTRING arg{static_cast<ULONG>(size), size ? const_cast<char*>(text) : nullptr};

  // The name is the text after its leading white space, up to a NUL byte:
  // kept whole, or refused (-51 when nothing is left, -6 when it is longer
  // than the limit allows), never cut.
  std::size_t from = 0, to = size;
  if (const void* nul = size ? std::memchr(text, '\0', size) : nullptr) to = static_cast<const char*>(nul) - text;
  while (from < to && std::strchr(" \t\n\r\f\v", text[from])) ++from;
  for (std::size_t limit : {31u, 32u, 256u, 257u}) {
    std::string name = "old";
    int status = NormaliseIdentifier(state, arg, limit, name);
    const int expected = from == to ? -51 : to - from > limit - 1 ? -6 : 0;
    if (status != expected) __builtin_trap();
    if (status != 0) {
      if (name != "old") __builtin_trap();
      continue;
    }
    if (name.size() != to - from) __builtin_trap();
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = text[from + i];
      if (name[i] != (c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c)) __builtin_trap();
    }
  }

  int flag = 0;
  RxArgToBool(state, arg, &flag);
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  double d = 0;
  // An accepted number is the one the text spells.
  const std::string copy(text, size);
  auto spelled = [&copy](bool sign) {
    std::size_t start = sign && !copy.empty() && (copy[0] == '-' || copy[0] == '+') ? 1 : 0;
    for (std::size_t i = start; i < copy.size(); ++i)
      if (copy[i] < '0' || copy[i] > '9') __builtin_trap();
    return copy.size() == start ? 0 : std::strtold(copy.c_str(), nullptr);
  };
  if (RxArgToLong(state, arg, &i32) == 0 && spelled(true) != i32) __builtin_trap();
  if (RxArgToULong(state, arg, &u32) == 0 && spelled(false) != u32) __builtin_trap();
  if (RxArgToLongLong(state, arg, &i64) == 0 && spelled(true) != static_cast<long double>(i64)) __builtin_trap();
  RxArgToDouble(state, arg, &d);
  SelectStatement(state, text, size);
  return 0;
}
