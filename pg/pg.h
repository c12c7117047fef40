// The PostgreSQL back-end: its connection and statement records, the owners of
// libpq's handles, and the machinery its functions share.
//
// Every statement goes through the extended protocol with its values as
// parameters ($1, $2, ...), never pasted into the text; only an immediate
// statement without values goes as plain text (it may hold several
// statements). Rows come in the text format, bytea columns decoded to their
// bytes. Named statements run on their own connection.
#pragma once

#include "general/bind.h"
#include "general/frame.h"
#include "general/handle.h"
#include "general/registry.h"
#include "general/rows.h"
#include "general/server.h"
#include "general/settings.h"

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Source name of this back-end in detailed internal error messages.
inline constexpr const char* kPgSource = "pg/pg";

// The internal errors only this back-end raises.
namespace errors {
inline constexpr ErrorText kNamedBindValuesNumbered{66,
                                                    "named bind values are not supported by PostgreSQL; set "
                                                    "STANDARDPLACEMARKERS to 1 and mark the values with $1, $2, ..."};
}  // namespace errors

// The server's type numbers (pg_type.oid) the back-end knows by name.
namespace types {
inline constexpr Oid kUntyped = 0;  // the server infers the type from where the value stands
inline constexpr Oid kBytea = 17;
inline constexpr Oid kBigint = 20;
inline constexpr Oid kSmallint = 21;
inline constexpr Oid kInteger = 23;
inline constexpr Oid kText = 25;
inline constexpr Oid kChar = 1042;
inline constexpr Oid kVarchar = 1043;
inline constexpr Oid kBit = 1560;
inline constexpr Oid kVarbit = 1562;
inline constexpr Oid kNumeric = 1700;
}  // namespace types

// Rows one FETCH of a server cursor brings to the client.
inline constexpr int kServerCursorBatch = 1000;

// A server connection; PQfinish releases it, also when connecting failed.
using ConnectionHandle = Owned<PGconn, PQfinish>;
using ResultHandle = Owned<PGresult, PQclear>;

struct PgStatement;

// Who opened the transaction that is open, which decides who ends it.
enum class TransactionOpener : unsigned char {
  kScript,         // the script's own BEGIN under AUTOCOMMIT 1: only the script ends it
  kPackage,        // the BEGIN sent before a statement under AUTOCOMMIT 0
  kServerCursors,  // the BEGIN sent for server cursors under AUTOCOMMIT 1: ends with them
};

struct PgConnection : DbConnection {
  ConnectionHandle handle;
  TransactionOpener opener = TransactionOpener::kScript;  // read while a transaction is open
  std::unordered_map<Oid, std::string> typeNames;         // read once, at the first describe
  bool typeNamesRead = false;
  std::uint64_t serverCursorsMade = 0;      // names each new server cursor
  std::vector<PgStatement*> serverCursors;  // statements with a server cursor open on this connection
  std::string scratch;                      // decoded bytea values
};

struct PgStatement : DbStatement {
  // The rows held: the whole result of an execution, or the batch of the
  // server cursor that FETCH brought last.
  ResultHandle result;
  int rows = 0;                      // in the result
  int next = 0;                      // the row PGFETCH delivers next
  std::uint64_t resultNumber = 0;    // counts the column layouts held, so each has its own number
  std::uint64_t changedRows = 0;     // rows the last execution changed, when it had no result columns
  std::vector<std::string> columns;  // upper-cased column names of the result
  std::vector<bool> bytea;           // the column holds bytea, delivered decoded
  RowNames names;

  // The server cursor, while PGOPEN's rows are fetched from it.
  std::string serverCursor;                // its name; empty when none is open
  bool serverCursorEnded = false;          // the server has no more rows for it
  bool serverCursorInTransaction = false;  // declared in the transaction still open: a rollback ends it
  bool serverCursorHeld = false;           // declared WITH HOLD: outlives the commit of that transaction
  std::string fetchText;                   // "FETCH n FROM name"
  std::string closeText;                   // "CLOSE name"

  // Bind values: the converted entries and the parameters made of them.
  BindSet binds;
  int placemarkers = -1;             // the highest $n of the saved text; -1 not yet read
  bool placemarkersStandard = true;  // read with standard_conforming_strings on
  bool bound = false;                // the statement runs with binds.count parameters
  std::vector<Oid> types;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  std::vector<std::string> numbers;  // whole numbers in plain digits, where the value had another form
  // Untyped parameters the server could not give a type to where they stand,
  // which go as text (1), and those it did (probed 1), for the text resolvedFor.
  std::vector<char> asText;
  std::vector<char> probed;
  std::string resolvedFor;

  PgConnection* Connection() const noexcept { return static_cast<PgConnection*>(connection); }
};

inline PgConnection* Pg(DbConnection* connection) noexcept { return static_cast<PgConnection*>(connection); }
inline PgStatement* Pg(DbStatement* statement) noexcept { return static_cast<PgStatement*>(statement); }

// Records the failure of a result (or, without one, of the connection) in the
// status stem: SQLCODE -1, the server's SQLSTATE, its primary message, the
// statement's text, NATIVECODE 0. A lost connection reads as such. Returns -1.
int SetDbError(PackageState* state, PGconn* handle, const PGresult* result, const PgStatement* statement,
               int line = __builtin_LINE());
// Records a failure of this back-end's own finding with a SQLSTATE. Returns -1.
int SetDbErrorText(PackageState* state, std::string_view sqlstate, std::string_view message,
                   const PgStatement* statement, int line = __builtin_LINE());
// Records the refusal the server gives a NUL byte in a text, which libpq would
// cut the text at. Returns -1.
int RefuseNulByte(PackageState* state, const PgStatement* statement, int line = __builtin_LINE());

// Releases a statement with its result and server cursor. The caller removes a named
// statement from the registry first. Returns 0.
int ReleaseStatement(PackageState* state, std::unique_ptr<DbStatement> statement) noexcept;
// Removes a connection from the registry and releases it with its statements
// and settings, closing the server connection (nothing is committed). 0.
int ReleaseConnection(PackageState* state, DbConnection& connection) noexcept;

// 0 when the connection still reaches its server; -1 after SetDbError saying it does not.
int CheckConnection(PackageState* state, PgConnection& connection, const PgStatement* statement);
// Readies the connection for a statement of the script's: with AUTOCOMMIT 0
// a transaction is opened (BEGIN) unless one is; with AUTOCOMMIT 1 the
// transaction of server cursors, or one the package opened before AUTOCOMMIT
// changed, ends first, so that the statement commits by itself or opens the
// script's own. 0, or -1 after SetDbError.
// A server cursor to declare (joinServerCursors) joins the transaction of
// server cursors instead.
int BeginIfNeeded(PackageState* state, PgConnection& connection, const PgStatement* statement,
                  bool joinServerCursors = false);
// Ends the transaction opened for server cursors: commits it, or rolls it back when a
// statement in it failed. 0, or -1 after SetDbError.
int EndServerCursorTransaction(PackageState* state, PgConnection& connection, const PgStatement* statement);
// Ends the transaction opened for server cursors once none of them has rows
// left on the server (they ended, or were closed); a failure goes unreported.
void SettleServerCursorTransaction(PgConnection& connection) noexcept;
// A span of blocking libpq calls on the connection, during which a stop
// signal cancels the server's work (general/cancel.h).
struct ServerWait : DatabaseWait {
  explicit ServerWait(PGconn* handle) noexcept : DatabaseWait(handle, PQsocket(handle)) {}
};
// call(), a blocking libpq call on the connection, as a ServerWait; what it returns.
template <class Call>
auto Waiting(PGconn* handle, Call&& call) {
  return WhileWaiting(handle, PQsocket(handle), call);
}
// Sends a statement without parameters; its result, or nullptr (out of memory).
ResultHandle Exec(PGconn* handle, const char* text);
// Keeps the connection's cancel request for the stop handler, from its
// connect to its release.
void RememberCancel(PGconn* handle) noexcept;
void ForgetCancel(PGconn* handle) noexcept;
// The back-end's cancelInHandler: sends the connection's cancel request.
// Async-signal-safe.
bool CancelInHandler(void* handle) noexcept;

// The server's text types, whose values a text value binds to as it is.
bool IsTextType(Oid type) noexcept;
// The highest $n of the statement's saved text, read again when the
// connection's standard_conforming_strings changed since it was read last.
int Placemarkers(PgStatement& statement);
// Saves a new text into the statement (SQLCA.SQLTEXT too), which starts
// without bind values.
void SaveText(PackageState* state, PgStatement& statement, std::string_view text);
// Converts the call's bind values into the statement's parameters and checks
// their count against the placemarkers of its text. 0, or a negative status
// after an internal error.
int BindStatement(PackageState* state, PgStatement& statement, ULONG count, const RXSTRING* args);
// What the bind conversion works for: the statement and the protocol's limits.
BindTarget TargetOf(PgStatement& statement);
// Makes the statement's parameters (types, values, lengths, formats) from its
// converted bind values.
void MakeParameters(PackageState* state, PgStatement& statement);
// PGEXECUTE(name, 'ROWS', types., column stems...): the statement run for
// each row of the stems, by COPY where it can.
APIRET RunRows(const SqlCall& call, PgStatement& statement);
// Statement texts as the server's lexer reads them; standardStrings is the
// connection's standard_conforming_strings (off: a backslash escapes in every
// string, not only in E'...').
// The highest $n placemarker (0 when there is none): not inside a quoted
// string or name, a dollar-quoted string or a comment, nor part of a name.
int FindPlacemarkers(std::string_view text, bool standardStrings = true) noexcept;
// A query a server cursor can be declared for: SELECT, VALUES, TABLE, or WITH whose
// queries change no data before one of those.
bool DeclaresServerCursor(std::string_view text, bool standardStrings) noexcept;
// The query locks the rows it reads (FOR UPDATE, FOR SHARE, ...), which no
// server cursor can hold past its transaction.
bool LocksRows(std::string_view text, bool standardStrings) noexcept;
// The target of a plain INSERT, which a load can send by COPY: the table as
// the text writes it and, for each column of the copy, the placemarker
// whose values it takes.
struct CopyTarget {
  std::string table;               // as the text writes it
  std::vector<std::string> names;  // column names as the server keeps them (folded, unquoted); empty: none written
  std::vector<int> placemarkerOf;  // for each value of VALUES, its placemarker (from 0)
};
// The copy's target when the text is INSERT INTO table [(columns)] VALUES
// ($a, $b, ...) [;], each of the statement's placemarkers once, and nothing
// else but blanks and comments (a comment nested in one only after the
// statement, none left open), as the server's lexer reads them; none
// otherwise.
std::optional<CopyTarget> PlainInsert(std::string_view text, int placemarkers);
// The connection's standard_conforming_strings, as the server last reported it.
bool StandardStrings(const PgConnection& connection) noexcept;

// Gives text as the type of each untyped parameter that the server cannot
// type where it stands (an argument of pg_typeof, concat, format,
// json_build_object): the server parses the text, under a savepoint inside a
// transaction, the first time the text runs with such a parameter untyped;
// the answer holds while the text does.
void ResolveUntyped(PgStatement& statement);
// What ResolveUntyped found for the text, applied to the parameters made;
// true when an untyped parameter is left that the server has not yet parsed.
bool ApplyResolvedTypes(PgStatement& statement);
// Runs the statement's saved text (prefix, when given, goes before it) with
// its parameters and takes over the result. 0, or -1 after SetDbError (the
// old result is gone either way).
int RunStatement(PackageState* state, PgStatement& statement, std::string_view prefix = {});
// The result of a statement of the script's sent on the statement's
// connection (inTransaction: a transaction was open before it was sent),
// taken over as RunStatement takes it. 0, or -1 after the status stem got the
// server's error or the refusal of a COPY to or from the client.
int TakeResult(PackageState* state, PgStatement& statement, ResultHandle result, bool inTransaction);
// The rows a command's tag ("INSERT 0 3") counts, 0 when it has none.
std::uint64_t ChangedRows(const PGresult* result);
// Takes over a result: its rows, columns and changed-row count. Another result
// (or none) replaces what the statement held.
void HoldResult(PgStatement& statement, ResultHandle result, bool newLayout = true);
// Drops the result held, as a new layout without columns.
inline void DropResult(PgStatement& statement) { HoldResult(statement, nullptr); }
// Closes the statement's server cursor, if it has one, and drops its rows.
void CloseServerCursor(PackageState* state, PgStatement& statement) noexcept;
// COMMIT or ROLLBACK on the connection: 0, -1 after a database error.
int EndTransaction(PackageState* state, DbConnection& connection, bool commit);
// SQLOPEN's work (open true) and SQLEXECUTE's.
APIRET RunNamedStatement(const SqlCall& call, bool open);
// SQLCLOSE's work: CloseServerCursor.
void CloseStatement(PackageState* state, DbStatement& statement) noexcept;
// After the transaction ended: the server cursors declared in it end, but held ones
// that it committed. Those ended hold no rows until they are opened again,
// but the last batch of one whose rows had all come.
void EndTransactionServerCursors(PgConnection& connection, bool committed) noexcept;
// After a statement of the script's ran in a transaction: when its text ended
// the transaction (COMMIT, ROLLBACK, END, ...) its server cursors end as it says,
// from the tag of the last result.
void NoteEndedTransaction(PgConnection& connection, const PGresult* last) noexcept;

// Composes the statement's row variable names "STEM.COLUMN." from its result.
void ComposeRowNames(PgStatement& statement, std::string_view stem);
// Delivers the next row under the composed names, numbered n (n 0:
// unnumbered); a server cursor's next batch is fetched when the rows held run out. 0
// delivered, 1 no more rows, -1 the server failed, -16 a variable could not
// be set, -26 no result.
int FetchRow(PackageState* state, PgStatement& statement, std::uint64_t n);
// The value of a column of a row of the result: NULL gives the NULLSTRINGOUT
// text, bytea its bytes (decoded into scratch).
std::string_view ColumnValue(PackageState* state, const PGresult* result, int row, int column, bool bytea,
                             std::string& scratch);

// The sizes of a column by its type and modifier: SIZE, PRECISION and SCALE.
struct ColumnSizes {
  long size = 0;
  long precision = 0;
  long scale = 0;
};
ColumnSizes SizesOf(Oid type, int modifier, int storageSize) noexcept;

// The script-visible functions; a comment above each definition gives its usage.
RexxFunctionHandler PgConnectFunction, PgCommandFunction, PgPrepareFunction, PgFetchFunction, PgDescribeFunction,
    PgDataSourcesFunction, PgTablesFunction, PgColumnsFunction, PgGetInsertIdFunction;

// Where the server is, from the host argument.
struct ServerAddress {
  std::optional<std::string> host;      // names, addresses or socket folders, joined by commas
  std::optional<std::string> port;      // their ports, joined by commas (an empty one: the default)
  std::optional<std::string> conninfo;  // a whole connection string
};

// Splits the host argument: a connection string (holds "=", or is a
// postgresql:// URI), or a host list, "host1:port1,host2:port2,...", each
// entry "host", "host:port", "[ipv6-address]:port", "[ipv6-address]", a bare
// IPv6 address or a socket folder (begins with "/"); one entry is a list too.
// The list becomes libpq's host and port lists. 0, or a negative status after
// internal error 65 (a port that is not a number from 1 to 65535) or 68 (an
// empty entry).
int ParseHost(PackageState* state, const std::optional<std::string>& argument, ServerAddress& out);

// A connection string or URI with its passwords replaced by "********", for
// traces.
std::string MaskPasswords(std::string_view conninfo);
// Appends to out each password of a connection string or URI, as written and
// as libpq reads it.
void CollectPasswords(std::string_view conninfo, std::vector<std::string>& out);
// A message of libpq with the secrets, and any password of a connection string
// or URI it repeats, shown as "********".
std::string MaskMessage(std::string_view message, const std::vector<std::string>& secrets);
