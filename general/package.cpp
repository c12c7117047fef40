/*
 * Keeps the package's per-thread record through its life and supplies the tables the runtime and
 * front-end start from. The runtime builds the record in its own block, InitPackage installs the
 * settings, and TerminatePackage releases the connections first and the settings after them. The
 * connection registry is made separately by AllocateDbEnvironment and dropped by
 * ReleaseDbEnvironment, which both termination and the record's destruction use. The function
 * table is composed once from the build's names and shared by registration, termination and the
 * front-end.
 */
#include "package.h"

#include "build.h"
#include "common/frontend.h"
#include "common/platform.h"
#include "common/rxpack/bytes.h"
#include "common/rxpack/results.h"
#include "common/rxpack/trace.h"
#include "frame.h"
#include "status.h"

#include <climits>
#include <new>
#include <string>
#include <vector>

#ifndef DABREL_VERSION
#error "the core is compiled with DABREL_VERSION, the project's version"
#endif
const char kPackageVersion[] = DABREL_VERSION;

namespace {

void ConstructPackageData(void* block) noexcept {
  auto* data = new (block) PackageData;  // NOLINT(cppcoreguidelines-owning-memory): the runtime owns the block
  StartStatus(data->status);             // made again, and checked, as the package starts
}

void DestroyPackageData(PackageState* state, void* block) noexcept {
  auto* data = static_cast<PackageData*>(block);
  // TerminatePackage normally leaves no environment here. One that remains must be released before
  // the destructor runs, because ReleaseDbEnvironment reaches this record through the state.
  if (data->environment) ReleaseDbEnvironment(state);
  data->~PackageData();
}

// The function table with the build's names, made once.
struct FunctionTable {
  // The rows hold bare pointers into these strings, so the vector must not grow or change once the
  // rows are made.
  std::vector<std::string> names;  // REXX name and entry point of every row, in pairs
  std::vector<PackageFunction> rows;

  FunctionTable() {
    const std::string prefix = kBuild.prefix;
    const std::string word = kBuild.word;
    // The prefix and the word fall back separately, so a build may override just one of them for
    // its kOneName rows.
    const std::string oneNamePrefix = kBuild.oneName.prefix ? kBuild.oneName.prefix : prefix;
    const std::string oneNameWord = kBuild.oneName.word ? kBuild.oneName.word : word;
    const auto& source = kBuild.backend.functions;
    names.reserve(2 * source.size());
    for (const FunctionRow& row : source) {
      switch (row.form) {
        case NameForm::kPrefixed:
          names.push_back(prefix + row.name);
          names.push_back(word + row.entrySuffix);
          break;
        case NameForm::kLoadFuncs:
          // Both names take the prefix here, not the word: with prefix LITE, the LOADFUNCS row
          // gives LITELOADFUNCS and the entry point LITELoadFuncs.
          names.push_back(prefix + row.name);
          names.push_back(prefix + row.entrySuffix);
          break;
        case NameForm::kOneName:
          names.push_back(oneNamePrefix + row.name);
          names.push_back(oneNameWord + row.entrySuffix);
          break;
      }
    }
    // A second pass, run only when every name is in place. Row i takes names 2i and 2i + 1, so row
    // 3 uses 6 and 7; a form that pushed any other number of names would shift all later rows.
    for (std::size_t i = 0; i < source.size(); ++i)
      rows.push_back({names[2 * i].c_str(), source[i].handler, names[2 * i + 1].c_str(), source[i].flag});
    // Loops over the table stop at the null entry point of this row.
    rows.push_back({nullptr, nullptr, nullptr, 0});
  }
};

}  // namespace

const PackageDataType kPackageDataType{sizeof(PackageData), ConstructPackageData, DestroyPackageData};

const PackageFunction* BuildFunctionTable() noexcept {
  // Built on the first call and kept until the process ends, so callers may hold the pointer and
  // the names in it.
  static const FunctionTable table;
  return table.rows.data();
}

std::string PackageObjectName(std::string_view what, char joint) {
  std::string name = kBuild.programName;
  name += joint;
  name += what;
  return name;
}

int InitPackage(PackageState* state) noexcept {
  if (!StartStatus(Data(state).status)) return -errors::kOutOfMemory.number;
  // The settings get their initial values from GetSqlVariableValue as they are
  // installed: the package's below, a connection's when it opens.
  TraceInternal(state, "InitDabrel", nullptr);
  TraceInternal(state, "InstallSQLVariables", nullptr);
  return InstallPackageSettings(state);
}

DbEnvironment& AllocateDbEnvironment(PackageState* state) {
  TraceInternal(state, "AllocateDbEnvironment", nullptr);
  PackageData& data = Data(state);
  // Replacing an environment destroys the old registry without calling releaseConnection for its
  // connections, so release it first.
  data.environment = std::make_unique<DbEnvironment>();
  return *data.environment;
}

// With no environment it returns 0, so a repeated call is harmless.
int ReleaseDbEnvironment(PackageState* state) noexcept {
  TraceInternal(state, "ReleaseDbEnvironment", nullptr);
  PackageData& data = Data(state);
  DbEnvironment* env = data.environment.get();
  if (!env) return 0;
  int status = 0;
  // The count ends the scan as soon as the last connection is gone, sparing the remaining buckets.
  for (unsigned bucket = 0; bucket < kConnectionBuckets && env->connectionCount != 0; ++bucket) {
    for (RegistryNode* node = RegistryFirst(bucket, env->connections); node && env->connectionCount != 0;) {
      // Read before the release, after which the node can no longer be relied on.
      RegistryNode* next = RegistryNext(node);
      // A failure does not stop the loop: the remaining connections are still released, and the
      // last non-zero status is the one returned.
      if (int rc = kBuild.backend.releaseConnection(state, *static_cast<DbConnection*>(node))) status = rc;
      node = next;
    }
  }
  // The registry goes even when a release failed, so a later call finds nothing to retry.
  data.environment.reset();
  return status;
}

int TerminatePackage(PackageState* state) noexcept {
  EnterRxFunction(state, "TerminateDabrel", 0, nullptr);
  int status = ReleaseDbEnvironment(state);
  EndStopWatch();
  // After a failed release the settings and the back-end's thread state stay as they are, and the
  // status goes back to the caller.
  if (status == 0) {
    ReleasePackageSettings(state);
    if (kBuild.backend.endThread) kBuild.backend.endThread();
  }
  return static_cast<int>(LeaveRxFunction(state, "TerminateDabrel", status));
}

APIRET APIENTRY DbLoadFuncsFunction(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  return static_cast<APIRET>(RxReturnNumber(GetThreadPackageState(), result, 0));
}

APIRET APIENTRY DbDropFuncsFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(
      name, argc, argv, result, {.maximum = 1, .clear = ClearOrder::kNever}, [](const SqlCall& call) -> APIRET {
        // The length must be exactly 6 and case is ignored: "unload" counts, while "UNLOAD" with a
        // trailing blank is treated like no argument. The length test also keeps the comparison
        // within the string.
        const bool unload = call.argc >= 1 && call.argv[0].strptr && call.argv[0].strlength == 6 &&
                            CompareNoCase(call.argv[0].strptr, "UNLOAD", 6) == 0;
        TermRxPackage(call.state, TerminatePackage, BuildFunctionTable(), kBuild.programName, unload ? 1 : 0);
        // No exit trace line: the package is gone.
        return static_cast<APIRET>(RxReturnNumber(nullptr, call.result, 0));
      });
}

APIRET APIENTRY DbGetDataFunction(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  return static_cast<APIRET>(RxReturnNumber(GetThreadPackageState(), result, 0));
}

// What the front-end program needs from the package.
const FrontEndInfo& GetFrontEndInfo() {
  // Filled on the first call; the caller gets a reference to this one object.
  static const FrontEndInfo info{
      kBuild.programName,         kPackageVersion,           kPackageDate, platform::SystemName(),
      kBuild.backend.versionName, kBuild.backend.parseOption};
  return info;
}
const PackageDataType& GetPackageDataType() { return kPackageDataType; }
const PackageFunction* GetFunctionTable() { return BuildFunctionTable(); }
// The package offers no subcommand handler.
RexxSubcomHandler* GetSubcomHandler() { return nullptr; }
RexxExitHandler* GetInitExitHandler() { return InitExitHandler; }
PackageInitializer GetPackageInitializer() { return InitPackage; }
PackageTerminator GetPackageTerminator() { return TerminatePackage; }
