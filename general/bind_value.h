// One bind entry's value as the conversion fills it: the entry's buffer,
// reused while it fits; the bytes of a value the call gave, copied in; how
// the bytes then bind (NULL for the NULLSTRINGIN text, else as the declared
// datatype reads them); and the refusals of what the engine cannot take, a
// value too long or too many values. The same for a value from an argument,
// a stem or a file.
#pragma once

#include "bind.h"
#include "bind_numbers.h"

#include <climits>
#include <cstddef>
#include <memory>
#include <string_view>

// Counts beyond this are all reported as this.
inline constexpr std::size_t kCountCeiling = INT_MAX;

// A buffer is reused while at most this much too big.
inline constexpr std::size_t kBufferSlack = 256;

// Makes room for a value of length bytes in the entry: its buffer is reused
// while it is at least that large and not far larger. Throws std::bad_alloc.
// Inline, as FinishValue: both are on the path of every value.
inline void PrepareBuffer(BindEntry& entry, std::size_t length) {
  if (entry.buffer && entry.capacity >= length && entry.capacity <= length + kBufferSlack) return;
  entry.buffer.reset();
  entry.capacity = entry.length = 0;
  entry.kind = BindKind::kNull;
  entry.buffer = std::make_unique<char[]>(length + 1);
  entry.capacity = length;
}
// Grows the entry's buffer to capacity bytes, keeping its first kept bytes.
// Throws std::bad_alloc.
void GrowBuffer(BindEntry& entry, std::size_t kept, std::size_t capacity);

// Whether an argument the script wrote is exactly the NULLSTRINGIN text.
bool MeansNull(PackageState* state, std::string_view argument);
// How the length bytes in the entry's buffer bind: NULL when the argument
// they came from means NULL; otherwise as the entry's declared class reads
// them, text when they do not read as that class. A file's content never
// means NULL: an empty file is an empty value.
inline void FinishValue(BindEntry& entry, std::size_t length, bool meansNull) {
  entry.length = length;
  entry.buffer[length] = '\0';
  if (meansNull) {
    entry.kind = BindKind::kNull;
    return;
  }
  const std::string_view text(entry.buffer.get(), length);
  entry.kind = BindKind::kText;
  switch (entry.declared) {
    case DatatypeClass::kText: break;
    case DatatypeClass::kBlob: entry.kind = BindKind::kBlob; break;
    case DatatypeClass::kInteger:
      if (ReadInteger(text, entry.integer)) entry.kind = BindKind::kInteger;
      break;
    case DatatypeClass::kFloat:
      if (ReadReal(text, entry.real)) entry.kind = BindKind::kReal;
      break;
    case DatatypeClass::kNumeric:
      if (ReadInteger(text, entry.integer))
        entry.kind = BindKind::kInteger;
      else if (ReadReal(text, entry.real))
        entry.kind = BindKind::kReal;
      break;
    case DatatypeClass::kBoolean:
      if (length == 1 && (text[0] == '0' || text[0] == '1')) {
        entry.integer = text[0] - '0';
        entry.kind = BindKind::kInteger;
      }
      break;
  }
}
// Copies a value the call gave into the entry and finishes it: 0, or the
// target's refusal when it is longer than the target takes.
int CopyValue(PackageState* state, const BindTarget& target, BindEntry& entry, std::string_view value);

// A value longer than the target's maxLength: the target's refusal, -1
// without one.
int RefuseLongValue(PackageState* state, const BindTarget& target);
// More values than the engine can bind: -61 with the number of values
// (pairs) and the engine's limit.
int RefuseTooManyValues(PackageState* state, std::size_t values, std::size_t limit);
