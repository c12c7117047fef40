// Package settings (SQLVARIABLE) and connection information (SQLGETINFO), held
// in lists of SqlVariable nodes built from one static table.
#pragma once

#include "../common/rxpack/state.h"
#include "datatype.h"

#include <string>
#include <vector>

struct DbConnection;

enum SettingType : char {
  kSettingInteger = 0,
  kSettingString = 1,
  kSettingStringList = 2,
  kSettingBoolean = 3,
  kSettingDatatypeList = 4,
};

enum SettingStorage : int {
  kStorageDynamic = 1,  // the node owns its value
  kStorageStatic = 2,   // the value lives in the package's per-thread record
};

// Setting numbers; each selects an initial value and its handling.
enum SettingNumber : int {
  kNullStringIn = 1,
  kNullStringOut = 2,
  kVersion = 3,
  kSupportsTransactions = 4,
  kSupportsSqlGetData = 5,
  kDescribeColumns = 6,
  kDatatypes = 7,
  kDbmsName = 8,
  kDbmsVersion = 9,
  kDebug = 10,
  kDebugFile = 11,
  kRowLimit = 12,
  kLongLimit = 13,
  kSaveSql = 14,
  kAutoCommit = 15,
  kIgnoreTruncate = 16,
  kStandardPlacemarkers = 17,
  kSupportsDmlRowcount = 18,
  kSupportsPlacemarkers = 19,
  kSupportsThreads = 20,
  kBusyTimeout = 21,     // SQLite: milliseconds a connection waits on a locked database
  kConnectTimeout = 22,  // MySQL: seconds a new connection waits for the server
};

struct DatatypeEntry {
  std::string name;
  int code;
  DatatypeClass bindAs = DatatypeClass::kText;
};
using StringList = std::vector<std::string>;
using DatatypeList = std::vector<DatatypeEntry>;

// One node of a settings list. value points at an int (integer, boolean), a
// std::string (string), a StringList or a DatatypeList, or is nullptr.
struct SqlVariable {
  SqlVariable* next = nullptr;
  std::string name;
  char settable = 0;
  char type = 0;
  int storage = 0;
  void* value = nullptr;
  int number = 0;
};

// One row of the static settings table.
struct SettingRow {
  const char* name;
  int number;
  char type;
  char settable;
  int storage;
};

// The package-scoped rows, DEBUG to VERSION, and the connection-scoped rows.
extern const SettingRow kPackageSettings[13];
extern const SettingRow kConnectionSettings[7];

// Puts the setting's initial value into its storage and returns where it lives,
// or nullptr for numbers without a value (DEBUG, unknown numbers). The lists of
// DESCRIBECOLUMNS and DATATYPES are new copies that the caller owns.
void* GetSqlVariableValue(PackageState* state, int number, const DbConnection* connection);
// A new node behind after (or alone when after is nullptr); nullptr with
// *status -10 after internal error 10 when memory runs out, else *status 0.
SqlVariable* InstallSQLVariable(PackageState* state, int* status, const char* name, SqlVariable* after, char settable,
                                char type, int storage, void* value, int number);
SqlVariable* NewSqlVariableNode(PackageState* state, SqlVariable* after);
SqlVariable* FindSqlVariable(PackageState* state, SqlVariable* head, const std::string& name) noexcept;
// Releases a list with the values its dynamic nodes own; returns nullptr for
// the caller to store as the new head.
SqlVariable* ll_free(PackageState* state, SqlVariable* head) noexcept;

// Installs the package-scoped settings into the package's list: 0 or -10.
int InstallPackageSettings(PackageState* state);
// Releases the package-scoped settings.
void ReleasePackageSettings(PackageState* state) noexcept;
// Installs the connection-scoped settings into the connection's list: 0 or -10.
int InstallConnectionSettings(PackageState* state, DbConnection* connection);

// SQLVARIABLE(name [, value])
APIRET APIENTRY SqlVariableFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
// SQLGETINFO([connection], name [, stem])
APIRET APIENTRY SqlGetInfoFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result);
