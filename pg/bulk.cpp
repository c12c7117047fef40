// PGEXECUTE with ROWS: the rows of the stems go to the server as the
// engine's own bulk paths take them, the values made exactly as a row at a
// time makes its parameters. A plain INSERT of placemarkers into a table
// goes by COPY ... FROM STDIN in the text format, every value written by the
// copy rules, as long as each value reads on the server as its parameter
// would: sent untyped, or with the column's own type, as text into a text
// column or bytea into a bytea one; a table the copy would treat otherwise
// (a view, rules, triggers for each statement, row security) never. From the
// first row the copy cannot carry, and for any other statement, the rows go
// through libpq's pipeline: one prepared statement, a batch of rows sent
// before their results are read. A copy that fails is undone and the rows
// go through the pipeline, which finds the failing row.
//
// The rows run in the script's transaction when one is open (with AUTOCOMMIT
// 0 there always is), else in one of the load's own, committed at its end.
// A failing row ends the load as a row at a time would: in the script's
// transaction the transaction has failed, in the load's own the rows before
// it are committed.
#include "general/bulk.h"
#include "pg.h"

#include "common/rxpack/trace.h"
#include "general/package.h"
#include "general/sqltext.h"

#include <charconv>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kCopyChunk = std::size_t{64} << 10;  // bytes sent to the server at a time
constexpr std::uint64_t kPipelineBatch = 1000;             // rows sent before their results are read

// Runs a statement of the load's own; 0, or -1 after SetDbError.
int Command(PackageState* state, PGconn* handle, const char* text, const PgStatement& statement) {
  ResultHandle result = Exec(handle, text);
  if (PQresultStatus(result.get()) == PGRES_COMMAND_OK) return 0;
  return SetDbError(state, handle, result.get(), &statement);
}

class Load : public RowsLoad {
 public:
  Load(PackageState* state, PgStatement& statement, StemRows& rows)
      : RowsLoad(rows), state_(state), statement_(statement), handle_(statement.Connection()->handle.get()) {}

  // The copy, when the statement and its table allow it: the COPY text and
  // each column's type.
  void PlanCopy() {
    std::optional<CopyTarget> target = PlainInsert(statement_.sql.view(), statement_.placemarkers);
    if (!target) return;
    // One look at the catalog, which fails for nothing: a table that does
    // not exist gives no rows, and the INSERT reports it as it would.
    static constexpr const char* kColumns =
        "select a.attname, a.atttypid::int4, c.relkind in ('r', 'p') and not c.relrowsecurity"
        " and not exists (select 1 from pg_rewrite r where r.ev_class = c.oid and r.ev_type = '3')"
        " and not exists (select 1 from pg_trigger t where t.tgrelid = c.oid and not t.tgisinternal"
        " and (t.tgtype & 1) = 0 and (t.tgtype & 4) <> 0)"
        " from pg_class c join pg_attribute a on a.attrelid = c.oid"
        " where c.oid = to_regclass($1) and a.attnum > 0 and not a.attisdropped and a.attgenerated = ''"
        " order by a.attnum";
    const char* values[] = {target->table.c_str()};
    ResultHandle columns(
        Waiting(handle_, [&] { return PQexecParams(handle_, kColumns, 1, nullptr, values, nullptr, nullptr, 0); }));
    if (PQresultStatus(columns.get()) != PGRES_TUPLES_OK) return;
    const int found = PQntuples(columns.get());
    if (found == 0 || std::strcmp(PQgetvalue(columns.get(), 0, 2), "t") != 0) return;
    const std::size_t n = target->placemarkerOf.size();
    if (target->names.empty()) {
      if (static_cast<std::size_t>(found) < n) return;
      for (std::size_t i = 0; i < n; ++i) target->names.emplace_back(PQgetvalue(columns.get(), static_cast<int>(i), 0));
    }
    std::string text = "COPY " + target->table + " (";
    columnTypes_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      int row = 0;
      while (row < found && target->names[i] != PQgetvalue(columns.get(), row, 0)) ++row;
      if (row == found) return;
      columnTypes_.push_back(static_cast<Oid>(std::strtoul(PQgetvalue(columns.get(), row, 1), nullptr, 10)));
      text.append(i ? ", " : "").append(QuoteIdentifier(target->names[i]));
    }
    copyText_ = text + ") FROM STDIN";
    placemarkerOf_ = std::move(target->placemarkerOf);
    copy_ = true;
  }
  bool Copies() const { return copy_; }

  // Runs rows from first to last. 0; else the failure's status, with the
  // failing row in *failed (0 when the failure was the copy's: nothing of it
  // stays, and no row is known to fail).
  int Run(std::uint64_t first, std::uint64_t last, bool copy, std::uint64_t* failed) {
    *failed = 0;
    std::uint64_t r = first;
    if (copy) {
      if (int status = CopyRows(r, last, failed)) return status;
    }
    if (r > last) return 0;
    return PipelineRows(r, last, failed);
  }

 private:
  // Converts row r into the statement's parameters: 0 or a negative status.
  int Convert(std::uint64_t r) {
    std::span<const std::string_view> strings;
    if (int status = rows_.Row(state_, r, strings)) return status;
    if (int status = ConvertBindStrings(state_, statement_.binds, TargetOf(statement_), strings)) return status;
    MakeParameters(state_, statement_);
    return 0;
  }

  // Whether the copy carries every value of the row as its parameter reads.
  bool Carries() const {
    for (std::size_t i = 0; i < placemarkerOf_.size(); ++i) {
      const auto p = static_cast<std::size_t>(placemarkerOf_[i]);
      if (!statement_.values[p]) continue;
      const Oid type = statement_.types[p], column = columnTypes_[i];
      const bool sameType = type == types::kUntyped || type == column || (IsTextType(type) && IsTextType(column));
      if (!sameType) return false;
      if (statement_.formats[p] == 1) {
        if (type == types::kBytea) continue;
        if (!IsTextType(type)) return false;
        // A NUL byte, which the server refuses in any text, goes as a row at a time sends it.
        if (std::memchr(statement_.values[p], '\0', static_cast<std::size_t>(statement_.lengths[p]))) return false;
      }
    }
    return true;
  }

  void AppendRow() {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < placemarkerOf_.size(); ++i) {
      if (i) buffer_.push_back('\t');
      const auto p = static_cast<std::size_t>(placemarkerOf_[i]);
      const char* value = statement_.values[p];
      if (!value) {
        buffer_.append("\\N");
        continue;
      }
      const auto length = static_cast<std::size_t>(statement_.lengths[p]);
      if (statement_.formats[p] == 1 && statement_.types[p] == types::kBytea) {
        buffer_.append("\\\\x");
        for (std::size_t j = 0; j < length; ++j) {
          const auto byte = static_cast<unsigned char>(value[j]);
          buffer_.push_back(kHex[byte >> 4]);
          buffer_.push_back(kHex[byte & 15]);
        }
        continue;
      }
      AppendEscaped(buffer_, std::string_view(value, length), "\\\n\r\t", "\\nrt");
    }
    buffer_.push_back('\n');
  }

  bool Send() {
    if (buffer_.empty()) return true;
    const bool sent =
        Waiting(handle_, [&] { return PQputCopyData(handle_, buffer_.data(), static_cast<int>(buffer_.size())); }) == 1;
    buffer_.clear();
    return sent;
  }

  // Copies rows from *r on, up to last or the first row the copy cannot
  // carry (*r is then that row, converted). 0, or the failure's status.
  int CopyRows(std::uint64_t& r, std::uint64_t last, std::uint64_t* failed) {
    int converted = Convert(r);
    if (converted != 0) {
      *failed = r;
      return converted;
    }
    if (!Carries()) return 0;
    TraceInternal(state_, "CopyRows", "%s", copyText_.c_str());
    ResultHandle started = Exec(handle_, copyText_.c_str());
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) return SetDbError(state_, handle_, started.get(), &statement_);
    bool sent = true;
    for (;;) {
      AppendRow();
      if (buffer_.size() >= kCopyChunk && !(sent = Send())) break;
      if (++r > last) break;
      if ((converted = Convert(r)) != 0 || !Carries()) break;
    }
    if (sent) sent = Send();
    ResultHandle ended(Waiting(handle_, [&] {
      PQputCopyEnd(handle_, sent ? nullptr : "the load could not send its rows");
      PGresult* first = PQgetResult(handle_);
      while (PGresult* more = PQgetResult(handle_)) PQclear(more);
      return first;
    }));
    if (PQresultStatus(ended.get()) != PGRES_COMMAND_OK) {
      SetDbError(state_, handle_, ended.get(), &statement_);
      return -1;  // no row known: the caller undoes the copy
    }
    changed_ += ChangedRows(ended.get());
    if (converted != 0) *failed = r;
    return converted;
  }

  // Sends rows first to last through the pipeline. 0, or the status of the
  // first failure with its row in *failed.
  int PipelineRows(std::uint64_t first, std::uint64_t last, std::uint64_t* failed) {
    TraceInternal(state_, "PipelineRows", "%llu,%llu", static_cast<unsigned long long>(first),
                  static_cast<unsigned long long>(last));
    // Untyped values that the text gives no type go as text, as in a single
    // run: found from the first row, before the pipeline, which takes no
    // question between its statements.
    if (Convert(first) == 0) ResolveUntyped(statement_);
    if (PQenterPipelineMode(handle_) != 1) return SetDbError(state_, handle_, nullptr, &statement_);
    struct Leave {
      PGconn* handle;
      ~Leave() { PQexitPipelineMode(handle); }
    } leave{handle_};
    std::vector<Oid> prepared;  // the parameter types of the unnamed statement prepared last
    bool preparedAny = false;
    for (std::uint64_t start = first; start <= last; start += kPipelineBatch) {
      const std::uint64_t end = std::min(last, start + kPipelineBatch - 1);
      const ServerWait waiting(handle_);  // the server works on the batch from its first row on
      // What was sent, in order: a row, or a preparation for a row.
      std::vector<std::pair<std::uint64_t, bool>> sent;
      int stopped = 0;
      std::uint64_t stoppedAt = 0;
      for (std::uint64_t r = start; r <= end; ++r) {
        if (int status = Convert(r)) {
          stopped = status;
          stoppedAt = r;
          break;
        }
        const auto n = static_cast<std::size_t>(statement_.binds.count);
        ApplyResolvedTypes(statement_);
        if (!preparedAny || prepared != statement_.types) {
          prepared = statement_.types;
          preparedAny = true;
          if (PQsendPrepare(handle_, "", statement_.sql.CString(), static_cast<int>(n),
                            n ? prepared.data() : nullptr) != 1)
            return SetDbError(state_, handle_, nullptr, &statement_);
          sent.emplace_back(r, true);
        }
        if (PQsendQueryPrepared(handle_, "", static_cast<int>(n), n ? statement_.values.data() : nullptr,
                                n ? statement_.lengths.data() : nullptr, n ? statement_.formats.data() : nullptr,
                                0) != 1)
          return SetDbError(state_, handle_, nullptr, &statement_);
        sent.emplace_back(r, false);
      }
      if (PQpipelineSync(handle_) != 1) return SetDbError(state_, handle_, nullptr, &statement_);
      std::uint64_t failedAt = 0;
      for (const auto& [row, preparation] : sent) {
        ResultHandle result(PQgetResult(handle_));
        const ExecStatusType kind = PQresultStatus(result.get());
        if (kind == PGRES_FATAL_ERROR && !failedAt) {
          SetDbError(state_, handle_, result.get(), &statement_);
          failedAt = row;
        } else if (!preparation && (kind == PGRES_COMMAND_OK || kind == PGRES_TUPLES_OK)) {
          changed_ += kind == PGRES_COMMAND_OK ? ChangedRows(result.get()) : 0;
        }
        if (result) ResultHandle(PQgetResult(handle_));  // the end of this one's results
      }
      ResultHandle sync(PQgetResult(handle_));  // PGRES_PIPELINE_SYNC
      if (failedAt) {
        *failed = failedAt;
        return -1;
      }
      if (stopped) {
        *failed = stoppedAt;
        return stopped;
      }
    }
    return 0;
  }

  PackageState* state_;
  PgStatement& statement_;
  PGconn* handle_;
  bool copy_ = false;
  std::string copyText_;
  std::vector<Oid> columnTypes_;
  std::vector<int> placemarkerOf_;
  std::string buffer_;
};

}  // namespace

APIRET RunRows(const SqlCall& call, PgStatement& statement) {
  PackageState* state = call.state;
  StemRows rows;
  if (APIRET ended = 0; !StartRows(call, rows, ended)) return ended;
  const int expected = Placemarkers(statement);
  if (rows.Columns() != static_cast<std::size_t>(expected))
    return call.Number(SetIntError(state, kPgSource, __LINE__, errors::kBindVariableCount,
                                   static_cast<int>(rows.Columns()), expected));
  PgConnection& connection = *statement.Connection();
  CloseServerCursor(state, statement);
  statement.bound = false;  // the parameters are made for each row
  if (BeginIfNeeded(state, connection, &statement) != 0) return call.Number(-1);
  PGconn* handle = connection.handle.get();
  if (rows.Rows() == 0) {
    SetRowCount(state, 0);
    return call.Number(0);
  }
  const bool own = PQtransactionStatus(handle) == PQTRANS_IDLE;
  if (own && Command(state, handle, "BEGIN", statement) != 0) return call.Number(-1);
  Load load(state, statement, rows);
  load.PlanCopy();
  const bool savepoint = load.Copies() && !own;
  const std::string savepointName = PackageObjectName("rows");
  if (savepoint && Command(state, handle, ("SAVEPOINT " + savepointName).c_str(), statement) != 0)
    return call.Number(-1);
  std::uint64_t failed = 0;
  int status = load.Run(1, rows.Rows(), load.Copies(), &failed);
  if (status != 0 && failed == 0 && load.Copies()) {
    // The copy failed and nothing of it stays: a row at a time finds the row.
    const std::string undo = own ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT " + savepointName;
    Command(state, handle, undo.c_str(), statement);
    if (own) Command(state, handle, "BEGIN", statement);
    ClearRecordedErrors(state);  // the copy's failure is no longer the load's outcome
    load.ForgetChanges();
    status = load.Run(1, rows.Rows(), false, &failed);
  }
  if (savepoint && PQtransactionStatus(handle) == PQTRANS_INTRANS)
    Command(state, handle, ("RELEASE SAVEPOINT " + savepointName).c_str(), statement);
  if (status == 0) {
    if (own && Command(state, handle, "COMMIT", statement) != 0) return call.Number(-1);
    SetRowCount(state, load.Changed());
    return call.Number(0);
  }
  if (own) {
    // The load's own transaction keeps the rows before the failing one.
    if (PQtransactionStatus(handle) == PQTRANS_INTRANS) {
      ResultHandle committed = Exec(handle, "COMMIT");
    } else {
      ResultHandle undone = Exec(handle, "ROLLBACK");
      if (failed > 1 && PQresultStatus(ResultHandle(Exec(handle, "BEGIN")).get()) == PGRES_COMMAND_OK) {
        Load again(state, statement, rows);
        again.PlanCopy();
        std::uint64_t stopped = 0;
        const bool kept = again.Run(1, failed - 1, again.Copies(), &stopped) == 0;
        ResultHandle ended = Exec(handle, kept ? "COMMIT" : "ROLLBACK");
      }
    }
  }
  SetFailedRow(state, failed);
  return call.Number(status);
}
