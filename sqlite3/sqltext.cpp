// The statements of an SQL text as the engine reads them, found without
// preparing them: a text of several statements is looked at as a whole
// before any of it runs, and a statement that fails is shown as its part of
// the text.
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

std::string_view PartOfText(const SavedText& sql, const char* from, const char* to) {
  auto blank = [](char c) { return c != '\0' && std::strchr(" \t\n\r\f\v", c) != nullptr; };
  const char* text = sql.text.get();
  const char* end = text + sql.length;
  while (from < to && blank(*from)) ++from;
  const char* lead = text;
  while (lead < end && blank(*lead)) ++lead;
  const char* rest = to;
  while (rest < end && blank(*rest)) ++rest;
  if (from == lead && rest >= end) return {};
  return {from, static_cast<std::size_t>(to - from)};
}

int RefuseLaterPlacemarkers(PackageState* state, LiteStatement& statement, const char* end) {
  int number = 0;  // of the statement, counting those that are not empty
  for (const char* next = statement.sql.text.get(); next < end && *next != '\0';) {
    const TextStatement found = NextStatement(next, end);
    if (found.end <= next) break;
    next = found.end;
    if (found.empty || ++number == 1 || !found.placemarker) continue;
    const std::string_view part = PartOfText(statement.sql, found.begin, found.end);
    const std::string text(part.empty() ? statement.sql.view() : part);
    return SetIntError(state, kSqliteSource, __LINE__, errors::kPlacemarkerAfterFirst, number, text.c_str());
  }
  return 0;
}
