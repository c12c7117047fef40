// Connections and transactions: connect, disconnect, select the current
// connection, commit and roll back; the back-end's error reporting.
#include "pg.h"

#include "../common/rxpack/trace.h"
#include "../general/build.h"
#include "../general/settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>
#include <optional>

namespace {

constexpr const char* kConnectionLostState = "08006";
constexpr const char* kFailedTransactionState = "25P02";
constexpr std::string_view kMask = "********";

// An argument copied into a NUL-terminated string, or none when absent.
std::optional<std::string> CopyArgument(const SqlCall& call, ULONG i) {
  if (!call.Present(i)) return std::nullopt;
  return std::string(call.Text(i));
}

// The first line of a libpq message, without its "ERROR:  " or "FATAL:  ".
std::string_view FirstLine(const char* message) {
  std::string_view text = message ? message : "";
  for (std::string_view label : {"ERROR:  ", "FATAL:  "})
    if (text.starts_with(label)) text.remove_prefix(label.size());
  return text.substr(0, text.find('\n'));
}

// Where the server is, from the host argument.
struct ServerAddress {
  std::optional<std::string> host;  // a name, an address, or a socket folder
  std::optional<std::string> port;
  std::optional<std::string> conninfo;  // a whole connection string
};

// Splits the host argument: "host", "host:port", "[ipv6-address]:port",
// "[ipv6-address]", a bare IPv6 address, a socket folder (begins with "/"),
// or a connection string (holds "=", or is a postgresql:// URI). 0, or -65 after internal error 65
// naming a port that is not a number from 1 to 65535.
int ParseHost(PackageState* state, const std::optional<std::string>& argument, ServerAddress& out) {
  if (!argument) return 0;
  const std::string& text = *argument;
  if (text.find('=') != std::string::npos || text.starts_with("postgresql://") || text.starts_with("postgres://")) {
    out.conninfo = text;
    return 0;
  }
  if (text.front() == '/') {
    out.host = text;
    return 0;
  }
  std::string_view host = text, port;
  bool hasPort = false;
  if (text.front() == '[') {
    std::size_t close = text.find(']');
    if (close != std::string::npos && (close + 1 == text.size() || text[close + 1] == ':')) {
      host = std::string_view(text).substr(1, close - 1);
      hasPort = close + 1 < text.size();
      if (hasPort) port = std::string_view(text).substr(close + 2);
    }
  } else if (std::size_t colon = text.find(':'); colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
    host = std::string_view(text).substr(0, colon);
    port = std::string_view(text).substr(colon + 1);
    hasPort = true;
  }
  if (hasPort) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return SetIntError(state, kPgSource, __LINE__, errors::kBadPort, std::string(port).c_str(), text.c_str());
    out.port = std::to_string(value);
  }
  if (!host.empty()) out.host = std::string(host);
  return 0;
}

// Notices (a table that did not exist was not dropped, ...) go to the
// internal trace, not to the script's standard error.
void TraceNotice(void*, const char* message) {
  if (PackageState* state = GetThreadPackageState()) {
    std::string_view text = FirstLine(message);
    TraceInternal(state, "Notice", "%.*s", static_cast<int>(text.size()), text.data());
  }
}

// Opens a server connection named name and installs its settings. 0 with *out
// set, -10 when libpq cannot make a connection object, -1 when the server
// cannot be reached or refuses. Throws std::bad_alloc. When it fails the
// connection is closed and its record freed.
int OpenConnection(PackageState* state, const std::string& name, const ServerAddress& server,
                   const std::optional<std::string>& database, const std::optional<std::string>& user,
                   const std::optional<std::string>& password, PgConnection** out) {
  const std::string shownHost = server.conninfo ? MaskPasswords(*server.conninfo) : server.host.value_or("");
  TraceInternal(state, "OpenConnection", "%s,%s,%s,%s", name.c_str(), shownHost.c_str(),
                database ? database->c_str() : "", user ? user->c_str() : "");
  TraceInternal(state, "AllocConnection", "%s", name.c_str());
  auto connection = std::make_unique<PgConnection>();
  connection->name = name;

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
  std::optional<std::string> timeout;
  if (int seconds = BackendSetting(state, kConnectTimeout); seconds > 0) timeout = std::to_string(seconds);
  add("client_encoding", encoding);
  add("fallback_application_name", application);
  add("connect_timeout", timeout);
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
    std::string_view message = FirstLine(PQerrorMessage(handle));
    SetSQLCA(state, -1, kConnectionLostState, message, "", 0);
    return -1;
  }
  PQsetNoticeProcessor(handle, TraceNotice, nullptr);
  InstallConnectionSettings(state, *connection);
  if (database) connection->database = *database;
  else if (const char* db = PQdb(handle)) connection->database = db;
  TraceInternal(state, "OpenConnection leaving", "%p", static_cast<void*>(connection.get()));
  *out = connection.release();
  return 0;
}

// The connection registered under a name in identifier form: 0 with *out
// set, or -21 after internal error 21.
int LookUpConnection(const SqlCall& call, const std::string& name, PgConnection** out) {
  DbConnection* found = FindConnection(*call.data().environment, name);
  if (!found) return SetIntError(call.state, kPgSource, __LINE__, errors::kConnectionNotOpen, name.c_str());
  *out = Pg(found);
  return 0;
}

// COMMIT or ROLLBACK on the current connection. Nothing is sent when no
// transaction is open. A failed transaction is not committed: it stays
// failed, as the server keeps it, until a rollback ends it.
APIRET EndTransaction(const SqlCall& call, bool commit) {
  PackageState* state = call.state;
  if (!call.data().environment) return call.Error(errors::kNoConnections);
  PgConnection* connection = Pg(CurrentConnection(state));
  if (!connection) return call.Error(errors::kNoCurrentConnection);
  if (CheckConnection(state, *connection, nullptr) != 0) return call.Number(-1);
  PGconn* handle = connection->handle.get();
  switch (PQtransactionStatus(handle)) {
    case PQTRANS_IDLE: return call.Number(0);
    case PQTRANS_INERROR:
      if (commit)
        return call.Number(SetDbErrorText(state, kFailedTransactionState,
                                          "current transaction is aborted: a statement in it failed, so it cannot "
                                          "be committed; roll it back",
                                          nullptr));
      break;
    default: break;
  }
  ResultHandle result = Exec(handle, commit ? "COMMIT" : "ROLLBACK");
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) return call.Number(SetDbError(state, handle, result.get(), nullptr));
  if (commit)
    KeepCommittedCursors(*connection);
  else
    ForgetRolledBackCursors(*connection);
  return call.Number(0);
}

}  // namespace

std::string MaskPasswords(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  // A URI: the password after "user:" in its authority, and any
  // "password=" among its parameters.
  if (text.starts_with("postgresql://") || text.starts_with("postgres://")) {
    const std::size_t authority = text.find("//") + 2;
    const std::size_t end = std::min(text.find_first_of("/?", authority), text.size());
    const std::size_t at = text.rfind('@', end);
    std::size_t i = 0;
    if (at != std::string_view::npos && at >= authority) {
      const std::size_t colon = text.find(':', authority);
      if (colon != std::string_view::npos && colon < at) {
        out.append(text.substr(0, colon + 1)).append(kMask);
        i = at;
      }
    }
    const std::size_t query = text.find('?', i);
    out.append(text.substr(i, query == std::string_view::npos ? text.size() - i : query - i));
    if (query == std::string_view::npos) return out;
    i = query;
    while (i < text.size()) {
      const std::size_t next = std::min(text.find('&', i + 1), text.size());
      std::string_view part = text.substr(i, next - i);  // "?key=value" or "&key=value"
      if (part.substr(1).starts_with("password="))
        out.append(part.substr(0, 10)).append(kMask);
      else
        out.append(part);
      i = next;
    }
    return out;
  }
  // keyword = value pairs; a value may be quoted with '...', with \' and \\ inside.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    while (i < text.size() && blank(text[i])) ++i;
    const std::size_t keyStart = i;
    while (i < text.size() && text[i] != '=' && !blank(text[i])) ++i;
    const std::string_view keyword = text.substr(keyStart, i - keyStart);
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size() && text[i] == '=') ++i;
    while (i < text.size() && blank(text[i])) ++i;
    out.append(text.substr(start, i - start));
    const std::size_t valueStart = i;
    if (i < text.size() && text[i] == '\'') {
      for (++i; i < text.size() && text[i] != '\''; ++i)
        if (text[i] == '\\') ++i;
      if (i < text.size()) ++i;
    } else {
      for (; i < text.size() && !blank(text[i]); ++i)
        if (text[i] == '\\') ++i;
    }
    i = std::min(i, text.size());
    if (keyword == "password" && i > valueStart)
      out.append(kMask);
    else
      out.append(text.substr(valueStart, i - valueStart));
  }
  return out;
}

int SetDbError(PackageState* state, PGconn* handle, const PGresult* result, const PgStatement* statement, int line) {
  TraceInternal(state, "SetDbError", "%s,%d,%p,%p", kPgSource, line, static_cast<const void*>(statement),
                static_cast<void*>(handle));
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
  SetSQLCA(state, -1, sqlstate, message, statement ? statement->sql.view() : std::string_view(), 0);
  return -1;
}

int SetDbErrorText(PackageState* state, std::string_view sqlstate, std::string_view message,
                   const PgStatement* statement, int line) {
  TraceInternal(state, "SetDbError", "%s,%d,%p,%p", kPgSource, line, static_cast<const void*>(statement), nullptr);
  SetSQLCA(state, -1, sqlstate, message, statement ? statement->sql.view() : std::string_view(), 0);
  return -1;
}

ResultHandle Exec(PGconn* handle, const char* text) { return ResultHandle(PQexec(handle, text)); }

int CheckConnection(PackageState* state, PgConnection& connection, const PgStatement* statement) {
  if (PQstatus(connection.handle.get()) == CONNECTION_OK) return 0;
  return SetDbError(state, connection.handle.get(), nullptr, statement);
}

int BeginIfNeeded(PackageState* state, PgConnection& connection, const PgStatement* statement) {
  if (CheckConnection(state, connection, statement) != 0) return -1;
  PGconn* handle = connection.handle.get();
  if (Data(state).autoCommit != 0 || PQtransactionStatus(handle) != PQTRANS_IDLE) return 0;
  ResultHandle result = Exec(handle, "BEGIN");
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) return SetDbError(state, handle, result.get(), statement);
  return 0;
}

void CommitIfAutomatic(PackageState* state, PgConnection& connection, const PgStatement* statement) {
  PGconn* handle = connection.handle.get();
  if (Data(state).autoCommit != 1 || PQtransactionStatus(handle) != PQTRANS_INTRANS) return;
  ResultHandle result = Exec(handle, "COMMIT");
  if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
    SetDbError(state, handle, result.get(), statement);
  else
    KeepCommittedCursors(connection);
}

int ReleaseStatement(PackageState* state, DbStatement* record) noexcept {
  TraceInternal(state, "ReleaseStatement", "%p", static_cast<void*>(record));
  PgStatement* statement = Pg(record);
  CloseCursor(state, *statement);
  FreeArgv(state, statement->binds.arguments);
  delete statement;
  return 0;
}

int ReleaseConnection(PackageState* state, DbConnection* record) noexcept {
  TraceInternal(state, "ReleaseConnection", "%p", static_cast<void*>(record));
  PgConnection* connection = Pg(record);
  // The server forgets the cursors with the connection.
  for (PgStatement* statement : connection->cursors) statement->cursor.clear();
  connection->cursors.clear();
  DetachConnection(state, connection, ReleaseStatement);
  delete connection;  // closes the server connection; the server rolls back what is open
  return 0;
}

// PGCONNECT([name], [user], [password], [database], [host])
APIRET APIENTRY PgConnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 5, .hiddenArg = 3, .maskedArg = 5, .mask = MaskPasswords};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PackageData& data = call.data();
    call.outOfMemory = &errors::kOutOfMemoryRegistry;
    DbEnvironment& env = data.environment ? *data.environment : AllocateDbEnvironment(state);
    std::optional<std::string> user, password, database, host;
    ServerAddress server;
    // a connection string may hold a password too
    WipeOnExit wipePassword{password}, wipeHost{host}, wipeConninfo{server.conninfo};
    user = CopyArgument(call, 1);
    password = CopyArgument(call, 2);
    database = CopyArgument(call, 3);
    if (call.argc == 5) host = CopyArgument(call, 4);
    call.outOfMemory = nullptr;
    if (int status = ParseHost(state, host, server)) return call.Number(status);
    std::string connectionName;
    if (call.Present(0)) {
      if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), connectionName))
        return call.Number(status);
    } else {
      connectionName = kBuild.prefix;
    }
    if (FindConnection(env, connectionName)) return call.Error(errors::kConnectionExists, connectionName.c_str());

    PgConnection* connection = nullptr;
    if (int status = OpenConnection(state, connectionName, server, database, user, password, &connection))
      return call.Number(status);
    ++env.connectionCount;
    env.current = connection;
    RegistryInsert(connection, env.connections, kConnectionBuckets);
    data.autoCommit = 0;  // as in the other builds: a new connection starts with transactions
    return call.Number(0);
  });
}

// PGDISCONNECT([name])
APIRET APIENTRY PgDisconnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PackageData& data = call.data();
    if (!data.environment) return call.Number(0);
    DbEnvironment& env = *data.environment;
    PgConnection* connection = nullptr;
    if (call.Present(0)) {
      std::string checked;
      if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), checked)) return call.Number(status);
      if (int status = LookUpConnection(call, checked, &connection)) return call.Number(status);
    } else {
      connection = Pg(CurrentConnection(state));
      if (!connection) return call.Error(errors::kNoCurrentConnection);
    }
    if (env.current == connection) env.current = nullptr;
    int status = ReleaseConnection(state, connection);
    if (env.connectionCount == 0) data.environment.reset();
    return call.Number(status);
  });
}

// PGDEFAULT([name])
APIRET APIENTRY PgDefaultFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PackageData& data = call.data();
    if (!call.Present(0)) {
      DbConnection* current = CurrentConnection(state);
      return static_cast<APIRET>(RxReturnStringCopy(state, call.result, current ? current->name.c_str() : ""));
    }
    std::string checked;
    if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), checked)) return call.Number(status);
    if (!data.environment) return call.Error(errors::kNoConnections);
    PgConnection* connection = nullptr;
    if (int status = LookUpConnection(call, checked, &connection)) return call.Number(status);
    data.environment->current = connection;
    return call.Number(0);
  });
}

// PGCOMMIT([ignored])
APIRET APIENTRY PgCommitFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, true); });
}

// PGROLLBACK([ignored])
APIRET APIENTRY PgRollbackFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, false); });
}
