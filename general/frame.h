// The handler frame of the SQL functions: fetch the state, trace the call,
// clear the status left by the previous call, check the argument count, do the
// work and hand back the result.
//
// Allocation failure has one policy: memory running out anywhere in a handler
// (the standard containers, new, the package's own records) throws
// std::bad_alloc, and the frame turns it into internal error 10 and the
// result -10, so no exception ever reaches the interpreter. The message is
// "out of memory", or the call's outOfMemory when the handler chose another
// for the step it is in.
#pragma once

#include "../common/rxpack/results.h"
#include "../common/rxpack/trace.h"
#include "package.h"
#include "status.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>

// One call of an SQL function, as the handler sees it.
struct SqlCall {
  PackageState* state;
  const char* name;
  ULONG argc;
  PRXSTRING argv;
  PRXSTRING result;
  // The error the frame reports when memory runs out in the step the handler
  // is in, when it is not "out of memory" (a connect creating the registry and
  // copying its arguments says "out of memory."); nullptr otherwise.
  mutable const ErrorText* outOfMemory = nullptr;

  PackageData& data() const { return Data(state); }
  // Argument i (from 0) is present: within the count, with text of non-zero length.
  bool Present(ULONG i) const { return i < argc && argv[i].strptr && argv[i].strlength; }
  const RXSTRING& Arg(ULONG i) const {
    static const RXSTRING kAbsent{0, nullptr};
    return i < argc ? argv[i] : kAbsent;
  }
  std::string_view Text(ULONG i) const {
    return Present(i) ? std::string_view(argv[i].strptr, argv[i].strlength) : std::string_view();
  }

  // Routine status 0 with the number as the result.
  APIRET Number(long value) const { return static_cast<APIRET>(RxReturnNumber(state, result, value)); }
  // Routine status 0 with -n as the result, after internal error n.
  template <class... Values>
  APIRET Error(const ErrorText& error, Values... values) const {
    return static_cast<APIRET>(ReturnIntError(state, result, error, values...));
  }
};

// Where the clearing step falls relative to the argument count check.
enum class ClearOrder { kBeforeCheck, kAfterCheck, kNever };

struct FrameRules {
  ULONG minimum = 0;
  ULONG maximum = 0;  // 0: no maximum
  ClearOrder clear = ClearOrder::kBeforeCheck;
  ULONG hiddenArg = 0;  // an argument the call trace never shows (a password)
  // An argument (from 1) the call trace shows as mask makes it (a connection
  // string whose passwords must not show); 0 for none.
  ULONG maskedArg = 0;
  std::string (*mask)(std::string_view text) = nullptr;
};

// Overwrites a copied password when the copy goes, whichever way the call ends.
struct WipeOnExit {
  std::optional<std::string>& text;
  ~WipeOnExit() {
    if (text) std::fill(text->begin(), text->end(), '\0');
  }
};

// The call trace of a call whose argument rules.maskedArg is shown masked.
void EnterMasked(PackageState* state, const char* name, ULONG argc, const RXSTRING* argv, const FrameRules& rules);

template <class Work>
APIRET RunSqlFunction(PCSZ name, ULONG argc, PRXSTRING argv, PRXSTRING result, const FrameRules& rules,
                      Work&& work) noexcept {
  PackageState* state = GetThreadPackageState();
  if (!state) return 1;
  const SqlCall call{state, name, argc, argv, result};
  try {
    if (rules.maskedArg && rules.maskedArg <= argc && TracingCalls(state))
      EnterMasked(state, name, argc, argv, rules);
    else
      EnterRxFunction(state, name, argc, argv, rules.hiddenArg);
    if (rules.clear == ClearOrder::kBeforeCheck) ClearErrors(state);
    if (CheckArgCount(state, name, argc, rules.minimum, rules.maximum)) return 1;
    if (rules.clear == ClearOrder::kAfterCheck) ClearErrors(state);
    return work(call);
  } catch (const std::bad_alloc&) {
    const ErrorText& error = call.outOfMemory ? *call.outOfMemory : errors::kOutOfMemory;
    return static_cast<APIRET>(ReturnIntError(state, result, error));
  } catch (...) {
    return 1;
  }
}
