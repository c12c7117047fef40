// Connections to a MySQL server: the connect, the database selected again for
// a connection made current, the end of a transaction, the release of
// connection and statement records; the back-end's error reporting.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/build.h"
#include "general/connect.h"
#include "general/package.h"
#include "general/settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr std::string_view kWarningPrefix = "Warning:";

const char* CString(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

// The TLS words of a host argument, each an option of the client library.
struct TlsWord {
  const char* word;
  mysql_option option;
};
constexpr TlsWord kTlsWords[] = {
    {"ssl-ca", MYSQL_OPT_SSL_CA},        {"ssl-capath", MYSQL_OPT_SSL_CAPATH}, {"ssl-cert", MYSQL_OPT_SSL_CERT},
    {"ssl-key", MYSQL_OPT_SSL_KEY},      {"ssl-crl", MYSQL_OPT_SSL_CRL},       {"tls-version", MARIADB_OPT_TLS_VERSION},
    {"ssl-fp", MARIADB_OPT_TLS_PEER_FP},
};
constexpr std::string_view kVerifyWord = "ssl-verify-server-cert";

// One entry of a host list: "host", "host:port", "[ipv6-address]:port",
// "[ipv6-address]", a bare IPv6 address (its colons carry no port), or a
// socket path (begins with "/").
int ParseServer(PackageState* state, std::string_view entry, Server& out) {
  out.shown = entry;
  if (entry.front() == '/') {
    out.socket = std::string(entry);
    return 0;
  }
  HostAndPort split;
  if (int status = SplitHostAndPort(state, entry, split)) return status;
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
  unsigned long packet = kClientPacketLimit;
  mysql_options(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &packet);
  InstallLocalInfileHandler(handle, connection.infile, &BackendSetting(state, kLocalInfile));
}

int ParseServers(PackageState* state, std::string_view text, std::vector<Server>& out) {
  std::vector<std::string_view> entries;
  if (int status = SplitHostList(state, text, entries)) return status;
  out.clear();
  for (std::string_view entry : entries)
    if (int status = ParseServer(state, entry, out.emplace_back())) return status;
  return 0;
}

// The words of a host argument that holds "=": host (a host, a host list or
// a socket path), port and socket (for the servers that name none), charset,
// and the TLS words.
int ParseHostWords(PackageState* state, const std::string& text, ServerAddress& out) {
  std::vector<HostWord> words;
  std::string problem;
  if (!SplitHostWords(text, words, problem)) return BadHostArgument(state, problem);
  std::optional<std::string> port, socket;
  for (const HostWord& word : words) {
    if (word.value.empty()) return BadHostArgument(state, "\"" + word.key + "\" has no value");
    const TlsWord* tls = std::find_if(std::begin(kTlsWords), std::end(kTlsWords),
                                      [&word](const TlsWord& known) { return word.key == known.word; });
    if (word.key == "host") {
      if (int status = ParseServers(state, word.value, out.servers)) return status;
    } else if (word.key == "port") {
      port = word.value;
    } else if (word.key == "socket") {
      socket = word.value;
    } else if (word.key == "charset") {
      out.charset = word.value;
    } else if (word.key == kVerifyWord) {
      if (word.value != "1" && word.value != "0")
        return BadHostArgument(state, "\"" + word.key + "\" is 1 or 0, not \"" + word.value + "\"");
      out.verify = word.value == "1";
    } else if (tls != std::end(kTlsWords)) {
      out.tls.emplace_back(tls->option, word.value);
    } else {
      return BadHostArgument(state, "\"" + word.key + "\" is not one of its words");
    }
  }
  if (port) {
    unsigned number = 0;
    if (int status = ReadPort(state, *port, "port=" + *port, number)) return status;
    if (out.servers.empty()) out.servers.emplace_back();
    for (Server& server : out.servers)
      if (!server.port && !server.socket) server.port = number;
  }
  if (socket) {
    if (out.servers.empty()) out.servers.emplace_back();
    for (Server& server : out.servers)
      if (!server.port && !server.socket && (!server.host || *server.host == "localhost")) server.socket = socket;
  }
  return 0;
}

}  // namespace

int ParseHost(PackageState* state, const std::optional<std::string>& argument, ServerAddress& out) {
  if (!argument) return 0;
  const std::string& text = *argument;
  int status =
      text.find('=') != std::string::npos ? ParseHostWords(state, text, out) : ParseServers(state, text, out.servers);
  if (status) return status;
  if (out.servers.size() == 1)
    out.where = out.servers[0].socket ? *out.servers[0].socket : out.servers[0].host.value_or("");
  else
    out.where = text;
  return 0;
}

namespace {

// Reads the option files a mysql client reads (groups [client] and the
// program's own) into the handle's options. The client library reads them
// only inside mysql_real_connect, over every option set before; a connect
// with a protocol that this system has not (named pipes) reads them and fails
// at once, before any socket is made, and with CLIENT_REMEMBER_OPTIONS keeps
// what it read, so that what the script gives is set over it. (Should a file
// name a protocol, the connect goes to a socket that does not exist.)
void ReadOptionFiles(MYSQL* handle) {
  unsigned protocol = MYSQL_PROTOCOL_PIPE;
  mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
  mysql_options(handle, MYSQL_READ_DEFAULT_GROUP, kBuild.programName);
  // A socket that no server listens on.
  const std::string noServer = "/nonexistent/" + PackageObjectName("reads-option-files", '-');
  mysql_real_connect(handle, "localhost", nullptr, nullptr, nullptr, 1, noServer.c_str(), CLIENT_REMEMBER_OPTIONS);
  if (mysql_get_optionv(handle, MYSQL_OPT_PROTOCOL, &protocol) == 0 && protocol == MYSQL_PROTOCOL_PIPE) {
    protocol = MYSQL_PROTOCOL_DEFAULT;
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
  }
}

// The option files the client library reads, in its order: my.cnf in /etc,
// /etc/mysql and MARIADB_HOME (or else MYSQL_HOME), then ~/.my.cnf.
std::vector<std::string> OptionFiles() {
  std::vector<std::string> files = {"/etc/my.cnf", "/etc/mysql/my.cnf"};
  const char* home = std::getenv("MARIADB_HOME");
  if (!home) home = std::getenv("MYSQL_HOME");
  if (home) files.push_back(std::string(home) + "/my.cnf");
  if (const char* user = std::getenv("HOME")) files.push_back(std::string(user) + "/.my.cnf");
  return files;
}

// Anyone could write a server and a user of their own into an option file
// that everyone may change, and so receive the password: the mariadb client
// passes over such a file, the client library reads it, so the connect is
// refused. 0, or -69 after internal error 69 naming the file.
int CheckOptionFiles(PackageState* state) {
  for (const std::string& file : OptionFiles()) {
    struct stat about {};
    if (stat(file.c_str(), &about) == 0 && (about.st_mode & S_IWOTH))
      return SetIntError(state, kMySource, __LINE__, errors::kWritableOptionFile, file.c_str());
  }
  return 0;
}

// True when the handle's options (from the option files or the words) ask for TLS.
bool TlsConfigured(MYSQL* handle) {
  for (mysql_option option :
       {MYSQL_OPT_SSL_CA, MYSQL_OPT_SSL_CAPATH, MYSQL_OPT_SSL_CERT, MYSQL_OPT_SSL_KEY, MARIADB_OPT_TLS_PEER_FP}) {
    const char* value = nullptr;
    if (mysql_get_optionv(handle, option, &value) == 0 && value && *value) return true;
  }
  my_bool enforce = 0;
  return mysql_get_optionv(handle, MYSQL_OPT_SSL_ENFORCE, &enforce) == 0 && enforce;
}

// Sets a new handle's options: the option files first, then what the host
// argument's words and the settings give, which win over them. TLS, when the
// files or the words ask for it, is required (never a silent fall back to a
// connection in clear) and the server's certificate is verified (chain and
// host name) unless ssl-verify-server-cert says 0. A lost connection is
// never made again behind the script's back.
void SetOptions(PackageState* state, MYSQL* handle, const Server& server, const ServerAddress& address) {
  my_bool verify = 1;  // files that ask for TLS without saying are verified
  mysql_options(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
  ReadOptionFiles(handle);
  if (const std::string& charset = BackendTextSetting(state, kCharset); !charset.empty())
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, charset.c_str());
  if (address.charset) mysql_options(handle, MYSQL_SET_CHARSET_NAME, address.charset->c_str());
  for (const auto& [option, value] : address.tls) mysql_options(handle, option, value.c_str());
  const bool tls = address.AsksForTls() || TlsConfigured(handle);
  mysql_get_optionv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);  // as the files left it
  if (address.AsksForTls()) verify = address.verify.value_or(true);
  if (!tls) verify = 0;  // alone it would ask for TLS
  mysql_options(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
  if (tls) {
    my_bool enforce = 1;
    mysql_options(handle, MYSQL_OPT_SSL_ENFORCE, &enforce);
  }
  my_bool reconnect = 0;
  mysql_options(handle, MYSQL_OPT_RECONNECT, &reconnect);
  // 0 leaves the option files' or the client library's own value
  if (unsigned seconds = static_cast<unsigned>(BackendSetting(state, kConnectTimeout)))
    mysql_options(handle, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
  if (unsigned seconds = static_cast<unsigned>(BackendSetting(state, kReadTimeout)))
    mysql_options(handle, MYSQL_OPT_READ_TIMEOUT, &seconds);
  if (unsigned seconds = static_cast<unsigned>(BackendSetting(state, kWriteTimeout)))
    mysql_options(handle, MYSQL_OPT_WRITE_TIMEOUT, &seconds);
  if (const std::string& command = BackendTextSetting(state, kInitCommand); !command.empty())
    mysql_options(handle, MYSQL_INIT_COMMAND, command.c_str());
  // A port asks for TCP, also with the host "localhost", which would
  // otherwise mean the socket.
  if (server.port) {
    unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_options(handle, MYSQL_OPT_PROTOCOL, &protocol);
  }
}

// The host to reach when neither the argument nor the option files name one:
// MYSQL_HOST, as the mariadb client reads it; none for the library's default.
const char* DefaultHost(MYSQL* handle, const Server& server) {
  if (server.host || server.socket) return CString(server.host);
  // the library answers no question about the host its options name
  if (handle->options.host && *handle->options.host) return nullptr;
  const char* fromEnvironment = std::getenv("MYSQL_HOST");
  return fromEnvironment && *fromEnvironment ? fromEnvironment : nullptr;
}

// Why a Galera node may not take the script's statements, read from its
// status: empty when it is ready (wsrep_ready ON and its state Synced). A
// server that is no node of a cluster reports wsrep_ready OFF.
std::string NotReadyReason(MYSQL* handle) {
  static constexpr std::string_view kQuery =
      "SHOW GLOBAL STATUS WHERE Variable_name IN ('wsrep_ready', 'wsrep_local_state_comment')";
  if (mysql_real_query(handle, kQuery.data(), kQuery.size()) != 0) return mysql_error(handle);
  StoredResult result(mysql_store_result(handle));
  if (!result) return mysql_errno(handle) ? mysql_error(handle) : "no status";
  std::string ready = "OFF", state = "none";
  while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
    if (!row[0] || !row[1]) continue;
    if (std::string_view(row[0]) == "wsrep_ready") ready = row[1];
    if (std::string_view(row[0]) == "wsrep_local_state_comment") state = row[1];
  }
  if (ready == "ON" && state == "Synced") return {};
  return "the node is not ready for queries (wsrep_ready " + ready + ", wsrep_local_state_comment " + state + ")";
}

// What went wrong with one server of a host list.
struct ServerFailure {
  std::string message;
  unsigned number = 0;
  std::string sqlstate;
};
// The error a node that is not ready answers a statement with.
constexpr unsigned kNodeNotReady = 1047;
constexpr const char* kNodeNotReadyState = "08S01";
// The client library's error for a TLS session that could not be had.
constexpr unsigned kTlsError = 2026;
constexpr unsigned kAccessDenied = 1045;

// The failure of a connect on the handle, tls true when it asked for TLS. A
// server that requires TLS (require_secure_transport) refuses a connection in
// clear with the same error as a wrong password, so the message says so when
// the server offers TLS.
ServerFailure ConnectFailure(MYSQL* handle, bool tls) {
  ServerFailure failure{mysql_error(handle), mysql_errno(handle), mysql_sqlstate(handle)};
  unsigned long capabilities = 0;
  if (failure.number == kAccessDenied && !tls &&
      mariadb_get_infov(handle, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities) == 0 &&
      (capabilities & CLIENT_SSL))
    failure.message +=
        "; the connection was not encrypted, and a server that requires TLS refuses a connection "
        "in clear so: give the host argument's TLS words (ssl-ca=...)";
  return failure;
}

// ConnectServer's answer for a server that the argument leaves to the option
// files when they name a host list: the list is in the failure's message.
constexpr int kHostListInFiles = 1;

// Connects the connection through a new handle to one server. 0 with the
// handle in place; -10 when the client library cannot make a handle; -1 with
// no handle and failure saying why the server could not be reached or, with
// CLUSTERREADY 1, is not ready; kHostListInFiles when listFromFiles is true
// and the option files name a host list.
int ConnectServer(PackageState* state, const Server& server, const ServerAddress& address,
                  const ConnectArguments& arguments, MyConnection& connection, ServerFailure& failure,
                  bool listFromFiles) {
  connection.handle.reset(mysql_init(nullptr));
  if (!connection.handle) return SetIntError(state, kMySource, __LINE__, errors::kOutOfMemory);
  MYSQL* h = connection.handle.get();
  SetOptions(state, h, server, address);
  PrepareHandle(state, connection);  // after the option files, which may name local files too
  auto fail = [&connection, &failure](ServerFailure why, int status = -1) {
    failure = std::move(why);
    connection.handle.reset();
    return status;
  };
  if (listFromFiles && !server.host && !server.socket && h->options.host && std::strchr(h->options.host, ','))
    return fail({h->options.host, 0, ""}, kHostListInFiles);
  // Procedures that return rows need the results to be read one after the other.
  const bool tls = address.AsksForTls() || TlsConfigured(h);
  if (!mysql_real_connect(h, DefaultHost(h, server), CString(arguments.user), CString(arguments.password),
                          CString(arguments.database), server.port, CString(server.socket), CLIENT_MULTI_RESULTS))
    return fail(ConnectFailure(h, tls));
  // Asked with ssl-verify-server-cert=0, the client library goes on in clear
  // with a server that offers no TLS.
  if (tls && !mysql_get_ssl_cipher(h))
    return fail({"TLS is required, but the server does not support it", kTlsError, "HY000"});
  if (BackendSetting(state, kClusterReady))
    if (std::string reason = NotReadyReason(h); !reason.empty())
      return fail({std::move(reason), kNodeNotReady, kNodeNotReadyState});
  return 0;
}

// Opens a server connection named name to the first server of the host
// argument that answers, and installs its settings. 0 with *out set, -10 when
// the client library cannot make a handle, -69 for an option file anyone may
// change, -1 when no server can be reached: the status stem then names each
// server tried with its error. Throws
// std::bad_alloc. When it fails the connection is closed and its record freed.
int OpenConnection(PackageState* state, const std::string& name, const ServerAddress& address,
                   const ConnectArguments& arguments, std::unique_ptr<MyConnection>& out) {
  const std::optional<std::string>& user = arguments.user;
  const std::optional<std::string>& database = arguments.database;
  auto connection = NewConnectionRecord<MyConnection>(state, name, address.where.c_str(),
                                                      database ? database->c_str() : "", user ? user->c_str() : "");
  if (int status = CheckOptionFiles(state)) return status;
  std::vector<Server> servers = address.servers;
  bool listFromFiles = servers.empty();
  if (listFromFiles) servers.emplace_back();  // the option files' server or the library's default
  std::string failures;
  ServerFailure failure;
  for (std::size_t i = 0; i < servers.size() && !connection->handle; ++i) {
    const int status = ConnectServer(state, servers[i], address, arguments, *connection, failure, listFromFiles);
    if (status == -10) return status;
    if (status == kHostListInFiles) {
      // the option files name a host list: its servers are tried instead
      std::vector<Server> listed;
      if (int bad = ParseServers(state, failure.message, listed)) return bad;
      servers = std::move(listed);
      listFromFiles = false;
      i = static_cast<std::size_t>(-1);
      continue;
    }
    if (status != 0 && servers.size() > 1)
      failures.append(failures.empty() ? "" : "; ").append(servers[i].shown).append(": ").append(failure.message);
  }
  if (!connection->handle) {
    return RecordDbError(state, {__LINE__}, failure.sqlstate, servers.size() > 1 ? failures : failure.message, {},
                         static_cast<long>(failure.number));
  }
  InstallConnectionSettings(state, *connection);
  if (database) connection->database = *database;
  TraceInternal(state, "OpenConnection leaving", "%p", static_cast<void*>(connection.get()));
  out = std::move(connection);
  return 0;
}

// KILL of the session whose thread is thread, on a new connection to the
// server that handle reached, made as handle was made (the client library
// keeps its user and password, and its TLS files); it gives up after a
// second when the server does not answer.
void SendKill(MYSQL* handle, unsigned long thread) {
  static constexpr mysql_option kTlsFiles[] = {MYSQL_OPT_SSL_KEY,     MYSQL_OPT_SSL_CERT,   MYSQL_OPT_SSL_CA,
                                               MYSQL_OPT_SSL_CAPATH,  MYSQL_OPT_SSL_CIPHER, MYSQL_OPT_SSL_CRL,
                                               MYSQL_OPT_SSL_CRLPATH, MYSQL_OPT_TLS_VERSION};
  ClientHandle killer(mysql_init(nullptr));
  if (!killer) return;
  MYSQL* second = killer.get();
  unsigned seconds = 1;
  mysql_options(second, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
  mysql_options(second, MYSQL_OPT_READ_TIMEOUT, &seconds);
  mysql_options(second, MYSQL_OPT_WRITE_TIMEOUT, &seconds);
  // The library names the socket of a connection made through one, and
  // keeps it once the connection is lost.
  const bool overSocket = handle->unix_socket != nullptr;
  unsigned protocol = overSocket ? MYSQL_PROTOCOL_SOCKET : MYSQL_PROTOCOL_TCP;
  mysql_options(second, MYSQL_OPT_PROTOCOL, &protocol);
  for (mysql_option option : kTlsFiles) {
    const char* value = nullptr;
    if (mysql_get_optionv(handle, option, &value) == 0 && value) mysql_options(second, option, value);
  }
  my_bool flag = 0;
  if (mysql_get_optionv(handle, MYSQL_OPT_SSL_ENFORCE, &flag) == 0 && flag)
    mysql_options(second, MYSQL_OPT_SSL_ENFORCE, &flag);
  flag = 0;
  if (mysql_get_optionv(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &flag) == 0 && flag)
    mysql_options(second, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &flag);
  if (!mysql_real_connect(second, overSocket ? nullptr : handle->host, handle->user, handle->passwd, nullptr,
                          handle->port, overSocket ? handle->unix_socket : nullptr, 0))
    return;
  const std::string kill = "KILL " + std::to_string(thread);
  mysql_real_query(second, kill.data(), kill.size());
}

}  // namespace

void KillSession(void* handle) noexcept {
  MYSQL* given = static_cast<MYSQL*>(handle);
  try {
    SendKill(given, mysql_thread_id(given));
  } catch (...) {
    // no memory for the statement's text: the server ends the session when it sees the connection gone
  }
}

int SetDbError(PackageState* state, MYSQL* handle, const MyStatement* statement, int line) {
  const char* message = mysql_error(handle);
  return RecordDbError(state, {line, statement, handle}, mysql_sqlstate(handle), message ? message : "",
                       statement ? statement->sql.view() : std::string_view(), static_cast<long>(mysql_errno(handle)));
}

int SetDbWarning(PackageState* state, MYSQL* handle, int line) {
  const char* message = mysql_error(handle);
  return RecordDbWarning(state, {line, nullptr, handle}, mysql_sqlstate(handle), message ? message : "",
                         static_cast<long>(mysql_errno(handle)));
}

bool IsServerWarning(const char* message) noexcept {
  return message && std::strlen(message) > kWarningPrefix.size() &&
         std::strncmp(message, kWarningPrefix.data(), kWarningPrefix.size()) == 0;
}

int ReleaseStatement(PackageState* state, std::unique_ptr<DbStatement> statement) noexcept {
  TraceInternal(state, "ReleaseStatement", "%p", static_cast<void*>(statement.get()));
  try {
    ClosePrepared(state, *static_cast<MyStatement*>(statement.get()));
  } catch (...) {
    // no room for the rows of a cursor on its connection: the server statement goes with the record
  }
  return 0;  // the result and the saved text go with the record
}

int ReleaseConnection(PackageState* state, DbConnection& connection) noexcept {
  TraceInternal(state, "ReleaseConnection", "%p", static_cast<void*>(&connection));
  // A cursor that streams from the connection keeps its rows.
  try {
    FreeConnection(state, *My(&connection));
  } catch (...) {
    My(&connection)->streaming->StopStreaming();  // no room for them: the cursor ends
  }
  ForgetPreparedOn(state, *My(&connection));
  return ReleaseRegisteredConnection(state, connection);  // closes the client connection; no COMMIT is sent
}

int SelectDatabase(PackageState* state, DbConnection& record) noexcept {
  MyConnection& connection = *My(&record);
  MYSQL* handle = connection.handle.get();
  try {
    FreeConnection(state, connection);
    connection.inTransaction = TransactionOpen(connection);
    if (Waiting(connection, [&] { return mysql_select_db(handle, connection.database.c_str()); }) != 0)
      return StatementFailed(state, connection, connection.Default());
  } catch (...) {
    return SetIntError(state, kMySource, __LINE__, errors::kOutOfMemory);
  }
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
    ServerAddress address;
    if (int status = ParseHost(state, arguments.host, address)) return call.Number(status);
    std::string connectionName;
    if (int status = call.NewConnectionName(connectionName)) return call.Number(status);

    std::unique_ptr<MyConnection> opened;
    if (int status = OpenConnection(state, connectionName, address, arguments, opened)) return call.Number(status);
    MyConnection& connection = RegisterConnection(env, std::move(opened));

    // The server commits nothing by itself until AUTOCOMMIT says so.
    MYSQL* handle = connection.handle.get();
    if (Waiting(connection, [&] { return mysql_autocommit(handle, 0); }) == 0) {
      connection.serverAutocommit = 0;
      call.data().autoCommit = 0;
    } else {
      SetDbError(state, handle, nullptr);
    }
    return call.Number(0);
  });
}
