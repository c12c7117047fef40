// How the server reads a statement's text: where its ? placemarkers are, and
// how a text or a name is written so that the server reads back exactly it.
// What decides it is the session's state: the character set of the client
// side (in gbk, sjis, cp932 and big5 a byte that begins a character of two
// takes the byte after it, a backslash or a backquote among them), whether
// backslashes escape in strings (NO_BACKSLASH_ESCAPES), whether double quotes
// enclose names (ANSI_QUOTES), and the server's version, which decides
// whether the code of a /*!NNNNN ... */ comment runs.
#include "my.h"

#include <array>
#include <cstring>

namespace {

// The character sets whose characters of two bytes may end in an ASCII byte.
// In every other set the server knows (utf8, the single-byte sets, euckr,
// ujis, ...) no byte of a longer character is ASCII, so the text reads as
// bytes do.
constexpr MultibyteSet kMultibyteSets[] = {
    {"gbk", {{0x81, 0xFE}, {0, 0}}, {{0x40, 0x7E}, {0x80, 0xFE}}},
    {"sjis", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {"cp932", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {"big5", {{0xA1, 0xF9}, {0, 0}}, {{0x40, 0x7E}, {0xA1, 0xFE}}},
};

bool InRanges(const MultibyteSet::Range (&ranges)[2], unsigned char c) {
  for (const MultibyteSet::Range& r : ranges)
    if (c >= r.low && c <= r.high && r.high != 0) return true;
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where a comment to the end of the line that holds text[i] ends: past its
// line feed, or at a NUL byte, which ends it too.
std::size_t EndOfLineComment(std::string_view text, std::size_t i) {
  const std::size_t end = text.find_first_of(std::string_view("\n\0", 2), i);
  if (end == std::string_view::npos) return text.size();
  return text[end] == '\n' ? end + 1 : end;
}

// The length of the character at text[i]: 2 for a lead byte and a trail byte
// of the rules' character set, else 1.
std::size_t CharLength(std::string_view text, std::size_t i, const LexRules& rules) {
  const MultibyteSet* set = rules.charset;
  if (set && i + 1 < text.size() && InRanges(set->leads, static_cast<unsigned char>(text[i])) &&
      InRanges(set->trails, static_cast<unsigned char>(text[i + 1])))
    return 2;
  return 1;
}

// The end of a quoted string or name that begins at text[i] (the quote), just
// past the closing quote, or the end of the text. A doubled quote stands for
// itself; in strings a backslash escapes the next byte when the rules say so.
std::size_t EndOfQuoted(std::string_view text, std::size_t i, bool escapes, const LexRules& rules) {
  const char quote = text[i];
  for (++i; i < text.size();) {
    const std::size_t length = CharLength(text, i, rules);
    if (length > 1) {
      i += length;
    } else if (escapes && text[i] == '\\') {
      i += 2;
    } else if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote)
        i += 2;
      else
        return i + 1;
    } else {
      ++i;
    }
  }
  return text.size();
}

// Where the comment that begins at text[i] ("/*") ends, just past its "*/"
// (or the end of the text); or, when it holds code the server runs ("/*!" or
// "/*M!", with a version of 5 or 6 digits no later than the server's, or
// none, and not one of MySQL's from 5.7 on), where that code begins.
std::size_t PastComment(std::string_view text, std::size_t i, const LexRules& rules, bool& code) {
  std::size_t j = i + 2;
  code = false;
  const bool mariadb = j + 1 < text.size() && text[j] == 'M' && text[j + 1] == '!';
  if (mariadb) ++j;
  if (j < text.size() && text[j] == '!') {
    ++j;
    std::size_t digits = 0;
    while (digits < 6 && j + digits < text.size() && IsDigit(text[j + digits])) ++digits;
    if (digits < 5) {
      code = true;
      return j;
    }
    unsigned long version = 0;
    for (std::size_t k = 0; k < digits; ++k) version = version * 10 + static_cast<unsigned long>(text[j + k] - '0');
    // MySQL's versions from 5.7 on (50700 to 99999) are skipped, but for /*M!.
    if (version <= rules.serverVersion && (version < 50700 || version > 99999 || mariadb)) {
      code = true;
      return j + digits;
    }
  }
  const std::size_t end = text.find("*/", i + 2);
  return end == std::string_view::npos ? text.size() : end + 2;
}

}  // namespace

const MultibyteSet* MultibyteSetNamed(std::string_view name) noexcept {
  for (const MultibyteSet& set : kMultibyteSets)
    if (name == set.name) return &set;
  return nullptr;
}

std::span<const MultibyteSet> MultibyteSets() noexcept { return kMultibyteSets; }

void FindPlacemarkers(std::string_view text, const LexRules& rules, std::vector<std::size_t>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (CharLength(text, i, rules) > 1) {
      i += 2;
    } else if (c == '\'' || (c == '"' && !rules.ansiQuotes)) {
      i = EndOfQuoted(text, i, rules.backslashEscapes, rules);
    } else if (c == '`' || c == '"') {
      i = EndOfQuoted(text, i, false, rules);
    } else if (c == '#') {
      i = EndOfLineComment(text, i);
    } else if (c == '-' && next == '-' && (i + 2 == text.size() || static_cast<unsigned char>(text[i + 2]) <= ' ')) {
      i = EndOfLineComment(text, i + 2);
    } else if (c == '/' && next == '*') {
      bool code = false;
      i = PastComment(text, i, rules, code);
    } else {
      if (c == '?') out.push_back(i);
      ++i;
    }
  }
}

bool StringNeedsRules(std::string_view value) noexcept { return value.find('\\') != std::string_view::npos; }

std::string StringLiteral(std::string_view value, const LexRules& rules) {
  std::string literal = "'";
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t length = CharLength(value, i, rules);
    if (length == 1 && value[i] == '\'') {
      literal += "''";
    } else if (length == 1 && value[i] == '\\' && rules.backslashEscapes) {
      literal += "\\\\";
    } else {
      literal.append(value.substr(i, length));
    }
    i += length;
  }
  literal += '\'';
  return literal;
}

bool NameNeedsRules(std::string_view value) noexcept {
  for (std::size_t i = 0; i < value.size(); ++i)
    if (static_cast<unsigned char>(value[i]) >= 0x80 && (i + 1 == value.size() || value[i + 1] == '`')) return true;
  return false;
}

bool ReadBackquotedName(std::string_view text, std::size_t& i, std::string& name) {
  for (++i; i < text.size(); ++i) {
    if (text[i] != '`') {
      name.push_back(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == '`') {
      name.push_back('`');
      ++i;
    } else {
      ++i;
      return true;
    }
  }
  return false;
}

std::optional<std::string> QuotedName(std::string_view value, const LexRules& rules) {
  std::string quoted = "`";
  std::size_t length = 0;  // of the last character
  for (std::size_t i = 0; i < value.size(); i += length) {
    length = CharLength(value, i, rules);
    if (length == 1 && value[i] == '`') quoted += '`';
    quoted.append(value.substr(i, length));
  }
  quoted += '`';
  // A last byte of its own that begins a character would take the closing
  // backquote: such a name cannot be written.
  if (length == 1 && CharLength(quoted, quoted.size() - 2, rules) > 1) return std::nullopt;
  return quoted;
}

LexRules BelievedRules(MYSQL* handle) noexcept {
  LexRules rules;
  const char* name = mysql_character_set_name(handle);
  rules.charset = name ? MultibyteSetNamed(name) : nullptr;
  rules.backslashEscapes = BackslashEscapes(handle);
  rules.serverVersion = mysql_get_server_version(handle);
  return rules;
}
