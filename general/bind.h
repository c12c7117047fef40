// Bind values for a statement's placemarkers: given as arguments or read from
// stems, matched by position (each value after a datatype) or by name, or read
// from a file.
#pragma once

#include "../common/rxpack/state.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct DbConnection;

inline constexpr std::size_t kBindSlots = 256;      // placemarkers one statement can bind
inline constexpr std::size_t kArgumentSlots = 512;  // strings one conversion can take
inline constexpr std::size_t kMaxPositionalPairs = 128;
inline constexpr int kInvalidDatatype = -94563;

// The value for one placemarker. The buffer is kept and reused by later
// conversions while it fits.
struct BindEntry {
  std::unique_ptr<char[]> buffer;  // the value's bytes followed by a NUL
  std::size_t length = 0;
  std::size_t capacity = 0;        // value bytes the buffer holds besides the NUL
  int null = 0;                    // 1: binds as SQL NULL
  int datatype = -1;               // position of the declared datatype in DATATYPES; -1 in the named form
};

// The strings one conversion works on: views of the call's own arguments, or
// of values read from stems, which the list holds. The views are good for the
// call that made them only; the storage stays for the next conversion.
struct ArgumentList {
  std::vector<std::string_view> strings;
  std::vector<std::string> owned;
};

// A statement's bind values.
struct BindSet {
  int count = 0;                                           // converted by the last successful conversion
  std::array<std::unique_ptr<BindEntry>, kBindSlots> entries;  // slot i: placemarker i + 1
  std::unique_ptr<ArgumentList> arguments;
  // The datatype each pair had at the last positional conversion, once found
  // valid: a statement's connection and its datatypes never change.
  std::vector<std::string> validDatatypes;
  std::vector<int> validDatatypePositions;  // their positions in DATATYPES
  // Buffers that a conversion replaced while the engine may still read them
  // (values are bound without a copy); they go once the values are bound anew
  // or the prepared statement is gone.
  std::vector<std::unique_ptr<char[]>> retired;
};

// Looks up a named placemarker in the prepared statement: its index from 1, or
// 0 when the statement has no such name.
using PlacemarkerIndex = int (*)(const void* preparedStatement, const char* name);

// What a conversion works for: the statement (shown in trace lines), its
// connection (for the datatype list) and its prepared statement.
struct BindTarget {
  const void* statement;
  DbConnection* connection;
  const void* preparedStatement;
  PlacemarkerIndex placemarkerIndex;
};

// Converts count arguments into the set's entries, by position or by name as
// the STANDARDPLACEMARKERS setting says. 0, or a negative status after an
// internal error (-1 without a message for a wrong count in the named stem form).
int ConvertBindValues(PackageState* state, BindSet& set, const BindTarget& target, ULONG count, const RXSTRING* args);
int ConvertBindByStandard(PackageState* state, BindSet& set, const BindTarget& target, const ArgumentList& strings);
int ConvertBindByName(PackageState* state, BindSet& set, const BindTarget& target, const ArgumentList& strings);
// Reads first.1..first.n (and second.1..second.n, interleaved) into the list.
int ArrayToArgv(PackageState* state, const std::string& first, const std::string* second, ArgumentList& list);
int ArgvToArgv(PackageState* state, ULONG count, const RXSTRING* args, ArgumentList& list);
void FreeArgv(PackageState* state, std::unique_ptr<ArgumentList>& list) noexcept;
// The code of a datatype of the connection's DATATYPES list, or kInvalidDatatype.
int ValidateDatatype(PackageState* state, const char* name, std::size_t length, DbConnection* connection);
