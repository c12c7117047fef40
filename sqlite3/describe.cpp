// LITEDESCRIBE: the result columns of a query, described without running
// it, or the columns of the table a bare table name named.
#include "lite.h"

#include "common/rxpack/trace.h"
#include "general/build.h"
#include "general/sqltext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The describe attributes, in the order of the DESCRIBECOLUMNS list.
enum DescribeAttribute { kCid, kName, kType, kNotNull, kDefault, kKey, kAttributeCount };

// What the table description says of one column of a table.
struct TableColumn {
  std::string name, notNull, defaultValue, key;
  bool hasDefault = false;
};

// The columns of db.table as the engine describes them (hidden ones included).
// 0, or -1 after an engine error.
int DescribeTable(PackageState* state, LiteStatement& statement, const char* db, const char* table,
                  std::vector<TableColumn>& out) {
  std::string text = "PRAGMA " + QuoteIdentifier(db) + ".table_xinfo(" + QuoteIdentifier(table) + ")";
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(Handle(statement), text.c_str(), -1, &raw, nullptr);
  PreparedStatement pragma(raw);
  if (rc != SQLITE_OK) {
    SetStatementError(state, statement);
    return -1;
  }
  auto cell = [&](int i) {
    const unsigned char* value = sqlite3_column_text(raw, i);
    return std::string(value ? reinterpret_cast<const char*>(value) : "");
  };
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
    out.push_back({cell(1), cell(3), cell(4), cell(5), sqlite3_column_type(raw, 4) != SQLITE_NULL});
  if (rc != SQLITE_DONE) {
    SetStatementError(state, statement);
    return -1;
  }
  return 0;
}

// One instruction of a prepared statement's program, as EXPLAIN lists it.
struct Instruction {
  std::string opcode;
  int p1, p2, p3;
};

// Which result columns of a prepared statement are plain reads of a table
// column, found in the statement's program: a value that reaches the result
// from a table's row (through a sorter, a copy or a temporary table) is the
// column's own; one that comes from a scalar subquery (its register starts
// NULL in the subquery's subroutine), from the side of an outer join that
// may be missing (a NULL row), or from anything else may be NULL whatever
// the table declares. Where the
// program cannot be read, no column counts as a plain read.
class PlainReads {
 public:
  PlainReads(sqlite3* db, sqlite3_stmt* statement) {
    const char* text = sqlite3_sql(statement);
    if (!text) return;
    const std::string explain = std::string("EXPLAIN ") + text;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, explain.c_str(), -1, &raw, nullptr) != SQLITE_OK || !raw) {
      sqlite3_finalize(raw);
      return;
    }
    const PreparedStatement program(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      const unsigned char* opcode = sqlite3_column_text(raw, 1);
      program_.push_back({opcode ? reinterpret_cast<const char*>(opcode) : "", sqlite3_column_int(raw, 2),
                          sqlite3_column_int(raw, 3), sqlite3_column_int(raw, 4)});
    }
    readable_ = rc == SQLITE_DONE;
  }

  // Whether result column i holds a table column's value as it is stored.
  bool Plain(int i) const {
    if (!readable_) return false;
    bool any = false;
    for (std::size_t at = 0; at < program_.size(); ++at) {
      if (program_[at].opcode != "ResultRow") continue;
      any = true;
      if (i >= program_[at].p2 || !FromTable(program_[at].p1 + i, at, 0)) return false;
    }
    return any;
  }

 private:
  static constexpr int kDepthLimit = 16;  // of the copies and records followed

  // Whether the value in register reg, as instruction at reads it, was read
  // from a table's row.
  bool FromTable(int reg, std::size_t at, int depth) const {
    if (depth > kDepthLimit || StartsNull(reg)) return false;
    for (std::size_t k = at; k-- > 0;) {
      const Instruction& in = program_[k];
      const std::string& op = in.opcode;
      if (op == "Column" && in.p3 == reg) return ProgramCursorHolds(in.p1, in.p2, k, depth);
      if ((op == "Rowid" || op == "IdxRowid") && in.p2 == reg) return !MayBeNullRow(in.p1);
      if ((op == "SCopy" || op == "IntCopy") && in.p2 == reg) return FromTable(in.p1, k, depth + 1);
      if (op == "Copy" && reg >= in.p2 && reg <= in.p2 + in.p3) return FromTable(in.p1 + reg - in.p2, k, depth + 1);
      if (op == "Affinity" || op == "RealAffinity") continue;  // the value's type, not whether it is there
      if (Writes(in, reg)) return false;
    }
    return false;
  }

  // Whether column field of the program cursor c, read at instruction at, is a stored
  // table column's value.
  bool ProgramCursorHolds(int c, int field, std::size_t at, int depth) const {
    if (MayBeNullRow(c)) return false;
    for (std::size_t k = at; k-- > 0;) {
      const Instruction& in = program_[k];
      if (in.p1 != c) continue;
      if (in.opcode == "OpenRead" || in.opcode == "OpenWrite" || in.opcode == "ReopenIdx" ||
          in.opcode == "OpenAutoindex")
        return true;
      if (in.opcode == "OpenPseudo") return RecordsHold(in.p2, field, k, depth);  // rows held in register p2
      if (in.opcode == "OpenEphemeral" || in.opcode == "SorterOpen") return InsertedHold(c, field, depth);
    }
    return false;
  }

  // The records a pseudo program cursor reads from register record: those a sorter
  // or a temporary table handed out into it.
  bool RecordsHold(int record, int field, std::size_t at, int depth) const {
    for (std::size_t k = at; k < program_.size(); ++k) {
      const Instruction& in = program_[k];
      if ((in.opcode == "SorterData" || in.opcode == "RowData") && in.p2 == record)
        return InsertedHold(in.p1, field, depth);
    }
    return false;
  }

  // Whether field of every record inserted into the program cursor c is a table column's value.
  bool InsertedHold(int c, int field, int depth) const {
    bool any = false;
    for (std::size_t k = 0; k < program_.size(); ++k) {
      const Instruction& in = program_[k];
      if (in.p1 != c || (in.opcode != "SorterInsert" && in.opcode != "IdxInsert" && in.opcode != "Insert")) continue;
      const Instruction* made = nullptr;
      for (std::size_t m = k; m-- > 0 && !made;)
        if (program_[m].opcode == "MakeRecord" && program_[m].p3 == in.p2) made = &program_[m];
      if (!made || field >= made->p2) return false;
      if (!FromTable(made->p1 + field, static_cast<std::size_t>(made - program_.data()), depth + 1)) return false;
      any = true;
    }
    return any;
  }

  // Whether a program cursor's row can be missing (an outer join's NULL row).
  bool MayBeNullRow(int c) const {
    return std::any_of(program_.begin(), program_.end(), [c](const Instruction& in) {
      return (in.opcode == "NullRow" && in.p1 == c) || (in.opcode == "IfNullRow" && in.p1 == c);
    });
  }

  // Whether a subroutine of the program (a scalar subquery's: from
  // BeginSubrtn to the Return of its return register) sets the register to
  // NULL: the subquery's result starts so, and stays so when it finds no row.
  bool StartsNull(int reg) const {
    for (std::size_t k = 0; k < program_.size(); ++k) {
      if (program_[k].opcode != "BeginSubrtn") continue;
      const int returnRegister = program_[k].p2;
      for (std::size_t m = k + 1; m < program_.size(); ++m) {
        const Instruction& in = program_[m];
        if (in.opcode == "Return" && in.p1 == returnRegister) break;
        if (in.opcode == "Null" && SetsNull(in, reg)) return true;
      }
    }
    return false;
  }

  // Whether a Null instruction sets the register: it sets p2, or p2 to p3.
  static bool SetsNull(const Instruction& in, int reg) {
    return reg == in.p2 || (in.p3 > in.p2 && reg > in.p2 && reg <= in.p3);
  }

  // Whether an instruction not followed above sets the register: the
  // instructions that make a value, by the operand that names where it goes.
  static bool Writes(const Instruction& in, int reg) {
    static const std::set<std::string_view> kIntoP2 = {"Integer",    "Int64",       "Real",        "String8", "String",
                                                       "Blob",       "Variable",    "NewRowid",    "Not",     "BitNot",
                                                       "Sequence",   "SorterData",  "RowData",     "Count",   "IsTrue",
                                                       "ZeroOrNull", "BeginSubrtn", "OffsetLimit", "Move"};
    static const std::set<std::string_view> kIntoP3 = {
        "Function", "PureFunc", "AggValue",  "Add",        "Subtract",   "Multiply", "Divide",    "Remainder", "Concat",
        "BitAnd",   "BitOr",    "ShiftLeft", "ShiftRight", "MakeRecord", "Offset",   "IfNullRow", "ReadCookie"};
    static const std::set<std::string_view> kIntoP1 = {"AggFinal",      "Cast",  "SoftNull", "Gosub",
                                                       "InitCoroutine", "Yield", "AddImm",   "MustBeInt"};
    const std::string_view op = in.opcode;
    if (op == "Move") return reg >= in.p2 && reg < in.p2 + in.p3;
    if (op == "Null") return SetsNull(in, reg);
    return (kIntoP2.count(op) && in.p2 == reg) || (kIntoP3.count(op) && in.p3 == reg) ||
           (kIntoP1.count(op) && in.p1 == reg);
  }

  std::vector<Instruction> program_;
  bool readable_ = false;
};

// Describes the result columns of a query without running it: one row per
// column. 0 and the number of columns in *rows, or the function's result
// after a failure.
int DescribeColumns(PackageState* state, LiteStatement& statement, RowNames& names, long* rows) {
  sqlite3_stmt* prepared = statement.prepared.get();
  const int columns = sqlite3_column_count(prepared);
  const std::string& nullText = Data(state).nullStringOut;
  // The descriptions of the tables the columns come from, each read once.
  struct Described {
    std::string db, table;
    std::vector<TableColumn> columns;
  };
  std::vector<Described> tables;
  std::unique_ptr<PlainReads> reads;  // read from the program once a column's table declares it NOT NULL
  auto plain = [&](int c) {
    if (!reads) reads = std::make_unique<PlainReads>(Handle(statement), prepared);
    return reads->Plain(c);
  };
  for (int c = 0; c < columns; ++c) {
    const char* declared = sqlite3_column_decltype(prepared, c);
    const char* name = sqlite3_column_name(prepared, c);
    const char* db = sqlite3_column_database_name(prepared, c);
    const char* table = sqlite3_column_table_name(prepared, c);
    const char* origin = sqlite3_column_origin_name(prepared, c);
    // Views of the table descriptions, which stay put until the column is set.
    std::string_view notNull = "0", key = "0", defaultValue;
    if (db && table && origin) {
      auto found = std::find_if(tables.begin(), tables.end(),
                                [&](const Described& d) { return d.db == db && d.table == table; });
      if (found == tables.end()) {
        tables.push_back({db, table, {}});
        if (DescribeTable(state, statement, db, table, tables.back().columns) != 0) return -1;
        found = tables.end() - 1;
      }
      auto column = std::find_if(found->columns.begin(), found->columns.end(),
                                 [&](const TableColumn& t) { return sqlite3_stricmp(t.name.c_str(), origin) == 0; });
      if (column != found->columns.end()) {
        notNull = column->notNull;
        key = column->key;
        defaultValue = column->hasDefault ? column->defaultValue : nullText;
      } else {
        // The row id, which the description does not list.
        int isNotNull = 0, isKey = 0, autoIncrement = 0;
        if (sqlite3_table_column_metadata(Handle(statement), db, table, origin, nullptr, nullptr, &isNotNull, &isKey,
                                          &autoIncrement) == SQLITE_OK) {
          notNull = isNotNull ? "1" : "0";
          key = isKey ? "1" : "0";
        }
        defaultValue = nullText;
      }
    }
    // NOT NULL holds for the column only when its value is the table's own.
    if (notNull == "1" && !plain(c)) notNull = "0";
    const RowNumber position(static_cast<std::uint64_t>(c));
    const std::string_view values[kAttributeCount] = {position.text(), name ? name : "", declared ? declared : "",
                                                      notNull,         defaultValue,     key};
    // A set that fails gives the function the value 1, not -16.
    if (int rc = SetRowValues(state, names, RowNumber(static_cast<std::uint64_t>(c) + 1), values)) return rc;
  }
  *rows = columns;
  return 0;
}

// Describes a table from the rows of its table description, read from a
// run of its own: where the named statement stands does not matter, and it
// stays there. 0 and the number of rows in *rows, or the function's result
// after a failure.
int DescribeTableRows(PackageState* state, LiteStatement& statement, RowNames& names, long* rows) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(Handle(statement), statement.sql.CString(), -1, &raw, nullptr);
  const PreparedStatement description(raw);
  if (rc != SQLITE_OK || !raw) {
    SetStatementError(state, statement);
    return -1;
  }
  const int columns = sqlite3_column_count(raw);
  const int described = std::min<int>(columns, static_cast<int>(names.size()));
  const std::string& nullText = Data(state).nullStringOut;
  int row = 1;
  for (;; ++row) {
    rc = sqlite3_step(raw);
    TraceInternal(state, "SQLDescribe", "Return from sqlite3_step(): %d NumCols: %d", rc, columns);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      SetStatementError(state, statement);
      return -1;
    }
    const RowNumber number(static_cast<std::uint64_t>(row));
    for (int j = 0; j < described; ++j) {
      std::string_view value = nullText;
      if (sqlite3_column_type(raw, j) != SQLITE_NULL) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, j));
        value = text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(raw, j))) : "";
      }
      if (int failed = SetRowValue(state, names, static_cast<std::size_t>(j), &number, value)) return failed;
    }
  }
  *rows = row - 1;
  return 0;
}

}  // namespace

// LITEDESCRIBE(name [, stem]): STEM.COLUMN.attribute.n for each result column
// n of a query, or for each column of the table a bare table name named.
APIRET APIENTRY LiteDescribeFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    LiteStatement* statement = nullptr;
    std::string stem;
    if (int status = call.DescribeStart(statement, stem)) return call.Number(status);
    // Its preparation failed: try its text again.
    if (!statement->prepared && PrepareSaved(state, *statement) != 0) return call.Number(-1);

    RowNames names;
    ComposeDescribeNames(names, stem, kBuild.backend.describeAttributes);
    long rows = 0;
    int status = statement->describesTable ? DescribeTableRows(state, *statement, names, &rows)
                                           : DescribeColumns(state, *statement, names, &rows);
    if (status != 0) return call.Number(status);
    if (SetRowCounts(state, names, static_cast<std::uint64_t>(rows)) != 0) return call.Number(-16);
    return call.Number(rows);
  });
}
