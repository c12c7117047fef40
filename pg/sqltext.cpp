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

enum class TokenKind : unsigned char { kEnd, kWord, kPlacemarker, kOpen, kClose, kOther };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;
  int number = 0;  // of a placemarker, held at INT_MAX once past it
  int depth = 0;   // of parentheses around it (an opening one counts itself)
};

// The tokens of a text one after another; what is not a word, a $n or a
// parenthesis comes as kOther.
class Scanner {
 public:
  Scanner(std::string_view text, bool standardStrings) : text_(text), standard_(standardStrings) {}

  Token Next() {
    SkipIgnored();
    Token token;
    token.depth = depth_;
    if (i_ >= text_.size()) return token;
    const std::size_t start = i_;
    const auto c = static_cast<unsigned char>(text_[i_]);
    if (IsWordStart(c)) {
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

 private:
  // Steps over blanks, strings, quoted names, dollar-quoted strings and comments.
  void SkipIgnored() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      const char next = i_ + 1 < text_.size() ? text_[i_ + 1] : '\0';
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        ++i_;
      } else if (c == '\'' || ((c == 'E' || c == 'e') && next == '\'' && !AfterName(i_))) {
        SkipString(c != '\'' || !standard_);
      } else if (c == '"') {
        SkipQuoted('"', false);
      } else if (c == '-' && next == '-') {
        i_ = EndOfLine(text_, i_);
      } else if (c == '/' && next == '*') {
        SkipComment();
      } else if (c == '$' && !AfterName(i_) && SkipDollarQuote()) {
        continue;
      } else {
        return;
      }
    }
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
    i_ = std::min(i_ + 1, text_.size());
  }

  void SkipComment() {
    int nesting = 1;
    for (i_ += 2; i_ < text_.size() && nesting > 0; ++i_) {
      if (text_[i_] == '/' && i_ + 1 < text_.size() && text_[i_ + 1] == '*') {
        ++nesting;
        ++i_;
      } else if (text_[i_] == '*' && i_ + 1 < text_.size() && text_[i_ + 1] == '/') {
        --nesting;
        ++i_;
      }
    }
  }

  // $tag$ ... $tag$, the tag maybe empty; false when the $ opens none.
  bool SkipDollarQuote() {
    std::size_t j = i_ + 1;
    if (j < text_.size() && IsWordStart(static_cast<unsigned char>(text_[j])))
      while (j < text_.size() && IsNameByte(static_cast<unsigned char>(text_[j])) && text_[j] != '$') ++j;
    if (j >= text_.size() || text_[j] != '$') return false;
    const std::string_view tag = text_.substr(i_, j - i_ + 1);
    const std::size_t close = text_.find(tag, j + 1);
    i_ = close == std::string_view::npos ? text_.size() : close + tag.size();
    return true;
  }

  std::string_view text_;
  bool standard_;
  std::size_t i_ = 0;
  int depth_ = 0;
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
