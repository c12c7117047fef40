// Statements: immediate execution with the rows delivered into a stem, and
// named statements whose stored results are fetched one row or a batch at a
// time.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/bulk.h"

// SQLOPEN and SQLEXECUTE; open refuses statements without result columns.
APIRET RunNamedStatement(const SqlCall& call, bool open) {
  PackageState* state = call.state;
  MyStatement* statement = nullptr;
  MyConnection* connection = nullptr;  // the statement runs on the current connection
  if (int status = call.RunStart(statement, connection)) return call.Number(status);
  if (!open && IsRowsForm(call.argc - 1, call.argv + 1)) return RunRows(call, *statement, *connection);
  if (int status = BindStatement(state, *connection, *statement, call.argc - 1, call.argv + 1))
    return call.Number(status);
  bool laterFailed = false;
  const bool stream = open && StreamsRows(statement->sql.view());
  if (int status = ExecuteStatement(state, *connection, *statement, &laterFailed, stream)) return call.Number(status);
  // A streaming result's rows are not counted before they are fetched.
  const std::uint64_t rows = !statement->result         ? statement->changedRows
                             : !statement->streamed     ? mysql_num_rows(statement->result.get())
                             : statement->streamingFrom ? 0
                                                        : statement->held.rows;
  return call.RunEnd(*statement, open, statement->result != nullptr, rows, laterFailed);
}

namespace {

// The trace lines of a statement record made: "OpenStatement" shows one value
// more than the other back-ends show, the address of what will hold the record.
void TraceMade(PackageState* state, const std::string& name, const DbConnection& connection,
               const void* holder) noexcept {
  TraceInternal(state, "OpenStatement", "%s,%p,%p", name.c_str(), static_cast<const void*>(&connection), holder);
  TraceInternal(state, "AllocateStatement", "%s,%p", name.c_str(), static_cast<const void*>(&connection));
}
// Of a named statement, which shows the address of its name.
void TraceNamedMade(PackageState* state, const std::string& name, const DbConnection& connection) noexcept {
  TraceMade(state, name, connection, &name);
}
void TraceDefaultMade(PackageState* state, const std::string& name, const DbConnection& connection) noexcept {
  TraceMade(state, name, connection, &connection.defaultStatement);
}

}  // namespace

MyStatement& DefaultStatement(PackageState* state, MyConnection& connection) {
  return DefaultStatementOf<MyStatement>(state, connection, TraceDefaultMade);
}

int SendText(PackageState* state, MyConnection& connection, const MyStatement* statement, std::string_view text) {
  FreeConnection(state, connection);
  MYSQL* handle = connection.handle.get();
  if (Waiting(connection, [&] { return mysql_real_query(handle, text.data(), text.size()); }) != 0)
    return StatementFailed(state, connection, statement);
  return 0;
}

namespace {

// True when a result that mysql_store_result did not give was lost: one was
// due, or the library met an error (a connection lost while the rows
// arrived leaves no columns to count).
bool ResultLost(MYSQL* handle) { return mysql_field_count(handle) != 0 || mysql_errno(handle) != 0; }

// The rows the last statement changed; the library's "none" (-1) reads 0.
std::uint64_t ChangedRows(MYSQL* handle) {
  const my_ulonglong rows = mysql_affected_rows(handle);
  return rows == static_cast<my_ulonglong>(-1) ? 0 : rows;
}

// Reads off and drops the results after the first. 0, or -1 after SetDbError
// for the first that failed (the server sends nothing after it).
int ReadOtherResults(PackageState* state, MyConnection& connection, const MyStatement& statement) {
  MYSQL* handle = connection.handle.get();
  const bool failed = Waiting(connection, [&] {
    while (mysql_more_results(handle)) {
      int rc = mysql_next_result(handle);
      if (rc < 0) break;
      if (rc > 0) return true;
      StoredResult dropped(mysql_store_result(handle));
      if (!dropped && ResultLost(handle)) return true;
    }
    return false;
  });
  return failed ? StatementFailed(state, connection, &statement) : 0;
}

}  // namespace

int FinishResults(PackageState* state, MyConnection& connection, const MyStatement& statement, bool* laterFailed) {
  if (ReadOtherResults(state, connection, statement) == 0) return 0;
  if (!laterFailed) return -1;
  *laterFailed = true;
  return 0;
}

int ExecuteStatement(PackageState* state, MyConnection& connection, MyStatement& statement, bool* laterFailed,
                     bool stream) {
  if (statement.withValues) return ExecutePrepared(state, connection, statement, laterFailed);
  if (int status = StartStatement(state, connection, &statement)) return status;
  MYSQL* handle = connection.handle.get();
  if (stream && !connection.waitsForReader) {
    // The server gives up a connection whose reader has not taken its rows
    // for net_write_timeout (60 s): a cursor read slowly must not lose it.
    if (int status = SendText(state, connection, &statement, "SET SESSION net_write_timeout = 86400")) return status;
    connection.waitsForReader = true;
  }
  const std::string_view text = statement.sql.view();
  int sent = 0;
  {
    // The one file the script's own LOAD DATA LOCAL names may go to the server.
    std::optional<LocalInfileGrant> grant;
    if (BackendSetting(state, kLocalInfile))
      if (std::optional<std::string> file = LocalInfileName(text, BackslashEscapes(handle)))
        grant.emplace(connection.infile, std::move(*file));
    sent = SendText(state, connection, &statement, text);
  }
  if (sent != 0) return sent;
  statement.HoldResult(
      Waiting(connection, [&] { return stream ? mysql_use_result(handle) : mysql_store_result(handle); }));
  if (!statement.result && ResultLost(handle)) return StatementFailed(state, connection, &statement);
  statement.changedRows = statement.result ? 0 : ChangedRows(handle);
  if (stream && statement.result) return StartStream(state, connection, statement, laterFailed);
  return FinishResults(state, connection, statement, laterFailed);
}

int ReadColumnTable(PackageState* state, MyStatement& statement) {
  TraceInternal(state, "DefineExpressions", "%p", static_cast<void*>(&statement));
  MYSQL_RES* result = statement.result.get();
  if (!result) return SetIntError(state, kMySource, __LINE__, errors::kNotExecuted, statement.name.c_str());
  // The descriptions of a result are read and upper-cased once; every fetch
  // from it finds them in the column table.
  if (statement.definedFor == statement.resultNumber) return 0;
  unsigned count = mysql_num_fields(result);
  statement.columns.clear();
  mysql_field_seek(result, 0);
  for (unsigned i = 0; i < count; ++i) {
    MYSQL_FIELD* field = mysql_fetch_field(result);
    if (!field) break;
    UppercaseInPlace(field->name);
    statement.columns.push_back(field);
  }
  statement.definedFor = statement.resultNumber;
  return 0;
}

int FetchRow(PackageState* state, MyStatement& statement, std::uint64_t n) {
  TraceInternal(state, "FetchRow", "%p,%s,%llu", static_cast<void*>(&statement), statement.names.stem().c_str(),
                static_cast<unsigned long long>(n));
  MYSQL_RES* result = statement.result.get();
  if (!result) return SetIntError(state, kMySource, __LINE__, errors::kNotExecuted, statement.name.c_str());
  MYSQL_ROW row = mysql_fetch_row(result);
  if (!row) return 1;
  const unsigned long* lengths = mysql_fetch_lengths(result);
  if (!DeliverRow(state, statement.names, n, [&](std::size_t i) { return ColumnValue(state, row, lengths, i); }))
    return SetIntError(state, kMySource, __LINE__, errors::kCannotSetVariable);
  return 0;
}

// SQLCOMMAND(text) or SQLCOMMAND([stem], text [, bind values...])
APIRET APIENTRY MyCommandFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    MyConnection* connection = nullptr;
    std::string stem;
    if (int status = call.CommandStart(connection, stem)) return call.Number(status);
    MyStatement* statement = &DefaultStatement(state, *connection);
    std::string_view text = call.CommandText();
    SaveText(state, *statement, text);
    // Without bind values the text goes as it is, as it does in the SQLite build.
    if (call.argc > 2)
      if (int status = BindStatement(state, *connection, *statement, call.argc - 2, call.argv + 2))
        return call.Number(status);
    bool laterFailed = false;  // rows of the first result are delivered all the same
    if (int status = ExecuteStatement(state, *connection, *statement, &laterFailed)) return call.Number(status);

    if (!statement->result) return call.CommandEnd(statement->changedRows, laterFailed);
    ReadColumns(state, *statement);
    ComposeRowNames(*statement, stem);
    // The rows of a statement run with values are held on the client.
    const long long rows =
        statement->streamed ? call.CommandRows(statement, statement->names,
                                               [&](std::uint64_t n) { return FetchStreamedRow(state, *statement, n); })
                            : call.CommandRows(statement, statement->names,
                                               [&](std::uint64_t n) { return FetchRow(state, *statement, n); });
    if (rows < 0) return call.Number(static_cast<long>(rows));
    statement->DropResult();
    return call.CommandEnd(static_cast<std::uint64_t>(rows), laterFailed);
  });
}

// SQLPREPARE(name, text)
APIRET APIENTRY MyPrepareFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    MyStatement* statement = nullptr;
    bool reused = false;
    if (int status = call.StatementToPrepare(statement, reused, TraceNamedMade)) return call.Number(status);
    // Prepared again: the rows of the old text go, so that what the name
    // holds always belongs to its text.
    if (reused) statement->DropResult();
    SaveText(call.state, *statement, call.Text(1));
    return call.Number(0);
  });
}

void CloseStatement(PackageState*, DbStatement& statement) noexcept {
  static_cast<MyStatement&>(statement).DropResult();
}

// SQLFETCH(name [, rows])
APIRET APIENTRY MyFetchFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    MyStatement* statement = nullptr;
    if (int status = call.Statement(0, statement)) return call.LongNumber(status);
    if (!statement->result)
      return call.LongNumber(SetIntError(state, kMySource, __LINE__, errors::kNotExecuted, statement->name.c_str()));
    bool batch = false;
    std::uint64_t limit = 0;
    if (int status = call.RowsArgument(1, batch, limit)) return call.LongNumber(status);
    ReadColumns(state, *statement);
    ComposeRowNames(*statement, statement->name);
    if (statement->streamed)
      return call.LongNumber(FetchForScript(state, statement, statement->names, batch, limit,
                                            [&](std::uint64_t n) { return FetchStreamedRow(state, *statement, n); }));
    return call.LongNumber(FetchForScript(state, statement, statement->names, batch, limit,
                                          [&](std::uint64_t n) { return FetchRow(state, *statement, n); }));
  });
}
