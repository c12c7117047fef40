// The variables the catalog functions deliver each row under, in the order
// the server back-ends set them (STEM.TABLE_NAME.n, ...).
#pragma once

namespace catalog {

inline constexpr const char* kTableNames[] = {"TABLE_NAME", "TABLE_CATALOG", "TABLE_OWNER", "TABLE_TYPE",
                                              "TABLE_DESCRIPTION"};
inline constexpr const char* kColumnNames[] = {
    "COLUMN_NAME", "COLUMN_TYPE", "COLUMN_NULLABLE", "COLUMN_DESCRIPTION", "TABLE_CATALOG",
    "TABLE_OWNER", "TABLE_NAME",  "COLUMN_SIZE",     "COLUMN_PRECISION",   "COLUMN_SCALE"};
inline constexpr const char* kDataSourceNames[] = {"DSN_NAME", "DSN_DESCRIPTION"};

// The positions of kColumnNames.
enum ColumnName {
  kColumnName,
  kColumnType,
  kColumnNullable,
  kColumnDescription,
  kColumnTableCatalog,
  kColumnTableOwner,
  kColumnTableName,
  kColumnSize,
  kColumnPrecision,
  kColumnScale,
};
static_assert(sizeof kColumnNames / sizeof kColumnNames[0] == kColumnScale + 1);

}  // namespace catalog
