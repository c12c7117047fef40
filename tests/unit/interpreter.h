// Test helpers: a fresh package state, a running interpreter for code that
// reaches REXX variables, and capture of trace output.
#pragma once

#include "rxpack/state.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Tears down the calling thread's state and creates a new one, set up as the
// front-end does (trace to standard error, constant prefix "!").
PackageState* FreshState();

// Runs source as an in-store script. Each call of the external function
// UNITBODY in it runs body, so the body sees the script's variables. Returns
// what RexxStart returned; the script's return code goes to *returnCode.
long RunScript(const std::string& source, const std::function<void()>& body, short* returnCode = nullptr);

// The value of a variable of the running script, read straight from the
// variable pool (the name exactly as given); "<unset>" when it has none.
std::string ScriptVariable(const std::string& name);
// Sets a variable of the running script straight through the variable pool.
void SetScriptVariable(const std::string& name, const std::string& value);

// Records every RexxVariablePool call of the process while it lives (the unit
// tests are linked with the pool's entry wrapped): one entry per call, its
// blocks joined by "+", each as "CODE NAME" ("SET R.ID.1+FETCH R.ID.1").
class PoolRequests {
 public:
  PoolRequests();
  ~PoolRequests();
  PoolRequests(const PoolRequests&) = delete;
  PoolRequests& operator=(const PoolRequests&) = delete;

  // The calls recorded so far; emptied after.
  std::vector<std::string> Take();

 private:
  std::vector<std::string> requests_;
};

// Points the state's trace stream at a temporary file for its lifetime.
class TraceCapture {
 public:
  explicit TraceCapture(PackageState* state);
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Everything written so far, with thread ids shown as N; emptied after.
  std::string Take();

 private:
  PackageState* state_;
  FILE* file_;
  FILE* previous_;
};

// Replaces every "from thread <id>" by "from thread N" and every location
// printed by %p by PTR.
std::string Normalised(std::string text);
