// Statements: immediate execution with the rows delivered into a stem, named
// statements whose results are held on the client, and server cursors whose rows stay
// on the server and come in batches.
//
// PGOPEN of a query declares a server cursor, always in a transaction (the
// script's, or under AUTOCOMMIT 1 one of the server cursors' own), so that the query
// runs in the FETCHes under statement_timeout; WITH HOLD, so that it outlives
// the commit of that transaction, unless its query locks rows. Other
// statements may run on the connection while it is open; a 1,000,000-row
// cursor holds only one batch on the client.
#include "pg.h"

#include "common/rxpack/trace.h"
#include "general/bulk.h"
#include "general/package.h"
#include "general/sqltext.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a bytea value in the server's text output: "\x" and hex
// digits, or the older escape format.
std::string_view DecodeBytea(const char* text, std::size_t length, std::string& scratch) {
  if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
    scratch.resize((length - 2) / 2);
    std::size_t out = 0;
    for (std::size_t i = 2; i + 1 < length; i += 2) {
      const int high = HexValue(static_cast<unsigned char>(text[i]));
      const int low = HexValue(static_cast<unsigned char>(text[i + 1]));
      if (high < 0 || low < 0) break;
      scratch[out++] = static_cast<char>(high * 16 + low);
    }
    scratch.resize(out);
    return scratch;
  }
  std::size_t decodedLength = 0;
  unsigned char* decoded = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &decodedLength);
  if (!decoded) return {text, length};
  scratch.assign(reinterpret_cast<const char*>(decoded), decodedLength);
  PQfreemem(decoded);
  return scratch;
}

void Forget(std::vector<PgStatement*>& serverCursors, PgStatement* statement) {
  serverCursors.erase(std::remove(serverCursors.begin(), serverCursors.end(), statement), serverCursors.end());
}

// Fetches the next batch of the statement's server cursor in place of the
// rows it held. 0, or -1 after SetDbError (the server cursor is then closed).
int FetchBatch(PackageState* state, PgStatement& statement) {
  PgConnection& connection = *statement.Connection();
  TraceInternal(state, "FetchBatch", "%p,%s", static_cast<void*>(&statement), statement.serverCursor.c_str());
  if (CheckConnection(state, connection, &statement) != 0) {
    CloseServerCursor(state, statement);
    return -1;
  }
  PGconn* handle = connection.handle.get();
  ResultHandle result = Exec(handle, statement.fetchText.c_str());
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    SetDbError(state, handle, result.get(), &statement);
    CloseServerCursor(state, statement);  // also ends the server cursors' own transaction it failed
    return -1;
  }
  HoldResult(statement, std::move(result), false);
  if (statement.rows < kServerCursorBatch) {
    statement.serverCursorEnded = true;
    SettleServerCursorTransaction(connection);
  }
  return 0;
}

// Declares a server cursor for the statement's query and fetches its first
// batch. Server cursors are always declared in a transaction, so that the query
// runs in the FETCHes (and statement_timeout stops it as any statement)
// rather than whole at the commit that ends a DECLARE outside one: under
// AUTOCOMMIT 1 outside the script's transaction they get one of their own,
// which ends when they do or the script runs another statement. A server cursor is
// held (WITH HOLD) past the commit of its transaction, but one whose query
// locks its rows, which no server cursor can hold. 0, or -1 after SetDbError.
int DeclareServerCursor(PackageState* state, PgStatement& statement) {
  PgConnection& connection = *statement.Connection();
  PGconn* handle = connection.handle.get();
  if (PQtransactionStatus(handle) == PQTRANS_IDLE) {
    ResultHandle begun = Exec(handle, "BEGIN");
    if (PQresultStatus(begun.get()) != PGRES_COMMAND_OK) return SetDbError(state, handle, begun.get(), &statement);
    connection.opener = TransactionOpener::kServerCursors;
  }
  const bool held = !LocksRows(statement.sql.view(), StandardStrings(connection));
  const std::string name = PackageObjectName("cursor_") + std::to_string(++connection.serverCursorsMade);
  const std::string prefix = "DECLARE " + name + (held ? " NO SCROLL CURSOR WITH HOLD FOR " : " NO SCROLL CURSOR FOR ");
  if (RunStatement(state, statement, prefix) != 0) {
    SettleServerCursorTransaction(connection);
    return -1;
  }
  statement.serverCursor = name;
  statement.serverCursorEnded = false;
  statement.serverCursorInTransaction = true;
  statement.serverCursorHeld = held;
  statement.fetchText = "FETCH " + std::to_string(kServerCursorBatch) + " FROM " + name;
  statement.closeText = "CLOSE " + name;
  connection.serverCursors.push_back(&statement);
  statement.result.reset();
  if (FetchBatch(state, statement) != 0) return -1;
  // A new server cursor has a column layout of its own.
  ++statement.resultNumber;
  return 0;
}

// Sets the column names and bytea flags from the result held.
void ReadColumns(PgStatement& statement) {
  const PGresult* result = statement.result.get();
  const int count = result ? PQnfields(result) : 0;
  statement.columns.resize(static_cast<std::size_t>(count));
  statement.bytea.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = PQfname(result, i);
    std::string& column = statement.columns[static_cast<std::size_t>(i)];
    column.assign(name ? name : "");
    UppercaseInPlace(column.data());
    statement.bytea[static_cast<std::size_t>(i)] = PQftype(result, i) == types::kBytea;
  }
}

}  // namespace

std::uint64_t ChangedRows(const PGresult* result) {
  const char* tuples = PQcmdTuples(const_cast<PGresult*>(result));
  std::uint64_t n = 0;
  if (tuples && *tuples) std::from_chars(tuples, tuples + std::strlen(tuples), n);
  return n;
}

void HoldResult(PgStatement& statement, ResultHandle result, bool newLayout) {
  statement.result = std::move(result);
  const PGresult* held = statement.result.get();
  const bool rows = held && PQresultStatus(held) == PGRES_TUPLES_OK;
  statement.rows = rows ? PQntuples(held) : 0;
  statement.next = 0;
  statement.changedRows = held && !rows ? ChangedRows(held) : 0;
  if (!rows) statement.result.reset();
  if (newLayout) {
    ++statement.resultNumber;
    ReadColumns(statement);
  } else if (statement.columns.empty() && statement.result) {
    ReadColumns(statement);
  }
}

void CloseServerCursor(PackageState* state, PgStatement& statement) noexcept {
  if (!statement.serverCursor.empty()) {
    PgConnection& connection = *statement.Connection();
    PGconn* handle = connection.handle.get();
    // Nothing can be sent on a lost connection or in a failed transaction; the
    // server drops the server cursor with them (its rollback, or the end of the session).
    if (PQstatus(handle) == CONNECTION_OK && PQtransactionStatus(handle) != PQTRANS_INERROR) {
      TraceInternal(state, "CloseCursor", "%s", statement.serverCursor.c_str());
      ResultHandle closed = Exec(handle, statement.closeText.c_str());
    }
    Forget(connection.serverCursors, &statement);
    statement.serverCursor.clear();
    SettleServerCursorTransaction(connection);
  }
  statement.serverCursorEnded = false;
  statement.result.reset();
  statement.rows = statement.next = 0;
}

void EndTransactionServerCursors(PgConnection& connection, bool committed) noexcept {
  for (auto it = connection.serverCursors.begin(); it != connection.serverCursors.end();) {
    PgStatement* statement = *it;
    if (!statement->serverCursorInTransaction || (committed && statement->serverCursorHeld)) {
      statement->serverCursorInTransaction = false;
      ++it;
      continue;
    }
    // The server dropped it with the transaction: the rows it had left are
    // gone, and so is the batch held, so that none of them is taken for the
    // whole; a batch that ended the rows stays.
    statement->serverCursor.clear();
    if (!(committed && statement->serverCursorEnded)) {
      statement->serverCursorEnded = false;
      statement->result.reset();
      statement->rows = statement->next = 0;
    }
    it = connection.serverCursors.erase(it);
  }
}

void NoteEndedTransaction(PgConnection& connection, const PGresult* last) noexcept {
  if (PQtransactionStatus(connection.handle.get()) != PQTRANS_IDLE) return;
  const char* tag = last ? PQcmdStatus(const_cast<PGresult*>(last)) : nullptr;
  EndTransactionServerCursors(connection, !tag || std::strcmp(tag, "ROLLBACK") != 0);
}

void CloseStatement(PackageState* state, DbStatement& statement) noexcept { CloseServerCursor(state, *Pg(&statement)); }

namespace {

// Ends a COPY with the client's side, which is not among what a script can
// do, so that the connection takes the next statement; -1 with the reason.
int RefuseCopy(PackageState* state, PGconn* handle, const PGresult* result, PgStatement* statement) {
  Waiting(handle, [&] {
    if (PQresultStatus(result) == PGRES_COPY_OUT) {
      char* buffer = nullptr;
      while (PQgetCopyData(handle, &buffer, 0) > 0) PQfreemem(buffer);
    } else {
      PQputCopyEnd(handle, "COPY from the client is not supported");
    }
    ResultHandle last;
    while (PGresult* next = PQgetResult(handle)) last.reset(next);
    return 0;
  });
  return SetDbErrorText(state, "0A000", "COPY to or from the client is not supported; use a file on the server",
                        statement);
}

}  // namespace

int RunStatement(PackageState* state, PgStatement& statement, std::string_view prefix) {
  PgConnection& connection = *statement.Connection();
  PGconn* handle = connection.handle.get();
  const std::string_view text = statement.sql.view();
  statement.result.reset();
  statement.rows = statement.next = 0;
  // libpq takes texts up to a NUL byte: a text with one would run cut short.
  if (text.find('\0') != std::string_view::npos) return RefuseNulByte(state, &statement);
  std::string composed;
  const char* sent = statement.sql.CString();
  if (!prefix.empty()) {
    composed.reserve(prefix.size() + text.size());
    composed.append(prefix).append(text);
    sent = composed.c_str();
  }
  const int n = statement.bound ? statement.binds.count : 0;
  if (n) ResolveUntyped(statement);
  const bool inTransaction = PQtransactionStatus(handle) != PQTRANS_IDLE;
  ResultHandle result(Waiting(handle, [&] {
    return PQexecParams(handle, sent, n, n ? statement.types.data() : nullptr, n ? statement.values.data() : nullptr,
                        n ? statement.lengths.data() : nullptr, n ? statement.formats.data() : nullptr, 0);
  }));
  return TakeResult(state, statement, std::move(result), inTransaction);
}

int TakeResult(PackageState* state, PgStatement& statement, ResultHandle result, bool inTransaction) {
  PgConnection& connection = *statement.Connection();
  PGconn* handle = connection.handle.get();
  if (inTransaction) NoteEndedTransaction(connection, result.get());
  switch (PQresultStatus(result.get())) {
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
    case PGRES_EMPTY_QUERY: HoldResult(statement, std::move(result)); return 0;
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
    case PGRES_COPY_BOTH: return RefuseCopy(state, handle, result.get(), &statement);
    default: return SetDbError(state, handle, result.get(), &statement);
  }
}

std::string_view ColumnValue(PackageState* state, const PGresult* result, int row, int column, bool bytea,
                             std::string& scratch) {
  if (PQgetisnull(result, row, column)) return Data(state).nullStringOut;
  const char* value = PQgetvalue(result, row, column);
  const auto length = static_cast<std::size_t>(PQgetlength(result, row, column));
  if (bytea) return DecodeBytea(value, length, scratch);
  return {value, length};
}

void ComposeRowNames(PgStatement& statement, std::string_view stem) {
  const std::uint64_t key = statement.resultNumber;
  if (statement.names.ComposedFor(stem, key)) return;
  statement.names.Compose(
      stem, statement.columns.size(), [&statement](std::size_t i) { return std::string_view(statement.columns[i]); },
      key);
}

int FetchRow(PackageState* state, PgStatement& statement, std::uint64_t n) {
  TraceInternal(state, "FetchRow", "%p,%s,%llu", static_cast<void*>(&statement), statement.names.stem().c_str(),
                static_cast<unsigned long long>(n));
  if (statement.next >= statement.rows) {
    if (statement.serverCursor.empty() || statement.serverCursorEnded) {
      if (!statement.result && statement.serverCursor.empty() && !statement.serverCursorEnded)
        return SetIntError(state, kPgSource, __LINE__, errors::kNotExecuted, statement.name.c_str());
      return 1;
    }
    if (FetchBatch(state, statement) != 0) return -1;
    if (statement.rows == 0) return 1;
  }
  const PGresult* result = statement.result.get();
  const int row = statement.next++;
  std::string& scratch = statement.Connection()->scratch;
  if (!DeliverRow(state, statement.names, n, [&](std::size_t i) {
        return ColumnValue(state, result, row, static_cast<int>(i), statement.bytea[i], scratch);
      }))
    return SetIntError(state, kPgSource, __LINE__, errors::kCannotSetVariable);
  return 0;
}

// PGOPEN and PGEXECUTE. A query that PGOPEN opens gets a server cursor; any
// other statement runs with its rows held on the client, and PGOPEN refuses
// one without result columns (after it ran, as the other builds do).
APIRET RunNamedStatement(const SqlCall& call, bool open) {
  PackageState* state = call.state;
  PgStatement* statement = nullptr;
  DbConnection* current = nullptr;  // error 25 in the back-end's name, unlike the other functions
  if (int status = call.RunStart(statement, current, kPgSource)) return call.Number(status);
  if (!open && IsRowsForm(call.argc - 1, call.argv + 1)) return RunRows(call, *statement);
  PgConnection& connection = *statement->Connection();
  // Values that cannot be bound leave what the statement holds as it was.
  if (int status = BindStatement(state, *statement, call.argc - 1, call.argv + 1)) return call.Number(status);
  CloseServerCursor(state, *statement);
  // A new server cursor joins the transaction of those open under AUTOCOMMIT 1.
  const bool cursor = open && DeclaresServerCursor(statement->sql.view(), StandardStrings(connection));
  if (BeginIfNeeded(state, connection, statement, cursor) != 0) return call.Number(-1);
  if (cursor) {
    if (DeclareServerCursor(state, *statement) != 0) return call.Number(-1);
    SetRowCount(state, 0);  // a server cursor's rows are not counted before they are fetched
    return call.Number(0);
  }
  if (RunStatement(state, *statement) != 0) return call.Number(-1);
  const bool result = statement->result != nullptr;
  return call.RunEnd(*statement, open, result,
                     result ? static_cast<std::uint64_t>(statement->rows) : statement->changedRows);
}

// PGCOMMAND(text) or PGCOMMAND([stem], text [, bind values...])
APIRET APIENTRY PgCommandFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PgConnection* connection = nullptr;
    std::string stem;
    if (int status = call.CommandStart(connection, stem)) return call.Number(status);
    PgStatement* statement = &DefaultStatementOf<PgStatement>(state, *connection);
    std::string_view text = call.CommandText();
    SaveText(state, *statement, text);
    if (call.argc > 2)
      if (int status = BindStatement(state, *statement, call.argc - 2, call.argv + 2)) return call.Number(status);
    if (BeginIfNeeded(state, *connection, statement) != 0) return call.Number(-1);
    if (statement->bound) {
      if (RunStatement(state, *statement) != 0) return call.Number(-1);
    } else {
      // Without bind values the text goes as it is, and may hold several
      // statements: the rows are those of the last.
      if (text.find('\0') != std::string_view::npos) return call.Number(RefuseNulByte(state, statement));
      PGconn* handle = connection->handle.get();
      const bool inTransaction = PQtransactionStatus(handle) != PQTRANS_IDLE;
      ResultHandle ran = Exec(handle, statement->sql.text.get());
      if (TakeResult(state, *statement, std::move(ran), inTransaction) != 0) return call.Number(-1);
    }
    if (!statement->result) return call.CommandEnd(statement->changedRows);
    ComposeRowNames(*statement, stem);
    const long long rows =
        call.CommandRows(statement, statement->names, [&](std::uint64_t n) { return FetchRow(state, *statement, n); });
    if (rows < 0) return call.Number(static_cast<long>(rows));
    DropResult(*statement);
    return call.CommandEnd(static_cast<std::uint64_t>(rows));
  });
}

// PGPREPARE(name, text)
APIRET APIENTRY PgPrepareFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PgStatement* statement = nullptr;
    bool reused = false;
    if (int status = call.StatementToPrepare(statement, reused)) return call.Number(status);
    // Prepared again: the rows of the old text go, so that what the name
    // holds always belongs to its text.
    if (reused) CloseServerCursor(call.state, *statement);
    SaveText(call.state, *statement, call.Text(1));
    DropResult(*statement);  // a new layout without columns
    return call.Number(0);
  });
}

// PGFETCH(name [, rows])
APIRET APIENTRY PgFetchFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PgStatement* statement = nullptr;
    if (int status = call.Statement(0, statement)) return call.LongNumber(status);
    if (!statement->result && statement->serverCursor.empty() && !statement->serverCursorEnded)
      return call.LongNumber(SetIntError(state, kPgSource, __LINE__, errors::kNotExecuted, statement->name.c_str()));
    bool batch = false;
    std::uint64_t limit = 0;
    if (int status = call.RowsArgument(1, batch, limit)) return call.LongNumber(status);
    ComposeRowNames(*statement, statement->name);
    return call.LongNumber(FetchForScript(state, statement, statement->names, batch, limit,
                                          [&](std::uint64_t n) { return FetchRow(state, *statement, n); }));
  });
}
