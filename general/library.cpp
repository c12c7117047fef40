#include "library.h"

#include "build.h"
#include "common/rxpack/registration.h"
#include "common/rxpack/results.h"
#include "common/rxpack/trace.h"
#include "package.h"

#include <cstdlib>
#include <cstring>

namespace {

// Ends the package of the thread that ends the process (or unloads the
// library), as the front-end's termination does: every connection released,
// SQLite handles closed, MySQL connections closed without COMMIT.
void TerminateAtExit() {
  if (PackageState* state = GetThreadPackageState())
    TermRxPackage(state, TerminatePackage, BuildFunctionTable(), kBuild.programName, 0);
}

// The calling thread's package, started as the front-end starts it: trace to
// standard error, constant prefix "!", DABREL_DEBUG read. A package that was
// unloaded (DROPFUNCS) starts again.
PackageState* StartedState() {
  PackageState* state = GetThreadPackageState();
  const bool fresh = !state;
  if (fresh) {
    state = CreateThreadPackageState(kPackageDataType);
    if (!state) return nullptr;
    state->traceFileName = "stderr";
    state->traceStream = stderr;
    std::strcpy(state->constantPrefix, "!");
  }
  if (fresh || state->terminated) {
    int rc = 0;
    StartRxPackage(state, InitPackage, &rc);
    if (rc != 0) return nullptr;
    static const bool registered = std::atexit(TerminateAtExit) == 0;
    (void)registered;
  }
  return state;
}

}  // namespace

APIRET CallPackageFunction(std::size_t row, PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue,
                           PRXSTRING result) noexcept {
  return kBuild.backend.functions[row].handler(name, argc, argv, queue, result);
}

APIRET LoadPackageLibrary(PRXSTRING result) noexcept {
  PackageState* state = StartedState();
  if (!state) return 1;
  for (const PackageFunction* row = BuildFunctionTable(); row->entryPoint; ++row) {
    if (row->flag != 1) continue;
    APIRET rc = RexxRegisterFunctionDll(row->rexxName, kBuild.programName, row->entryPoint);
    TraceInternal(state, "RegisterRxFunctions", "%s-%d: Registered (DLL) %s with rc = %d", "general/library", __LINE__,
                  row->rexxName, static_cast<int>(rc));
  }
  return static_cast<APIRET>(RxReturnNumber(state, result, 0));
}
