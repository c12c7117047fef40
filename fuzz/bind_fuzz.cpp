// The bind-value conversion in all its forms: arguments or stems, by position
// or by name, values from files.
//
// Input: the first byte chooses the form (bit 0: positional) and the NULL text
// (bit 1: "NULL", else empty); then lines. A line "=NAME=VALUE" puts a variable
// into the pool; every other line is one argument.
#include "fake_pool.h"
#include "general/bind.h"
#include "general/package.h"
#include "general/registry.h"
#include "general/settings.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

int FakeIndex(const void*, const char* name) {
  static const struct {
    const char* name;
    int index;
  } kPlacemarkers[] = {{":a", 1}, {":b", 2}, {"$c", 3}, {":far", 300}};
  for (const auto& p : kPlacemarkers)
    if (std::strcmp(p.name, name) == 0) return p.index;
  return 0;
}

DbConnection& Connection(PackageState* state) {
  static DbConnection connection;
  static const bool installed = (InstallConnectionSettings(state, connection), true);
  (void)installed;
  return connection;
}

constexpr std::size_t kFuzzValues = 256;  // the target's placemarker limit; :far lies beyond it
constexpr std::size_t kFuzzLength = 64;   // the longest value the target takes

void CheckSet(const BindSet& set) {
  if (set.count < 0 || static_cast<std::size_t>(set.count) > kFuzzValues) __builtin_trap();
  if (set.entries.size() > kFuzzValues) __builtin_trap();
  for (const BindEntry& entry : set.entries) {
    if (!entry.buffer) {
      if (entry.length != 0) __builtin_trap();  // made for a value that was then refused
      continue;
    }
    if (entry.length > entry.capacity || entry.length > kFuzzLength || entry.buffer[entry.length] != '\0')
      __builtin_trap();
  }
}

int RefuseLength(PackageState*, const void*) { return -1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  PackageState* state = FuzzState();
  PackageData& package = Data(state);
  package.standardPlacemarkers = data[0] & 1;
  package.nullStringIn = (data[0] & 2) ? "NULL" : "";
  ClearVariables();

  std::vector<std::string> args;
  std::string line;
  auto take = [&] {
    if (line.size() > 1 && line[0] == '=') {
      std::size_t equals = line.find('=', 1);
      if (equals != std::string::npos) PutVariable(line.substr(1, equals - 1), line.substr(equals + 1));
    } else {
      args.push_back(line);
    }
    line.clear();
  };
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == '\n')
      take();
    else
      line += static_cast<char>(data[i]);
  }
  take();
  // Values read from files stay inside the fuzzer's own folder.
  for (const std::string& a : args)
    if (a.find('/') != std::string::npos) return 0;

  std::vector<RXSTRING> rx;
  for (std::string& a : args) rx.push_back({static_cast<ULONG>(a.size()), a.empty() ? nullptr : a.data()});

  BindSet set;
  int prepared = 1;
  BindTarget target{&set, &Connection(state), &prepared, FakeIndex, kFuzzValues, kFuzzLength, RefuseLength};
  for (int round = 0; round < 2; ++round) {
    int status = ConvertBindValues(state, set, target, static_cast<ULONG>(rx.size()), rx.data());
    if (status > 0) __builtin_trap();
    CheckSet(set);
  }
  return 0;
}
