// What pelmar's load reads of an INSERT and writes into its COPY, read back
// by a lexer of PostgreSQL's rules of its own (the oracle): an INSERT the
// load takes as plain is one the server reads as INSERT INTO a name, its
// columns, VALUES of each placemarker once and nothing else; the column
// names it keeps are the server's (a plain name folded, a quoted one
// without its quotes); and the COPY text, with the table as written and each
// name quoted, reads back as the same table and the same names.
//
// The input is the INSERT's text.
#include "check.h"
#include "general/sqltext.h"
#include "pg/pg.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A token as the server's lexer reads it, of the kinds a plain INSERT holds.
struct Token {
  enum Kind { kEnd, kName, kParam, kPunct, kOther } kind = kEnd;
  std::string text;  // a name as the server keeps it, a punctuation's character
  bool quoted = false;
  long long number = 0;  // of a placemarker
};

bool NameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool NameByte(unsigned char c) { return NameStart(c) || (c >= '0' && c <= '9') || c == '$'; }

// The tokens of a text by PostgreSQL 15's rules: white space is blank, tab,
// line feed, carriage return and form feed; comments are -- to the line's
// end and nesting /* */; a $n placemarker may not run into a name; anything
// a plain INSERT never holds (strings, numbers, operators) is kOther. None
// when the text holds what the server refuses (a comment or quoted name
// never closed, an empty quoted name).
std::optional<std::vector<Token>> Lex(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
  while (i < text.size()) {
    const unsigned char c = at(i);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      ++i;
    } else if (c == '-' && at(i + 1) == '-') {
      while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    } else if (c == '/' && at(i + 1) == '*') {
      int depth = 0;
      do {
        if (i + 1 >= text.size()) return std::nullopt;
        if (text[i] == '/' && text[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (text[i] == '*' && text[i + 1] == '/') {
          --depth;
          i += 2;
        } else {
          ++i;
        }
      } while (depth > 0);
    } else if (c == '"') {
      Token token{Token::kName, "", true, 0};
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"') {
          if (at(i + 1) != '"') break;
          ++i;
        }
        token.text.push_back(text[i]);
      }
      ++i;
      if (token.text.empty()) return std::nullopt;
      tokens.push_back(token);
    } else if ((c == 'U' || c == 'u') && at(i + 1) == '&' && (at(i + 2) == '"' || at(i + 2) == '\'')) {
      tokens.push_back({Token::kOther, "U&"});  // a name or string with escapes: never plain
      i = text.size();
    } else if (NameStart(c)) {
      Token token{Token::kName, "", false, 0};
      for (; i < text.size() && NameByte(at(i)); ++i)
        token.text.push_back(at(i) >= 'A' && at(i) <= 'Z' ? static_cast<char>(at(i) - 'A' + 'a') : text[i]);
      tokens.push_back(token);
    } else if (c == '$' && at(i + 1) >= '0' && at(i + 1) <= '9') {
      Token token{Token::kParam, "", false, 0};
      for (++i; at(i) >= '0' && at(i) <= '9'; ++i)
        token.number = std::min(token.number * 10 + (at(i) - '0'), 1LL << 40);
      if (NameStart(at(i))) return std::nullopt;  // trailing junk after a parameter
      tokens.push_back(token);
    } else if (c == '\'' || (c == '$' && (at(i + 1) == '$' || NameStart(at(i + 1))))) {
      tokens.push_back({Token::kOther, "string"});  // a string or dollar-quoted string: never plain
      i = text.size();
    } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == ';') {
      tokens.push_back({Token::kPunct, std::string(1, static_cast<char>(c))});
      ++i;
    } else {
      tokens.push_back({Token::kOther, std::string(1, static_cast<char>(c))});
      ++i;
    }
  }
  return tokens;
}

bool IsWord(const Token& token, const char* word) {
  return token.kind == Token::kName && !token.quoted && token.text == word;
}
bool IsPunct(const Token& token, char c) { return token.kind == Token::kPunct && token.text[0] == c; }

// A qualified name from tokens[k] on: its parts; k moves past it.
std::optional<std::vector<std::string>> Name(const std::vector<Token>& tokens, std::size_t& k) {
  std::vector<std::string> parts;
  for (;;) {
    if (k >= tokens.size() || tokens[k].kind != Token::kName) return std::nullopt;
    parts.push_back(tokens[k++].text);
    if (k >= tokens.size() || !IsPunct(tokens[k], '.')) return parts;
    ++k;
  }
}

// A list "( name, name, ... )" of single names from tokens[k] on.
std::optional<std::vector<std::string>> Names(const std::vector<Token>& tokens, std::size_t& k) {
  std::vector<std::string> names;
  if (k >= tokens.size() || !IsPunct(tokens[k], '(')) return std::nullopt;
  do {
    ++k;
    if (k >= tokens.size() || tokens[k].kind != Token::kName) return std::nullopt;
    names.push_back(tokens[k++].text);
  } while (k < tokens.size() && IsPunct(tokens[k], ','));
  if (k >= tokens.size() || !IsPunct(tokens[k], ')')) return std::nullopt;
  ++k;
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int placemarkers = FindPlacemarkers(text, true);
  const std::optional<CopyTarget> target = PlainInsert(text, placemarkers);
  if (!target) return 0;

  // The server reads the INSERT as the load does.
  const std::optional<std::vector<Token>> tokens = Lex(text);
  FUZZ_CHECK(tokens.has_value());
  const std::vector<Token>& t = *tokens;
  std::size_t k = 0;
  FUZZ_CHECK(t.size() > 2 && IsWord(t[0], "insert") && IsWord(t[1], "into"));
  k = 2;
  const std::optional<std::vector<std::string>> table = Name(t, k);
  FUZZ_CHECK(table.has_value());
  std::vector<std::string> columns;
  if (k < t.size() && IsPunct(t[k], '(')) {
    const std::optional<std::vector<std::string>> listed = Names(t, k);
    FUZZ_CHECK(listed.has_value());
    columns = *listed;
  }
  FUZZ_CHECK(k < t.size() && IsWord(t[k], "values"));
  ++k;
  FUZZ_CHECK(k < t.size() && IsPunct(t[k], '('));
  std::vector<int> values;
  do {
    ++k;
    FUZZ_CHECK(k < t.size() && t[k].kind == Token::kParam && t[k].number >= 1 && t[k].number <= placemarkers);
    values.push_back(static_cast<int>(t[k].number - 1));
    ++k;
  } while (k < t.size() && IsPunct(t[k], ','));
  FUZZ_CHECK(k < t.size() && IsPunct(t[k], ')'));
  ++k;
  if (k < t.size() && IsPunct(t[k], ';')) ++k;
  FUZZ_CHECK(k == t.size());
  FUZZ_CHECK(target->names == columns);
  FUZZ_CHECK(target->placemarkerOf == values);

  // The COPY names the same table and, quoted, the same columns.
  std::vector<std::string> names = target->names.empty() ? std::vector<std::string>{"a", "B c", "d\"e"} : target->names;
  std::string copy = "COPY " + target->table + " (";
  for (std::size_t i = 0; i < names.size(); ++i) copy.append(i ? ", " : "").append(QuoteIdentifier(names[i]));
  copy += ") FROM STDIN";
  const std::optional<std::vector<Token>> read = Lex(copy);
  FUZZ_CHECK(read.has_value());
  k = 0;
  FUZZ_CHECK(IsWord((*read)[0], "copy"));
  k = 1;
  FUZZ_CHECK(Name(*read, k) == table);
  FUZZ_CHECK(Names(*read, k) == names);
  FUZZ_CHECK(k + 2 == read->size() && IsWord((*read)[k], "from") && IsWord((*read)[k + 1], "stdin"));
  return 0;
}
