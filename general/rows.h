// Result rows delivered into REXX variables: the variable names rows go
// under ("STEM.COLUMN.n" for each column, or "STEM.COLUMN" for a row fetched
// on its own), composed once per result and stem, upper-cased as the variable
// pool gets them, so that a row only writes its number behind them and
// delivering rows neither allocates nor upper-cases anything; the row loop;
// and the steps of delivering rows that every back-end's functions share.
#pragma once

#include "common/rxpack/bytes.h"
#include "common/rxpack/state.h"
#include "common/rxpack/variables.h"
#include "status.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The decimal digits of a row number or count.
class RowNumber {
 public:
  explicit RowNumber(std::uint64_t value) noexcept {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* end = digits_ + sizeof digits_;
    char* p = end;
    while (value >= 100) {
      const auto pair = static_cast<std::size_t>(value % 100) * 2;
      value /= 100;
      p -= 2;
      p[0] = kPairs[pair];
      p[1] = kPairs[pair + 1];
    }
    if (value >= 10) {
      const auto pair = static_cast<std::size_t>(value) * 2;
      p -= 2;
      p[0] = kPairs[pair];
      p[1] = kPairs[pair + 1];
    } else {
      *--p = static_cast<char>('0' + value);
    }
    text_ = {p, static_cast<std::size_t>(end - p)};
  }
  std::string_view text() const noexcept { return text_; }

 private:
  char digits_[20];  // the largest 64-bit number has 20
  std::string_view text_;
};

class RowNames {
 public:
  static constexpr std::size_t kNumberDigits = 20;

  // Composes the names of count columns under stem; nameOf(i) gives column
  // i's name. key (not 0) stands for what the column names were read from.
  // A column's name becomes a tail that a variable can have (AppendColumnTail):
  // each character that cannot be part of a REXX symbol becomes "_", and a
  // name that an earlier column of the result has already gets "_2", "_3", ...
  template <class NameOf>
  void Compose(std::string_view stem, std::size_t count, NameOf nameOf, std::uint64_t key = 0) {
    key_ = key;
    if (names_.size() < count) names_.resize(count);
    if (prefixLengths_.size() < count) prefixLengths_.resize(count);
    count_ = count;
    stem_.clear();
    stem_.append(stem);  // not assign, whose overlap test GCC 12 misreads under -Wrestrict
    for (std::size_t i = 0; i < count; ++i) {
      std::string& s = names_[i];
      s.clear();
      s.append(stem).append(1, '.');
      AppendColumnTail(s, nameOf(i));
      s.append(1, '.');
      UppercaseBytes(s.data(), s.size());
      prefixLengths_[i] = s.size();
    }
    MakeDistinct();
    for (std::size_t i = 0; i < count; ++i) names_[i].resize(prefixLengths_[i] + kNumberDigits);  // room for n
  }
  // True when the names were composed under stem from what key stands for.
  bool ComposedFor(std::string_view stem, std::uint64_t key) const noexcept {
    return key != 0 && key_ == key && SameBytes(stem_, stem);
  }

  std::size_t size() const noexcept { return count_; }
  const std::string& stem() const noexcept { return stem_; }
  // "STEM.COLUMN." of column i.
  std::string_view Prefix(std::size_t i) const noexcept { return {names_[i].data(), prefixLengths_[i]}; }
  // "STEM.COLUMN" of column i.
  std::string_view Plain(std::size_t i) const noexcept { return {names_[i].data(), prefixLengths_[i] - 1}; }
  // "STEM.COLUMN.n" of column i for row number n; good until the next call for column i.
  std::string_view Numbered(std::size_t i, const RowNumber& n) noexcept {
    const std::string_view digits = n.text();
    char* name = names_[i].data();
    std::memcpy(name + prefixLengths_[i], digits.data(), digits.size());
    return {name, prefixLengths_[i] + digits.size()};
  }

  // Appends column as a tail of a variable name: letters, digits and the
  // other characters a symbol may hold (. ! ? _ @ # $) as they are, every
  // other character, a UTF-8 sequence counting as one, as "_".
  static void AppendColumnTail(std::string& out, std::string_view column);

 private:
  // Gives a composed name that an earlier column has already the first of
  // "_2", "_3", ... that makes it unlike every earlier one.
  void MakeDistinct();

  std::vector<std::string> names_;  // prefix, then room for a row number
  std::vector<std::size_t> prefixLengths_;
  std::size_t count_ = 0;
  std::string stem_;
  std::uint64_t key_ = 0;
};

// The default stem: the prefix and a period, so its variables read SQL..NAME.1.
std::string DefaultStem();

// Sets the value under name i of the names for row n (n nullptr: the plain
// name). 0, or 1 when the variable pool refuses it.
inline int SetRowValue(PackageState* state, RowNames& names, std::size_t i, const RowNumber* n,
                       std::string_view value) noexcept {
  const std::string_view name = n ? names.Numbered(i, *n) : names.Plain(i);
  const bool expectNew = n && n->text() != "0";  // a row's variable is new, a count's is not
  return SetUppercaseVariable(state, name.data(), name.size(), value.data(), value.size(), expectNew);
}

// Sets values[j] under name j for row n, for each name that has a value: 0,
// or 1 at the first variable that cannot be set.
inline int SetRowValues(PackageState* state, RowNames& names, const RowNumber& n,
                        std::span<const std::string_view> values) noexcept {
  for (std::size_t j = 0; j < names.size() && j < values.size(); ++j)
    if (int failed = SetRowValue(state, names, j, &n, values[j])) return failed;
  return 0;
}

// Delivers one row: value(i) gives column i's value for each composed name,
// set under the plain names when row is 0, else under the names numbered
// row. false when a variable cannot be set (the row is then cut short).
template <class ValueOf>
bool DeliverRow(PackageState* state, RowNames& names, std::uint64_t row, ValueOf&& value) {
  // One loop for both forms, the name made before the value is read, as the
  // fastest deliveries measured had it.
  auto deliver = [&](auto nameOf, bool expectNew) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string_view name = nameOf(i);
      const std::string_view text = value(i);
      if (SetUppercaseVariable(state, name.data(), name.size(), text.data(), text.size(), expectNew) != 0) return false;
    }
    return true;
  };
  if (row == 0) return deliver([&names](std::size_t i) { return names.Plain(i); }, false);
  const RowNumber number(row);
  return deliver([&names, &number](std::size_t i) { return names.Numbered(i, number); }, true);
}

// Sets "STEM.NAME.0" to count for each composed name: 0, or -16 when a
// variable cannot be set (no message).
int SetRowCounts(PackageState* state, RowNames& names, std::uint64_t count) noexcept;
// The same with the trace line "SetRowCountVar" naming the statement.
int SetRowCountVar(PackageState* state, const void* statement, RowNames& names, std::uint64_t count) noexcept;

// Delivers rows numbered 1, 2, ... through deliver(n), which gives 0 for a
// row delivered, 1 at the end and a negative status on failure, until the end
// or until limit rows (0: no limit). The count delivered, or the failure.
template <class Deliver>
long long DeliverRows(std::uint64_t limit, Deliver&& deliver) {
  std::uint64_t rows = 0;
  while (limit == 0 || rows < limit) {
    const int fetched = deliver(rows + 1);
    if (fetched < 0) return fetched;
    if (fetched > 0) break;
    ++rows;
  }
  return static_cast<long long>(rows);
}

// DeliverRows, then the count of the rows delivered in "STEM.NAME.0" (with
// SetRowCountVar's trace line naming the statement): the count, or a negative
// status.
template <class Deliver>
long long DeliverRowsAndCount(PackageState* state, const void* statement, RowNames& names, std::uint64_t limit,
                              Deliver&& deliver) {
  const long long rows = DeliverRows(limit, deliver);
  if (rows < 0) return rows;
  if (int status = SetRowCountVar(state, statement, names, static_cast<std::uint64_t>(rows))) return status;
  return rows;
}

// What SQLFETCH delivers once its statement is found and has rows: one row
// under the plain names (batch false), or up to limit rows (0: all) under
// numbered names with their count; ROWCOUNT says how many. deliver(n) as for
// DeliverRows, n 0 for the single row. The function's value: the rows
// delivered, or a negative status.
template <class Deliver>
long long FetchForScript(PackageState* state, const void* statement, RowNames& names, bool batch, std::uint64_t limit,
                         Deliver&& deliver) {
  if (!batch) {
    const int fetched = deliver(0);
    if (fetched < 0) return fetched;
    const int delivered = fetched == 0 ? 1 : 0;
    SetRowCount(state, static_cast<std::uint64_t>(delivered));
    return delivered;
  }
  const long long rows = DeliverRowsAndCount(state, statement, names, limit, deliver);
  if (rows >= 0) SetRowCount(state, static_cast<std::uint64_t>(rows));
  return rows;
}

// The names "STEM.NAME." of a constant list of names, key 0.
void ComposeNames(RowNames& names, std::string_view stem, std::span<const char* const> list);
// The names "STEM.COLUMN.attribute." of the describe attributes, under which
// a describe function sets each column's attributes.
void ComposeDescribeNames(RowNames& names, std::string_view stem, std::span<const char* const> attributes);
