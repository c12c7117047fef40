// The choice of interpreter and the table of its procedures.
#ifndef FERRUND_BINDING_H
#define FERRUND_BINDING_H

#include <cstddef>

namespace ferrund {

// The API functions in resolution order, which is also the order of the
// procedure table.
enum class Api : std::size_t {
  RexxStart,
  RexxRegisterExitExe,
  RexxRegisterExitDll,
  RexxDeregisterExit,
  RexxQueryExit,
  RexxRegisterSubcomExe,
  RexxDeregisterSubcom,
  RexxRegisterSubcomDll,
  RexxQuerySubcom,
  RexxRegisterFunctionExe,
  RexxRegisterFunctionDll,
  RexxDeregisterFunction,
  RexxQueryFunction,
  RexxVariablePool,
  RexxAllocateMemory,
  RexxFreeMemory,
  RexxCreateQueue,
  RexxDeleteQueue,
  RexxQueryQueue,
  RexxAddQueue,
  RexxPullQueue,
  RexxAddMacro,
  RexxDropMacro,
  RexxSaveMacroSpace,
  RexxLoadMacroSpace,
  RexxQueryMacro,
  RexxReorderMacro,
  RexxClearMacroSpace,
  RexxSetHalt,
  RexxWaitForTermination,
  RexxDidRexxTerminate,
  RexxCallBack,
  RexxSetTrace,
  RexxResetTrace,
  Count
};

inline constexpr std::size_t kApiCount = static_cast<std::size_t>(Api::Count);

// The kind of interpreter bound: 0 Regina, 1 the system REXX; kUnbound while
// none is.
inline constexpr int kUnbound = -1;

// The exported name of `id`, without "()".
const char* ApiName(Api id) noexcept;

// Returns the bound kind. While none is bound it runs the one-time set-up
// (LoadInterpreter) first, which may end the process with exit code 12 or 13;
// when no interpreter can be loaded it returns kUnbound and the next call
// tries again.
int BindInterpreter() noexcept;

// The module name that names `kind` in trace lines; a placeholder for kUnbound.
const char* InterpreterName(int kind) noexcept;

// The procedure of `id` for `kind`, or nullptr when that interpreter lacks it
// (always for kUnbound).
void* FindProcedure(int kind, Api id) noexcept;

}  // namespace ferrund

#endif
