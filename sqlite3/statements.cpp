// Immediate statements, named statements and cursors on SQLite.
#include "sqlite3.h"

#include "../common/rxpack/trace.h"
#include "../common/rxpack/variables.h"
#include "../general/build.h"
#include "../general/sqltext.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

std::string_view Decimal(char (&buffer)[24], unsigned long long value) {
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return {buffer, static_cast<std::size_t>(end - buffer)};
}

// Makes the "STEM.COLUMN." names of the statement's result columns under stem,
// unless they were made for this stem and this preparation already.
void PrepareRowNames(LiteStatement& statement, const std::string& stem) {
  RowNames& names = statement.names;
  if (names.madeFor == statement.preparation && names.stem == stem &&
      names.prefixes.size() == static_cast<std::size_t>(statement.columnCount))
    return;
  names.stem = stem;
  names.madeFor = statement.preparation;
  names.prefixes.resize(static_cast<std::size_t>(statement.columnCount));
  for (int i = 0; i < statement.columnCount; ++i) {
    const char* column = statement.prepared ? sqlite3_column_name(statement.prepared.get(), i) : nullptr;
    std::string& prefix = names.prefixes[static_cast<std::size_t>(i)];
    prefix.assign(stem).append(1, '.').append(column ? column : "").append(1, '.');
    UppercaseInPlace(prefix.data());
  }
}

// Runs COMMIT after a statement when AUTOCOMMIT is on; a failure shows in the
// status stem but does not change the function's result.
void AutoCommit(PackageState* state, LiteStatement& statement) {
  if (Data(state).autoCommit != 1) return;
  char* message = nullptr;
  int rc = sqlite3_exec(Handle(statement), "COMMIT", nullptr, nullptr, &message);
  EngineMessage owned(message);
  if (rc != SQLITE_OK)
    SetDbError(state, &statement, owned ? owned.get() : sqlite3_errmsg(Handle(statement)),
               sqlite3_extended_errcode(Handle(statement)));
}

// A failed step: the engine's message, and the prepared statement goes.
int StepFailed(PackageState* state, LiteStatement& statement) {
  SetDbError(state, &statement,
             statement.prepared ? sqlite3_errmsg(Handle(statement)) : sqlite3_errstr(SQLITE_MISUSE),
             statement.prepared ? sqlite3_extended_errcode(Handle(statement)) : SQLITE_MISUSE);
  statement.prepared.reset();
  return -1;
}

// Runs a statement that delivers no rows and sets ROWCOUNT to its changes;
// with finalize the prepared statement goes, else it is left ready to run again.
int RunNonQuery(PackageState* state, LiteStatement& statement, bool finalize) {
  if (!statement.prepared) return StepFailed(state, statement);
  if (sqlite3_step(statement.prepared.get()) != SQLITE_DONE) return StepFailed(state, statement);
  int changes = sqlite3_changes(Handle(statement));
  sqlite3_reset(statement.prepared.get());
  if (finalize) {
    SetRowCount(state, static_cast<std::uint64_t>(changes));
    statement.prepared.reset();
    AutoCommit(state, statement);
  } else {
    AutoCommit(state, statement);
    SetRowCount(state, static_cast<std::uint64_t>(changes));
  }
  return 0;
}

// Delivers rows 1, 2, ... into stem until the end or until limit rows (0: no
// limit). The count delivered, or a negative status.
long FetchRows(PackageState* state, LiteStatement& statement, const std::string& stem, unsigned long limit) {
  unsigned long rows = 0;
  for (unsigned long n = 1;; ++n) {
    int rc = FetchRow(state, statement, stem, n);
    if (rc < 0) return rc;
    if (rc > 0) break;
    rows = n;
    if (limit != 0 && n >= limit) break;
  }
  return static_cast<long>(rows);
}

int EnginePlacemarkerIndex(const void* prepared, const char* name) {
  return sqlite3_bind_parameter_index(static_cast<sqlite3_stmt*>(const_cast<void*>(prepared)), name);
}

}  // namespace

std::string DefaultStem() { return std::string(kBuild.prefix) + "."; }

int PrepareSaved(PackageState* state, LiteStatement& statement) {
  statement.prepared.reset();
  statement.binds.retired.clear();
  ++statement.preparation;
  sqlite3_stmt* prepared = nullptr;
  int rc = sqlite3_prepare_v2(Handle(statement), statement.sql.text.get(), -1, &prepared, nullptr);
  statement.prepared.reset(prepared);
  if (rc != SQLITE_OK) {
    SetDbError(state, &statement, sqlite3_errmsg(Handle(statement)), sqlite3_extended_errcode(Handle(statement)));
    statement.prepared.reset();
    return -1;
  }
  return 0;
}

int FetchRow(PackageState* state, LiteStatement& statement, const std::string& stem, unsigned long row) {
  TraceInternal(state, "FetchRow Sarted", "Stem: %s Rowcount: %d nrow: %d start: %d cols: %d", stem.c_str(),
                static_cast<int>(row), statement.rowTotal, statement.rowsFetched, statement.columnCount);
  if (!statement.prepared)
    return SetIntError(state, kSqliteSource, __LINE__, errors::kNotExecuted, statement.name.c_str());
  sqlite3_stmt* prepared = statement.prepared.get();
  int rc = sqlite3_step(prepared);
  TraceInternal(state, "FetchRow", "Return from sqlite3_step(): %d NumCols: %d", rc, statement.columnCount);
  if (rc == SQLITE_DONE) return 1;
  if (rc != SQLITE_ROW) return StepFailed(state, statement);

  PrepareRowNames(statement, stem);
  const std::string& nullText = Data(state).nullStringOut;
  std::string& name = statement.names.scratch;
  char digits[24];
  std::string_view number = Decimal(digits, row);
  bool failed = false;
  for (int i = 0; i < statement.columnCount && !failed; ++i) {
    const std::string& prefix = statement.names.prefixes[static_cast<std::size_t>(i)];
    if (row != 0)
      name.assign(prefix).append(number);
    else
      name.assign(prefix, 0, prefix.size() - 1);
    // Any value reads as its text (a blob as its bytes); only a missing text
    // asks for the type, to tell SQL NULL from an empty blob.
    const char* value = reinterpret_cast<const char*>(sqlite3_column_text(prepared, i));
    std::size_t length = 0;
    if (value) {
      length = static_cast<std::size_t>(sqlite3_column_bytes(prepared, i));
    } else if (sqlite3_column_type(prepared, i) == SQLITE_NULL) {
      value = nullText.data();
      length = nullText.size();
    }
    failed = SetRexxVariable(state, name.data(), name.size(), value ? value : "", value ? length : 0) != 0;
  }
  ++statement.rowsFetched;
  if (failed) return SetIntError(state, kSqliteSource, __LINE__, errors::kCannotSetVariable);
  return 0;
}

int SetRowCountVar(PackageState* state, LiteStatement& statement, const std::string& stem, unsigned long rows) {
  TraceInternal(state, "SetRowCountVar", "%p,%s,%lu", static_cast<void*>(&statement), stem.c_str(), rows);
  PrepareRowNames(statement, stem);
  char digits[24];
  std::string_view count = Decimal(digits, rows);
  std::string& name = statement.names.scratch;
  for (const std::string& prefix : statement.names.prefixes) {
    name.assign(prefix).append(1, '0');
    if (SetRexxVariable(state, name.data(), name.size(), count.data(), count.size()) != 0) return -16;
  }
  return 0;
}

namespace {

// Binds slot i's value to placemarker i + 1, without a copy: the value stays
// in its entry's buffer until the slot is bound anew or the statement goes.
int BindSlot(sqlite3_stmt* prepared, const BindEntry* entry, int i) {
  if (!entry || entry->null) return sqlite3_bind_null(prepared, i + 1);
  return sqlite3_bind_text(prepared, i + 1, entry->buffer.get(), static_cast<int>(entry->length), SQLITE_STATIC);
}

}  // namespace

int ApplyBindValues(PackageState* state, LiteStatement& statement) {
  TraceInternal(state, "ApplyBindValues", "Started: Num Bind Columns: %d", statement.binds.count);
  sqlite3_stmt* prepared = statement.prepared.get();
  for (int i = 0; i < statement.binds.count; ++i) {
    const BindEntry* entry = statement.binds.entries[static_cast<std::size_t>(i)].get();
    int rc = BindSlot(prepared, entry, i);
    if (TracingInternal(state)) {
      if (!entry || entry->null)
        TraceInternal(state, "ApplyBindValues", "Bound param %d to NULL", i);
      else
        TraceInternal(state, "ApplyBindValues", "Bound param %d to \"%s\" Length: %d", i, entry->buffer.get(),
                      static_cast<int>(entry->length));
    }
    if (rc != SQLITE_OK) {
      SetDbError(state, &statement, prepared ? sqlite3_errmsg(Handle(statement)) : sqlite3_errstr(rc),
                 prepared ? sqlite3_extended_errcode(Handle(statement)) : rc);
      return -1;
    }
  }
  statement.binds.retired.clear();  // the engine reads none of them any more
  return 0;
}

int BindArguments(PackageState* state, LiteStatement& statement, ULONG count, const RXSTRING* args) {
  BindSet& binds = statement.binds;
  sqlite3_stmt* prepared = statement.prepared.get();
  if (!prepared) binds.retired.clear();
  BindTarget target{&statement, statement.connection, prepared, EnginePlacemarkerIndex};
  if (int status = ConvertBindValues(state, binds, target, count, args)) {
    FreeArgv(state, binds.arguments);
    // A conversion that failed part way may have replaced buffers the engine
    // still reads. A statement that is not running is bound to what the slots
    // hold now; a running one keeps the old buffers until it is bound anew.
    if (prepared && !sqlite3_stmt_busy(prepared)) {
      for (int i = 0; i < binds.count; ++i) BindSlot(prepared, binds.entries[static_cast<std::size_t>(i)].get(), i);
      binds.retired.clear();
    }
    return status;
  }
  int expected = prepared ? sqlite3_bind_parameter_count(prepared) : 0;
  if (binds.count != expected) {
    statement.prepared.reset();
    binds.retired.clear();
    return SetIntErrorText(state, kSqliteSource, __LINE__, errors::kBindVariableCount.number,
                           FormatText(errors::kBindVariableCount.format, binds.count, expected));
  }
  return 0;
}

LiteStatement* GetStatement(const SqlCall& call, int* status) {
  DbStatement* statement = nullptr;
  *status = LookupStatement(call.state, call.argc ? &call.argv[0] : nullptr, kSqliteSource, &statement);
  return *status == 0 ? Lite(statement) : nullptr;
}

// LITECOMMAND(text) or LITECOMMAND([stem], text [, bind values...])
APIRET APIENTRY LiteCommand(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    DbConnection* current = CurrentConnection(call);
    if (!current) return call.Error(errors::kNoCurrentConnection);
    std::string stem = DefaultStem();
    if (call.argc > 1 && call.Present(0))
      if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), stem)) return call.Number(status);
    LiteStatement& statement = DefaultStatement(state, current);
    std::string_view text = call.Text(call.argc == 1 ? 0 : 1);
    if (int status = SaveSqlStatement(state, statement.sql, text.data(), text.size())) return call.Number(status);
    statement.query = SelectStatement(state, statement.sql.text.get(), static_cast<std::size_t>(statement.sql.length));
    statement.binds.count = 0;  // a new text starts without bind values
    if (PrepareSaved(state, statement) != 0) return call.Number(-1);

    if (call.argc >= 3) {
      if (int status = BindArguments(state, statement, call.argc - 2, call.argv + 2)) {
        statement.prepared.reset();
        return call.Number(status);
      }
      if (ApplyBindValues(state, statement) != 0) {
        statement.prepared.reset();
        return 1;
      }
    }

    if (!statement.query) {
      if (!statement.prepared) {  // the text held no statement: nothing to run
        SetRowCount(state, 0);
        return call.Number(0);
      }
      return call.Number(RunNonQuery(state, statement, true));
    }
    statement.rowsFetched = 0;
    statement.columnCount = sqlite3_column_count(statement.prepared.get());
    long rows = FetchRows(state, statement, stem, static_cast<unsigned long>(call.data().rowLimit));
    if (rows < 0) {
      statement.prepared.reset();
      return call.Number(rows);
    }
    int status = SetRowCountVar(state, statement, stem, static_cast<unsigned long>(rows));
    sqlite3_reset(statement.prepared.get());
    statement.prepared.reset();
    if (status != 0) return call.Number(status);
    SetRowCount(state, static_cast<std::uint64_t>(rows));
    return call.Number(0);
  });
}

// LITEPREPARE(name, text): a text without a blank names a table to describe.
APIRET APIENTRY LitePrepare(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    DbConnection* current = CurrentConnection(call);
    if (!current) return call.Error(errors::kNoCurrentConnection);
    if (!call.Present(0)) return call.Error(errors::kPrepareNameMissing);
    std::string statementName;
    if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), statementName)) return call.Number(status);

    DbEnvironment& env = *call.data().environment;
    LiteStatement* statement = Lite(FindStatement(env, statementName));
    if (statement && statement->connection != current) {
      RegistryRemove(statement);
      --statement->connection->statementCount;
      if (int status = ReleaseStatement(state, statement)) return call.Number(status);
      statement = nullptr;
    }
    if (!statement) {
      TraceInternal(state, "OpenStatement", "%s,%p", statementName.c_str(), static_cast<void*>(current));
      TraceInternal(state, "AllocateStatement", "%s,%p", statementName.c_str(), static_cast<void*>(current));
      auto made = std::make_unique<LiteStatement>();
      made->connection = current;
      made->name = statementName;
      statement = made.release();
      RegistryInsert(statement, env.statements, kStatementBuckets);
      ++current->statementCount;
    }

    std::string_view argument = call.Text(1);
    std::string text = argument.find(' ') == std::string_view::npos
                           ? std::string("PRAGMA table_info(").append(argument).append(");")
                           : std::string(argument);
    if (int status = SaveSqlStatement(state, statement->sql, text.data(), text.size())) return call.Number(status);
    statement->query = SelectStatement(state, statement->sql.text.get(), static_cast<std::size_t>(statement->sql.length));
    statement->binds.count = 0;  // a new text starts without bind values
    if (PrepareSaved(state, *statement) != 0) return call.Number(-1);
    statement->columnCount = statement->prepared ? sqlite3_column_count(statement->prepared.get()) : 0;
    return call.Number(0);
  });
}

namespace {

// LITEOPEN and LITEEXECUTE: bind the values and, for a statement that is not a
// query, run it.
APIRET RunNamed(const SqlCall& call, bool open) {
  PackageState* state = call.state;
  int status = 0;
  LiteStatement* statement = GetStatement(call, &status);
  if (!statement) return call.Number(status);
  if (!CurrentConnection(call)) return call.Error(errors::kNoCurrentConnection);
  if (open && !statement->query) {
    statement->prepared.reset();
    return call.Error(errors::kNotQuery, statement->name.c_str());
  }
  statement->rowsFetched = 0;
  if ((status = BindArguments(state, *statement, call.argc - 1, call.argv + 1)) != 0) return call.Number(status);
  if (statement->binds.count != 0 && ApplyBindValues(state, *statement) != 0) {
    statement->prepared.reset();
    return call.Number(-1);
  }
  if (statement->query) {
    SetRowCount(state, 0);
    return call.Number(0);
  }
  return call.Number(RunNonQuery(state, *statement, false));
}

}  // namespace

// LITEOPEN(name [, bind values...])
APIRET APIENTRY LiteOpen(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1},
                        [](const SqlCall& call) { return RunNamed(call, true); });
}

// LITEEXECUTE(name [, bind values...])
APIRET APIENTRY LiteExecute(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1},
                        [](const SqlCall& call) { return RunNamed(call, false); });
}

// LITEFETCH(name [, rows]): one row into NAME.column, or up to rows rows (0:
// all) into NAME.column.n.
APIRET APIENTRY LiteFetch(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    int status = 0;
    LiteStatement* statement = GetStatement(call, &status);
    if (!statement) return call.Number(status);
    if (!statement->prepared) return call.Error(errors::kNotExecuted, statement->name.c_str());
    if (!call.Present(1)) {
      int rc = FetchRow(state, *statement, statement->name, 0);
      if (rc < 0) return call.Number(rc);
      long fetched = rc == 0 ? 1 : 0;
      SetRowCount(state, static_cast<std::uint64_t>(fetched));
      return call.Number(fetched);
    }
    uint32_t limit = 0;
    if (RxArgToUInt(state, call.Arg(1), &limit) != 0) return call.Error(errors::kBadRowCount);
    long rows = FetchRows(state, *statement, statement->name, limit);
    if (rows < 0) return call.Number(rows);
    if (SetRowCountVar(state, *statement, statement->name, static_cast<unsigned long>(rows)) != 0)
      return call.Number(-16);
    SetRowCount(state, static_cast<std::uint64_t>(rows));
    return call.Number(rows);
  });
}

// LITECLOSE(name)
APIRET APIENTRY LiteClose(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    int status = 0;
    LiteStatement* statement = GetStatement(call, &status);
    if (!statement) return call.Number(status);
    if (statement->prepared) {
      sqlite3_reset(statement->prepared.get());
      statement->prepared.reset();
    }
    return call.Number(0);
  });
}

// LITEDISPOSE(name)
APIRET APIENTRY LiteDispose(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 1}, [](const SqlCall& call) -> APIRET {
    int status = 0;
    LiteStatement* statement = GetStatement(call, &status);
    if (!statement) return call.Number(status);
    RegistryRemove(statement);
    DbConnection* connection = statement->connection;
    status = ReleaseStatement(call.state, statement);
    --connection->statementCount;
    return call.Number(status);
  });
}

// LITEDESCRIBE(name [, stem]): the statement's rows under the describe
// attribute names, STEM.COLUMN.attribute.row.
APIRET APIENTRY LiteDescribe(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    if (!CurrentConnection(call)) return call.Error(errors::kNoCurrentConnection);
    int status = 0;
    LiteStatement* statement = GetStatement(call, &status);
    if (!statement) return call.Number(status);
    std::string stem = statement->name;
    if (call.Present(1))
      if ((status = CheckIdentifier(state, call.Arg(1), IdentifierLimit(), stem)) != 0) return call.Number(status);

    const auto& attributes = kBuild.backend.describeAttributes;
    // Columns beyond the describe attributes have no name to go under and are left out.
    const int described = std::min<int>(statement->columnCount, static_cast<int>(attributes.size()));
    const std::string& nullText = Data(state).nullStringOut;
    std::string variable;
    char digits[24];
    int row = 1;
    for (;; ++row) {
      sqlite3_stmt* prepared = statement->prepared.get();
      int rc = prepared ? sqlite3_step(prepared) : SQLITE_MISUSE;
      TraceInternal(state, "SQLDescribe", "Return from sqlite3_step(): %d NumCols: %d", rc, statement->columnCount);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        StepFailed(state, *statement);
        return 1;
      }
      std::string_view number = Decimal(digits, static_cast<unsigned long long>(row));
      for (int j = 0; j < described; ++j) {
        variable.assign(stem).append(".COLUMN.").append(attributes[static_cast<std::size_t>(j)]).append(1, '.').append(number);
        const char* value = nullText.data();
        std::size_t length = nullText.size();
        if (sqlite3_column_type(prepared, j) != SQLITE_NULL) {
          value = reinterpret_cast<const char*>(sqlite3_column_text(prepared, j));
          length = static_cast<std::size_t>(sqlite3_column_bytes(prepared, j));
        }
        if (int rc2 = SetRexxVariable(state, variable.data(), variable.size(), value ? value : "", value ? length : 0))
          return call.Number(rc2);
      }
    }
    const int rows = row - 1;
    std::string_view count = Decimal(digits, static_cast<unsigned long long>(rows));
    for (const char* attribute : attributes) {
      variable.assign(stem).append(".COLUMN.").append(attribute).append(".0");
      if (SetRexxVariable(state, variable.data(), variable.size(), count.data(), count.size()) != 0)
        return call.Number(-16);
    }
    return call.Number(rows);
  });
}
