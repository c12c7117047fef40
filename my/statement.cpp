// Statements: immediate execution with the rows delivered into a stem, and
// named statements whose stored results are fetched one row or a batch at a
// time.
#include "my.h"

#include "../common/rxpack/trace.h"
#include "../common/rxpack/variables.h"
#include "../general/build.h"

#include <charconv>
#include <new>

namespace {

// After a statement without result columns: with AUTOCOMMIT on, COMMIT. A
// failure shows in the status stem and changes no result.
void CommitIfAutomatic(PackageState* state, MYSQL* handle, const MyStatement& statement) {
  if (Data(state).autoCommit != 1) return;
  SendText(state, handle, &statement, "COMMIT");
}

// SQLOPEN and SQLEXECUTE; open refuses statements without result columns.
APIRET OpenOrExecute(const SqlCall& call, bool open) {
  PackageState* state = call.state;
  MyStatement* statement = nullptr;
  if (int status = GetStatement(call, 0, &statement)) return call.Number(status);
  if (!call.data().environment) return call.Error(errors::kNoConnections);
  MyConnection* connection = My(CurrentConnection(state));
  if (!connection) return call.Error(errors::kNoCurrentConnection);
  MYSQL* handle = connection->handle.get();
  if (int status = BindStatement(state, handle, *statement, call.argc - 1, call.argv + 1)) return call.Number(status);
  bool laterFailed = false;
  if (int status = ExecuteStatement(state, handle, *statement, &laterFailed)) return call.Number(status);
  if (statement->result) {
    SetRowCount(state, mysql_num_rows(statement->result.get()));
    return call.Number(laterFailed ? -1 : 0);
  }
  if (laterFailed) return call.Number(-1);
  if (open) return call.Error(errors::kNotQuery, statement->name.c_str());
  CommitIfAutomatic(state, handle, *statement);
  SetRowCount(state, statement->changedRows);
  return call.Number(0);
}

}  // namespace

MyStatement& DefaultStatement(PackageState* state, MyConnection& connection) {
  if (MyStatement* statement = connection.Default()) return *statement;
  TraceInternal(state, "OpenStatement", "%s,%p,%p", "DEFAULT", static_cast<void*>(&connection),
                static_cast<void*>(&connection.defaultStatement));
  TraceInternal(state, "AllocateStatement", "%s,%p", "DEFAULT", static_cast<void*>(&connection));
  auto statement = std::make_unique<MyStatement>();
  statement->connection = &connection;
  statement->name = "DEFAULT";
  connection.defaultStatement = statement.release();
  return *connection.Default();
}

int SendText(PackageState* state, MYSQL* handle, const MyStatement* statement, std::string_view text) {
  if (mysql_real_query(handle, text.data(), text.size()) != 0) return SetDbError(state, handle, statement);
  return 0;
}

namespace {

// Reads off and drops the results after the first. 0, or -1 after SetDbError
// for the first that failed (the server sends nothing after it).
int ReadOtherResults(PackageState* state, MYSQL* handle, const MyStatement& statement) {
  while (mysql_more_results(handle)) {
    int rc = mysql_next_result(handle);
    if (rc < 0) break;
    if (rc > 0) return SetDbError(state, handle, &statement);
    StoredResult dropped(mysql_store_result(handle));
    if (!dropped && mysql_field_count(handle) != 0) return SetDbError(state, handle, &statement);
  }
  return 0;
}

}  // namespace

int ExecuteStatement(PackageState* state, MYSQL* handle, MyStatement& statement, bool* laterFailed) {
  std::string_view text;
  if (int status = ComposeText(state, handle, statement, &text)) return status;
  int sent = SendText(state, handle, &statement, text);
  ReleaseComposed(statement);
  if (sent != 0) return sent;
  statement.HoldResult(mysql_store_result(handle));
  if (!statement.result && mysql_field_count(handle) != 0) return SetDbError(state, handle, &statement);
  statement.changedRows = statement.result ? 0 : mysql_affected_rows(handle);
  if (ReadOtherResults(state, handle, statement) != 0) {
    if (!laterFailed) return -1;
    *laterFailed = true;
  }
  return 0;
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
  RowNames& names = statement.names;
  auto deliver = [&](auto nameOf) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string_view name = nameOf(i);
      const std::string_view value = ColumnValue(state, row, lengths, i);
      if (SetUppercaseVariable(state, name.data(), name.size(), value.data(), value.size(), n != 0) != 0)
        return SetIntError(state, kMySource, __LINE__, errors::kCannotSetVariable);
    }
    return 0;
  };
  if (n == 0) return deliver([&names](std::size_t i) { return names.Plain(i); });
  const RowNumber number(n);
  return deliver([&names, &number](std::size_t i) { return names.Numbered(i, number); });
}

int SetRowCountVar(PackageState* state, MyStatement& statement, std::uint64_t count) {
  TraceInternal(state, "SetRowCountVar", "%p,%s,%llu", static_cast<void*>(&statement), statement.names.stem().c_str(),
                static_cast<unsigned long long>(count));
  const RowNumber text(count), zero(0);
  RowNames& names = statement.names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string_view name = names.Numbered(i, zero);
    if (SetUppercaseVariable(state, name.data(), name.size(), text.text().data(), text.text().size(), false) != 0)
      return -16;
  }
  return 0;
}

// SQLCOMMAND(text) or SQLCOMMAND([stem], text [, bind values...])
APIRET APIENTRY MyCommandFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    MyConnection* connection = My(CurrentConnection(state));
    if (!connection) return call.Error(errors::kNoCurrentConnection);
    std::string stem;
    if (call.argc >= 2 && call.Present(0)) {
      if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), stem)) return call.Number(status);
    } else {
      stem = DefaultStem();
    }
    MyStatement* statement = &DefaultStatement(state, *connection);
    std::string_view text = call.Text(call.argc == 1 ? 0 : 1);
    SaveText(state, *statement, text);
    MYSQL* handle = connection->handle.get();
    // Without bind values the text goes as it is, as it does in the SQLite build.
    if (call.argc > 2)
      if (int status = BindStatement(state, handle, *statement, call.argc - 2, call.argv + 2))
        return call.Number(status);
    bool laterFailed = false;  // rows of the first result are delivered all the same
    if (int status = ExecuteStatement(state, handle, *statement, &laterFailed)) return call.Number(status);

    if (!statement->result) {
      SetRowCount(state, statement->changedRows);
      if (laterFailed) return call.Number(-1);
      CommitIfAutomatic(state, handle, *statement);
      return call.Number(0);
    }
    DefineExpressions(state, *statement);
    ComposeRowNames(*statement, stem);
    const long long delivered = DeliverRows(static_cast<std::uint64_t>(call.data().rowLimit),
                                            [&](std::uint64_t n) { return FetchRow(state, *statement, n); });
    if (delivered < 0) return call.Number(static_cast<long>(delivered));
    const auto rows = static_cast<std::uint64_t>(delivered);
    if (int status = SetRowCountVar(state, *statement, rows)) return call.Number(status);
    statement->HoldResult(nullptr);
    SetRowCount(state, rows);
    return call.Number(laterFailed ? -1 : 0);
  });
}

// SQLPREPARE(name, text)
APIRET APIENTRY MyPrepareFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    MyConnection* connection = My(CurrentConnection(state));
    if (!connection) return call.Error(errors::kNoCurrentConnection);
    if (!call.Present(0)) return call.Error(errors::kPrepareNameMissing);
    std::string statementName;
    if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), statementName))
      return call.Number(status);
    DbEnvironment& env = *call.data().environment;
    int released = 0;
    auto* statement =
        static_cast<MyStatement*>(ReusableStatement(state, env, statementName, connection, ReleaseStatement, &released));
    if (statement) {
      // Prepared again: the rows of the old text go, so that what the name
      // holds always belongs to its text.
      statement->HoldResult(nullptr);
    } else {
      TraceInternal(state, "OpenStatement", "%s,%p,%p", statementName.c_str(), static_cast<void*>(connection),
                    static_cast<void*>(&statement));
      TraceInternal(state, "AllocateStatement", "%s,%p", statementName.c_str(), static_cast<void*>(connection));
      statement = new MyStatement;
      statement->connection = connection;
      statement->name = std::move(statementName);
      RegisterStatement(env, statement);
    }
    SaveText(state, *statement, call.Text(1));
    statement->ForgetColumns();
    return call.Number(0);
  });
}

// SQLDISPOSE(name)
APIRET APIENTRY MyDisposeFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    MyStatement* statement = nullptr;
    if (int status = GetStatement(call, 0, &statement)) return call.Number(status);
    UnregisterStatement(statement);
    return call.Number(ReleaseStatement(call.state, statement));
  });
}

// SQLEXECUTE(name [, bind values...])
APIRET APIENTRY MyExecuteFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 0},
                        [](const SqlCall& call) { return OpenOrExecute(call, false); });
}

// SQLOPEN(name [, bind values...])
APIRET APIENTRY MyOpenFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 0},
                        [](const SqlCall& call) { return OpenOrExecute(call, true); });
}

// SQLCLOSE(name)
APIRET APIENTRY MyCloseFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    MyStatement* statement = nullptr;
    if (int status = GetStatement(call, 0, &statement)) return call.Number(status);
    statement->HoldResult(nullptr);
    return call.Number(0);
  });
}

// SQLFETCH(name [, rows])
APIRET APIENTRY MyFetchFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    auto answer = [&call](long long value) {
      return static_cast<APIRET>(RxReturnLongLong(call.state, call.result, value));
    };
    MyStatement* statement = nullptr;
    if (int status = GetStatement(call, 0, &statement)) return answer(status);
    if (!statement->result)
      return answer(SetIntError(state, kMySource, __LINE__, errors::kNotExecuted, statement->name.c_str()));
    const bool batch = call.Present(1);
    std::int64_t count = 0;
    if (batch && RxArgToLongLong(state, call.Arg(1), &count) != 0)
      return answer(SetIntError(state, kMySource, __LINE__, errors::kBadRowCount));
    DefineExpressions(state, *statement);
    ComposeRowNames(*statement, statement->name);

    if (!batch) {
      int fetched = FetchRow(state, *statement, 0);
      if (fetched < 0) return answer(fetched);
      const int delivered = fetched == 0 ? 1 : 0;
      SetRowCount(state, static_cast<std::uint64_t>(delivered));
      return answer(delivered);
    }
    // A count of 0 or below asks for every remaining row.
    const long long delivered = DeliverRows(static_cast<std::uint64_t>(count),
                                            [&](std::uint64_t n) { return FetchRow(state, *statement, n); });
    if (delivered < 0) return answer(delivered);
    const auto rows = static_cast<std::uint64_t>(delivered);
    if (int status = SetRowCountVar(state, *statement, rows)) return answer(status);
    SetRowCount(state, rows);
    return answer(static_cast<long long>(rows));
  });
}
