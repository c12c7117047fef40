// The facts that differ between builds, in one place: each build links one
// BuildInfo (prefix, word, program name) naming one Backend, the back-end's
// descriptor (the database engine's facts, its function list and the
// operations the core needs from it).
#pragma once

#include "common/getopt.h"
#include "common/rxpack/state.h"
#include "datatype.h"

#include <cstddef>
#include <memory>
#include <span>

struct DbConnection;
struct DbStatement;

// How a function row's names are formed from the build's prefix and word.
enum class NameForm {
  kPrefixed,   // REXX name prefix+name, entry point word+suffix
  kLoadFuncs,  // REXX name prefix+name, entry point prefix+suffix
  kOneName,    // alike in every build of the back-end: as kPrefixed, with
               // the prefix and word of BuildInfo::oneName
};

// One row of a back-end's function table, before the build's names are applied.
struct FunctionRow {
  const char* name;
  RexxFunctionHandler* handler;
  const char* entrySuffix;
  int flag;
  NameForm form = NameForm::kPrefixed;
};

struct ErrorText;
struct SettingRow;
struct SqlCall;

struct Backend {
  // The engine's facts.
  const char* versionName;  // in the usage and VERSION texts
  const char* dbmsName;     // DBMSNAME
  const char* sourceName;   // in detailed messages of errors the core raises for the back-end
  // In detailed messages of error 21 of DISCONNECT and DEFAULT: the core's
  // name in the SQLite build, the back-end's in the others.
  const char* connectionLookupSource;
  int standardPlacemarkers;         // default of STANDARDPLACEMARKERS
  int supportsPlacemarkers;         // SUPPORTSPLACEMARKERS
  bool computesTransactionSupport;  // SUPPORTSTRANSACTIONS goes through the settings lookup
  bool placemarkerStepsShowValue;   // the lookup traces the placemarker steps with their value
  bool notices = false;             // the status stem has NOTICE.0: the server sends notices
  // The refusal of bind values marked by name (STANDARDPLACEMARKERS 0) by an
  // engine that reads only placemarkers of its own; nullptr where it reads names.
  const ErrorText* namedPlacemarkersRefused = nullptr;
  OptionParser parseOption;                                             // of the program's command line
  int (*supportsThreads)() noexcept;                                    // SUPPORTSTHREADS
  const char* (*dbmsVersion)(const DbConnection* connection) noexcept;  // DBMSVERSION

  // Its tables.
  std::span<const char* const> describeAttributes;
  std::span<const DatatypeRow> datatypes;
  std::span<const FunctionRow> functions;  // every function, in table order: the one list of them
  std::span<const SettingRow> settings;    // its own package settings, numbered from kFirstBackendSetting
  // Its own connection information, after the core's rows, numbered from
  // kFirstBackendConnectionSetting.
  std::span<const SettingRow> connectionSettings = {};

  // What the core's functions and the package's end need of the engine.
  // Releases a registered connection with its statements
  // (ReleaseRegisteredConnection and what the back-end does besides); 0 or
  // the first failing status.
  int (*releaseConnection)(PackageState* state, DbConnection& connection) noexcept;
  // Releases a statement record that is in no table; 0 or a failing status.
  int (*releaseStatement)(PackageState* state, std::unique_ptr<DbStatement> statement) noexcept;
  // SQLCLOSE's work on a named statement: its rows go.
  void (*closeStatement)(PackageState* state, DbStatement& statement) noexcept;
  // The three below run in the handler frame and may throw std::bad_alloc.
  // COMMIT (commit true) or ROLLBACK on the connection: the function's
  // value, 0, -1 after a database error, or 1 after a warning.
  int (*endTransaction)(PackageState* state, DbConnection& connection, bool commit);
  // SQLEXECUTE's work (open false) and SQLOPEN's.
  APIRET (*runStatement)(const SqlCall& call, bool open);
  // Run when SQLDEFAULT made the connection current; 0, or -1 after a
  // database error. nullptr when the engine needs nothing.
  int (*connectionSelected)(PackageState* state, DbConnection& connection) = nullptr;
  // Called after SQLVARIABLE changed one of the back-end's own settings; nullptr for none.
  void (*settingChanged)(PackageState* state, int number) noexcept = nullptr;
  void (*endThread)() noexcept = nullptr;  // run at termination; nullptr when the engine needs nothing
  // Stopping a call that waits on a server (general/cancel.h). In the stop
  // handler, with async-signal-safe calls only: asks the server to cancel
  // the work that the handle's connection waits for; false when it cannot,
  // so that the connection is given up at once. nullptr: it never can.
  bool (*cancelInHandler)(void* handle) noexcept = nullptr;
  // Back in the call, after the stop handler gave up the handle's
  // connection: ends what the server may still run for it. nullptr: nothing.
  void (*endCancelledWork)(void* handle) noexcept = nullptr;
};

// A build's prefix and word, as the names of a row of NameForm::kOneName take them.
struct BuildNames {
  const char* prefix = nullptr;
  const char* word = nullptr;
};

struct BuildInfo {
  const char* prefix;       // of every function name, the status stem and the defaults
  const char* word;         // of the entry-point names
  const char* programName;  // also of the objects the package makes for itself (PackageObjectName)
  const Backend& backend;
  // Those of the back-end's build whose names its rows of NameForm::kOneName
  // take in every build; none: this build's own.
  BuildNames oneName = {};
};

// Defined once per build in its build_<name>.cpp, which the program, the
// package library and the tool that writes the library's entry points link.
extern const BuildInfo kBuild;

// Fixed texts of the version line; the platform in it is the system's name
// (platform::SystemName). The version is the CMake project's.
extern const char kPackageVersion[];
inline constexpr const char* kPackageDate = "6 Sep 2006";
