// The PostgreSQL back-end's descriptor: the server's facts, its datatypes and
// describe names, its own setting, its function list (from which the function
// table and a package library's entry points and export map are made) and the
// engine's part of the functions the core runs.
#include "general/build.h"
#include "general/core_functions.h"
#include "general/function_list.h"
#include "general/package.h"
#include "general/setting_functions.h"
#include "general/settings.h"
#include "pg.h"

namespace {

// The datatypes of bind values: each row's code is the server type its values
// are sent as (0: untyped, the server infers it from where it stands).
constexpr DatatypeClass kInt = DatatypeClass::kInteger, kFloat = DatatypeClass::kFloat,
                        kNumeric = DatatypeClass::kNumeric, kBool = DatatypeClass::kBoolean,
                        kBlob = DatatypeClass::kBlob, kText = DatatypeClass::kText;
constexpr DatatypeRow kDatatypeTable[] = {
    {"INTEGER", 23, kInt},       {"INT", 23, kInt},          {"SMALLINT", 21, kInt},       {"BIGINT", 20, kInt},
    {"REAL", 700, kFloat},       {"DOUBLE", 701, kFloat},    {"FLOAT", 701, kFloat},       {"NUMERIC", 1700, kNumeric},
    {"DECIMAL", 1700, kNumeric}, {"BOOLEAN", 16, kBool},     {"BYTEA", 17, kBlob},         {"BLOB", 17, kBlob},
    {"TEXT", 25, kText},         {"VARCHAR", 1043, kText},   {"CHAR", 1042, kText},        {"DATE", 1082, kText},
    {"TIME", 1083, kText},       {"TIMESTAMP", 1114, kText}, {"TIMESTAMPTZ", 1184, kText}, {"INTERVAL", 1186, kText},
    {"UUID", 2950, kText},       {"JSON", 114, kText},       {"JSONB", 3802, kText},       {"UNKNOWN", 0, kText},
};
static_assert(std::size(kDatatypeTable) <= 25, "the DATATYPES list holds at most 25 names");

// Its own functions, which JoinFunctions puts among those every build has.
constexpr FunctionRow kOwnFunctions[] = {
    {"CONNECT", PgConnectFunction, "Connect", 1},
    {"COMMAND", PgCommandFunction, "Command", 1},
    {"PREPARE", PgPrepareFunction, "Prepare", 1},
    {"FETCH", PgFetchFunction, "Fetch", 1},
    {"DESCRIBE", PgDescribeFunction, "Describe", 1},
    {"DATASOURCES", PgDataSourcesFunction, "DataSources", 1},
    {"TABLES", PgTablesFunction, "Tables", 1},
    {"COLUMNS", PgColumnsFunction, "Columns", 1},
    {"GETINSERTID", PgGetInsertIdFunction, "GetInsertId", 1},
};
constexpr auto kFunctions = JoinFunctions(kOwnFunctions);

// DBMSVERSION: the version of the server the connection reached.
const char* ServerVersion(const DbConnection* connection) noexcept {
  const char* version = PQparameterStatus(static_cast<const PgConnection*>(connection)->handle.get(), "server_version");
  return version ? version : "";
}

constexpr SettingRow kSettings[] = {kConnectTimeoutRow, kReadTimeoutRow, kWriteTimeoutRow, kInitCommandRow};

PGconn* Handle(const DbConnection* connection) noexcept {
  return static_cast<const PgConnection*>(connection)->handle.get();
}

// ENCRYPTED and TLSVERSION: what the connection's TLS session says.
int Encrypted(const DbConnection* connection) noexcept { return PQsslInUse(Handle(connection)) ? 1 : 0; }
std::string TlsVersion(const DbConnection* connection) {
  const char* version = Encrypted(connection) ? PQsslAttribute(Handle(connection), "protocol") : nullptr;
  return version ? version : "";
}

constexpr auto kConnectionSettings = EncryptionSettings(Encrypted, TlsVersion);

int SupportsThreads() noexcept { return PQisthreadsafe() ? 1 : 0; }

}  // namespace

extern const Backend kPostgresBackend{
    .versionName = "PostgreSQL",
    .dbmsName = "PostgreSQL",
    .sourceName = kPgSource,
    .connectionLookupSource = kPgSource,
    .standardPlacemarkers = 1,
    .supportsPlacemarkers = 1,
    .computesTransactionSupport = true,
    .placemarkerStepsShowValue = false,
    .notices = true,
    .namedPlacemarkersRefused = &errors::kNamedBindValuesNumbered,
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
    .cancelInHandler = CancelInHandler,
};
