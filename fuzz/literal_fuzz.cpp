// What the MySQL back-end writes into statement texts, read back by a small
// lexer of the server's rules of its own (the oracle): a string literal (the
// catalog's LIKE pattern) and a backquoted name (its tables) decode to exactly
// the value under the rules they were written for, and under every set of
// rules when the writer says they need none; the catalog's table argument
// (SQLCOLUMNS) names what prints back, each name backquoted, as an argument
// naming the same, and its names written so read back as them; and the
// placemarkers the back-end finds in a text are the ones the oracle finds.
//
// The first byte chooses the rules (character set, NO_BACKSLASH_ESCAPES,
// ANSI_QUOTES); the rest is the value, or the text.
#include "my/my.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The oracle's character sets, as the server's tables give them: how many
// bytes the character at text[i] has (1 for a byte that begins none).
enum class Charset { kUtf8, kGbk, kSjis, kBig5, kLatin1 };
constexpr const char* kCharsetNames[] = {"utf8mb4", "gbk", "sjis", "big5", "latin1"};

bool In(unsigned char c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; }

std::size_t OracleCharLength(std::string_view text, std::size_t i, Charset charset) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const std::size_t left = text.size() - i;
  const unsigned char c = at(i);
  switch (charset) {
    case Charset::kUtf8: {
      std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
      if (n == 1 || left < n) return 1;
      for (std::size_t k = 1; k < n; ++k)
        if (!In(at(i + k), 0x80, 0xBF)) return 1;
      return n;
    }
    case Charset::kGbk:
      return left >= 2 && In(c, 0x81, 0xFE) && (In(at(i + 1), 0x40, 0x7E) || In(at(i + 1), 0x80, 0xFE)) ? 2 : 1;
    case Charset::kSjis:
      return left >= 2 && (In(c, 0x81, 0x9F) || In(c, 0xE0, 0xFC)) &&
                     (In(at(i + 1), 0x40, 0x7E) || In(at(i + 1), 0x80, 0xFC))
                 ? 2
                 : 1;
    case Charset::kBig5:
      return left >= 2 && In(c, 0xA1, 0xF9) && (In(at(i + 1), 0x40, 0x7E) || In(at(i + 1), 0xA1, 0xFE)) ? 2 : 1;
    case Charset::kLatin1: return 1;
  }
  return 1;
}

struct OracleRules {
  Charset charset = Charset::kUtf8;
  bool escapes = true;
  bool ansi = false;
};

// A quoted string or name that begins at text[i], read as the server reads
// one: its value, and where it ends (past the closing quote); none when it
// does not end.
struct Token {
  std::string value;
  std::size_t end;
};
std::optional<Token> ReadQuoted(std::string_view text, std::size_t i, const OracleRules& rules) {
  const char quote = text[i];
  const bool string = quote == '\'' || (quote == '"' && !rules.ansi);
  Token token{"", 0};
  for (++i; i < text.size();) {
    const std::size_t n = OracleCharLength(text, i, rules.charset);
    if (n > 1) {
      token.value.append(text.substr(i, n));
      i += n;
      continue;
    }
    const char c = text[i];
    if (c == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        token.value.push_back(quote);
        i += 2;
        continue;
      }
      token.end = i + 1;
      return token;
    }
    if (string && rules.escapes && c == '\\' && i + 1 < text.size()) {
      const char e = text[i + 1];
      switch (e) {
        case '0': token.value.push_back('\0'); break;
        case 'b': token.value.push_back('\b'); break;
        case 'n': token.value.push_back('\n'); break;
        case 'r': token.value.push_back('\r'); break;
        case 't': token.value.push_back('\t'); break;
        case 'Z': token.value.push_back('\x1a'); break;
        case '%':
        case '_':
          token.value.push_back('\\');
          token.value.push_back(e);
          break;
        default: token.value.push_back(e); break;
      }
      i += 2;
      continue;
    }
    token.value.push_back(c);
    ++i;
  }
  return std::nullopt;
}

// The ? placemarkers of a text as the oracle reads it: a character at a time,
// skipping strings, quoted names and comments; a /*! comment with a version
// of 5 or 6 digits runs when the version is no later than the server's (and,
// for /*!, not one of MySQL's from 5.7 on).
std::vector<std::size_t> OraclePlacemarkers(std::string_view text, const OracleRules& rules,
                                            unsigned long serverVersion) {
  std::vector<std::size_t> found;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = OracleCharLength(text, i, rules.charset);
    const std::string_view rest = text.substr(i);
    if (n > 1) {
      i += n;
    } else if (rest[0] == '\'' || rest[0] == '"' || rest[0] == '`') {
      const std::optional<Token> token = ReadQuoted(text, i, rules);
      i = token ? token->end : text.size();
    } else if (rest[0] == '#' ||
               (rest.starts_with("--") && (rest.size() == 2 || static_cast<unsigned char>(rest[2]) <= ' '))) {
      // to the line's end, or a NUL byte
      std::size_t k = i + 1;
      while (k < text.size() && text[k] != '\n' && text[k] != '\0') ++k;
      i = k < text.size() && text[k] == '\n' ? k + 1 : k;
    } else if (rest.starts_with("/*")) {
      std::size_t j = 2;
      const bool mariadb = rest.substr(2).starts_with("M!");
      if (mariadb) ++j;
      bool runs = false;
      if (j < rest.size() && rest[j] == '!') {
        ++j;
        std::size_t digits = 0;
        while (digits < 6 && j + digits < rest.size() && rest[j + digits] >= '0' && rest[j + digits] <= '9') ++digits;
        if (digits < 5) {
          runs = true;
        } else {
          const unsigned long version = std::stoul(std::string(rest.substr(j, digits)));
          runs = version <= serverVersion && (version < 50700 || version > 99999 || mariadb);
          if (runs) j += digits;
        }
      }
      if (runs) {
        i += j;
      } else {
        const std::size_t end = text.find("*/", i + 2);
        i = end == std::string_view::npos ? text.size() : end + 2;
      }
    } else {
      if (rest[0] == '?') found.push_back(i);
      ++i;
    }
  }
  return found;
}

OracleRules OracleOf(unsigned char selector) {
  return {static_cast<Charset>(selector % 5), (selector & 0x10) == 0, (selector & 0x20) != 0};
}

LexRules PackageRules(const OracleRules& rules, unsigned long version) {
  LexRules lex;
  lex.charset = MultibyteSetNamed(kCharsetNames[static_cast<int>(rules.charset)]);
  lex.backslashEscapes = rules.escapes;
  lex.ansiQuotes = rules.ansi;
  lex.serverVersion = version;
  return lex;
}

// Every set of rules the oracle knows.
std::vector<OracleRules> AllRules() {
  std::vector<OracleRules> all;
  for (unsigned selector = 0; selector < 5; ++selector)
    for (unsigned mode : {0x00u, 0x10u, 0x20u, 0x30u})
      all.push_back(OracleOf(static_cast<unsigned char>(selector | mode)));
  return all;
}

// The written text reads back as the value under the rules.
bool ReadsBack(const std::string& written, std::string_view value, const OracleRules& rules) {
  if (written.empty()) return false;
  const std::optional<Token> token = ReadQuoted(written, 0, rules);
  return token && token->end == written.size() && token->value == value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::vector<OracleRules> kAll = AllRules();
  constexpr unsigned long kVersion = 101119;
  const OracleRules rules = OracleOf(data[0]);
  const std::string_view value(reinterpret_cast<const char*>(data) + 1, size - 1);
  const LexRules lex = PackageRules(rules, kVersion);

  // A string literal: read back under its rules; under every set when it needs none.
  const std::string literal = StringLiteral(value, lex);
  if (!ReadsBack(literal, value, rules)) __builtin_trap();
  if (!StringNeedsRules(value))
    for (const OracleRules& other : kAll)
      if (!ReadsBack(StringLiteral(value, LexRules{}), value, other)) __builtin_trap();

  // A backquoted name: the same, or none when its last byte would take the
  // closing backquote, which the oracle then confirms.
  const std::optional<std::string> name = QuotedName(value, lex);
  if (name && !ReadsBack(*name, value, rules)) __builtin_trap();
  if (!name) {
    const std::string naive = "`" + std::string(value) + "`";
    std::size_t i = 0, last = 0;
    while (i < value.size()) {
      last = i;
      i += OracleCharLength(value, i, rules.charset);
    }
    if (value.empty() || OracleCharLength(naive, last + 1, rules.charset) == 1) __builtin_trap();
  }
  if (!NameNeedsRules(value))
    for (const OracleRules& other : kAll) {
      const std::optional<std::string> plain = QuotedName(value, LexRules{});
      if (!plain || !ReadsBack(*plain, value, other)) __builtin_trap();
    }

  // The table argument: a text without a period or a backquote names a table
  // of its whole text; what it names prints back as an argument that names
  // the same; and SHOW COLUMNS's text of the names reads back as them.
  const TableName split = SplitTableName(value);
  if (value.find_first_of(".`") == std::string_view::npos)
    if (!split.database.empty() || split.table != value) __builtin_trap();
  if (!split.table.empty()) {
    auto backquoted = [](const std::string& name) {
      std::string out = "`";
      for (char c : name) out.append(c == '`' ? 2 : 1, c);
      return out + "`";
    };
    const std::string printed =
        (split.database.empty() ? "" : backquoted(split.database) + ".") + backquoted(split.table);
    const TableName again = SplitTableName(printed);
    if (again.database != split.database || again.table != split.table) __builtin_trap();
    const std::optional<std::string> database = QuotedName(split.database, lex), table = QuotedName(split.table, lex);
    if (database && table) {
      const std::string written = split.database.empty() ? *table : *database + "." + *table;
      std::size_t at = 0;
      if (!split.database.empty()) {
        const std::optional<Token> first = ReadQuoted(written, 0, rules);
        if (!first || first->value != split.database || written[first->end] != '.') __builtin_trap();
        at = first->end + 1;
      }
      const std::optional<Token> last = ReadQuoted(written, at, rules);
      if (!last || last->value != split.table || last->end != written.size()) __builtin_trap();
    }
  }

  // The placemarkers of the bytes as a statement's text.
  std::vector<std::size_t> found;
  FindPlacemarkers(value, lex, found);
  if (found != OraclePlacemarkers(value, rules, kVersion)) __builtin_trap();
  return 0;
}
