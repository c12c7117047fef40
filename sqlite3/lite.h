// The SQLite back-end: connection and statement records and the machinery its
// functions share. (Named for the records' prefix: <sqlite3.h> is the engine's.)
#pragma once

#include "general/bind.h"
#include "general/frame.h"
#include "general/handle.h"
#include "general/registry.h"
#include "general/rows.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kSqliteSource = "sqlite3/sqlite3";

// The internal errors only this back-end raises: a database file has no
// server to log in to, and bind values go to the first statement of a text.
namespace errors {
inline constexpr ErrorText kHostNotUsed{99, "host name argument not used."};
inline constexpr ErrorText kPasswordNotUsed{99, "password argument not used."};
inline constexpr ErrorText kUsernameNotUsed{99, "username argument not used."};
inline constexpr ErrorText kPlacemarkerAfterFirst{
    61, "statement %d of the text has placemarkers; bind values go to the first statement only: %s"};
}  // namespace errors

// The back-end's own setting: milliseconds a connection waits on a locked database.
inline constexpr int kBusyTimeout = kFirstBackendSetting;
static_assert(kBusyTimeout < kFirstBackendSetting + kBackendSettingSlots);

// Owners of engine handles. A handle with statements still open is closed once
// they are finalized.
using DatabaseHandle = Owned<sqlite3, sqlite3_close_v2>;
using PreparedStatement = Owned<sqlite3_stmt, sqlite3_finalize>;
// Memory the engine allocated for a message, and a table it made.
using EngineMessage = Owned<char, sqlite3_free>;
using EngineTable = Owned<char*, sqlite3_free_table>;

struct LiteConnection : DbConnection {
  DatabaseHandle db;
  int busyTimeout = 0;  // milliseconds a statement waits on a locked database (BUSYTIMEOUT)
  // The engine's limits on the handle, which nothing changes once it is open.
  std::size_t placemarkerLimit = 0;  // placemarkers of one statement
  std::size_t valueLengthLimit = 0;  // bytes of one value
};

// Where a named statement's rows stand, as LITEFETCH sees it.
enum class FetchState : unsigned char {
  kPrepared,  // prepared and not opened: LITEFETCH steps it only when it changes nothing
  kReady,     // opened: LITEFETCH steps it
  kEnded,     // run to its end (LITEEXECUTE, or LITEFETCH met the end): nothing until it is opened again
  kStopped,   // closed, failed or refused: LITEFETCH gives -26 until it is opened again
};

struct LiteStatement : DbStatement {
  PreparedStatement prepared;
  int query = 0;                                 // 1 when it returns rows and does not describe a table
  bool describesTable = false;                   // prepared from a bare table name
  bool changes = false;                          // the engine says running it may change the database
  bool stepped = false;                          // stepped since it was prepared or reset
  FetchState fetchState = FetchState::kStopped;  // kStopped whenever there is no prepared statement
  int columnCount = 0;
  int rowTotal = 0;
  int rowsFetched = 0;
  int reprepares = 0;        // the engine's own preparations of it when its columns were read
  unsigned preparation = 0;  // counts the column layouts this record has had
  std::string_view part;     // the statement of a longer text that is running; empty for the whole text
  BindSet binds;
  RowNames names;  // the variable names its rows are delivered under
};

inline LiteConnection* Lite(DbConnection* connection) { return static_cast<LiteConnection*>(connection); }
inline LiteStatement* Lite(DbStatement* statement) { return static_cast<LiteStatement*>(statement); }

// The engine handle a statement runs on: its own connection's.
inline sqlite3* Handle(const LiteStatement& statement) { return Lite(statement.connection)->db.get(); }

// Records an engine error in the status stem, with the statement's text when
// there is a statement (the part of it that ran, for a text of several
// statements) and the engine's extended error code as NATIVECODE. The
// caller's result is then -1.
void SetDbError(PackageState* state, const LiteStatement* statement, const char* message, int code);
// SetDbError with the message and extended code the engine holds for the
// statement's connection.
void SetStatementError(PackageState* state, const LiteStatement& statement);
// Runs text on db, a statement that returns no rows, and records a failure with
// SetDbError (statement may be nullptr). The engine's result code.
int ExecReporting(PackageState* state, sqlite3* db, const char* text, const LiteStatement* statement);

// One statement of an SQL text as the engine splits the text: from begin to
// end (past its ";", or where the text ends), whether it is empty (blanks,
// comments, a lone ";"), and whether it holds a placemarker (?, ?NNN, :name,
// @name, $name) outside strings, quoted names and comments.
struct TextStatement {
  const char* begin;
  const char* end;
  bool empty;
  bool placemarker;
};
// The first statement of the text from up to to, or to a NUL before it.
TextStatement NextStatement(const char* from, const char* to);
// The text of the statement that starts at from and ends before to, without
// the blanks before it; empty when it is all the text holds besides blanks.
std::string_view PartOfText(const SavedText& sql, const char* from, const char* to);
// Bind values go to the first statement of a text: a placemarker in a later
// one would bind nothing the script gave, so the text is refused before any
// of it runs. 0, or -61 naming the statement (its text shows as SQLTEXT).
int RefuseLaterPlacemarkers(PackageState* state, LiteStatement& statement, const char* end);
// Has the connection wait up to ms milliseconds on a locked database, as
// sqlite3_busy_timeout does, and give up at once when a stop signal comes.
void SetBusyTimeout(LiteConnection& connection, int ms) noexcept;
// Has the engine give up a statement that runs on when a stop signal comes.
void StopOnSignal(sqlite3* db) noexcept;

// Finalizes the statement's prepared statement and releases the record. 0.
int ReleaseStatement(PackageState* state, std::unique_ptr<DbStatement> statement) noexcept;
// Removes the connection from the registry and releases it with its statements. 0.
int ReleaseConnection(PackageState* state, DbConnection& connection) noexcept;

// Prepares the first statement of text on the statement's connection in place
// of what it held before; *tail (when given) receives where the next statement
// begins. 0, also when the text holds no statement (prepared is then empty), or
// -1 after an engine error.
int PrepareText(PackageState* state, LiteStatement& statement, const char* text, const char** tail);
// PrepareText of the statement's saved text; on success query tells whether it
// returns rows (and does not describe a table).
int PrepareSaved(PackageState* state, LiteStatement& statement);
// Saves a new text into the statement (SQLCA.SQLTEXT too), which starts
// without bind values. Throws std::bad_alloc.
void SaveText(PackageState* state, LiteStatement& statement, std::string_view text);

// One result row into stem.column.row (stem.column when row is 0): 0 a row was
// delivered, 1 no more rows (its fetch state is then kEnded), -1 engine error (the
// statement is reset and stopped), -16 a variable could not be set, -26 no
// prepared statement.
int FetchRow(PackageState* state, LiteStatement& statement, const std::string& stem, std::uint64_t row);
// Makes the "STEM.COLUMN." names of the statement's result columns under stem,
// unless they were made for this stem and this column layout already.
void PrepareRowNames(LiteStatement& statement, const std::string& stem);
// Hands the converted values to the prepared statement: 0, or -1 after an engine error.
int ApplyBindValues(PackageState* state, LiteStatement& statement);
// Converts the values and checks their number against the placemarkers: 0 or a
// negative status. The statement must not be running. After a failure it binds
// nothing and its last successful count of values stays.
int BindArguments(PackageState* state, LiteStatement& statement, ULONG count, const RXSTRING* args);

// What the bind conversion works for with the statement's prepared statement
// and its connection's limits.
BindTarget TargetOf(LiteStatement& statement);
// Runs the bound statement to its end, reading past the rows it returns, and
// resets it: *rows the rows it returned, *changes the rows it changed. 0, or
// -1 after an engine error (the statement is reset and stopped).
int RunOnce(PackageState* state, LiteStatement& statement, std::uint64_t* rows, std::uint64_t* changes);
// LITEEXECUTE(name, 'ROWS', first., column stems...): the statement run once
// for each row of the stems, in one transaction unless one is open.
APIRET RunRows(const SqlCall& call, LiteStatement& statement);

// COMMIT or ROLLBACK on the connection: 0, -1 after a database error.
int EndTransaction(PackageState* state, DbConnection& connection, bool commit);
// SQLOPEN's work (open true) and SQLEXECUTE's.
APIRET RunNamedStatement(const SqlCall& call, bool open);
// SQLCLOSE's work: the statement stops and keeps its prepared form; LITEFETCH
// refuses it until it is opened again.
void CloseStatement(PackageState* state, DbStatement& statement) noexcept;

// text as an SQL string literal: in single quotes, embedded quotes doubled.
// The engine reads a statement only up to a NUL byte, so NUL bytes go in as
// texts the engine makes (char(0)), joined to the parts around them, and the
// literal stays whole: the engine reads it back as the text's bytes, a text
// value, however many NUL bytes it holds.
std::string QuoteLiteral(std::string_view text);

// The script-visible functions; a comment above each definition gives its usage.
RexxFunctionHandler LiteConnectFunction, LiteCommandFunction, LitePrepareFunction, LiteFetchFunction,
    LiteDescribeFunction, LiteDataSourcesFunction, LiteTablesFunction, LiteColumnsFunction, LiteGetInsertIdFunction;
