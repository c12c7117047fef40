// The owner of a C library's handle: a std::unique_ptr whose deleter calls
// the library's release function, which never throws and reports nothing.
//   using ClientHandle = Owned<MYSQL, mysql_close>;
// A release function that takes more than the handle gets its leading
// arguments as template arguments after it, and the handle's address when
// it takes that rather than the handle:
//   using StatementHandle = Owned<void, SQLFreeHandle, SQL_HANDLE_STMT>;  // SQLFreeHandle(SQL_HANDLE_STMT, h)
//   using DatabaseHandle = Owned<_duckdb_database, duckdb_close>;        // duckdb_close(&h)
#pragma once

#include <memory>
#include <type_traits>

template <auto Release, auto... Leading>
struct ReleaseWith {
  template <class Handle>
  void operator()(Handle* handle) const noexcept {
    if constexpr (std::is_invocable_v<decltype(Release), decltype(Leading)..., Handle*>)
      Release(Leading..., handle);
    else
      Release(Leading..., &handle);
  }
};

template <class Handle, auto Release, auto... Leading>
using Owned = std::unique_ptr<Handle, ReleaseWith<Release, Leading...>>;
