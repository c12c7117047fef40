// The settings store: the package settings (SQLVARIABLE) and the connection
// information (SQLGETINFO), held in lists of SqlVariable nodes. Each node is
// made from one row of the settings table, which says what the setting is,
// where its value lives and what the value starts as; GetSqlVariableValue puts
// that initial value in place.
#pragma once

#include "common/rxpack/state.h"
#include "datatype.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct DbConnection;
struct PackageData;

enum SettingType : char {
  kSettingInteger = 0,
  kSettingString = 1,
  kSettingStringList = 2,
  kSettingBoolean = 3,
  kSettingDatatypeList = 4,
};

enum SettingStorage : int {
  kStorageDynamic = 1,  // the node owns its value
  kStorageStatic = 2,   // the value lives in the package's per-thread record
};

// The numbers of the core's settings; each names one row.
enum SettingNumber : int {
  kNullStringIn = 1,
  kNullStringOut = 2,
  kVersion = 3,
  kSupportsTransactions = 4,
  kSupportsSqlGetData = 5,
  kDescribeColumns = 6,
  kDatatypes = 7,
  kDbmsName = 8,
  kDbmsVersion = 9,
  kDebug = 10,
  kDebugFile = 11,
  kRowLimit = 12,
  kLongLimit = 13,
  kSaveSql = 14,
  kAutoCommit = 15,
  kIgnoreTruncate = 16,
  kStandardPlacemarkers = 17,
  kSupportsDmlRowcount = 18,
  kSupportsPlacemarkers = 19,
  kSupportsThreads = 20,
};

// A back-end numbers its own settings from kFirstBackendSetting on; their
// values live in PackageData::backendSettings (integers) and
// PackageData::backendTexts (texts), one slot per number. Its connection
// information rows are numbered from kFirstBackendConnectionSetting on.
inline constexpr int kFirstBackendSetting = 21;
inline constexpr int kBackendSettingSlots = 12;
inline constexpr int kFirstBackendConnectionSetting = kFirstBackendSetting + kBackendSettingSlots;

struct DatatypeEntry {
  std::string name;
  int code;
  DatatypeClass bindAs = DatatypeClass::kText;
};
using StringList = std::vector<std::string>;
using DatatypeList = std::vector<DatatypeEntry>;

// Where a setting's value lives and what it starts as, one of:
struct IntField {  // an int of the package's record
  int PackageData::*field;
  int initial;
};
struct BackendInt {  // an int of the back-end's slots, PackageData::backendSettings
  int initial;
};
struct BackendText {  // a string of the back-end's slots, PackageData::backendTexts
  const char* initial;
  std::size_t longest;  // the most characters SQLVARIABLE takes for it
};
struct TextField {  // a string of the package's record
  std::string PackageData::*field;
  const char* initial;
};
struct ConnectionText {  // a string of the package's record, read from the connection being opened
  std::string PackageData::*field;
  const char* (*initial)(const DbConnection* connection) noexcept;
};
struct NameListCopy {  // each node's own copy of a list of names
  std::span<const char* const> names;
};
struct DatatypeListCopy {  // each node's own copy of a datatype table, at most 25 entries
  std::span<const DatatypeRow> rows;
};
// A value of the node's own, read from the connection being opened: a number
// (integer and boolean rows) or a text (string rows). Each connection keeps
// its own, unlike ConnectionText.
struct ConnectionOwn {
  int (*number)(const DbConnection* connection) noexcept = nullptr;
  std::string (*text)(const DbConnection* connection) = nullptr;
};
// std::monostate: the setting has no value of its own (DEBUG stands for the
// runtime's run flags).
using SettingSource = std::variant<std::monostate, IntField, BackendInt, BackendText, TextField, ConnectionText,
                                   NameListCopy, DatatypeListCopy, ConnectionOwn>;

// The internal trace line the lookup writes for a row, after its entry line.
enum class StepTrace : unsigned char {
  kConnection,  // the row's step with the connection
  kValue,       // the row's step with the number it set
  kNone,        // none; the row's fixed value is installed without the lookup and its lines
};

// One row of the settings table.
struct SettingRow {
  const char* name;  // upper case
  int number;
  SettingType type;
  bool settable;     // SQLVARIABLE may change it
  const char* step;  // the name of the lookup's step in its trace line
  SettingSource source;
  StepTrace trace = StepTrace::kConnection;

  // Dynamic for the values each node has of its own, static for everything else.
  SettingStorage storage() const noexcept {
    return std::holds_alternative<NameListCopy>(source) || std::holds_alternative<DatatypeListCopy>(source) ||
                   std::holds_alternative<ConnectionOwn>(source)
               ? kStorageDynamic
               : kStorageStatic;
  }
};

// A node's value: none, the int or string in the package's record (the nodes
// of every list that holds the setting point at the same one), or a list, a
// number or a text of the node's own.
using SettingValue = std::variant<std::monostate, int*, std::string*, StringList, DatatypeList, int, std::string>;

struct SqlVariable {
  const SettingRow* row;
  SettingValue value;
  std::unique_ptr<SqlVariable> next;  // the list owns its nodes through these links
};

// A list of settings, owner of its nodes. The first node installed is the
// head and every later one goes right after the head, so a list reads: its
// first row, then the others from the last to the second.
class SettingList {
 public:
  class Iterator {
   public:
    using value_type = SqlVariable;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(const SqlVariable* node) : node_(node) {}
    const SqlVariable& operator*() const { return *node_; }
    const SqlVariable* operator->() const { return node_; }
    Iterator& operator++() {
      node_ = node_->next.get();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const SqlVariable* node_ = nullptr;
  };

  SettingList() = default;
  SettingList(const SettingList&) = delete;
  SettingList& operator=(const SettingList&) = delete;
  ~SettingList();

  bool empty() const noexcept { return !head_; }
  Iterator begin() const noexcept { return Iterator(head_.get()); }
  Iterator end() const noexcept { return Iterator(); }
  // The node of a name in identifier form, or nullptr.
  SqlVariable* Find(std::string_view name) const noexcept;
  // A new node for the row with the value, traced as "InstallSQLVariable".
  // Throws std::bad_alloc, leaving the list as it was.
  SqlVariable& Install(PackageState* state, const SettingRow& row, SettingValue value);
  // Releases every node, with the trace lines of "ll_free"; the list is empty after.
  void Release(PackageState* state) noexcept;

 private:
  std::unique_ptr<SqlVariable> head_;
};

// Puts the initial value of the setting with this number in place and returns
// where it lives: the int or string in the package's record, or a new list
// copied from the build's tables; none for a number without a value (DEBUG,
// unknown numbers). connection: the one being opened, nullptr for package
// settings. Throws std::bad_alloc.
SettingValue GetSqlVariableValue(PackageState* state, int number, const DbConnection* connection);

// Installs the package settings, the core's rows and then the back-end's, into
// the package's list: 0, or -10 after internal error 10 when memory runs out.
int InstallPackageSettings(PackageState* state) noexcept;
void ReleasePackageSettings(PackageState* state) noexcept;
// Installs the connection settings into the connection's list. Throws
// std::bad_alloc, for the handler frame to report.
void InstallConnectionSettings(PackageState* state, DbConnection& connection);
