// Connections to a PostgreSQL server: the connect, the end of a transaction,
// the release of connection and statement records; the back-end's error
// reporting.
#include "pg.h"

#include "common/rxpack/trace.h"
#include "general/build.h"
#include "general/connect.h"
#include "general/settings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr const char* kConnectionLostState = "08006";
constexpr const char* kFailedTransactionState = "25P02";

// The first line of a libpq message, without its "ERROR:  " or "FATAL:  ".
std::string_view FirstLine(const char* message) {
  std::string_view text = message ? message : "";
  for (std::string_view label : {"ERROR:  ", "FATAL:  "})
    if (text.starts_with(label)) text.remove_prefix(label.size());
  return text.substr(0, text.find('\n'));
}

// A libpq message without its first "ERROR:  " or "FATAL:  " and the line
// end after its last line.
std::string_view WholeMessage(const char* message) {
  std::string_view text = message ? message : "";
  for (std::string_view label : {"ERROR:  ", "FATAL:  "})
    if (text.starts_with(label)) text.remove_prefix(label.size());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

int ParseHost(PackageState* state, const std::optional<std::string>& argument, ServerAddress& out) {
  if (!argument) return 0;
  const std::string& text = *argument;
  if (text.find('=') != std::string::npos || text.starts_with("postgresql://") || text.starts_with("postgres://")) {
    out.conninfo = text;
    return 0;
  }
  std::vector<std::string_view> entries;
  if (int status = SplitHostList(state, text, entries)) return status;
  // An empty entry of libpq's port list is the compiled-in port, not PGPORT
  // as for a host alone.
  const char* environmentPort = std::getenv("PGPORT");
  const std::string_view defaultPort = environmentPort ? environmentPort : "";
  std::string hosts, ports;
  bool anyPort = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      hosts += ',';
      ports += ',';
    }
    HostAndPort split;
    if (entries[i].front() == '/')
      split.host = entries[i];
    else if (int status = SplitHostAndPort(state, entries[i], split))
      return status;
    hosts += split.host;
    if (split.port) {
      ports += std::to_string(split.port);
      anyPort = true;
    } else {
      ports += defaultPort;
    }
  }
  if (hosts.find_first_not_of(',') != std::string::npos) out.host = std::move(hosts);
  if (anyPort) out.port = std::move(ports);
  return 0;
}

namespace {

// Notices (RAISE NOTICE or WARNING, a table that did not exist was not
// dropped, ...) go to the status stem's NOTICE.n as "SEVERITY: message" and to
// the internal trace, not to the script's standard error.
void ReceiveNotice(void*, const PGresult* notice) {
  PackageState* state = GetThreadPackageState();
  if (!state) return;
  const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY);
  const char* primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  std::string text = std::string(severity ? severity : "NOTICE").append(": ").append(primary ? primary : "");
  TraceInternal(state, "Notice", "%s", text.c_str());
  AddNotice(state, text);
}

// Opens a server connection named name and installs its settings. 0 with *out
// set, -10 when libpq cannot make a connection object, -1 when the server
// cannot be reached or refuses. Throws std::bad_alloc. When it fails the
// connection is closed and its record freed.
int OpenConnection(PackageState* state, const std::string& name, const ServerAddress& server,
                   const ConnectArguments& arguments, std::unique_ptr<PgConnection>& out) {
  const std::optional<std::string>& user = arguments.user;
  const std::optional<std::string>& password = arguments.password;
  const std::optional<std::string>& database = arguments.database;
  // The host argument as traces show it, whatever form it has.
  const std::string shownHost = arguments.host ? MaskPasswords(*arguments.host) : std::string();
  auto connection = NewConnectionRecord<PgConnection>(state, name, shownHost.c_str(), database ? database->c_str() : "",
                                                      user ? user->c_str() : "");

  // Later entries win: the connection string may change the defaults before
  // it, the arguments the string.
  std::vector<const char*> keywords, values;
  auto add = [&](const char* keyword, const std::optional<std::string>& value) {
    if (!value) return;
    keywords.push_back(keyword);
    values.push_back(value->c_str());
  };
  const std::optional<std::string> encoding = std::string("UTF8");
  const std::optional<std::string> application = std::string(kBuild.programName);
  std::optional<std::string> timeout, keepalives, idle, interval, count, userTimeout;
  if (int seconds = BackendSetting(state, kConnectTimeout); seconds > 0) timeout = std::to_string(seconds);
  // A server that went away unseen (its machine or the network down) is
  // found by keepalive probes: half the time idle, then three probes.
  if (int seconds = BackendSetting(state, kReadTimeout); seconds > 0) {
    keepalives = "1";
    idle = std::to_string(std::max(1, seconds / 2));
    interval = std::to_string(std::max(1, (seconds - seconds / 2) / 3));
    count = "3";
  }
  // Data the server does not acknowledge in time ends the connection.
  if (int seconds = BackendSetting(state, kWriteTimeout); seconds > 0)
    userTimeout = std::to_string(static_cast<long long>(seconds) * 1000);
  add("client_encoding", encoding);
  add("fallback_application_name", application);
  add("connect_timeout", timeout);
  add("keepalives", keepalives);
  add("keepalives_idle", idle);
  add("keepalives_interval", interval);
  add("keepalives_count", count);
  add("tcp_user_timeout", userTimeout);
  add("dbname", server.conninfo);  // the first dbname is read as a connection string
  add("host", server.host);
  add("port", server.port);
  add("user", user);
  add("password", password);
  add("dbname", database);  // a plain name: only the first dbname is ever expanded
  keywords.push_back(nullptr);
  values.push_back(nullptr);
  connection->handle.reset(PQconnectdbParams(keywords.data(), values.data(), server.conninfo ? 1 : 0));
  PGconn* handle = connection->handle.get();
  if (!handle) return SetIntError(state, kPgSource, __LINE__, errors::kOutOfMemory);
  if (PQstatus(handle) != CONNECTION_OK) {
    // Every line libpq wrote (one or more for each host it tried), with no
    // password it may repeat from the connection string.
    std::vector<std::string> secrets;
    if (arguments.host) CollectPasswords(*arguments.host, secrets);
    if (password) secrets.push_back(*password);
    std::string message = MaskMessage(WholeMessage(PQerrorMessage(handle)), secrets);
    for (std::string& secret : secrets) std::fill(secret.begin(), secret.end(), '\0');
    SetSQLCA(state, -1, kConnectionLostState, message, "", 0);
    return -1;
  }
  PQsetNoticeReceiver(handle, ReceiveNotice, nullptr);
  if (const std::string& command = BackendTextSetting(state, kInitCommand); !command.empty()) {
    ResultHandle result = Exec(handle, command.c_str());
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
      return SetDbError(state, handle, result.get(), nullptr);
  }
  InstallConnectionSettings(state, *connection);
  if (database)
    connection->database = *database;
  else if (const char* db = PQdb(handle))
    connection->database = db;
  TraceInternal(state, "OpenConnection leaving", "%p", static_cast<void*>(connection.get()));
  out = std::move(connection);
  return 0;
}

}  // namespace

int SetDbError(PackageState* state, PGconn* handle, const PGresult* result, const PgStatement* statement, int line) {
  const char* sqlstate = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  std::string_view message = primary ? std::string_view(primary) : FirstLine(PQerrorMessage(handle));
  if (!result && message.empty()) message = "out of memory";
  const bool lost = PQstatus(handle) == CONNECTION_BAD;
  if (!sqlstate) sqlstate = lost ? kConnectionLostState : "";
  std::string text;
  if (lost && !primary) {
    text.assign("connection to the server was lost");
    if (!message.empty()) text.append(": ").append(message);
    message = text;
  }
  const char* detail = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr;
  const char* hint = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_HINT) : nullptr;
  return RecordDbError(state, {line, statement, handle}, sqlstate, message,
                       statement ? statement->sql.view() : std::string_view(), 0, detail ? detail : "",
                       hint ? hint : "");
}

int SetDbErrorText(PackageState* state, std::string_view sqlstate, std::string_view message,
                   const PgStatement* statement, int line) {
  return RecordDbError(state, {line, statement}, sqlstate, message,
                       statement ? statement->sql.view() : std::string_view());
}

int RefuseNulByte(PackageState* state, const PgStatement* statement, int line) {
  return SetDbErrorText(state, "22021", "invalid byte sequence for encoding \"UTF8\": 0x00", statement, line);
}

bool StandardStrings(const PgConnection& connection) noexcept {
  const char* setting = PQparameterStatus(connection.handle.get(), "standard_conforming_strings");
  return !setting || std::strcmp(setting, "off") != 0;
}

ResultHandle Exec(PGconn* handle, const char* text) {
  return ResultHandle(Waiting(handle, [&] { return PQexec(handle, text); }));
}

int CheckConnection(PackageState* state, PgConnection& connection, const PgStatement* statement) {
  if (PQstatus(connection.handle.get()) == CONNECTION_OK) return 0;
  return SetDbError(state, connection.handle.get(), nullptr, statement);
}

int BeginIfNeeded(PackageState* state, PgConnection& connection, const PgStatement* statement, bool joinServerCursors) {
  if (CheckConnection(state, connection, statement) != 0) return -1;
  PGconn* handle = connection.handle.get();
  const bool open = PQtransactionStatus(handle) != PQTRANS_IDLE;
  if (Data(state).autoCommit != 0) {
    if (open && connection.opener == TransactionOpener::kServerCursors)
      return joinServerCursors ? 0 : EndServerCursorTransaction(state, connection, statement);
    // One the package opened under AUTOCOMMIT 0 is committed before the
    // statement runs, so that the statement commits by itself and a BEGIN in
    // it opens the script's own transaction. A failed one stays failed.
    if (open && connection.opener == TransactionOpener::kPackage && PQtransactionStatus(handle) == PQTRANS_INTRANS) {
      ResultHandle result = Exec(handle, "COMMIT");
      if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) return SetDbError(state, handle, result.get(), statement);
      EndTransactionServerCursors(connection, true);
      connection.opener = TransactionOpener::kScript;
      return 0;
    }
    if (!open) connection.opener = TransactionOpener::kScript;  // one the statement opens is the script's
    return 0;
  }
  if (open) {
    if (connection.opener == TransactionOpener::kServerCursors) connection.opener = TransactionOpener::kPackage;
    return 0;
  }
  ResultHandle result = Exec(handle, "BEGIN");
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) return SetDbError(state, handle, result.get(), statement);
  connection.opener = TransactionOpener::kPackage;
  return 0;
}

int EndServerCursorTransaction(PackageState* state, PgConnection& connection, const PgStatement* statement) {
  PGconn* handle = connection.handle.get();
  const bool failed = PQtransactionStatus(handle) == PQTRANS_INERROR;
  connection.opener = TransactionOpener::kScript;
  ResultHandle result = Exec(handle, failed ? "ROLLBACK" : "COMMIT");
  const bool ended = PQresultStatus(result.get()) == PGRES_COMMAND_OK;
  EndTransactionServerCursors(connection, ended && !failed);
  return ended ? 0 : SetDbError(state, handle, result.get(), statement);
}

void SettleServerCursorTransaction(PgConnection& connection) noexcept {
  PGconn* handle = connection.handle.get();
  const PGTransactionStatusType status = PQtransactionStatus(handle);
  if (connection.opener != TransactionOpener::kServerCursors || status == PQTRANS_IDLE ||
      PQstatus(handle) != CONNECTION_OK)
    return;
  for (const PgStatement* statement : connection.serverCursors)
    if (statement->serverCursorInTransaction && !statement->serverCursorEnded) return;
  connection.opener = TransactionOpener::kScript;
  const bool failed = status == PQTRANS_INERROR;
  ResultHandle result = Exec(handle, failed ? "ROLLBACK" : "COMMIT");
  EndTransactionServerCursors(connection, !failed && PQresultStatus(result.get()) == PGRES_COMMAND_OK);
}

// Nothing is sent when no transaction is open. A failed transaction is not
// committed: it stays failed, as the server keeps it, until a rollback ends it.
// The transaction of server cursors under AUTOCOMMIT 1 holds nothing of the
// script's: either ends it as a commit would, so that its held server cursors
// go on.
int EndTransaction(PackageState* state, DbConnection& record, bool commit) {
  PgConnection& connection = *Pg(&record);
  if (CheckConnection(state, connection, nullptr) != 0) return -1;
  PGconn* handle = connection.handle.get();
  const PGTransactionStatusType status = PQtransactionStatus(handle);
  if (status == PQTRANS_IDLE) return 0;
  if (connection.opener == TransactionOpener::kServerCursors)
    return EndServerCursorTransaction(state, connection, nullptr);
  if (status == PQTRANS_INERROR && commit)
    return SetDbErrorText(state, kFailedTransactionState,
                          "current transaction is aborted: a statement in it failed, so it cannot "
                          "be committed; roll it back",
                          nullptr);
  ResultHandle result = Exec(handle, commit ? "COMMIT" : "ROLLBACK");
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
    // The COMMIT may have reached the server and been applied, or not (the
    // connection broke, or a stop signal gave it up): a blind retry may do
    // the transaction twice.
    if (commit && PQstatus(handle) == CONNECTION_BAD)
      return SetDbErrorText(state, kOutcomeUnknownState,
                            "the connection was lost during COMMIT: the transaction may or may not have been "
                            "committed (" +
                                std::string(FirstLine(PQerrorMessage(handle))) + ")",
                            nullptr);
    return SetDbError(state, handle, result.get(), nullptr);
  }
  EndTransactionServerCursors(connection, commit);
  return 0;
}

int ReleaseStatement(PackageState* state, std::unique_ptr<DbStatement> record) noexcept {
  TraceInternal(state, "ReleaseStatement", "%p", static_cast<void*>(record.get()));
  PgStatement* statement = Pg(record.get());
  CloseServerCursor(state, *statement);
  ReleaseArgumentList(state, statement->binds.arguments);
  return 0;
}

namespace {

// The cancel request of each open connection, where the stop handler finds
// it without allocating: a slot is filled before its connection is named in
// it, and emptied after. A connection beyond them is given up when stopped.
struct CancelSlot {
  std::atomic<PGconn*> connection{nullptr};
  PGcancel* cancel = nullptr;
};
constexpr std::size_t kCancelSlots = 64;
CancelSlot gCancelSlots[kCancelSlots];

}  // namespace

void RememberCancel(PGconn* handle) noexcept {
  PGconn* const filling = reinterpret_cast<PGconn*>(std::uintptr_t{1});  // names no connection
  for (CancelSlot& slot : gCancelSlots) {
    PGconn* empty = nullptr;
    if (!slot.connection.compare_exchange_strong(empty, filling)) continue;
    slot.cancel = PQgetCancel(handle);
    slot.connection.store(slot.cancel ? handle : nullptr);
    return;
  }
}

void ForgetCancel(PGconn* handle) noexcept {
  for (CancelSlot& slot : gCancelSlots) {
    if (slot.connection.load() != handle) continue;
    slot.connection.store(nullptr);
    PQfreeCancel(slot.cancel);
    slot.cancel = nullptr;
    return;
  }
}

bool CancelInHandler(void* handle) noexcept {
  PGcancel* cancel = nullptr;
  for (CancelSlot& slot : gCancelSlots)
    if (slot.connection.load() == handle) cancel = slot.cancel;
  if (!cancel) return false;
  // PQcancel waits for the server's answer, which a server that does not
  // answer never gives: the request goes from a process of its own (whose
  // own child, adopted at once, leaves no process to wait for), and the
  // stop handler waits on the connection itself.
  const pid_t child = _Fork();
  if (child == 0) {
    if (_Fork() == 0) {
      close_range(3, ~0U, 0);
      char error[256];
      PQcancel(cancel, error, sizeof error);
    }
    _exit(0);
  }
  if (child < 0) return false;
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return true;
}

int ReleaseConnection(PackageState* state, DbConnection& record) noexcept {
  TraceInternal(state, "ReleaseConnection", "%p", static_cast<void*>(&record));
  PgConnection* connection = Pg(&record);
  ForgetCancel(connection->handle.get());
  // The server forgets the server cursors with the connection.
  for (PgStatement* statement : connection->serverCursors) statement->serverCursor.clear();
  connection->serverCursors.clear();
  // closes the server connection; the server rolls back what is open
  return ReleaseRegisteredConnection(state, record);
}

// PGCONNECT([name], [user], [password], [database], [host])
APIRET APIENTRY PgConnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 5, .hiddenArg = 3, .maskedArg = 5, .mask = MaskPasswords};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    ServerAddress server;
    WipeOnExit wipeConninfo{server.conninfo};  // a connection string may hold a password too
    ConnectArguments arguments;
    DbEnvironment& env = StartConnect(call, &arguments);
    if (int status = RefuseNulBytes(state, arguments)) return call.Number(status);
    if (int status = ParseHost(state, arguments.host, server)) return call.Number(status);
    std::string connectionName;
    if (int status = call.NewConnectionName(connectionName)) return call.Number(status);

    std::unique_ptr<PgConnection> connection;
    if (int status = OpenConnection(state, connectionName, server, arguments, connection)) return call.Number(status);
    RememberCancel(RegisterConnection(env, std::move(connection)).handle.get());
    call.data().autoCommit = 0;  // as in the other builds: a new connection starts with transactions
    return call.Number(0);
  });
}
