#include "settings.h"

#include "../common/platform.h"
#include "build.h"
#include "../common/rxpack/variables.h"
#include "frame.h"

#include <climits>
#include <span>
#include <cstring>

const SettingRow kPackageSettings[13] = {
    {"DEBUG", kDebug, kSettingInteger, 1, kStorageStatic},
    {"DEBUGFILE", kDebugFile, kSettingString, 1, kStorageStatic},
    {"ROWLIMIT", kRowLimit, kSettingInteger, 1, kStorageStatic},
    {"LONGLIMIT", kLongLimit, kSettingInteger, 1, kStorageStatic},
    {"SAVESQL", kSaveSql, kSettingBoolean, 1, kStorageStatic},
    {"AUTOCOMMIT", kAutoCommit, kSettingBoolean, 1, kStorageStatic},
    {"IGNORETRUNCATE", kIgnoreTruncate, kSettingBoolean, 1, kStorageStatic},
    {"NULLSTRINGIN", kNullStringIn, kSettingString, 1, kStorageStatic},
    {"NULLSTRINGOUT", kNullStringOut, kSettingString, 1, kStorageStatic},
    {"STANDARDPLACEMARKERS", kStandardPlacemarkers, kSettingBoolean, 1, kStorageStatic},
    {"SUPPORTSDMLROWCOUNT", kSupportsDmlRowcount, kSettingBoolean, 0, kStorageStatic},
    {"SUPPORTSPLACEMARKERS", kSupportsPlacemarkers, kSettingBoolean, 0, kStorageStatic},
    {"VERSION", kVersion, kSettingString, 0, kStorageStatic},
};

const SettingRow kConnectionSettings[7] = {
    {"SUPPORTSTRANSACTIONS", kSupportsTransactions, kSettingBoolean, 0, kStorageStatic},
    {"SUPPORTSSQLGETDATA", kSupportsSqlGetData, kSettingBoolean, 0, kStorageStatic},
    {"SUPPORTSTHREADS", kSupportsThreads, kSettingBoolean, 0, kStorageStatic},
    {"DESCRIBECOLUMNS", kDescribeColumns, kSettingStringList, 0, kStorageDynamic},
    {"DATATYPES", kDatatypes, kSettingDatatypeList, 0, kStorageDynamic},
    {"DBMSNAME", kDbmsName, kSettingString, 0, kStorageStatic},
    {"DBMSVERSION", kDbmsVersion, kSettingString, 0, kStorageStatic},
};

namespace {

constexpr std::size_t kDatatypeListLimit = 25;
constexpr std::size_t kTraceFileNameLimit = 255;

// An int setting's storage, set to its value.
void* SetInt(int& storage, int value) {
  storage = value;
  return &storage;
}

// The trace line of one step of the settings lookup, with the connection.
void TraceStep(PackageState* state, const char* step, const DbConnection* connection) {
  TraceInternal(state, step, "%p", static_cast<const void*>(connection));
}

}  // namespace

void* GetSqlVariableValue(PackageState* state, int number, const DbConnection* connection) {
  TraceInternal(state, "GetSqlVariableValue", "%d,%p", number, static_cast<const void*>(connection));
  PackageData& data = Data(state);
  const Backend& backend = kBuild.backend;
  switch (number) {
    case kNullStringIn:
      TraceStep(state, "SQLValSetNullStringIn", connection);
      data.nullStringIn.clear();
      return &data.nullStringIn;
    case kNullStringOut:
      TraceStep(state, "SQLValSetNullStringOut", connection);
      data.nullStringOut.clear();
      return &data.nullStringOut;
    case kVersion:
      TraceStep(state, "SQLValSetVersion", connection);
      data.version = FormatText("%s %s %s %s %s", kBuild.programName, kPackageVersion, kPackageDate, platform::SystemName(),
                                backend.versionName);
      return &data.version;
    case kSupportsTransactions:
      if (backend.computesTransactionSupport) TraceStep(state, "SetSupportsTransactions", connection);
      return SetInt(data.supportsTransactions, 1);
    case kSupportsSqlGetData:
      TraceStep(state, "SetSupportsSqlGetData", connection);
      return SetInt(data.supportsSqlGetData, 0);
    case kDescribeColumns: {
      TraceStep(state, "SetDescribeColumns", connection);
      auto* list = new StringList(backend.describeAttributes.begin(), backend.describeAttributes.end());
      return list;
    }
    case kDatatypes: {
      TraceStep(state, "SetDatatypes", connection);
      auto* list = new DatatypeList;
      for (const DatatypeRow& row : backend.datatypes) {
        if (list->size() == kDatatypeListLimit) break;
        list->push_back({row.name, row.code, row.bindAs});
      }
      return list;
    }
    case kDbmsName:
      TraceStep(state, "SetDBMSName", connection);
      data.dbmsName = backend.dbmsName;
      return &data.dbmsName;
    case kDbmsVersion:
      TraceStep(state, "SetDBMSVer", connection);
      data.dbmsVersion = backend.dbmsVersion(connection);
      return &data.dbmsVersion;
    case kDebugFile:
      TraceStep(state, "SQLValSetDebugFile", connection);
      data.debugFile = "stderr";
      return &data.debugFile;
    case kRowLimit:
      TraceStep(state, "SetRowLimit", connection);
      return SetInt(data.rowLimit, 0);
    case kLongLimit:
      TraceStep(state, "SetLongLimit", connection);
      return SetInt(data.longLimit, 32768);
    case kSaveSql:
      TraceStep(state, "SetSaveSQL", connection);
      return SetInt(data.saveSql, 1);
    case kAutoCommit:
      TraceStep(state, "SetAutoCommit", connection);
      return SetInt(data.autoCommit, 0);
    case kIgnoreTruncate:
      TraceStep(state, "SetIgnoreTruncate", connection);
      return SetInt(data.ignoreTruncate, 0);
    case kStandardPlacemarkers:
      if (backend.placemarkerStepsShowValue)
        TraceInternal(state, "SetStandardPlacemarkers", "%d", backend.standardPlacemarkers);
      else
        TraceStep(state, "SetStandardPlacemarkers", connection);
      return SetInt(data.standardPlacemarkers, backend.standardPlacemarkers);
    case kSupportsDmlRowcount:
      TraceStep(state, "SetSupportsDMLRowcount", connection);
      return SetInt(data.supportsDmlRowcount, 1);
    case kSupportsPlacemarkers:
      if (backend.placemarkerStepsShowValue)
        TraceInternal(state, "SetSupportsPlacemarkers", "%d", backend.supportsPlacemarkers);
      else
        TraceStep(state, "SetSupportsPlacemarkers", connection);
      return SetInt(data.supportsPlacemarkers, backend.supportsPlacemarkers);
    case kSupportsThreads:
      TraceStep(state, "SetSupportsThreads", connection);
      return SetInt(data.supportsThreads, backend.supportsThreads());
    case kBusyTimeout:
      TraceStep(state, "SetBusyTimeout", connection);
      return SetInt(data.busyTimeout, 0);
    case kConnectTimeout:
      TraceStep(state, "SetConnectTimeout", connection);
      return SetInt(data.connectTimeout, 0);
    default:
      TraceInternal(state, "GetSqlVariableValue: Unknown type:", "%d", number);
      return nullptr;
  }
}

SqlVariable* NewSqlVariableNode(PackageState*, SqlVariable* after) {
  auto* node = new SqlVariable;
  if (after) {
    node->next = after->next;
    after->next = node;
  }
  return node;
}

SqlVariable* InstallSQLVariable(PackageState* state, int* status, const char* name, SqlVariable* after, char settable,
                                char type, int storage, void* value, int number) {
  TraceInternal(state, "InstallSQLVariable", "%p,%s,%p,%d,%d,%d,%p,%d", static_cast<void*>(status), name,
                static_cast<void*>(after), settable, type, storage, value, number);
  SqlVariable* node = nullptr;
  try {
    node = NewSqlVariableNode(state, after);
    node->name = name;
  } catch (const std::bad_alloc&) {
    if (node) {
      if (after) after->next = node->next;
      delete node;
    }
    *status = SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
    return nullptr;
  }
  node->settable = settable;
  node->type = type;
  node->storage = storage;
  node->value = value;
  node->number = number;
  *status = 0;
  return node;
}

SqlVariable* FindSqlVariable(PackageState*, SqlVariable* head, const std::string& name) noexcept {
  for (SqlVariable* node = head; node; node = node->next)
    if (node->name == name) return node;
  return nullptr;
}

namespace {

// Releases the value a dynamic node owns, by its type.
void ReleaseValue(SqlVariable* node) {
  switch (node->type) {
    case kSettingInteger:
    case kSettingBoolean: delete static_cast<int*>(node->value); break;
    case kSettingString: delete static_cast<std::string*>(node->value); break;
    case kSettingStringList: delete static_cast<StringList*>(node->value); break;
    case kSettingDatatypeList: delete static_cast<DatatypeList*>(node->value); break;
    default: break;
  }
  node->value = nullptr;
}

// Installs rows into a list: the first row becomes the head, the others follow
// it in reverse order. value gives each row's value.
template <class Value>
int InstallRows(PackageState* state, std::span<const SettingRow> rows, SqlVariable*& head, Value value) {
  for (const SettingRow& row : rows) {
    int status = 0;
    void* v = value(row);
    SqlVariable* node =
        InstallSQLVariable(state, &status, row.name, head, row.settable, row.type, row.storage, v, row.number);
    if (!node) {
      if (row.storage == kStorageDynamic) {
        SqlVariable orphan;
        orphan.type = row.type;
        orphan.value = v;
        ReleaseValue(&orphan);
      }
      return status;
    }
    if (!head) head = node;
  }
  return 0;
}

}  // namespace

SqlVariable* ll_free(PackageState* state, SqlVariable* head) noexcept {
  TraceInternal(state, "ll_free", nullptr);
  for (SqlVariable* node = head; node;) {
    SqlVariable* next = node->next;
    if (node->storage == kStorageDynamic) {
      TraceInternal(state, "ll_free: freeing DYNAMIC:", "%s", node->name.c_str());
      ReleaseValue(node);
    } else {
      TraceInternal(state, "ll_free: freeing STATIC:", "%s", node->name.c_str());
    }
    delete node;
    node = next;
  }
  return nullptr;
}

int InstallPackageSettings(PackageState* state) {
  SqlVariable*& head = Data(state).settings;
  Data(state).lastSetting.node = nullptr;
  try {
    auto value = [state](const SettingRow& row) { return GetSqlVariableValue(state, row.number, nullptr); };
    if (int status = InstallRows(state, kPackageSettings, head, value)) return status;
    return InstallRows(state, kBuild.backend.settings, head, value);
  } catch (const std::bad_alloc&) {
    return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
  }
}

void ReleasePackageSettings(PackageState* state) noexcept {
  PackageData& data = Data(state);
  data.lastSetting.node = nullptr;
  data.settings = ll_free(state, data.settings);
}

int InstallConnectionSettings(PackageState* state, DbConnection* connection) {
  try {
    return InstallRows(state, kConnectionSettings, connection->settings, [state, connection](const SettingRow& row) {
      // The embedded engine always supports transactions: that value is fixed, not looked up.
      if (row.number == kSupportsTransactions && !kBuild.backend.computesTransactionSupport)
        return static_cast<void*>(&(Data(state).supportsTransactions = 1));
      return GetSqlVariableValue(state, row.number, connection);
    });
  } catch (const std::bad_alloc&) {
    return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
  }
}

namespace {

std::string_view Text(const std::string* s) { return s ? std::string_view(*s) : std::string_view(); }

int IntValue(const SqlVariable& node) { return node.value ? *static_cast<const int*>(node.value) : 0; }

// The value of a connection setting as one text: numbers in decimal, list
// entries joined by single blanks.
std::string JoinedValue(const SqlVariable& node) {
  std::string text;
  switch (node.type) {
    case kSettingInteger:
    case kSettingBoolean: text = std::to_string(IntValue(node)); break;
    case kSettingString: text = Text(static_cast<const std::string*>(node.value)); break;
    case kSettingStringList:
      if (node.value)
        for (const std::string& entry : *static_cast<const StringList*>(node.value)) {
          if (entry.empty()) break;
          if (!text.empty()) text += ' ';
          text += entry;
        }
      break;
    case kSettingDatatypeList:
      if (node.value)
        for (const DatatypeEntry& entry : *static_cast<const DatatypeList*>(node.value)) {
          if (entry.name.empty()) break;
          if (!text.empty()) text += ' ';
          text += entry.name;
        }
      break;
    default: break;
  }
  return text;
}

// The elements of a connection setting, as SQLGETINFO puts them into a stem.
std::vector<std::string> Elements(const SqlVariable& node) {
  std::vector<std::string> elements;
  switch (node.type) {
    case kSettingInteger:
    case kSettingBoolean: elements.push_back(std::to_string(static_cast<unsigned long>(static_cast<unsigned>(IntValue(node))))); break;
    case kSettingString: elements.emplace_back(Text(static_cast<const std::string*>(node.value))); break;
    case kSettingStringList:
      if (node.value)
        for (const std::string& entry : *static_cast<const StringList*>(node.value)) {
          if (entry.empty()) break;
          elements.push_back(entry);
        }
      break;
    case kSettingDatatypeList:
      if (!node.value) {
        elements.emplace_back("*** not supported ***");
      } else {
        for (const DatatypeEntry& entry : *static_cast<const DatatypeList*>(node.value)) {
          if (entry.name.empty()) break;
          elements.push_back(entry.name);
        }
      }
      break;
    default: break;
  }
  return elements;
}

// SQLVARIABLE with a new value for a setting other than DEBUG and DEBUGFILE.
APIRET ChangeSetting(const SqlCall& call, SqlVariable& node) {
  if (!node.settable) return call.Error(errors::kNotSettable, node.name.c_str());
  const RXSTRING& value = call.Arg(1);
  switch (node.type) {
    case kSettingString: {
      std::string_view text = call.Text(1);
      std::size_t longest = IdentifierLimit() - 1;
      if (text.size() > longest) return call.Error(errors::kIdentifierTooLong, static_cast<int>(longest));
      static_cast<std::string*>(node.value)->assign(text);
      break;
    }
    case kSettingInteger: {
      uint32_t number = 0;
      if (RxArgToUInt(call.state, value, &number) != 0 || number > INT_MAX) return call.Error(errors::kNotInteger);
      *static_cast<int*>(node.value) = static_cast<int>(number);
      if (node.number > kSupportsThreads && kBuild.backend.settingChanged)
        kBuild.backend.settingChanged(call.state, node.number);
      break;
    }
    case kSettingBoolean: {
      int flag = 0;
      if (RxArgToBool(call.state, value, &flag) != 0) return call.Error(errors::kNotBoolean);
      *static_cast<int*>(node.value) = flag;
      break;
    }
    default: break;
  }
  return call.Number(0);
}

}  // namespace

APIRET APIENTRY SqlVariableFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    if (!call.Present(0)) return call.Error(errors::kNullVariableName);
    auto& last = call.data().lastSetting;
    const std::string_view text = call.Text(0);
    SqlVariable* node = last.node && last.text == text ? last.node : nullptr;
    if (!node) {
      std::string settingName;
      if (int status = CheckIdentifier(call.state, call.Arg(0), IdentifierLimit(), settingName))
        return call.Number(status);
      node = FindSqlVariable(call.state, call.data().settings, settingName);
      if (!node) return call.Error(errors::kUnknownVariable, settingName.c_str());
      last.text.assign(text);
      last.node = node;
    }
    const bool change = call.argc == 2;

    switch (node->number) {
      case kDebug: {
        if (!change) return call.Number(static_cast<long>(RxGetRunFlags(call.state)));
        uint32_t flags = 0;
        if (RxArgToUInt(call.state, call.Arg(1), &flags) != 0) return call.Error(errors::kNotInteger);
        RxSetRunFlags(call.state, flags);
        return call.Number(0);
      }
      case kDebugFile: {
        if (!change) return static_cast<APIRET>(RxReturnStringCopy(call.state, call.result, RxGetTraceFile(call.state)));
        std::string file(call.Text(1));
        if (file.size() > kTraceFileNameLimit)
          return call.Error(errors::kIdentifierTooLong, static_cast<int>(kTraceFileNameLimit));
        return call.Number(RxSetTraceFile(call.state, file.c_str()));
      }
      default: break;
    }
    if (change) return ChangeSetting(call, *node);
    if (node->type == kSettingString) {
      std::string_view text = Text(static_cast<const std::string*>(node->value));
      return static_cast<APIRET>(RxReturnBytes(call.state, call.result, text.data(), text.size()));
    }
    return call.Number(IntValue(*node));
  });
}

APIRET APIENTRY SqlGetInfoFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 3}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    std::string settingName;
    if (int status = CheckIdentifier(state, call.Arg(1), IdentifierLimit(), settingName)) return call.Number(status);
    std::string stem;
    const bool toStem = call.Present(2);
    if (toStem) {
      if (int status = CheckIdentifier(state, call.Arg(2), IdentifierLimit() + 1, stem)) return call.Number(status);
      if (stem.empty() || stem.back() != '.') stem += '.';
    }
    DbEnvironment* env = call.data().environment.get();
    if (!env) return call.Error(errors::kNoConnections);
    DbConnection* connection = nullptr;
    if (call.Present(0)) {
      std::string connectionName;
      if (int status = CheckIdentifier(state, call.Arg(0), IdentifierLimit(), connectionName))
        return call.Number(status);
      connection = FindConnection(*env, connectionName);
      if (!connection) return call.Error(errors::kConnectionNotOpen, connectionName.c_str());
    } else {
      connection = env->current;
      if (!connection) return call.Error(errors::kNoCurrentConnection);
    }
    SqlVariable* node = FindSqlVariable(state, connection->settings, settingName);
    if (!node) return call.Error(errors::kUnknownVariable, settingName.c_str());

    if (!toStem) {
      std::string text = JoinedValue(*node);
      return FillResult(call.result, text.data(), text.size()) ? 0 : 1;
    }
    std::vector<std::string> elements = Elements(*node);
    int status = 0;
    std::string& variable = call.data().nameBuffer;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      variable = stem + std::to_string(i + 1);
      status = SetRexxVariable(state, variable.data(), variable.size(), elements[i].data(), elements[i].size());
    }
    if (status != 0) return call.Number(status);
    variable = stem + "0";
    std::string count = std::to_string(elements.size());
    SetRexxVariable(state, variable.data(), variable.size(), count.data(), count.size());
    return call.Number(0);
  });
}
