// librexx.so of the fake two-module interpreter. Its RexxStart takes the
// in-memory program as a list of external function names and calls each in
// turn; the last one's result is the program's result, and its value is the
// return code when it is a number. The variable pool keeps plain variables.
//
// RexxStart checks each name with RexxQueryFunction, which librexxapi.so
// exports: an interpreter calling its own API. That call must resolve inside
// the interpreter; if it reached libferrund's forwarder of the same name it
// would show in the trace.
//
// Built a second time with FAKE_REXX_SOLO as a librexx.so.4 without companion:
// it then offers RexxStart and the variable pool only, and runs no functions.

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "fake_rexx.h"

namespace {

std::map<std::string, std::string>& Variables() {
  static std::map<std::string, std::string> variables;
  return variables;
}

// Copies `value` into the block's buffer, or into a malloc'd one when it has
// none, and returns the block's flags.
UCHAR FetchInto(SHVBLOCK& block, const std::string& value) {
  block.shvvaluelen = value.size();
  if (block.shvvalue.strptr == nullptr) {
    block.shvvalue.strptr = static_cast<char*>(std::malloc(value.size() + 1));
    block.shvvalue.strlength = value.size();
    std::memcpy(block.shvvalue.strptr, value.c_str(), value.size() + 1);
    return RXSHV_OK;
  }
  std::size_t room = block.shvvalue.strlength;
  std::size_t copied = value.size() < room ? value.size() : room;
  std::memcpy(block.shvvalue.strptr, value.data(), copied);
  block.shvvalue.strlength = copied;
  return copied < value.size() ? RXSHV_TRUNC : RXSHV_OK;
}

#ifndef FAKE_REXX_SOLO
// Calls the external function `name`; returns false when it is not registered.
bool CallFunction(const std::string& name, LONG argc, PRXSTRING argv, std::string& result) {
  if (RexxQueryFunction(name.c_str()) != RXFUNC_OK) return false;
  RexxFunctionHandler* entry = FakeRexxFunctionEntry(name.c_str());
  char buffer[RXAUTOBUFLEN];
  RXSTRING returned{sizeof buffer, buffer};
  if (entry(name.c_str(), static_cast<ULONG>(argc), argv, "SESSION", &returned) != 0) return false;
  result.assign(returned.strptr, returned.strlength);
  if (returned.strptr != buffer) std::free(returned.strptr);
  return true;
}
#endif

}  // namespace

extern "C" {

APIRET APIENTRY RexxStart(LONG argc, PRXSTRING argv, PCSZ, PRXSTRING instore, PCSZ, LONG, PRXSYSEXIT, PSHORT returnCode,
                          PRXSTRING result) {
  if (instore == nullptr || instore[0].strptr == nullptr) return RX_START_BADP;
  std::string program(instore[0].strptr, instore[0].strlength);
  std::string value;
#ifndef FAKE_REXX_SOLO
  std::istringstream names(program);
  for (std::string name; names >> name;)
    if (!CallFunction(name, argc, argv, value)) return static_cast<APIRET>(-43);
#else
  (void)argc;
  (void)argv;
  value = program;
#endif
  if (returnCode != nullptr) {
    char* end = nullptr;
    long number = std::strtol(value.c_str(), &end, 10);
    *returnCode = !value.empty() && *end == '\0' ? static_cast<SHORT>(number) : 0;
  }
  if (result != nullptr) {
    result->strptr = static_cast<char*>(std::malloc(value.size() + 1));
    std::memcpy(result->strptr, value.c_str(), value.size() + 1);
    result->strlength = value.size();
  }
  return 0;
}

APIRET APIENTRY RexxVariablePool(PSHVBLOCK chain) {
  APIRET all = RXSHV_OK;
  for (SHVBLOCK* block = chain; block != nullptr; block = block->shvnext) {
    std::string name(block->shvname.strptr != nullptr ? block->shvname.strptr : "", block->shvname.strlength);
    auto found = Variables().find(name);
    switch (block->shvcode) {
      case RXSHV_SET:
      case RXSHV_SYSET:
        block->shvret = found == Variables().end() ? RXSHV_NEWV : RXSHV_OK;
        Variables()[name].assign(block->shvvalue.strptr, block->shvvalue.strlength);
        break;
      case RXSHV_FETCH:
      case RXSHV_SYFET:
        block->shvret = found == Variables().end() ? RXSHV_NEWV : FetchInto(*block, found->second);
        break;
      case RXSHV_DROPV:
      case RXSHV_SYDRO:
        block->shvret = found == Variables().end() ? RXSHV_NEWV : RXSHV_OK;
        if (found != Variables().end()) Variables().erase(found);
        break;
      default: block->shvret = RXSHV_BADF; break;
    }
    all |= block->shvret;
  }
  return all;
}

// Never reached through libferrund, which uses its own memory functions for
// this interpreter.
PVOID APIENTRY RexxAllocateMemory(ULONG) { return nullptr; }

APIRET APIENTRY RexxSetHalt(LONG, LONG) { return 0; }

}  // extern "C"
