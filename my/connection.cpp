// Connections to a MySQL server: the connect, the database selected again for
// a connection made current, the end of a transaction, the release of
// connection and statement records; the back-end's error reporting.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/connect.h"
#include "general/settings.h"

#include <cstring>
#include <optional>

namespace {

constexpr std::string_view kWarningPrefix = "Warning:";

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
  HostAndPort split;
  if (int status = SplitHostAndPort(state, text, split)) return status;
  out.port = split.port;
  if (!split.host.empty()) out.host = std::string(split.host);
  return 0;
}

// What every new handle is given before it connects, whatever the server: the
// capability of sending local files, which the package needs for data it
// sends itself, with a handler that refuses every request of the server that
// the package has not granted for the statement it is sending.
void PrepareHandle(PackageState* state, MyConnection& connection) {
  MYSQL* handle = connection.handle.get();
  my_bool localFiles = 1;
  mysql_options(handle, MYSQL_OPT_LOCAL_INFILE, &localFiles);
  InstallLocalInfileHandler(handle, connection.infile, &BackendSetting(state, kLocalInfile));
}

// Opens a server connection named name and installs its settings. 0 with *out
// set, -10 when the client library cannot make a handle, -1 when the server
// cannot be reached. Throws std::bad_alloc. When it fails the connection is
// closed and its record freed.
int OpenConnection(PackageState* state, const std::string& name, const ServerAddress& server,
                   const ConnectArguments& arguments, std::unique_ptr<MyConnection>& out) {
  const std::optional<std::string>& user = arguments.user;
  const std::optional<std::string>& password = arguments.password;
  const std::optional<std::string>& database = arguments.database;
  const std::optional<std::string>& host = server.socket ? server.socket : server.host;
  auto connection = NewConnectionRecord<MyConnection>(state, name, host ? host->c_str() : "",
                                                      database ? database->c_str() : "", user ? user->c_str() : "");
  connection->handle.reset(mysql_init(nullptr));
  if (!connection->handle) return SetIntError(state, kMySource, __LINE__, errors::kOutOfMemory);
  MYSQL* handle = connection->handle.get();
  PrepareHandle(state, *connection);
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
  out = std::move(connection);
  return 0;
}

}  // namespace

int SetDbError(PackageState* state, MYSQL* handle, const MyStatement* statement, int line) {
  TraceInternal(state, "SetDbError", "%s,%d,%p,%p", kMySource, line, static_cast<const void*>(statement),
                static_cast<void*>(handle));
  const char* message = mysql_error(handle);
  SetSQLCA(state, -1, mysql_sqlstate(handle), message ? message : "",
           statement ? statement->sql.view() : std::string_view(), static_cast<long>(mysql_errno(handle)));
  return -1;
}

int SetDbWarning(PackageState* state, MYSQL* handle, int line) {
  TraceInternal(state, "SetDbWarning", "%s,%d,%p,%p", kMySource, line, nullptr, static_cast<void*>(handle));
  const char* message = mysql_error(handle);
  SetSQLCA(state, 1, mysql_sqlstate(handle), message ? message : "", "", static_cast<long>(mysql_errno(handle)));
  return 1;
}

bool IsServerWarning(const char* message) noexcept {
  return message && std::strlen(message) > kWarningPrefix.size() &&
         std::strncmp(message, kWarningPrefix.data(), kWarningPrefix.size()) == 0;
}

int EndTransaction(PackageState* state, DbConnection& connection, bool commit) {
  MYSQL* handle = My(&connection)->handle.get();
  const std::string_view text = commit ? "COMMIT" : "ROLLBACK";
  if (mysql_real_query(handle, text.data(), text.size()) == 0) return 0;
  if (IsServerWarning(mysql_error(handle))) return SetDbWarning(state, handle);
  return SetDbError(state, handle, nullptr);
}

int ReleaseStatement(PackageState* state, std::unique_ptr<DbStatement> statement) noexcept {
  TraceInternal(state, "ReleaseStatement", "%p", static_cast<void*>(statement.get()));
  return 0;  // the result and the saved text go with the record
}

int ReleaseConnection(PackageState* state, DbConnection& connection) noexcept {
  TraceInternal(state, "ReleaseConnection", "%p", static_cast<void*>(&connection));
  return ReleaseRegisteredConnection(state, connection);  // closes the client connection; no COMMIT is sent
}

int SelectDatabase(PackageState* state, DbConnection& record) noexcept {
  MyConnection& connection = *My(&record);
  MYSQL* handle = connection.handle.get();
  if (mysql_select_db(handle, connection.database.c_str()) != 0) return SetDbError(state, handle, connection.Default());
  return 0;
}

// SQLCONNECT([name], [user], [password], [database], [host])
APIRET APIENTRY MyConnectFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 5, .hiddenArg = 3};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    ConnectArguments arguments;
    DbEnvironment& env = StartConnect(call, &arguments);
    if (int status = RefuseNulBytes(state, arguments)) return call.Number(status);
    ServerAddress server;
    if (int status = ParseHost(state, arguments.host, server)) return call.Number(status);
    std::string connectionName;
    if (int status = call.NewConnectionName(connectionName)) return call.Number(status);

    std::unique_ptr<MyConnection> opened;
    if (int status = OpenConnection(state, connectionName, server, arguments, opened)) return call.Number(status);
    MyConnection& connection = RegisterConnection(env, std::move(opened));

    static constexpr std::string_view kNoAutoCommit = "SET AUTOCOMMIT=0";
    MYSQL* handle = connection.handle.get();
    if (mysql_real_query(handle, kNoAutoCommit.data(), kNoAutoCommit.size()) == 0)
      call.data().autoCommit = 0;
    else
      SetDbError(state, handle, nullptr);
    return call.Number(0);
  });
}
