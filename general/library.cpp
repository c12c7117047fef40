// The package as a shared library that any Regina script loads with
//   call RxFuncAdd 'LITELoadFuncs', 'sorvik', 'LITELoadFuncs'; call LITELoadFuncs
// Compiled once per package library with PACKAGE_PREFIX (LITE, SQL, MY),
// PACKAGE_WORD (Sorvik, Dabrel, Tamvor) and INSERT_ID_WORD (the word of the
// insert-id entry point): it exports every entry point of the function table
// and the library's own load function.
#include "../common/rxpack/registration.h"
#include "../common/rxpack/results.h"
#include "../common/rxpack/trace.h"
#include "build.h"
#include "package.h"

#include <cstdlib>
#include <cstring>

#if !defined(PACKAGE_PREFIX) || !defined(PACKAGE_WORD) || !defined(INSERT_ID_WORD)
#error "a package library is compiled with PACKAGE_PREFIX, PACKAGE_WORD and INSERT_ID_WORD"
#endif

namespace {

// The table's rows, in the order every back-end keeps them.
enum Row : std::size_t {
  kConnect, kDisconnect, kDefault, kCommit, kRollback, kCommand, kPrepare, kDispose, kExecute, kOpen, kClose,
  kFetch, kGetData, kVariable, kGetInfo, kDescribe, kDataSources, kTables, kColumns, kDropFuncs, kLoadFuncs,
  kGetInsertId, kRowCount
};

APIRET Call(Row row, PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result) {
  return kBuild.backend.functions[row].handler(name, argc, argv, queue, result);
}

// Ends the package of the thread that ends the process (or unloads the
// library), as the front-end's termination does: every connection released,
// SQLite handles closed, MySQL connections closed without COMMIT.
void TerminateAtExit() {
  if (PackageState* state = GetThreadPackageState())
    TermRxPackage(state, TerminateDabrel, BuildFunctionTable(), kBuild.programName, 0);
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
    StartRxPackage(state, InitDabrel, &rc);
    if (rc != 0) return nullptr;
    static const bool registered = std::atexit(TerminateAtExit) == 0;
    (void)registered;
  }
  return state;
}

}  // namespace

static_assert(kRowCount == 22, "the package has 22 functions");

#define PASTE2(a, b) a##b
#define PASTE(a, b) PASTE2(a, b)
#define ENTRY(word, suffix, row)                                                                           \
  extern "C" [[gnu::visibility("default")]] APIRET APIENTRY PASTE(word, suffix)(                           \
      PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result) {                               \
    return Call(row, name, argc, argv, queue, result);                                                     \
  }

ENTRY(PACKAGE_WORD, Connect, kConnect)
ENTRY(PACKAGE_WORD, Disconnect, kDisconnect)
ENTRY(PACKAGE_WORD, Default, kDefault)
ENTRY(PACKAGE_WORD, Commit, kCommit)
ENTRY(PACKAGE_WORD, Rollback, kRollback)
ENTRY(PACKAGE_WORD, Command, kCommand)
ENTRY(PACKAGE_WORD, Prepare, kPrepare)
ENTRY(PACKAGE_WORD, Dispose, kDispose)
ENTRY(PACKAGE_WORD, Execute, kExecute)
ENTRY(PACKAGE_WORD, Open, kOpen)
ENTRY(PACKAGE_WORD, Close, kClose)
ENTRY(PACKAGE_WORD, Fetch, kFetch)
ENTRY(PACKAGE_WORD, GetData, kGetData)
ENTRY(PACKAGE_WORD, Variable, kVariable)
ENTRY(PACKAGE_WORD, GetInfo, kGetInfo)
ENTRY(PACKAGE_WORD, Describe, kDescribe)
ENTRY(PACKAGE_WORD, DataSources, kDataSources)
ENTRY(PACKAGE_WORD, Tables, kTables)
ENTRY(PACKAGE_WORD, Columns, kColumns)
ENTRY(PACKAGE_WORD, DropFuncs, kDropFuncs)
ENTRY(INSERT_ID_WORD, GetInsertId, kGetInsertId)

// PREFIXLoadFuncs(): in a library, loading is real work: the calling thread's
// package is started when it has none, and every function of the table but
// this one is registered under its entry point in this library.
extern "C" [[gnu::visibility("default")]] APIRET APIENTRY PASTE(PACKAGE_PREFIX, LoadFuncs)(PCSZ, ULONG, PRXSTRING,
                                                                                          PCSZ, PRXSTRING result) {
  PackageState* state = StartedState();
  if (!state) return 1;
  for (const PackageFunction* row = BuildFunctionTable(); row->entryPoint; ++row) {
    if (row->flag != 1) continue;
    APIRET rc = RexxRegisterFunctionDll(row->rexxName, kBuild.programName, row->entryPoint);
    TraceInternal(state, "RegisterRxFunctions", "%s-%d: Registered (DLL) %s with rc = %d", "general/library",
                  __LINE__, row->rexxName, static_cast<int>(rc));
  }
  return static_cast<APIRET>(RxReturnNumber(state, result, 0));
}
