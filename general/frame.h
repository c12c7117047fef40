// The handler frame of the SQL functions: fetch the state, trace the call,
// clear the status left by the previous call, check the argument count, do the
// work and hand back the result. The call's record, SqlCall, carries the steps
// handlers of every back-end repeat: a name argument normalised, the current
// connection or internal error 25, a named connection or statement, the start
// of a command, a describe or a catalog function, a statement to prepare.
//
// Allocation failure has one policy: memory running out anywhere in a handler
// (the standard containers, new, the package's own records) throws
// std::bad_alloc, and the frame turns it into internal error 10 and the
// result -10, so no exception ever reaches the interpreter. The message is
// "out of memory", or the call's outOfMemory when the handler chose another
// for the step it is in.
#pragma once

#include "build.h"
#include "cancel.h"
#include "common/rxpack/arguments.h"
#include "common/rxpack/results.h"
#include "common/rxpack/trace.h"
#include "package.h"
#include "rows.h"
#include "status.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>

// One call of an SQL function, as the handler sees it.
struct SqlCall {
  PackageState* state;
  const char* name;
  ULONG argc;
  PRXSTRING argv;
  PRXSTRING result;
  // The error the frame reports when memory runs out in the step the handler
  // is in, when it is not "out of memory" (a connect creating the registry and
  // copying its arguments says "out of memory."); nullptr otherwise.
  mutable const ErrorText* outOfMemory = nullptr;

  PackageData& data() const { return Data(state); }
  // Argument i (from 0) is present: within the count, with text of non-zero length.
  bool Present(ULONG i) const { return i < argc && argv[i].strptr && argv[i].strlength; }
  const RXSTRING& Arg(ULONG i) const {
    static const RXSTRING kAbsent{0, nullptr};
    return i < argc ? argv[i] : kAbsent;
  }
  std::string_view Text(ULONG i) const {
    return Present(i) ? std::string_view(argv[i].strptr, argv[i].strlength) : std::string_view();
  }

  // Routine status 0 with the number as the result.
  APIRET Number(long value) const { return static_cast<APIRET>(RxReturnNumber(state, result, value)); }
  // Routine status 0 with -n as the result, after internal error n.
  template <class... Values>
  APIRET Error(const ErrorText& error, Values... values) const {
    return static_cast<APIRET>(ReturnIntError(state, result, error, values...));
  }

  // The steps handlers repeat. Each gives 0, or the negative status of the
  // internal error it raised (source names it), for the handler to return
  // as the function's value.

  // Argument i normalised as an identifier of at most size - 1 characters
  // into out; -51 when it is absent or blank, -6 when it is longer.
  int Name(ULONG i, std::string& out, std::size_t size = kIdentifierLimit) const {
    return NormaliseIdentifier(state, Arg(i), size, out);
  }
  // Argument i normalised into out when it is present, else fallback.
  int NameOr(ULONG i, std::string& out, std::string_view fallback) const {
    if (Present(i)) return Name(i, out);
    out.assign(fallback);
    return 0;
  }
  // The current connection in out; -25 when none is current.
  template <class Record>
  int Current(Record*& out, const char* source = kCoreSource) const {
    out = static_cast<Record*>(CurrentConnection(state));
    return out ? 0 : SetIntError(state, source, __LINE__, errors::kNoCurrentConnection);
  }
  // The same, -22 first when no connection is open.
  template <class Record>
  int OpenCurrent(Record*& out) const {
    if (!data().environment) return SetIntError(state, kCoreSource, __LINE__, errors::kNoConnections);
    return Current(out);
  }
  // The open connection named by argument i in out; -51 or -21 when there is
  // none. Connections must be open.
  template <class Record>
  int NamedConnection(ULONG i, Record*& out, const char* source = kCoreSource) const {
    std::string connectionName;
    if (int status = Name(i, connectionName)) return status;
    out = static_cast<Record*>(FindConnection(*data().environment, connectionName));
    return out ? 0 : SetIntError(state, source, __LINE__, errors::kConnectionNotOpen, connectionName.c_str());
  }
  // SQLCOMMAND's start: the current connection (-25 when there is none) and
  // the stem, argument 0 normalised when the text follows it, else the
  // default stem.
  template <class Record>
  int CommandStart(Record*& connection, std::string& stem) const {
    if (int status = Current(connection)) return status;
    if (argc > 1 && Present(0)) return Name(0, stem);
    stem = DefaultStem();
    return 0;
  }
  // SQLCOMMAND's text: its only argument, or the one after the stem.
  std::string_view CommandText() const { return Text(argc == 1 ? 0 : 1); }
  // SQLCOMMAND's delivery of its result's rows: up to ROWLIMIT rows through
  // deliver(n) (as for DeliverRows) under the composed names, and their
  // count in STEM.NAME.0. The count, or a negative status.
  template <class Deliver>
  long long CommandRows(const void* statement, RowNames& names, Deliver&& deliver) const {
    return DeliverRowsAndCount(state, statement, names, static_cast<std::uint64_t>(data().rowLimit), deliver);
  }
  // SQLCOMMAND's end once its text ran: ROWCOUNT count (the rows delivered,
  // or those it changed when it had no result); the value 0, or -1 when a
  // later result of the text failed (laterFailed), its error in the status stem.
  APIRET CommandEnd(std::uint64_t count, bool laterFailed = false) const {
    SetRowCount(state, count);
    return Number(laterFailed ? -1 : 0);
  }
  // SQLDESCRIBE's start: the current connection (-25 when there is none) in
  // current, the statement named by argument 0, and the stem, argument 1
  // normalised or the statement's name. The overload without current drops it.
  template <class Record, class Connection>
  int DescribeStart(Record*& statement, std::string& stem, Connection*& current) const {
    if (int status = Current(current)) return status;
    if (int status = Statement(0, statement)) return status;
    return NameOr(1, stem, statement->name);
  }
  template <class Record>
  int DescribeStart(Record*& statement, std::string& stem) const {
    DbConnection* current = nullptr;
    return DescribeStart(statement, stem, current);
  }
  // SQLOPEN's and SQLEXECUTE's start: the statement named by argument 0, then
  // the current connection (-25, raised in source's name, when none is current).
  template <class Record, class Connection>
  int RunStart(Record*& statement, Connection*& current, const char* source = kCoreSource) const {
    if (int status = Statement(0, statement)) return status;
    return Current(current, source);
  }
  // The end of SQLOPEN's (open true) and SQLEXECUTE's run of a named
  // statement on a server: with a result (rows true), ROWCOUNT its rows
  // (count); without one, SQLOPEN refuses the statement as no query (-13)
  // and SQLEXECUTE gives ROWCOUNT the rows it changed (count). The value 0,
  // or -1 when a later result of the text failed (laterFailed), its error in
  // the status stem.
  APIRET RunEnd(const DbStatement& statement, bool open, bool rows, std::uint64_t count,
                bool laterFailed = false) const {
    if (rows) return CommandEnd(count, laterFailed);
    if (laterFailed) return Number(-1);
    if (open) return Error(errors::kNotQuery, statement.name.c_str());
    return CommandEnd(count);
  }
  // A catalog function's start once its own checks have passed: the clearing
  // step, the stem, argument 0 normalised or the default stem, and the
  // current connection (-25 when there is none).
  template <class Record>
  int CatalogStart(std::string& stem, Record*& connection) const {
    ClearErrors(state);
    if (int status = NameOr(0, stem, DefaultStem())) return status;
    return Current(connection);
  }
  // The named statement of argument i in out, as LookupStatement finds it.
  template <class Record>
  int Statement(ULONG i, Record*& out) const {
    DbStatement* found = nullptr;
    const int status = LookupStatement(state, i < argc ? &argv[i] : nullptr, &found);
    out = static_cast<Record*>(found);
    return status;
  }
  // SQLPREPARE's record: on the current connection (-25 when there is none),
  // named by argument 0 (-18 when it is absent, -51), the one registered
  // under the name there already (reused true), or a new one of the back-end's
  // type, registered, whose making made writes the trace lines of.
  template <class Record>
  int StatementToPrepare(Record*& out, bool& reused,
                         void (*made)(PackageState*, const std::string&,
                                      const DbConnection&) noexcept = TraceStatementMade) const {
    DbConnection* current = nullptr;
    if (int status = Current(current)) return status;
    if (!Present(0)) return SetIntError(state, kCoreSource, __LINE__, errors::kPrepareNameMissing);
    std::string statementName;
    if (int status = Name(0, statementName)) return status;
    DbEnvironment& env = *data().environment;
    int released = 0;
    DbStatement* found = ReusableStatement(state, env, statementName, current, &released);
    if (released != 0) return released;
    reused = found != nullptr;
    if (!found) {
      made(state, statementName, *current);
      found = &RegisterStatement(env, MakeStatement<Record>(*current, std::move(statementName)));
    }
    out = static_cast<Record*>(found);
    return 0;
  }
  // SQLFETCH's count of rows from argument i: batch tells whether it is
  // given, limit the count (0, or one below 0: every remaining row); -14
  // when it is not a whole number.
  int RowsArgument(ULONG i, bool& batch, std::uint64_t& limit) const {
    batch = Present(i);
    limit = 0;
    std::int64_t count = 0;
    if (batch && RxArgToLongLong(state, Arg(i), &count) != 0)
      return SetIntError(state, kBuild.backend.sourceName, __LINE__, errors::kBadRowCount);
    if (count > 0) limit = static_cast<std::uint64_t>(count);
    return 0;
  }
  // Returns the number as the function's value, as RxReturnLongLong writes it.
  APIRET LongNumber(long long value) const { return static_cast<APIRET>(RxReturnLongLong(state, result, value)); }
  // The name for a connection to open, from argument 0 or the prefix when
  // it is absent, in out; -51, or -20 when a connection of that name is open.
  int NewConnectionName(std::string& out) const {
    if (int status = NameOr(0, out, kBuild.prefix)) return status;
    if (!FindConnection(*data().environment, out)) return 0;
    return SetIntError(state, kCoreSource, __LINE__, errors::kConnectionExists, out.c_str());
  }
  // Argument i copied into a string of its own, or none when it is absent.
  std::optional<std::string> Copy(ULONG i) const {
    if (!Present(i)) return std::nullopt;
    return std::string(Text(i));
  }
};

// Whether the frame runs the clearing step, before the argument count check,
// or leaves it to the handler (which runs it after checks of its own, or
// never, as SQLDROPFUNCS).
enum class ClearOrder { kBeforeCheck, kNever };

struct FrameRules {
  ULONG minimum = 0;
  ULONG maximum = 0;  // 0: no maximum
  ClearOrder clear = ClearOrder::kBeforeCheck;
  ULONG hiddenArg = 0;  // an argument the call trace never shows (a password)
  // An argument (from 1) the call trace shows as mask makes it (a connection
  // string whose passwords must not show); 0 for none.
  ULONG maskedArg = 0;
  std::string (*mask)(std::string_view text) = nullptr;
};

// The call trace of a call whose argument rules.maskedArg is shown masked.
void EnterMasked(PackageState* state, const char* name, ULONG argc, const RXSTRING* argv, const FrameRules& rules);

template <class Work>
APIRET RunSqlFunction(PCSZ name, ULONG argc, PRXSTRING argv, PRXSTRING result, const FrameRules& rules,
                      Work&& work) noexcept {
  PackageState* state = GetThreadPackageState();
  if (!state) return 1;
  const StopSignalCall stopSignals;
  const SqlCall call{state, name, argc, argv, result};
  APIRET status = 1;
  try {
    if (rules.maskedArg && rules.maskedArg <= argc && TracingCalls(state))
      EnterMasked(state, name, argc, argv, rules);
    else
      EnterRxFunction(state, name, argc, argv, rules.hiddenArg);
    if (rules.clear == ClearOrder::kBeforeCheck) ClearErrors(state);
    if (CheckArgCount(state, name, argc, rules.minimum, rules.maximum) == 0) status = work(call);
  } catch (const std::bad_alloc&) {
    const ErrorText& error = call.outOfMemory ? *call.outOfMemory : errors::kOutOfMemory;
    try {
      status = static_cast<APIRET>(ReturnIntError(state, result, error));
    } catch (...) {  // not even the report found memory
      status = static_cast<APIRET>(RxReturnNumber(state, result, -error.number));
    }
  } catch (...) {
    status = 1;
  }
  // The status stem is written in the caller's scope as the call ends.
  EndStatus(state);
  return status;
}
