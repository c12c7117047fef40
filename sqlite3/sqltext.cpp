// The statements of an SQL text as the engine reads them, found without
// preparing them: a text of several statements is looked at as a whole
// before any of it runs, and a statement that fails is shown as its part of
// the text.
#include "lite.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The bytes that begin white space for the engine; a vertical tab goes on
// with white space (and ends a placemarker's "(...)" suffix) but begins none.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool Space(char c) { return Blank(c) || c == '\v'; }

// A byte of a name or keyword (the engine's identifier characters).
bool NameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
         u >= 0x80;
}

// Where a named placemarker lies in a statement's text: from begin, length bytes.
struct Stretch {
  std::size_t begin;
  std::size_t length;
};

// Whether the text from begin up to end (just past a ";") is complete
// statements, as the engine's own test says: a ";" inside a trigger's body
// does not end the CREATE TRIGGER. That test knows no placemarkers, so each
// named one goes to it as a "?": "$a(;)" holds no ";" and ":end" no END.
bool Complete(const char* begin, const char* end, const std::vector<Stretch>& placemarkers) {
  std::string text;
  std::size_t done = 0;
  for (const Stretch& p : placemarkers) {
    text.append(begin + done, p.begin - done).append(1, '?');
    done = p.begin + p.length;
  }
  text.append(begin + done, static_cast<std::size_t>(end - begin) - done);
  return sqlite3_complete(text.c_str()) != 0;
}

}  // namespace

TextStatement NextStatement(const char* from, const char* to) {
  TextStatement statement{from, to, true, false};
  std::vector<Stretch> named;  // the named placemarkers so far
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
  // p at the "$", "@", ":" or "#" of a named placemarker, read as the engine
  // reads one: its name's bytes, "::" inside the name, and after it a "(...)"
  // suffix up to ")" or white space.
  auto skipNamed = [&] {
    const char* start = p;
    bool name = false;
    for (++p; p < to && *p; ++p) {
      if (NameByte(*p)) {
        name = true;
      } else if (*p == '(' && name) {
        for (++p; p < to && *p && !Space(*p) && *p != ')'; ++p) {
        }
        if (p < to && *p == ')') ++p;
        break;
      } else if (*p == ':' && p + 1 < to && p[1] == ':') {
        ++p;
      } else {
        break;
      }
    }
    named.push_back({static_cast<std::size_t>(start - from), static_cast<std::size_t>(p - start)});
  };
  while (p < to && *p) {
    const char c = *p;
    if (Blank(c)) {
      for (++p; p < to && Space(*p); ++p) {
      }
    } else if (c == '-' && p + 1 < to && p[1] == '-') {
      while (p < to && *p && *p != '\n') ++p;
    } else if (c == '/' && p + 1 < to && p[1] == '*') {
      p += 2;
      while (p < to && *p && !(*p == '*' && p + 1 < to && p[1] == '/')) ++p;
      p = p < to && *p ? p + 2 : p;
    } else if (c == ';') {
      ++p;
      if (Complete(from, p, named)) {
        statement.end = p;
        return statement;
      }
    } else {
      statement.empty = false;
      if (c == '\'' || c == '"' || c == '`') {
        skipQuoted(c);
      } else if (c == '[') {
        skipQuoted(']');
      } else if (c == '?') {
        statement.placemarker = true;
        for (++p; p < to && *p >= '0' && *p <= '9'; ++p) {
        }
      } else if (c == ':' || c == '@' || c == '$' || c == '#') {
        statement.placemarker = true;
        skipNamed();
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
