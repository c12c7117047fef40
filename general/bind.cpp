#include "bind.h"

#include "common/file_kind.h"
#include "common/rxpack/bytes.h"
#include "common/rxpack/trace.h"
#include "common/rxpack/variables.h"
#include "package.h"
#include "registry.h"
#include "settings.h"
#include "status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kBufferSlack = 256;  // a buffer is reused while at most this much too big

bool EndsWithStop(const RXSTRING& arg) { return arg.strptr && arg.strlength && arg.strptr[arg.strlength - 1] == '.'; }

constexpr std::size_t kCountCeiling = INT_MAX;  // larger counts are all reported as this

// More values than the engine can bind: -61 with the number of values (pairs)
// and the engine's limit.
int TooMany(PackageState* state, std::size_t values, std::size_t limit) {
  return SetIntError(state, kCoreSource, __LINE__, errors::kTooManyBindValues,
                     static_cast<int>(std::min(values, kCountCeiling)),
                     static_cast<int>(std::min(limit, kCountCeiling)));
}

}  // namespace

std::size_t LeadingCount(std::string_view text) noexcept {
  std::size_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = std::min(n * 10 + static_cast<std::size_t>(c - '0'), kCountCeiling);
  }
  return n;
}

namespace {

// Makes room for a value of length bytes in the entry: its buffer is reused
// while it is at least that large and not far larger.
void PrepareBuffer(BindEntry& entry, std::size_t length) {
  if (entry.buffer && entry.capacity >= length && entry.capacity <= length + kBufferSlack) return;
  entry.buffer.reset();
  entry.capacity = entry.length = 0;
  entry.kind = BindKind::kNull;
  entry.buffer = std::make_unique<char[]>(length + 1);
  entry.capacity = length;
}

// Grows the entry's buffer to capacity bytes, keeping its first kept bytes.
void GrowBuffer(BindEntry& entry, std::size_t kept, std::size_t capacity) {
  auto grown = std::make_unique<char[]>(capacity + 1);
  if (kept) std::memcpy(grown.get(), entry.buffer.get(), kept);
  entry.buffer = std::move(grown);
  entry.capacity = capacity;
}

// An optional sign and decimal digits, within 64 bits. Up to 18 digits cannot
// overflow and are read on the spot.
bool ReadInteger(std::string_view text, std::int64_t& out) {
  constexpr std::size_t kSafeDigits = 18;
  const bool sign = !text.empty() && (text[0] == '+' || text[0] == '-');
  if (text.size() > (sign ? 1 : 0) && text.size() <= kSafeDigits + (sign ? 1 : 0)) {
    std::int64_t value = 0;
    for (std::size_t i = sign ? 1 : 0; i < text.size(); ++i) {
      const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
      if (digit > 9) return false;
      value = value * 10 + digit;
    }
    out = text[0] == '-' ? -value : value;
    return true;
  }
  const bool plus = !text.empty() && text[0] == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && (text[0] < '0' || text[0] > '9'))) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, out);
  return error == std::errc() && stop == end;
}

// A decimal number: optional sign, digits with an optional point, an optional
// exponent; no blanks, no hexadecimal, no infinity. Within the range of a double.
// Most values have few digits and a small exponent: their digits make a whole
// number m that a double holds exactly (up to 2^53), and with a power of ten
// p up to 10^22 (exact as well) the one correctly rounded operation m * p or
// m / p gives the nearest double, as the general conversion would.
bool ReadReal(std::string_view text, double& out) {
  static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kExactPowerLimit = 22;
  constexpr std::uint64_t kExactWholeLimit = std::uint64_t{1} << 53;
  constexpr std::size_t kMantissaDigitLimit = 19;  // any 19 digits fit in 64 bits
  std::size_t i = 0, n = text.size();
  std::uint64_t whole = 0;  // the mantissa's digits, while at most kMantissaDigitLimit
  int scale = 0;            // the power of ten that whole is to be taken with
  auto digits = [&](bool fraction) {
    std::size_t from = i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
      if (fraction) --scale;
    }
    return i - from;
  };
  const bool negative = i < n && text[i] == '-';
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits(false);
  if (i < n && text[i] == '.') {
    ++i;
    mantissa += digits(true);
  }
  if (mantissa == 0) return false;
  int exponent = 0;  // stops growing far beyond any exact power
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool exponentNegative = i < n && text[i] == '-';
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t from = i;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    if (i == from) return false;
    if (exponentNegative) exponent = -exponent;
  }
  if (i != n) return false;
  scale += exponent;
  if (mantissa <= kMantissaDigitLimit && whole <= kExactWholeLimit && scale >= -kExactPowerLimit &&
      scale <= kExactPowerLimit) {
    const double value = scale < 0 ? static_cast<double>(whole) / kExactPowers[-scale]
                                   : static_cast<double>(whole) * kExactPowers[scale];
    out = negative ? -value : value;
    return true;
  }
  if (text[0] == '+') text.remove_prefix(1);
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && stop == text.data() + text.size();
}

// Whether an argument the script wrote is exactly the NULLSTRINGIN text.
bool MeansNull(PackageState* state, std::string_view argument) { return argument == Data(state).nullStringIn; }

// How the value in the entry binds: NULL when the argument it came from means
// NULL; otherwise as its declared class reads it, text when it does not read
// as that class. A file's content never means NULL: an empty file is an
// empty value.
void FinishValue(BindEntry& entry, std::size_t length, bool meansNull) {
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

BindEntry& Entry(BindSet& set, std::size_t slot) {
  if (set.entries.size() <= slot) set.entries.resize(slot + 1);
  return set.entries[slot];
}

int RefuseLength(PackageState* state, const BindTarget& target) {
  return target.refuseLength ? target.refuseLength(state, target.statement) : -1;
}

int CopyValue(PackageState* state, const BindTarget& target, BindEntry& entry, std::string_view value) {
  if (value.size() > target.maxLength) return RefuseLength(state, target);
  const bool meansNull = MeansNull(state, value);
  PrepareBuffer(entry, value.size());
  if (!value.empty()) std::memcpy(entry.buffer.get(), value.data(), value.size());
  FinishValue(entry, value.size(), meansNull);
  return 0;
}

// Reads a whole regular file into the entry, to its end (a file that reports
// no size may still have content). 0; -86 after internal error 86; the
// target's refusal when the file holds more than maxLength bytes. A FIFO,
// device or socket is refused before it is opened: opening or reading one
// could wait for ever.
int ReadFileValue(PackageState* state, BindEntry& entry, const std::string& path, const BindTarget& target) {
  auto fail = [&](const ErrorText& error, const char* reason) {
    return SetIntError(state, kCoreSource, __LINE__, error, path.c_str(), reason);
  };
  // A folder has no bytes to read; anything else but a regular file is refused.
  auto check = [&](const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return fail(errors::kFileRead, std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return fail(errors::kFileOpen, NotRegularFile(info.st_mode));
    if (static_cast<std::uint64_t>(info.st_size) > target.maxLength) return RefuseLength(state, target);
    return 0;
  };
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return fail(errors::kFileOpen, std::strerror(errno));
  if (int status = check(info)) return status;
  // Not blocking, should the name have come to mean a FIFO meanwhile.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(errors::kFileOpen, std::strerror(errno));
  struct Closer {
    int& fd;
    ~Closer() {
      if (fd >= 0) close(fd);
    }
  } closer{fd};
  if (fstat(fd, &info) != 0) return fail(errors::kFileRead, std::strerror(errno));
  if (int status = check(info)) return status;

  PrepareBuffer(entry, static_cast<std::size_t>(info.st_size));
  std::size_t length = 0;
  for (;;) {
    char probe[4096];
    const bool full = length == entry.capacity;  // room only to find the end, or more bytes
    ssize_t got = full ? read(fd, probe, sizeof probe) : read(fd, entry.buffer.get() + length, entry.capacity - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(errors::kFileRead, std::strerror(errno));
    }
    if (got == 0) break;
    const auto more = static_cast<std::size_t>(got);
    if (length + more > target.maxLength) return RefuseLength(state, target);
    if (full) {
      GrowBuffer(entry, length, std::min(std::max(2 * entry.capacity, length + more), target.maxLength));
      std::memcpy(entry.buffer.get() + length, probe, more);
    }
    length += more;
  }
  const int done = fd;
  fd = -1;
  if (close(done) != 0) return fail(errors::kFileClose, std::strerror(errno));
  FinishValue(entry, length, false);
  return 0;
}

// The check that a conversion did not convert fewer values than the one before.
int CheckAgainstPrevious(PackageState* state, BindSet& set, int converted) {
  if (set.count != 0 && converted < set.count)
    return SetIntError(state, kCoreSource, __LINE__, errors::kBindCount, converted, set.count);
  set.count = converted;
  return 0;
}

// The connection's DATATYPES list, or nullptr, looked up on first use: a
// conversion without datatypes never looks.
class ConnectionDatatypes {
 public:
  explicit ConnectionDatatypes(DbConnection* connection) : connection_(connection) {}
  const DatatypeList* Get() {
    if (!found_) {
      const SqlVariable* node = connection_ ? connection_->settings.Find("DATATYPES") : nullptr;
      list_ = node ? std::get_if<DatatypeList>(&node->value) : nullptr;
      found_ = true;
    }
    return list_;
  }

 private:
  DbConnection* connection_;
  const DatatypeList* list_ = nullptr;
  bool found_ = false;
};

// The entry of a datatype name (any case) in the connection's DATATYPES list,
// already looked up, or nullptr. Traced as "ValidateDatatype".
const DatatypeEntry* FindDatatype(PackageState* state, std::string_view name, DbConnection* connection,
                                  const DatatypeList* list) {
  TraceInternal(state, "ValidateDatatype", "%.*s,%d,%p", static_cast<int>(name.size()), name.data(),
                static_cast<int>(name.size()), static_cast<void*>(connection));
  if (!list) return nullptr;
  for (const DatatypeEntry& entry : *list) {
    if (entry.name.empty()) break;
    if (entry.name.size() == name.size() && CompareNoCase(entry.name.data(), name.data(), name.size()) == 0)
      return &entry;
  }
  return nullptr;
}

// A pair's datatype found valid, or nullptr. A statement is converted with
// the same datatypes over and over, so the one found valid last time for the
// pair is remembered; the lookup's trace line is written all the same.
const KnownDatatype* ValidDatatype(PackageState* state, BindSet& set, std::size_t pair, std::string_view name,
                                   DbConnection* connection, ConnectionDatatypes& datatypes) {
  if (!name.empty() && pair < set.validDatatypes.size() && SameBytes(set.validDatatypes[pair].name, name)) {
    TraceInternal(state, "ValidateDatatype", "%.*s,%d,%p", static_cast<int>(name.size()), name.data(),
                  static_cast<int>(name.size()), static_cast<void*>(connection));
    return &set.validDatatypes[pair];
  }
  const DatatypeEntry* entry = FindDatatype(state, name, connection, datatypes.Get());
  if (!entry) return nullptr;
  if (set.validDatatypes.size() <= pair) set.validDatatypes.resize(pair + 1);
  KnownDatatype& known = set.validDatatypes[pair];
  known.name.assign(name);
  known.bindAs = entry->bindAs;
  known.code = entry->code;
  return &known;
}

// Empties the set's argument list for a new conversion, keeping its storage
// for reuse but not the room of very long values.
void EmptyArgumentList(PackageState* state, BindSet& set) {
  constexpr std::size_t kKeptCapacity = std::size_t{64} * 1024;
  TraceInternal(state, "FreeArgv", "%p,%p", set.arguments ? static_cast<void*>(&set.arguments->strings) : nullptr,
                static_cast<void*>(set.arguments.get()));
  if (!set.arguments) {
    set.arguments = std::make_unique<ArgumentList>();
    return;
  }
  ArgumentList& list = *set.arguments;
  list.strings.clear();  // views of an earlier call's arguments must not be read again
  for (std::string& value : list.owned)
    if (value.capacity() > kKeptCapacity) std::string().swap(value);
}

// Views of the call's own arguments into the list (an omitted one as empty). 0.
int ArgumentsToList(PackageState* state, ULONG count, const RXSTRING* args, ArgumentList& list) {
  TraceInternal(state, "ArgvToArgv", "%d,%p,%p,%p", static_cast<int>(count), static_cast<const void*>(args),
                static_cast<void*>(&list.strings), static_cast<void*>(&list));
  list.strings.clear();
  for (ULONG i = 0; i < count; ++i)
    list.strings.push_back(args[i].strptr ? std::string_view(args[i].strptr, args[i].strlength) : std::string_view());
  if (TracingInternal(state))
    for (ULONG i = 0; i < count; ++i)
      TraceInternalLine(state, "ArgvToArgv", "Arg: %d Value: %.*s Length: %d", static_cast<int>(i),
                        static_cast<int>(list.strings[i].size()), list.strings[i].data(),
                        static_cast<int>(list.strings[i].size()));
  return 0;
}

// Reads first.1..first.n (and second.1..second.n, interleaved) into the list;
// -61 before reading anything when they hold more values than maxValues.
int StemsToList(PackageState* state, const std::string& first, const std::string* second, std::size_t maxValues,
                ArgumentList& list) {
  TraceInternal(state, "ArrayToArgv", "%p,%p,%p,%p", static_cast<const void*>(&first), static_cast<const void*>(second),
                static_cast<void*>(&list.strings), static_cast<void*>(&list));
  // A fetched value, copied out of the block the runtime allocated for it.
  auto fetch = [state](const std::string& stem, int index, std::string& out) {
    RXSTRING value{};
    if (!GetRexxVariable(state, stem.c_str(), &value, index) || !value.strptr) return false;
    out.assign(value.strptr, value.strlength);
    state->release(state, value.strptr);
    return true;
  };
  std::string text;
  if (!fetch(first, 0, text)) return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountMissing);
  const std::size_t n = LeadingCount(text);
  if (second) {
    if (!fetch(*second, 0, text)) return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
    if (LeadingCount(text) != n) return SetIntError(state, kCoreSource, __LINE__, errors::kArrayCountsDiffer);
  }
  // With two stems each index holds one value; one stem alternates names and values.
  const std::size_t values = second ? n : (n + 1) / 2;
  if (values > maxValues) return TooMany(state, values, maxValues);
  const std::size_t total = second ? 2 * n : n;
  list.strings.clear();
  if (list.owned.size() < total) list.owned.resize(total);
  std::size_t next = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    if (TracingInternal(state) && second)
      TraceInternal(state, "ArrayToArgv", "Arg: %d Name: %s Value: %s", static_cast<int>(i), first.c_str(),
                    second->c_str());
    if (!fetch(first, static_cast<int>(i), list.owned[next++]))
      return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
    if (second && !fetch(*second, static_cast<int>(i), list.owned[next++]))
      return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
  }
  for (std::size_t i = 0; i < total; ++i) list.strings.emplace_back(list.owned[i]);
  return 0;
}

int ConvertBindByStandard(PackageState* state, BindSet& set, const BindTarget& target,
                          std::span<const std::string_view> s) {
  if (s.size() % 2 != 0) return SetIntError(state, kCoreSource, __LINE__, errors::kBindNotPaired);
  if (s.size() / 2 > target.maxValues) return TooMany(state, s.size() / 2, target.maxValues);
  ConnectionDatatypes datatypes(target.connection);
  std::size_t pair = 0;
  for (; pair < s.size() / 2; ++pair) {
    const std::string_view datatype = s[2 * pair];
    const std::string_view value = s[2 * pair + 1];
    TraceInternal(state, "ConvertBindByStandard", "colno: %d Datatype: %.*s Value: %.*s", static_cast<int>(pair),
                  static_cast<int>(datatype.size()), datatype.data(), static_cast<int>(value.size()), value.data());
    BindEntry& entry = Entry(set, pair);
    constexpr std::string_view kFilePrefix = "FILE:";
    if (datatype.starts_with(kFilePrefix)) {
      std::string type(datatype.substr(kFilePrefix.size()));
      const DatatypeEntry* found = FindDatatype(state, type, target.connection, datatypes.Get());
      if (!found) return SetIntError(state, kCoreSource, __LINE__, errors::kBadDatatype, type.c_str());
      entry.declared = found->bindAs;
      entry.code = found->code;
      if (MeansNull(state, value)) {  // the file name the script wrote stands for NULL
        PrepareBuffer(entry, 0);
        FinishValue(entry, 0, true);
      } else if (int status = ReadFileValue(state, entry, std::string(value), target)) {
        return status;
      }
    } else {
      const KnownDatatype* found = ValidDatatype(state, set, pair, datatype, target.connection, datatypes);
      if (!found) return SetIntError(state, kCoreSource, __LINE__, errors::kBadDatatype, std::string(datatype).c_str());
      entry.declared = found->bindAs;
      entry.code = found->code;
      if (int status = CopyValue(state, target, entry, value)) return status;
    }
  }
  if (int status = CheckAgainstPrevious(state, set, static_cast<int>(pair))) return status;
  // An exit line without its call line: success shows as the routine's exit only.
  return static_cast<int>(LeaveRxFunction(state, "ConvertBindByStandard", 0));
}

int ConvertBindByName(PackageState* state, BindSet& set, const BindTarget& target,
                      std::span<const std::string_view> s) {
  TraceInternal(state, "ConvertBindByName", "%p,%d,%p", target.statement, static_cast<int>(s.size()),
                static_cast<const void*>(s.data()));
  if (s.size() % 2 != 0) return SetIntError(state, kCoreSource, __LINE__, errors::kBindNotPaired);
  if (s.size() / 2 > target.maxValues) return TooMany(state, s.size() / 2, target.maxValues);
  // A placemarker that gets no value in this call never binds a value of an
  // earlier call; the count is of the placemarkers given, so that the caller's
  // check of it finds one left without a value.
  for (BindEntry& entry : set.entries) entry.kind = BindKind::kNull;
  int pair = 0;
  std::vector<bool> given;
  std::string name;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    ++pair;
    name.assign(s[i]);
    const bool wellFormed =
        name.size() >= 2 && (name[0] == ':' || name[0] == '$') && name.find('\0') == std::string::npos;
    int index =
        wellFormed && target.preparedStatement ? target.placemarkerIndex(target.preparedStatement, name.c_str()) : 0;
    if (index <= 0) return SetIntError(state, kCoreSource, __LINE__, errors::kBadPlacemarkerName, name.c_str(), pair);
    if (static_cast<std::size_t>(index) > target.maxValues)
      return SetIntError(state, kCoreSource, __LINE__, errors::kPlacemarkerBeyondSlots, name.c_str(), pair, index,
                         static_cast<int>(std::min(target.maxValues, kCountCeiling)));
    const auto slot = static_cast<std::size_t>(index - 1);
    BindEntry& entry = Entry(set, slot);
    entry.declared = DatatypeClass::kText;
    entry.code = -1;
    if (int status = CopyValue(state, target, entry, s[i + 1])) return status;
    if (given.size() <= slot) given.resize(slot + 1);
    given[slot] = true;
  }
  const auto placemarkers = static_cast<int>(std::count(given.begin(), given.end(), true));
  if (int status = CheckAgainstPrevious(state, set, placemarkers)) return status;
  // An exit line without its call line, as ConvertBindByStandard's.
  return static_cast<int>(LeaveRxFunction(state, "ConvertBindByName", 0));
}

}  // namespace

void ReleaseArgumentList(PackageState* state, std::unique_ptr<ArgumentList>& list) noexcept {
  TraceInternal(state, "FreeArgv", "%p,%p", list ? static_cast<void*>(&list->strings) : nullptr,
                static_cast<void*>(list.get()));
  list.reset();
}

int ConvertBindValues(PackageState* state, BindSet& set, const BindTarget& target, ULONG count, const RXSTRING* args) {
  TraceInternal(state, "ConvertBindValues", "%p,%d,%p", target.statement, static_cast<int>(count),
                static_cast<const void*>(args));
  if (count == 0) {
    set.count = 0;
    // Its exit lines come without a call line too (the entry shows as ">>>>").
    return static_cast<int>(LeaveRxFunction(state, "ConvertBindValues", 0));
  }
  EmptyArgumentList(state, set);
  ArgumentList& list = *set.arguments;

  int status = 0;
  if (Data(state).standardPlacemarkers != 0) {
    if (count == 2 && EndsWithStop(args[0]) && EndsWithStop(args[1])) {
      std::string first(args[0].strptr, args[0].strlength), second(args[1].strptr, args[1].strlength);
      status = StemsToList(state, first, &second, target.maxValues, list);
    } else {
      status = ArgumentsToList(state, count, args, list);
    }
    if (status == 0) status = ConvertBindByStandard(state, set, target, list.strings);
  } else {
    const bool dotted = args[0].strptr && args[0].strlength == 1 && args[0].strptr[0] == '.';
    if (dotted && count == 2 && EndsWithStop(args[1])) {
      status = StemsToList(state, std::string(args[1].strptr, args[1].strlength), nullptr, target.maxValues, list);
    } else if (dotted && count == 3 && EndsWithStop(args[1]) && EndsWithStop(args[2])) {
      std::string first(args[1].strptr, args[1].strlength), second(args[2].strptr, args[2].strlength);
      status = StemsToList(state, first, &second, target.maxValues, list);
    } else if (dotted && count != 2 && count != 3) {
      ReleaseArgumentList(state, set.arguments);
      return -1;  // the one failure without a message in the status stem
    } else {
      status = ArgumentsToList(state, count, args, list);
    }
    if (status == 0) status = ConvertBindByName(state, set, target, list.strings);
  }
  if (status != 0) {
    ReleaseArgumentList(state, set.arguments);
    return status;
  }
  return static_cast<int>(LeaveRxFunction(state, "ConvertBindValues", 0));
}

int ConvertBindStrings(PackageState* state, BindSet& set, const BindTarget& target,
                       std::span<const std::string_view> strings) {
  return Data(state).standardPlacemarkers != 0 ? ConvertBindByStandard(state, set, target, strings)
                                               : ConvertBindByName(state, set, target, strings);
}
