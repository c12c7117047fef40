// Catalog functions (tables, columns, databases of the server) and the last
// value a sequence gave in the session. Their arguments go to the server as
// parameters of queries of the system catalogs.
#include "pg.h"

#include "common/rxpack/trace.h"
#include "general/catalog.h"
#include "general/package.h"

#include <charconv>
#include <optional>
#include <span>

namespace {

using namespace catalog;

constexpr const char* kUndefinedTableState = "42P01";

// The tables and views of every schema of the search path but the system's
// own, also one hidden by a table of the same name in an earlier schema (or
// those of the schema asked for), in the search path's order, as the columns
// of kTableNames.
constexpr const char* kTablesQuery =
    "SELECT c.relname, current_database(), n.nspname, t.kind, "
    "coalesce(pg_catalog.obj_description(c.oid, 'pg_class'), '') "
    "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "JOIN (VALUES ('r', 'TABLE'), ('p', 'TABLE'), ('v', 'VIEW'), ('m', 'MATERIALIZED VIEW'), "
    "('f', 'FOREIGN TABLE')) AS t (relkind, kind) ON t.relkind = c.relkind::text "
    "WHERE CASE WHEN $1::text IS NULL THEN n.nspname = ANY (pg_catalog.current_schemas(false)) "
    "AND n.nspname NOT IN ('pg_catalog', 'information_schema') ELSE n.nspname = $1 END "
    "AND ($2::text IS NULL OR c.relname LIKE $2) AND ($3::text IS NULL OR t.kind = upper($3)) "
    "ORDER BY pg_catalog.array_position(pg_catalog.current_schemas(false), n.nspname), n.nspname, c.relname";

// The columns of one table: name, type, not null, description, database,
// schema, table, then the type's number and modifier and its storage size.
constexpr const char* kColumnsQuery =
    "SELECT a.attname, t.typname, NOT a.attnotnull, "
    "coalesce(pg_catalog.col_description(c.oid, a.attnum), ''), current_database(), n.nspname, c.relname, "
    "a.atttypid, a.atttypmod, t.typlen "
    "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
    "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relname = $2 "
    "AND CASE WHEN $1::text IS NULL THEN pg_catalog.pg_table_is_visible(c.oid) ELSE n.nspname = $1 END "
    "AND ($3::text IS NULL OR a.attname LIKE $3) ORDER BY a.attnum";

// Whether the table PGCOLUMNS names exists, found as kColumnsQuery finds it.
constexpr const char* kTableExistsQuery =
    "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relname = $2 AND CASE WHEN $1::text IS NULL THEN pg_catalog.pg_table_is_visible(c.oid) "
    "ELSE n.nspname = $1 END";

constexpr const char* kDataSourcesQuery =
    "SELECT datname, coalesce(pg_catalog.shobj_description(oid, 'pg_database'), '') "
    "FROM pg_catalog.pg_database WHERE datallowconn AND NOT datistemplate ORDER BY datname";

// One catalog query: the variable names of its rows and its text.
struct CatalogKind {
  const char* label;
  std::span<const char* const> names;
  const char* query;
};
constexpr CatalogKind kTables{"tables", kTableNames, kTablesQuery};
constexpr CatalogKind kColumns{"columns", kColumnNames, kColumnsQuery};
constexpr CatalogKind kDataSources{"data sources", kDataSourceNames, kDataSourcesQuery};

long Number(const PGresult* result, int row, int column) {
  long value = 0;
  const char* text = PQgetvalue(result, row, column);
  std::from_chars(text, text + PQgetlength(result, row, column), value);
  return value;
}

// Delivers row r of a catalog result as row r + 1 under the composed names.
// 0, or -16 when a variable could not be set.
int DeliverCatalogRow(PackageState* state, RowNames& names, const PGresult* result, int r, const CatalogKind& kind) {
  TraceInternal(state, "FetchInfoRow", "%s,%d,%s", names.stem().c_str(), r + 1, kind.label);
  const RowNumber n(static_cast<std::uint64_t>(r) + 1);
  auto set = [&](std::size_t index, std::string_view value) {
    return SetRowValue(state, names, index, &n, value) == 0;
  };
  auto cell = [&](int column) {
    return std::string_view(PQgetvalue(result, r, column), static_cast<std::size_t>(PQgetlength(result, r, column)));
  };
  bool ok = true;
  if (&kind == &kColumns) {
    const ColumnSizes sizes = SizesOf(static_cast<Oid>(Number(result, r, 7)), static_cast<int>(Number(result, r, 8)),
                                      static_cast<int>(Number(result, r, 9)));
    // The sizes are never negative.
    const RowNumber size(static_cast<std::uint64_t>(sizes.size)),
        precision(static_cast<std::uint64_t>(sizes.precision)), scale(static_cast<std::uint64_t>(sizes.scale));
    for (int i = kColumnName; i <= kColumnTableName && ok; ++i) {
      std::string_view value = cell(i);
      if (i == kColumnNullable) value = value == "t" ? "1" : "0";
      ok = set(static_cast<std::size_t>(i), value);
    }
    ok = ok && set(kColumnSize, size.text()) && set(kColumnPrecision, precision.text()) &&
         set(kColumnScale, scale.text());
  } else {
    for (std::size_t i = 0; i < kind.names.size() && ok; ++i) ok = set(i, cell(static_cast<int>(i)));
  }
  return ok ? 0 : SetIntError(state, kPgSource, __LINE__, errors::kCannotSetVariable);
}

// Runs a catalog query on the current connection with the arguments as its
// parameters (absent ones as NULL) and delivers its rows under the stem of
// argument 0 (or the default stem).
APIRET RunCatalogQuery(const SqlCall& call, const CatalogKind& kind,
                       std::span<const std::optional<std::string>> arguments) {
  PackageState* state = call.state;
  std::string stem;
  PgConnection* connection = nullptr;
  if (int status = call.CatalogStart(stem, connection)) return call.Number(status);
  PgStatement* statement = &DefaultStatementOf<PgStatement>(state, *connection);
  SaveText(state, *statement, kind.query);
  if (CheckConnection(state, *connection, statement) != 0) return call.Number(-1);
  std::vector<const char*> values;
  for (const auto& argument : arguments) values.push_back(argument ? argument->c_str() : nullptr);
  PGconn* handle = connection->handle.get();
  ResultHandle rows(Waiting(handle, [&] {
    return PQexecParams(handle, kind.query, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr,
                        0);
  }));
  if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK)
    return call.Number(SetDbError(state, handle, rows.get(), statement));
  const int count = PQntuples(rows.get());
  if (count == 0 && &kind == &kColumns) {
    // No columns: the table may not exist, which is an error naming it, as
    // the server names a relation it does not know.
    ResultHandle found(Waiting(handle, [&] {
      return PQexecParams(handle, kTableExistsQuery, 2, nullptr, values.data(), nullptr, nullptr, 0);
    }));
    if (PQresultStatus(found.get()) != PGRES_TUPLES_OK)
      return call.Number(SetDbError(state, handle, found.get(), statement));
    if (PQntuples(found.get()) == 0) {
      std::string table = arguments[0] ? *arguments[0] + "." : std::string();
      table.append(arguments[1].value_or(""));
      return call.Number(
          SetDbErrorText(state, kUndefinedTableState, "relation \"" + table + "\" does not exist", statement));
    }
  }
  RowNames& names = statement->names;
  ComposeNames(names, stem, kind.names);
  for (int r = 0; r < count; ++r)
    if (int status = DeliverCatalogRow(state, names, rows.get(), r, kind)) return call.Number(status);
  if (SetRowCounts(state, names, static_cast<std::uint64_t>(count)) != 0) return call.Number(-16);
  SetRowCount(state, static_cast<std::uint64_t>(count));
  return call.Number(0);
}

// RunCatalogQuery with arguments 2 to 4 as the query's parameters, once the
// clearing step refused any that holds a NUL byte (libpq would cut it there).
APIRET RunCatalogQueryOnArguments(const SqlCall& call, const CatalogKind& kind) {
  for (ULONG i : {2u, 3u, 4u})
    if (call.Text(i).find('\0') != std::string_view::npos) {
      ClearErrors(call.state);
      return call.Number(RefuseNulByte(call.state, nullptr));
    }
  const std::optional<std::string> arguments[] = {call.Copy(2), call.Copy(3), call.Copy(4)};
  return RunCatalogQuery(call, kind, arguments);
}

}  // namespace

// PGTABLES([stem], [catalog], [owner], [pattern], [type])
APIRET APIENTRY PgTablesFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 5, .clear = ClearOrder::kNever};
  return RunSqlFunction(name, argc, argv, result, rules,
                        [](const SqlCall& call) { return RunCatalogQueryOnArguments(call, kTables); });
}

// PGCOLUMNS([stem], [catalog], [owner], table [, pattern])
APIRET APIENTRY PgColumnsFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 4, .maximum = 5, .clear = ClearOrder::kNever};
  return RunSqlFunction(name, argc, argv, result, rules, [](const SqlCall& call) -> APIRET {
    if (!call.Present(3)) return 1;  // the table name is required: a malformed call, before the clearing step
    return RunCatalogQueryOnArguments(call, kColumns);
  });
}

// PGDATASOURCES([stem])
APIRET APIENTRY PgDataSourcesFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  FrameRules rules{.minimum = 0, .maximum = 1, .clear = ClearOrder::kNever};
  return RunSqlFunction(name, argc, argv, result, rules,
                        [](const SqlCall& call) -> APIRET { return RunCatalogQuery(call, kDataSources, {}); });
}

// PGGETINSERTID(): lastval() of the session, or -1 with the server's message
// when no sequence gave a value in it. Inside a transaction the question is
// asked under a savepoint, so that its failure does not fail the transaction.
APIRET APIENTRY PgGetInsertIdFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 0, .maximum = 0}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PgConnection* connection = nullptr;
    if (int status = call.Current(connection)) return call.Number(status);
    if (CheckConnection(state, *connection, nullptr) != 0) return call.Number(-1);
    PGconn* handle = connection->handle.get();
    const bool inTransaction = PQtransactionStatus(handle) == PQTRANS_INTRANS;
    const std::string savepoint = inTransaction ? PackageObjectName("insert_id") : std::string();
    if (inTransaction) ResultHandle saved = Exec(handle, ("SAVEPOINT " + savepoint).c_str());
    ResultHandle value = Exec(handle, "SELECT lastval()");
    const bool ok = PQresultStatus(value.get()) == PGRES_TUPLES_OK && PQntuples(value.get()) == 1;
    long long id = -1;
    if (ok) {
      const char* text = PQgetvalue(value.get(), 0, 0);
      std::from_chars(text, text + PQgetlength(value.get(), 0, 0), id);
    } else {
      SetDbError(state, handle, value.get(), nullptr);
    }
    if (inTransaction) {
      if (!ok) ResultHandle undone = Exec(handle, ("ROLLBACK TO SAVEPOINT " + savepoint).c_str());
      ResultHandle released = Exec(handle, ("RELEASE SAVEPOINT " + savepoint).c_str());
    }
    return call.LongNumber(id);
  });
}
