/*
 * Lets scripts read and change package settings and read what is known about a connection. Both
 * entry points run their body through RunSqlFunction and look a name up in a list of SqlVariable
 * nodes, the package's or the connection's own. A changed package setting is written through the
 * node's pointer into the package record, whereas DEBUG and DEBUGFILE go to the runtime's run
 * flags and trace file. The node found last by SQLVARIABLE is kept in the package data, so whoever
 * frees that list must clear it.
 */
#include "setting_functions.h"

#include "build.h"
#include "common/rxpack/variables.h"
#include "frame.h"
#include "settings.h"

#include <climits>
#include <string>
#include <vector>

namespace {

// Counted in bytes without a terminator: a name of 255 is accepted, one of 256 is refused before
// the runtime gets it.
constexpr std::size_t kTraceFileNameLimit = 255;

// The text is either the node's own or reached through its pointer into the package record. Any
// other kind of value gives an empty view. The view refers to the stored string, so it must not be
// used after that string changes or its node is freed.
std::string_view Text(const SqlVariable& node) {
  if (const std::string* own = std::get_if<std::string>(&node.value)) return *own;
  std::string* const* text = std::get_if<std::string*>(&node.value);
  return text && *text ? std::string_view(**text) : std::string_view();
}

// Same two places as Text, for numbers; a value that is not a number reads as 0.
int IntValue(const SqlVariable& node) {
  if (const int* own = std::get_if<int>(&node.value)) return *own;
  int* const* number = std::get_if<int*>(&node.value);
  return number && *number ? **number : 0;
}

// The texts of a list setting up to its first empty one; none when it has no list.
std::vector<std::string_view> ListTexts(const SqlVariable& node) {
  // These are views into the node's own list, valid as long as the node is. With the entries NAME,
  // an empty one and TYPE, just NAME is returned.
  std::vector<std::string_view> texts;
  if (const auto* list = std::get_if<StringList>(&node.value)) {
    for (const std::string& entry : *list) {
      if (entry.empty()) break;
      texts.emplace_back(entry);
    }
  } else if (const auto* datatypes = std::get_if<DatatypeList>(&node.value)) {
    for (const DatatypeEntry& entry : *datatypes) {
      if (entry.name.empty()) break;
      texts.emplace_back(entry.name);
    }
  }
  return texts;
}

// The value of a connection setting as one text: numbers in decimal, list
// entries joined by single blanks.
std::string JoinedValue(const SqlVariable& node) {
  // Numbers and texts return from the switch; the list types leave it for the joining loop, where
  // NAME and TYPE become "NAME TYPE".
  switch (node.row->type) {
    case kSettingInteger:
    case kSettingBoolean: return std::to_string(IntValue(node));
    case kSettingString: return std::string(Text(node));
    default: break;
  }
  std::string text;
  for (std::string_view entry : ListTexts(node)) {
    // ListTexts gives no empty entries, so an empty text here means the first entry, which gets no
    // blank before it.
    if (!text.empty()) text += ' ';
    text += entry;
  }
  return text;
}

// The elements of a connection setting, as SQLGETINFO puts them into a stem.
std::vector<std::string> Elements(const SqlVariable& node) {
  std::vector<std::string> elements;
  switch (node.row->type) {
    case kSettingInteger:
    case kSettingBoolean:
      // The number is written as unsigned: an int of -1 becomes 4294967295 here, while JoinedValue
      // writes -1.
      elements.push_back(std::to_string(static_cast<unsigned long>(static_cast<unsigned>(IntValue(node)))));
      break;
    case kSettingString: elements.emplace_back(Text(node)); break;
    case kSettingDatatypeList:
      // A datatype row without a value yields this one text, so the stem's count is 1. A node that
      // does hold a list, even an empty one, falls through and yields its entries.
      if (std::holds_alternative<std::monostate>(node.value)) {
        elements.emplace_back("*** not supported ***");
        break;
      }
      [[fallthrough]];
    default:
      for (std::string_view entry : ListTexts(node)) elements.emplace_back(entry);
      break;
  }
  return elements;
}

// An integer setting's new value: decimal digits only, at most INT_MAX, as
// every integer setting documents. false when the value is not one.
bool SettingInteger(const SqlCall& call, int& out) {
  uint32_t number = 0;
  // A uint32_t can hold 2147483648, which no int can, hence the second test. On failure out keeps
  // its value.
  if (RxArgToUInt(call.state, call.Arg(1), &number) != 0 || number > INT_MAX) return false;
  out = static_cast<int>(number);
  return true;
}

// SQLVARIABLE with a new value for a setting other than DEBUG and DEBUGFILE.
APIRET ChangeSetting(const SqlCall& call, SqlVariable& node) {
  const SettingRow& row = *node.row;
  if (!row.settable) return call.Error(errors::kNotSettable, row.name);
  const RXSTRING& value = call.Arg(1);
  switch (row.type) {
    case kSettingString: {
      std::string_view text = call.Text(1);
      const BackendText* own = std::get_if<BackendText>(&row.source);
      // A back-end text brings its own limit, such as 4096 for INITCOMMAND; core texts share the
      // identifier limit. The length is tested before the assignment, so a refused value leaves
      // the old one in place.
      std::size_t longest = own ? own->longest : kIdentifierLimit - 1;
      if (text.size() > longest) return call.Error(errors::kIdentifierTooLong, static_cast<int>(longest));
      if (std::string* setting = std::get<std::string*>(node.value)) setting->assign(text);
      // The back-end is told after the new value is stored, so its hook can read it from the
      // record. Core settings are not announced, and a back-end may have no hook.
      if (own && kBuild.backend.settingChanged) kBuild.backend.settingChanged(call.state, row.number);
      break;
    }
    case kSettingInteger: {
      int number = 0;
      if (!SettingInteger(call, number)) return call.Error(errors::kNotInteger);
      *std::get<int*>(node.value) = number;
      if (std::holds_alternative<BackendInt>(row.source) && kBuild.backend.settingChanged)
        kBuild.backend.settingChanged(call.state, row.number);
      break;
    }
    case kSettingBoolean: {
      int flag = 0;
      if (RxArgToBool(call.state, value, &flag) != 0) return call.Error(errors::kNotBoolean);
      *std::get<int*>(node.value) = flag;
      break;
    }
    default: break;
  }
  return call.Number(0);
}

}  // namespace

APIRET APIENTRY DbVariableFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 1, .maximum = 2}, [](const SqlCall& call) -> APIRET {
    if (!call.Present(0)) return call.Error(errors::kNullVariableName);
    auto& last = call.data().lastSetting;
    const std::string_view text = call.Text(0);
    // An argument equal byte for byte to the previous one skips the conversion and the list
    // search. Another spelling of the same name takes the full path and replaces the remembered
    // pair.
    SqlVariable* node = last.node && SameBytes(last.text, text) ? last.node : nullptr;
    if (!node) {
      std::string settingName;
      if (int status = call.Name(0, settingName)) return call.Number(status);
      node = call.data().settings.Find(settingName);
      if (!node) return call.Error(errors::kUnknownVariable, settingName.c_str());
      // The text goes first because the assignment can run out of memory: the old text and the old
      // node then still belong together.
      last.text.assign(text);
      last.node = node;
    }
    const bool change = call.argc == 2;
    // The common call reads a number (DEBUG has no value of its own).
    if (!change)
      if (int* const* number = std::get_if<int*>(&node->value)) return call.Number(**number);

    // Both settings end here, so ChangeSetting does not see them. DEBUGFILE's node points at
    // PackageData::debugFile, but the name is read from and written to the runtime.
    switch (node->row->number) {
      case kDebug: {
        if (!change) return call.Number(static_cast<long>(RxGetRunFlags(call.state)));
        int flags = 0;
        if (!SettingInteger(call, flags)) return call.Error(errors::kNotInteger);
        RxSetRunFlags(call.state, static_cast<unsigned>(flags));
        return call.Number(0);
      }
      case kDebugFile: {
        if (!change)
          return static_cast<APIRET>(RxReturnStringCopy(call.state, call.result, RxGetTraceFile(call.state)));
        std::string file(call.Text(1));
        if (file.size() > kTraceFileNameLimit)
          return call.Error(errors::kIdentifierTooLong, static_cast<int>(kTraceFileNameLimit));
        const char* reason = nullptr;
        if (RxSetTraceFile(call.state, file.c_str(), &reason) != 0)
          return call.Error(errors::kFileOpen, file.c_str(), reason);  // the setting stays as it was
        return call.Number(0);
      }
      default: break;
    }
    if (change) return ChangeSetting(call, *node);
    std::string_view value = Text(*node);
    return static_cast<APIRET>(RxReturnBytes(call.state, call.result, value.data(), value.size()));
  });
}

APIRET APIENTRY DbGetInfoFunction(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
  return RunSqlFunction(name, argc, argv, result, {.minimum = 2, .maximum = 3}, [](const SqlCall& call) -> APIRET {
    PackageState* state = call.state;
    std::string settingName;
    if (int status = call.Name(1, settingName)) return call.Number(status);
    std::string stem;
    const bool toStem = call.Present(2);
    if (toStem) {
      // A stem name may be one character longer than other names: its period.
      if (int status = call.Name(2, stem, kIdentifierLimit + 1)) return call.Number(status);
      // "COL" and "COL." both end up as "COL.", ready for an index to be appended.
      if (stem.empty() || stem.back() != '.') stem += '.';
    }
    if (!call.data().environment) return call.Error(errors::kNoConnections);
    DbConnection* connection = nullptr;
    // An omitted connection argument means the current connection.
    if (int status = call.Present(0) ? call.NamedConnection(0, connection) : call.Current(connection))
      return call.Number(status);
    const SqlVariable* node = connection->settings.Find(settingName);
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
    // The count follows the elements: three of them fill stem.1 to stem.3 and then stem.0 with 3.
    // An empty list sets stem.0 to 0 alone.
    variable = stem + "0";
    std::string count = std::to_string(elements.size());
    SetRexxVariable(state, variable.data(), variable.size(), count.data(), count.size());
    return call.Number(0);
  });
}
