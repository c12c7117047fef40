// Describing the result columns of a named statement.
#include "my.h"

#include "common/rxpack/trace.h"
#include "general/build.h"

namespace {

constexpr std::string_view kUnknownType = "UNKNOWN";
constexpr std::string_view kTextType = "TEXT";
constexpr unsigned kBinaryCharset = 63;  // the character set number of bytes without one

// A text column comes with a blob type code and a character set; only a
// column in the binary character set holds bytes.
bool IsTextColumn(const MYSQL_FIELD& field) {
  return field.type >= MYSQL_TYPE_TINY_BLOB && field.type <= MYSQL_TYPE_BLOB && field.charsetnr != kBinaryCharset;
}

// TEXT for a text column, else the name of the first datatype row with the
// field's type code.
std::string_view TypeName(const MYSQL_FIELD& field) {
  if (IsTextColumn(field)) return kTextType;
  for (const DatatypeRow& row : kBuild.backend.datatypes)
    if (row.code == static_cast<int>(field.type)) return row.name;
  return kUnknownType;
}

// Sets "STEM.COLUMN.attribute.index+1" for every describe attribute of column
// index, which the column table holds. 0 set, -16 a variable could not be set.
int SetColumnDescription(PackageState* state, MyStatement& statement, std::size_t index) {
  TraceInternal(state, "GetColumn", "%p,%d,%s", static_cast<void*>(&statement), static_cast<int>(index),
                statement.names.stem().c_str());
  const MYSQL_FIELD* field = statement.columns[index];
  const RowNumber width(field->length), scale(field->decimals);
  const std::string_view values[] = {
      {field->name, field->name_length},
      TypeName(*field),
      width.text(),
      width.text(),
      scale.text(),
      (field->flags & NOT_NULL_FLAG) ? "0" : "1",
      (field->flags & PRI_KEY_FLAG) ? "1" : "0",
      (field->flags & BLOB_FLAG) ? "1" : "0",
  };
  static_assert(std::size(values) == std::size(kServerDescribeAttributes), "one value per describe attribute");
  return SetRowValues(state, statement.names, RowNumber(index + 1), values) == 0 ? 0 : -16;
}

}  // namespace

// SQLDESCRIBE(name [, stem])
APIRET APIENTRY MyDescribeFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    MyStatement* statement = nullptr;
    std::string stem;
    MyConnection* connection = nullptr;
    if (int status = call.DescribeStart(statement, stem, connection)) return call.Number(status);
    // A statement that holds rows is described as it stands: its text is not
    // sent again, so the rows stay where fetching left them.
    if (!statement->result) {
      // A statement runs with the values it was last opened with; one never
      // given values must have no placemarkers.
      if (!statement->withValues)
        if (int status = BindStatement(state, *connection, *statement, 0, nullptr)) return call.Number(status);
      if (int status = ExecuteStatement(state, *connection, *statement)) return call.Number(status);
      if (!statement->result) return call.Error(errors::kNotQuery, statement->name.c_str());
    }
    MYSQL_RES* rows = statement->result.get();
    const unsigned count = mysql_num_fields(rows);
    statement->ForgetColumns();
    mysql_field_seek(rows, 0);
    for (unsigned i = 0; i < count; ++i) statement->columns.push_back(mysql_fetch_field(rows));

    ComposeDescribeNames(statement->names, stem, kBuild.backend.describeAttributes);
    for (std::size_t i = 0; i < count; ++i)
      if (int status = SetColumnDescription(state, *statement, i)) return call.Number(status);
    if (SetRowCounts(state, statement->names, count) != 0) return call.Number(-16);
    return call.Number(static_cast<long>(count));
  });
}
