// Catalog functions and the last insert id on SQLite.
#include "lite.h"

#include "general/catalog.h"
#include "general/sqltext.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A run of n NUL bytes as one text the engine makes.
std::string NulRun(std::size_t n) {
  return n == 1 ? "char(0)" : "replace(hex(zeroblob(" + std::to_string(n) + ")),'00',char(0))";
}

// Appends the parts from .. to joined by || as a balanced tree, so that the
// engine's limit on the depth of an expression holds for any number of parts.
void AppendJoined(std::string& out, const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  if (to - from == 1) {
    out.append(parts[from]);
    return;
  }
  const std::size_t middle = from + (to - from) / 2;
  out.append(1, '(');
  AppendJoined(out, parts, from, middle);
  out.append("||");
  AppendJoined(out, parts, middle, to);
  out.append(1, ')');
}

}  // namespace

std::string QuoteLiteral(std::string_view text) {
  std::vector<std::string> parts;  // quoted pieces and runs of NUL bytes, in order
  std::string piece = "'";
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\0') {
      if (text[i] == '\'') piece += '\'';
      piece += text[i++];
      continue;
    }
    const std::size_t run = text.find_first_not_of('\0', i);
    const std::size_t n = (run == std::string_view::npos ? text.size() : run) - i;
    if (piece.size() > 1) parts.push_back(piece + '\'');
    piece.clear();  // not assignment, whose overlap test GCC 12 misreads under -Wrestrict
    piece.push_back('\'');
    parts.push_back(NulRun(n));
    i += n;
  }
  if (piece.size() > 1 || parts.empty()) parts.push_back(piece + '\'');
  std::string out;
  AppendJoined(out, parts, 0, parts.size());
  return out;
}

namespace {

// The variables of one row of a table description, in the order they are set.
constexpr const char* kColumnVariables[] = {
    "TABLE_CATALOG", "TABLE_OWNER",      "TABLE_NAME",      "COLUMN_NAME",  "COLUMN_TYPE",
    "COLUMN_SIZE",   "COLUMN_PRECISION", "COLUMN_NULLABLE", "COLUMN_SCALE", "COLUMN_DESCRIPTION",
};

// The cells of the engine's table description.
enum TableInfoCell { kCid = 0, kName = 1, kType = 2, kNotNull = 3 };

}  // namespace

// LITETABLES([stem], [catalog], [owner], [table pattern], [type pattern])
APIRET APIENTRY LiteTablesFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 5}, [name, queue](const SqlCall& call) -> APIRET {
    DbConnection* current = nullptr;
    if (int status = call.Current(current)) return call.Number(status);
    std::string stem;  // checked here, used by the command below
    if (int status = call.NameOr(0, stem, {})) return call.Number(status);

    // The patterns are written as string literals, so they can only act as LIKE patterns.
    std::string query =
        "SELECT '' AS TABLE_CATALOG, '' as TABLE_OWNER, TBL_NAME AS TABLE_NAME, TYPE AS TABLE_TYPE, "
        "SQL AS TABLE_DESCRIPTION FROM sqlite_master ";
    const bool byName = call.Present(3), byType = call.Present(4);
    if (byType && byName)
      query += "WHERE TABLE_TYPE LIKE " + QuoteLiteral(call.Text(4)) + " AND TABLE_NAME like " +
               QuoteLiteral(call.Text(3)) + " ";
    else if (byName)
      query += "WHERE TABLE_NAME like " + QuoteLiteral(call.Text(3)) + " ";
    else if (byType)
      query += "WHERE TABLE_TYPE like " + QuoteLiteral(call.Text(4)) + " ";
    query += "ORDER BY TABLE_TYPE, TABLE_NAME";

    // A complete LITECOMMAND call of its own, traced as such.
    RXSTRING args[2] = {call.Arg(0), {static_cast<ULONG>(query.size()), query.data()}};
    if (!call.Present(0)) args[0] = {0, nullptr};
    return LiteCommandFunction(name, 2, args, queue, call.result);
  });
}

// LITECOLUMNS([stem], [catalog], [owner], table [, column pattern])
APIRET APIENTRY LiteColumnsFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 4, .maximum = 5}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    std::string stem;
    LiteConnection* current = nullptr;
    if (int status = call.CatalogStart(stem, current)) return call.Number(status);
    std::string table(call.Text(3));
    LiteStatement& statement = DefaultStatementOf<LiteStatement>(state, *current);
    // The table name is written as a quoted identifier, so it can only name a table.
    std::string text = "PRAGMA table_info(" + QuoteIdentifier(table) + ");";
    SaveSqlStatement(state, statement.sql, text.data(), text.size());

    char** cells = nullptr;
    char* message = nullptr;
    int rows = 0, columns = 0;
    int rc = sqlite3_get_table(current->db.get(), statement.sql.CString(), &cells, &rows, &columns, &message);
    EngineTable owned(cells);
    EngineMessage ownedMessage(message);
    statement.rowTotal = rows;
    statement.columnCount = columns;
    if (rc != SQLITE_OK) {
      SetDbError(state, &statement, message ? message : sqlite3_errmsg(current->db.get()),
                 sqlite3_extended_errcode(current->db.get()));
      return call.Number(-1);
    }

    RowNames names;
    ComposeNames(names, stem, kColumnVariables);
    for (int r = 1; r <= rows; ++r) {
      char** row = cells + static_cast<std::ptrdiff_t>(r) * columns;
      auto cell = [&](int i) { return std::string_view(i < columns && row[i] ? row[i] : ""); };
      const std::string_view values[] = {"",  "",  table,          cell(kName), cell(kType),
                                         "0", "0", cell(kNotNull), "0",         cell(kCid)};
      static_assert(std::size(values) == std::size(kColumnVariables));
      // A routine status 1 after a run-time failure: the interpreter raises
      // its incorrect-call error where the other functions give -16.
      if (SetRowValues(state, names, RowNumber(static_cast<std::uint64_t>(r)), values) != 0) return 1;
    }
    owned.reset();
    SetRowCount(state, static_cast<std::uint64_t>(rows));
    if (SetRowCounts(state, names, static_cast<std::uint64_t>(rows)) != 0) return 1;  // likewise
    return call.Number(0);
  });
}

// LITEDATASOURCES([stem]): SQLite has no data sources to list.
APIRET APIENTRY LiteDataSourcesFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.maximum = 1}, [](const SqlCall& call) -> APIRET {
    std::string stem;
    if (int status = call.NameOr(0, stem, DefaultStem())) return call.Number(status);
    SetRowCount(call.state, 0);
    RowNames names;
    ComposeNames(names, stem, catalog::kDataSourceNames);
    const RowNumber zero(0);
    SetRowValue(call.state, names, 0, &zero, "0");  // only the second set decides the result, 1 when it fails
    return call.Number(SetRowValue(call.state, names, 1, &zero, "0") == 0 ? 0 : 1);
  });
}

// LITEGETINSERTID(...): the row id of the last insert on the current connection.
APIRET APIENTRY LiteGetInsertIdFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {}, [](const SqlCall& call) -> APIRET {
    LiteConnection* current = nullptr;
    if (int status = call.Current(current)) return call.Number(status);
    return call.LongNumber(sqlite3_last_insert_rowid(current->db.get()));
  });
}
