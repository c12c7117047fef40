// Statement texts read as the server's lexer reads them: the $n placemarkers,
// the kind of query a server cursor can be declared for, and whether a query locks
// the rows it reads. Strings (with backslash escapes in E'...' and, when the
// connection's standard_conforming_strings is off, in every string), quoted
// names, dollar-quoted strings and comments (which nest) are stepped over.
#include "pg.h"

#include "common/rxpack/bytes.h"
#include "general/sqltext.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool IsNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c >= 0x80;
}
bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }

// kQuoted: a string, a quoted name or a dollar-quoted string, which only a
// scanner that keeps them gives.
enum class TokenKind : unsigned char { kEnd, kWord, kPlacemarker, kOpen, kClose, kQuoted, kOther };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;
  int number = 0;       // of a placemarker, held at INT_MAX once past it
  int depth = 0;        // of parentheses around it (an opening one counts itself)
  bool closed = false;  // of kQuoted: its closing quote is there
};

// The tokens of a text one after another; what is not a word, a $n or a
// parenthesis comes as kOther. Strings, quoted names and dollar-quoted
// strings are stepped over as comments are, unless keepQuoted asks for them
// as kQuoted tokens.
class Scanner {
 public:
  Scanner(std::string_view text, bool standardStrings, bool keepQuoted = false)
      : text_(text), standard_(standardStrings), keepQuoted_(keepQuoted) {}

  Token Next() {
    SkipIgnored();
    Token token;
    token.depth = depth_;
    if (i_ >= text_.size()) return token;
    const std::size_t start = i_;
    const auto c = static_cast<unsigned char>(text_[i_]);
    if (keepQuoted_ && SkipQuote()) {
      token.kind = TokenKind::kQuoted;
      token.closed = closed_;
    } else if (IsWordStart(c)) {
      while (i_ < text_.size() && IsNameByte(static_cast<unsigned char>(text_[i_]))) ++i_;
      token.kind = TokenKind::kWord;
    } else if (c >= '0' && c <= '9') {
      // a number, with what the lexer reads into it (a $ that follows is no placemarker)
      while (i_ < text_.size() && IsNameByte(static_cast<unsigned char>(text_[i_]))) ++i_;
      token.kind = TokenKind::kOther;
    } else if (c == '$' && i_ + 1 < text_.size() && text_[i_ + 1] >= '0' && text_[i_ + 1] <= '9') {
      long long n = 0;
      for (++i_; i_ < text_.size() && text_[i_] >= '0' && text_[i_] <= '9'; ++i_)
        n = std::min<long long>(n * 10 + (text_[i_] - '0'), INT_MAX);
      token.kind = TokenKind::kPlacemarker;
      token.number = static_cast<int>(n);
    } else if (c == '(') {
      ++i_;
      token.kind = TokenKind::kOpen;
      token.depth = ++depth_;
    } else if (c == ')') {
      ++i_;
      token.kind = TokenKind::kClose;
      if (depth_ > 0) --depth_;
    } else {
      ++i_;
      token.kind = TokenKind::kOther;
    }
    token.text = text_.substr(start, i_ - start);
    return token;
  }
  // Whether a comment inside a comment has been stepped over.
  bool MetNestedComment() const { return nestedComment_; }
  // Whether a comment ran to the end of the text, never closed (which the
  // server refuses).
  bool MetOpenComment() const { return openComment_; }

 private:
  // Steps over blanks and comments, and strings, quoted names and
  // dollar-quoted strings unless they are kept.
  void SkipIgnored() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      const char next = i_ + 1 < text_.size() ? text_[i_ + 1] : '\0';
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {  // the server's white space: no \v
        ++i_;
      } else if (c == '-' && next == '-') {
        // to the line's end, which the server's lexer finds at a line feed or a carriage return
        while (i_ < text_.size() && text_[i_] != '\n' && text_[i_] != '\r') ++i_;
      } else if (c == '/' && next == '*') {
        SkipComment();
      } else if (keepQuoted_ || !SkipQuote()) {
        return;
      }
    }
  }

  // Steps over the string, quoted name or dollar-quoted string that starts
  // at i_; false when none does.
  bool SkipQuote() {
    const char c = text_[i_];
    const char next = i_ + 1 < text_.size() ? text_[i_ + 1] : '\0';
    if (c == '\'' || ((c == 'E' || c == 'e') && next == '\'' && !AfterName(i_))) {
      SkipString(c != '\'' || !standard_);
      return true;
    }
    if (c == '"') {
      SkipQuoted('"', false);
      return true;
    }
    return c == '$' && !AfterName(i_) && SkipDollarQuote();
  }

  bool AfterName(std::size_t at) const { return at > 0 && IsNameByte(static_cast<unsigned char>(text_[at - 1])); }

  // A string from its opening quote (after the E of E'...').
  void SkipString(bool escapes) {
    if (text_[i_] != '\'') ++i_;
    SkipQuoted('\'', escapes);
  }

  // From the opening quote to past the closing one; a doubled quote is one
  // inside, a backslash escapes the next byte when escapes is set.
  void SkipQuoted(char quote, bool escapes) {
    for (++i_; i_ < text_.size(); ++i_) {
      if (escapes && text_[i_] == '\\') {
        ++i_;
      } else if (text_[i_] == quote) {
        if (i_ + 1 < text_.size() && text_[i_ + 1] == quote)
          ++i_;
        else
          break;
      }
    }
    closed_ = i_ < text_.size();
    i_ = std::min(i_ + 1, text_.size());
  }

  void SkipComment() {
    int nesting = 1;
    for (i_ += 2; i_ < text_.size() && nesting > 0; ++i_) {
      if (text_[i_] == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '*') {
        ++nesting;
        nestedComment_ = true;
        ++i_;
      } else if (text_[i_] == '*' && i_ + 1 < text_.size() && text_[i_ + 1] == '/') {
        --nesting;
        ++i_;
      }
    }
    openComment_ = openComment_ || nesting > 0;
  }

  // $tag$ ... $tag$, the tag maybe empty; false when the $ opens none.
  bool SkipDollarQuote() {
    std::size_t j = i_ + 1;
    if (j < text_.size() && IsWordStart(static_cast<unsigned char>(text_[j])))
      while (j < text_.size() && IsNameByte(static_cast<unsigned char>(text_[j])) && text_[j] != '$') ++j;
    if (j >= text_.size() || text_[j] != '$') return false;
    const std::string_view tag = text_.substr(i_, j - i_ + 1);
    const std::size_t close = text_.find(tag, j + 1);
    closed_ = close != std::string_view::npos;
    i_ = closed_ ? close + tag.size() : text_.size();
    return true;
  }

  std::string_view text_;
  bool standard_;
  bool keepQuoted_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool closed_ = false;         // the quote stepped over last was closed
  bool nestedComment_ = false;  // a comment inside a comment was stepped over
  bool openComment_ = false;    // a comment was never closed
};

bool Is(const Token& token, const char* word) {
  return token.kind == TokenKind::kWord && token.text.size() == std::strlen(word) &&
         CompareNoCase(token.text.data(), word, token.text.size()) == 0;
}
bool IsQueryWord(const Token& token) { return Is(token, "SELECT") || Is(token, "VALUES") || Is(token, "TABLE"); }
bool IsChangeWord(const Token& token) {
  return Is(token, "INSERT") || Is(token, "UPDATE") || Is(token, "DELETE") || Is(token, "MERGE");
}

}  // namespace

int FindPlacemarkers(std::string_view text, bool standardStrings) noexcept {
  int highest = 0;
  Scanner scanner(text, standardStrings);
  for (Token token = scanner.Next(); token.kind != TokenKind::kEnd; token = scanner.Next())
    if (token.kind == TokenKind::kPlacemarker) highest = std::max(highest, token.number);
  return highest;
}

bool DeclaresServerCursor(std::string_view text, bool standardStrings) noexcept {
  Scanner scanner(text, standardStrings);
  Token token = scanner.Next();
  while (token.kind == TokenKind::kOpen) token = scanner.Next();
  if (IsQueryWord(token)) return true;
  if (!Is(token, "WITH")) return false;
  // WITH: no query in the list may change data (the server declares no
  // server cursor for one), and the statement after it must be a query.
  const int base = token.depth;
  bool opened = false;
  for (token = scanner.Next(); token.kind != TokenKind::kEnd; token = scanner.Next()) {
    if (opened && token.kind == TokenKind::kWord && IsChangeWord(token)) return false;
    opened = token.kind == TokenKind::kOpen;
    if (token.depth == base && token.kind == TokenKind::kWord) {
      if (IsQueryWord(token)) return true;
      if (IsChangeWord(token)) return false;
    }
  }
  return false;
}

bool LocksRows(std::string_view text, bool standardStrings) noexcept {
  // FOR UPDATE, FOR NO KEY UPDATE, FOR SHARE, FOR KEY SHARE
  enum { kNone, kFor, kForNo, kForNoKey, kForKey } step = kNone;
  Scanner scanner(text, standardStrings);
  for (Token token = scanner.Next(); token.kind != TokenKind::kEnd; token = scanner.Next()) {
    switch (step) {
      case kFor:
        if (Is(token, "UPDATE") || Is(token, "SHARE")) return true;
        step = Is(token, "NO") ? kForNo : Is(token, "KEY") ? kForKey : kNone;
        break;
      case kForNo: step = Is(token, "KEY") ? kForNoKey : kNone; break;
      case kForNoKey:
        if (Is(token, "UPDATE")) return true;
        step = kNone;
        break;
      case kForKey:
        if (Is(token, "SHARE")) return true;
        step = kNone;
        break;
      case kNone: break;
    }
    if (step == kNone && Is(token, "FOR")) step = kFor;
  }
  return false;
}

namespace {

bool IsPunctuation(const Token& token, char c) {
  return token.kind == TokenKind::kOther && token.text.size() == 1 && token.text[0] == c;
}

// A name's form as the server keeps it: a plain name folded to lower case, a
// quoted one without its quotes (a doubled quote for one). false for any
// other token, an empty quoted name or one never closed.
bool KeptName(const Token& token, std::string& out) {
  out.clear();
  if (token.kind == TokenKind::kWord) {
    for (const char c : token.text) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return true;
  }
  if (token.kind != TokenKind::kQuoted || token.text.front() != '"' || !token.closed) return false;
  const std::string_view inside = token.text.substr(1, token.text.size() - 2);
  for (std::size_t i = 0; i < inside.size(); ++i) {
    out.push_back(inside[i]);
    if (inside[i] == '"') ++i;  // the second of a doubled quote
  }
  return !out.empty();
}

}  // namespace

std::optional<CopyTarget> PlainInsert(std::string_view text, int placemarkers) {
  Scanner scanner(text, true, true);  // any string makes no plain INSERT, whatever its escapes
  Token token;
  bool nested = false;  // a comment inside a comment came before a token of the statement
  auto next = [&] {
    token = scanner.Next();
    nested = nested || (token.kind != TokenKind::kEnd && scanner.MetNestedComment());
  };
  next();
  auto start = [&text](const Token& t) {
    return t.kind == TokenKind::kEnd ? text.size() : static_cast<std::size_t>(t.text.data() - text.data());
  };
  CopyTarget target;
  std::string name;
  if (!Is(token, "INSERT")) return std::nullopt;
  next();
  if (!Is(token, "INTO")) return std::nullopt;
  next();
  if (!KeptName(token, name)) return std::nullopt;
  const std::size_t tableStart = start(token);
  for (next(); IsPunctuation(token, '.'); next()) {
    next();
    if (!KeptName(token, name)) return std::nullopt;
  }
  // As written, up to the next token: the blanks and comments after the name
  // are the table's too (a comment makes it no table the catalog knows).
  target.table.assign(text.substr(tableStart, start(token) - tableStart));
  if (token.kind == TokenKind::kOpen) {
    do {
      next();
      if (!KeptName(token, name)) return std::nullopt;
      target.names.push_back(name);
      next();
    } while (IsPunctuation(token, ','));
    if (token.kind != TokenKind::kClose) return std::nullopt;
    next();
  }
  if (!Is(token, "VALUES")) return std::nullopt;
  next();
  if (token.kind != TokenKind::kOpen) return std::nullopt;
  std::vector<bool> seen(static_cast<std::size_t>(placemarkers));
  do {
    next();
    const int index = token.number - 1;
    if (token.kind != TokenKind::kPlacemarker || index < 0 || index >= placemarkers ||
        seen[static_cast<std::size_t>(index)])
      return std::nullopt;
    seen[static_cast<std::size_t>(index)] = true;
    target.placemarkerOf.push_back(index);
    next();
  } while (IsPunctuation(token, ','));
  if (token.kind != TokenKind::kClose || nested) return std::nullopt;
  next();
  if (IsPunctuation(token, ';')) next();
  if (token.kind != TokenKind::kEnd || scanner.MetOpenComment()) return std::nullopt;
  if (target.placemarkerOf.size() != static_cast<std::size_t>(placemarkers)) return std::nullopt;
  if (!target.names.empty() && target.names.size() != target.placemarkerOf.size()) return std::nullopt;
  return target;
}
