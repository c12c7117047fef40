// What the package keeps of a connection's session on the server: the
// server's autocommit, which follows the AUTOCOMMIT setting, and the
// transaction the server ended by itself (a deadlock, a lock wait that rolled
// back, a cluster's conflict, a lost connection), which stays ended, every
// statement refused, until the script ends it with ROLLBACK. The end of a
// transaction by COMMIT and ROLLBACK, with their warnings and a commit whose
// outcome a lost connection hides.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/build.h"

#include <errmsg.h>
#include <mysqld_error.h>

#include <cstdlib>

namespace {

constexpr std::string_view kRolledBackState = "40001";     // serialization failure: the transaction is gone
constexpr std::string_view kNoTransactionState = "25000";  // invalid transaction state: the connection is gone
constexpr std::string_view kCommitUnknownState = "08007";  // transaction resolution unknown
constexpr std::string_view kWarningState = "01000";

// The errors that say the connection is gone, and with it any open transaction.
bool ConnectionLost(unsigned code) {
  return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST || code == CR_SERVER_LOST_EXTENDED ||
         code == ER_CONNECTION_KILLED || code == ER_SERVER_SHUTDOWN;
}

// How an error leaves the open transaction.
enum class Outcome {
  kKept,        // only the statement failed
  kRolledBack,  // the server rolled the whole transaction back
  kAsk,         // either: the server's status after a statement that does nothing tells
};
Outcome OutcomeOf(unsigned code) {
  switch (code) {
    case ER_LOCK_DEADLOCK:  // also a cluster's certification conflict
      return Outcome::kRolledBack;
    case ER_LOCK_WAIT_TIMEOUT:  // whole transaction only with innodb_rollback_on_timeout
    case ER_ERROR_DURING_COMMIT:
    case ER_UNKNOWN_COM_ERROR:  // a cluster node that is not ready
    case ER_XA_RBROLLBACK:
    case ER_XA_RBDEADLOCK: return Outcome::kAsk;
    default: return Outcome::kKept;
  }
}

// After a failure that may have ended the transaction: whether the server
// still has it open, as its status after a statement that does nothing says.
// A server that refuses even that has none.
bool TransactionStillOpen(MYSQL* handle) {
  static constexpr std::string_view kNothing = "DO 0";
  if (mysql_real_query(handle, kNothing.data(), kNothing.size()) != 0) return false;
  return (handle->server_status & SERVER_STATUS_IN_TRANS) != 0;
}

// The status stem of a statement refused because the server ended the
// transaction. -1.
int ReportEnded(PackageState* state, const MyConnection& connection, std::string_view text, int line) {
  const EndedTransaction& ended = *connection.ended;
  const std::string rollback = std::string(kBuild.prefix) + "ROLLBACK";
  const std::string message =
      ended.lost ? "the transaction was rolled back when the connection was lost (" + ended.reason + "); end it with " +
                       rollback
                 : "the server rolled back the transaction (" + ended.reason + "); end it with " + rollback;
  return RecordDbError(state, {line, nullptr, connection.handle.get()},
                       ended.lost ? kNoTransactionState : kRolledBackState, message, text,
                       static_cast<long>(ended.code));
}

// The server's first warning of the last statement as a warning result (1),
// or 0 when there is none.
int ReportWarning(PackageState* state, MYSQL* handle, int line) {
  if (mysql_warning_count(handle) == 0) return 0;
  static constexpr std::string_view kShow = "SHOW WARNINGS";
  if (mysql_real_query(handle, kShow.data(), kShow.size()) != 0) return 0;
  StoredResult warnings(mysql_store_result(handle));
  MYSQL_ROW row = warnings ? mysql_fetch_row(warnings.get()) : nullptr;
  if (!row || mysql_num_fields(warnings.get()) < 3) return 0;
  const long code = row[1] ? std::strtol(row[1], nullptr, 10) : 0;
  return RecordDbWarning(state, {line, nullptr, handle}, kWarningState, row[2] ? row[2] : "", code);
}

}  // namespace

int StartStatement(PackageState* state, MyConnection& connection, const MyStatement* statement, int line) {
  if (connection.ended)
    return ReportEnded(state, connection, statement ? statement->sql.view() : std::string_view(), line);
  FreeConnection(state, connection);  // before anything else is sent on it
  MYSQL* handle = connection.handle.get();
  const int wanted = Data(state).autoCommit ? 1 : 0;
  if (connection.serverAutocommit != wanted) {
    connection.inTransaction = TransactionOpen(connection);
    if (Waiting(connection, [&] { return mysql_autocommit(handle, static_cast<my_bool>(wanted)); }) != 0)
      return StatementFailed(state, connection, statement, line);
    connection.serverAutocommit = wanted;
  }
  connection.inTransaction = TransactionOpen(connection);
  return 0;
}

namespace {

// What StatementFailed does once the failure is in the status stem: notes
// whether it ended the transaction that was open. -1.
int NoteFailure(MyConnection& connection, unsigned code, const char* message) {
  const bool lost = ConnectionLost(code);
  const bool wasOpen = connection.inTransaction;
  if (lost) connection.lost = true;
  if (!wasOpen) return -1;
  const Outcome outcome = lost ? Outcome::kRolledBack : OutcomeOf(code);
  if (outcome == Outcome::kKept) return -1;
  EndedTransaction ended{message ? message : "", code, lost};
  if (outcome == Outcome::kAsk && TransactionStillOpen(connection.handle.get())) return -1;
  connection.ended = std::move(ended);
  connection.inTransaction = false;
  return -1;
}

}  // namespace

int StatementFailed(PackageState* state, MyConnection& connection, const MyStatement* statement, int line) {
  MYSQL* handle = connection.handle.get();
  SetDbError(state, handle, statement, line);
  return NoteFailure(connection, mysql_errno(handle), mysql_error(handle));
}

int StatementFailed(PackageState* state, MyConnection& connection, const MyStatement* statement, MYSQL_STMT* prepared,
                    int line) {
  const char* message = mysql_stmt_error(prepared);
  RecordDbError(state, {line, statement, connection.handle.get()}, mysql_stmt_sqlstate(prepared),
                message ? message : "", statement ? statement->sql.view() : std::string_view(),
                static_cast<long>(mysql_stmt_errno(prepared)));
  return NoteFailure(connection, mysql_stmt_errno(prepared), message);
}

int EndTransaction(PackageState* state, DbConnection& record, bool commit) {
  MyConnection& connection = *My(&record);
  MYSQL* handle = connection.handle.get();
  FreeConnection(state, connection);
  if (!commit && connection.ended) {
    // The server ended it already; a ROLLBACK on a live connection keeps the
    // two sides agreed, whatever it answers.
    if (!connection.ended->lost) Waiting(connection, [&] { return mysql_real_query(handle, "ROLLBACK", 8); });
    connection.ended.reset();
    connection.inTransaction = false;
    return 0;
  }
  if (commit)
    if (int status = StartStatement(state, connection, nullptr)) return status;
  connection.inTransaction = TransactionOpen(connection);
  const std::string_view text = commit ? "COMMIT" : "ROLLBACK";
  if (Waiting(connection, [&] { return mysql_real_query(handle, text.data(), text.size()); }) == 0)
    return ReportWarning(state, handle, __LINE__);
  if (IsServerWarning(mysql_error(handle))) return SetDbWarning(state, handle);
  const unsigned code = mysql_errno(handle);
  if (commit && connection.inTransaction && ConnectionLost(code)) {
    // The COMMIT may have reached the server and been applied, or not: a
    // blind retry may do the transaction twice.
    RecordDbError(
        state, {__LINE__, nullptr, handle}, kCommitUnknownState,
        std::string("the connection was lost during COMMIT: the transaction may or may not have been committed (") +
            mysql_error(handle) + ")",
        {}, static_cast<long>(code));
    connection.inTransaction = false;
    connection.lost = true;
    return -1;
  }
  if (!commit) {
    // Whatever happened, the server keeps no transaction of a ROLLBACK's.
    connection.inTransaction = false;
    return SetDbError(state, handle, nullptr);
  }
  return StatementFailed(state, connection, nullptr);
}
