// The package's external function table and its registration with the
// interpreter, the "dabrel" subcommand environment and the initialisation exit.
#pragma once

#include "state.h"

// One row of an external function table; a row whose entryPoint is nullptr ends it.
struct PackageFunction {
  const char* rexxName;  // upper case, as scripts call it
  RexxFunctionHandler* handler;
  const char* entryPoint;  // the function's entry-point name in the package
  int flag;                // 1 ordinary, 0 the package's own load function
};

inline constexpr const char* kEnvironmentName = "dabrel";

// Registers every row in table order; 0 when all were registered or already
// known, 1 when the interpreter refused one (earlier rows stay registered).
int RegisterRxFunctions(PackageState* state, const PackageFunction* table, const char* programName) noexcept;
// Deregisters every row; with report set, one "Deregistering..." line per row
// on standard error. Always 0.
int DeregisterRxFunctions(PackageState* state, const PackageFunction* table, int report) noexcept;
int QueryRxFunction(PackageState* state, const char* name) noexcept;  // 1 known, 0 not
int RegisterRxSubcom(PackageState* state, RexxSubcomHandler* handler) noexcept;
int RegisterRxInit(PackageState* state, RexxExitHandler* handler, const char* exitName) noexcept;

// The "dabrel" environment: runs the command with the system's command
// processor; its exit status becomes RC.
APIRET APIENTRY SystemCommandHandler(PRXSTRING command, PUSHORT flags, PRXSTRING result);
// The initialisation exit: does nothing, handled.
LONG APIENTRY InitExitHandler(LONG exitNumber, LONG subfunction, PEXIT block);
