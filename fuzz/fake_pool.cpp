/*
 * Serves the interpreter's memory and variable-pool calls from one process-wide map, so package
 * code linked with it reads and writes that map. The map outlives each run, so a target must empty
 * it before an input that should not see earlier variables. The package state is likewise made on
 * first use and then shared by later calls.
 */
#include "fake_pool.h"

#include "general/package.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace {

std::map<std::string, std::string>& Variables() {
  static std::map<std::string, std::string> variables;
  return variables;
}

}  // namespace

void ClearVariables() { Variables().clear(); }

void PutVariable(const std::string& name, const std::string& value) { Variables()[name] = value; }

PackageState* FuzzState() {
  static PackageState* state = [] {
    PackageState* s = CreateThreadPackageState(kPackageDataType);
    s->traceFileName = "stderr";
    int rc = 0;
    StartRxPackage(s, InitPackage, &rc);
    return s;
  }();
  return state;
}

// The executable's own definitions take the place of the interpreter's.
extern "C" {

// malloc(0) may return null, so a zero size asks for one byte and null is left to mean failure.
PVOID APIENTRY RexxAllocateMemory(ULONG size) { return std::malloc(size ? size : 1); }

APIRET APIENTRY RexxFreeMemory(PVOID block) {
  std::free(block);
  return 0;
}

APIRET APIENTRY RexxVariablePool(PSHVBLOCK block) {
  APIRET all = 0;
  for (; block; block = block->shvnext) {
    std::string name(block->shvname.strptr ? block->shvname.strptr : "", block->shvname.strlength);
    auto& variables = Variables();
    // Looked up before the switch, because a set must know whether the name existed before it
    // creates it.
    auto found = variables.find(name);
    block->shvret = RXSHV_OK;
    switch (block->shvcode) {
      case RXSHV_SET:
        if (found == variables.end()) block->shvret = RXSHV_NEWV;
        variables[name].assign(block->shvvalue.strptr ? block->shvvalue.strptr : "", block->shvvalue.strlength);
        break;
      case RXSHV_FETCH: {
        if (found == variables.end()) {
          block->shvret = RXSHV_NEWV;
          break;
        }
        const std::string& value = found->second;
        // Without a buffer the block gets one of exactly the value's size, so the copy below is
        // whole; the caller then owns it.
        if (!block->shvvalue.strptr) {
          block->shvvalue.strptr = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(value.size())));
          block->shvvalue.strlength = static_cast<ULONG>(value.size());
        }
        // A 10-byte value in a 4-byte buffer copies 4 bytes, sets shvvaluelen to 4 and reports
        // RXSHV_TRUNC.
        ULONG copied =
            value.size() < block->shvvalue.strlength ? static_cast<ULONG>(value.size()) : block->shvvalue.strlength;
        if (copied) std::memcpy(block->shvvalue.strptr, value.data(), copied);
        block->shvvaluelen = copied;
        if (copied < value.size()) block->shvret = RXSHV_TRUNC;
        break;
      }
      case RXSHV_DROPV:
        if (found == variables.end())
          block->shvret = RXSHV_NEWV;
        else
          variables.erase(found);
        break;
      default: block->shvret = RXSHV_BADF; break;
    }
    // Codes are bits: one new variable (1) and one truncated fetch (4) in a chain return 5.
    all |= block->shvret;
  }
  return all;
}

}  // extern "C"
