// The MySQL back-end's descriptor: the server's facts, its datatypes and
// describe names, its own setting, its function list (from which the function
// table and a package library's entry points and export map are made) and the
// engine's part of the functions the core runs.
#include "general/build.h"
#include "general/core_functions.h"
#include "general/function_list.h"
#include "general/package.h"
#include "general/setting_functions.h"
#include "general/settings.h"
#include "my.h"

namespace {

// Type names by the client library's field type codes; the first row with a
// code names it. TEXT, last, is a datatype for bind values and the name of
// text columns, which come with a blob type code. The class says how a bind
// value declared with the datatype is written into the statement.
constexpr DatatypeClass kInt = DatatypeClass::kInteger, kFloat = DatatypeClass::kFloat,
                        kNumeric = DatatypeClass::kNumeric, kBlob = DatatypeClass::kBlob, kText = DatatypeClass::kText;
constexpr DatatypeRow kDatatypeTable[] = {
    {"INTEGER", 3, kInt},       {"INT", 3, kInt},         {"TINYINT", 1, kInt},       {"SMALLINT", 2, kInt},
    {"MEDIUMINT", 9, kInt},     {"BIGINT", 8, kInt},      {"REAL", 5, kFloat},        {"FLOAT", 4, kFloat},
    {"DOUBLE", 5, kFloat},      {"DECIMAL", 0, kNumeric}, {"VARCHAR", 253, kText},    {"CHAR", 254, kText},
    {"TINYBLOB", 249, kBlob},   {"BLOB", 252, kBlob},     {"MEDIUMBLOB", 250, kBlob}, {"LONGBLOB", 251, kBlob},
    {"TIME", 11, kText},        {"DATE", 10, kText},      {"DATETIME", 12, kText},    {"TIMESTAMP", 7, kText},
    {"DECIMAL", 246, kNumeric}, {"TEXT", 252, kText},
};

// Its own functions, which JoinFunctions puts among those every build has.
constexpr FunctionRow kOwnFunctions[] = {
    {"CONNECT", MyConnectFunction, "Connect", 1},
    {"COMMAND", MyCommandFunction, "Command", 1},
    {"PREPARE", MyPrepareFunction, "Prepare", 1},
    {"FETCH", MyFetchFunction, "Fetch", 1},
    {"DESCRIBE", MyDescribeFunction, "Describe", 1},
    {"DATASOURCES", MyDataSourcesFunction, "DataSources", 1},
    {"TABLES", MyTablesFunction, "Tables", 1},
    {"COLUMNS", MyColumnsFunction, "Columns", 1},
    // One name in every build, which the build's descriptor gives (oneName).
    {"GETINSERTID", MyGetInsertIdFunction, "GetInsertId", 1, NameForm::kOneName},
};
constexpr auto kFunctions = JoinFunctions(kOwnFunctions);

// DBMSVERSION: the version text of the server the connection reached.
const char* ServerVersion(const DbConnection* connection) noexcept {
  const char* version = mysql_get_server_info(static_cast<const MyConnection*>(connection)->handle.get());
  return version ? version : "";
}

constexpr SettingRow kSettings[] = {
    kConnectTimeoutRow,
    kReadTimeoutRow,
    kWriteTimeoutRow,
    kInitCommandRow,
    {"CLUSTERREADY", kClusterReady, kSettingBoolean, true, "SetClusterReady", BackendInt{0}},
    // Read by each statement that loads a local file.
    {"LOCALINFILE", kLocalInfile, kSettingBoolean, true, "SetLocalInfile", BackendInt{0}},
    // Read by each new connection.
    {"CHARSET", kCharset, kSettingString, true, "SetCharset", BackendText{"", kCharsetNameLimit}},
};

MYSQL* Handle(const DbConnection* connection) noexcept {
  return static_cast<const MyConnection*>(connection)->handle.get();
}

// ENCRYPTED and TLSVERSION: what the connection's TLS session says.
int Encrypted(const DbConnection* connection) noexcept { return mysql_get_ssl_cipher(Handle(connection)) ? 1 : 0; }
std::string TlsVersion(const DbConnection* connection) {
  const char* version = nullptr;
  if (!Encrypted(connection) || mariadb_get_infov(Handle(connection), MARIADB_CONNECTION_TLS_VERSION, &version) != 0)
    return {};
  return version ? version : "";
}

constexpr auto kConnectionSettings = EncryptionSettings(Encrypted, TlsVersion);

int SupportsThreads() noexcept { return mysql_thread_safe() ? 1 : 0; }

void EndThread() noexcept {
  if (mysql_thread_safe()) mysql_thread_end();
}

}  // namespace

extern const Backend kMySqlBackend{
    .versionName = "MySQL",
    .dbmsName = "mySQL",
    .sourceName = kMySource,
    .connectionLookupSource = kMySource,
    .standardPlacemarkers = 1,
    .supportsPlacemarkers = 1,
    .computesTransactionSupport = true,
    .placemarkerStepsShowValue = false,
    .namedPlacemarkersRefused = &errors::kNamedBindValues,
    .parseOption = RxGetopt,
    .supportsThreads = SupportsThreads,
    .dbmsVersion = ServerVersion,
    .describeAttributes = kServerDescribeAttributes,
    .datatypes = kDatatypeTable,
    .functions = kFunctions,
    .settings = kSettings,
    .connectionSettings = kConnectionSettings,
    .releaseConnection = ReleaseConnection,
    .releaseStatement = ReleaseStatement,
    .closeStatement = CloseStatement,
    .endTransaction = EndTransaction,
    .runStatement = RunNamedStatement,
    .connectionSelected = SelectDatabase,
    .endThread = EndThread,
    .endCancelledWork = KillSession,
};
