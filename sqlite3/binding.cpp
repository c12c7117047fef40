// Bind values on SQLite: the converted values bound to the prepared
// statement's placemarkers without copies, and the text a statement is
// given, which starts without values.
#include "lite.h"

#include "common/rxpack/trace.h"

namespace {

int EnginePlacemarkerIndex(const void* prepared, const char* name) {
  return sqlite3_bind_parameter_index(static_cast<sqlite3_stmt*>(const_cast<void*>(prepared)), name);
}

// A bind value longer than the engine takes: refused as the engine refuses it.
int RefuseLength(PackageState* state, const void* statement) {
  SetDbError(state, static_cast<const LiteStatement*>(statement), sqlite3_errstr(SQLITE_TOOBIG), SQLITE_TOOBIG);
  return -1;
}

// Binds slot i's value to placemarker i + 1, without a copy: the value stays
// in its entry's buffer until the slot is bound anew or the statement goes.
int BindSlot(sqlite3_stmt* prepared, const BindEntry* entry, int i) {
  if (!entry) return sqlite3_bind_null(prepared, i + 1);
  switch (entry->kind) {
    case BindKind::kNull: break;
    case BindKind::kInteger: return sqlite3_bind_int64(prepared, i + 1, entry->integer);
    case BindKind::kReal: return sqlite3_bind_double(prepared, i + 1, entry->real);
    case BindKind::kBlob:
      return sqlite3_bind_blob64(prepared, i + 1, entry->buffer.get(), entry->length, SQLITE_STATIC);
    case BindKind::kText:
      return sqlite3_bind_text64(prepared, i + 1, entry->buffer.get(), entry->length, SQLITE_STATIC, SQLITE_UTF8);
  }
  return sqlite3_bind_null(prepared, i + 1);
}

}  // namespace

void SaveText(PackageState* state, LiteStatement& statement, std::string_view text) {
  SaveSqlStatement(state, statement.sql, text.data(), text.size());
  statement.binds.count = 0;
}

int ApplyBindValues(PackageState* state, LiteStatement& statement) {
  TraceInternal(state, "ApplyBindValues", "Started: Num Bind Columns: %d", statement.binds.count);
  sqlite3_stmt* prepared = statement.prepared.get();
  const std::vector<BindEntry>& entries = statement.binds.entries;
  for (int i = 0; i < statement.binds.count; ++i) {
    const BindEntry* entry =
        static_cast<std::size_t>(i) < entries.size() ? &entries[static_cast<std::size_t>(i)] : nullptr;
    int rc = BindSlot(prepared, entry, i);
    if (TracingInternal(state)) {
      if (!entry || entry->kind == BindKind::kNull)
        TraceInternal(state, "ApplyBindValues", "Bound param %d to NULL", i);
      else
        TraceInternal(state, "ApplyBindValues", "Bound param %d to \"%.*s\" Length: %d", i,
                      static_cast<int>(entry->length), entry->buffer.get(), static_cast<int>(entry->length));
    }
    if (rc != SQLITE_OK) {
      SetDbError(state, &statement, prepared ? sqlite3_errmsg(Handle(statement)) : sqlite3_errstr(rc),
                 prepared ? sqlite3_extended_errcode(Handle(statement)) : rc);
      sqlite3_clear_bindings(prepared);
      return -1;
    }
  }
  return 0;
}

BindTarget TargetOf(LiteStatement& statement) {
  const LiteConnection& connection = *Lite(statement.connection);
  return {&statement,
          statement.connection,
          statement.prepared.get(),
          EnginePlacemarkerIndex,
          connection.placemarkerLimit,
          connection.valueLengthLimit,
          RefuseLength};
}

int BindArguments(PackageState* state, LiteStatement& statement, ULONG count, const RXSTRING* args) {
  BindSet& binds = statement.binds;
  sqlite3_stmt* prepared = statement.prepared.get();
  const BindTarget target = TargetOf(statement);
  const int previous = binds.count;
  if (int status = ConvertBindValues(state, binds, target, count, args)) {
    ReleaseArgumentList(state, binds.arguments);
    // The conversion may have replaced buffers the engine was bound to.
    if (prepared) sqlite3_clear_bindings(prepared);
    return status;
  }
  int expected = prepared ? sqlite3_bind_parameter_count(prepared) : 0;
  if (binds.count != expected) {
    const int passed = binds.count;
    binds.count = previous;
    if (prepared) sqlite3_clear_bindings(prepared);
    return SetIntError(state, kSqliteSource, __LINE__, errors::kBindVariableCount, passed, expected);
  }
  return 0;
}
