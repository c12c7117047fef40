// Connections and transactions: connect, disconnect, select the current
// connection, commit and roll back; the back-end's error reporting.
#include "my.h"

#include "../common/rxpack/trace.h"
#include "../general/settings.h"
#include "../general/build.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace {

constexpr std::string_view kWarningPrefix = "Warning:";

// An argument copied into a NUL-terminated string, or none when absent.
std::optional<std::string> CopyArgument(const SqlCall& call, ULONG i) {
  if (!call.Present(i)) return std::nullopt;
  return std::string(call.Text(i));
}

const char* CString(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// Where the server is, from the host argument: "host", "host:port",
// "[ipv6-address]:port", "[ipv6-address]", or a socket path (begins with "/").
// A bare IPv6 address has several colons and carries no port.
struct ServerAddress {
  std::optional<std::string> host;
  unsigned port = 0;  // 0: the client library's default (MYSQL_TCP_PORT)
  std::optional<std::string> socket;
};

// Splits the host argument; 0, or -65 after internal error 65 naming a port
// that is not a number from 1 to 65535.
int ParseHost(PackageState* state, const std::optional<std::string>& argument, ServerAddress& out) {
  if (!argument) return 0;
  const std::string& text = *argument;
  if (text.front() == '/') {
    out.socket = text;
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
      return SetIntError(state, kMySource, __LINE__, errors::kBadPort, std::string(port).c_str(), text.c_str());
    out.port = value;
  }
  if (!host.empty()) out.host = std::string(host);
  return 0;
}

// Opens a server connection named name and installs its settings. 0 with *out
// set, -10 when the client library cannot make a handle, -1 when the server
// cannot be reached. Throws std::bad_alloc. When it fails the connection is
// closed and its record freed.
int OpenConnection(PackageState* state, const std::string& name, const ServerAddress& server,
                   const std::optional<std::string>& database, const std::optional<std::string>& user,
                   const std::optional<std::string>& password, MyConnection** out) {
  const std::optional<std::string>& host = server.socket ? server.socket : server.host;
  TraceInternal(state, "OpenConnection", "%s,%s,%s,%s", name.c_str(), host ? host->c_str() : "",
                database ? database->c_str() : "", user ? user->c_str() : "");
  TraceInternal(state, "AllocConnection", "%s", name.c_str());
  auto connection = std::make_unique<MyConnection>();
  connection->name = name;
  connection->handle.reset(mysql_init(nullptr));
  if (!connection->handle) return SetIntError(state, kMySource, __LINE__, errors::kOutOfMemory);
  MYSQL* handle = connection->handle.get();
  // 0 leaves the client library's own default
  if (unsigned seconds = static_cast<unsigned>(BackendSetting(state, kConnectTimeout)))
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
  // A port asks for TCP, also with the host "localhost", which would
  // otherwise mean the socket. Procedures that return rows need the results
  // to be read one after the other.
  if (server.port) {
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
  }
  if (!mysql_real_connect(handle, CString(server.host), CString(user), CString(password), CString(database),
                          server.port, CString(server.socket), CLIENT_MULTI_RESULTS))
    return SetDbError(state, handle, nullptr);
  InstallConnectionSettings(state, *connection);
  if (database) connection->database = *database;
  TraceInternal(state, "OpenConnection leaving", "%p", static_cast<void*>(connection.get()));
  *out = connection.release();
  return 0;
}

// The connection registered under a name in identifier form: 0 with *out
// set, or -21 after internal error 21.
int LookUpConnection(const SqlCall& call, const std::string& name, MyConnection** out) {
  DbConnection* found = FindConnection(*call.data().environment, name);
  if (!found) return SetIntError(call.state, kMySource, __LINE__, errors::kConnectionNotOpen, name.c_str());
  *out = static_cast<MyConnection*>(found);
  return 0;
}

// COMMIT or ROLLBACK on the current connection.
APIRET EndTransaction(const SqlCall& call, std::string_view text) {
  PackageState* state = call.state;
  if (!call.data().environment) return call.Error(errors::kNoConnections);
  MyConnection* connection = My(CurrentConnection(state));
  if (!connection) return call.Error(errors::kNoCurrentConnection);
  MYSQL* handle = connection->handle.get();
  if (mysql_real_query(handle, text.data(), text.size()) == 0) return call.Number(0);
  if (IsServerWarning(mysql_error(handle))) return call.Number(SetDbWarning(state, handle));
  return call.Number(SetDbError(state, handle, nullptr));
}

}  // namespace

int SetDbError(PackageState* state, MYSQL* handle, const MyStatement* statement, int line) {
  TraceInternal(state, "SetDbError", "%s,%d,%p,%p", kMySource, line,
                static_cast<const void*>(statement), static_cast<void*>(handle));
  const char* message = mysql_error(handle);
  SetSQLCA(state, -1, mysql_sqlstate(handle), message ? message : "",
           statement ? statement->sql.view() : std::string_view(), static_cast<long>(mysql_errno(handle)));
  return -1;
}

int SetDbWarning(PackageState* state, MYSQL* handle, int line) {
  TraceInternal(state, "SetDbWarning", "%s,%d,%p,%p", kMySource, line, nullptr,
                static_cast<void*>(handle));
  const char* message = mysql_error(handle);
  SetSQLCA(state, 1, mysql_sqlstate(handle), message ? message : "", "", static_cast<long>(mysql_errno(handle)));
  return 1;
}

bool IsServerWarning(const char* message) noexcept {
  return message && std::strlen(message) > kWarningPrefix.size() &&
         std::strncmp(message, kWarningPrefix.data(), kWarningPrefix.size()) == 0;
}

int ReleaseStatement(PackageState* state, DbStatement* statement) noexcept {
  TraceInternal(state, "ReleaseStatement", "%p", static_cast<void*>(statement));
  delete static_cast<MyStatement*>(statement);  // the result and the saved text go with the record
  return 0;
}

int ReleaseConnection(PackageState* state, DbConnection* record) noexcept {
  TraceInternal(state, "ReleaseConnection", "%p", static_cast<void*>(record));
  auto* connection = static_cast<MyConnection*>(record);
  DetachConnection(state, connection, ReleaseStatement);
  delete connection;  // closes the client connection; no COMMIT is sent
  return 0;
}

// SQLCONNECT([name], [user], [password], [database], [host])
APIRET APIENTRY MyConnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 5, .hiddenArg = 3};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PackageData& data = call.data();
    call.outOfMemory = &errors::kOutOfMemoryRegistry;
    DbEnvironment& env = data.environment ? *data.environment : AllocateDbEnvironment(state);
    std::optional<std::string> user, password, database, host;
    WipeOnExit wipe{password};
    user = CopyArgument(call, 1);
    password = CopyArgument(call, 2);
    database = CopyArgument(call, 3);
    if (call.argc == 5) host = CopyArgument(call, 4);
    call.outOfMemory = nullptr;
    ServerAddress server;
    if (int status = ParseHost(state, host, server)) return call.Number(status);
    std::string connectionName;
    if (call.Present(0)) {
      if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), connectionName))
        return call.Number(status);
    } else {
      connectionName = kBuild.prefix;
    }
    if (FindConnection(env, connectionName)) return call.Error(errors::kConnectionExists, connectionName.c_str());

    MyConnection* connection = nullptr;
    int status = OpenConnection(state, connectionName, server, database, user, password, &connection);
    if (status != 0) return call.Number(status);
    ++env.connectionCount;
    env.current = connection;
    RegistryInsert(connection, env.connections, kConnectionBuckets);

    static constexpr std::string_view kNoAutoCommit = "SET AUTOCOMMIT=0";
    MYSQL* handle = connection->handle.get();
    if (mysql_real_query(handle, kNoAutoCommit.data(), kNoAutoCommit.size()) == 0)
      data.autoCommit = 0;
    else
      SetDbError(state, handle, nullptr);
    return call.Number(0);
  });
}

// SQLDISCONNECT([name])
APIRET APIENTRY MyDisconnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PackageData& data = call.data();
    if (!data.environment) return call.Number(0);
    DbEnvironment& env = *data.environment;
    MyConnection* connection = nullptr;
    if (call.Present(0)) {
      std::string checked;
      if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), checked)) return call.Number(status);
      if (int status = LookUpConnection(call, checked, &connection)) return call.Number(status);
    } else {
      connection = My(CurrentConnection(state));
      if (!connection) return call.Error(errors::kNoCurrentConnection);
    }
    if (env.current == connection) env.current = nullptr;
    int status = ReleaseConnection(state, connection);
    if (env.connectionCount == 0) data.environment.reset();
    return call.Number(status);
  });
}

// SQLDEFAULT([name])
APIRET APIENTRY MyDefaultFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PackageData& data = call.data();
    if (!call.Present(0)) {
      MyConnection* current = My(CurrentConnection(state));
      return static_cast<APIRET>(RxReturnStringCopy(state, call.result, current ? current->name.c_str() : ""));
    }
    std::string checked;
    if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), checked)) return call.Number(status);
    if (!data.environment) return call.Error(errors::kNoConnections);
    MyConnection* connection = nullptr;
    if (int status = LookUpConnection(call, checked, &connection)) return call.Number(status);
    data.environment->current = connection;
    MYSQL* handle = connection->handle.get();
    if (mysql_select_db(handle, connection->database.c_str()) != 0)
      return call.Number(SetDbError(state, handle, connection->Default()));
    return call.Number(0);
  });
}

// SQLCOMMIT([ignored])
APIRET APIENTRY MyCommitFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, "COMMIT"); });
}

// SQLROLLBACK([ignored])
APIRET APIENTRY MyRollbackFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 1},
                        [](const SqlCall& call) { return EndTransaction(call, "ROLLBACK"); });
}
