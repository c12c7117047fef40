// Bind values: a statement given values runs prepared on the server, the
// values sent as its parameters, so no byte of theirs is ever read as SQL,
// whatever the session's character set or SQL mode. Text goes as a string the
// server reads in the connection's character set, bytes as a blob, a number
// as a number of the kind its literal would be (an integer, a decimal with
// every digit it was given, or a double when it has an exponent). The rows of
// such a statement are read as the text protocol gives them and held on the
// client, so they arrive exactly as those of any other statement.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/package.h"
#include "general/sqltext.h"

#include <mysqld_error.h>

#include <climits>
#include <cstring>
#include <type_traits>

namespace {

// The room first given to a column's value of a row that is read as text; a
// longer value is read again whole.
constexpr unsigned long kColumnRoom = 64;

// The blob type of a datatype code; MYSQL_TYPE_BLOB for any other.
enum_field_types BlobType(int code) {
  switch (code) {
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB: return static_cast<enum_field_types>(code);
    default: return MYSQL_TYPE_BLOB;
  }
}

// A number without an exponent is the decimal its literal would be, unless it
// has more digits than a decimal holds.
bool ReadsAsDecimal(std::string_view text) {
  constexpr std::size_t kDecimalDigits = 65;
  std::size_t digits = 0;
  for (char c : text) {
    if (c == 'e' || c == 'E') return false;
    if (c >= '0' && c <= '9') ++digits;
  }
  return digits <= kDecimalDigits;
}

// The bytes a length-encoded string of n bytes takes in a packet.
std::uint64_t EncodedLength(std::uint64_t n) {
  if (n < 251) return 1 + n;
  if (n < (1u << 16)) return 3 + n;
  if (n < (1u << 24)) return 4 + n;
  return 9 + n;
}

// The statement's converted values as its parameters, which point into the
// bind entries (and at a 32-bit copy of a small integer), bound again only
// when a value's type or place changed. The size of the execute packet they
// make.
std::uint64_t MakeParameters(MyStatement& statement) {
  static_assert(std::is_same_v<std::size_t, unsigned long>, "a bind entry's length is read where it stands");
  const std::size_t count = static_cast<std::size_t>(statement.binds.count);
  ParameterSet& set = statement.parameters;
  if (set.params.size() != count) {
    set.params.assign(count, MYSQL_BIND{});
    set.narrow.assign(count, 0);
    set.bound = false;
  }
  // command, statement id, flags, iteration count, the NULL bitmap, the types
  std::uint64_t size = 10 + (count + 7) / 8 + 1 + 2 * count;
  for (std::size_t i = 0; i < count; ++i) {
    BindEntry& entry = statement.binds.entries[i];
    enum_field_types type = MYSQL_TYPE_NULL;
    void* place = nullptr;
    switch (entry.kind) {
      case BindKind::kNull: break;
      case BindKind::kInteger:
        if (entry.integer >= INT_MIN && entry.integer <= INT_MAX) {
          set.narrow[i] = static_cast<std::int32_t>(entry.integer);
          type = MYSQL_TYPE_LONG;
          place = &set.narrow[i];
          size += 4;
        } else {
          type = MYSQL_TYPE_LONGLONG;
          place = &entry.integer;
          size += 8;
        }
        break;
      case BindKind::kReal:
        if (!ReadsAsDecimal({entry.buffer.get(), entry.length})) {
          type = MYSQL_TYPE_DOUBLE;
          place = &entry.real;
          size += 8;
          break;
        }
        type = MYSQL_TYPE_NEWDECIMAL;
        [[fallthrough]];
      case BindKind::kText:
      case BindKind::kBlob:
        if (entry.kind == BindKind::kText) type = MYSQL_TYPE_VAR_STRING;
        if (entry.kind == BindKind::kBlob) type = BlobType(entry.code);
        place = entry.buffer.get();
        size += EncodedLength(entry.length);
        break;
    }
    MYSQL_BIND& param = set.params[i];
    if (param.buffer_type != type || param.buffer != place) {
      param.buffer_type = type;
      param.buffer = place;
      param.length = &entry.length;  // read as each run is sent
      set.bound = false;
    }
  }
  return size;
}

}  // namespace

std::uint64_t MakeParameter(ParameterValue& value, MYSQL_BIND& param) {
  param = MYSQL_BIND{};
  switch (value.kind) {
    case BindKind::kNull: param.buffer_type = MYSQL_TYPE_NULL; return 0;
    case BindKind::kInteger:
      if (value.integer >= INT_MIN && value.integer <= INT_MAX) {
        value.narrow = static_cast<std::int32_t>(value.integer);
        param.buffer_type = MYSQL_TYPE_LONG;
        param.buffer = &value.narrow;
        return 4;
      }
      param.buffer_type = MYSQL_TYPE_LONGLONG;
      param.buffer = &value.integer;
      return 8;
    case BindKind::kReal:
      if (!ReadsAsDecimal({value.bytes, value.length})) {
        param.buffer_type = MYSQL_TYPE_DOUBLE;
        param.buffer = &value.real;
        return 8;
      }
      param.buffer_type = MYSQL_TYPE_NEWDECIMAL;
      break;
    case BindKind::kText: param.buffer_type = MYSQL_TYPE_VAR_STRING; break;
    case BindKind::kBlob: param.buffer_type = BlobType(value.code); break;
  }
  param.buffer = const_cast<char*>(value.bytes);
  param.buffer_length = value.length;
  param.length = &value.length;  // read as each run is sent
  return EncodedLength(value.length);
}

int ServerPacketLimit(PackageState* state, MyConnection& connection, std::uint64_t& out) {
  if (connection.packetLimit == 0) {
    static constexpr std::string_view kAsk = "SELECT @@max_allowed_packet";
    MYSQL* handle = connection.handle.get();
    if (mysql_real_query(handle, kAsk.data(), kAsk.size()) != 0) return StatementFailed(state, connection, nullptr);
    StoredResult result(mysql_store_result(handle));
    MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr;
    if (!row || !row[0]) return StatementFailed(state, connection, nullptr);
    connection.packetLimit = std::strtoull(row[0], nullptr, 10);
  }
  out = connection.packetLimit;
  return 0;
}

namespace {

// Reads the rows of the prepared statement's stored result, each column as
// the text the text protocol gives, into the statement's held rows.
// Throws std::bad_alloc.
void HoldPreparedRows(MYSQL_STMT* prepared, MyStatement& statement) {
  const unsigned count = mysql_stmt_field_count(prepared);
  std::vector<MYSQL_BIND> columns(count, MYSQL_BIND{});
  std::vector<std::string> room(count);
  std::vector<unsigned long> lengths(count);
  std::vector<my_bool> nulls(count), truncated(count);
  for (unsigned i = 0; i < count; ++i) {
    room[i].resize(std::max<unsigned long>(prepared->fields[i].max_length, kColumnRoom));
    MYSQL_BIND& column = columns[i];
    column.buffer_type = MYSQL_TYPE_STRING;
    column.buffer = room[i].data();
    column.buffer_length = static_cast<unsigned long>(room[i].size());
    column.length = &lengths[i];
    column.is_null = &nulls[i];
    column.error = &truncated[i];
  }
  mysql_stmt_bind_result(prepared, columns.data());
  HeldRows& held = statement.held;
  held.Clear();
  held.columns = count;
  std::vector<char*> row(count);
  for (;;) {
    const int fetched = mysql_stmt_fetch(prepared);
    if (fetched == MYSQL_NO_DATA || fetched == 1) break;
    for (unsigned i = 0; i < count; ++i) {
      if (!nulls[i] && lengths[i] > room[i].size()) {
        // Longer than the room it had: read that value again whole.
        std::string whole(lengths[i], '\0');
        MYSQL_BIND again = columns[i];
        again.buffer = whole.data();
        again.buffer_length = lengths[i];
        mysql_stmt_fetch_column(prepared, &again, i, 0);
        room[i] = std::move(whole);
        columns[i].buffer = room[i].data();
        columns[i].buffer_length = static_cast<unsigned long>(room[i].size());
        mysql_stmt_bind_result(prepared, columns.data());
      }
      row[i] = nulls[i] ? nullptr : room[i].data();
    }
    held.Append(row.data(), lengths.data());
  }
  statement.streamed = true;  // delivered from the held rows
}

// Reads off the results after the first (a procedure's) and drops them. 0,
// or -1 after StatementFailed.
int DropOtherResults(PackageState* state, MyConnection& connection, MyStatement& statement) {
  MYSQL_STMT* prepared = statement.prepared.get();
  while (mysql_stmt_more_results(prepared)) {
    const int next = mysql_stmt_next_result(prepared);
    if (next < 0) break;
    if (next > 0) return StatementFailed(state, connection, &statement, prepared);
    if (mysql_stmt_field_count(prepared) != 0 && mysql_stmt_store_result(prepared) != 0)
      return StatementFailed(state, connection, &statement, prepared);
    mysql_stmt_free_result(prepared);
  }
  return 0;
}

// True when the statement's text as it stands is prepared on the connection.
bool PreparedHere(const MyConnection& connection, const MyStatement& statement) {
  return statement.prepared && statement.preparedOn == &connection &&
         statement.preparedVersion == statement.textVersion;
}

// Prepares the statement's text on the connection's server, unless it is
// prepared there already. 0, or -1 after StatementFailed.
int PrepareOnServer(PackageState* state, MyConnection& connection, MyStatement& statement) {
  if (PreparedHere(connection, statement)) return 0;
  const std::string_view text = statement.sql.view();
  if (statement.prepared && statement.preparedOn == &connection && statement.preparedText == text) {
    statement.preparedVersion = statement.textVersion;  // the same text saved again
    return 0;
  }
  ClosePrepared(state, statement);
  ServerStatement prepared(mysql_stmt_init(connection.handle.get()));
  if (!prepared) throw std::bad_alloc();
  my_bool longest = 1;  // the stored rows' longest values size the room to read them
  mysql_stmt_attr_set(prepared.get(), STMT_ATTR_UPDATE_MAX_LENGTH, &longest);
  TraceInternal(state, "PrepareOnServer", "%p,%p", static_cast<void*>(&statement), static_cast<void*>(&connection));
  if (mysql_stmt_prepare(prepared.get(), text.data(), text.size()) != 0)
    return StatementFailed(state, connection, &statement, prepared.get());
  statement.prepared = std::move(prepared);
  statement.parameters.bound = false;
  statement.preparedOn = &connection;
  statement.preparedText.assign(text);
  statement.preparedVersion = statement.textVersion;
  return 0;
}

}  // namespace

// Read here when every way of reading the text (every character set, SQL
// mode and way of quoting) finds as many; otherwise the server is asked.
int PlacemarkerCount(PackageState* state, MyConnection& connection, MyStatement& statement, std::size_t* count) {
  if (statement.placemarkerCount == -1) {
    std::vector<std::size_t> found;
    LexRules rules = BelievedRules(connection.handle.get());
    long agreed = -1;
    std::vector<const MultibyteSet*> sets{nullptr};
    for (const MultibyteSet& set : MultibyteSets()) sets.push_back(&set);
    for (const MultibyteSet* set : sets)
      for (bool escapes : {true, false})
        for (bool ansi : {false, true}) {
          rules.charset = set;
          rules.backslashEscapes = escapes;
          rules.ansiQuotes = ansi;
          FindPlacemarkers(statement.sql.view(), rules, found);
          if (agreed == -1) agreed = static_cast<long>(found.size());
          if (agreed != static_cast<long>(found.size())) agreed = -2;
        }
    statement.placemarkerCount = agreed < 0 ? -2 : static_cast<int>(agreed);
  }
  if (statement.placemarkerCount >= 0) {
    *count = static_cast<std::size_t>(statement.placemarkerCount);
    return 0;
  }
  if (int status = StartStatement(state, connection, &statement)) return status;
  if (int status = PrepareOnServer(state, connection, statement)) {
    // A text the server cannot prepare is run as it is, for the server to refuse.
    *count = 0;
    return status == -1 ? 0 : status;
  }
  *count = mysql_stmt_param_count(statement.prepared.get());
  return 0;
}

void SaveText(PackageState* state, MyStatement& statement, std::string_view text) {
  SaveSqlStatement(state, statement.sql, text.data(), text.size());
  statement.withValues = false;
  statement.placemarkerCount = -1;
  ++statement.textVersion;
  statement.binds.count = 0;  // a new text starts without bind values
}

namespace {

// The values converted for the statement against the placemarkers of its
// text: with values, the server's, for which the text is prepared; without,
// as PlacemarkerCount finds them. 0, or a negative status.
int MatchPlacemarkers(PackageState* state, MyConnection& connection, MyStatement& statement) {
  BindSet& binds = statement.binds;
  std::size_t expected = 0;
  statement.withValues = false;
  if (binds.count == 0) {
    if (int failed = PlacemarkerCount(state, connection, statement, &expected)) return failed;
  } else {
    if (!PreparedHere(connection, statement)) {
      if (int failed = StartStatement(state, connection, &statement)) return failed;
      if (int failed = PrepareOnServer(state, connection, statement)) return failed;
    }
    expected = mysql_stmt_param_count(statement.prepared.get());
  }
  if (static_cast<std::size_t>(binds.count) != expected) {
    // Values that do not fit the text are no count for the next run to meet.
    const int converted = binds.count;
    binds.count = 0;
    return SetIntError(state, kMySource, __LINE__, errors::kBindVariableCount, converted, static_cast<int>(expected));
  }
  statement.withValues = expected != 0;
  return 0;
}

}  // namespace

int BindStatement(PackageState* state, MyConnection& connection, MyStatement& statement, ULONG count,
                  const RXSTRING* args) {
  BindSet& binds = statement.binds;
  if (count != 0)
    if (int status = RefuseNamedPlacemarkers(state)) return status;
  BindTarget target{&statement, statement.connection, nullptr, nullptr};
  if (int status = ConvertBindValues(state, binds, target, count, args)) {
    ReleaseArgumentList(state, binds.arguments);
    statement.withValues = false;  // the entries may hold part of the failed values
    return status;
  }
  return MatchPlacemarkers(state, connection, statement);
}

int BindStrings(PackageState* state, MyConnection& connection, MyStatement& statement,
                std::span<const std::string_view> strings) {
  BindTarget target{&statement, statement.connection, nullptr, nullptr};
  if (int status = ConvertBindStrings(state, statement.binds, target, strings)) {
    statement.withValues = false;  // the entries may hold part of the failed values
    return status;
  }
  return MatchPlacemarkers(state, connection, statement);
}

int ExecutePrepared(PackageState* state, MyConnection& connection, MyStatement& statement, bool* laterFailed) {
  if (int status = StartStatement(state, connection, &statement)) return status;
  // The text may have been prepared on another connection since.
  if (!PreparedHere(connection, statement))
    if (int status = PrepareOnServer(state, connection, statement)) return status;
  MYSQL_STMT* prepared = statement.prepared.get();
  const std::uint64_t size = MakeParameters(statement);
  std::uint64_t limit = 0;
  if (int status = ServerPacketLimit(state, connection, limit)) return status;
  if (size > limit) {
    // Sent, it would cost the connection: the server closes one whose packet
    // is too large.
    return RecordDbError(state, {__LINE__, &statement, connection.handle.get()}, "54000",
                         FormatText("the statement with its bind values takes %llu bytes, more than the server's "
                                    "max_allowed_packet of %llu bytes",
                                    static_cast<unsigned long long>(size), static_cast<unsigned long long>(limit)),
                         statement.sql.view(), ER_NET_PACKET_TOO_LARGE);
  }
  ParameterSet& set = statement.parameters;
  if (!set.bound || set.boundTo != prepared) {
    mysql_stmt_bind_param(prepared, set.params.data());
    set.bound = true;
    set.boundTo = prepared;
  }
  TraceInternal(state, "ExecutePrepared", "%p,%d,%llu", static_cast<void*>(&statement), statement.binds.count,
                static_cast<unsigned long long>(size));
  if (mysql_stmt_execute(prepared) != 0) return StatementFailed(state, connection, &statement, prepared);
  if (mysql_stmt_field_count(prepared) == 0) {
    statement.HoldResult(nullptr);
    const my_ulonglong rows = mysql_stmt_affected_rows(prepared);
    statement.changedRows = rows == static_cast<my_ulonglong>(-1) ? 0 : rows;
  } else {
    MYSQL_RES* columns = mysql_stmt_result_metadata(prepared);
    if (mysql_stmt_store_result(prepared) != 0) {
      mysql_free_result(columns);
      return StatementFailed(state, connection, &statement, prepared);
    }
    statement.HoldResult(columns);
    statement.changedRows = 0;
    HoldPreparedRows(prepared, statement);
    mysql_stmt_free_result(prepared);
  }
  if (DropOtherResults(state, connection, statement) == 0) return 0;
  if (!laterFailed) return -1;
  *laterFailed = true;
  return 0;
}

void ClosePrepared(PackageState* state, MyStatement& statement) {
  if (!statement.prepared) return;
  // Closing sends a command on the connection, which must be free for it.
  if (statement.preparedOn) FreeConnection(state, const_cast<MyConnection&>(*statement.preparedOn));
  statement.prepared.reset();
  statement.preparedOn = nullptr;
  statement.preparedText.clear();
}

void ForgetPreparedOn(PackageState* state, const MyConnection& connection) noexcept {
  DbEnvironment* env = Data(state).environment.get();
  if (!env) return;
  auto forget = [&](DbStatement* record) {
    auto* statement = static_cast<MyStatement*>(record);
    if (!statement || statement->preparedOn != &connection) return;
    statement->prepared.reset();
    statement->preparedOn = nullptr;
    statement->preparedText.clear();
  };
  for (unsigned bucket = 0; bucket < kStatementBuckets; ++bucket)
    for (RegistryNode* node = RegistryFirst(bucket, env->statements); node; node = RegistryNext(node))
      forget(static_cast<DbStatement*>(node));
  ForEachConnection(*env, [&](DbConnection& other) { forget(other.defaultStatement.get()); });
}
