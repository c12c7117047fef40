// The SQL package's per-thread record, its initialiser and terminator, and the
// load and unload functions.
#pragma once

#include "common/rxpack/registration.h"
#include "registry.h"
#include "settings.h"
#include "status_record.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct PackageData {
  std::unique_ptr<DbEnvironment> environment;  // none until the first connect
  SettingList settings;                        // the package-scoped settings

  StatusRecord status;  // what the status stem shows

  // Setting values.
  int rowLimit = 0;
  int longLimit = 0;
  int saveSql = 0;
  int autoCommit = 0;
  int ignoreTruncate = 0;
  int standardPlacemarkers = 0;
  int supportsTransactions = 0;
  int supportsPlacemarkers = 0;
  int supportsDmlRowcount = 0;
  int supportsSqlGetData = 0;
  int supportsThreads = 0;
  std::array<int, kBackendSettingSlots> backendSettings{};     // the back-end's own settings, by number
  std::array<std::string, kBackendSettingSlots> backendTexts;  // the same for its text settings
  std::string nullStringOut;
  std::string nullStringIn;
  std::string debugFile;
  std::string version;
  std::string dbmsName;
  std::string dbmsVersion;

  std::string nameBuffer;  // scratch for composing variable names
  std::string lookupName;  // scratch for names looked up in the registry

  // The package setting SQLVARIABLE found last and the argument text that
  // named it: a script reads the same setting again and again. Forgotten
  // whenever the settings list is installed or released.
  struct {
    std::string text;
    SqlVariable* node = nullptr;  // nullptr: nothing remembered
  } lastSetting;

  // The statement found last and the argument text that named it: a cursor
  // fetched row by row names the same statement on every call.
  struct {
    std::string text;
    DbStatement* statement = nullptr;
    unsigned registryChanges = 0;
  } lastLookup;
};

inline PackageData& Data(PackageState* state) { return *static_cast<PackageData*>(state->packageData); }

// The value of one of the back-end's own integer settings.
inline int& BackendSetting(PackageData& data, int number) {
  return data.backendSettings[static_cast<std::size_t>(number - kFirstBackendSetting)];
}
inline int& BackendSetting(PackageState* state, int number) { return BackendSetting(Data(state), number); }
// The value of one of the back-end's own text settings.
inline std::string& BackendTextSetting(PackageData& data, int number) {
  return data.backendTexts[static_cast<std::size_t>(number - kFirstBackendSetting)];
}
inline std::string& BackendTextSetting(PackageState* state, int number) {
  return BackendTextSetting(Data(state), number);
}

extern const PackageDataType kPackageDataType;

// The package's initialiser, for every build: the status record set to show
// nothing written yet, the package settings installed. 0, or -10 when memory
// runs out. Traced under its old name, "InitDabrel".
int InitPackage(PackageState* state) noexcept;
// The package's terminator: every connection released, then (when all went
// well) the package settings and the engine's thread state. 0, or the last
// failing status of a connection's release. Traced as "TerminateDabrel".
int TerminatePackage(PackageState* state) noexcept;
// A new, empty registry for the package. Throws std::bad_alloc.
DbEnvironment& AllocateDbEnvironment(PackageState* state);
int ReleaseDbEnvironment(PackageState* state) noexcept;

// The build's function table with its names applied, ending with an all-zero row.
const PackageFunction* BuildFunctionTable() noexcept;

// The name of an object the package makes for itself (a savepoint, a server
// cursor, the data a load sends): the program's name, the joint and what the
// object is for, "pelmar_rows" in pelmar. Throws std::bad_alloc.
std::string PackageObjectName(std::string_view what, char joint = '_');

// SQLLOADFUNCS(...)
APIRET APIENTRY DbLoadFuncsFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLDROPFUNCS(['UNLOAD'])
APIRET APIENTRY DbDropFuncsFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLGETDATA(...): does nothing in either back-end
APIRET APIENTRY DbGetDataFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
