// Bind values: the $n placemarkers of a statement text get the converted
// values as parameters of the extended protocol. A datatype that names a
// server type sends its values with that type; bytea goes in the binary
// format, text too (the server checks its encoding and refuses a NUL byte
// with its own message); a value that does not read as its datatype goes as
// text. UNKNOWN leaves the type for the server to infer from where the value
// stands.
#include "pg.h"

#include "common/rxpack/trace.h"
#include "general/package.h"
#include "general/sqltext.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The protocol counts a statement's parameters in 16 bits.
constexpr std::size_t kMaxParameters = 65535;
// A value longer than the protocol's 32-bit lengths: refused as too long.
constexpr std::size_t kMaxValueLength = INT_MAX;

bool IsTextType(Oid type) { return type == types::kText || type == types::kVarchar || type == types::kChar; }

int RefuseLength(PackageState* state, const void* statement) {
  return SetDbErrorText(state, "54000", "bind value is longer than the server takes",
                        static_cast<const PgStatement*>(statement));
}

bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}
bool IsTagStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }

// Makes the parameter of entry i from the entry's value.
void MakeParameter(PgStatement& statement, std::size_t i, const BindEntry* entry, Oid declared) {
  statement.values[i] = nullptr;
  statement.lengths[i] = 0;
  statement.formats[i] = 0;
  statement.types[i] = declared;
  if (!entry || entry->kind == BindKind::kNull) return;
  statement.values[i] = entry->buffer.get();
  statement.lengths[i] = static_cast<int>(entry->length);
  const bool holdsNul = std::memchr(entry->buffer.get(), '\0', entry->length) != nullptr;
  switch (entry->kind) {
    case BindKind::kBlob:
      statement.types[i] = types::kBytea;
      statement.formats[i] = 1;
      return;
    case BindKind::kInteger:
      // A whole number beyond the range of its datatype goes as bigint, as
      // psycopg sends a Python int: a column of the narrower type still
      // refuses it, an expression takes it whole.
      if ((declared == types::kSmallint && (entry->integer < -32768 || entry->integer > 32767)) ||
          (declared == types::kInteger && (entry->integer < INT_MIN || entry->integer > INT_MAX)))
        statement.types[i] = types::kBigint;
      return;
    case BindKind::kReal: return;  // the text the number was read from, in its type
    default: break;
  }
  // Text: a value that did not read as its datatype goes as text.
  if (entry->declared != DatatypeClass::kText) statement.types[i] = types::kText;
  // Text values in the binary format; a NUL byte that the text format would
  // cut the value at goes so too, as text, for the server to refuse.
  if (IsTextType(statement.types[i]) || holdsNul) {
    if (!IsTextType(statement.types[i])) statement.types[i] = types::kText;
    statement.formats[i] = 1;
  }
}

}  // namespace

int FindPlacemarkers(std::string_view text) noexcept {
  int highest = 0;
  std::size_t i = 0;
  auto previousIsName = [&](std::size_t at) { return at > 0 && IsNameByte(static_cast<unsigned char>(text[at - 1])); };
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\'') {
      // E'...' reads backslash escapes; any other string only doubled quotes.
      const bool escapes = i > 0 && (text[i - 1] == 'E' || text[i - 1] == 'e') && !previousIsName(i - 1);
      for (++i; i < text.size(); ++i) {
        if (escapes && text[i] == '\\') {
          ++i;
        } else if (text[i] == '\'') {
          if (i + 1 < text.size() && text[i + 1] == '\'')
            ++i;
          else
            break;
        }
      }
      ++i;
    } else if (c == '"') {
      std::size_t end = i + 1;
      for (; end < text.size(); ++end) {
        if (text[end] == '"') {
          if (end + 1 < text.size() && text[end + 1] == '"')
            ++end;
          else
            break;
        }
      }
      i = end + 1;
    } else if (c == '-' && next == '-') {
      i = EndOfLine(text, i);
    } else if (c == '/' && next == '*') {
      // comments nest
      int depth = 1;
      for (i += 2; i < text.size() && depth > 0; ++i) {
        if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
          ++depth;
          ++i;
        } else if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          --depth;
          ++i;
        }
      }
    } else if (c == '$' && !previousIsName(i)) {
      if (next >= '0' && next <= '9') {
        long long n = 0;  // held at INT_MAX once past it
        std::size_t j = i + 1;
        for (; j < text.size() && text[j] >= '0' && text[j] <= '9'; ++j)
          n = std::min<long long>(n * 10 + (text[j] - '0'), INT_MAX);
        if (n > highest) highest = static_cast<int>(n);
        i = j;
        continue;
      }
      // $tag$ ... $tag$, the tag maybe empty
      std::size_t j = i + 1;
      if (j < text.size() && IsTagStart(static_cast<unsigned char>(text[j])))
        while (j < text.size() && IsNameByte(static_cast<unsigned char>(text[j])) && text[j] != '$') ++j;
      if (j < text.size() && text[j] == '$') {
        const std::string_view tag = text.substr(i, j - i + 1);
        const std::size_t close = text.find(tag, j + 1);
        i = close == std::string_view::npos ? text.size() : close + tag.size();
      } else {
        i = j;
      }
    } else {
      ++i;
    }
  }
  return highest;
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
  if (count != 0 && Data(state).standardPlacemarkers == 0)
    return SetIntError(state, kPgSource, __LINE__, errors::kNamedBindValuesNumbered);
  int status = ConvertBindValues(state, binds, TargetOf(statement), count, args);
  if (status != 0) {
    ReleaseArgumentList(state, binds.arguments);
    statement.bound = false;  // the entries may hold part of the failed values
    return status;
  }
  if (statement.placemarkers < 0) statement.placemarkers = FindPlacemarkers(statement.sql.view());
  const int expected = statement.placemarkers;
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
