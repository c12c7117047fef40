// Catalog functions (tables, columns, databases of the server) and the last
// generated AUTO_INCREMENT value.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/catalog.h"

#include <span>

namespace {

// Which SHOW statement, and the variable names its rows are delivered under:
// first the names given to result columns, then the constants of every row.
struct CatalogKind {
  const char* label;
  std::span<const char* const> names;
  // The name index of result column i, or -1 when it is not delivered.
  int (*nameOfColumn)(unsigned i);
};

using namespace catalog;

constexpr CatalogKind kTables{"tables", kTableNames, [](unsigned) { return 0; }};
constexpr CatalogKind kDataSources{"data sources", kDataSourceNames, [](unsigned) { return 0; }};
constexpr CatalogKind kColumns{"columns", kColumnNames, [](unsigned i) {
                                 // SHOW COLUMNS: Field, Type, Null, Key, Default, Extra
                                 constexpr int kByColumn[] = {kColumnName, kColumnType, kColumnNullable,
                                                              -1,          -1,          kColumnDescription};
                                 return i < std::size(kByColumn) ? kByColumn[i] : -1;
                               }};

// Delivers the next row of a catalog result as row n under the composed names.
// 0 delivered, 1 no more rows, -16 a variable could not be set, -26 no result.
int FetchInfoRow(PackageState* state, const MyConnection& connection, MyStatement& statement, std::uint64_t n,
                 const CatalogKind& kind, std::string_view table) {
  TraceInternal(state, "FetchInfoRow", "%p,%s,%llu,%s", static_cast<void*>(&statement), statement.names.stem().c_str(),
                static_cast<unsigned long long>(n), kind.label);
  MYSQL_RES* result = statement.result.get();
  if (!result) return SetIntError(state, kMySource, __LINE__, errors::kNotExecuted, statement.name.c_str());
  MYSQL_ROW row = mysql_fetch_row(result);
  if (!row) return 1;
  const unsigned long* lengths = mysql_fetch_lengths(result);
  const RowNumber number(n);
  auto set = [&](int index, std::string_view value) {
    return SetRowValue(state, statement.names, static_cast<std::size_t>(index), &number, value) == 0;
  };

  TypeText type;
  const unsigned count = mysql_num_fields(result);
  for (unsigned i = 0; i < count; ++i) {
    const int index = kind.nameOfColumn(i);
    if (index < 0) continue;
    std::string_view value = ColumnValue(state, row, lengths, i);
    if (&kind == &kColumns && index == kColumnType && row[i]) {
      type = ParseTypeText(value);
      value = type.name;
    } else if (&kind == &kColumns && index == kColumnNullable) {
      value = row[i] && value == "YES" ? "1" : "0";
    }
    if (!set(index, value)) return SetIntError(state, kMySource, __LINE__, errors::kCannotSetVariable);
  }

  bool ok = true;
  if (&kind == &kTables) {
    ok = set(1, connection.database) && set(2, "") && set(3, "TABLE") && set(4, "");
  } else if (&kind == &kColumns) {
    const RowNumber size(static_cast<std::uint64_t>(LeadingNumber(type.precision) + LeadingNumber(type.scale)));
    ok = set(kColumnTableCatalog, connection.database) && set(kColumnTableOwner, "") && set(kColumnTableName, table) &&
         set(kColumnSize, size.text()) && set(kColumnPrecision, type.precision) && set(kColumnScale, type.scale);
  } else {
    ok = set(1, "");
  }
  if (!ok) return SetIntError(state, kMySource, __LINE__, errors::kCannotSetVariable);
  return 0;
}

// Runs a SHOW statement through the current connection's DEFAULT statement and
// delivers its rows under the stem of argument 1 (or the default stem).
// makeText(handle) gives the statement text once the connection is known.
template <class MakeText>
APIRET RunCatalogQuery(const SqlCall& call, const CatalogKind& kind, MakeText makeText, std::string_view table) {
  PackageState* state = call.state;
  std::string stem;
  MyConnection* connection = nullptr;
  if (int status = call.CatalogStart(stem, connection)) return call.Number(status);
  MyStatement* statement = &DefaultStatement(state, *connection);
  MYSQL* handle = connection->handle.get();
  const std::string text = makeText(handle);
  SaveText(state, *statement, text);
  if (int status = ExecuteStatement(state, *connection, *statement)) return call.Number(status);
  if (int status = ReadColumns(state, *statement)) return call.Number(status);

  ComposeNames(statement->names, stem, kind.names);
  const long long rows = DeliverRowsAndCount(state, statement, statement->names, 0, [&](std::uint64_t n) {
    return FetchInfoRow(state, *connection, *statement, n, kind, table);
  });
  if (rows < 0) return call.Number(static_cast<long>(rows));
  statement->DropResult();
  SetRowCount(state, static_cast<std::uint64_t>(rows));
  return call.Number(0);
}

// text as the body of a single-quoted string literal, escaped by the client
// library for the connection's character set and SQL mode.
std::string QuotedLiteral(MYSQL* handle, std::string_view text) {
  std::string escaped(2 * text.size() + 1, '\0');
  unsigned long length = mysql_real_escape_string(handle, escaped.data(), text.data(), text.size());
  if (length == static_cast<unsigned long>(-1)) length = 0;
  escaped.resize(length);
  return "'" + escaped + "'";
}

// A table name as backquoted identifiers, one per part between periods, with
// backquotes inside a part doubled: `db`.`table`.
std::string QuotedTableName(std::string_view name) {
  std::string quoted = "`";
  for (char c : name) {
    if (c == '.') {
      quoted += "`.`";
    } else {
      if (c == '`') quoted += '`';
      quoted += c;
    }
  }
  quoted += '`';
  return quoted;
}

}  // namespace

TypeText ParseTypeText(std::string_view text) {
  TypeText parsed;
  if (text == "date") {
    parsed.name = text;
    parsed.precision = "10";
    return parsed;
  }
  enum { kName, kPrecision, kScale, kNone } part = kName;
  std::size_t start = 0;
  parsed.name = text;
  auto close = [&](std::size_t end) {
    std::string_view piece = text.substr(start, end - start);
    if (part == kName)
      parsed.name = piece;
    else if (part == kPrecision)
      parsed.precision = piece;
    else if (part == kScale)
      parsed.scale = piece;
  };
  for (std::size_t i = 0; i < text.size() && part != kNone; ++i) {
    char c = text[i];
    if (c == '(' && part == kName) {
      close(i);
      part = kPrecision;
      start = i + 1;
    } else if (c == ',') {
      close(i);
      part = kScale;
      start = i + 1;
    } else if (c == ')') {
      close(i);
      part = kNone;
    }
  }
  if (part != kNone) close(text.size());
  return parsed;
}

long long LeadingNumber(std::string_view text) {
  constexpr long long kCap = 1'000'000'000'000LL;  // beyond any real width; keeps sums in range
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > kCap) return kCap;
  }
  return value;
}

// SQLTABLES([stem], [catalog], [owner], [pattern], [type])
APIRET APIENTRY MyTablesFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 5, .clear = ClearOrder::kNever};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    const std::string_view pattern = call.Text(3);
    const bool filtered = call.Present(3);
    return RunCatalogQuery(call, kTables,
                           [&](MYSQL* handle) {
                             return filtered ? "SHOW TABLES LIKE " + QuotedLiteral(handle, pattern)
                                             : std::string("SHOW TABLES");
                           },
                           {});
  });
}

// SQLCOLUMNS([stem], [catalog], [owner], table [, pattern])
APIRET APIENTRY MyColumnsFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 4, .maximum = 5, .clear = ClearOrder::kNever};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    if (!call.Present(3)) return 1;  // the table name is required
    const std::string_view table = call.Text(3);
    return RunCatalogQuery(
        call, kColumns, [&](MYSQL*) { return "SHOW COLUMNS FROM " + QuotedTableName(table); }, table);
  });
}

// SQLDATASOURCES([stem])
APIRET APIENTRY MyDataSourcesFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 1, .clear = ClearOrder::kNever};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    return RunCatalogQuery(call, kDataSources, [](MYSQL*) { return std::string("SHOW DATABASES"); }, {});
  });
}

// MYGETINSERTID(...)
APIRET APIENTRY MyGetInsertIdFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 0}, [](const SqlCall& call) -> APIRET {
    MyConnection* connection = nullptr;
    if (int status = call.Current(connection)) return call.Number(status);
    return call.LongNumber(static_cast<long long>(mysql_insert_id(connection->handle.get())));
  });
}
