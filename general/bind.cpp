// The bind-value conversion: a call's arguments, or the values its stems
// hold, made into a list of strings; the list read as pairs of datatype and
// value (or of placemarker name and value) into the set's entries, with each
// datatype checked against the connection's list.
#include "bind.h"

#include "bind_file.h"
#include "bind_stems.h"
#include "bind_value.h"
#include "common/rxpack/bytes.h"
#include "common/rxpack/trace.h"
#include "package.h"
#include "registry.h"
#include "settings.h"
#include "status.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

namespace {

bool EndsWithStop(const RXSTRING& arg) { return arg.strptr && arg.strlength && arg.strptr[arg.strlength - 1] == '.'; }

// The set's entry for a slot, the entries grown to hold it.
BindEntry& Entry(BindSet& set, std::size_t slot) {
  if (set.entries.size() <= slot) set.entries.resize(slot + 1);
  return set.entries[slot];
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

int ConvertBindByStandard(PackageState* state, BindSet& set, const BindTarget& target,
                          std::span<const std::string_view> s) {
  if (s.size() % 2 != 0) return SetIntError(state, kCoreSource, __LINE__, errors::kBindNotPaired);
  if (s.size() / 2 > target.maxValues) return RefuseTooManyValues(state, s.size() / 2, target.maxValues);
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
  if (s.size() / 2 > target.maxValues) return RefuseTooManyValues(state, s.size() / 2, target.maxValues);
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
