#include "status.h"

#include "common/rxpack/results.h"
#include "common/rxpack/trace.h"
#include "common/rxpack/variables.h"
#include "package.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Detailed messages name the source of an error when the run flags are exactly this.
constexpr unsigned kDetailedMessageFlags = 10;
constexpr std::string_view kDatabaseErrorText = "DABREL-1: Database Error";

std::string FormatTextV(const char* format, va_list values) {
  va_list copy;
  va_copy(copy, values);
  char small[256];
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return {};
  if (static_cast<std::size_t>(length) < sizeof small) return std::string(small, static_cast<std::size_t>(length));
  std::string text(static_cast<std::size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, values);
  return text;
}

std::string Decimal(long long value) {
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

int SetStatusVariable(PackageState* state, const char* name, std::string_view value) {
  PackageData& data = Data(state);
  std::string& full = data.nameBuffer;
  full.assign(data.statusPrefix).append(name);
  return SetRexxVariable(state, full.data(), full.size(), value.data(), value.size());
}

int SetIntErrorText(PackageState* state, const char* source, int line, int number, std::string_view message) {
  std::string text(message);
  TraceInternal(state, "SetIntError", "%s,%d,%d,%s", source, line, number, text.c_str());
  Data(state).internalError = -number;
  std::string formatted = state->runFlags == kDetailedMessageFlags
                              ? FormatText("DABREL-%02d: %s [%s:%d]", number, text.c_str(), source, line)
                              : FormatText("DABREL-%02d: %s", number, text.c_str());
  SetStatusVariable(state, "INTERRM", formatted);
  SetStatusVariable(state, "INTCODE", Decimal(-number));
  return -number;
}

int SetIntError(PackageState* state, const char* source, int line, ErrorText error, ...) {
  va_list values;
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
              std::string_view sqltext, long nativeCode) {
  TraceInternal(state, "SetSQLCA", "%d,%.*s,%.*s,%.*s", sqlcode, static_cast<int>(sqlstate.size()), sqlstate.data(),
                static_cast<int>(sqlerrm.size()), sqlerrm.data(), static_cast<int>(sqltext.size()), sqltext.data());
  PackageData& data = Data(state);
  data.lastSqlCode = sqlcode;
  data.sqlState.assign(sqlstate.substr(0, 5));
  SetStatusVariable(state, "SQLCODE", Decimal(sqlcode));
  SetStatusVariable(state, "SQLERRM", sqlerrm);
  SetStatusVariable(state, "SQLTEXT", sqltext);
  SetStatusVariable(state, "SQLSTATE", sqlstate);
  SetStatusVariable(state, "NATIVECODE", Decimal(nativeCode));
  if (sqlcode != 0 || !sqlstate.empty() || !sqlerrm.empty()) {
    SetStatusVariable(state, "INTCODE", "-1");
    SetStatusVariable(state, "INTERRM", kDatabaseErrorText);
  }
}

void WriteRowCount(PackageState* state, std::uint64_t count) {
  TraceInternal(state, "SetRowCount", "%llu", static_cast<unsigned long long>(count));
  PackageData& data = Data(state);
  if (count == data.lastRowCount) return;
  data.lastRowCount = count;
  char text[24];
  int length = std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(count));
  SetStatusVariable(state, "ROWCOUNT", std::string_view(text, static_cast<std::size_t>(length)));
}

void ClearDBError(PackageState* state) {
  TraceInternal(state, "ClearDBError", nullptr);
  SetRowCount(state, 0);
  SetSQLCA(state, 0, "", "", "");
}

void ClearIntError(PackageState* state) {
  TraceInternal(state, "ClearIntError", nullptr);
  Data(state).internalError = 0;
  SetStatusVariable(state, "INTERRM", "");
  SetStatusVariable(state, "INTCODE", "0");
}

void ClearRecordedErrors(PackageState* state) {
  PackageData& data = Data(state);
  if (data.lastSqlCode != 0) ClearDBError(state);
  if (data.internalError != 0) ClearIntError(state);
}
