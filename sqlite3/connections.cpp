// Connections and transactions on SQLite database files.
#include "sqlite3.h"

#include "../common/rxpack/trace.h"
#include "../general/build.h"
#include "../general/settings.h"

#include <memory>

namespace {

// Gives Rexx programs functions that open, select and close SQLite connections and end their
// transactions. The package data holds one environment with the registry of named connections,
// their count and the current one. A connect creates the environment if there is none, opens the
// file and makes the new connection current; commit and rollback act on that current connection. A
// disconnect releases the record with its statements and drops the environment once the count is
// zero. Engine errors pass through SetDbError into the SQLCA.
constexpr const char* kSetupStatement = "PRAGMA empty_result_callbacks = ON";

// Opens the database file and installs the connection's settings. 0 and the
// record in *out; -1 or the set-up statement's engine code otherwise. Throws
// std::bad_alloc. Nothing is left open when it fails.
int OpenConnection(PackageState* state, const std::string& name, const std::string& database, LiteConnection** out) {
  TraceInternal(state, "OpenConnection", "%s,%s,%s,%s", name.c_str(), "", database.c_str(), "");
  TraceInternal(state, "AllocConnection", "%s", name.c_str());
  // The unique_ptr owns the record until the hand-over to the caller at the end, so an early
  // return or an exception destroys it and closes its handle.
  auto connection = std::make_unique<LiteConnection>();
  connection->name = name;

  // A handle serves only the thread that opened it (each thread has its own
  // package state and connections), so the engine need not lock it on every
  // call: opened as sqlite3_open opens, but without the handle's mutex.
  sqlite3* db = nullptr;
  // SQLite does not read the file's content here, so a file that is not a database can still open
  // and fail at a later statement. An empty name opens a private temporary database.
  int rc = sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  connection->db.reset(db);  // a failed open still hands back a handle to close
  if (rc != SQLITE_OK) {
    // The message belongs to the handle, so it must be read before the record closes it on return.
    // When SQLite could not allocate a handle, db is null and the text comes from the result code
    // alone.
    SetDbError(state, nullptr, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), db ? sqlite3_extended_errcode(db) : rc);
    return -1;
  }
  sqlite3_busy_timeout(db, BackendSetting(state, kBusyTimeout));
  // A new limit of -1 changes nothing and returns the limit in force.
  connection->placemarkerLimit = static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
  connection->valueLengthLimit = static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
  InstallConnectionSettings(state, *connection);
  connection->fileName = database;

  char* message = nullptr;
  rc = sqlite3_exec(db, kSetupStatement, nullptr, nullptr, &message);
  EngineMessage owned(message);
  if (rc != SQLITE_OK) {
    SetDbError(state, nullptr, owned ? owned.get() : sqlite3_errmsg(db), sqlite3_extended_errcode(db));
    // Release needs the package state, so it is called by hand before the record is destroyed. The
    // failed open above has no settings installed yet.
    connection->settings.Release(state);
    return rc;
  }
  *out = connection.release();
  return 0;
}

// Runs COMMIT or ROLLBACK on the current connection.
APIRET EndTransaction(const SqlCall& call, const char* statement) {
  // No environment and no current connection are separate errors: the second arises, for example,
  // after the current connection was disconnected while others stay open.
  if (!call.data().environment) return call.Error(errors::kNoConnections);
  DbConnection* current = call.data().environment->current;
  if (!current) return call.Error(errors::kNoCurrentConnection);
  char* message = nullptr;
  int rc = sqlite3_exec(Lite(current)->db.get(), statement, nullptr, nullptr, &message);
  EngineMessage owned(message);
  if (rc != SQLITE_OK) {
    SetDbError(call.state, nullptr, owned ? owned.get() : sqlite3_errmsg(Lite(current)->db.get()),
               sqlite3_extended_errcode(Lite(current)->db.get()));
    // The caller gets -1 whatever the engine code was; the code itself goes to SetDbError.
    return call.Number(-1);
  }
  return call.Number(0);
}

}  // namespace

// Reports the statement's current part if it has one, otherwise its whole SQL text; a null
// statement gives an empty text, as for a failed connect or commit. The text is a view into the
// statement, which must therefore outlive the call.
void SetDbError(PackageState* state, const LiteStatement* statement, const char* message, int code) {
  TraceInternal(state, "SetDbError", "%s,%d,%p,%s", kSqliteSource, __LINE__, static_cast<const void*>(statement),
                message ? message : "");
  std::string_view text;
  if (statement) text = statement->part.empty() ? statement->sql.view() : statement->part;
  SetSQLCA(state, -1, "ZZZZZ", message ? message : "", text, code);
}

// Takes over the record and deletes it, so it must not be null or used afterwards.
// ReleaseConnection hands this function to DetachConnection for the connection's statements.
int ReleaseStatement(PackageState* state, DbStatement* record) noexcept {
  LiteStatement* statement = Lite(record);
  TraceInternal(state, "ReleaseStatement", "%s", statement->name.c_str());
  statement->prepared.reset();
  FreeArgv(state, statement->binds.arguments);
  delete statement;
  return 0;
}

// Statements go before the handle, because SQLite cannot fully close a handle that still has
// prepared statements. The pointer is dead on return, so a caller must first clear any other
// reference to it, as LiteDisconnect does with the current connection.
int ReleaseConnection(PackageState* state, DbConnection* connection) noexcept {
  TraceInternal(state, "ReleaseConnection", "%s", connection->name.c_str());
  int status = DetachConnection(state, connection, ReleaseStatement);
  delete Lite(connection);  // closes the engine handle
  return status;
}

// Creates the connection's DEFAULT statement on first use and returns the same record on later
// calls. The connection keeps the pointer, so the reference holds until that statement is
// released.
LiteStatement& DefaultStatement(PackageState* state, DbConnection* connection) {
  if (!connection->defaultStatement) {
    TraceInternal(state, "OpenStatement", "%s,%p", "DEFAULT", static_cast<void*>(connection));
    TraceInternal(state, "AllocateStatement", "%s,%p", "DEFAULT", static_cast<void*>(connection));
    auto statement = std::make_unique<LiteStatement>();
    statement->connection = connection;
    statement->name = "DEFAULT";
    connection->defaultStatement = statement.release();
  }
  return *Lite(connection->defaultStatement);
}

// LITECONNECT([name], [user], [password], [database], [host])
APIRET APIENTRY LiteConnect(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 5, .hiddenArg = 3}, [](const SqlCall& call) -> APIRET {
    PackageData& data = call.data();
    // This error applies just to allocating the environment; it is reset straight after so that
    // later memory failures are not reported as this one.
    call.outOfMemory = &errors::kOutOfMemoryRegistry;
    DbEnvironment& env = data.environment ? *data.environment : AllocateDbEnvironment(call.state);
    call.outOfMemory = nullptr;
    std::string database(call.Text(3));
    if (call.Present(1)) return call.Error(errors::kUsernameNotUsed);
    if (call.Present(2)) return call.Error(errors::kPasswordNotUsed);
    if (call.argc == 5 && call.Present(4)) return call.Error(errors::kHostNotUsed);

    // Without a name argument the connection takes the build's prefix as its name, so a second
    // unnamed connect meets the duplicate check below.
    std::string connectionName = kBuild.prefix;
    if (call.Present(0))
      if (int status = CheckIdentifier(call.state, call.Arg(0), IdentifierLimit(), connectionName))
        return call.Number(status);
    // Checked before the open, so a refused duplicate name does not create a database file.
    if (FindConnection(env, connectionName)) return call.Error(errors::kConnectionExists, connectionName.c_str());

    LiteConnection* connection = nullptr;
    if (int status = OpenConnection(call.state, connectionName, database, &connection)) return call.Number(status);
    // Reached after a successful open, so a failed connect leaves the count, the current
    // connection and the registry as they were.
    ++env.connectionCount;
    env.current = connection;
    RegistryInsert(connection, env.connections, kConnectionBuckets);
    data.autoCommit = 0;
    return call.Number(0);
  });
}

// LITEDISCONNECT([name])
APIRET APIENTRY LiteDisconnect(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1}, [](const SqlCall& call) -> APIRET {
    PackageData& data = call.data();
    // With no environment the call succeeds, even for a name that was never connected, and the
    // name is not checked.
    if (!data.environment) return call.Number(0);
    DbEnvironment& env = *data.environment;
    DbConnection* connection = nullptr;
    if (call.Present(0)) {
      std::string connectionName;
      if (int status = CheckIdentifier(call.state, call.Arg(0), IdentifierLimit(), connectionName))
        return call.Number(status);
      connection = FindConnection(env, connectionName);
      if (!connection) return call.Error(errors::kConnectionNotOpen, connectionName.c_str());
    } else {
      connection = env.current;
      if (!connection) return call.Error(errors::kNoCurrentConnection);
    }
    // Must precede the release, which deletes the record; otherwise current would point to freed
    // memory. No other connection is chosen in its place.
    if (connection == env.current) env.current = nullptr;
    int status = ReleaseConnection(call.state, connection);
    if (env.connectionCount == 0) data.environment.reset();
    return call.Number(status);
  });
}

// LITEDEFAULT([name])
APIRET APIENTRY LiteDefault(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1}, [](const SqlCall& call) -> APIRET {
    DbEnvironment* env = call.data().environment.get();
    if (!call.Present(0)) {
      // A query without an argument is not an error when nothing is connected: it returns an empty
      // string.
      const char* current = env && env->current ? env->current->name.c_str() : "";
      return static_cast<APIRET>(RxReturnStringCopy(call.state, call.result, current));
    }
    std::string connectionName;
    if (int status = CheckIdentifier(call.state, call.Arg(0), IdentifierLimit(), connectionName))
      return call.Number(status);
    // The name's form is checked first, so a malformed name gives the identifier error even when
    // there is no environment.
    if (!env) return call.Error(errors::kNoConnections);
    DbConnection* connection = FindConnection(*env, connectionName);
    if (!connection) return call.Error(errors::kConnectionNotOpen, connectionName.c_str());
    env->current = connection;
    return call.Number(0);
  });
}

// LITECOMMIT([ignored])
APIRET APIENTRY LiteCommit(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, "COMMIT"); });
}

// LITEROLLBACK([ignored])
APIRET APIENTRY LiteRollback(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  // SQLite refuses ROLLBACK, like COMMIT, when no transaction is open, and the call then returns
  // -1.
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, "ROLLBACK"); });
}
