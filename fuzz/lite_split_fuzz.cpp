// The statements LITECOMMAND finds in a text before any of it runs, against
// the engine: the pieces joined give the text back; each piece before the
// last ends in a ";" that makes it complete by sqlite3_complete; and wherever the engine prepares the text
// from the start of a piece, it reads what the pieces say: the empty pieces
// there (blanks, comments, a lone ";"), which it passes over, and the next
// one, whose end is where the engine's tail pointer says its statement ends
// and which holds a placemarker exactly when the engine counts one. When only
// empty pieces are left, the engine finds no statement. (LITECOMMAND runs each
// statement by the engine's tail pointer; the pieces decide which statement a
// placemarker is refused in, and what SQLTEXT shows of a statement.)
//
// The input is the text; LITECOMMAND, like the engine, reads it up to a NUL.
#include "check.h"
#include "sqlite3/lite.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A database with the tables the tests' texts name, so that the engine
// prepares their statements. Nothing is ever stepped.
sqlite3* Schema() {
  static sqlite3* db = [] {
    sqlite3* made = nullptr;
    FUZZ_CHECK(sqlite3_open(":memory:", &made) == SQLITE_OK);
    const char* tables =
        "create table t(n integer); create table a(x); create table b(x, y); create table v(a, b);"
        "create table \"x y\"(z); create view w as select 1 as one;";
    FUZZ_CHECK(sqlite3_exec(made, tables, nullptr, nullptr, nullptr) == SQLITE_OK);
    return made;
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const std::string text(bytes, strnlen(bytes, size));  // the engine's copy ends at a NUL
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  sqlite3* db = Schema();

  std::vector<TextStatement> pieces;
  std::string joined;
  for (const char* from = begin; from < end;) {
    const TextStatement piece = NextStatement(from, end);
    FUZZ_CHECK(piece.begin == from && piece.end > from && piece.end <= end);
    const std::string part(from, static_cast<std::size_t>(piece.end - from));
    // Every piece but the last ends at a ";", which completes it by the
    // engine's test when that test reads the piece as the engine does: when
    // it holds no named placemarker, which the test does not know
    // ("$a(;)" is one placemarker, ":end" no END).
    if (piece.end < end) {
      FUZZ_CHECK(part.back() == ';');
      FUZZ_CHECK(part.find_first_of("$:@#") != std::string::npos || sqlite3_complete(part.c_str()));
    }
    joined += part;
    pieces.push_back(piece);
    from = piece.end;
  }
  FUZZ_CHECK(joined == text);

  for (std::size_t i = 0; i < pieces.size(); ++i) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, pieces[i].begin, -1, &raw, &tail);
    const PreparedStatement prepared(raw);
    if (rc != SQLITE_OK) continue;  // LITECOMMAND stops at a statement the engine refuses
    std::size_t k = i;
    while (k + 1 < pieces.size() && pieces[k].empty) ++k;
    if (pieces[k].empty) {
      FUZZ_CHECK(!prepared && tail == end);
      continue;
    }
    FUZZ_CHECK(prepared && tail == pieces[k].end);
    FUZZ_CHECK(pieces[k].placemarker == (sqlite3_bind_parameter_count(prepared.get()) > 0));
  }
  return 0;
}
