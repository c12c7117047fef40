// The routines that read a text they are given: the identifier check, the
// argument converters and the test for queries.
#include "common/rxpack/results.h"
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

  for (std::size_t limit : {31u, 32u, 256u, 257u}) {
    std::string name;
    int status = NormaliseIdentifier(state, arg, limit, name);
    if (size == 0 ? status != -51 : status != 0) __builtin_trap();
    if (name.size() > limit - 1) __builtin_trap();
    if (!name.empty() && name[0] != '\0' && std::strchr(" \t\n\r\f\v", name[0])) __builtin_trap();
    for (char c : name)
      if (c >= 'a' && c <= 'z') __builtin_trap();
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
