// What the SQLite back-end writes into its catalog statements, read back by
// the engine's own parser: a string literal (LITETABLES' patterns) is the
// value's bytes as a text, NUL bytes included; a quoted name (LITECOLUMNS'
// and LITEDESCRIBE's table, in double quotes or backquotes) names exactly
// the value, and one the engine cannot hold (with a NUL byte) is refused,
// never read as another name.
//
// The first byte picks the quote, the rest is the value.
#include "check.h"
#include "general/sqltext.h"
#include "sqlite3/lite.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

sqlite3* Database() {
  static sqlite3* db = [] {
    sqlite3* made = nullptr;
    FUZZ_CHECK(sqlite3_open(":memory:", &made) == SQLITE_OK);
    return made;
  }();
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char quote = data[0] & 1 ? '`' : '"';
  const std::string value(reinterpret_cast<const char*>(data) + 1, size - 1);
  sqlite3* db = Database();

  // The literal is the value, as a text.
  const std::string select = "select " + QuoteLiteral(value);
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  FUZZ_CHECK(sqlite3_prepare_v2(db, select.c_str(), -1, &raw, &tail) == SQLITE_OK);
  PreparedStatement literal(raw);
  FUZZ_CHECK(literal && *tail == '\0');
  FUZZ_CHECK(sqlite3_step(literal.get()) == SQLITE_ROW);
  FUZZ_CHECK(sqlite3_column_type(literal.get(), 0) == SQLITE_TEXT);
  const auto* text = static_cast<const char*>(sqlite3_column_blob(literal.get(), 0));
  const std::string read(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(literal.get(), 0)));
  FUZZ_CHECK(read == value);
  literal.reset();

  // The quoted name is the value, or refused.
  const std::string alias = "select 1 as " + QuoteIdentifier(value, quote);
  raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, alias.c_str(), -1, &raw, &tail);  // read up to a NUL, as the catalog runs it
  PreparedStatement named(raw);
  if (value.find('\0') != std::string::npos) {
    FUZZ_CHECK(rc != SQLITE_OK);
    return 0;
  }
  FUZZ_CHECK(rc == SQLITE_OK && named && tail == alias.c_str() + alias.size());
  const char* name = sqlite3_column_name(named.get(), 0);
  FUZZ_CHECK(name != nullptr && name == value);
  return 0;
}
