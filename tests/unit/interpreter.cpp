/*
 * Runs a test's code inside a live REXX script and gives it direct access to that script's
 * variables. RunScript parks the body in gBody and starts the interpreter, whose calls of UNITBODY
 * come back through UnitBody. ScriptVariable and SetScriptVariable use the variable pool, so they
 * belong inside such a body. Pool calls pass through a link-time wrapper, which logs them while a
 * PoolRequests has its vector in gRequests. Both pointers are unlocked globals: run one script and
 * keep one recorder at a time.
 */
#include "interpreter.h"

#include "package.h"
#include "rxpack/trace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <utility>

#include <unistd.h>

namespace {

const std::function<void()>* gBody = nullptr;
std::vector<std::string>* gRequests = nullptr;  // while a PoolRequests lives

APIRET APIENTRY UnitBody(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  if (gBody) (*gBody)();
  result->strptr[0] = '0';
  result->strlength = 1;
  return 0;
}

}  // namespace

// NOLINTNEXTLINE(bugprone-reserved-identifier): the names the linker's --wrap gives
extern "C" APIRET APIENTRY __real_RexxVariablePool(PSHVBLOCK request);
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" APIRET APIENTRY __wrap_RexxVariablePool(PSHVBLOCK request) {
  if (gRequests) {
    std::string text;
    for (PSHVBLOCK block = request; block; block = block->shvnext) {
      static const char* const kCodes[] = {"SET", "FETCH", "DROPV"};
      if (!text.empty()) text += '+';
      // RXSHV_SET, RXSHV_FETCH and RXSHV_DROPV are 0, 1 and 2 and index the table; the bound keeps
      // other codes from reading past it.
      text += block->shvcode < 3 ? kCodes[block->shvcode] : "?";
      text += ' ' + std::string(block->shvname.strptr, block->shvname.strlength);
    }
    gRequests->push_back(text);
  }
  return __real_RexxVariablePool(request);
}

PoolRequests::PoolRequests() { gRequests = &requests_; }
PoolRequests::~PoolRequests() { gRequests = nullptr; }
std::vector<std::string> PoolRequests::Take() { return std::exchange(requests_, {}); }

PackageState* FreshState() {
  if (PackageState* old = GetThreadPackageState()) old->runFlags = 0;
  DestroyThreadPackageState();
  PackageState* state = CreateThreadPackageState(kPackageDataType);
  state->traceFileName = "stderr";
  state->traceStream = stderr;
  std::strcpy(state->constantPrefix, "!");
  return state;
}

long RunScript(const std::string& source, const std::function<void()>& body, short* returnCode) {
  // Static because the name stays registered for the process: registering it again would return
  // 10, not RXFUNC_OK.
  static const bool registered = RexxRegisterFunctionExe("UNITBODY", UnitBody) == RXFUNC_OK;
  EXPECT_TRUE(registered);
  std::string text = source;
  RXSTRING instore[2] = {{static_cast<ULONG>(text.size()), text.data()}, {0, nullptr}};
  short rc = 0;
  char buffer[256];
  RXSTRING result{sizeof buffer, buffer};
  gBody = &body;
  APIRET started = RexxStart(0, nullptr, "unit", instore, nullptr, RXCOMMAND, nullptr, &rc, &result);
  gBody = nullptr;
  if (instore[1].strptr) RexxFreeMemory(instore[1].strptr);
  // The interpreter replaces the buffer when a result does not fit; only such a replacement is
  // ours to free.
  if (result.strptr && result.strptr != buffer) RexxFreeMemory(result.strptr);
  if (returnCode) *returnCode = rc;
  return static_cast<LONG>(started);
}

std::string ScriptVariable(const std::string& name) {
  // Zeroed, so the value pointer starts null and the pool allocates the value itself, to be
  // released with RexxFreeMemory.
  SHVBLOCK block{};
  block.shvcode = RXSHV_FETCH;
  block.shvname = {static_cast<ULONG>(name.size()), const_cast<char*>(name.data())};
  block.shvnamelen = block.shvname.strlength;
  RexxVariablePool(&block);
  if (block.shvret != RXSHV_OK) {
    if (block.shvvalue.strptr) RexxFreeMemory(block.shvvalue.strptr);
    return "<unset>";
  }
  std::string value(block.shvvalue.strptr, block.shvvaluelen);
  RexxFreeMemory(block.shvvalue.strptr);
  return value;
}

void SetScriptVariable(const std::string& name, const std::string& value) {
  SHVBLOCK block{};
  block.shvcode = RXSHV_SET;
  block.shvname = {static_cast<ULONG>(name.size()), const_cast<char*>(name.data())};
  block.shvnamelen = block.shvname.strlength;
  block.shvvalue = {static_cast<ULONG>(value.size()), const_cast<char*>(value.data())};
  block.shvvaluelen = block.shvvalue.strlength;
  RexxVariablePool(&block);
}

TraceCapture::TraceCapture(PackageState* state) : state_(state), file_(std::tmpfile()), previous_(state->traceStream) {
  state_->traceStream = file_;
}

TraceCapture::~TraceCapture() {
  // Put back only if the stream is still ours, so a redirection made in the meantime survives.
  if (state_->traceStream == file_) state_->traceStream = previous_;
  std::fclose(file_);
}

std::string TraceCapture::Take() {
  std::fflush(file_);
  std::string text;
  std::rewind(file_);
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) text.append(chunk, n);
  // Without this rewind, the next write after truncation would land at the old offset, behind a
  // gap of NUL bytes.
  std::rewind(file_);
  if (ftruncate(fileno(file_), 0) != 0) ADD_FAILURE() << "cannot empty the trace file";
  return Normalised(text);
}

std::string Normalised(std::string text) {
  text = std::regex_replace(text, std::regex("from thread [0-9]+"), "from thread N");
  text = std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "PTR");
  return text;
}
