// The variable names result rows are delivered under: "STEM.COLUMN.n" for
// each column, or "STEM.COLUMN" for a row fetched on its own. The names are
// composed once per result and stem, upper-cased as the variable pool gets
// them; a row only writes its number behind them, so delivering rows neither
// allocates nor upper-cases anything.
#pragma once

#include "../common/rxpack/results.h"

#include <cstdint>
#include <cstring>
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
  template <class NameOf>
  void Compose(std::string_view stem, std::size_t count, NameOf nameOf, std::uint64_t key = 0) {
    key_ = key;
    if (names_.size() < count) names_.resize(count);
    if (prefixLengths_.size() < count) prefixLengths_.resize(count);
    count_ = count;
    stem_.assign(stem);
    for (std::size_t i = 0; i < count; ++i) {
      std::string& s = names_[i];
      s.assign(stem).append(1, '.').append(nameOf(i)).append(1, '.');
      UppercaseBytes(s.data(), s.size());
      prefixLengths_[i] = s.size();
      s.resize(s.size() + kNumberDigits);  // room for the row number
    }
  }
  // True when the names were composed under stem from what key stands for.
  bool ComposedFor(std::string_view stem, std::uint64_t key) const noexcept {
    return key != 0 && key_ == key && SameBytes(stem_, stem);
  }
  void Forget() noexcept { key_ = 0; }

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

 private:
  std::vector<std::string> names_;  // prefix, then room for a row number
  std::vector<std::size_t> prefixLengths_;
  std::size_t count_ = 0;
  std::string stem_;
  std::uint64_t key_ = 0;
};
