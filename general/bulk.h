// Many rows in one EXECUTE: SQLEXECUTE(name, 'ROWS', first., column1.,
// column2., ...) runs the statement once for each row, the values of row i
// being element i of the column stems. The first stem holds what comes
// first in each pair of the single-row form, one element per column: a
// datatype (or, with STANDARDPLACEMARKERS 0, a placemarker name). Each column
// stem's element 0 holds the number of rows.
//
// The rows are read from the interpreter as they are run, a few at a time,
// so a load holds no copy of the stems: StemRows reads them, and every value
// is converted by the single-row conversion (ConvertBindStrings), so that it
// binds exactly as it would one row at a time.
#pragma once

#include "common/rxpack/state.h"

struct SqlCall;

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The word that starts the form, in any case.
inline constexpr std::string_view kRowsWord = "ROWS";

// True when the bind arguments of an EXECUTE (after the statement name) begin
// with the word ROWS.
bool IsRowsForm(ULONG count, const RXSTRING* args) noexcept;

// The rows of the form, read from the stems in order.
class StemRows {
 public:
  // Rows read ahead in one request of the variable pool, at most.
  static constexpr std::size_t kBatchValues = 256;

  // Takes the arguments after ROWS. False when they are not the first stem
  // and the column stems, every one a name ending with a full stop: the call
  // is malformed.
  bool Take(ULONG count, const RXSTRING* args);
  // Reads the first stem and the counts. 0, or a negative status after an
  // internal error: -10 when a count is not set, -88 when the column stems
  // do not hold as many rows each or the first stem not one element for
  // each column stem.
  int Open(PackageState* state);

  std::uint64_t Rows() const noexcept { return rows_; }
  std::size_t Columns() const noexcept { return columns_.size(); }

  // The strings of row r (from 1), as the single-row form's arguments give
  // them: first.j and columnj.r for each column j. The rows after r are read
  // ahead with it; any row can be asked for, also again. The views are good
  // until the next call. 0, or -10 after internal error 10 naming an element
  // that is not set.
  int Row(PackageState* state, std::uint64_t r, std::span<const std::string_view>& out);

 private:
  // One value read from the pool, in a buffer that is kept for the next.
  struct Slot {
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;
    std::size_t length = 0;
    std::string name;            // the column stem's name and room for a row's digits
    std::size_t stemLength = 0;  // of the stem's name in it
    std::size_t nameLength = 0;  // of the element's name for the row read last
    bool missing = false;        // the element is not set (or could not be read)
  };
  // Reads the rows from first on into the slots. Throws std::bad_alloc.
  void ReadBatch(std::uint64_t first);

  std::string first_;                 // the first stem's name, upper-cased
  std::vector<std::string> columns_;  // the column stems' names, upper-cased
  std::vector<std::string> heads_;    // the first stem's elements, one per column
  std::uint64_t rows_ = 0;
  std::uint64_t batchFirst_ = 0;  // the first row the slots hold; 0 none
  std::size_t batchRows_ = 0;
  std::vector<Slot> slots_;  // batchRows_ rows of Columns() values
  std::vector<std::string_view> strings_;
};

// The steps every back-end's load starts with: the arguments after ROWS taken
// into rows, FAILEDROW 0, bind values marked by name refused where the engine
// reads none (RefuseNamedPlacemarkers, at line), the stems opened. true when
// the load goes on; false when the call ends with out, routine status 1 for
// a malformed call, else the function's value after the failure.
bool StartRows(const SqlCall& call, StemRows& rows, APIRET& out, int line = __builtin_LINE());

// What every back-end's load keeps: the rows it reads and the count of rows
// its statements changed.
class RowsLoad {
 public:
  explicit RowsLoad(StemRows& rows) : rows_(rows) {}
  std::uint64_t Changed() const noexcept { return changed_; }
  // The changes of a run that was undone are not the load's.
  void ForgetChanges() noexcept { changed_ = 0; }

 protected:
  StemRows& rows_;
  std::uint64_t changed_ = 0;
};

// Appends value to out as a bulk text format writes a field: each byte that
// escaped holds written as a backslash and the letter at the same place in
// letters, every other byte as it is.
void AppendEscaped(std::string& out, std::string_view value, std::string_view escaped, std::string_view letters);

// Writes the status stem's FAILEDROW: the row whose failure ended the load,
// 0 when none did.
void SetFailedRow(PackageState* state, std::uint64_t row);
