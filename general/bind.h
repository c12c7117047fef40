// Bind values for a statement's placemarkers: given as arguments or read from
// stems, matched by position (each value after a datatype) or by name, or read
// from a file. The conversion knows no engine: the back-end tells it how many
// values and how long a value the engine takes, and binds the entries itself.
// Here are the records and the conversion; its pieces are one entry's value
// (bind_value), reading a value's text as a number (bind_numbers), a value
// from a file (bind_file) and values from stems (bind_stems).
// The trace lines keep the routines' old names: ArgvToArgv for
// ArgumentsToList, ArrayToArgv for StemsToList, FreeArgv for the list's
// release, ValidateDatatype for the datatype lookup.
#pragma once

#include "common/rxpack/state.h"
#include "datatype.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct DbConnection;

inline constexpr std::size_t kNoBindLimit = std::numeric_limits<std::size_t>::max();

// How one converted value binds.
enum class BindKind : unsigned char {
  kNull,     // SQL NULL
  kText,     // the buffer's bytes as text
  kBlob,     // the buffer's bytes as a blob
  kInteger,  // integer (the buffer holds the text it was read from)
  kReal,     // real (likewise)
};

// The value for one placemarker. The buffer is kept and reused by later
// conversions while it fits.
struct BindEntry {
  std::unique_ptr<char[]> buffer;  // the value's bytes followed by a NUL
  std::size_t length = 0;
  std::size_t capacity = 0;                       // value bytes the buffer holds besides the NUL
  DatatypeClass declared = DatatypeClass::kText;  // of the datatype the value came with
  int code = -1;                                  // that datatype's code in DATATYPES; -1 in the named form
  BindKind kind = BindKind::kNull;
  std::int64_t integer = 0;  // when kind is kInteger
  double real = 0;           // when kind is kReal
};

// The strings one conversion works on: views of the call's own arguments, or
// of values read from stems, which the list holds. The views are good for the
// call that made them only; the storage stays for the next conversion.
struct ArgumentList {
  std::vector<std::string_view> strings;
  std::vector<std::string> owned;
};

// A datatype name found valid, and how its values bind.
struct KnownDatatype {
  std::string name;
  DatatypeClass bindAs = DatatypeClass::kText;
  int code = -1;  // in DATATYPES
};

// A statement's bind values.
struct BindSet {
  int count = 0;                   // converted by the last successful conversion
  std::vector<BindEntry> entries;  // entry i: placemarker i + 1; grows as values come
  std::unique_ptr<ArgumentList> arguments;
  // The datatype each pair had at the last positional conversion, once found
  // valid: a statement's connection and its datatypes never change.
  std::vector<KnownDatatype> validDatatypes;
};

// Looks up a named placemarker in the prepared statement: its index from 1, or
// 0 when the statement has no such name.
using PlacemarkerIndex = int (*)(const void* preparedStatement, const char* name);

// What a conversion works for: the statement (shown in trace lines), its
// connection (for the datatype list), its prepared statement, and what the
// engine accepts.
struct BindTarget {
  const void* statement;
  DbConnection* connection;
  const void* preparedStatement;
  PlacemarkerIndex placemarkerIndex;
  std::size_t maxValues = kNoBindLimit;  // placemarkers one statement can have
  std::size_t maxLength = kNoBindLimit;  // bytes one value can hold
  // Reports a value longer than maxLength as the back-end reports the engine's
  // refusals; its result (-1) is the conversion's. Needed when maxLength is set.
  int (*refuseLength)(PackageState* state, const void* statement) = nullptr;
};

// Converts count arguments into the set's entries, by position or by name as
// the STANDARDPLACEMARKERS setting says. 0, or a negative status after an
// internal error (-1 without a message for a wrong count in the named stem form;
// refuseLength's result for a value that is too long). In the named form the
// count is of the placemarkers given (a name given twice takes the last
// value), so one left without a value shows as a count below the statement's.
int ConvertBindValues(PackageState* state, BindSet& set, const BindTarget& target, ULONG count, const RXSTRING* args);
// Converts strings that a call's arguments would give after their stems were
// read: pairs of datatype and value (or, in the named form, of placemarker
// name and value). The same conversion as ConvertBindValues's, without the
// argument list; 0 or a negative status.
int ConvertBindStrings(PackageState* state, BindSet& set, const BindTarget& target,
                       std::span<const std::string_view> strings);
// Releases the set's argument list; the caller's pointer is empty after.
void ReleaseArgumentList(PackageState* state, std::unique_ptr<ArgumentList>& list) noexcept;
