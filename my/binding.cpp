// Bind values: the ? placemarkers of a statement text are replaced by the
// values as SQL literals before the text is sent. Text goes through the client
// library's escaping for the connection's character set and SQL mode (both of
// which the library follows as the server reports them), blobs as hex
// literals, numbers as numbers once the conversion found them to read as such. The server then runs
// the statement over the text protocol, so its rows come back exactly as
// those of any other statement.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/package.h"
#include "general/sqltext.h"

namespace {

// A composed text kept for the next execution up to this size; a larger one
// (a big value) is given back once sent.
constexpr std::size_t kKeptComposedCapacity = 1 << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A byte that may be part of an unquoted name or number: a literal beside it
// would run into it ("a?" must not read "a5").
bool JoinsLiteral(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The end of a quoted string or name that begins at text[i] (the quote), just
// past the closing quote, or the end of the text. A doubled quote stands for
// itself; in strings a backslash escapes the next byte.
std::size_t EndOfQuoted(std::string_view text, std::size_t i, bool backslashEscapes) {
  const char quote = text[i];
  const bool escapes = backslashEscapes && quote != '`';
  for (++i; i < text.size(); ++i) {
    if (escapes && text[i] == '\\') {
      ++i;
    } else if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote)
        ++i;
      else
        return i + 1;
    }
  }
  return text.size();
}

// Appends the entry's value as an SQL literal for the handle. A number goes as
// the text it was read from (digits, a sign, a point and an exponent only, as
// the conversion checked), so a DECIMAL keeps every digit. 0, or -10 when the
// library cannot escape it.
int AppendLiteral(PackageState* state, MYSQL* handle, std::string& out, const BindEntry* entry) {
  if (!entry || entry->kind == BindKind::kNull) {
    out.append("NULL");
    return 0;
  }
  const std::string_view value(entry->buffer.get(), entry->length);
  const std::size_t start = out.size();
  switch (entry->kind) {
    case BindKind::kNull: break;
    case BindKind::kInteger:
    case BindKind::kReal: out.append(value); return 0;
    case BindKind::kBlob: {
      out.resize(start + 2 * value.size() + 4);
      out[start] = 'X';
      out[start + 1] = '\'';
      unsigned long written = mysql_hex_string(out.data() + start + 2, value.data(), value.size());
      out[start + 2 + written] = '\'';
      out.resize(start + 3 + written);
      return 0;
    }
    case BindKind::kText: {
      // Room for every byte escaped, the quotes and the library's NUL.
      out.resize(start + 2 * value.size() + 3);
      out[start] = '\'';
      unsigned long written = mysql_real_escape_string(handle, out.data() + start + 1, value.data(), value.size());
      if (written == static_cast<unsigned long>(-1)) {
        out.resize(start);
        return SetIntError(state, kMySource, __LINE__, errors::kOutOfMemory);
      }
      out[start + 1 + written] = '\'';
      out.resize(start + 2 + written);
      return 0;
    }
  }
  return 0;
}

// The placemarkers of the statement's text, as the handle's SQL mode reads it.
void UpdatePlacemarkers(MyStatement& statement, MYSQL* handle) {
  const int mode = BackslashEscapes(handle) ? 1 : 0;
  if (statement.placemarkersFor == mode) return;
  FindPlacemarkers(statement.sql.view(), mode == 1, statement.placemarkers);
  statement.placemarkersFor = mode;
}

}  // namespace

void FindPlacemarkers(std::string_view text, bool backslashEscapes, std::vector<std::size_t>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (c == '\'' || c == '"' || c == '`') {
      i = EndOfQuoted(text, i, backslashEscapes);
    } else if (c == '#') {
      i = EndOfLine(text, i);
    } else if (c == '-' && next == '-' && (i + 2 == text.size() || static_cast<unsigned char>(text[i + 2]) <= ' ')) {
      i = EndOfLine(text, i);
    } else if (c == '/' && next == '*') {
      // /*! ... */ and /*M! ... */ hold code the server runs.
      if (i + 2 < text.size() && text[i + 2] == '!') {
        i += 3;
      } else if (i + 3 < text.size() && text[i + 2] == 'M' && text[i + 3] == '!') {
        i += 4;
      } else {
        std::size_t end = text.find("*/", i + 2);
        i = end == std::string_view::npos ? text.size() : end + 2;
      }
    } else {
      if (c == '?') out.push_back(i);
      ++i;
    }
  }
}

void SaveText(PackageState* state, MyStatement& statement, std::string_view text) {
  SaveSqlStatement(state, statement.sql, text.data(), text.size());
  statement.placemarkersFor = -1;
  statement.substitute = false;
  statement.binds.count = 0;  // a new text starts without bind values
}

int BindStatement(PackageState* state, MYSQL* handle, MyStatement& statement, ULONG count, const RXSTRING* args) {
  BindSet& binds = statement.binds;
  if (count != 0 && Data(state).standardPlacemarkers == 0)
    return SetIntError(state, kMySource, __LINE__, errors::kNamedBindValues);
  BindTarget target{&statement, statement.connection, nullptr, nullptr};
  int status = ConvertBindValues(state, binds, target, count, args);
  if (status != 0) {
    ReleaseArgumentList(state, binds.arguments);
    statement.substitute = false;  // the entries may hold part of the failed values
    return status;
  }
  UpdatePlacemarkers(statement, handle);
  const std::size_t expected = statement.placemarkers.size();
  if (static_cast<std::size_t>(binds.count) != expected) {
    // Values that do not fit the text are no count for the next run to meet.
    const int converted = binds.count;
    binds.count = 0;
    statement.substitute = false;
    return SetIntError(state, kMySource, __LINE__, errors::kBindVariableCount, converted, static_cast<int>(expected));
  }
  statement.substitute = expected != 0;
  return 0;
}

std::size_t PlacemarkerCount(MyStatement& statement, MYSQL* handle) {
  UpdatePlacemarkers(statement, handle);
  return statement.placemarkers.size();
}

int BindStrings(PackageState* state, MYSQL* handle, MyStatement& statement, std::span<const std::string_view> strings) {
  BindTarget target{&statement, statement.connection, nullptr, nullptr};
  if (int status = ConvertBindStrings(state, statement.binds, target, strings)) {
    statement.substitute = false;  // the entries may hold part of the failed values
    return status;
  }
  const std::size_t expected = PlacemarkerCount(statement, handle);
  if (static_cast<std::size_t>(statement.binds.count) != expected) {
    const int converted = statement.binds.count;
    statement.binds.count = 0;
    statement.substitute = false;
    return SetIntError(state, kMySource, __LINE__, errors::kBindVariableCount, converted, static_cast<int>(expected));
  }
  statement.substitute = expected != 0;
  return 0;
}

int ComposeText(PackageState* state, MYSQL* handle, MyStatement& statement, std::string_view* out) {
  if (!statement.substitute) {
    *out = statement.sql.view();
    return 0;
  }
  // The mode may have changed since the values were bound (on another
  // connection, or by a statement in between).
  UpdatePlacemarkers(statement, handle);
  const std::vector<std::size_t>& at = statement.placemarkers;
  if (at.size() != static_cast<std::size_t>(statement.binds.count))
    return SetIntError(state, kMySource, __LINE__, errors::kBindVariableCount, statement.binds.count,
                       static_cast<int>(at.size()));
  const std::string_view text = statement.sql.view();
  std::string& composed = statement.composed;
  composed.clear();
  std::size_t from = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    composed.append(text.substr(from, at[i] - from));
    if (!composed.empty() && JoinsLiteral(composed.back())) composed.push_back(' ');
    const std::vector<BindEntry>& entries = statement.binds.entries;
    if (int status = AppendLiteral(state, handle, composed, i < entries.size() ? &entries[i] : nullptr)) return status;
    from = at[i] + 1;
    if (from < text.size() && JoinsLiteral(text[from])) composed.push_back(' ');
  }
  composed.append(text.substr(from));
  *out = composed;
  return 0;
}

void ReleaseComposed(MyStatement& statement) noexcept {
  if (statement.composed.capacity() > kKeptComposedCapacity) std::string().swap(statement.composed);
}
