// What the status stem (prefix + "CA") shows, kept in the package's record
// while a call runs and written into the script's variables as the call ends
// (general/status).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The status stem's variables, in the order a write sends them.
enum class StatusVariable : unsigned char {
  kSqlCode,
  kSqlErrm,
  kSqlState,
  kSqlText,
  kRowCount,
  kIntCode,
  kIntErrm,
  kNativeCode,
  kSqlDetail,
  kSqlHint,
  kNoticeCount,
  kCount
};
inline constexpr std::size_t kStatusVariableCount = static_cast<std::size_t>(StatusVariable::kCount);

// One variable of the status stem: its name after the stem, the value that
// shows once it is cleared, and whether it describes a database error (and
// is cleared with one).
struct StatusVariableRow {
  const char* name;
  const char* cleared;
  bool database;
};
inline constexpr StatusVariableRow kStatusVariables[] = {
    {"SQLCODE", "0", true},  {"SQLERRM", "", true},   {"SQLSTATE", "", true},   {"SQLTEXT", "", true},
    {"ROWCOUNT", "0", true}, {"INTCODE", "0", false}, {"INTERRM", "", false},   {"NATIVECODE", "0", true},
    {"SQLDETAIL", "", true}, {"SQLHINT", "", true},   {"NOTICE.0", "0", false},
};
static_assert(std::size(kStatusVariables) == kStatusVariableCount);

inline constexpr unsigned StatusBit(StatusVariable variable) { return 1u << static_cast<unsigned>(variable); }

struct StatusRecord {
  std::array<std::string, kStatusVariableCount> names;   // "SQLCA.SQLCODE" and so on, in upper case
  std::array<std::string, kStatusVariableCount> values;  // but SQLCODE's and ROWCOUNT's, kept as numbers
  int sqlCode = 0;                                       // not 0: a database error (or warning) shows
  std::uint64_t rowCount = 0;
  int internalError = 0;   // minus the number of the internal error that shows; 0 when none does
  unsigned changed = 0;    // StatusBit of each variable the call gave a new value
  int notices = 0;         // NOTICE.1 to NOTICE.n that the last call set
  unsigned present = ~0u;  // StatusBit of each variable the build's stem has
  bool failed = true;      // the next write sends every variable: a call failed, or none has written yet
  bool open = false;       // a call has run its clearing step and not yet written the stem
};
