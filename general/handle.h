// The owner of a C library's handle: a std::unique_ptr whose deleter calls
// the library's release function, which never throws and reports nothing.
//   using ClientHandle = Owned<MYSQL, mysql_close>;
#pragma once

#include <memory>

template <auto Release>
struct ReleaseWith {
  template <class Handle>
  void operator()(Handle* handle) const noexcept {
    Release(handle);
  }
};

template <class Handle, auto Release>
using Owned = std::unique_ptr<Handle, ReleaseWith<Release>>;
