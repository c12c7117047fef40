// Cursors that stream: SQLOPEN of a query takes its result unbuffered
// (mysql_use_result) and reads rows ahead up to a small budget; a result that
// ends within it is held whole, as a stored one would be, and its count is
// known at once. The rows of a larger one come from the server as SQLFETCH
// asks for them. The connection cannot run anything else while rows of such
// a result wait on it, so before another statement is sent on it (a commit,
// a database selected, the connection closed) the rest of the rows are read
// into the client, and the cursor delivers them from there.
#include "my.h"

#include "common/rxpack/trace.h"

#include <cstring>

namespace {

// What SQLOPEN reads ahead, at most: the rows of a result that fits are
// counted at once, and a larger result holds no more than this on the client.
constexpr std::size_t kReadAheadBytes = std::size_t{1} << 20;
constexpr std::size_t kReadAheadRows = 10000;
// Held rows that have been delivered give back their room when it is this large.
constexpr std::size_t kKeptHeldCapacity = std::size_t{4} << 20;

bool IsWordByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

// Marks the end of the stream: the connection is free again.
void EndStream(MyStatement& statement) noexcept {
  if (statement.streamingFrom) statement.streamingFrom->streaming = nullptr;
  statement.streamingFrom = nullptr;
}

// Reads the rest of the statement's rows into its held rows. A failure is
// kept for the fetch that reaches it.
void DrainStream(PackageState* state, MyStatement& statement) {
  MYSQL* handle = statement.streamingFrom->handle.get();
  TraceInternal(state, "DrainStream", "%p", static_cast<void*>(&statement));
  HeldRows& held = statement.held;
  if (held.next == held.rows) held.Clear();
  Waiting(*statement.streamingFrom, [&] {
    while (MYSQL_ROW row = mysql_fetch_row(statement.result.get()))
      held.Append(row, mysql_fetch_lengths(statement.result.get()));
    return 0;
  });
  if (mysql_errno(handle) != 0) {
    StreamFailure& failure = statement.streamFailure;
    failure.failed = true;
    failure.number = mysql_errno(handle);
    failure.sqlstate = mysql_sqlstate(handle);
    failure.message = mysql_error(handle);
  }
  EndStream(statement);
}

}  // namespace

void HeldRows::Append(MYSQL_ROW row, const unsigned long* lengths) {
  for (std::size_t i = 0; i < columns; ++i) {
    if (row[i]) bytes.append(row[i], lengths[i]);
    ends.push_back(bytes.size() | (row[i] ? 0 : kNull));
  }
  ++rows;
}

void HeldRows::Clear() noexcept {
  if (bytes.capacity() > kKeptHeldCapacity) std::string().swap(bytes);
  if (ends.capacity() * sizeof(std::uint64_t) > kKeptHeldCapacity) std::vector<std::uint64_t>().swap(ends);
  bytes.clear();
  ends.clear();
  rows = next = 0;
}

bool StreamsRows(std::string_view text) noexcept {
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == '(' || (text[i] != '\0' && std::strchr(" \t\n\r\f\v", text[i])))) ++i;
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("#") ||
        (rest.starts_with("--") && (rest.size() == 2 || static_cast<unsigned char>(rest[2]) <= ' '))) {
      i = EndOfLine(text, i);
    } else if (rest.starts_with("/*") && !rest.starts_with("/*!") && !rest.starts_with("/*M!")) {
      const std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return false;
      i = end + 2;
    } else {
      break;
    }
  }
  std::size_t end = i;
  while (end < text.size() && IsWordByte(text[end])) ++end;
  const std::string_view word = text.substr(i, end - i);
  for (const char* keyword : {"SELECT", "WITH", "VALUES", "TABLE"})
    if (word.size() == std::strlen(keyword) && CompareNoCase(word.data(), keyword, word.size()) == 0) return true;
  return false;
}

int StartStream(PackageState* state, MyConnection& connection, MyStatement& statement, bool* laterFailed) {
  MYSQL* handle = connection.handle.get();
  MYSQL_RES* result = statement.result.get();
  HeldRows& held = statement.held;
  held.Clear();
  held.columns = mysql_num_fields(result);
  statement.streamed = true;
  while (held.bytes.size() < kReadAheadBytes && held.rows < kReadAheadRows) {
    MYSQL_ROW row = Waiting(connection, [&] { return mysql_fetch_row(result); });
    if (!row) {
      if (mysql_errno(handle) != 0) {
        // The result is lost, as a stored one that did not arrive whole.
        StatementFailed(state, connection, &statement);
        statement.DropResult();
        return -1;
      }
      return FinishResults(state, connection, statement, laterFailed);
    }
    held.Append(row, mysql_fetch_lengths(result));
  }
  connection.streaming = &statement;
  statement.streamingFrom = &connection;
  return 0;
}

void FreeConnection(PackageState* state, MYSQL* handle) {
  DbEnvironment* env = Data(state).environment.get();
  if (!env) return;
  ForEachConnection(*env, [&](DbConnection& record) {
    MyConnection& connection = *My(&record);
    if (connection.streaming && connection.handle.get() == handle) DrainStream(state, *connection.streaming);
  });
}

void FreeConnection(PackageState* state, MyConnection& connection) {
  if (connection.streaming) DrainStream(state, *connection.streaming);
}

namespace {

// Delivers the next held row. 0, or -16 when a variable cannot be set.
[[gnu::noinline]] int DeliverHeldRow(PackageState* state, MyStatement& statement, std::uint64_t n) {
  HeldRows& held = statement.held;
  const std::size_t first = held.next * held.columns;
  const std::string& nullText = Data(state).nullStringOut;
  const bool delivered = DeliverRow(state, statement.names, n, [&](std::size_t i) {
    const std::uint64_t end = held.ends[first + i];
    if (end & HeldRows::kNull) return std::string_view(nullText);
    const std::uint64_t start = first + i == 0 ? 0 : held.ends[first + i - 1] & ~HeldRows::kNull;
    return std::string_view(held.bytes.data() + start, end - start);
  });
  ++held.next;
  if (!delivered) return SetIntError(state, kMySource, __LINE__, errors::kCannotSetVariable);
  return 0;
}

// The end of the held rows: a failure kept for this fetch, or the end of the result.
[[gnu::noinline]] int EndOfHeldRows(PackageState* state, MyStatement& statement) {
  statement.held.Clear();
  if (!statement.streamFailure.failed) return 1;
  const StreamFailure failure = std::move(statement.streamFailure);
  statement.streamFailure = {};
  SetSQLCA(state, -1, failure.sqlstate, failure.message, statement.sql.view(), static_cast<long>(failure.number));
  return -1;
}

}  // namespace

int FetchStreamedRow(PackageState* state, MyStatement& statement, std::uint64_t n) {
  TraceInternal(state, "FetchRow", "%p,%s,%llu", static_cast<void*>(&statement), statement.names.stem().c_str(),
                static_cast<unsigned long long>(n));
  HeldRows& held = statement.held;
  if (held.next < held.rows) return DeliverHeldRow(state, statement, n);
  if (!statement.streamingFrom) return EndOfHeldRows(state, statement);
  if (held.rows) held.Clear();  // the rows read ahead are delivered
  MYSQL_RES* result = statement.result.get();
  MYSQL_ROW row = Waiting(*statement.streamingFrom, [&] { return mysql_fetch_row(result); });
  if (!row) {
    MyConnection& connection = *statement.streamingFrom;
    EndStream(statement);
    if (mysql_errno(connection.handle.get()) != 0) return StatementFailed(state, connection, &statement);
    return FinishResults(state, connection, statement, nullptr) != 0 ? -1 : 1;
  }
  const unsigned long* lengths = mysql_fetch_lengths(result);
  if (!DeliverRow(state, statement.names, n, [&](std::size_t i) { return ColumnValue(state, row, lengths, i); }))
    return SetIntError(state, kMySource, __LINE__, errors::kCannotSetVariable);
  return 0;
}
