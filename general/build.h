// The facts that differ between builds, in one place: each build links one
// BuildInfo (prefix, word, program name) naming one Backend, the back-end's
// descriptor (the database engine's facts, its function list and the
// operations the core needs from it).
#pragma once

#include "../common/getopt.h"
#include "../common/rxpack/state.h"
#include "datatype.h"

#include <cstddef>
#include <span>

struct DbConnection;

// How a function row's names are formed from the build's prefix and word.
enum class NameForm {
  kPrefixed,   // REXX name prefix+name, entry point word+suffix
  kLoadFuncs,  // REXX name prefix+name, entry point prefix+suffix
  kFixed,      // both exactly as written in the row
};

// One row of a back-end's function table, before the build's names are applied.
struct FunctionRow {
  const char* name;
  RexxFunctionHandler* handler;
  const char* entrySuffix;
  int flag;
  NameForm form = NameForm::kPrefixed;
};

struct SettingRow;

struct Backend {
  const char* versionName;        // in the usage and VERSION texts
  const char* dbmsName;           // DBMSNAME
  const char* sourceName;         // in detailed messages of errors the core raises for the back-end
  std::size_t identifierLimit;    // names hold at most identifierLimit - 1 characters
  int standardPlacemarkers;       // default of STANDARDPLACEMARKERS
  int supportsPlacemarkers;       // SUPPORTSPLACEMARKERS
  bool computesTransactionSupport;  // SUPPORTSTRANSACTIONS goes through the settings lookup
  bool placemarkerStepsShowValue;   // the lookup traces the placemarker steps with their value
  std::span<const char* const> describeAttributes;
  std::span<const DatatypeRow> datatypes;
  std::span<const FunctionRow> functions;  // every function, in table order: the one list of them
  std::span<const SettingRow> settings;    // its own package settings, numbered from kFirstBackendSetting
  // Called after SQLVARIABLE changed one of the back-end's own settings.
  void (*settingChanged)(PackageState* state, int number) noexcept;
  OptionParser parseOption;
  int (*supportsThreads)() noexcept;                          // SUPPORTSTHREADS
  const char* (*dbmsVersion)(const DbConnection* connection) noexcept;  // DBMSVERSION
  // Releases a connection with its statements; 0 or the first failing status.
  int (*releaseConnection)(PackageState* state, DbConnection* connection) noexcept;
  void (*endThread)() noexcept;   // run at termination; nullptr when the engine needs nothing
};

struct BuildInfo {
  const char* prefix;        // of every function name, the status stem and the defaults
  const char* word;          // of the entry-point names
  const char* programName;
  const Backend& backend;
};

// Defined once per build in its build_<name>.cpp, which the program, the
// package library and the tool that writes the library's entry points link.
extern const BuildInfo kBuild;

// Fixed texts of the version line; the platform in it is the system's name
// (platform::SystemName). The version is the CMake project's.
extern const char kPackageVersion[];
inline constexpr const char* kPackageDate = "6 Sep 2006";
