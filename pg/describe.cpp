// Describing the result columns of a named statement: from the rows it holds,
// or from the server's description of its text, which is not run.
#include "pg.h"

#include "common/rxpack/trace.h"
#include "general/build.h"

#include <charconv>
#include <map>

namespace {

constexpr int kModifierHeader = 4;  // a character or numeric modifier counts these bytes first

// Reads the server's type names once per connection. 0, or -1 after SetDbError.
int ReadTypeNames(PackageState* state, PgConnection& connection, const PgStatement& statement) {
  // The flag is set only after the whole result has been stored, so a failed query leaves it unset
  // and the next call asks the server again.
  if (connection.typeNamesRead) return 0;
  PGconn* handle = connection.handle.get();
  ResultHandle types = Exec(handle, "SELECT oid, typname FROM pg_catalog.pg_type");
  if (PQresultStatus(types.get()) != PGRES_TUPLES_OK) return SetDbError(state, handle, types.get(), &statement);
  for (int i = 0, n = PQntuples(types.get()); i < n; ++i) {
    Oid oid = 0;
    const char* text = PQgetvalue(types.get(), i, 0);
    // Results arrive as text, so the oid is parsed from decimal digits. The end of the digits
    // comes from PQgetlength because from_chars takes a range.
    std::from_chars(text, text + PQgetlength(types.get(), i, 0), oid);
    connection.typeNames.emplace(oid, PQgetvalue(types.get(), i, 1));
  }
  connection.typeNamesRead = true;
  return 0;
}

// What the table column a result column comes from says of it.
struct TableColumn {
  bool notNull = false;
  bool primaryKey = false;
};

// The columns of the tables the result's columns come from, by table and
// column number, read in one query. 0, or -1 after SetDbError.
int ReadTableColumns(PackageState* state, PgConnection& connection, const PgStatement& statement,
                     const PGresult* description, std::map<std::pair<Oid, int>, TableColumn>& out) {
  std::string tables;
  for (int i = 0, n = PQnfields(description); i < n; ++i) {
    const Oid table = PQftable(description, i);
    // A computed column such as a + 1 or count(*) has no source table. It adds nothing to the list
    // and later finds no entry in the map.
    if (table == InvalidOid) continue;
    if (!tables.empty()) tables += ',';
    tables += std::to_string(table);
  }
  if (tables.empty()) return 0;
  // The braces make a PostgreSQL array literal: tables 16384 and 16390 give "{16384,16390}", sent
  // as the one parameter $1. A table named twice does no harm, since ANY only tests membership.
  tables = "{" + tables + "}";
  const char* values[] = {tables.c_str()};
  PGconn* handle = connection.handle.get();
  // System columns have negative numbers, so attnum > 0 keeps them out of the map. The final 0
  // asks for text results, which the parsing below relies on.
  ResultHandle rows(Waiting(handle, [&] {
    return PQexecParams(handle,
                        "SELECT a.attrelid, a.attnum, a.attnotnull, EXISTS (SELECT 1 FROM pg_catalog.pg_index i "
                        "WHERE i.indrelid = a.attrelid AND i.indisprimary AND a.attnum = ANY (i.indkey)) "
                        "FROM pg_catalog.pg_attribute a WHERE a.attrelid = ANY ($1::oid[]) AND a.attnum > 0",
                        1, nullptr, values, nullptr, nullptr, 0);
  }));
  if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK) return SetDbError(state, handle, rows.get(), &statement);
  for (int r = 0, n = PQntuples(rows.get()); r < n; ++r) {
    Oid table = 0;
    int number = 0;
    const char* t = PQgetvalue(rows.get(), r, 0);
    const char* c = PQgetvalue(rows.get(), r, 1);
    std::from_chars(t, t + PQgetlength(rows.get(), r, 0), table);
    std::from_chars(c, c + PQgetlength(rows.get(), r, 1), number);
    // Booleans come as 't' or 'f' in text form. The key is the same pair that PQftable and
    // PQftablecol give for a result column, and in a key of several columns each one is marked.
    out[{table, number}] = {PQgetvalue(rows.get(), r, 2)[0] == 't', PQgetvalue(rows.get(), r, 3)[0] == 't'};
  }
  return 0;
}

}  // namespace

ColumnSizes SizesOf(Oid type, int modifier, int storageSize) noexcept {
  ColumnSizes sizes;
  if (type == types::kNumeric) {
    // numeric(10,2) has the modifier 10 * 65536 + 2 + 4 = 655366. Less the header it is 655362,
    // whose upper half is 10 and lower half 2. Without a declared precision the modifier is -1 and
    // the defaults stay.
    if (modifier >= kModifierHeader) {
      sizes.precision = ((modifier - kModifierHeader) >> 16) & 0xffff;
      sizes.scale = (modifier - kModifierHeader) & 0xffff;
    }
    sizes.size = sizes.precision;
    return sizes;
  }
  if (type == types::kVarchar || type == types::kChar) {
    // varchar(20) has the modifier 24, which gives 20. With no declared length it is -1 and the
    // size keeps its default.
    if (modifier >= kModifierHeader) sizes.size = modifier - kModifierHeader;
  } else if (type == types::kBit || type == types::kVarbit) {
    // Bit types carry no header in the modifier: bit(8) has the modifier 8.
    if (modifier > 0) sizes.size = modifier;
  } else if (storageSize > 0) {
    sizes.size = storageSize;
  }
  sizes.precision = sizes.size;
  return sizes;
}

// PGDESCRIBE(name [, stem])
APIRET APIENTRY PgDescribeFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    PgStatement* statement = nullptr;
    std::string stem;
    if (int status = call.DescribeStart(statement, stem)) return call.Number(status);
    PgConnection& connection = *statement->Connection();
    if (CheckConnection(state, connection, statement) != 0) return call.Number(-1);
    PGconn* handle = connection.handle.get();
    // A statement that holds rows is described as it stands; any other is
    // described by the server without being run, its parameters typed as
    // they were last bound or left for the server to infer.
    const PGresult* description = statement->result.get();
    // Declared outside the block because description may point into it and is read until the end
    // of the call.
    ResultHandle described;
    if (!description) {
      const std::string_view text = statement->sql.view();
      // PQprepare takes a C string and would stop at an embedded NUL, so the server would describe
      // a shorter statement than the one held.
      if (text.find('\0') != std::string_view::npos) return call.Number(RefuseNulByte(state, statement));
      const int n = statement->bound ? statement->binds.count : 0;
      ResultHandle prepared(Waiting(handle, [&] {
        return PQprepare(handle, "", statement->sql.CString(), n, n ? statement->types.data() : nullptr);
      }));
      if (PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        return call.Number(SetDbError(state, handle, prepared.get(), statement));
      // The empty name is the unnamed prepared statement, which the next unnamed prepare or
      // PQexecParams replaces. The describe must therefore come before ReadTableColumns runs its
      // query.
      described.reset(Waiting(handle, [&] { return PQdescribePrepared(handle, ""); }));
      if (PQresultStatus(described.get()) != PGRES_COMMAND_OK)
        return call.Number(SetDbError(state, handle, described.get(), statement));
      // No fields means the statement returns no rows, such as an INSERT without RETURNING.
      if (PQnfields(described.get()) == 0) return call.Error(errors::kNotQuery, statement->name.c_str());
      description = described.get();
    }
    // Both catalog reads come before the first SetRowValues, so a failure in either ends the call
    // with no row values set.
    if (ReadTypeNames(state, connection, *statement) != 0) return call.Number(-1);
    std::map<std::pair<Oid, int>, TableColumn> tableColumns;
    if (ReadTableColumns(state, connection, *statement, description, tableColumns) != 0) return call.Number(-1);

    RowNames names;
    ComposeDescribeNames(names, stem, kBuild.backend.describeAttributes);
    const int count = PQnfields(description);
    for (int i = 0; i < count; ++i) {
      const Oid type = PQftype(description, i);
      const ColumnSizes sizes = SizesOf(type, PQfmod(description, i), PQfsize(description, i));
      // The names are read once per connection, so a type created since then is not found and is
      // shown as UNKNOWN.
      auto typeName = connection.typeNames.find(type);
      // These defaults stand for a column with no entry in the map: it is shown as nullable and
      // not part of a primary key.
      TableColumn column{false, false};
      bool fromTable = false;
      if (auto found = tableColumns.find({PQftable(description, i), PQftablecol(description, i)});
          found != tableColumns.end()) {
        column = found->second;
        fromTable = true;
      }
      // The sizes are never negative.
      const RowNumber size(static_cast<std::uint64_t>(sizes.size)),
          precision(static_cast<std::uint64_t>(sizes.precision)), scale(static_cast<std::uint64_t>(sizes.scale));
      const char* fieldName = PQfname(description, i);
      const std::string_view values[] = {
          fieldName ? fieldName : "",
          typeName != connection.typeNames.end() ? std::string_view(typeName->second) : std::string_view("UNKNOWN"),
          size.text(),
          precision.text(),
          scale.text(),
          fromTable && column.notNull ? "0" : "1",
          column.primaryKey ? "1" : "0",
          type == types::kBytea ? "1" : "0",
      };
      // Only the number of values is checked here. Their order must be kept in step with the
      // attribute list by hand.
      static_assert(std::size(values) == std::size(kServerDescribeAttributes), "one value per describe attribute");
      // Rows count from 1, so the first column is row 1. A failure part way leaves the rows
      // already set in place.
      if (SetRowValues(state, names, RowNumber(static_cast<std::uint64_t>(i) + 1), values) != 0)
        return call.Number(-16);
    }
    if (SetRowCounts(state, names, static_cast<std::uint64_t>(count)) != 0) return call.Number(-16);
    return call.Number(count);
  });
}
