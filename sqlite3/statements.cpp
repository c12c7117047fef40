// Immediate statements, named statements and cursors on SQLite.
#include "lite.h"

#include "common/rxpack/trace.h"
#include "common/rxpack/variables.h"
#include "general/build.h"
#include "general/bulk.h"
#include "general/sqltext.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Reads the result columns again when the engine has prepared the statement
// anew by itself (the schema changed): the rows then come under the new names.
void FollowRepreparation(LiteStatement& statement) {
  int reprepares = sqlite3_stmt_status(statement.prepared.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
  if (reprepares == statement.reprepares) return;
  statement.reprepares = reprepares;
  statement.columnCount = sqlite3_column_count(statement.prepared.get());
  ++statement.preparation;
}

int Step(LiteStatement& statement) {
  statement.stepped = true;
  return sqlite3_step(statement.prepared.get());
}

// Makes the statement ready to be bound and run from its start.
void Rewind(LiteStatement& statement) {
  if (!statement.stepped) return;
  sqlite3_reset(statement.prepared.get());
  statement.stepped = false;
}

// Runs COMMIT after a change when AUTOCOMMIT is on and a transaction is open
// (without one the engine has committed already); a failure shows in the
// status stem but does not change the function's result.
void AutoCommit(PackageState* state, LiteStatement& statement) {
  if (Data(state).autoCommit != 1 || sqlite3_get_autocommit(Handle(statement))) return;
  ExecReporting(state, Handle(statement), "COMMIT", &statement);
}

// A statement that AUTOCOMMIT commits after: one without result columns, or
// one that returns rows and changes the database (RETURNING).
bool Commits(const LiteStatement& statement) {
  return statement.columnCount == 0 ||
         (!sqlite3_stmt_readonly(statement.prepared.get()) && !sqlite3_stmt_isexplain(statement.prepared.get()));
}

// A failed step: the engine's message; the statement is reset, ready to run
// again once it is opened or executed, and LITEFETCH refuses it until then.
int StepFailed(PackageState* state, LiteStatement& statement) {
  SetDbError(state, &statement, statement.prepared ? sqlite3_errmsg(Handle(statement)) : sqlite3_errstr(SQLITE_MISUSE),
             statement.prepared ? sqlite3_extended_errcode(Handle(statement)) : SQLITE_MISUSE);
  if (statement.prepared) Rewind(statement);
  statement.cursor = Cursor::kStopped;
  return -1;
}

}  // namespace

int RunOnce(PackageState* state, LiteStatement& statement, std::uint64_t* rows, std::uint64_t* changes) {
  if (!statement.prepared) return StepFailed(state, statement);
  std::uint64_t returned = 0;
  int rc;
  while ((rc = Step(statement)) == SQLITE_ROW) ++returned;
  if (rc != SQLITE_DONE) return StepFailed(state, statement);
  *rows = returned;
  *changes = static_cast<std::uint64_t>(sqlite3_changes64(Handle(statement)));
  Rewind(statement);
  return 0;
}

void CommitAfterRun(PackageState* state, LiteStatement& statement) {
  if (Commits(statement)) AutoCommit(state, statement);
}

namespace {

// Runs a statement to its end, reading past the rows it returns, resets it
// and commits as AUTOCOMMIT says. *count: the rows for a statement with
// result columns, else its changes. 0, or -1 after an engine error.
int RunToEnd(PackageState* state, LiteStatement& statement, std::uint64_t* count) {
  std::uint64_t rows = 0, changes = 0;
  if (int status = RunOnce(state, statement, &rows, &changes)) return status;
  *count = statement.columnCount > 0 ? rows : changes;
  CommitAfterRun(state, statement);
  return 0;
}

int EnginePlacemarkerIndex(const void* prepared, const char* name) {
  return sqlite3_bind_parameter_index(static_cast<sqlite3_stmt*>(const_cast<void*>(prepared)), name);
}

// A bind value longer than the engine takes: refused as the engine refuses it.
int RefuseLength(PackageState* state, const void* statement) {
  SetDbError(state, static_cast<const LiteStatement*>(statement), sqlite3_errstr(SQLITE_TOOBIG), SQLITE_TOOBIG);
  return -1;
}

// Binds slot i's value to placemarker i + 1, without a copy: the value stays
// in its entry's buffer until the slot is bound anew or the statement goes.
int BindSlot(sqlite3_stmt* prepared, const BindEntry* entry, int i) {
  if (!entry) return sqlite3_bind_null(prepared, i + 1);
  switch (entry->kind) {
    case BindKind::kNull: break;
    case BindKind::kInteger: return sqlite3_bind_int64(prepared, i + 1, entry->integer);
    case BindKind::kReal: return sqlite3_bind_double(prepared, i + 1, entry->real);
    case BindKind::kBlob:
      return sqlite3_bind_blob64(prepared, i + 1, entry->buffer.get(), entry->length, SQLITE_STATIC);
    case BindKind::kText:
      return sqlite3_bind_text64(prepared, i + 1, entry->buffer.get(), entry->length, SQLITE_STATIC, SQLITE_UTF8);
  }
  return sqlite3_bind_null(prepared, i + 1);
}

}  // namespace

int PrepareText(PackageState* state, LiteStatement& statement, const char* text, const char** tail) {
  statement.prepared.reset();
  statement.stepped = false;
  statement.cursor = Cursor::kStopped;
  statement.columnCount = 0;
  statement.reprepares = 0;
  ++statement.preparation;
  sqlite3_stmt* prepared = nullptr;
  int rc = sqlite3_prepare_v2(Handle(statement), text, -1, &prepared, tail);
  statement.prepared.reset(prepared);
  if (rc != SQLITE_OK) {
    SetStatementError(state, statement);
    statement.prepared.reset();
    return -1;
  }
  if (prepared) statement.columnCount = sqlite3_column_count(prepared);
  return 0;
}

int PrepareSaved(PackageState* state, LiteStatement& statement) {
  if (int status = PrepareText(state, statement, statement.sql.CString(), nullptr)) return status;
  statement.query = statement.columnCount > 0 && !statement.describesTable;
  return 0;
}

void SaveText(PackageState* state, LiteStatement& statement, std::string_view text) {
  SaveSqlStatement(state, statement.sql, text.data(), text.size());
  statement.binds.count = 0;
}

void PrepareRowNames(LiteStatement& statement, const std::string& stem) {
  if (statement.names.ComposedFor(stem, statement.preparation)) return;
  sqlite3_stmt* prepared = statement.prepared.get();
  statement.names.Compose(
      stem, static_cast<std::size_t>(statement.columnCount),
      [prepared](std::size_t i) {
        const char* column = prepared ? sqlite3_column_name(prepared, static_cast<int>(i)) : nullptr;
        return std::string_view(column ? column : "");
      },
      statement.preparation);
}

int FetchRow(PackageState* state, LiteStatement& statement, const std::string& stem, std::uint64_t row) {
  // The trace line's text, misspelt, is the one traces have always shown.
  TraceInternal(state, "FetchRow Sarted", "Stem: %s Rowcount: %d nrow: %d start: %d cols: %d", stem.c_str(),
                static_cast<int>(row), statement.rowTotal, statement.rowsFetched, statement.columnCount);
  if (!statement.prepared)
    return SetIntError(state, kSqliteSource, __LINE__, errors::kNotExecuted, statement.name.c_str());
  sqlite3_stmt* prepared = statement.prepared.get();
  const bool starts = !statement.stepped;  // the engine prepares anew, if at all, as a run starts
  int rc = Step(statement);
  TraceInternal(state, "FetchRow", "Return from sqlite3_step(): %d NumCols: %d", rc, statement.columnCount);
  if (rc == SQLITE_DONE) {
    statement.cursor = Cursor::kEnded;
    return 1;
  }
  if (rc != SQLITE_ROW) return StepFailed(state, statement);
  if (starts) FollowRepreparation(statement);

  PrepareRowNames(statement, stem);
  const std::string& nullText = Data(state).nullStringOut;
  const bool delivered = DeliverRow(state, statement.names, row, [&](std::size_t column) {
    const int i = static_cast<int>(column);
    // Any value reads as its text (a blob as its bytes); only a missing text
    // asks for the type, to tell SQL NULL from an empty blob.
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(prepared, i));
    if (value) return std::string_view(value, static_cast<std::size_t>(sqlite3_column_bytes(prepared, i)));
    if (sqlite3_column_type(prepared, i) == SQLITE_NULL) return std::string_view(nullText);
    return std::string_view();
  });
  ++statement.rowsFetched;
  if (!delivered) return SetIntError(state, kSqliteSource, __LINE__, errors::kCannotSetVariable);
  return 0;
}

int ApplyBindValues(PackageState* state, LiteStatement& statement) {
  TraceInternal(state, "ApplyBindValues", "Started: Num Bind Columns: %d", statement.binds.count);
  sqlite3_stmt* prepared = statement.prepared.get();
  const std::vector<BindEntry>& entries = statement.binds.entries;
  for (int i = 0; i < statement.binds.count; ++i) {
    const BindEntry* entry =
        static_cast<std::size_t>(i) < entries.size() ? &entries[static_cast<std::size_t>(i)] : nullptr;
    int rc = BindSlot(prepared, entry, i);
    if (TracingInternal(state)) {
      if (!entry || entry->kind == BindKind::kNull)
        TraceInternal(state, "ApplyBindValues", "Bound param %d to NULL", i);
      else
        TraceInternal(state, "ApplyBindValues", "Bound param %d to \"%.*s\" Length: %d", i,
                      static_cast<int>(entry->length), entry->buffer.get(), static_cast<int>(entry->length));
    }
    if (rc != SQLITE_OK) {
      SetDbError(state, &statement, prepared ? sqlite3_errmsg(Handle(statement)) : sqlite3_errstr(rc),
                 prepared ? sqlite3_extended_errcode(Handle(statement)) : rc);
      sqlite3_clear_bindings(prepared);
      return -1;
    }
  }
  return 0;
}

BindTarget TargetOf(LiteStatement& statement) {
  const LiteConnection& connection = *Lite(statement.connection);
  return {&statement,
          statement.connection,
          statement.prepared.get(),
          EnginePlacemarkerIndex,
          connection.placemarkerLimit,
          connection.valueLengthLimit,
          RefuseLength};
}

int BindArguments(PackageState* state, LiteStatement& statement, ULONG count, const RXSTRING* args) {
  BindSet& binds = statement.binds;
  sqlite3_stmt* prepared = statement.prepared.get();
  const BindTarget target = TargetOf(statement);
  const int previous = binds.count;
  if (int status = ConvertBindValues(state, binds, target, count, args)) {
    ReleaseArgumentList(state, binds.arguments);
    // The conversion may have replaced buffers the engine was bound to.
    if (prepared) sqlite3_clear_bindings(prepared);
    return status;
  }
  int expected = prepared ? sqlite3_bind_parameter_count(prepared) : 0;
  if (binds.count != expected) {
    const int passed = binds.count;
    binds.count = previous;
    if (prepared) sqlite3_clear_bindings(prepared);
    return SetIntError(state, kSqliteSource, __LINE__, errors::kBindVariableCount, passed, expected);
  }
  return 0;
}

namespace {

// What one statement of a text delivered under the stem.
struct Delivery {
  std::vector<std::string> prefixes;
  unsigned long rows = 0;
};

// Drops what an earlier statement of the same text delivered under the stem
// and the later one (whose rows came under the names later) did not set
// again, so the stem holds the later rows only.
void DropEarlierRows(PackageState* state, const Delivery& earlier, const RowNames& later, unsigned long laterRows) {
  std::string name;
  for (const std::string& prefix : earlier.prefixes) {
    bool setAgain = false;
    for (std::size_t i = 0; i < later.size() && !setAgain; ++i) setAgain = later.Prefix(i) == prefix;
    for (unsigned long row = setAgain ? laterRows + 1 : 1; row <= earlier.rows; ++row) {
      name.assign(prefix).append(RowNumber(row).text());
      DropRexxVariable(state, name.data(), name.size());
    }
    if (!setAgain) {
      name.assign(prefix).append(1, '0');
      DropRexxVariable(state, name.data(), name.size());
    }
  }
}

// The text of the statement that starts at from and ends before to, without
// the blanks before it; empty when it is all the text holds besides blanks.
std::string_view PartOfText(const SavedText& sql, const char* from, const char* to) {
  auto blank = [](char c) { return c != '\0' && std::strchr(" \t\n\r\f\v", c) != nullptr; };
  const char* text = sql.text.get();
  const char* end = text + sql.length;
  while (from < to && blank(*from)) ++from;
  const char* lead = text;
  while (lead < end && blank(*lead)) ++lead;
  const char* rest = to;
  while (rest < end && blank(*rest)) ++rest;
  if (from == lead && rest >= end) return {};
  return {from, static_cast<std::size_t>(to - from)};
}

}  // namespace

// LITECOMMAND(text) or LITECOMMAND([stem], text [, bind values...]): runs
// every statement of the text in turn, up to the first that fails.
APIRET APIENTRY LiteCommand(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    DbConnection* current = nullptr;
    std::string stem;
    if (int status = call.CommandStart(current, stem)) return call.Number(status);
    LiteStatement& statement = DefaultStatementOf<LiteStatement>(state, *current);
    SaveText(state, statement, call.CommandText());
    statement.part = {};
    // The DEFAULT statement holds a prepared statement only while this call runs.
    struct Finish {
      LiteStatement& statement;
      ~Finish() {
        statement.prepared.reset();
        statement.part = {};
      }
    } finish{statement};

    const char* end = statement.sql.text.get() + statement.sql.length;
    const char* next = statement.sql.text.get();
    bool first = true;
    bool delivered = false;  // a statement returned rows
    std::uint64_t rowCount = 0;
    Delivery earlier;
    while (next < end && *next != '\0') {
      const char* start = next;
      // A text that cannot be prepared runs to the end of the text, for all we know.
      statement.part = PartOfText(statement.sql, start, end);
      if (PrepareText(state, statement, start, &next) != 0) return call.Number(-1);
      if (!statement.prepared) {  // blanks or comments only
        if (next <= start) break;
        continue;
      }
      statement.part = PartOfText(statement.sql, start, next);

      if (first && call.argc >= 3) {  // the values go to the first statement
        if (int status = BindArguments(state, statement, call.argc - 2, call.argv + 2)) return call.Number(status);
        if (ApplyBindValues(state, statement) != 0) return call.Number(-1);
      }
      first = false;

      if (statement.columnCount == 0) {
        std::uint64_t changes = 0;
        if (RunToEnd(state, statement, &changes) != 0) return call.Number(-1);
        if (!delivered) rowCount = changes;
        continue;
      }
      statement.rowsFetched = 0;
      PrepareRowNames(statement, stem);  // a run without rows composes none
      const long long rows =
          DeliverRowsAndCount(state, &statement, statement.names, static_cast<std::uint64_t>(call.data().rowLimit),
                              [&](std::uint64_t n) { return FetchRow(state, statement, stem, n); });
      if (rows < 0) return call.Number(static_cast<long>(rows));
      if (!earlier.prefixes.empty()) DropEarlierRows(state, earlier, statement.names, static_cast<unsigned long>(rows));
      // Only a later statement of the text reads what this one delivered.
      earlier.prefixes.clear();
      if (next < end && *next != '\0')
        for (std::size_t i = 0; i < statement.names.size(); ++i)
          earlier.prefixes.emplace_back(statement.names.Prefix(i));
      earlier.rows = static_cast<unsigned long>(rows);
      delivered = true;
      rowCount = static_cast<std::uint64_t>(rows);
      Rewind(statement);  // rows beyond ROWLIMIT stay unread
      if (Commits(statement)) AutoCommit(state, statement);
    }
    SetRowCount(state, rowCount);
    return call.Number(0);
  });
}

// LITEPREPARE(name, text): a text without a blank names a table to describe.
APIRET APIENTRY LitePrepare(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    LiteStatement* statement = nullptr;
    bool reused = false;
    if (int status = call.StatementToPrepare(statement, reused)) return call.Number(status);

    std::string_view argument = call.Text(1);
    statement->describesTable = argument.find(' ') == std::string_view::npos;
    std::string text = statement->describesTable ? std::string("PRAGMA table_info(").append(argument).append(");")
                                                 : std::string(argument);
    SaveText(state, *statement, text);
    statement->rowsFetched = 0;
    if (PrepareSaved(state, *statement) != 0) return call.Number(-1);
    if (statement->prepared) statement->cursor = Cursor::kReady;
    return call.Number(0);
  });
}

namespace {

// A named statement ready to be bound and run: its text prepared again when
// it holds none (its preparation failed before). 0 or -1.
int Ready(PackageState* state, LiteStatement& statement) {
  if (statement.prepared) {
    Rewind(statement);
    return 0;
  }
  return PrepareSaved(state, statement);
}

}  // namespace

// LITEOPEN and LITEEXECUTE: start the statement afresh with the values given;
// LITEOPEN leaves a query for LITEFETCH, LITEEXECUTE runs any statement to its end.
APIRET RunNamedStatement(const SqlCall& call, bool open) {
  PackageState* state = call.state;
  LiteStatement* statement = nullptr;
  DbConnection* current = nullptr;
  if (int status = call.RunStart(statement, current)) return call.Number(status);
  if (Ready(state, *statement) != 0) return call.Number(-1);
  statement->cursor = Cursor::kStopped;  // until it has its values
  if (open && !statement->query) return call.Error(errors::kNotQuery, statement->name.c_str());
  statement->rowsFetched = 0;
  if (!open && IsRowsForm(call.argc - 1, call.argv + 1)) return RunRows(call, *statement);
  if (int status = BindArguments(state, *statement, call.argc - 1, call.argv + 1)) return call.Number(status);
  if (statement->binds.count != 0 && ApplyBindValues(state, *statement) != 0) return call.Number(-1);
  statement->cursor = Cursor::kReady;
  if (open) {
    SetRowCount(state, 0);
    return call.Number(0);
  }
  std::uint64_t count = 0;
  if (RunToEnd(state, *statement, &count) != 0) return call.Number(-1);
  SetRowCount(state, count);
  return call.Number(0);
}

// LITEFETCH(name [, rows]): one row into NAME.column, or up to rows rows (0:
// all) into NAME.column.n. After the end, nothing until it is opened again.
// A stopped statement (also one without a prepared statement) gives -26.
APIRET APIENTRY LiteFetch(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    LiteStatement* statement = nullptr;
    if (int status = call.Statement(0, statement)) return call.Number(status);
    if (statement->cursor == Cursor::kStopped) return call.Error(errors::kNotExecuted, statement->name.c_str());
    const bool batch = call.Present(1);
    uint32_t limit = 0;
    if (batch && RxArgToUInt(state, call.Arg(1), &limit) != 0) return call.Error(errors::kBadRowCount);
    if (batch) PrepareRowNames(*statement, statement->name);  // for the count of a batch without rows
    if (statement->cursor == Cursor::kEnded) {                // nothing is delivered; a batch counts 0 rows
      if (batch && SetRowCountVar(state, statement, statement->names, 0) != 0) return call.Number(-16);
      SetRowCount(state, 0);
      return call.Number(0);
    }
    return call.Number(
        static_cast<long>(FetchForScript(state, statement, statement->names, batch, limit, [&](std::uint64_t n) {
          return FetchRow(state, *statement, statement->name, n);
        })));
  });
}

void CloseStatement(PackageState*, DbStatement& record) noexcept {
  LiteStatement& statement = *Lite(&record);
  if (statement.prepared) Rewind(statement);
  statement.cursor = Cursor::kStopped;
}

namespace {

// The describe attributes, in the order of the DESCRIBECOLUMNS list.
enum DescribeAttribute { kCid, kName, kType, kNotNull, kDefault, kKey, kAttributeCount };

std::string QuoteName(const char* name) {
  std::string quoted = "\"";
  for (const char* c = name; *c; ++c) {
    if (*c == '"') quoted += '"';
    quoted += *c;
  }
  return quoted += '"';
}

// What the table description says of one column of a table.
struct TableColumn {
  std::string name, notNull, defaultValue, key;
  bool hasDefault = false;
};

// The columns of db.table as the engine describes them (hidden ones included).
// 0, or -1 after an engine error.
int DescribeTable(PackageState* state, LiteStatement& statement, const char* db, const char* table,
                  std::vector<TableColumn>& out) {
  std::string text = "PRAGMA " + QuoteName(db) + ".table_xinfo(" + QuoteName(table) + ")";
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(Handle(statement), text.c_str(), -1, &raw, nullptr);
  PreparedStatement pragma(raw);
  if (rc != SQLITE_OK) {
    SetStatementError(state, statement);
    return -1;
  }
  auto cell = [&](int i) {
    const unsigned char* value = sqlite3_column_text(raw, i);
    return std::string(value ? reinterpret_cast<const char*>(value) : "");
  };
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
    out.push_back({cell(1), cell(3), cell(4), cell(5), sqlite3_column_type(raw, 4) != SQLITE_NULL});
  if (rc != SQLITE_DONE) {
    SetStatementError(state, statement);
    return -1;
  }
  return 0;
}

// Describes the result columns of a query without running it: one row per
// column. 0 and the number of columns in *rows, or the function's result
// after a failure.
int DescribeColumns(PackageState* state, LiteStatement& statement, RowNames& names, long* rows) {
  sqlite3_stmt* prepared = statement.prepared.get();
  const int columns = sqlite3_column_count(prepared);
  const std::string& nullText = Data(state).nullStringOut;
  // The descriptions of the tables the columns come from, each read once.
  struct Described {
    std::string db, table;
    std::vector<TableColumn> columns;
  };
  std::vector<Described> tables;
  for (int c = 0; c < columns; ++c) {
    const char* declared = sqlite3_column_decltype(prepared, c);
    const char* name = sqlite3_column_name(prepared, c);
    const char* db = sqlite3_column_database_name(prepared, c);
    const char* table = sqlite3_column_table_name(prepared, c);
    const char* origin = sqlite3_column_origin_name(prepared, c);
    // Views of the table descriptions, which stay put until the column is set.
    std::string_view notNull = "0", key = "0", defaultValue;
    if (db && table && origin) {
      auto found = std::find_if(tables.begin(), tables.end(),
                                [&](const Described& d) { return d.db == db && d.table == table; });
      if (found == tables.end()) {
        tables.push_back({db, table, {}});
        if (DescribeTable(state, statement, db, table, tables.back().columns) != 0) return -1;
        found = tables.end() - 1;
      }
      auto column = std::find_if(found->columns.begin(), found->columns.end(),
                                 [&](const TableColumn& t) { return sqlite3_stricmp(t.name.c_str(), origin) == 0; });
      if (column != found->columns.end()) {
        notNull = column->notNull;
        key = column->key;
        defaultValue = column->hasDefault ? column->defaultValue : nullText;
      } else {
        // The row id, which the description does not list.
        int isNotNull = 0, isKey = 0, autoIncrement = 0;
        if (sqlite3_table_column_metadata(Handle(statement), db, table, origin, nullptr, nullptr, &isNotNull, &isKey,
                                          &autoIncrement) == SQLITE_OK) {
          notNull = isNotNull ? "1" : "0";
          key = isKey ? "1" : "0";
        }
        defaultValue = nullText;
      }
    }
    const RowNumber position(static_cast<std::uint64_t>(c));
    const std::string_view values[kAttributeCount] = {position.text(), name ? name : "", declared ? declared : "",
                                                      notNull,         defaultValue,     key};
    // A set that fails gives the function the value 1, not -16.
    if (int rc = SetRowValues(state, names, RowNumber(static_cast<std::uint64_t>(c) + 1), values)) return rc;
  }
  *rows = columns;
  return 0;
}

// Describes a table from the rows of its table description, stepped from
// wherever the statement stands. 0 and the number of rows in *rows, or the
// function's result after a failure.
int DescribeTableRows(PackageState* state, LiteStatement& statement, RowNames& names, long* rows) {
  const int described = std::min<int>(statement.columnCount, static_cast<int>(names.size()));
  const std::string& nullText = Data(state).nullStringOut;
  int row = 1;
  for (;; ++row) {
    sqlite3_stmt* prepared = statement.prepared.get();
    int rc = Step(statement);
    TraceInternal(state, "SQLDescribe", "Return from sqlite3_step(): %d NumCols: %d", rc, statement.columnCount);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return StepFailed(state, statement);
    const RowNumber number(static_cast<std::uint64_t>(row));
    for (int j = 0; j < described; ++j) {
      std::string_view value = nullText;
      if (sqlite3_column_type(prepared, j) != SQLITE_NULL) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(prepared, j));
        value = text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(prepared, j))) : "";
      }
      if (int failed = SetRowValue(state, names, static_cast<std::size_t>(j), &number, value)) return failed;
    }
  }
  *rows = row - 1;
  return 0;
}

}  // namespace

// LITEDESCRIBE(name [, stem]): STEM.COLUMN.attribute.n for each result column
// n of a query, or for each column of the table a bare table name named.
APIRET APIENTRY LiteDescribe(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    LiteStatement* statement = nullptr;
    std::string stem;
    if (int status = call.DescribeStart(statement, stem)) return call.Number(status);
    // Its preparation failed: try its text again.
    if (!statement->prepared && PrepareSaved(state, *statement) != 0) return call.Number(-1);

    RowNames names;
    ComposeDescribeNames(names, stem, kBuild.backend.describeAttributes);
    long rows = 0;
    int status = statement->describesTable ? DescribeTableRows(state, *statement, names, &rows)
                                           : DescribeColumns(state, *statement, names, &rows);
    if (status != 0) return call.Number(status);
    if (SetRowCounts(state, names, static_cast<std::uint64_t>(rows)) != 0) return call.Number(-16);
    return call.Number(rows);
  });
}
