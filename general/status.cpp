/*
 * Collects a call's outcome, whether errors, warnings, counts or notices, in the package's
 * StatusRecord and turns that record into REXX variables when the call ends. The error routines
 * funnel into SetIntErrorText or SetSQLCA, which store text through SetStatusText and raise the
 * failed flag. WriteStatus later reads the changed bits and that flag to choose what to send, then
 * resets both. EndStatus writes only a record that ClearErrors has opened, so the clearing step
 * has to come first in a call. Notice texts are the exception: AddNotice hands them over at once,
 * and only their count waits for the final write.
 */
#include "status.h"

#include "build.h"
#include "cancel.h"
#include "common/rxpack/results.h"
#include "common/rxpack/trace.h"
#include "common/rxpack/variables.h"
#include "package.h"
#include "rows.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Detailed messages name the source of an error when the run flags are exactly this.
constexpr unsigned kDetailedMessageFlags = 10;
constexpr std::string_view kDatabaseErrorText = "DABREL-1: Database Error";

// Formats into a small buffer first and allocates by length only when that was too short. The
// first pass works on a copy because vsnprintf uses up its va_list and the second pass needs the
// values again. 255 characters still fit beside the NUL; 256 take the second pass. A formatting
// failure gives an empty string.
std::string FormatTextV(const char* format, va_list values) {
  va_list copy;
  va_copy(copy, values);
  char small[256];
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return {};
  if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
  std::string text(static_cast<std::size_t>(length), '\0');
  // The size includes the terminator, which lands on the NUL the string already keeps after its
  // last character.
  std::vsnprintf(text.data(), text.size() + 1, format, values);
  return text;
}

std::string Decimal(long long value) {
  // The longest value, -9223372036854775808, takes 20 characters and a NUL, so the text is never
  // cut and snprintf's result is its true length.
  char text[24];
  return std::string(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%lld", value)));
}

}  // namespace

std::string FormatText(const char* format, ...) {
  va_list values;
  va_start(values, format);
  std::string text = FormatTextV(format, values);
  va_end(values);
  return text;
}

bool StartStatus(StatusRecord& status) noexcept {
  try {
    // A fresh record has failed set, so the first write sends the whole stem even if no call has
    // failed.
    status = StatusRecord{};
    for (std::size_t i = 0; i < kStatusVariableCount; ++i) {
      status.names[i].assign(kBuild.prefix).append("CA.").append(kStatusVariables[i].name);
      status.values[i].assign(kStatusVariables[i].cleared);
    }
    // WriteStatus masks with present last, so NOTICE.0 stays unsent in such a build even after a
    // failure.
    if (!kBuild.backend.notices) status.present &= ~StatusBit(StatusVariable::kNoticeCount);
    return true;
  } catch (...) {
    return false;
  }
}

// The bit is set even when the value is the same as before. For SQLCODE and ROWCOUNT a text stored
// here would not show, since WriteStatus takes those two from their numbers.
void SetStatusText(PackageState* state, StatusVariable variable, std::string_view value) {
  StatusRecord& status = Data(state).status;
  status.values[static_cast<std::size_t>(variable)].assign(value);
  status.changed |= StatusBit(variable);
}

int SetIntErrorText(PackageState* state, const char* source, int line, int number, std::string_view message) {
  // A string_view need not end in a NUL, which the %s conversions below rely on.
  std::string text(message);
  TraceInternal(state, "SetIntError", "%s,%d,%d,%s", source, line, number, text.c_str());
  StatusRecord& status = Data(state).status;
  // Error 7, for example, is kept as -7, shows as INTCODE -7 with a message beginning "DABREL-07:
  // ", and is returned as -7.
  status.internalError = -number;
  status.failed = true;
  std::string formatted = state->runFlags == kDetailedMessageFlags
                              ? FormatText("DABREL-%02d: %s [%s:%d]", number, text.c_str(), source, line)
                              : FormatText("DABREL-%02d: %s", number, text.c_str());
  SetStatusText(state, StatusVariable::kIntErrm, formatted);
  SetStatusText(state, StatusVariable::kIntCode, Decimal(-number));
  return -number;
}

int SetIntError(PackageState* state, const char* source, int line, ErrorText error, ...) {
  va_list values;
  // va_start must not name a reference parameter, so error is passed by value.
  va_start(values, error);
  std::string message = FormatTextV(error.format, values);
  va_end(values);
  return SetIntErrorText(state, source, line, error.number, message);
}

int ReturnIntError(PackageState* state, PRXSTRING result, ErrorText error, ...) {
  va_list values;
  va_start(values, error);
  std::string message = FormatTextV(error.format, values);
  va_end(values);
  int code = SetIntErrorText(state, kCoreSource, __LINE__, error.number, message);
  return RxReturnNumber(state, result, code);
}

void SetSQLCA(PackageState* state, int sqlcode, std::string_view sqlstate, std::string_view sqlerrm,
              std::string_view sqltext, long nativeCode, std::string_view detail, std::string_view hint) {
  // A database error in a call whose wait a stop signal cancelled is the
  // cancellation; a COMMIT whose outcome that left unknown says so still.
  std::string cancelled;
  // Warnings (1) and plain successes (0) keep their own texts even when a stop signal has arrived.
  if (sqlcode < 0)
    if (const int signal = CancellingSignal()) {
      // The string is declared outside this block because sqlerrm becomes a view of it and is read
      // until the record has copied it.
      cancelled = CancelledMessage(signal);
      if (sqlstate == kOutcomeUnknownState)
        cancelled.append(": ").append(sqlerrm);
      else
        sqlstate = kCancelledState;
      sqlerrm = cancelled;
    }
  TraceInternal(state, "SetSQLCA", "%d,%.*s,%.*s,%.*s", sqlcode, static_cast<int>(sqlstate.size()), sqlstate.data(),
                static_cast<int>(sqlerrm.size()), sqlerrm.data(), static_cast<int>(sqltext.size()), sqltext.data());
  StatusRecord& status = Data(state).status;
  status.sqlCode = sqlcode;
  status.changed |= StatusBit(StatusVariable::kSqlCode);
  SetStatusText(state, StatusVariable::kSqlErrm, sqlerrm);
  SetStatusText(state, StatusVariable::kSqlText, sqltext);
  SetStatusText(state, StatusVariable::kSqlState, sqlstate);
  SetStatusText(state, StatusVariable::kNativeCode, Decimal(nativeCode));
  SetStatusText(state, StatusVariable::kSqlDetail, detail);
  SetStatusText(state, StatusVariable::kSqlHint, hint);
  // A warning counts too: SQLCODE 1 also sets INTCODE to -1 and makes the next write send the full
  // stem.
  if (sqlcode != 0 || !sqlstate.empty() || !sqlerrm.empty()) {
    status.failed = true;
    SetStatusText(state, StatusVariable::kIntCode, "-1");
    SetStatusText(state, StatusVariable::kIntErrm, kDatabaseErrorText);
  }
}

int RecordDbError(PackageState* state, const ErrorSite& site, std::string_view sqlstate, std::string_view sqlerrm,
                  std::string_view sqltext, long nativeCode, std::string_view detail, std::string_view hint) {
  TraceInternal(state, "SetDbError", "%s,%d,%p,%p", kBuild.backend.sourceName, site.line, site.statement, site.handle);
  SetSQLCA(state, -1, sqlstate, sqlerrm, sqltext, nativeCode, detail, hint);
  return -1;
}

int RecordDbWarning(PackageState* state, const ErrorSite& site, std::string_view sqlstate, std::string_view sqlerrm,
                    long nativeCode) {
  TraceInternal(state, "SetDbWarning", "%s,%d,%p,%p", kBuild.backend.sourceName, site.line, site.statement,
                site.handle);
  SetSQLCA(state, 1, sqlstate, sqlerrm, {}, nativeCode);
  return 1;
}

void TraceRowCount(PackageState* state, std::uint64_t count) noexcept {
  TraceInternal(state, "SetRowCount", "%llu", static_cast<unsigned long long>(count));
}

void ClearDBError(PackageState* state) {
  TraceInternal(state, "ClearDBError", nullptr);
  SetRowCount(state, 0);
  StatusRecord& status = Data(state).status;
  status.sqlCode = 0;
  for (std::size_t i = 0; i < kStatusVariableCount; ++i)
    if (kStatusVariables[i].database) {
      // Marking each cleared variable as changed matters: otherwise a successful call would send
      // only SQLCODE and ROWCOUNT and leave the old error's texts in the script.
      status.values[i].assign(kStatusVariables[i].cleared);
      status.changed |= 1u << i;
    }
}

void ClearIntError(PackageState* state) {
  TraceInternal(state, "ClearIntError", nullptr);
  Data(state).status.internalError = 0;
  SetStatusText(state, StatusVariable::kIntErrm, "");
  SetStatusText(state, StatusVariable::kIntCode, "0");
}

void ClearRecordedErrors(PackageState* state) {
  StatusRecord& status = Data(state).status;
  if (status.sqlCode != 0) ClearDBError(state);
  if (status.internalError != 0) ClearIntError(state);
  // Only the count goes back to 0; NOTICE.1 and later variables set by an earlier call are not
  // touched here.
  if (status.notices != 0) {
    status.notices = 0;
    SetStatusText(state, StatusVariable::kNoticeCount, "0");
  }
}

void AddNotice(PackageState* state, std::string_view text) {
  StatusRecord& status = Data(state).status;
  if (status.notices >= kNoticeLimit) return;
  ++status.notices;
  std::string& name = Data(state).nameBuffer;
  const std::string& count = status.names[static_cast<std::size_t>(StatusVariable::kNoticeCount)];
  // The count's name ends in "0", which is replaced by the notice's number: for the third notice,
  // NOTICE.0 becomes NOTICE.3 behind the same stem.
  name.assign(count, 0, count.size() - 1).append(Decimal(status.notices));
  SetRexxVariable(state, name.data(), name.size(), text.data(), text.size());
  SetStatusText(state, StatusVariable::kNoticeCount, Decimal(status.notices));
}

void WriteStatus(PackageState* state) noexcept {
  StatusRecord& status = Data(state).status;
  // SQLCODE is 0 after nearly every call, which a cursor's fetch loop makes
  // often: its text without formatting.
  char code[16] = "0";
  const std::string_view codeText(
      code, status.sqlCode == 0 ? 1 : static_cast<std::size_t>(std::snprintf(code, sizeof code, "%d", status.sqlCode)));
  const RowNumber rows(status.rowCount);
  VariableToSet sets[kStatusVariableCount];
  std::size_t count = 0;
  const unsigned always = StatusBit(StatusVariable::kSqlCode) | StatusBit(StatusVariable::kRowCount);
  // After a plain success only bits 0 and 4 (mask 17) are sent, giving two variables; a failure
  // selects all that are present.
  const unsigned sent = (status.failed ? ~0u : status.changed | always) & status.present;
  for (std::size_t i = 0; i < kStatusVariableCount; ++i) {
    if (!(sent & (1u << i))) continue;
    const auto variable = static_cast<StatusVariable>(i);
    const std::string_view value = variable == StatusVariable::kSqlCode    ? codeText
                                   : variable == StatusVariable::kRowCount ? rows.text()
                                                                           : std::string_view(status.values[i]);
    // The entries are views of the record, code and rows, so none of these may change or go out of
    // scope before the call at the end.
    sets[count++] = {status.names[i], value};
  }
  status.open = false;
  status.failed = false;
  status.changed = 0;
  SetUppercaseVariables(state, std::span<const VariableToSet>(sets, count));
}
