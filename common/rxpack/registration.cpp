#include "registration.h"

#include "trace.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSourceName = "common/rxpack";

// The exit status of a command the shell ran: its exit code, 128 plus the
// signal that ended it, or -1 when no shell could be started.
int CommandStatus(int status) {
  if (status == -1) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int RegisterRxFunctions(PackageState* state, const PackageFunction* table, const char*) noexcept {
  TraceInternal(state, "RegisterRxFunctions", nullptr);
  for (const PackageFunction* row = table; row->entryPoint; ++row) {
    APIRET rc = RexxRegisterFunctionExe(row->rexxName, row->handler);
    TraceInternal(state, "RegisterRxFunctions", "%s-%d: Registered (EXE) %s with rc = %d", kSourceName, __LINE__,
                  row->rexxName, static_cast<int>(rc));
    if (rc != RXFUNC_OK && rc != RXFUNC_DEFINED && rc != RXFUNC_NOTREG) return 1;
  }
  return 0;
}

int DeregisterRxFunctions(PackageState* state, const PackageFunction* table, int report) noexcept {
  TraceInternal(state, "DeregisterRxFunctions", "%d", report);
  for (const PackageFunction* row = table; row->entryPoint; ++row) {
    APIRET rc = RexxDeregisterFunction(row->rexxName);
    if (report) std::fprintf(stderr, "Deregistering...%s - %d\n", row->rexxName, static_cast<int>(rc));
  }
  return 0;
}

int QueryRxFunction(PackageState* state, const char* name) noexcept {
  TraceInternal(state, "QueryRxFunction", "%s", name);
  return RexxQueryFunction(name) == 0 ? 1 : 0;
}

int RegisterRxSubcom(PackageState* state, RexxSubcomHandler* handler) noexcept {
  TraceInternal(state, "RegisterRxSubcom", nullptr);
  if (!handler) handler = SystemCommandHandler;
  return RexxRegisterSubcomExe(kEnvironmentName, handler, nullptr) != 0 ? 1 : 0;
}

int RegisterRxInit(PackageState* state, RexxExitHandler* handler, const char* exitName) noexcept {
  TraceInternal(state, "RegisterRxInit", "Name: %s Addr: %ld", exitName,
                static_cast<long>(reinterpret_cast<intptr_t>(handler)));
  APIRET rc = handler ? RexxRegisterExitExe(exitName, handler, nullptr) : 0;
  TraceInternal(state, "RegisterRxInit", "returning %d", static_cast<int>(rc));
  return rc != 0 ? 1 : 0;
}

APIRET APIENTRY SystemCommandHandler(PRXSTRING command, PUSHORT flags, PRXSTRING result) {
  PackageState* state = GetThreadPackageState();
  char* buffer = state ? static_cast<char*>(state->allocate(state, command->strlength + 1)) : nullptr;
  if (!buffer) {
    *flags = RXSUBCOM_ERROR;
    std::memcpy(result->strptr, "1002", 4);
    result->strlength = 4;
    return 0;
  }
  if (command->strlength) std::memcpy(buffer, command->strptr, command->strlength);
  buffer[command->strlength] = '\0';
  std::fflush(nullptr);  // the command's output must follow what the script wrote so far
  int rc = CommandStatus(std::system(buffer));
  state->release(state, buffer);
  *flags = rc < 0 ? RXSUBCOM_ERROR : RXSUBCOM_OK;
  result->strlength = static_cast<ULONG>(std::snprintf(result->strptr, RXAUTOBUFLEN, "%d", rc));
  return 0;
}

LONG APIENTRY InitExitHandler(LONG, LONG, PEXIT) { return RXEXIT_HANDLED; }
