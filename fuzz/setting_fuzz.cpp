// The readers of integer settings, each against a reading of its own: the
// value SQLVARIABLE takes for an integer setting (decimal digits only, at
// most 2147483647; an empty value is 0), read back as it was given, or
// refused with -7 leaving the setting as it was; and the flags a value of
// DABREL_DEBUG adds (the number its leading digits spell, none above
// 2147483647).
//
// The first byte picks the setting, the rest is the value.
#include "check.h"
#include "common/rxpack/state.h"
#include "common/rxpack/trace.h"
#include "fake_pool.h"
#include "general/setting_functions.h"
#include "trace_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The trace the DEBUG setting switches on goes to a file of its own.
const char* gTracePath = nullptr;

constexpr long long kLargest = 2147483647;

// The value as a setting reads it: none unless it is digits only and at most kLargest.
std::optional<long long> SettingValue(const std::string& text) {
  if (text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const std::size_t first = text.find_first_not_of('0');
  if (first == std::string::npos) return 0;  // empty, or zeros
  if (text.size() - first > 10) return std::nullopt;
  const long long value = std::strtoll(text.c_str() + first, nullptr, 10);
  if (value > kLargest) return std::nullopt;
  return value;
}

// The flags of DABREL_DEBUG: its leading digits' number, 0 above kLargest.
unsigned EnvironmentFlags(const char* text) {
  std::string digits;
  while (*text >= '0' && *text <= '9') digits.push_back(*text++);
  if (digits.empty()) return 0;
  errno = 0;
  const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  return errno == ERANGE || value > kLargest ? 0 : static_cast<unsigned>(value);
}

// SQLVARIABLE with the arguments; its result.
std::string Variable(const std::string& name, const std::string* value) {
  char buffer[RXAUTOBUFLEN];
  RXSTRING result{sizeof buffer, buffer};
  RXSTRING args[2] = {{static_cast<ULONG>(name.size()), const_cast<char*>(name.data())}, {0, nullptr}};
  if (value) args[1] = {static_cast<ULONG>(value->size()), value->empty() ? nullptr : const_cast<char*>(value->data())};
  FUZZ_CHECK(DbVariableFunction("LITEVARIABLE", value ? 2 : 1, args, nullptr, &result) == 0);
  std::string text(result.strptr, result.strlength);
  if (result.strptr != buffer) RexxFreeMemory(result.strptr);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gTracePath = MakeTraceFile("setting_fuzz");
  if (RxSetTraceFile(FuzzState(), gTracePath) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kSettings[] = {"ROWLIMIT", "LONGLIMIT", "BUSYTIMEOUT", "DEBUG"};
  const std::string name = kSettings[data[0] % 4];
  const std::string value(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::string environment(value.c_str());  // what an environment variable can hold
  FUZZ_CHECK(DebugEnvironmentFlags(environment.c_str()) == EnvironmentFlags(environment.c_str()));

  FuzzState();
  if (truncate(gTracePath, 0) != 0) std::abort();
  const std::string before = Variable(name, nullptr);
  const std::optional<long long> expected = SettingValue(value);
  FUZZ_CHECK(Variable(name, &value) == (expected ? "0" : "-7"));
  FUZZ_CHECK(Variable(name, nullptr) == (expected ? std::to_string(*expected) : before));
  const std::string zero = "0";
  FUZZ_CHECK(Variable(name, &zero) == "0");  // DEBUG back off, and every setting back to a known value
  return 0;
}
