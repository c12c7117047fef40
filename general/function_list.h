// The functions every build has, listed once: the core's with their handlers,
// and the places of those each back-end writes itself. A back-end's
// descriptor joins its own rows to them (JoinFunctions) into its function
// list, from which each build's function table, entry points and export map
// are made.
#pragma once

#include "build.h"
#include "core_functions.h"
#include "package.h"
#include "setting_functions.h"

#include <array>
#include <cstddef>
#include <string_view>

// A row of the list below: a function the core runs, or the place of the
// back-end's row of the name, which every back-end gives.
struct SharedFunction {
  FunctionRow row;
  bool place = false;
};
constexpr SharedFunction BackendRow(const char* name) { return {{name, nullptr, nullptr, 0}, true}; }

// In table order, which is the order of registration.
inline constexpr SharedFunction kSharedFunctions[] = {
    BackendRow("CONNECT"),
    {{"DISCONNECT", DbDisconnectFunction, "Disconnect", 1}},
    {{"DEFAULT", DbDefaultFunction, "Default", 1}},
    {{"COMMIT", DbCommitFunction, "Commit", 1}},
    {{"ROLLBACK", DbRollbackFunction, "Rollback", 1}},
    BackendRow("COMMAND"),
    BackendRow("PREPARE"),
    {{"DISPOSE", DbDisposeFunction, "Dispose", 1}},
    {{"EXECUTE", DbExecuteFunction, "Execute", 1}},
    {{"OPEN", DbOpenFunction, "Open", 1}},
    {{"CLOSE", DbCloseFunction, "Close", 1}},
    BackendRow("FETCH"),
    {{"GETDATA", DbGetDataFunction, "GetData", 1}},
    {{"VARIABLE", DbVariableFunction, "Variable", 1}},
    {{"GETINFO", DbGetInfoFunction, "GetInfo", 1}},
    BackendRow("DESCRIBE"),
    BackendRow("DATASOURCES"),
    BackendRow("TABLES"),
    BackendRow("COLUMNS"),
    {{"DROPFUNCS", DbDropFuncsFunction, "DropFuncs", 1}},
    {{"LOADFUNCS", DbLoadFuncsFunction, "LoadFuncs", 0, NameForm::kLoadFuncs}},
};

inline constexpr std::size_t kBackendPlaces = [] {
  std::size_t places = 0;
  for (const SharedFunction& shared : kSharedFunctions) places += shared.place ? 1 : 0;
  return places;
}();

// A back-end's function list: the shared rows with each place taken by the
// back-end's row of that name, then its other rows in their order. A place
// the back-end leaves empty, a name it gives twice and a row of its own for a
// function the core runs stop the compilation at the throw that says so.
template <std::size_t N>
consteval std::array<FunctionRow, std::size(kSharedFunctions) - kBackendPlaces + N> JoinFunctions(
    const FunctionRow (&own)[N]) {
  std::array<FunctionRow, std::size(kSharedFunctions) - kBackendPlaces + N> rows{};
  std::array<bool, N> placed{};
  std::size_t next = 0;
  for (const SharedFunction& shared : kSharedFunctions) {
    std::size_t found = N;
    for (std::size_t i = 0; i < N; ++i) {
      if (std::string_view(own[i].name) != shared.row.name) continue;
      if (!shared.place) throw "the core runs this function for every back-end";
      if (found != N) throw "the back-end gives this function twice";
      found = i;
    }
    if (!shared.place) {
      rows[next++] = shared.row;
      continue;
    }
    if (found == N) throw "the back-end gives no row for a function every build has";
    placed[found] = true;
    rows[next++] = own[found];
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (placed[i]) continue;
    for (std::size_t j = 0; j < i; ++j)
      if (std::string_view(own[j].name) == own[i].name) throw "the back-end gives this function twice";
    rows[next++] = own[i];
  }
  return rows;
}
