// The statements of an SQL text as the engine reads them, found without
// preparing them: a text of several statements is looked at as a whole
// before any of it runs.
#include "lite.h"

#include <cstring>
#include <string>

namespace {

bool Blank(char c) { return c != '\0' && std::strchr(" \t\n\r\f\v", c) != nullptr; }

// A byte of a name or keyword (the engine's identifier characters).
bool NameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
         u >= 0x80;
}

// Whether the text from begin up to end (just past a ";") is complete
// statements, as the engine's own test says: a ";" inside a trigger's body
// does not end the CREATE TRIGGER.
bool Complete(const char* begin, const char* end) {
  const std::string text(begin, static_cast<std::size_t>(end - begin));
  return sqlite3_complete(text.c_str()) != 0;
}

}  // namespace

TextStatement NextStatement(const char* from, const char* to) {
  TextStatement statement{from, to, true, false};
  const char* p = from;
  auto skipQuoted = [&](char close) {  // p at the opening quote; a doubled close stays inside
    for (++p; p < to && *p; ++p) {
      if (*p != close) continue;
      if (close != ']' && p + 1 < to && p[1] == close) {
        ++p;
        continue;
      }
      ++p;
      return;
    }
  };
  while (p < to && *p) {
    const char c = *p;
    if (Blank(c)) {
      ++p;
    } else if (c == '-' && p + 1 < to && p[1] == '-') {
      while (p < to && *p && *p != '\n') ++p;
    } else if (c == '/' && p + 1 < to && p[1] == '*') {
      p += 2;
      while (p < to && *p && !(*p == '*' && p + 1 < to && p[1] == '/')) ++p;
      p = p < to && *p ? p + 2 : p;
    } else if (c == ';') {
      ++p;
      if (Complete(from, p)) {
        statement.end = p;
        return statement;
      }
    } else {
      statement.empty = false;
      if (c == '\'' || c == '"' || c == '`') {
        skipQuoted(c);
      } else if (c == '[') {
        skipQuoted(']');
      } else if (c == '?' || c == ':' || c == '@' || c == '$') {
        statement.placemarker = true;
        for (++p; p < to && NameByte(*p); ++p) {
        }
      } else if (NameByte(c)) {
        while (p < to && NameByte(*p)) ++p;
      } else {
        ++p;
      }
    }
  }
  statement.end = p;
  return statement;
}
