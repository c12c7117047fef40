// The MySQL back-end's facts and its function table.
#include "../general/build.h"
#include "../general/package.h"
#include "../general/settings.h"

#include <mysql.h>

namespace {

constexpr const char* kDescribeAttributeNames[] = {"NAME", "TYPE", "SIZE", "PRECISION", "SCALE", "NULLABLE", "PRIMARYKEY", "BLOB"};

// Type names by the client library's field type codes; the first row with a
// code names it.
constexpr DatatypeRow kDatatypeTable[] = {
    {"INTEGER", 3},    {"INT", 3},       {"TINYINT", 1},     {"SMALLINT", 2},  {"MEDIUMINT", 9},  {"BIGINT", 8},
    {"REAL", 5},       {"FLOAT", 4},     {"DOUBLE", 5},      {"DECIMAL", 0},   {"VARCHAR", 253},  {"CHAR", 254},
    {"TINYBLOB", 249}, {"BLOB", 252},    {"MEDIUMBLOB", 250}, {"LONGBLOB", 251}, {"TIME", 11},    {"DATE", 10},
    {"DATETIME", 12},  {"TIMESTAMP", 7}, {"DECIMAL", 246},
};

constexpr FunctionRow kFunctions[] = {
    {"GETDATA", SqlGetDataFunction, "GetData", 1},
    {"VARIABLE", SqlVariableFunction, "Variable", 1},
    {"GETINFO", SqlGetInfoFunction, "GetInfo", 1},
    {"DROPFUNCS", SqlDropFuncsFunction, "DropFuncs", 1},
    {"LOADFUNCS", SqlLoadFuncsFunction, "LoadFuncs", 0, NameForm::kLoadFuncs},
};

int SupportsThreads() noexcept { return mysql_thread_safe() ? 1 : 0; }

void EndThread() noexcept {
  if (mysql_thread_safe()) mysql_thread_end();
}

}  // namespace

extern const Backend kMySqlBackend{
    .versionName = "MySQL",
    .dbmsName = "mySQL",
    .sourceName = "my/my",
    .identifierLimit = 31,
    .standardPlacemarkers = 0,
    .supportsPlacemarkers = 0,
    .computesTransactionSupport = true,
    .placemarkerStepsShowValue = false,
    .describeAttributes = kDescribeAttributeNames,
    .datatypes = kDatatypeTable,
    .functions = kFunctions,
    .parseOption = RxGetopt,
    .supportsThreads = SupportsThreads,
    .dbmsVersion = nullptr,
    .releaseConnection = nullptr,
    .endThread = EndThread,
};
