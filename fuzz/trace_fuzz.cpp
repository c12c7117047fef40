// The programs' trace records with values of any bytes: a call with its
// arguments (one a password), its result, an internal routine's line with
// %s, %.*s and %c values, the variable lines of a set and of drops. Every
// record is one line of printable text, and read back, its escapes undone
// by a reader of its own, it is the record's text with the values as given
// (arguments cut to 60 bytes, variable names and values as the variable
// trace cuts them).
#include "common/platform.h"
#include "common/rxpack/trace.h"
#include "common/rxpack/variables.h"
#include "fake_pool.h"
#include "trace_reader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* gTracePath = nullptr;

std::string Head(const std::string& value, std::size_t limit) { return value.substr(0, limit); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gTracePath = MakeTraceFile("trace_fuzz");
  if (RxSetTraceFile(FuzzState(), gTracePath) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<std::string> args(input.ConsumeIntegralInRange<std::size_t>(0, 4));
  for (std::string& arg : args) arg = input.ConsumeRandomLengthString(100);
  const ULONG hidden = input.ConsumeIntegralInRange<ULONG>(0, 4);
  const std::string result = input.ConsumeRandomLengthString(300);
  const std::string text = input.ConsumeRandomLengthString(100);  // a %s value ends at its NUL
  const std::string bytes = input.ConsumeRandomLengthString(200);
  const char letter = input.ConsumeIntegral<char>();
  std::string name = input.ConsumeRandomLengthString(200);
  const std::string value = input.ConsumeRemainingBytesAsString();

  PackageState* state = FuzzState();
  if (truncate(gTracePath, 0) != 0) std::abort();
  state->runFlags = kRunTraceCalls | kRunTraceInternal | kRunTraceVariables;
  ClearVariables();

  std::vector<RXSTRING> rx;
  for (std::string& arg : args) rx.push_back({static_cast<ULONG>(arg.size()), arg.empty() ? nullptr : arg.data()});
  EnterRxFunction(state, "LITEFUZZ", static_cast<ULONG>(rx.size()), rx.data(), hidden);
  WriteExitValue(state, result.data(), result.size());
  TraceInternal(state, "FuzzRoutine", "%s,\"%.*s\" Length: %d,%c", text.c_str(), static_cast<int>(bytes.size()),
                bytes.data(), static_cast<int>(bytes.size()), letter);
  SetRexxVariable(state, name.data(), name.size(), value.data(), value.size());
  const std::string upper = name;  // as the set wrote it back into the buffer
  DropRexxVariable(state, name.data(), name.size());
  DropRexxVariable(state, name.data(), name.size());  // gone: the drop fails
  state->runFlags = 0;
  std::fflush(state->traceStream);

  // The records, in order, as the trace shows them before escaping.
  const std::string thread = " from thread " + std::to_string(platform::CurrentThreadId());
  std::vector<std::string> expected = {"++", "++ Call LITEFUZZ" + std::string(args.empty() ? "()" : "") + thread};
  for (std::size_t i = 0; i < args.size(); ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "++ %3zu: \"", i + 1);
    const std::string shown = i + 1 != hidden ? Head(args[i], 60) : args[i].empty() ? "" : "********";
    expected.push_back(number + shown + "\"");
  }
  expected.push_back("++ Exit LITEFUZZ with value \"" + result + "\"");
  expected.push_back(">>>> Call FuzzRoutine(" + std::string(text.c_str()) + ",\"" + bytes +
                     "\" Length: " + std::to_string(bytes.size()) + "," + std::string(1, letter) + ")" + thread);
  const std::string length = std::to_string(name.size());
  expected.push_back(">>>> Call SetRexxVariable(\"" + upper + "\"," + length + ",\"" + value + "\"," +
                     std::to_string(value.size()) + ")" + thread);
  const std::string set = "Setting variable \"" + Head(upper, 149) + "\" to \"" + Head(value, 149) + "\".";
  expected.push_back("*DEBUG* " + set);
  expected.push_back("*DEBUG* NOError " + set + " OK.");
  for (int drop = 0; drop < 2; ++drop) {
    expected.push_back(">>>> Call DropRexxVariable(\"" + upper + "\"," + length + ")" + thread);
    expected.push_back("*DEBUG* Dropping variable \"" + Head(upper, 49) + "\".");
  }
  expected.push_back("*DEBUG* Error Dropping variable \"" + Head(upper, 49) +
                     "\". Unknown error with RexxVariablePool().");
  CheckRecords(FileText(gTracePath), expected);
  return 0;
}
