// The MySQL back-end's facts and its function table.
#include "../general/build.h"
#include "../general/package.h"
#include "../general/settings.h"
#include "my.h"

namespace {

constexpr const char* kDescribeAttributeNames[] = {"NAME", "TYPE", "SIZE", "PRECISION", "SCALE", "NULLABLE", "PRIMARYKEY", "BLOB"};

// Type names by the client library's field type codes; the first row with a
// code names it. TEXT, last, is a datatype for bind values and the name of
// text columns, which come with a blob type code.
constexpr DatatypeRow kDatatypeTable[] = {
    {"INTEGER", 3},    {"INT", 3},       {"TINYINT", 1},     {"SMALLINT", 2},  {"MEDIUMINT", 9},  {"BIGINT", 8},
    {"REAL", 5},       {"FLOAT", 4},     {"DOUBLE", 5},      {"DECIMAL", 0},   {"VARCHAR", 253},  {"CHAR", 254},
    {"TINYBLOB", 249}, {"BLOB", 252},    {"MEDIUMBLOB", 250}, {"LONGBLOB", 251}, {"TIME", 11},    {"DATE", 10},
    {"DATETIME", 12},  {"TIMESTAMP", 7}, {"DECIMAL", 246},  {"TEXT", 252},
};

// How values of each datatype row are written into a statement.
constexpr LiteralForm kDatatypeForms[] = {
    LiteralForm::kInteger, LiteralForm::kInteger, LiteralForm::kInteger, LiteralForm::kInteger,  // INTEGER INT TINYINT SMALLINT
    LiteralForm::kInteger, LiteralForm::kInteger,                                                // MEDIUMINT BIGINT
    LiteralForm::kNumber,  LiteralForm::kNumber,  LiteralForm::kNumber,  LiteralForm::kNumber,   // REAL FLOAT DOUBLE DECIMAL
    LiteralForm::kText,    LiteralForm::kText,                                                   // VARCHAR CHAR
    LiteralForm::kBinary,  LiteralForm::kBinary,  LiteralForm::kBinary,  LiteralForm::kBinary,   // the BLOB types
    LiteralForm::kText,    LiteralForm::kText,    LiteralForm::kText,    LiteralForm::kText,     // TIME DATE DATETIME TIMESTAMP
    LiteralForm::kNumber,  LiteralForm::kText,                                                   // DECIMAL TEXT
};
static_assert(std::size(kDatatypeForms) == std::size(kDatatypeTable), "one form per datatype row");

constexpr FunctionRow kFunctions[] = {
    {"CONNECT", MyConnectFunction, "Connect", 1},
    {"DISCONNECT", MyDisconnectFunction, "Disconnect", 1},
    {"DEFAULT", MyDefaultFunction, "Default", 1},
    {"COMMIT", MyCommitFunction, "Commit", 1},
    {"ROLLBACK", MyRollbackFunction, "Rollback", 1},
    {"COMMAND", MyCommandFunction, "Command", 1},
    {"PREPARE", MyPrepareFunction, "Prepare", 1},
    {"DISPOSE", MyDisposeFunction, "Dispose", 1},
    {"EXECUTE", MyExecuteFunction, "Execute", 1},
    {"OPEN", MyOpenFunction, "Open", 1},
    {"CLOSE", MyCloseFunction, "Close", 1},
    {"FETCH", MyFetchFunction, "Fetch", 1},
    {"GETDATA", SqlGetDataFunction, "GetData", 1},
    {"VARIABLE", SqlVariableFunction, "Variable", 1},
    {"GETINFO", SqlGetInfoFunction, "GetInfo", 1},
    {"DESCRIBE", MyDescribeFunction, "Describe", 1},
    {"DATASOURCES", MyDataSourcesFunction, "DataSources", 1},
    {"TABLES", MyTablesFunction, "Tables", 1},
    {"COLUMNS", MyColumnsFunction, "Columns", 1},
    {"DROPFUNCS", SqlDropFuncsFunction, "DropFuncs", 1},
    {"LOADFUNCS", SqlLoadFuncsFunction, "LoadFuncs", 0, NameForm::kLoadFuncs},
    // The insert-id function has one name in both MySQL builds.
    {"MYGETINSERTID", MyGetInsertIdFunction, "TamvorGetInsertId", 1, NameForm::kFixed},
};
static_assert(std::size(kFunctions) == 22, "every function of the package");
static_assert(std::size(kDescribeAttributeNames) == 8);

// DBMSVERSION: the version text of the server the connection reached.
const char* ServerVersion(const DbConnection* connection) noexcept {
  const char* version = mysql_get_server_info(static_cast<const MyConnection*>(connection)->handle.get());
  return version ? version : "";
}

constexpr SettingRow kSettings[] = {
    {"CONNECTTIMEOUT", kConnectTimeout, kSettingInteger, 1, kStorageStatic},
};

int SupportsThreads() noexcept { return mysql_thread_safe() ? 1 : 0; }

void EndThread() noexcept {
  if (mysql_thread_safe()) mysql_thread_end();
}

}  // namespace

LiteralForm DatatypeForm(int position) noexcept {
  if (position < 0 || static_cast<std::size_t>(position) >= std::size(kDatatypeForms)) return LiteralForm::kText;
  return kDatatypeForms[position];
}

extern const Backend kMySqlBackend{
    .versionName = "MySQL",
    .dbmsName = "mySQL",
    .sourceName = "my/my",
    .identifierLimit = 31,
    .standardPlacemarkers = 1,
    .supportsPlacemarkers = 1,
    .computesTransactionSupport = true,
    .placemarkerStepsShowValue = false,
    .describeAttributes = kDescribeAttributeNames,
    .datatypes = kDatatypeTable,
    .functions = kFunctions,
    .settings = kSettings,
    .settingChanged = nullptr,  // CONNECTTIMEOUT is read by each new connection
    .parseOption = RxGetopt,
    .supportsThreads = SupportsThreads,
    .dbmsVersion = ServerVersion,
    .releaseConnection = ReleaseConnection,
    .endThread = EndThread,
};
