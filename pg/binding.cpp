// Bind values: the $n placemarkers of a statement text get the converted
// values as parameters of the extended protocol. A value that reads as its
// datatype goes with the server type the datatype names: a whole number in
// any form REXX writes one as an integer, a boolean word as a boolean, bytea
// in the binary format. Text values (TEXT, VARCHAR, CHAR, UNKNOWN) and values
// that do not read as their datatype go untyped, in the text format, so that
// the server reads each as it reads a quoted literal where it stands: a date
// for a timestamptz column, ' 5' for an integer one. A NUL byte, which the
// text format would cut a value at, goes as text in the binary format for the
// server to refuse with its own message.
#include "pg.h"

#include "common/rxpack/trace.h"
#include "general/package.h"
#include "general/sqltext.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <limits>

namespace {

// The protocol counts a statement's parameters in 16 bits.
constexpr std::size_t kMaxParameters = 65535;
// A value longer than the protocol's 32-bit lengths: refused as too long.
constexpr std::size_t kMaxValueLength = INT_MAX;

int RefuseLength(PackageState* state, const void* statement) {
  return SetDbErrorText(state, "54000", "bind value is longer than the server takes",
                        static_cast<const PgStatement*>(statement));
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A whole number in any form REXX writes one, within 64 bits: blanks around
// it and after its sign, digits with a point, an exponent (" 5", "1.0",
// "-1.09951163E+12").
bool ReadWholeNumber(std::string_view text, std::int64_t& out) {
  constexpr std::size_t kMaxDigits = 19;
  std::size_t i = 0, n = text.size();
  while (i < n && Blank(text[i])) ++i;
  while (n > i && Blank(text[n - 1])) --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i++] == '-';
    while (i < n && Blank(text[i])) ++i;
  }
  std::string digits;  // the significant digits: the value is digits * 10^scale
  long scale = 0;
  std::size_t mantissa = 0;
  auto digit = [&](bool fraction) {
    if (!digits.empty() || text[i] != '0') digits.push_back(text[i]);
    if (fraction) --scale;
    ++mantissa;
    ++i;
  };
  while (i < n && text[i] >= '0' && text[i] <= '9') digit(false);
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && text[i] >= '0' && text[i] <= '9') digit(true);
  }
  if (mantissa == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool exponentNegative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t from = i;
    long exponent = 0;  // stops growing far beyond any 64-bit number
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    if (i == from) return false;
    scale += exponentNegative ? -exponent : exponent;
  }
  if (i != n) return false;
  if (digits.empty()) {
    out = 0;
    return true;
  }
  while (scale < 0 && digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  if (scale < 0 || digits.size() + static_cast<std::size_t>(scale) > kMaxDigits) return false;
  digits.append(static_cast<std::size_t>(scale), '0');
  std::uint64_t magnitude = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  if (magnitude > kLargest + (negative ? 1 : 0)) return false;
  out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  return true;
}

// The words the server reads as a boolean, in any case, blanks around them.
bool IsBooleanWord(std::string_view text) {
  while (!text.empty() && Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
  for (const char* word : {"true", "false", "t", "f", "yes", "no", "on", "off", "1", "0"})
    if (text.size() == std::strlen(word) && CompareNoCase(text.data(), word, text.size()) == 0) return true;
  return false;
}

// The type of a whole number of the declared type: beyond its range it goes
// as bigint, as psycopg sends a Python int, so that a column of the narrower
// type still refuses it and an expression takes it whole.
Oid WholeNumberType(Oid declared, std::int64_t value) {
  if ((declared == types::kSmallint && (value < -32768 || value > 32767)) ||
      (declared == types::kInteger && (value < INT_MIN || value > INT_MAX)))
    return types::kBigint;
  return declared;
}

// Makes the parameter of entry i from the entry's value.
void MakeParameter(PgStatement& statement, std::size_t i, const BindEntry* entry, Oid declared) {
  statement.values[i] = nullptr;
  statement.lengths[i] = 0;
  statement.formats[i] = 0;
  statement.types[i] = declared;
  if (!entry || entry->kind == BindKind::kNull) return;
  statement.values[i] = entry->buffer.get();
  statement.lengths[i] = static_cast<int>(entry->length);
  const std::string_view text(entry->buffer.get(), entry->length);
  switch (entry->kind) {
    case BindKind::kBlob:
      statement.types[i] = types::kBytea;
      statement.formats[i] = 1;
      return;
    case BindKind::kInteger: statement.types[i] = WholeNumberType(declared, entry->integer); return;
    case BindKind::kReal: return;  // the text the number was read from, in its type
    default: break;
  }
  if (text.find('\0') != std::string_view::npos) {
    statement.types[i] = types::kText;
    statement.formats[i] = 1;
    return;
  }
  std::int64_t whole = 0;
  if (entry->declared == DatatypeClass::kInteger && ReadWholeNumber(text, whole)) {
    std::string& digits = statement.numbers[i];
    digits = std::to_string(whole);
    statement.values[i] = digits.c_str();
    statement.lengths[i] = static_cast<int>(digits.size());
    statement.types[i] = WholeNumberType(declared, whole);
    return;
  }
  if (entry->declared == DatatypeClass::kBoolean && IsBooleanWord(text)) return;
  // DATE, UUID, JSON, ...: the server reads the text as that type.
  if (entry->declared == DatatypeClass::kText && !IsTextType(declared)) return;
  statement.types[i] = types::kUntyped;
}

}  // namespace

bool IsTextType(Oid type) noexcept { return type == types::kText || type == types::kVarchar || type == types::kChar; }

int Placemarkers(PgStatement& statement) {
  const bool standard = StandardStrings(*statement.Connection());
  if (statement.placemarkers < 0 || statement.placemarkersStandard != standard) {
    statement.placemarkers = FindPlacemarkers(statement.sql.view(), standard);
    statement.placemarkersStandard = standard;
  }
  return statement.placemarkers;
}

void SaveText(PackageState* state, PgStatement& statement, std::string_view text) {
  SaveSqlStatement(state, statement.sql, text.data(), text.size());
  statement.placemarkers = -1;
  statement.bound = false;
  statement.binds.count = 0;  // a new text starts without bind values
}

BindTarget TargetOf(PgStatement& statement) {
  return {&statement, statement.connection, nullptr, nullptr, kMaxParameters, kMaxValueLength, RefuseLength};
}

int BindStatement(PackageState* state, PgStatement& statement, ULONG count, const RXSTRING* args) {
  BindSet& binds = statement.binds;
  if (count != 0)
    if (int status = RefuseNamedPlacemarkers(state)) return status;
  int status = ConvertBindValues(state, binds, TargetOf(statement), count, args);
  if (status != 0) {
    ReleaseArgumentList(state, binds.arguments);
    statement.bound = false;  // the entries may hold part of the failed values
    return status;
  }
  const int expected = Placemarkers(statement);
  if (binds.count != expected) {
    // Values that do not fit the text are no count for the next run to meet.
    const int converted = binds.count;
    binds.count = 0;
    statement.bound = false;
    return SetIntError(state, kPgSource, __LINE__, errors::kBindVariableCount, converted, expected);
  }
  MakeParameters(state, statement);
  statement.bound = binds.count != 0;
  return 0;
}

void MakeParameters(PackageState* state, PgStatement& statement) {
  const BindSet& binds = statement.binds;
  const auto n = static_cast<std::size_t>(binds.count);
  statement.types.resize(n);
  statement.values.resize(n);
  statement.lengths.resize(n);
  statement.formats.resize(n);
  statement.numbers.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const BindEntry* entry = i < binds.entries.size() ? &binds.entries[i] : nullptr;
    const Oid declared = entry && entry->code >= 0 ? static_cast<Oid>(entry->code) : types::kUntyped;
    MakeParameter(statement, i, entry, declared);
    if (TracingInternal(state)) {
      if (!statement.values[i])
        TraceInternal(state, "BindStatement", "Bound param %d to NULL", static_cast<int>(i));
      else
        TraceInternal(state, "BindStatement", "Bound param %d to \"%.*s\" Length: %d Type: %u Format: %d",
                      static_cast<int>(i), statement.lengths[i], statement.values[i], statement.lengths[i],
                      statement.types[i], statement.formats[i]);
    }
  }
}

namespace {

constexpr const char* kUndeterminedState = "42P18";  // could not determine data type of parameter $n
constexpr const char* kInconsistentState = "42P08";  // inconsistent types deduced for parameter $n

// The n of "... parameter $n" in a message, 0 when it names none.
int ParameterNamed(const char* message) {
  const char* dollar = message ? std::strrchr(message, '$') : nullptr;
  int n = 0;
  if (dollar) std::from_chars(dollar + 1, dollar + std::strlen(dollar), n);
  return n;
}

}  // namespace

bool ApplyResolvedTypes(PgStatement& statement) {
  const auto n = static_cast<std::size_t>(statement.binds.count);
  const std::string_view text = statement.sql.view();
  if (statement.resolvedFor != text || statement.asText.size() != n) {
    statement.resolvedFor.assign(text);
    statement.asText.assign(n, 0);
    statement.probed.assign(n, 0);
  }
  bool unknown = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (statement.types[i] != types::kUntyped) continue;
    if (statement.asText[i])
      statement.types[i] = types::kText;
    else if (!statement.probed[i])
      unknown = true;
  }
  return unknown;
}

void ResolveUntyped(PgStatement& statement) {
  if (!ApplyResolvedTypes(statement)) return;
  const auto n = static_cast<std::size_t>(statement.binds.count);
  // Inside a transaction a refused parse would fail it: the question goes
  // under a savepoint, whose end leaves the transaction as it was.
  PGconn* handle = statement.Connection()->handle.get();
  const bool inTransaction = PQtransactionStatus(handle) == PQTRANS_INTRANS;
  const std::string savepoint = inTransaction ? PackageObjectName("types") : std::string();
  for (std::size_t tries = 0; tries <= n; ++tries) {
    if (inTransaction) ResultHandle saved = Exec(handle, ("SAVEPOINT " + savepoint).c_str());
    ResultHandle parsed(Waiting(handle, [&] {
      return PQprepare(handle, "", statement.sql.CString(), static_cast<int>(n), statement.types.data());
    }));
    const bool ok = PQresultStatus(parsed.get()) == PGRES_COMMAND_OK;
    if (inTransaction) {
      if (!ok) ResultHandle undone = Exec(handle, ("ROLLBACK TO SAVEPOINT " + savepoint).c_str());
      ResultHandle released = Exec(handle, ("RELEASE SAVEPOINT " + savepoint).c_str());
    }
    if (ok) {
      for (std::size_t i = 0; i < n; ++i)
        if (statement.types[i] == types::kUntyped) statement.probed[i] = 1;
      return;
    }
    const char* state = PQresultErrorField(parsed.get(), PG_DIAG_SQLSTATE);
    if (!state || (std::strcmp(state, kUndeterminedState) != 0 && std::strcmp(state, kInconsistentState) != 0))
      return;  // the run reports what the server finds wrong
    const int named = ParameterNamed(PQresultErrorField(parsed.get(), PG_DIAG_MESSAGE_PRIMARY));
    if (named < 1 || static_cast<std::size_t>(named) > n) return;
    const auto i = static_cast<std::size_t>(named - 1);
    if (statement.types[i] != types::kUntyped) return;
    statement.asText[i] = 1;
    statement.types[i] = types::kText;
  }
  return;
}
