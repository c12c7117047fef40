// The MySQL back-end: its connection and statement records, the owners of the
// client library's handles, and the machinery its functions share.
#pragma once

#include "general/bind.h"
#include "general/frame.h"
#include "general/handle.h"
#include "general/registry.h"
#include "general/rows.h"
#include "general/server.h"

#include <mysql.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Source name of this back-end in detailed internal error messages.
inline constexpr const char* kMySource = "my/my";

// The internal errors only this back-end raises.
namespace errors {
inline constexpr ErrorText kNamedBindValues{
    66, "named bind values are not supported by MySQL; set STANDARDPLACEMARKERS to 1 and mark each value with ?"};
inline constexpr ErrorText kWritableOptionFile{
    69, "option file \"%s\" may be changed by anyone, so it is not read: make it writable by its owner only."};
}  // namespace errors

// LOCALINFILE 1: a script's own LOAD DATA LOCAL INFILE statement sends the
// file it names to the server.
inline constexpr int kLocalInfile = kFirstBackendSetting + 8;
static_assert(kLocalInfile < kFirstBackendSetting + kBackendSettingSlots);
// CHARSET: the character set a new connection asks for (as its words' charset
// would), so that a script need not change it with SET NAMES; empty: the
// option files' or the client library's.
inline constexpr int kCharset = kFirstBackendSetting + 9;
static_assert(kCharset < kFirstBackendSetting + kBackendSettingSlots);
// The longest name of a character set.
inline constexpr std::size_t kCharsetNameLimit = 32;

// CLUSTERREADY 1: a new connection passes over a Galera node that is not
// ready for queries, as over a server that is down.
inline constexpr int kClusterReady = kFirstBackendSetting + 5;
static_assert(kClusterReady < kFirstBackendSetting + kBackendSettingSlots);

// What a connection may send when the server asks for a local file: nothing
// (every request is refused), or, for the one statement a LocalInfileGrant
// covers, the one file of that name, or the data a reader makes. One request
// is served per grant.
struct LocalInfile {
  // Writes the next bytes into buffer: their count, 0 at the end, or -1 after
  // putting the reason into error.
  using Reader = std::function<int(char* buffer, unsigned size, std::string& error)>;
  std::string name;  // the file a request may name; empty: none may be served
  Reader data;       // the package's own data for it; empty: the file itself
  bool served = false;
  const int* enabled = nullptr;  // the LOCALINFILE setting, for the refusal's message
  int fd = -1;                   // the file being sent
  std::string error;             // why the last request was refused or failed
};

// Grants the request for one file (name) during the statement sent while the
// grant lives: the file itself, or what data gives when it is set.
class LocalInfileGrant {
 public:
  LocalInfileGrant(LocalInfile& infile, std::string name, LocalInfile::Reader data = {});
  LocalInfileGrant(const LocalInfileGrant&) = delete;
  LocalInfileGrant& operator=(const LocalInfileGrant&) = delete;
  ~LocalInfileGrant();

 private:
  LocalInfile& infile_;
};

// Makes infile answer the handle's requests for local files; enabled is the
// LOCALINFILE setting.
void InstallLocalInfileHandler(MYSQL* handle, LocalInfile& infile, const int* enabled) noexcept;
// The file a LOAD DATA LOCAL INFILE or LOAD XML LOCAL INFILE statement names,
// its literal read as the server reads it; none for any other text.
std::optional<std::string> LocalInfileName(std::string_view text, bool backslashEscapes);

// The client's own limit on a packet: the server's max_allowed_packet is the
// one that counts.
inline constexpr unsigned long kClientPacketLimit = 1UL << 30;

// A client connection; mysql_close releases it, also when connecting failed.
using ClientHandle = Owned<MYSQL, mysql_close>;
// A result stored on the client with mysql_store_result.
using StoredResult = Owned<MYSQL_RES, mysql_free_result>;
// A statement prepared on the server; mysql_stmt_close releases it.
using ServerStatement = Owned<MYSQL_STMT, mysql_stmt_close>;

struct MyStatement;

// A transaction the server ended by itself: what it said, and whether the
// connection went with it.
struct EndedTransaction {
  std::string reason;
  unsigned code = 0;
  bool lost = false;
};

struct MyConnection : DbConnection {
  ClientHandle handle;
  LocalInfile infile;                // answers the server's requests for local files
  MyStatement* streaming = nullptr;  // the statement whose result still has rows waiting on this connection
  bool waitsForReader = false;       // the server waits long for a cursor's reader (net_write_timeout)
  // The server's autocommit as the package last set it; -1 before it did.
  int serverAutocommit = -1;
  // Whether a transaction was open before the statement being sent, as the
  // server's status said after the one before.
  bool inTransaction = false;
  bool lost = false;              // the connection is gone, and any transaction with it
  std::uint64_t packetLimit = 0;  // the server's max_allowed_packet; 0 until read
  // Set when the server ended the open transaction by itself; every
  // statement is refused until ROLLBACK.
  std::optional<EndedTransaction> ended;
  int socket = -1;  // the connection's socket once Socket() read it; -1 before

  MyStatement* Default() const noexcept;
  // The connection's socket, which it keeps for its life.
  int Socket() noexcept {
    if (socket < 0) socket = static_cast<int>(mysql_get_socket(handle.get()));
    return socket;
  }
};

// Rows of a streamed result held on the client: those read ahead when it was
// opened, and all the rest once the connection was needed for another
// statement.
struct HeldRows {
  static constexpr std::uint64_t kNull = std::uint64_t{1} << 63;  // added to the end of a NULL value

  std::string bytes;                // the values, back to back
  std::vector<std::uint64_t> ends;  // the end of each value in bytes, kNull added for NULL
  std::size_t columns = 0;
  std::size_t rows = 0;
  std::size_t next = 0;  // the row delivered next

  // Appends a row of the result. Throws std::bad_alloc.
  void Append(MYSQL_ROW row, const unsigned long* lengths);
  // No rows; the room of many is given back.
  void Clear() noexcept;
};

// A failure met while the rest of a streamed result was read ahead of another
// statement, for the fetch that reaches it to report.
struct StreamFailure {
  bool failed = false;
  unsigned number = 0;
  std::string sqlstate, message;
};

// A value as a parameter of a statement prepared on the server: where it
// stays while the statement runs.
struct ParameterValue {
  BindKind kind = BindKind::kNull;
  int code = -1;  // its datatype's, which says which blob type it is
  const char* bytes = nullptr;
  unsigned long length = 0;
  std::int64_t integer = 0;
  double real = 0;
  std::int32_t narrow = 0;  // an integer that fits 32 bits goes as one
};
// Sets param for the value: its type, as the value's literal would be (an
// integer, a decimal with every digit given, a double when it has an
// exponent, text, bytes), and its place. The bytes it adds to the packet
// that runs the statement.
std::uint64_t MakeParameter(ParameterValue& value, MYSQL_BIND& param);

// A statement's parameters, kept from run to run.
struct ParameterSet {
  std::vector<MYSQL_BIND> params;
  std::vector<std::int32_t> narrow;  // the 32-bit copies of small integers
  bool bound = false;                // params are bound to boundTo as they stand
  const MYSQL_STMT* boundTo = nullptr;
};

struct MyStatement : DbStatement {
  ~MyStatement() override { StopStreaming(); }

  StoredResult result;                // the rows of the last execution, or none
  std::vector<MYSQL_FIELD*> columns;  // the result's field descriptions; valid while it is held
  RowNames names;                     // the variable names rows are delivered under
  std::uint64_t resultNumber = 0;     // counts the results held, so each has its own number
  std::uint64_t changedRows = 0;      // rows the last execution changed, when it had no result columns

  // Bind values: the converted entries, sent as the parameters of the text
  // prepared on the server (on the connection preparedOn names), never
  // written into the text.
  BindSet binds;
  bool withValues = false;  // the text runs prepared, with the values of the last successful bind
  ServerStatement prepared;
  ParameterSet parameters;
  const MyConnection* preparedOn = nullptr;
  std::string preparedText;           // the text the server statement was prepared from
  std::uint64_t textVersion = 0;      // counts the texts saved
  std::uint64_t preparedVersion = 0;  // the saved text the server statement is of
  int placemarkerCount =
      -1;  // the text's placemarkers, when every way of reading it agrees; -1 not yet, -2 they differ
  std::uint64_t definedFor = 0;  // the result whose columns the column table holds, upper-cased

  // A result that SQLOPEN streams: its rows come from held, then from the
  // connection that streamingFrom names while rows wait there.
  bool streamed = false;
  MyConnection* streamingFrom = nullptr;
  HeldRows held;
  StreamFailure streamFailure;

  // Takes over a new result, dropping the old one (and the rows of it that
  // wait on a connection) and its columns.
  void HoldResult(MYSQL_RES* fresh) noexcept {
    StopStreaming();
    ForgetColumns();
    result.reset(fresh);
    ++resultNumber;
  }
  // The rows that wait on the connection are not wanted: the result's
  // release reads them off.
  void StopStreaming() noexcept {
    if (streamingFrom) streamingFrom->streaming = nullptr;
    streamingFrom = nullptr;
    streamed = false;
    held.Clear();
    streamFailure = {};
  }
  // Drops the result held and its columns.
  void DropResult() noexcept { HoldResult(nullptr); }
  void ForgetColumns() noexcept {
    columns.clear();
    definedFor = 0;
  }
};

inline MyStatement* MyConnection::Default() const noexcept { return static_cast<MyStatement*>(defaultStatement.get()); }

inline MyConnection* My(DbConnection* connection) noexcept { return static_cast<MyConnection*>(connection); }

// Whether the connection has a transaction open, as the server's status said
// after the last statement; none once the connection is lost, whatever the
// status said before.
inline bool TransactionOpen(const MyConnection& connection) noexcept {
  return !connection.lost && (connection.handle->server_status & SERVER_STATUS_IN_TRANS) != 0;
}

// Records the last failure of the handle in the status stem (SQLCODE -1, the
// server's SQLSTATE, the library's message, the statement's text, the error
// number as NATIVECODE). Returns -1.
int SetDbError(PackageState* state, MYSQL* handle, const MyStatement* statement, int line = __builtin_LINE());
// Records a server warning (SQLCODE 1). Returns 1.
int SetDbWarning(PackageState* state, MYSQL* handle, int line = __builtin_LINE());
// True when a failed COMMIT or ROLLBACK only warned: the message goes on after "Warning:".
bool IsServerWarning(const char* message) noexcept;

// Releases a statement with its result and text. The caller removes a named
// statement from the registry first. Returns 0.
int ReleaseStatement(PackageState* state, std::unique_ptr<DbStatement> statement) noexcept;
// Removes a connection from the registry and releases it with its statements,
// settings and client handle. Returns 0.
int ReleaseConnection(PackageState* state, DbConnection& connection) noexcept;
// SQLDEFAULT's step on the server: the connection's database selected again. 0 or -1.
int SelectDatabase(PackageState* state, DbConnection& connection) noexcept;
// The step before each statement sent on the connection: the server's
// autocommit set as the AUTOCOMMIT setting says, and what the server's status
// says of the open transaction noted. 0, or -1 after the status stem got the
// reason: the server ended the transaction (SQLSTATE 40001, or 25000 when the
// connection was lost) and the script has not yet rolled it back, or the
// autocommit could not be set.
int StartStatement(PackageState* state, MyConnection& connection, const MyStatement* statement,
                   int line = __builtin_LINE());
// Records the last failure on the connection (SetDbError with the
// statement) and whether it ended the transaction that was open. Returns -1.
int StatementFailed(PackageState* state, MyConnection& connection, const MyStatement* statement,
                    int line = __builtin_LINE());
// The same for a failure of a statement prepared on the connection's server.
int StatementFailed(PackageState* state, MyConnection& connection, const MyStatement* statement, MYSQL_STMT* prepared,
                    int line = __builtin_LINE());
// COMMIT or ROLLBACK on the connection: 0, -1 after a database error, 1 after
// a warning. COMMIT fails while the server's end of the transaction stands,
// and with SQLSTATE 08007 when the connection is lost during it; ROLLBACK
// then gives 0 and lets the connection take statements again.
int EndTransaction(PackageState* state, DbConnection& connection, bool commit);
// SQLOPEN's work (open true) and SQLEXECUTE's.
APIRET RunNamedStatement(const SqlCall& call, bool open);
// SQLCLOSE's work: the statement's rows go.
void CloseStatement(PackageState* state, DbStatement& statement) noexcept;

// The connection's DEFAULT statement, created when absent. Throws std::bad_alloc.
MyStatement& DefaultStatement(PackageState* state, MyConnection& connection);

// Saves a new text into the statement (SQLCA.SQLTEXT too), which starts
// without bind values. Throws std::bad_alloc.
void SaveText(PackageState* state, MyStatement& statement, std::string_view text);
// Converts the call's bind values for the statement on the connection. With
// values, the text is prepared on the server (again only when its text or
// connection changed), whose count of placemarkers they must match; without,
// the text must have none. The statement then runs prepared with the values
// as its parameters, or as text. 0, -1 after the server refused the text, or
// a negative status after an internal error.
int BindStatement(PackageState* state, MyConnection& connection, MyStatement& statement, ULONG count,
                  const RXSTRING* args);
// BindStatement of strings that a call's arguments would give after their
// stems were read (a row of a ROWS load).
int BindStrings(PackageState* state, MyConnection& connection, MyStatement& statement,
                std::span<const std::string_view> strings);
// The number of ? placemarkers the server finds in the statement's text
// (read here when every way of reading it agrees, else asked of the server).
// 0 with *count set, or a negative status.
int PlacemarkerCount(PackageState* state, MyConnection& connection, MyStatement& statement, std::size_t* count);
// SQLEXECUTE(name, 'ROWS', types., column stems...) on the connection: the
// statement run for each row of the stems, by LOAD DATA where it can.
APIRET RunRows(const SqlCall& call, MyStatement& statement, MyConnection& connection);
// Runs the prepared statement with its values (BindStatement) and holds its
// first result's rows, as ExecuteStatement does for a text. 0, -1 after the
// status stem got the server's refusal or a statement too large for the
// server's max_allowed_packet; laterFailed as for FinishResults.
int ExecutePrepared(PackageState* state, MyConnection& connection, MyStatement& statement, bool* laterFailed);
// The server's max_allowed_packet, read once for each connection. 0, or -1
// after StatementFailed.
int ServerPacketLimit(PackageState* state, MyConnection& connection, std::uint64_t& out);
// Closes the statement's server statement, if it has one (after freeing the
// connection it was prepared on). Throws std::bad_alloc.
void ClosePrepared(PackageState* state, MyStatement& statement);
// Closes the server statements prepared on the connection, whichever
// statement holds them, before the connection goes.
void ForgetPreparedOn(PackageState* state, const MyConnection& connection) noexcept;
// False when the handle's SQL mode (as the server last reported it) has
// NO_BACKSLASH_ESCAPES.
inline bool BackslashEscapes(MYSQL* handle) {
  return (handle->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

// A character set in which a character of two bytes may end in an ASCII
// byte: the ranges of its first and of its second bytes.
struct MultibyteSet {
  struct Range {
    unsigned char low, high;  // high 0: no range
  };
  const char* name;
  Range leads[2], trails[2];
};
// The set of that name (as the server names it), or none for a set whose
// characters end in no ASCII byte.
const MultibyteSet* MultibyteSetNamed(std::string_view name) noexcept;
std::span<const MultibyteSet> MultibyteSets() noexcept;
// How the server reads a text: its client character set (none: bytes read
// as in utf8 or a single-byte set), whether backslashes escape in strings,
// whether double quotes enclose names, and its version, against which a
// /*!NNNNN ... */ comment's code runs or is skipped.
struct LexRules {
  const MultibyteSet* charset = nullptr;
  bool backslashEscapes = true;
  bool ansiQuotes = false;
  unsigned long serverVersion = ~0UL;
};
// The rules as the client library knows the session (the character set and
// NO_BACKSLASH_ESCAPES as the server last reported them; ANSI_QUOTES, which
// it never reports, off).
LexRules BelievedRules(MYSQL* handle) noexcept;
// Offsets of the ? placemarkers in an SQL text, as the rules read it: not
// inside a quoted string, a quoted name or a comment; inside a /*! ... */
// comment that runs, they count.
void FindPlacemarkers(std::string_view text, const LexRules& rules, std::vector<std::size_t>& out);
// A string literal that the rules read back as value. Its bytes are the
// value's but for doubled quotes and (when backslashes escape) doubled
// backslashes; without a backslash in the value (StringNeedsRules false)
// every set of rules reads it alike.
std::string StringLiteral(std::string_view value, const LexRules& rules);
bool StringNeedsRules(std::string_view value) noexcept;
// A backquoted name that the rules read back as value, or none when the
// rules' character set cannot end a name with its last byte. Without a byte
// above 127 before a backquote or at the end (NameNeedsRules false) every
// set of rules reads it alike.
std::optional<std::string> QuotedName(std::string_view value, const LexRules& rules);
bool NameNeedsRules(std::string_view value) noexcept;
// Reads the backquoted name that begins at text[i] (a doubled backquote for
// one) into name, and moves i past its closing backquote; false when it is
// never closed.
bool ReadBackquotedName(std::string_view text, std::size_t& i, std::string& name);

// call(), a blocking client-library call on the connection, during which a
// stop signal has the server's work killed (general/cancel.h); what it returns.
template <class Call>
auto Waiting(MyConnection& connection, Call&& call) {
  return WhileWaiting(connection.handle.get(), connection.Socket(), call);
}
// The back-end's endCancelledWork: KILL, on a connection of its own, of the
// session of the handle's connection, which the stop handler gave up.
void KillSession(void* handle) noexcept;

// Sends text on the connection; 0 or -1 after StatementFailed with the statement.
int SendText(PackageState* state, MyConnection& connection, const MyStatement* statement, std::string_view text);
// Sends the statement's saved text on the handle and stores its first result
// in the statement, replacing what it held; the results that follow (a
// procedure's) are read off and dropped, so the connection takes the next
// statement. 0, or -1 after SetDbError (a failed send leaves the old result in
// place). A failure in a later result is recorded with SetDbError and, with
// laterFailed given, sets *laterFailed and gives 0; without, it gives -1. The
// first result is held either way.
// With stream, a result is taken unbuffered and streams on the connection
// (StartStream).
int ExecuteStatement(PackageState* state, MyConnection& connection, MyStatement& statement, bool* laterFailed = nullptr,
                     bool stream = false);
// Reads off the results after the first (a procedure's) and drops them, so
// that the connection takes the next statement. 0; a failure is recorded
// with SetDbError and, with laterFailed given, sets *laterFailed and gives 0;
// without, it gives -1.
int FinishResults(PackageState* state, MyConnection& connection, const MyStatement& statement, bool* laterFailed);

// True when SQLOPEN streams the rows of the text: a query (SELECT, WITH,
// VALUES, TABLE, after blanks, comments and parentheses). Other texts (CALL,
// SHOW, ...) have their results stored.
bool StreamsRows(std::string_view text) noexcept;
// Reads rows of the statement's unbuffered result ahead. When the result
// ends within the read-ahead it is held whole and the connection is free;
// otherwise the rest waits on the connection, which streams it. 0, or -1
// after SetDbError. laterFailed as for FinishResults.
int StartStream(PackageState* state, MyConnection& connection, MyStatement& statement, bool* laterFailed);
// Frees the connection for another statement: the rest of a result streaming
// on it is read into the client. Throws std::bad_alloc.
void FreeConnection(PackageState* state, MyConnection& connection);
// The same for the connection with this handle.
void FreeConnection(PackageState* state, MYSQL* handle);
// FetchRow of a streamed result (FetchRow takes only stored ones), with the
// same trace line. 0 delivered, 1 no more rows, -1 the server failed, -16 a
// variable could not be set.
int FetchStreamedRow(PackageState* state, MyStatement& statement, std::uint64_t n);

// Fills the statement's column table from its result, upper-casing the column
// names in place. 0, or -26 when it holds no result. A result's columns are
// read once: a later call (without its trace line) finds them in the table.
int ReadColumnTable(PackageState* state, MyStatement& statement);
// ReadColumnTable unless the table holds the result's columns already (and
// its trace line, "DefineExpressions", is not wanted).
inline int ReadColumns(PackageState* state, MyStatement& statement) {
  if (statement.result && statement.definedFor == statement.resultNumber && !TracingInternal(state)) return 0;
  return ReadColumnTable(state, statement);
}
// Composes the statement's row variable names "STEM.COLUMN." from its column
// table, unless they were composed under stem from the table as it stands.
inline void ComposeRowNames(MyStatement& statement, std::string_view stem) {
  const std::uint64_t key = statement.definedFor;  // names made of this result's upper-cased columns
  if (statement.names.ComposedFor(stem, key)) return;
  statement.names.Compose(
      stem, statement.columns.size(),
      [&statement](std::size_t i) {
        const MYSQL_FIELD* field = statement.columns[i];
        return std::string_view(field->name, field->name_length);
      },
      key);
}
// Delivers the next row of a stored result under the composed names,
// numbered n (n 0: unnumbered). 0 delivered, 1 no more rows, -16 a variable
// could not be set, -26 no result.
int FetchRow(PackageState* state, MyStatement& statement, std::uint64_t n);
// The value of a column: NULL gives the NULLSTRINGOUT text.
inline std::string_view ColumnValue(PackageState* state, const MYSQL_ROW row, const unsigned long* lengths,
                                    std::size_t i) {
  if (!row[i]) return Data(state).nullStringOut;
  return {row[i], lengths[i]};
}

// The script-visible functions; a comment above each definition gives its usage.
RexxFunctionHandler MyConnectFunction, MyCommandFunction, MyPrepareFunction, MyFetchFunction, MyDescribeFunction,
    MyDataSourcesFunction, MyTablesFunction, MyColumnsFunction, MyGetInsertIdFunction;

// One server of the host argument: a host with or without a port, or a socket path.
struct Server {
  std::optional<std::string> host;
  unsigned port = 0;  // 0: the client library's default (MYSQL_TCP_PORT)
  std::optional<std::string> socket;
  std::string shown;  // as the argument names it, in messages
};

// What the host argument says: the servers to try, in order, and the options
// its words give.
struct ServerAddress {
  std::vector<Server> servers;  // none: the option files' server, or the client library's default
  std::string where;            // the servers as the trace shows them
  std::optional<std::string> charset;
  std::vector<std::pair<mysql_option, std::string>> tls;
  std::optional<bool> verify;  // ssl-verify-server-cert, when given

  bool AsksForTls() const { return !tls.empty() || verify.has_value(); }
};

// Splits the host argument into the servers to try and the options its words
// give: a host list ("host1:port1,host2:port2,...", each entry a host, a host
// with a port, an IPv6 address in brackets with or without a port, a bare
// IPv6 address or a socket path) or, when it holds "=", key=value words (host,
// port, socket, charset and the TLS words). 0, or a negative status after an
// internal error (65: a port that is not a number from 1 to 65535; 68: what
// else is wrong).
int ParseHost(PackageState* state, const std::optional<std::string>& argument, ServerAddress& out);

// The database and table a table argument names: a database and a table when
// an unquoted period stands between them, each plain (no period, no
// backquote) or backquoted (a doubled backquote for one); a table in
// backquotes alone; otherwise the whole argument is the table's name.
struct TableName {
  std::string database, table;
};
TableName SplitTableName(std::string_view argument);

// A column type text such as "decimal(10,2)" or "int(11) unsigned", split into
// the type name and the precision and scale texts ("0" when absent); the views
// point into the text.
struct TypeText {
  std::string_view name;
  std::string_view precision = "0";
  std::string_view scale = "0";
};
TypeText ParseTypeText(std::string_view text);
// The leading decimal digits of a text as a number (0 when there are none),
// capped far above any real column width.
long long LeadingNumber(std::string_view text);
