// The package as a shared library that any Regina script loads with
//   call RxFuncAdd 'LITELoadFuncs', 'sorvik', 'LITELoadFuncs'; call LITELoadFuncs
// Its entry points are made from the build's function table at build time
// (entry_points.cpp writes them with the library's export map): each one
// passes its call to the row it was made from.
#pragma once

#include "common/rxpack/state.h"

#include <cstddef>

// The call of row i of the build's function table.
APIRET CallPackageFunction(std::size_t row, PCSZ name, ULONG argc, PRXSTRING argv, PCSZ queue,
                           PRXSTRING result) noexcept;
// The library's load function, the entry point of the table's row with flag 0:
// in a library, loading is real work. The calling thread's package is started
// when it has none (or was unloaded), and every function of the table but
// this one is registered under its entry point in this library.
APIRET LoadPackageLibrary(PRXSTRING result) noexcept;
