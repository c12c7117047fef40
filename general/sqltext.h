// The SQL text a statement was last given, and the test that tells queries
// from other statements.
#pragma once

#include "common/rxpack/state.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Grows only: a text that fits the buffer reuses it, a longer one replaces it
// by a buffer of exactly the needed size.
struct SavedText {
  std::unique_ptr<char[]> text;  // NUL-terminated; nullptr until the first save
  int length = 0;
  int capacity = 0;

  std::string_view view() const noexcept { return {CString(), static_cast<std::size_t>(length)}; }
  // The text, or "" before the first save.
  const char* CString() const noexcept { return text ? text.get() : ""; }
};

// Saves the text into the record and publishes it as the status stem's
// SQLTEXT. Throws std::bad_alloc; the record then holds no text and SQLTEXT
// keeps its value.
void SaveSqlStatement(PackageState* state, SavedText& saved, const char* text, std::size_t length);
// name as an SQL identifier: between two quote characters, each quote in it
// doubled, so that the engine reads it back as name and as nothing else.
std::string QuoteIdentifier(std::string_view name, char quote = '"');
// Where the line that holds offset i of the text ends: past its newline, or
// the end of the text.
std::size_t EndOfLine(std::string_view text, std::size_t i) noexcept;
// Bind values marked by name (STANDARDPLACEMARKERS 0) for an engine that
// reads none (Backend::namedPlacemarkersRefused): -66 after that internal
// error, raised in the back-end's name at line; 0 when they may go.
int RefuseNamedPlacemarkers(PackageState* state, int line = __builtin_LINE());
// 1 when the text, after leading white space, begins with SELECT in any case.
int SelectStatement(PackageState* state, const char* text, std::size_t length) noexcept;
