/*
 * Helpers for SQL text: they keep a statement for the status variable, recognise a SELECT, find
 * line ends, refuse named placemarkers and quote identifiers.
 */
#include "sqltext.h"

#include "build.h"
#include "common/rxpack/trace.h"
#include "package.h"
#include "status.h"

#include <cstring>

void SaveSqlStatement(PackageState* state, SavedText& saved, const char* text, std::size_t length) {
  TraceInternal(state, "SaveSqlStatement", "In: Saved: Length %d Buffer Size: %d New: \"%.*s\" %d", saved.length,
                saved.capacity, static_cast<int>(length), text ? text : "", static_cast<int>(length));
  // The capacity counts the terminator: 10 characters need 11 bytes, and even an empty text needs
  // one. The old buffer is freed first, so text must not point into it; the zeroed sizes keep the
  // record consistent if the allocation throws.
  if (length + 1 > static_cast<std::size_t>(saved.capacity)) {
    saved.text.reset();
    saved.length = saved.capacity = 0;
    saved.text = std::make_unique<char[]>(length + 1);
    saved.capacity = static_cast<int>(length + 1);
  }
  saved.length = static_cast<int>(length);
  if (length) std::memcpy(saved.text.get(), text, length);
  saved.text[length] = '\0';
  SetStatusText(state, StatusVariable::kSqlText, saved.view());
  TraceInternal(state, "SaveSqlStatement", "Out: Saved: \"%s\" %d Buffer Size: %d", saved.text.get(), saved.length,
                saved.capacity);
}

int SelectStatement(PackageState* state, const char* text, std::size_t length) noexcept {
  TraceInternal(state, "SelectStatement", "%.*s,%d", static_cast<int>(length), text ? text : "",
                static_cast<int>(length));
  std::size_t i = 0;
  while (i < length && std::strchr(" \t\n\r\f\v", text[i]) && text[i] != '\0') ++i;
  // Fewer than six characters cannot hold the word. For "  select 1", two blanks are skipped,
  // eight characters remain and the result is 1.
  if (length - i <= 5) return 0;
  static constexpr char kSelect[] = "SELECT";
  for (std::size_t j = 0; j < 6; ++j) {
    char c = text[i + j];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kSelect[j]) return 0;
  }
  return 1;
}

// For "a\nb", index 0 gives 2 and index 2 gives 3, the size.
std::size_t EndOfLine(std::string_view text, std::size_t i) noexcept {
  const std::size_t end = text.find('\n', i);
  return end == std::string_view::npos ? text.size() : end + 1;
}

// Returns 0 when the build has no refusal or standard placemarkers are on.
int RefuseNamedPlacemarkers(PackageState* state, int line) {
  const ErrorText* refusal = kBuild.backend.namedPlacemarkersRefused;
  if (!refusal || Data(state).standardPlacemarkers != 0) return 0;
  return SetIntError(state, kBuild.backend.sourceName, line, *refusal);
}

std::string QuoteIdentifier(std::string_view name, char quote) {
  std::string quoted(1, quote);
  for (const char c : name) {
    // Doubling keeps the quote inside the name: a"b becomes "a""b".
    if (c == quote) quoted += quote;
    quoted += c;
  }
  return quoted += quote;
}
