// The status stem (prefix + "CA"): database errors, internal errors, row
// counts, the clearing step every SQL function begins with, and the write
// that ends every call.
#pragma once

#include "common/rxpack/state.h"
#include "common/rxpack/trace.h"
#include "package.h"

#include <cstdint>
#include <string>
#include <string_view>

// One internal error: its number and the printf format of its message.
struct ErrorText {
  int number;
  const char* format;
};

// The internal errors of the core; those only one back-end raises are in its
// header, in this namespace too.
namespace errors {
inline constexpr ErrorText kIdentifierTooLong{6, "identifier is too long; max length is %d"};
inline constexpr ErrorText kNotInteger{7, "value is not a valid integer."};
inline constexpr ErrorText kOutOfMemory{10, "out of memory"};
inline constexpr ErrorText kOutOfMemoryRegistry{10, "out of memory."};
inline constexpr ErrorText kArrayCountMissing{10, "rexx variable not found"};
inline constexpr ErrorText kStemElementMissing{10, "rexx variable \"%s\" not found"};
inline constexpr ErrorText kUnknownVariable{11, "unknown variable \"%s\"."};
inline constexpr ErrorText kNotSettable{12, "variable \"%s\" is not settable."};
inline constexpr ErrorText kNotQuery{13, "statement \"%s\" is not a query."};
inline constexpr ErrorText kBadRowCount{14, "<num-rows> is not a valid integer."};
inline constexpr ErrorText kCannotSetVariable{16, "unable to set REXX variable"};
inline constexpr ErrorText kPrepareNameMissing{18, "statement name omitted or null"};
inline constexpr ErrorText kNullVariableName{19, "null (\"\") variable name."};
inline constexpr ErrorText kConnectionExists{20, "connection already open with name \"%s\"."};
inline constexpr ErrorText kConnectionNotOpen{21, "connection \"%s\" is not open."};
inline constexpr ErrorText kNoConnections{22, "no connections open."};
inline constexpr ErrorText kStatementNameMissing{23, "statement name omitted or null"};
inline constexpr ErrorText kNoSuchStatement{24, "statement \"%s\" does not exist"};
inline constexpr ErrorText kNoCurrentConnection{25, "no connection is current"};
inline constexpr ErrorText kNotExecuted{26, "statement \"%s\" has not been OPENed or EXECUTEd"};
inline constexpr ErrorText kZeroLengthIdentifier{51, "zero length identifier"};
inline constexpr ErrorText kBindCount{61, "%d bind values passed. %d expected"};
inline constexpr ErrorText kBindVariableCount{61, "%d bind variables passed. %d expected."};
inline constexpr ErrorText kTooManyBindValues{61, "%d bind values passed. At most %d can be bound"};
inline constexpr ErrorText kBindNotPaired{62, "bind values must be paired"};
inline constexpr ErrorText kBadPlacemarkerName{63, "invalid substitution variable name \"%s\" at bind pair %d."};
inline constexpr ErrorText kPlacemarkerBeyondSlots{
    63, "substitution variable \"%s\" at bind pair %d is placemarker %d; at most %d can be bound."};
inline constexpr ErrorText kBadDatatype{64, "invalid datatype <%s> specified."};
inline constexpr ErrorText kBadPort{65, "port \"%s\" in host \"%s\" is not a number from 1 to 65535."};
inline constexpr ErrorText kNulInArgument{67, "the %s argument holds a NUL byte"};
inline constexpr ErrorText kBadHostArgument{68, "host argument: %s."};
inline constexpr ErrorText kFileOpen{86, "<open> on file <%s> failed: %s."};
inline constexpr ErrorText kFileRead{86, "<read> on file <%s> failed: %s."};
inline constexpr ErrorText kFileClose{86, "<close> on file <%s> failed: %s."};
inline constexpr ErrorText kArrayCountsDiffer{88, "array index counts not equal"};
inline constexpr ErrorText kNotBoolean{97, "value is not a valid boolean."};
}  // namespace errors

// The core's own source name in detailed messages.
inline constexpr const char* kCoreSource = "general/dabrel";

// Records internal error n with the message made from the error's format and
// the values, in INTERRM and INTCODE. Returns -n.
int SetIntError(PackageState* state, const char* source, int line, ErrorText error, ...);
// The same with a message that is already formatted.
int SetIntErrorText(PackageState* state, const char* source, int line, int number, std::string_view message);
// SetIntError from the core, then -n as the function's result. Routine status 0.
int ReturnIntError(PackageState* state, PRXSTRING result, ErrorText error, ...);

// The status stem is kept in the package's record (StatusRecord) while a
// call runs and written into the caller's variables once, as the call ends
// (EndStatus, from the handler frame): SQLCODE and ROWCOUNT after every call,
// in one request of the variable pool with whatever else the call changed,
// and every variable after a failure. Nothing is skipped because it was
// written before: the script may read the stem in another scope (a procedure
// that does not expose it, the caller after one) or may have dropped it.

// The record as a package starts: every variable cleared, all of them to be
// sent by the first write. false when memory runs out.
bool StartStatus(StatusRecord& status) noexcept;

// Sets one variable's value in the record; a failure's variables go through
// SetSQLCA and SetIntError, which also mark the call failed.
void SetStatusText(PackageState* state, StatusVariable variable, std::string_view value);

// Records a database error (or warning): SQLCODE, SQLERRM, SQLTEXT, SQLSTATE,
// NATIVECODE (the engine's own error number, 0 when there is none), and the
// server's DETAIL and HINT where it gives them; any sign of an error also
// shows as INTCODE -1 with "DABREL-1: Database Error".
void SetSQLCA(PackageState* state, int sqlcode, std::string_view sqlstate, std::string_view sqlerrm,
              std::string_view sqltext, long nativeCode = 0, std::string_view detail = {}, std::string_view hint = {});

// Where a back-end met a database error, as the internal trace shows it: the
// line, the statement record and the engine's handle (either may be nullptr).
struct ErrorSite {
  int line;
  const void* statement = nullptr;
  const void* handle = nullptr;
};
// Records a database error a back-end read from its engine or found itself:
// the trace line "SetDbError" naming the back-end's source and the site, then
// SetSQLCA with SQLCODE -1. Returns -1.
int RecordDbError(PackageState* state, const ErrorSite& site, std::string_view sqlstate, std::string_view sqlerrm,
                  std::string_view sqltext = {}, long nativeCode = 0, std::string_view detail = {},
                  std::string_view hint = {});
// The same for a warning: the trace line "SetDbWarning", SQLCODE 1. Returns 1.
int RecordDbWarning(PackageState* state, const ErrorSite& site, std::string_view sqlstate, std::string_view sqlerrm,
                    long nativeCode = 0);

// The notices a call keeps (NOTICE.1 to NOTICE.n); later ones go to the
// internal trace only.
inline constexpr int kNoticeLimit = 100;
// Sets the next NOTICE.n of the call to the text and NOTICE.0 to their
// count, in a build whose engine gives notices.
void AddNotice(PackageState* state, std::string_view text);
// Records the call's ROWCOUNT (and the routine's trace line). Inline, as the
// clearing step below: every call of a fetch makes both.
void TraceRowCount(PackageState* state, std::uint64_t count) noexcept;
inline void SetRowCount(PackageState* state, std::uint64_t count) {
  if (TracingInternal(state)) [[unlikely]]
    TraceRowCount(state, count);
  Data(state).status.rowCount = count;
}
void ClearDBError(PackageState* state);
void ClearIntError(PackageState* state);
// The clearing step every SQL function begins with: the call is open, its
// ROWCOUNT 0 until it counts rows, and a database error and an internal error
// left by the previous call are cleared.
void ClearRecordedErrors(PackageState* state);
inline void ClearErrors(PackageState* state) {
  StatusRecord& status = Data(state).status;
  status.open = true;
  status.rowCount = 0;
  if (status.sqlCode != 0 || status.internalError != 0 || status.notices != 0) ClearRecordedErrors(state);
}

// Writes the open call's status into the caller's variables, as said above;
// the call is closed after. Allocates nothing.
void WriteStatus(PackageState* state) noexcept;
inline void EndStatus(PackageState* state) noexcept {
  if (Data(state).status.open) WriteStatus(state);
}

// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string FormatText(const char* format, ...);
