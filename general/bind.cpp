#include "bind.h"

#include "../common/rxpack/results.h"
#include "../common/rxpack/trace.h"
#include "../common/rxpack/variables.h"
#include "package.h"
#include "registry.h"
#include "settings.h"
#include "status.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kBufferSlack = 256;  // a buffer is reused while at most this much too big

bool EndsWithStop(const RXSTRING& arg) {
  return arg.strptr && arg.strlength && arg.strptr[arg.strlength - 1] == '.';
}

constexpr std::size_t kCountCeiling = INT_MAX;  // larger counts are all reported as this

int TooMany(PackageState* state, std::size_t count) {
  return SetIntError(state, kCoreSource, __LINE__, errors::kTooManyBindValues,
                     static_cast<int>(std::min(count, kCountCeiling)), static_cast<int>(kArgumentSlots));
}

// The leading decimal digits of an element count (0 when there are none),
// stopping at kCountCeiling.
std::size_t LeadingCount(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = std::min(n * 10 + static_cast<std::size_t>(c - '0'), kCountCeiling);
  }
  return n;
}


// The buffer an entry gets when its own does not fit the value.
[[gnu::noinline]] void ReplaceBuffer(BindSet& set, BindEntry& entry, std::size_t length) {
  if (entry.buffer) set.retired.push_back(std::move(entry.buffer));
  entry.capacity = 0;
  entry.buffer = std::make_unique<char[]>(length + 1);
  entry.capacity = length;
}

// Makes room for a value of length bytes in the entry; a buffer it replaces is
// kept with the set's retired buffers.
inline void PrepareBuffer(BindSet& set, BindEntry& entry, std::size_t length) {
  if (!entry.buffer || entry.capacity < length || entry.capacity > length + kBufferSlack)
    ReplaceBuffer(set, entry, length);
}

// Ends the value in the entry and decides whether it binds NULL: only a value
// that is exactly the NULLSTRINGIN text does.
void FinishValue(PackageState* state, BindEntry& entry, std::size_t length) {
  entry.length = length;
  entry.buffer[length] = '\0';
  const std::string& nullText = Data(state).nullStringIn;
  entry.null = length == nullText.size() && (length == 0 || std::memcmp(entry.buffer.get(), nullText.data(), length) == 0);
}

BindEntry& Entry(BindSet& set, std::size_t slot) {
  if (!set.entries[slot]) set.entries[slot] = std::make_unique<BindEntry>();
  return *set.entries[slot];
}

void CopyValue(PackageState* state, BindSet& set, BindEntry& entry, std::string_view value) {
  PrepareBuffer(set, entry, value.size());
  if (!value.empty()) std::memcpy(entry.buffer.get(), value.data(), value.size());
  FinishValue(state, entry, value.size());
}

// Reads a whole file into the entry; 0 or -86 after internal error 86.
int ReadFileValue(PackageState* state, BindSet& set, BindEntry& entry, const std::string& path) {
  auto fail = [&](const ErrorText& error) {
    return SetIntError(state, kCoreSource, __LINE__, error, path.c_str(), std::strerror(errno));
  };
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return fail(errors::kFileOpen);
  struct Closer {
    FILE*& file;
    ~Closer() {
      if (file) std::fclose(file);
    }
  } closer{file};
  // A folder opens for reading here but has no bytes to read; its end
  // position is no size to allocate for.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return fail(errors::kFileRead);
  }
  if (std::fseek(file, 0, SEEK_END) != 0) return fail(errors::kFileSeek);
  long size = std::ftell(file);
  if (size < 0) return fail(errors::kFileSeek);
  PrepareBuffer(set, entry, static_cast<std::size_t>(size));
  if (std::fseek(file, 0, SEEK_SET) != 0) return fail(errors::kFileSeek);
  errno = 0;
  if (std::fread(entry.buffer.get(), 1, static_cast<std::size_t>(size), file) < static_cast<std::size_t>(size)) {
    if (errno == 0) errno = EIO;
    return fail(errors::kFileRead);
  }
  FILE* done = file;
  file = nullptr;
  if (std::fclose(done) != 0) return fail(errors::kFileClose);
  FinishValue(state, entry, static_cast<std::size_t>(size));
  return 0;
}

// The check that a conversion did not convert fewer values than the one before.
int CheckAgainstPrevious(PackageState* state, BindSet& set, int converted) {
  if (set.count != 0 && converted < set.count)
    return SetIntError(state, kCoreSource, __LINE__, errors::kBindCount, converted, set.count);
  set.count = converted;
  return 0;
}

}  // namespace

namespace {

// The connection's DATATYPES list, or nullptr.
const DatatypeList* ConnectionDatatypes(PackageState* state, DbConnection* connection) {
  if (!connection) return nullptr;
  SqlVariable* node = FindSqlVariable(state, connection->settings, "DATATYPES");
  return node ? static_cast<const DatatypeList*>(node->value) : nullptr;
}

// ValidateDatatype against a list already looked up; *position (when given)
// gets the matching entry's place in the list.
int DatatypeCode(PackageState* state, std::string_view name, DbConnection* connection, const DatatypeList* list,
                 int* position = nullptr) {
  TraceInternal(state, "ValidateDatatype", "%.*s,%d,%p", static_cast<int>(name.size()), name.data(),
                static_cast<int>(name.size()), static_cast<void*>(connection));
  if (!list) return kInvalidDatatype;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const DatatypeEntry& entry = (*list)[i];
    if (entry.name.empty()) break;
    if (entry.name.size() == name.size() && CompareNoCase(entry.name.data(), name.data(), name.size()) == 0) {
      if (position) *position = static_cast<int>(i);
      return entry.code;
    }
  }
  return kInvalidDatatype;
}

// Whether a pair's datatype is valid. A statement is converted with the same
// datatypes over and over, so the one found valid last time for the pair is
// remembered; the lookup's trace line is written all the same.
bool ValidDatatype(PackageState* state, BindSet& set, std::size_t pair, std::string_view name, DbConnection* connection,
                   const DatatypeList*& list, bool& listFound, int& position) {
  if (!name.empty() && pair < set.validDatatypes.size() && set.validDatatypes[pair] == name) {
    TraceInternal(state, "ValidateDatatype", "%.*s,%d,%p", static_cast<int>(name.size()), name.data(),
                  static_cast<int>(name.size()), static_cast<void*>(connection));
    position = set.validDatatypePositions[pair];
    return true;
  }
  if (!listFound) {
    list = ConnectionDatatypes(state, connection);
    listFound = true;
  }
  if (DatatypeCode(state, name, connection, list, &position) == kInvalidDatatype) return false;
  if (set.validDatatypes.size() <= pair) {
    set.validDatatypes.resize(pair + 1);
    set.validDatatypePositions.resize(pair + 1);
  }
  set.validDatatypes[pair].assign(name);
  set.validDatatypePositions[pair] = position;
  return true;
}

// Empties the set's argument list for a new conversion, keeping its storage
// for reuse but not the room of very long values.
void EmptyArgv(PackageState* state, BindSet& set) {
  constexpr std::size_t kKeptCapacity = 64 * 1024;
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

}  // namespace

int ValidateDatatype(PackageState* state, const char* name, std::size_t length, DbConnection* connection) {
  return DatatypeCode(state, std::string_view(name, length), connection, ConnectionDatatypes(state, connection));
}

int ArgvToArgv(PackageState* state, ULONG count, const RXSTRING* args, ArgumentList& list) {
  TraceInternal(state, "ArgvToArgv", "%d,%p,%p,%p", static_cast<int>(count), static_cast<const void*>(args),
                static_cast<void*>(&list.strings), static_cast<void*>(&list));
  list.strings.resize(count);
  for (ULONG i = 0; i < count; ++i)
    list.strings[i] = args[i].strptr ? std::string_view(args[i].strptr, args[i].strlength) : std::string_view();
  if (TracingInternal(state))
    for (ULONG i = 0; i < count; ++i)
      TraceInternalLine(state, "ArgvToArgv", "Arg: %d Value: %.*s Length: %d", static_cast<int>(i),
                        static_cast<int>(list.strings[i].size()), list.strings[i].data(),
                        static_cast<int>(list.strings[i].size()));
  return 0;
}

int ArrayToArgv(PackageState* state, const std::string& first, const std::string* second, ArgumentList& list) {
  TraceInternal(state, "ArrayToArgv", "%p,%p,%p,%p", static_cast<const void*>(&first),
                static_cast<const void*>(second), static_cast<void*>(&list.strings), static_cast<void*>(&list));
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
  const std::size_t total = second ? 2 * n : n;
  if (total > kArgumentSlots) return TooMany(state, total);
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

void FreeArgv(PackageState* state, std::unique_ptr<ArgumentList>& list) noexcept {
  TraceInternal(state, "FreeArgv", "%p,%p", list ? static_cast<void*>(&list->strings) : nullptr,
                static_cast<void*>(list.get()));
  list.reset();
}

int ConvertBindByStandard(PackageState* state, BindSet& set, const BindTarget& target, const ArgumentList& strings) {
  const std::vector<std::string_view>& s = strings.strings;
  if (s.size() % 2 != 0) return SetIntError(state, kCoreSource, __LINE__, errors::kBindNotPaired);
  const DatatypeList* datatypes = nullptr;
  bool datatypesFound = false;
  std::size_t pair = 0;
  for (; pair < s.size() / 2 && pair < kMaxPositionalPairs; ++pair) {
    const std::string_view datatype = s[2 * pair];
    const std::string_view value = s[2 * pair + 1];
    TraceInternal(state, "ConvertBindByStandard", "colno: %d Datatype: %.*s Value: %.*s", static_cast<int>(pair),
                  static_cast<int>(datatype.size()), datatype.data(), static_cast<int>(value.size()), value.data());
    BindEntry& entry = Entry(set, pair);
    constexpr std::string_view kFilePrefix = "FILE:";
    int position = -1;
    if (datatype.starts_with(kFilePrefix)) {
      std::string type(datatype.substr(kFilePrefix.size()));
      if (DatatypeCode(state, type, target.connection, ConnectionDatatypes(state, target.connection), &position) ==
          kInvalidDatatype)
        return SetIntError(state, kCoreSource, __LINE__, errors::kBadDatatype, type.c_str());
      if (int status = ReadFileValue(state, set, entry, std::string(value))) return status;
    } else {
      if (!ValidDatatype(state, set, pair, datatype, target.connection, datatypes, datatypesFound, position))
        return SetIntError(state, kCoreSource, __LINE__, errors::kBadDatatype, std::string(datatype).c_str());
      CopyValue(state, set, entry, value);
    }
    entry.datatype = position;
  }
  if (int status = CheckAgainstPrevious(state, set, static_cast<int>(pair))) return status;
  return static_cast<int>(LeaveRxFunction(state, "ConvertBindByStandard", 0));
}

int ConvertBindByName(PackageState* state, BindSet& set, const BindTarget& target, const ArgumentList& strings) {
  const std::vector<std::string_view>& s = strings.strings;
  TraceInternal(state, "ConvertBindByName", "%p,%d,%p", target.statement, static_cast<int>(s.size()),
                static_cast<const void*>(&strings));
  if (s.size() % 2 != 0) return SetIntError(state, kCoreSource, __LINE__, errors::kBindNotPaired);
  int pair = 0;
  std::string name;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    ++pair;
    name.assign(s[i]);
    const bool wellFormed = name.size() >= 2 && (name[0] == ':' || name[0] == '$') &&
                            name.find('\0') == std::string::npos;
    int index = wellFormed && target.preparedStatement ? target.placemarkerIndex(target.preparedStatement, name.c_str()) : 0;
    if (index <= 0) return SetIntError(state, kCoreSource, __LINE__, errors::kBadPlacemarkerName, name.c_str(), pair);
    if (static_cast<std::size_t>(index) > kBindSlots)
      return SetIntError(state, kCoreSource, __LINE__, errors::kPlacemarkerBeyondSlots, name.c_str(), pair, index,
                         static_cast<int>(kBindSlots));
    BindEntry& entry = Entry(set, static_cast<std::size_t>(index - 1));
    CopyValue(state, set, entry, s[i + 1]);
    entry.datatype = -1;
  }
  if (int status = CheckAgainstPrevious(state, set, pair)) return status;
  return static_cast<int>(LeaveRxFunction(state, "ConvertBindByName", 0));
}

int ConvertBindValues(PackageState* state, BindSet& set, const BindTarget& target, ULONG count, const RXSTRING* args) {
  TraceInternal(state, "ConvertBindValues", "%p,%d,%p", target.statement, static_cast<int>(count),
                static_cast<const void*>(args));
  if (count == 0) {
    set.count = 0;
    return static_cast<int>(LeaveRxFunction(state, "ConvertBindValues", 0));
  }
  EmptyArgv(state, set);
  if (count > kArgumentSlots) {
    FreeArgv(state, set.arguments);
    return TooMany(state, count);
  }
  ArgumentList& list = *set.arguments;

  int status = 0;
  if (Data(state).standardPlacemarkers != 0) {
    if (count == 2 && EndsWithStop(args[0]) && EndsWithStop(args[1])) {
      std::string first(args[0].strptr, args[0].strlength), second(args[1].strptr, args[1].strlength);
      status = ArrayToArgv(state, first, &second, list);
    } else {
      status = ArgvToArgv(state, count, args, list);
    }
    if (status == 0) status = ConvertBindByStandard(state, set, target, list);
  } else {
    const bool dotted = args[0].strptr && args[0].strlength == 1 && args[0].strptr[0] == '.';
    if (dotted && count == 2 && EndsWithStop(args[1])) {
      status = ArrayToArgv(state, std::string(args[1].strptr, args[1].strlength), nullptr, list);
    } else if (dotted && count == 3 && EndsWithStop(args[1]) && EndsWithStop(args[2])) {
      std::string first(args[1].strptr, args[1].strlength), second(args[2].strptr, args[2].strlength);
      status = ArrayToArgv(state, first, &second, list);
    } else if (dotted && count != 2 && count != 3) {
      FreeArgv(state, set.arguments);
      return -1;
    } else {
      status = ArgvToArgv(state, count, args, list);
    }
    if (status == 0) status = ConvertBindByName(state, set, target, list);
  }
  if (status != 0) {
    FreeArgv(state, set.arguments);
    return status;
  }
  return static_cast<int>(LeaveRxFunction(state, "ConvertBindValues", 0));
}
