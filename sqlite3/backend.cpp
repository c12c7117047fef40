// The SQLite back-end's descriptor: the engine's facts, its datatypes and
// describe names, its own setting, its function list (from which the function
// table and a package library's entry points and export map are made) and the
// engine's part of the functions the core runs.
#include "general/build.h"
#include "general/core_functions.h"
#include "general/function_list.h"
#include "general/package.h"
#include "general/setting_functions.h"
#include "general/settings.h"
#include "lite.h"

namespace {

constexpr const char* kDescribeAttributeNames[] = {"CID", "NAME", "TYPE", "NOTNULL", "DFLT_VALUE", "PK"};

// Every datatype has code 0; its class says how a bind value declared with it
// goes to the engine.
constexpr DatatypeClass kInt = DatatypeClass::kInteger, kFloat = DatatypeClass::kFloat,
                        kNumeric = DatatypeClass::kNumeric, kBool = DatatypeClass::kBoolean,
                        kBlob = DatatypeClass::kBlob, kText = DatatypeClass::kText;
constexpr DatatypeRow kDatatypeTable[] = {
    {"INTEGER PRIMARY KEY", 0, kInt},
    {"INTEGER", 0, kInt},
    {"INT", 0, kInt},
    {"FLOAT", 0, kFloat},
    {"NUMERIC", 0, kNumeric},
    {"CHARACTER", 0, kText},
    {"CHAR", 0, kText},
    {"TEXT", 0, kText},
    {"VARCHAR", 0, kText},
    {"BOOLEAN", 0, kBool},
    {"BLOB", 0, kBlob},
    {"CLOB", 0, kText},
    {"TIMESTAMP", 0, kText},
    {"DATETIME", 0, kText},
};

// Its own functions, which JoinFunctions puts among those every build has.
constexpr FunctionRow kOwnFunctions[] = {
    {"CONNECT", LiteConnectFunction, "Connect", 1},
    {"COMMAND", LiteCommandFunction, "Command", 1},
    {"PREPARE", LitePrepareFunction, "Prepare", 1},
    {"FETCH", LiteFetchFunction, "Fetch", 1},
    {"DESCRIBE", LiteDescribeFunction, "Describe", 1},
    {"DATASOURCES", LiteDataSourcesFunction, "DataSources", 1},
    {"TABLES", LiteTablesFunction, "Tables", 1},
    {"COLUMNS", LiteColumnsFunction, "Columns", 1},
    {"GETINSERTID", LiteGetInsertIdFunction, "GetInsertId", 1},
};
constexpr auto kFunctions = JoinFunctions(kOwnFunctions);

constexpr SettingRow kSettings[] = {
    {"BUSYTIMEOUT", kBusyTimeout, kSettingInteger, true, "SetBusyTimeout", BackendInt{0}},
};

int SupportsThreads() noexcept { return 1; }

// A new BUSYTIMEOUT applies to the connections already open too.
void SettingChanged(PackageState* state, int number) noexcept {
  DbEnvironment* env = Data(state).environment.get();
  if (number != kBusyTimeout || !env) return;
  ForEachConnection(*env, [state](DbConnection& connection) {
    SetBusyTimeout(*Lite(&connection), BackendSetting(state, kBusyTimeout));
  });
}

const char* EngineVersion(const DbConnection*) noexcept { return sqlite3_libversion(); }

}  // namespace

extern const Backend kSqliteBackend{
    .versionName = "SQLite3",
    .dbmsName = "SQLite3",
    .sourceName = kSqliteSource,
    .connectionLookupSource = kCoreSource,
    .standardPlacemarkers = 1,
    .supportsPlacemarkers = 1,
    .computesTransactionSupport = false,
    .placemarkerStepsShowValue = true,
    .parseOption = PlatformGetopt,
    .supportsThreads = SupportsThreads,
    .dbmsVersion = EngineVersion,
    .describeAttributes = kDescribeAttributeNames,
    .datatypes = kDatatypeTable,
    .functions = kFunctions,
    .settings = kSettings,
    .releaseConnection = ReleaseConnection,
    .releaseStatement = ReleaseStatement,
    .closeStatement = CloseStatement,
    .endTransaction = EndTransaction,
    .runStatement = RunNamedStatement,
    .settingChanged = SettingChanged,
};
