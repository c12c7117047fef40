// The translation library's trace, forwarding to the real interpreter: a
// variable-pool request chain of any blocks (any codes, names, values and
// return flags, blocks without text) and calls that carry names of any bytes.
// Nothing is read outside the blocks' own buffers (each text has its own
// allocation), and every record is one line of printable text that, read
// back with its escapes undone by a reader of its own, is the record's text
// with the values as given.
#define INCL_REXXSAA
#include <rexxsaa.h>

#include "ferrund/binding.h"
#include "trace_reader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The trace goes to a file of its own, emptied before every input (a device
// such as /dev/null is no destination the library accepts).
const char* gTracePath = nullptr;

std::string Hex(const void* location) {
  char text[32];
  std::snprintf(text, sizeof text, "%#lx", reinterpret_cast<unsigned long>(location));
  return text;
}

std::string Decimal(const void* location) { return std::to_string(reinterpret_cast<std::intptr_t>(location)); }

// A block's text as the trace shows it: by its length, empty without text.
std::string Shown(const RXSTRING& text) { return text.strptr ? std::string(text.strptr, text.strlength) : ""; }

// The lines a block writes before the call and after it; none for the codes
// that have none.
void BlockLines(const SHVBLOCK& block, bool before, std::vector<std::string>& out) {
  static const char* const kNames[] = {"SET", "FETCH", "DROPV", "SYSET", "SYFET", "SYDRO", "NEXTV", "PRIV", "EXIT"};
  if (block.shvcode > RXSHV_EXIT || block.shvcode == RXSHV_SYFET) return;
  const std::string code = std::string("RXSHV_") + kNames[block.shvcode];
  const std::string label = before ? "in" + std::string(13 - code.size(), ' ') + code + ":"
                                   : "out" + std::string(12 - code.size(), ' ') + code + ":";
  const std::string name = " shvname: \"" + Shown(block.shvname) + "\" shvnamelen: " + std::to_string(block.shvnamelen);
  const std::string value =
      " shvvalue: \"" + Shown(block.shvvalue) + "\" shvvaluelen: " + std::to_string(block.shvvaluelen);
  char flags[32];
  std::snprintf(flags, sizeof flags, " shvret: %x", static_cast<unsigned>(block.shvret));
  const bool text = block.shvcode != RXSHV_PRIV && block.shvcode != RXSHV_EXIT;
  if (before) {
    const bool setting = block.shvcode == RXSHV_SET || block.shvcode == RXSHV_SYSET;
    out.push_back(label.substr(0, label.size() - (text ? 0 : 1)) + (text ? name : "") + (setting ? value : ""));
  } else {
    out.push_back(label + flags + (block.shvcode == RXSHV_FETCH ? value : ""));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gTracePath = MakeTraceFile("ferrund_trace_fuzz");
  setenv("FERRUND_TRACEFILE", gTracePath, 1);
  RexxQueryFunction("FERRUND");  // binds the interpreter, whose lines come first
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (truncate(gTracePath, 0) != 0) return 0;
  const std::string module = ferrund::InterpreterName(ferrund::BindInterpreter());
  auto head = [&module](const char* function) { return module + " " + function + "():"; };
  FuzzedDataProvider input(data, size);
  std::vector<std::string> expected;

  // A chain of blocks, each text in its own allocation so that overreads show.
  constexpr std::size_t kMaxBlocks = 8;
  std::vector<SHVBLOCK> blocks(input.ConsumeIntegralInRange<std::size_t>(0, kMaxBlocks));
  std::vector<std::unique_ptr<char[]>> texts;
  auto text = [&](RXSTRING& out, ULONG& length) {
    out = {0, nullptr};
    length = 0;
    if (input.ConsumeBool()) return;  // a block without text
    const std::string bytes = input.ConsumeRandomLengthString(64);
    texts.push_back(std::make_unique<char[]>(bytes.size()));
    bytes.copy(texts.back().get(), bytes.size());
    out = {static_cast<ULONG>(bytes.size()), texts.back().get()};
    length = out.strlength;
  };
  for (SHVBLOCK& block : blocks) {
    block = SHVBLOCK{};
    block.shvcode = input.ConsumeIntegralInRange<std::uint8_t>(0, 11);
    block.shvret = input.ConsumeIntegral<std::uint8_t>();
    text(block.shvname, block.shvnamelen);
    text(block.shvvalue, block.shvvaluelen);
  }
  for (std::size_t i = 0; i + 1 < blocks.size(); ++i) blocks[i].shvnext = &blocks[i + 1];
  SHVBLOCK* chain = blocks.empty() ? nullptr : blocks.data();
  expected.push_back(head("RexxVariablePool") + " RequestBlockList " + Hex(chain));
  for (const SHVBLOCK& block : blocks) BlockLines(block, true, expected);
  const APIRET pooled = RexxVariablePool(chain);
  for (const SHVBLOCK& block : blocks) BlockLines(block, false, expected);
  expected.push_back("<=> Result: " + std::to_string(static_cast<long>(pooled)));

  // Calls with names of any bytes (up to a NUL, as C strings go).
  while (input.remaining_bytes() > 0) {
    const int call = input.ConsumeIntegralInRange(0, 4);
    const std::string name = input.ConsumeRandomLengthString(64), other = input.ConsumeRandomLengthString(64);
    std::string first = name.c_str(), second = other.c_str();  // what the trace sees of them
    USHORT flag = 0;
    long status = 0;
    switch (call) {
      case 0:
        status = static_cast<long>(RexxQueryFunction(name.c_str()));
        expected.push_back(head("RexxQueryFunction") + " " + first + " <=> Result: " + std::to_string(status));
        break;
      case 1:
        status = static_cast<long>(RexxDeregisterFunction(name.c_str()));
        expected.push_back(head("RexxDeregisterFunction") + " " + first + " <=> Result: " + std::to_string(status));
        break;
      case 2:
        status = static_cast<long>(RexxQuerySubcom(name.c_str(), other.c_str(), &flag, nullptr));
        expected.push_back(head("RexxQuerySubcom") + " EnvName \"" + first + "\" ModuleName \"" + second + "\" Flag " +
                           Decimal(&flag) + " UserArea 0 <=> Result: " + std::to_string(status));
        break;
      case 3:
        status = static_cast<long>(RexxQueryExit(name.c_str(), other.c_str(), &flag, nullptr));
        expected.push_back(head("RexxQueryExit") + " EnvName \"" + first + "\" ModuleName \"" + second + "\" Flag " +
                           Decimal(&flag) + " UserArea 0 <=> Result: " + std::to_string(status));
        break;
      default:
        status = static_cast<long>(RexxDropMacro(const_cast<char*>(name.c_str())));
        expected.push_back(head("RexxDropMacro") + " FuncName: \"" + first +
                           "\" <=> Result: " + std::to_string(status));
        break;
    }
  }
  CheckRecords(FileText(gTracePath), expected);
  return 0;
}
