// LITEEXECUTE with ROWS: the prepared statement bound and stepped once for
// each row of the stems, the values bound straight from the rows as they are
// read. Without an open transaction the rows go in one transaction of the
// call's own, committed at the end (the engine would otherwise commit every
// row on its own, each a write of the journal); in the script's transaction
// they stay in it. A failing row ends the run: the rows before it are as a
// row at a time would leave them, committed in the call's own transaction,
// part of the script's in the script's.
#include "general/bulk.h"
#include "lite.h"

APIRET RunRows(const SqlCall& call, LiteStatement& statement) {
  PackageState* state = call.state;
  StemRows rows;
  if (APIRET ended = 0; !StartRows(call, rows, ended)) return ended;
  sqlite3_stmt* prepared = statement.prepared.get();
  const int expected = prepared ? sqlite3_bind_parameter_count(prepared) : 0;
  if (rows.Columns() != static_cast<std::size_t>(expected))
    return call.Error(errors::kBindVariableCount, static_cast<int>(rows.Columns()), expected);
  if (rows.Rows() == 0) {
    SetRowCount(state, 0);
    return call.Number(0);
  }

  sqlite3* db = Handle(statement);
  const bool own = sqlite3_get_autocommit(db) != 0;
  if (own && ExecReporting(state, db, "BEGIN", &statement) != SQLITE_OK) return call.Number(-1);
  const BindTarget target = TargetOf(statement);
  std::uint64_t changed = 0, failedRow = 0;
  int status = 0;
  std::span<const std::string_view> strings;
  for (std::uint64_t r = 1; r <= rows.Rows(); ++r) {
    std::uint64_t returned = 0, changes = 0;
    status = rows.Row(state, r, strings);
    if (status == 0) status = ConvertBindStrings(state, statement.binds, target, strings);
    if (status != 0) {
      // The conversion may have replaced buffers the engine was bound to.
      sqlite3_clear_bindings(prepared);
    } else if (ApplyBindValues(state, statement) != 0 || RunOnce(state, statement, &returned, &changes) != 0) {
      status = -1;
    }
    if (status != 0) {
      failedRow = r;
      break;
    }
    changed += changes;
  }
  // The rows before a failing one are kept, as a row at a time keeps them.
  if (own && !sqlite3_get_autocommit(db) && ExecReporting(state, db, "COMMIT", &statement) != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);  // the commit's failure is what the script sees
    if (status == 0) status = -1;
  }
  if (failedRow) SetFailedRow(state, failedRow);
  if (status != 0) return call.Number(status);
  statement.fetchState = statement.changes ? FetchState::kEnded : FetchState::kPrepared;  // as after a run of one row
  SetRowCount(state, changed);
  return call.Number(0);
}
