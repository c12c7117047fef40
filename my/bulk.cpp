// SQLEXECUTE with ROWS on MySQL: a plain INSERT of placemarkers into a table
// of a transactional engine goes to the server by LOAD DATA LOCAL INFILE,
// the rows written by the format's escaping into the data the connection's
// handler serves for that one statement (the server's request for the
// package's own name, and nothing else), as long as each value reads there as
// its literal does in the INSERT: text in the connection's character set,
// whole numbers into number columns, numbers without an exponent into DECIMAL
// and any number into FLOAT and DOUBLE, bytes into binary columns. LOAD DATA
// turns what an INSERT refuses (a duplicate key, a value that does not fit)
// into warnings and goes on, so a load that warns or skips a row is undone
// (to a savepoint) and its rows go the general way, which fails where a row
// at a time fails. From the first row LOAD DATA cannot carry, and for any
// other statement: an INSERT ... VALUES (...) into a transactional table
// goes as multi-row statements within max_allowed_packet, a failing one run
// again a row at a time (the engine undid it whole) to find its row; any
// other statement runs once per row.
#include "general/bulk.h"
#include "my.h"

#include "common/rxpack/bytes.h"
#include "common/rxpack/trace.h"
#include "general/package.h"
#include "general/sqltext.h"

#include <charconv>
#include <cstring>
#include <optional>

namespace {

constexpr std::size_t kBatchBytes = std::size_t{4} << 20;  // of one multi-row statement, at most
constexpr std::size_t kMostParameters = 65535;             // of one prepared statement

bool IsNameByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// An INSERT (or REPLACE) whose text ends with one VALUES list: the parts a
// multi-row statement repeats, and, when it is plain, the table and columns.
struct InsertShape {
  std::size_t tupleStart = 0, tupleEnd = 0;  // the parenthesised values, in the saved text
  bool plain = false;                        // INSERT INTO table [(columns)] VALUES (?, ...), nothing else
  std::string table;                         // as written
  std::string schemaName, tableName;         // as the server names them (quotes gone)
  std::string columns;                       // the column list as written, without parentheses; empty for none
};

// Reads a name, plain or backquoted, from text[i]; its form without quotes in *name.
bool ReadName(std::string_view text, std::size_t& i, std::string* name) {
  name->clear();
  if (i < text.size() && text[i] == '`') return ReadBackquotedName(text, i, *name) && !name->empty();
  while (i < text.size() && IsNameByte(text[i])) name->push_back(text[i++]);
  return !name->empty();
}

void SkipBlanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
}

bool ReadWord(std::string_view text, std::size_t& i, const char* word) {
  SkipBlanks(text, i);
  const std::size_t n = std::strlen(word);
  if (text.size() - i < n || CompareNoCase(text.data() + i, word, n) != 0) return false;
  if (i + n < text.size() && IsNameByte(text[i + n])) return false;
  i += n;
  return true;
}

// The shape of the statement's text, or none when it is no INSERT ... VALUES
// with a single list of values at its end. Texts with comments or quoted
// strings outside the values take the general way as any other statement.
std::optional<InsertShape> ShapeOf(std::string_view text, const std::vector<std::size_t>& placemarkers) {
  InsertShape shape;
  std::size_t i = 0;
  if (!ReadWord(text, i, "INSERT") && !ReadWord(text, i, "REPLACE")) return std::nullopt;
  const bool into = ReadWord(text, i, "INTO");
  SkipBlanks(text, i);
  const std::size_t tableStart = i;
  std::string first, second;
  if (!ReadName(text, i, &first)) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!ReadName(text, i, &second)) return std::nullopt;
    shape.schemaName = first;
    shape.tableName = second;
  } else {
    shape.tableName = first;
  }
  shape.table.assign(text.substr(tableStart, i - tableStart));
  SkipBlanks(text, i);
  if (i < text.size() && text[i] == '(') {
    const std::size_t close = text.find(')', i);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view list = text.substr(i + 1, close - i - 1);
    for (char c : list)
      if (!IsNameByte(c) && !IsAsciiSpace(c) && c != ',' && c != '`') return std::nullopt;
    shape.columns.assign(list);
    i = close + 1;
  }
  if (!ReadWord(text, i, "VALUES") && !ReadWord(text, i, "VALUE")) return std::nullopt;
  SkipBlanks(text, i);
  if (i >= text.size() || text[i] != '(') return std::nullopt;
  shape.tupleStart = i;
  // The list ends at the parenthesis that closes it; quotes and comments inside make no plain shape.
  int depth = 0;
  bool simple = true;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"' || c == '`' || c == '#' || (c == '-' && i + 1 < text.size() && text[i + 1] == '-') ||
        (c == '/' && i + 1 < text.size() && text[i + 1] == '*'))
      return std::nullopt;
    if (c == '(') ++depth;
    if (c == ')' && --depth == 0) break;
    if (c != '?' && c != ',' && c != '(' && !IsAsciiSpace(c)) simple = false;
  }
  if (i >= text.size()) return std::nullopt;
  shape.tupleEnd = i + 1;
  std::size_t rest = shape.tupleEnd;
  SkipBlanks(text, rest);
  if (rest < text.size() && text[rest] == ';') ++rest;
  SkipBlanks(text, rest);
  if (rest != text.size()) return std::nullopt;
  for (std::size_t at : placemarkers)
    if (at < shape.tupleStart || at >= shape.tupleEnd) return std::nullopt;
  shape.plain = simple && into && depth == 0;
  return shape;
}

// How a column takes the values LOAD DATA gives it as text.
enum class ColumnKind : unsigned char { kInteger, kDecimal, kFloat, kBinary, kOther };

ColumnKind KindOf(const MYSQL_FIELD& field) {
  switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG: return ColumnKind::kInteger;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return ColumnKind::kDecimal;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return ColumnKind::kFloat;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
      return field.charsetnr == 63 && !(field.flags & (ENUM_FLAG | SET_FLAG)) ? ColumnKind::kBinary
                                                                              : ColumnKind::kOther;
    default: return ColumnKind::kOther;
  }
}

// Whether LOAD DATA stores the value as the INSERT's literal stores it.
bool LoadCarries(const BindEntry* entry, ColumnKind column) {
  if (!entry || entry->kind == BindKind::kNull) return true;
  const std::string_view value(entry->buffer.get(), entry->length);
  switch (entry->kind) {
    case BindKind::kText: return column != ColumnKind::kBinary;
    case BindKind::kBlob: return column == ColumnKind::kBinary;
    case BindKind::kInteger:
      return column == ColumnKind::kInteger || column == ColumnKind::kDecimal || column == ColumnKind::kFloat;
    case BindKind::kReal:
      return column == ColumnKind::kFloat ||
             (column == ColumnKind::kDecimal && value.find_first_of("eE") == std::string_view::npos);
    case BindKind::kNull: break;
  }
  return false;
}

// A hex literal of the bytes, read back as text in the connection's
// character set: a name no quote or escape can change.
std::string TextLiteral(std::string_view bytes, const char* charset) {
  std::string out = "CONVERT(X'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out.append("' USING ").append(charset).append(")");
}

// What the package learns of the target table: whether its engine undoes a
// failed statement, and its columns, as the INSERT names them.
struct TableFacts {
  bool transactional = false;
  std::vector<ColumnKind> kinds;
  std::string columns;  // for LOAD DATA's column list
};

bool ReadFacts(MYSQL* handle, const InsertShape& shape, std::size_t values, TableFacts& facts) {
  const char* charset = mysql_character_set_name(handle);
  std::string query =
      "select e.TRANSACTIONS from information_schema.TABLES t join information_schema.ENGINES e on e.ENGINE = t.ENGINE"
      " where t.TABLE_TYPE = 'BASE TABLE' and t.TABLE_NAME = " +
      TextLiteral(shape.tableName, charset) + " and t.TABLE_SCHEMA = " +
      (shape.schemaName.empty() ? std::string("database()") : TextLiteral(shape.schemaName, charset));
  if (mysql_real_query(handle, query.data(), query.size()) != 0) return false;
  StoredResult engine(mysql_store_result(handle));
  MYSQL_ROW row = engine ? mysql_fetch_row(engine.get()) : nullptr;
  facts.transactional = row && row[0] && std::strcmp(row[0], "YES") == 0;
  query = "select " + (shape.columns.empty() ? std::string("*") : shape.columns) + " from " + shape.table + " limit 0";
  if (mysql_real_query(handle, query.data(), query.size()) != 0) return false;
  StoredResult described(mysql_store_result(handle));
  if (!described || mysql_num_fields(described.get()) < values) return false;
  const MYSQL_FIELD* fields = mysql_fetch_fields(described.get());
  facts.kinds.clear();
  facts.columns.clear();
  for (std::size_t j = 0; j < values; ++j) {
    facts.kinds.push_back(KindOf(fields[j]));
    facts.columns.append(j ? ", " : "").append(QuoteIdentifier(fields[j].org_name ? fields[j].org_name : "", '`'));
    if (!fields[j].org_name || !*fields[j].org_name) return false;
  }
  return true;
}

// The values of the rows of one multi-row statement, copied from each row's
// conversion, and the parameters that send them.
class RowBatch {
 public:
  void Clear() noexcept {
    values_.clear();
    offsets_.clear();
    bytes_.clear();
    rows_ = size_ = 0;
  }
  std::size_t Rows() const noexcept { return rows_; }
  std::size_t Bytes() const noexcept { return size_; }
  // About the bytes a row of these values adds to the statement's packet.
  std::size_t SizeOf(const BindSet& binds) const noexcept {
    std::size_t size = 0;
    for (int j = 0; j < binds.count; ++j) {
      const BindEntry& entry = binds.entries[static_cast<std::size_t>(j)];
      size += 3 + (entry.kind == BindKind::kNull ? 0 : entry.length + 9);
    }
    return size;
  }
  // Takes a copy of a row's values. Throws std::bad_alloc.
  void Append(const BindSet& binds) {
    size_ += SizeOf(binds);
    for (int j = 0; j < binds.count; ++j) {
      const BindEntry& entry = binds.entries[static_cast<std::size_t>(j)];
      values_.push_back(
          {entry.kind, entry.code, nullptr, static_cast<unsigned long>(entry.length), entry.integer, entry.real});
      offsets_.push_back(bytes_.size());
      bytes_.append(entry.buffer.get(), entry.length);
    }
    ++rows_;
  }
  // The parameters of every value taken, good until the next Append or Clear.
  std::vector<MYSQL_BIND>& Params() {
    params_.resize(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
      values_[i].bytes = bytes_.data() + offsets_[i];
      MakeParameter(values_[i], params_[i]);
    }
    return params_;
  }

 private:
  std::vector<ParameterValue> values_;
  std::vector<std::size_t> offsets_;  // of each value's bytes
  std::string bytes_;
  std::vector<MYSQL_BIND> params_;
  std::size_t rows_ = 0, size_ = 0;
};

// Whether the last failure took the transaction with it (the server ended
// it, or the connection is gone): nothing can be run again in it.
bool TransactionGone(const MyConnection& connection) { return connection.ended.has_value() || connection.lost; }

class Load : public RowsLoad {
 public:
  Load(PackageState* state, MyConnection& connection, MyStatement& statement, StemRows& rows)
      : RowsLoad(rows),
        state_(state),
        connection_(connection),
        statement_(statement),
        handle_(connection.handle.get()) {}

  void Plan() {
    // The text's placemarkers where every way of reading it finds them alike.
    if (statement_.placemarkerCount < 0) return;
    std::vector<std::size_t> placemarkers;
    FindPlacemarkers(statement_.sql.view(), BelievedRules(handle_), placemarkers);
    const std::optional<InsertShape> shape = ShapeOf(statement_.sql.view(), placemarkers);
    if (!shape) return;
    shape_ = *shape;
    perRow_ = placemarkers.size();
    TableFacts facts;
    if (!ReadFacts(handle_, shape_, placemarkers.size(), facts)) return;
    multiRow_ = facts.transactional;
    load_ = facts.transactional && shape_.plain;
    facts_ = std::move(facts);
  }
  bool Loads() const { return load_; }

  // Runs the rows from first on. 0, or the failure's status with its row in
  // *failed (0 for a load that has to be undone).
  int Run(std::uint64_t first, bool load, std::uint64_t* failed) {
    *failed = 0;
    std::uint64_t r = first;
    if (load)
      if (int status = LoadRows(r, failed)) return status;
    while (r <= rows_.Rows()) {
      if (int status = multiRow_ ? MultiRow(r, failed) : OneRow(r, failed)) return status;
    }
    return 0;
  }

 private:
  int Convert(std::uint64_t r) {
    std::span<const std::string_view> strings;
    if (int status = rows_.Row(state_, r, strings)) return status;
    return BindStrings(state_, connection_, statement_, strings);
  }

  bool Carries() const {
    const std::vector<BindEntry>& entries = statement_.binds.entries;
    for (std::size_t j = 0; j < facts_.kinds.size(); ++j)
      if (!LoadCarries(j < entries.size() ? &entries[j] : nullptr, facts_.kinds[j])) return false;
    return true;
  }

  void AppendRow() {
    const std::vector<BindEntry>& entries = statement_.binds.entries;
    for (std::size_t j = 0; j < facts_.kinds.size(); ++j) {
      if (j) data_.push_back('\t');
      const BindEntry* entry = j < entries.size() ? &entries[j] : nullptr;
      if (!entry || entry->kind == BindKind::kNull) {
        data_.append("\\N");
        continue;
      }
      // The format's escapes: a NUL byte as \0, so that no value is cut at one.
      static constexpr std::string_view kEscaped("\\\t\n\0", 4);
      AppendEscaped(data_, std::string_view(entry->buffer.get(), entry->length), kEscaped, "\\tn0");
    }
    data_.push_back('\n');
  }

  // LOAD DATA of rows from r on, up to the last or the first row it cannot
  // carry (r is then that row). 0, or a status: with *failed 0 the load is
  // to be undone.
  int LoadRows(std::uint64_t& r, std::uint64_t* failed) {
    int converted = Convert(r);
    if (converted != 0) {
      *failed = r;
      return converted;
    }
    if (!Carries()) return 0;
    const std::string dataName = PackageObjectName("rows", '-');  // the name LOAD DATA gives the data it asks for
    const std::string text = "LOAD DATA LOCAL INFILE '" + dataName + "' INTO TABLE " + shape_.table +
                             " CHARACTER SET " + mysql_character_set_name(handle_) +
                             " FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' (" +
                             facts_.columns + ")";
    TraceInternal(state_, "LoadRows", "%s", text.c_str());
    bool ended = false;  // the data has no more rows
    std::size_t offset = 0;
    auto reader = [&](char* buffer, unsigned size, std::string& error) -> int {
      try {
        // What the last read left over moves to the front: the data holds
        // little more than one read's worth.
        if (offset != 0) {
          data_.erase(0, offset);
          offset = 0;
        }
        while (data_.size() < size && !ended) {
          AppendRow();
          if (++r > rows_.Rows() || (converted = Convert(r)) != 0 || !Carries()) ended = true;
        }
      } catch (...) {
        error = "out of memory";
        return -1;
      }
      const std::size_t n = std::min<std::size_t>(size, data_.size());
      std::memcpy(buffer, data_.data(), n);
      offset = n;
      return static_cast<int>(n);
    };
    int sent = 0;
    try {
      LocalInfileGrant grant(connection_.infile, dataName, reader);
      sent = SendText(state_, connection_, &statement_, text);
    } catch (...) {
      data_.clear();
      throw;
    }
    data_.clear();
    if (sent != 0) return -1;  // undone with the rest; the general way names the row
    unsigned long long records = 0, deleted = 0, skipped = 0, warnings = 0;
    if (const char* info = mysql_info(handle_))
      std::sscanf(info, "Records: %llu Deleted: %llu Skipped: %llu Warnings: %llu", &records, &deleted, &skipped,
                  &warnings);
    if (skipped != 0 || mysql_warning_count(handle_) != 0) return -1;
    changed_ += mysql_affected_rows(handle_);
    if (converted != 0) *failed = r;
    return converted;
  }

  // One multi-row statement of the rows from r on, as many as fit: the text
  // with its list of values repeated, prepared on the server once for each
  // number of rows, the rows' values its parameters. 0, or the failure's
  // status with its row in *failed.
  int MultiRow(std::uint64_t& r, std::uint64_t* failed) {
    const std::uint64_t first = r;
    const std::size_t limit = std::min<std::size_t>(kBatchBytes, MaxPacket() / 2);
    batch_.Clear();
    int stopped = 0;
    for (; r <= rows_.Rows(); ++r) {
      if ((stopped = Convert(r)) != 0) break;
      const std::size_t bytes = batch_.SizeOf(statement_.binds);
      if (r > first && (batch_.Bytes() + bytes > limit || (batch_.Rows() + 1) * perRow_ > kMostParameters)) break;
      batch_.Append(statement_.binds);
    }
    if (r == first) {
      *failed = r;
      return stopped;
    }
    if (RunBatch() != 0) {
      if (TransactionGone(connection_)) {
        *failed = first;
        return -1;
      }
      // The engine undid the statement whole: a row at a time names the row,
      // and the statement's failure is not the load's outcome.
      ClearRecordedErrors(state_);
      for (std::uint64_t k = first; k < r;)
        if (int status = OneRow(k, failed)) return status;
      if (stopped) *failed = r;
      return stopped;
    }
    changed_ += batchChanged_;
    if (stopped) *failed = r;
    return stopped;
  }

  // Runs the batch's rows as one statement. 0, or -1 after StatementFailed.
  int RunBatch() {
    if (int status = StartStatement(state_, connection_, &statement_)) return status;
    const std::size_t rows = batch_.Rows();
    if (!batchStatement_ || batchRows_ != rows) {
      const std::string_view text = statement_.sql.view();
      const std::string_view tuple = text.substr(shape_.tupleStart, shape_.tupleEnd - shape_.tupleStart);
      std::string multi(text.substr(0, shape_.tupleStart));
      for (std::size_t k = 0; k < rows; ++k) multi.append(k ? "," : "").append(tuple);
      multi.append(text.substr(shape_.tupleEnd));
      batchStatement_.reset(mysql_stmt_init(handle_));
      if (!batchStatement_) throw std::bad_alloc();
      batchRows_ = 0;
      TraceInternal(state_, "PrepareRows", "%p,%llu", static_cast<void*>(&statement_),
                    static_cast<unsigned long long>(rows));
      if (mysql_stmt_prepare(batchStatement_.get(), multi.data(), multi.size()) != 0)
        return StatementFailed(state_, connection_, &statement_, batchStatement_.get());
      batchRows_ = rows;
    }
    MYSQL_STMT* prepared = batchStatement_.get();
    mysql_stmt_bind_param(prepared, batch_.Params().data());
    if (mysql_stmt_execute(prepared) != 0) return StatementFailed(state_, connection_, &statement_, prepared);
    batchChanged_ = mysql_stmt_affected_rows(prepared);
    return 0;
  }

  // The statement for row r alone; r moves past it.
  int OneRow(std::uint64_t& r, std::uint64_t* failed) {
    const std::uint64_t row = r++;
    int status = Convert(row);
    if (status == 0) status = ExecuteStatement(state_, connection_, statement_);
    if (status != 0) {
      *failed = row;
      return status;
    }
    changed_ += statement_.changedRows;
    statement_.DropResult();
    return 0;
  }

  std::uint64_t MaxPacket() {
    std::uint64_t limit = std::uint64_t{1} << 20;  // the server's least, should it not say
    ServerPacketLimit(state_, connection_, limit);
    return limit;
  }

  PackageState* state_;
  MyConnection& connection_;
  MyStatement& statement_;
  MYSQL* handle_;
  InsertShape shape_;
  TableFacts facts_;
  bool load_ = false;
  bool multiRow_ = false;
  std::string data_;
  RowBatch batch_;
  std::size_t perRow_ = 0;  // the placemarkers of a row
  ServerStatement batchStatement_;
  std::size_t batchRows_ = 0;  // the rows batchStatement_ takes
  std::uint64_t batchChanged_ = 0;
};

}  // namespace

APIRET RunRows(const SqlCall& call, MyStatement& statement, MyConnection& connection) {
  PackageState* state = call.state;
  StemRows rows;
  if (APIRET ended = 0; !StartRows(call, rows, ended)) return ended;
  MYSQL* handle = connection.handle.get();
  // The server's autocommit as AUTOCOMMIT says, before the load looks at it.
  if (int status = StartStatement(state, connection, &statement)) return call.Number(status);
  std::size_t expected = 0;
  if (int status = PlacemarkerCount(state, connection, statement, &expected)) return call.Number(status);
  if (rows.Columns() != expected)
    return call.Number(SetIntError(state, kMySource, __LINE__, errors::kBindVariableCount,
                                   static_cast<int>(rows.Columns()), static_cast<int>(expected)));
  statement.DropResult();
  if (rows.Rows() == 0) {
    SetRowCount(state, 0);
    return call.Number(0);
  }
  // With the server committing each statement, the load has a transaction of its own.
  const bool own =
      (handle->server_status & SERVER_STATUS_AUTOCOMMIT) && !(handle->server_status & SERVER_STATUS_IN_TRANS);
  if (own && SendText(state, connection, &statement, "START TRANSACTION") != 0) return call.Number(-1);
  Load load(state, connection, statement, rows);
  load.Plan();
  const std::string savepoint = PackageObjectName("rows");
  if (load.Loads() && SendText(state, connection, &statement, "SAVEPOINT " + savepoint) != 0) return call.Number(-1);
  std::uint64_t failed = 0;
  int status = load.Run(1, load.Loads(), &failed);
  if (status != 0 && failed == 0 && load.Loads()) {
    // LOAD DATA did not store what the INSERT would: undone, the rows go the
    // general way, and what LOAD DATA said is no longer the load's outcome.
    if (SendText(state, connection, &statement, "ROLLBACK TO SAVEPOINT " + savepoint) != 0) return call.Number(-1);
    ClearRecordedErrors(state);
    load.ForgetChanges();
    status = load.Run(1, false, &failed);
  }
  if (failed) SetFailedRow(state, failed);
  // The rows before a failing one stay as a row at a time leaves them.
  const bool committed = own || Data(state).autoCommit == 1;
  if (status != 0) {
    if (committed && !TransactionGone(connection)) SendText(state, connection, &statement, "COMMIT");
    return call.Number(status);
  }
  if (committed && SendText(state, connection, &statement, "COMMIT") != 0 && own) return call.Number(-1);
  SetRowCount(state, load.Changed());
  return call.Number(0);
}
