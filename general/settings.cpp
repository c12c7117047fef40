/*
 * Turns tables of setting rows into the linked lists that scripts search. Package settings and
 * connection settings are installed alike, the core's rows first and then the back-end's: a row's
 * starting value is put in place, traced if the row asks for it, and a node pointing at the row is
 * linked in. Values in the package record are shared by all nodes that point there, while lists
 * and ConnectionOwn values belong to a single node. Nodes keep pointers to their rows, so the row
 * tables must outlive the lists.
 */
#include "settings.h"

#include "build.h"
#include "common/platform.h"
#include "common/rxpack/trace.h"
#include "package.h"
#include "status.h"

#include <algorithm>
#include <new>

namespace {

// Longer tables are cut: of 30 rows the first 25 are copied, while a table of 10 is copied whole.
constexpr std::size_t kDatatypeListLimit = 25;

// Joins several lambdas into one visitor for std::visit, which picks the call operator by the
// alternative held. An alternative that no lambda accepts is a compile error, so a new kind of
// source or value must be handled in each visitor below.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};
template <class... Visitors>
Overloaded(Visitors...) -> Overloaded<Visitors...>;

// The build's VERSION text: program name, version, date, system and engine.
const char* VersionText() {
  // Built once and kept for the life of the program, because the VERSION row stores just the
  // pointer.
  static const std::string text = FormatText("%s %s %s %s %s", kBuild.programName, kPackageVersion, kPackageDate,
                                             platform::SystemName(), kBuild.backend.versionName);
  return text.c_str();
}

// The core's rows: the package settings, DEBUG to VERSION, and the connection
// settings. Values and trace lines that differ between builds come from the
// build's descriptor, so the rows are made on first use.
std::span<const SettingRow> PackageRows() {
  // The table is static, so the descriptor's values are read on the first call and later changes
  // to them would not show. DEBUG must stay without a source: that is how the lookup and
  // SQLVARIABLE know it has no value of its own.
  const Backend& backend = kBuild.backend;
  const StepTrace placemarkers = backend.placemarkerStepsShowValue ? StepTrace::kValue : StepTrace::kConnection;
  static const SettingRow rows[] = {
      {"DEBUG", kDebug, kSettingInteger, true, nullptr, {}},
      {"DEBUGFILE", kDebugFile, kSettingString, true, "SQLValSetDebugFile",
       TextField{&PackageData::debugFile, "stderr"}},
      {"ROWLIMIT", kRowLimit, kSettingInteger, true, "SetRowLimit", IntField{&PackageData::rowLimit, 0}},
      {"LONGLIMIT", kLongLimit, kSettingInteger, true, "SetLongLimit", IntField{&PackageData::longLimit, 32768}},
      {"SAVESQL", kSaveSql, kSettingBoolean, true, "SetSaveSQL", IntField{&PackageData::saveSql, 1}},
      {"AUTOCOMMIT", kAutoCommit, kSettingBoolean, true, "SetAutoCommit", IntField{&PackageData::autoCommit, 0}},
      {"IGNORETRUNCATE", kIgnoreTruncate, kSettingBoolean, true, "SetIgnoreTruncate",
       IntField{&PackageData::ignoreTruncate, 0}},
      {"NULLSTRINGIN", kNullStringIn, kSettingString, true, "SQLValSetNullStringIn",
       TextField{&PackageData::nullStringIn, ""}},
      {"NULLSTRINGOUT", kNullStringOut, kSettingString, true, "SQLValSetNullStringOut",
       TextField{&PackageData::nullStringOut, ""}},
      {"STANDARDPLACEMARKERS", kStandardPlacemarkers, kSettingBoolean, true, "SetStandardPlacemarkers",
       IntField{&PackageData::standardPlacemarkers, backend.standardPlacemarkers}, placemarkers},
      {"SUPPORTSDMLROWCOUNT", kSupportsDmlRowcount, kSettingBoolean, false, "SetSupportsDMLRowcount",
       IntField{&PackageData::supportsDmlRowcount, 1}},
      {"SUPPORTSPLACEMARKERS", kSupportsPlacemarkers, kSettingBoolean, false, "SetSupportsPlacemarkers",
       IntField{&PackageData::supportsPlacemarkers, backend.supportsPlacemarkers}, placemarkers},
      {"VERSION", kVersion, kSettingString, false, "SQLValSetVersion", TextField{&PackageData::version, VersionText()}},
  };
  return rows;
}

// Made on first use like the package rows. The TextField, IntField and ConnectionText rows live in
// the package record, so opening another connection writes them again for the connections already
// open.
std::span<const SettingRow> ConnectionRows() {
  const Backend& backend = kBuild.backend;
  static const SettingRow rows[] = {
      {"SUPPORTSTRANSACTIONS", kSupportsTransactions, kSettingBoolean, false, "SetSupportsTransactions",
       IntField{&PackageData::supportsTransactions, 1},
       backend.computesTransactionSupport ? StepTrace::kConnection : StepTrace::kNone},
      {"SUPPORTSSQLGETDATA", kSupportsSqlGetData, kSettingBoolean, false, "SetSupportsSqlGetData",
       IntField{&PackageData::supportsSqlGetData, 0}},
      {"SUPPORTSTHREADS", kSupportsThreads, kSettingBoolean, false, "SetSupportsThreads",
       IntField{&PackageData::supportsThreads, backend.supportsThreads()}},
      {"DESCRIBECOLUMNS", kDescribeColumns, kSettingStringList, false, "SetDescribeColumns",
       NameListCopy{backend.describeAttributes}},
      {"DATATYPES", kDatatypes, kSettingDatatypeList, false, "SetDatatypes", DatatypeListCopy{backend.datatypes}},
      {"DBMSNAME", kDbmsName, kSettingString, false, "SetDBMSName",
       TextField{&PackageData::dbmsName, backend.dbmsName}},
      {"DBMSVERSION", kDbmsVersion, kSettingString, false, "SetDBMSVer",
       ConnectionText{&PackageData::dbmsVersion, backend.dbmsVersion}},
  };
  return rows;
}

// Searches the four tables in turn and returns the first match, so a number must be unique across
// all of them. The back-end's package settings use 21 to 32 and its connection rows start at 33,
// clear of the core's 1 to 20.
const SettingRow* FindRow(int number) {
  for (std::span<const SettingRow> rows :
       {PackageRows(), kBuild.backend.settings, ConnectionRows(), kBuild.backend.connectionSettings})
    for (const SettingRow& row : rows)
      if (row.number == number) return &row;
  return nullptr;
}

// Puts the row's initial value in place and says where it lives.
SettingValue InitialValue(PackageData& data, const SettingRow& row, const DbConnection* connection) {
  // For values in the package record, the assignment yields a reference to the field, whose
  // address becomes the node's value. This overwrites what is there: running it again for ROWLIMIT
  // would set a changed limit back to 0. For ConnectionOwn, text is called without a test when
  // number is null, so a row must supply one of the two.
  return std::visit(
      Overloaded{
          [](std::monostate) -> SettingValue { return {}; },
          [&](const IntField& f) -> SettingValue { return &(data.*f.field = f.initial); },
          [&](const BackendInt& f) -> SettingValue { return &(BackendSetting(data, row.number) = f.initial); },
          [&](const BackendText& f) -> SettingValue { return &(BackendTextSetting(data, row.number) = f.initial); },
          [&](const TextField& f) -> SettingValue { return &(data.*f.field = f.initial); },
          [&](const ConnectionText& f) -> SettingValue { return &(data.*f.field = f.initial(connection)); },
          [](const NameListCopy& f) -> SettingValue { return StringList(f.names.begin(), f.names.end()); },
          [](const DatatypeListCopy& f) -> SettingValue {
            DatatypeList list;
            for (const DatatypeRow& entry : f.rows.first(std::min(f.rows.size(), kDatatypeListLimit)))
              list.push_back({entry.name, entry.code, entry.bindAs});
            return list;
          },
          [&](const ConnectionOwn& f) -> SettingValue {
            if (f.number) return f.number(connection);
            return f.text(connection);
          },
      },
      row.source);
}

// Where a value is, for trace lines.
const void* Location(const SettingValue& value) {
  // The visitors for owned values take references, so the address is that of the value itself and
  // not of a copy that ends with the call.
  return std::visit(Overloaded{
                        [](std::monostate) -> const void* { return nullptr; },
                        [](int* number) -> const void* { return number; },
                        [](std::string* text) -> const void* { return text; },
                        [](const StringList& list) -> const void* { return &list; },
                        [](const DatatypeList& list) -> const void* { return &list; },
                        [](const int& number) -> const void* { return &number; },
                        [](const std::string& text) -> const void* { return &text; },
                    },
                    value);
}

// The lookup of setting number, whose row (nullptr: none) the caller found:
// its value put in place, with the trace lines of the lookup and its step.
SettingValue LookUp(PackageState* state, int number, const SettingRow* row, const DbConnection* connection) {
  TraceInternal(state, "GetSqlVariableValue", "%d,%p", number, static_cast<const void*>(connection));
  // Without a row or a source nothing in the record is touched, and the caller gets an empty
  // value.
  if (!row || std::holds_alternative<std::monostate>(row->source)) {
    TraceInternal(state, "GetSqlVariableValue: Unknown type:", "%d", number);
    return {};
  }
  // The value is set before its step is traced, since a kValue line prints the number just stored.
  // Such a row must keep an int in the record, or std::get throws.
  SettingValue value = InitialValue(Data(state), *row, connection);
  if (row->trace == StepTrace::kConnection)
    TraceInternal(state, row->step, "%p", static_cast<const void*>(connection));
  else if (row->trace == StepTrace::kValue)
    TraceInternal(state, row->step, "%d", *std::get<int*>(value));
  return value;
}

// Installs rows into a list, each with the value the lookup gives it.
void InstallRows(PackageState* state, std::span<const SettingRow> rows, SettingList& list,
                 const DbConnection* connection) {
  for (const SettingRow& row : rows) {
    // A kNone row is given its value directly and so writes no lookup lines. The other rows pass
    // themselves to LookUp, which saves the search by number.
    SettingValue value = row.trace == StepTrace::kNone ? InitialValue(Data(state), row, connection)
                                                       : LookUp(state, row.number, &row, connection);
    list.Install(state, row, std::move(value));
  }
}

}  // namespace

// Writes no trace lines, unlike Release, and finds nothing left to do after it. Each move takes
// the next link out of the old head before that node is deleted.
SettingList::~SettingList() {
  // Unlinked one by one: the nodes' own links would free the list recursively.
  while (head_) head_ = std::move(head_->next);
}

SqlVariable* SettingList::Find(std::string_view name) const noexcept {
  // The comparison is exact, so the name must already be in upper case. If a name occurred twice,
  // the node nearer the head would win.
  for (SqlVariable* node = head_.get(); node; node = node->next.get())
    if (name == node->row->name) return node;
  return nullptr;
}

SqlVariable& SettingList::Install(PackageState* state, const SettingRow& row, SettingValue value) {
  SqlVariable* after = head_.get();
  TraceInternal(state, "InstallSQLVariable", "%p,%s,%p,%d,%d,%d,%p,%d", static_cast<void*>(this), row.name,
                static_cast<void*>(after), row.settable, row.type, row.storage(), Location(value), row.number);
  // The node is allocated before any link changes, which is why a failure leaves the list intact.
  std::unique_ptr<SqlVariable> node(new SqlVariable{&row, std::move(value), nullptr});
  SqlVariable& installed = *node;
  // Rows A, B, C and D end up as A, D, C, B: A fills the empty head, and each later node takes
  // over the link after A. Back-end rows therefore come before the core's rows, except for the
  // head.
  std::unique_ptr<SqlVariable>& slot = after ? after->next : head_;
  node->next = std::move(slot);
  slot = std::move(node);
  return installed;
}

void SettingList::Release(PackageState* state) noexcept {
  TraceInternal(state, "ll_free", nullptr);
  while (head_) {
    // The node leaves the list before it is traced and is freed at the end of the turn, with its
    // own link already empty.
    std::unique_ptr<SqlVariable> node = std::move(head_);
    head_ = std::move(node->next);
    if (node->row->storage() == kStorageDynamic)
      TraceInternal(state, "ll_free: freeing DYNAMIC:", "%s", node->row->name);
    else
      TraceInternal(state, "ll_free: freeing STATIC:", "%s", node->row->name);
  }
}

// Not a plain read: it puts the setting back to its initial value, as InitialValue does.
SettingValue GetSqlVariableValue(PackageState* state, int number, const DbConnection* connection) {
  return LookUp(state, number, FindRow(number), connection);
}

// Adds to the list without emptying it, so a repeated call needs ReleasePackageSettings first.
// After a failure the rows installed so far stay in the list until it is released.
int InstallPackageSettings(PackageState* state) noexcept {
  PackageData& data = Data(state);
  data.lastSetting.node = nullptr;
  try {
    InstallRows(state, PackageRows(), data.settings, nullptr);
    InstallRows(state, kBuild.backend.settings, data.settings, nullptr);
    return 0;
  } catch (...) {
    // Memory ran out: the package's initialiser runs outside any handler
    // frame, and the report itself may find no memory either.
    try {
      return SetIntError(state, kCoreSource, __LINE__, errors::kOutOfMemory);
    } catch (...) {
      // The last resort when even the report throws: the negative error number alone, which needs
      // no memory.
      return -errors::kOutOfMemory.number;
    }
  }
}

void ReleasePackageSettings(PackageState* state) noexcept {
  PackageData& data = Data(state);
  // Cleared before the nodes go, or the next SQLVARIABLE call with the same text would use a freed
  // node.
  data.lastSetting.node = nullptr;
  data.settings.Release(state);
}

// The rows' functions read the connection during this call, so whatever they read must be set up
// beforehand.
void InstallConnectionSettings(PackageState* state, DbConnection& connection) {
  InstallRows(state, ConnectionRows(), connection.settings, &connection);
  InstallRows(state, kBuild.backend.connectionSettings, connection.settings, &connection);
}
