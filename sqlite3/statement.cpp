// Statements: a text of one or more statements run at once with the rows
// delivered into a stem, and named statements prepared, run and fetched a
// row or a batch at a time.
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

// A failed step: the engine's message; the statement is reset, ready to run
// again once it is opened or executed, and LITEFETCH refuses it until then.
int StepFailed(PackageState* state, LiteStatement& statement) {
  SetDbError(state, &statement, statement.prepared ? sqlite3_errmsg(Handle(statement)) : sqlite3_errstr(SQLITE_MISUSE),
             statement.prepared ? sqlite3_extended_errcode(Handle(statement)) : SQLITE_MISUSE);
  if (statement.prepared) Rewind(statement);
  statement.fetchState = FetchState::kStopped;
  return -1;
}

}  // namespace

int RunOnce(PackageState* state, LiteStatement& statement, std::uint64_t* rows, std::uint64_t* changes) {
  if (!statement.prepared) return StepFailed(state, statement);
  sqlite3* db = Handle(statement);
  const sqlite3_int64 before = sqlite3_total_changes64(db);
  std::uint64_t returned = 0;
  int rc;
  while ((rc = Step(statement)) == SQLITE_ROW) ++returned;
  if (rc != SQLITE_DONE) return StepFailed(state, statement);
  *rows = returned;
  // A statement that changes no rows (CREATE, BEGIN, PRAGMA, ...) leaves the
  // engine's count of the last change as it was, but not its total.
  const bool changed = sqlite3_total_changes64(db) != before;
  *changes = changed ? static_cast<std::uint64_t>(sqlite3_changes64(db)) : 0;
  Rewind(statement);
  return 0;
}

namespace {

// Runs a statement to its end, reading past the rows it returns, and resets
// it. *count: the rows for a statement with result columns, else the rows it
// changed. 0, or -1 after an engine error.
int RunToEnd(PackageState* state, LiteStatement& statement, std::uint64_t* count) {
  std::uint64_t rows = 0, changes = 0;
  if (int status = RunOnce(state, statement, &rows, &changes)) return status;
  *count = statement.columnCount > 0 ? rows : changes;
  return 0;
}

}  // namespace

int PrepareText(PackageState* state, LiteStatement& statement, const char* text, const char** tail) {
  statement.prepared.reset();
  statement.stepped = false;
  statement.fetchState = FetchState::kStopped;
  statement.columnCount = 0;
  statement.changes = false;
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
  if (prepared) {
    statement.columnCount = sqlite3_column_count(prepared);
    statement.changes = !sqlite3_stmt_readonly(prepared);
  }
  return 0;
}

int PrepareSaved(PackageState* state, LiteStatement& statement) {
  if (int status = PrepareText(state, statement, statement.sql.CString(), nullptr)) return status;
  statement.query = statement.columnCount > 0 && !statement.describesTable;
  return 0;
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
    statement.fetchState = FetchState::kEnded;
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

}  // namespace

// LITECOMMAND(text) or LITECOMMAND([stem], text [, bind values...]): runs
// every statement of the text in turn, up to the first that fails.
APIRET APIENTRY LiteCommandFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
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
    if (int status = RefuseLaterPlacemarkers(state, statement, end)) return call.Number(status);
    const char* next = statement.sql.text.get();
    bool first = true;
    bool delivered = false;  // a statement returned rows
    std::uint64_t rowCount = 0;
    Delivery earlier;
    while (next < end && *next != '\0') {
      // Empty statements (blanks, comments, a lone ";") are passed over, as
      // the engine passes over them, so that what is shown of a statement
      // starts with it.
      TextStatement found = NextStatement(next, end);
      while (found.empty && found.end > found.begin && found.end < end && *found.end != '\0')
        found = NextStatement(found.end, end);
      const char* start = found.begin;
      // A text that cannot be prepared is shown up to the end of its statement.
      statement.part = PartOfText(statement.sql, start, found.end);
      if (PrepareText(state, statement, start, &next) != 0) return call.Number(-1);
      if (!statement.prepared) {  // blanks or comments only
        if (next <= start) break;
        continue;
      }
      statement.part = PartOfText(statement.sql, start, next);

      if (first && call.argc >= 3) {  // the values go to the first statement
        if (int status = BindArguments(state, statement, call.argc - 2, call.argv + 2)) return call.Number(status);
        if (ApplyBindValues(state, statement) != 0) return call.Number(-1);
      } else if (first) {  // no placemarker binds NULL for want of a value
        if (const int expected = sqlite3_bind_parameter_count(statement.prepared.get()))
          return call.Number(SetIntError(state, kSqliteSource, __LINE__, errors::kBindVariableCount, 0, expected));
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
      const long long rows = call.CommandRows(&statement, statement.names,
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
    }
    return call.CommandEnd(rowCount);
  });
}

namespace {

// Whether a text of one word (no white space in it) is a statement of its
// own, as BEGIN, COMMIT or VACUUM are, rather than the name of a table.
bool NamesTable(sqlite3* db, std::string_view text) {
  if (text.find_first_of(" \t\n\r\f\v") != std::string_view::npos) return false;
  const std::string word(text);
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, word.c_str(), static_cast<int>(word.size()), &raw, nullptr);
  const PreparedStatement tried(raw);
  return rc != SQLITE_OK || !tried;
}

}  // namespace

// LITEPREPARE(name, text): a word that the engine does not take as a
// statement names a table to describe.
APIRET APIENTRY LitePrepareFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    LiteStatement* statement = nullptr;
    bool reused = false;
    if (int status = call.StatementToPrepare(statement, reused)) return call.Number(status);

    std::string_view argument = call.Text(1);
    statement->describesTable = NamesTable(Handle(*statement), argument);
    std::string text = statement->describesTable ? std::string("PRAGMA table_info(").append(argument).append(");")
                                                 : std::string(argument);
    SaveText(state, *statement, text);
    statement->rowsFetched = 0;
    if (PrepareSaved(state, *statement) != 0) return call.Number(-1);
    if (statement->prepared) statement->fetchState = FetchState::kPrepared;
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
  statement->fetchState = FetchState::kStopped;  // until it has its values
  if (open && !statement->query) return call.Error(errors::kNotQuery, statement->name.c_str());
  statement->rowsFetched = 0;
  if (!open && IsRowsForm(call.argc - 1, call.argv + 1)) return RunRows(call, *statement);
  if (int status = BindArguments(state, *statement, call.argc - 1, call.argv + 1)) return call.Number(status);
  if (statement->binds.count != 0 && ApplyBindValues(state, *statement) != 0) return call.Number(-1);
  statement->fetchState = FetchState::kReady;
  if (open) {
    SetRowCount(state, 0);
    return call.Number(0);
  }
  std::uint64_t count = 0;
  if (RunToEnd(state, *statement, &count) != 0) return call.Number(-1);
  // A change has been made: LITEFETCH must not make it again. A statement
  // that changes nothing is as prepared, its rows read from the start.
  statement->fetchState = statement->changes ? FetchState::kEnded : FetchState::kPrepared;
  SetRowCount(state, count);
  return call.Number(0);
}

// LITEFETCH(name [, rows]): one row into NAME.column, or up to rows rows (0:
// all) into NAME.column.n. After the end, nothing until it is opened again.
// It runs nothing that has no result columns (-13), and nothing that may
// change the database unless LITEOPEN started it; a stopped statement (also
// one without a prepared statement) gives -26.
APIRET APIENTRY LiteFetchFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    LiteStatement* statement = nullptr;
    if (int status = call.Statement(0, statement)) return call.Number(status);
    if (statement->prepared && statement->columnCount == 0)
      return call.Error(errors::kNotQuery, statement->name.c_str());
    if (statement->fetchState == FetchState::kStopped ||
        (statement->fetchState == FetchState::kPrepared && statement->changes))
      return call.Error(errors::kNotExecuted, statement->name.c_str());
    const bool batch = call.Present(1);
    uint32_t limit = 0;
    if (batch && RxArgToUInt(state, call.Arg(1), &limit) != 0) return call.Error(errors::kBadRowCount);
    if (batch) PrepareRowNames(*statement, statement->name);  // for the count of a batch without rows
    if (statement->fetchState == FetchState::kEnded) {        // nothing is delivered; a batch counts 0 rows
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
  statement.fetchState = FetchState::kStopped;
}
