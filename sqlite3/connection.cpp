// Connections to SQLite database files: the connect, the end of a transaction,
// the release of connection and statement records; the back-end's error report.
#include "lite.h"

#include "common/rxpack/trace.h"
#include "general/connect.h"
#include "general/settings.h"

#include <iterator>
#include <memory>

namespace {

constexpr const char* kSetupStatement = "PRAGMA empty_result_callbacks = ON";

// Opens the database file and installs the connection's settings. 0 and the
// record in out; -1, or the set-up statement's engine code (positive: the
// connect's value is the engine's code) otherwise. Throws
// std::bad_alloc. Nothing is left open when it fails.
int OpenConnection(PackageState* state, const std::string& name, const std::string& database,
                   std::unique_ptr<LiteConnection>& out) {
  auto connection = NewConnectionRecord<LiteConnection>(state, name, "", database.c_str(), "");

  // A handle serves only the thread that opened it (each thread has its own
  // package state and connections), so the engine need not lock it on every
  // call: opened as sqlite3_open opens, but without the handle's mutex.
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  connection->db.reset(db);  // a failed open still hands back a handle to close
  if (rc != SQLITE_OK) {
    SetDbError(state, nullptr, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), db ? sqlite3_extended_errcode(db) : rc);
    return -1;
  }
  SetBusyTimeout(*connection, BackendSetting(state, kBusyTimeout));
  StopOnSignal(db);
  connection->placemarkerLimit = static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_VARIABLE_NUMBER, -1));
  connection->valueLengthLimit = static_cast<std::size_t>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1));
  InstallConnectionSettings(state, *connection);
  connection->database = database;

  rc = ExecReporting(state, db, kSetupStatement, nullptr);
  if (rc != SQLITE_OK) {
    connection->settings.Release(state);
    return rc;
  }
  out = std::move(connection);
  return 0;
}

// The busy handler: SQLite's own schedule of sleeps up to the connection's
// timeout, cut short when a stop signal comes (the sleep ends early too).
int WaitWhileBusy(void* record, int count) {
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
  static constexpr int kSteps = static_cast<int>(std::size(kDelays));
  const int timeout = static_cast<LiteConnection*>(record)->busyTimeout;
  int delay = count < kSteps ? kDelays[count] : kDelays[kSteps - 1];
  const int prior = count < kSteps ? kTotals[count] : kTotals[kSteps - 1] + delay * (count - (kSteps - 1));
  if (prior + delay > timeout) delay = timeout - prior;
  if (delay <= 0) return 0;
  if (StopSignal() == 0) sqlite3_sleep(delay);
  if (StopSignal() == 0) return 1;
  NoteCancelled();
  return 0;
}

// The progress handler, every kProgressSteps virtual machine steps: non-zero
// interrupts the statement.
int StopWhenSignalled(void*) {
  if (StopSignal() == 0) return 0;
  NoteCancelled();
  return 1;
}
constexpr int kProgressSteps = 1000;

}  // namespace

void SetBusyTimeout(LiteConnection& connection, int ms) noexcept {
  connection.busyTimeout = ms;
  sqlite3_busy_handler(connection.db.get(), ms > 0 ? WaitWhileBusy : nullptr, &connection);
}

void StopOnSignal(sqlite3* db) noexcept { sqlite3_progress_handler(db, kProgressSteps, StopWhenSignalled, nullptr); }

void SetDbError(PackageState* state, const LiteStatement* statement, const char* message, int code) {
  TraceInternal(state, "SetDbError", "%s,%d,%p,%s", kSqliteSource, __LINE__, static_cast<const void*>(statement),
                message ? message : "");
  std::string_view text;
  if (statement) text = statement->part.empty() ? statement->sql.view() : statement->part;
  SetSQLCA(state, -1, "ZZZZZ", message ? message : "", text, code);
}

void SetStatementError(PackageState* state, const LiteStatement& statement) {
  SetDbError(state, &statement, sqlite3_errmsg(Handle(statement)), sqlite3_extended_errcode(Handle(statement)));
}

int ExecReporting(PackageState* state, sqlite3* db, const char* text, const LiteStatement* statement) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, text, nullptr, nullptr, &message);
  EngineMessage owned(message);
  if (rc != SQLITE_OK)
    SetDbError(state, statement, owned ? owned.get() : sqlite3_errmsg(db), sqlite3_extended_errcode(db));
  return rc;
}

int EndTransaction(PackageState* state, DbConnection& connection, bool commit) {
  return ExecReporting(state, Lite(&connection)->db.get(), commit ? "COMMIT" : "ROLLBACK", nullptr) == SQLITE_OK ? 0
                                                                                                                 : -1;
}

int ReleaseStatement(PackageState* state, std::unique_ptr<DbStatement> record) noexcept {
  LiteStatement* statement = Lite(record.get());
  TraceInternal(state, "ReleaseStatement", "%s", statement->name.c_str());
  statement->prepared.reset();
  ReleaseArgumentList(state, statement->binds.arguments);
  return 0;
}

int ReleaseConnection(PackageState* state, DbConnection& connection) noexcept {
  TraceInternal(state, "ReleaseConnection", "%s", connection.name.c_str());
  return ReleaseRegisteredConnection(state, connection);  // closes the engine handle
}

// LITECONNECT([name], [user], [password], [database], [host])
APIRET APIENTRY LiteConnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 5, .hiddenArg = 3}, [](const SqlCall& call) -> APIRET {
    DbEnvironment& env = StartConnect(call);
    std::string database(call.Text(3));
    if (call.Present(1)) return call.Error(errors::kUsernameNotUsed);
    if (call.Present(2)) return call.Error(errors::kPasswordNotUsed);
    if (call.argc == 5 && call.Present(4)) return call.Error(errors::kHostNotUsed);

    std::string connectionName;
    if (int status = call.NewConnectionName(connectionName)) return call.Number(status);
    std::unique_ptr<LiteConnection> connection;
    if (int status = OpenConnection(call.state, connectionName, database, connection)) return call.Number(status);
    RegisterConnection(env, std::move(connection));
    call.data().autoCommit = 0;
    return call.Number(0);
  });
}
