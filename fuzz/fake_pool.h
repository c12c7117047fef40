// A stand-in for the interpreter's variable pool, so that the fuzzers can run
// the package's code without starting a script for every input.
#pragma once

#include "common/rxpack/state.h"

#include <string>

// The variables the fake pool holds, by upper-case name.
void ClearVariables();
void PutVariable(const std::string& name, const std::string& value);

// The calling thread's package state with the package started, made once.
PackageState* FuzzState();
