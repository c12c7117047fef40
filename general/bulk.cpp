/*
 * Reads the rows of a many-row EXECUTE from REXX stems in batches and hands each one out as
 * alternating head and value strings. StartRows calls Take and Open; after that Row serves the
 * rows, calling ReadBatch when the wanted one lies outside the batch in the slots. Take must come
 * before Open and Open before Row, because Open sizes the slots and strings from the column names.
 * Slot buffers and names are reused from batch to batch, which is why a row's views do not last.
 */
#include "bulk.h"

#include "bind.h"
#include "bind_stems.h"
#include "build.h"
#include "common/rxpack/trace.h"
#include "common/rxpack/variables.h"
#include "frame.h"
#include "rows.h"
#include "sqltext.h"
#include "status.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstCapacity = 64;  // bytes a slot holds before any value needed more

// The length test also keeps strlength - 1 from wrapping on an empty argument.
bool IsStemName(const RXSTRING& arg) { return arg.strptr && arg.strlength && arg.strptr[arg.strlength - 1] == '.'; }

// RXSHV_FETCH takes a name as it stands, without the upper-casing REXX gives a symbol, so the
// stem's name must be in upper case beforehand.
std::string UppercaseName(const RXSTRING& arg) {
  std::string name(arg.strptr, arg.strlength);
  UppercaseBytes(name.data(), name.size());
  return name;
}

// Reads element index of stem (0: its count) into out; false when it is not set.
bool FetchElement(PackageState* state, const std::string& stem, int index, std::string& out) {
  RXSTRING value{};
  if (!GetRexxVariable(state, stem.c_str(), &value, index) || !value.strptr) return false;
  out.assign(value.strptr, value.strlength);
  state->release(state, value.strptr);
  return true;
}

}  // namespace

bool IsRowsForm(ULONG count, const RXSTRING* args) noexcept {
  return count >= 1 && args[0].strptr && args[0].strlength == kRowsWord.size() &&
         CompareNoCase(args[0].strptr, kRowsWord.data(), kRowsWord.size()) == 0;
}

bool StemRows::Take(ULONG count, const RXSTRING* args) {
  if (count < 1) return false;
  // Every name is checked before a member changes, so a malformed call leaves the object as it
  // was.
  for (ULONG i = 0; i < count; ++i)
    if (!IsStemName(args[i])) return false;
  first_ = UppercaseName(args[0]);
  columns_.clear();
  for (ULONG i = 1; i < count; ++i) columns_.push_back(UppercaseName(args[i]));
  return true;
}

int StemRows::Open(PackageState* state) {
  TraceInternal(state, "StemRows", "%s,%d", first_.c_str(), static_cast<int>(columns_.size()));
  std::string text;
  if (!FetchElement(state, first_, 0, text))
    return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountMissing);
  // With two column stems, a first.0 of 3 ends here.
  if (LeadingCount(text) != columns_.size())
    return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountsDiffer);
  heads_.resize(columns_.size());
  for (std::size_t j = 0; j < columns_.size(); ++j)
    if (!FetchElement(state, first_, static_cast<int>(j + 1), heads_[j]))
      return SetIntError(state, kCoreSource, __LINE__, errors::kStemElementMissing,
                         std::string(first_).append(RowNumber(j + 1).text()).c_str());
  rows_ = 0;
  for (std::size_t j = 0; j < columns_.size(); ++j) {
    if (!FetchElement(state, columns_[j], 0, text))
      return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountMissing);
    const std::uint64_t n = LeadingCount(text);
    // The first column stem sets the number of rows and each later one must match it.
    if (j > 0 && n != rows_) return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountsDiffer);
    rows_ = n;
  }
  // Rows count from 1, so 0 makes the first call of Row read a batch.
  batchFirst_ = 0;
  // A batch holds whole rows: three columns give 256 / 3 = 85 rows, hence 255 slots. The test for
  // no columns avoids a division by zero.
  batchRows_ = columns_.empty() ? 1 : std::max<std::size_t>(1, kBatchValues / columns_.size());
  slots_.resize(batchRows_ * columns_.size());
  // Each slot's name is its column stem's, the row's digits written behind it for each read.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    slot.name.assign(columns_[i % columns_.size()]);
    slot.stemLength = slot.name.size();
    // Room for the longest row number, so that ReadBatch writes the digits in place.
    slot.name.resize(slot.stemLength + RowNames::kNumberDigits);
  }
  strings_.resize(2 * columns_.size());
  // The even places view heads_ and stay the same for the whole load; Row fills only the odd ones.
  for (std::size_t j = 0; j < columns_.size(); ++j) strings_[2 * j] = heads_[j];
  return 0;
}

void StemRows::ReadBatch(std::uint64_t first) {
  const std::size_t columns = columns_.size();
  // The last batch may be short: with 200 rows in batches of 85, the one from row 171 reads 30.
  // first must lie within 1 and rows_, as the subtraction is unsigned.
  const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(batchRows_, rows_ - first + 1));
  SHVBLOCK blocks[kBatchValues];
  SHVBLOCK* previous = nullptr;
  for (std::size_t k = 0; k < count; ++k) {
    const RowNumber number(first + k);
    for (std::size_t j = 0; j < columns; ++j) {
      Slot& slot = slots_[k * columns + j];
      std::memcpy(slot.name.data() + slot.stemLength, number.text().data(), number.text().size());
      // Digits of a longer number from an earlier batch may remain behind, so nameLength, not the
      // string's size, ends the name.
      slot.nameLength = slot.stemLength + number.text().size();
      if (!slot.buffer) {
        slot.buffer = std::make_unique<char[]>(kFirstCapacity);
        slot.capacity = kFirstCapacity;
      }
      SHVBLOCK& block = blocks[k * columns + j];
      MakePoolBlock(block, RXSHV_FETCH, slot.name.data(), slot.nameLength, slot.buffer.get(), slot.capacity, nullptr);
      // The blocks are chained so that one pool request fetches the whole batch.
      if (previous) previous->shvnext = &block;
      previous = &block;
    }
  }
  // No batch counts as read until the loop below is through: if an allocation there throws, the
  // next Row reads again instead of using half-filled slots.
  batchFirst_ = 0;
  const APIRET pool = count * columns != 0 ? RexxVariablePool(blocks) : 0;
  // An element that is not set fails its row only, when the row is run.
  for (std::size_t i = 0; i < count * columns; ++i) {
    Slot& slot = slots_[i];
    const unsigned code = PoolCode(pool, blocks[i]);
    // The code is a set of bits, so it is tested by mask; truncation alone does not make an
    // element missing.
    slot.missing = (code & (RXSHV_NEWV | RXSHV_BADN | RXSHV_BADF | RXSHV_MEMFL)) != 0;
    slot.length = slot.missing ? 0 : blocks[i].shvvalue.strlength;
    if (slot.missing || !(code & RXSHV_TRUNC)) continue;
    // Longer than the slot: fetched again whole, and the slot grows to it.
    SHVBLOCK whole;
    // Given no buffer, the interpreter allocates one for the full value, which has to be freed
    // here.
    MakePoolBlock(whole, RXSHV_FETCH, slot.name.data(), slot.nameLength, nullptr, 0, nullptr);
    const unsigned again = PoolCode(RexxVariablePool(&whole), whole);
    struct Release {
      char* value;
      // Frees the block on every way out, the continue below and a throwing allocation included.
      ~Release() {
        if (value) RexxFreeMemory(value);
      }
    } release{whole.shvvalue.strptr};
    slot.missing = again != RXSHV_OK || !whole.shvvalue.strptr;
    if (slot.missing) continue;
    const std::size_t length = whole.shvvalue.strlength;
    if (length > slot.capacity) {
      slot.buffer = std::make_unique<char[]>(length);
      // Later values up to this length then fit at the first fetch.
      slot.capacity = length;
    }
    std::memcpy(slot.buffer.get(), whole.shvvalue.strptr, length);
    slot.length = length;
  }
  batchFirst_ = first;
}

int StemRows::Row(PackageState* state, std::uint64_t r, std::span<const std::string_view>& out) {
  // After a batch from row 86 with 85 rows, row 170 is served from the slots and row 171 starts a
  // new batch. Going back to row 3 reads a batch from 3.
  if (batchFirst_ == 0 || r < batchFirst_ || r >= batchFirst_ + batchRows_) ReadBatch(r);
  const std::size_t columns = columns_.size();
  const auto k = static_cast<std::size_t>(r - batchFirst_);
  for (std::size_t j = 0; j < columns; ++j) {
    const Slot& slot = slots_[k * columns + j];
    if (slot.missing)
      return SetIntError(state, kCoreSource, __LINE__, errors::kStemElementMissing,
                         std::string(slot.name, 0, slot.nameLength).c_str());
    strings_[2 * j + 1] = std::string_view(slot.buffer.get(), slot.length);
  }
  out = strings_;
  return 0;
}

bool StartRows(const SqlCall& call, StemRows& rows, APIRET& out, int line) {
  PackageState* state = call.state;
  // Skips the statement name and the word ROWS, so the caller must have recognised the form
  // already.
  if (!rows.Take(call.argc - 2, call.argv + 2)) {
    out = 1;
    return false;
  }
  // Reset before the steps that can fail, so that an earlier load's row number does not remain.
  SetFailedRow(state, 0);
  int status = RefuseNamedPlacemarkers(state, line);
  if (status == 0) status = rows.Open(state);
  if (status != 0) out = call.Number(status);
  return status == 0;
}

void SetFailedRow(PackageState* state, std::uint64_t row) {
  // Not one of the variables every call writes: only a load sets it.
  std::string name = std::string(kBuild.prefix).append("CA.FAILEDROW");
  const RowNumber number(row);
  SetRexxVariable(state, name.data(), name.size(), number.text().data(), number.text().size());
}

// letters must be at least as long as escaped. With a tab in escaped and t at its place in
// letters, a tab between a and b comes out as a, backslash, t, b. Runs of other bytes are appended
// in one piece.
void AppendEscaped(std::string& out, std::string_view value, std::string_view escaped, std::string_view letters) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const std::size_t k = escaped.find(value[i]);
    if (k == std::string_view::npos) continue;
    out.append(value.substr(from, i - from)).append(1, '\\').append(1, letters[k]);
    from = i + 1;
  }
  out.append(value.substr(from));
}
