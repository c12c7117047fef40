// The per-thread package state: where trace output goes, which traces are on,
// the function being served, the constant prefix, and the memory the package
// took on this thread.
#pragma once

#define INCL_REXXSAA
#include <rexxsaa.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

struct PackageState;
struct PackageFunction;

// Run flags.
inline constexpr unsigned kRunTraceVariables = 1;  // RUN_TRACE_VARIABLES, option -d
inline constexpr unsigned kRunTraceCalls = 2;      // RUN_TRACE_CALLS, option -v
inline constexpr unsigned kRunTraceInternal = 4;   // RUN_TRACE_INTERNAL, option -D

inline constexpr std::size_t kFunctionNameSize = 100;   // at most 99 characters
inline constexpr std::size_t kConstantPrefixSize = 11;  // at most 10 characters

using AllocateHook = void* (*)(PackageState*, std::size_t);
using ReleaseHook = void (*)(PackageState*, void*);
using PackageInitializer = int (*)(PackageState*);
using PackageTerminator = int (*)(PackageState*);

// What the runtime needs to know of the package's per-thread record: its size
// (the runtime hands out the block zero-filled), how to build the record in it,
// and how to release what the record owns before the block goes.
struct PackageDataType {
  std::size_t size;
  void (*construct)(void* block) noexcept;
  void (*destroy)(PackageState* state, void* block) noexcept;
};

struct TraceFileCloser {
  void operator()(FILE* file) const noexcept { std::fclose(file); }
};
// A trace file the runtime opened; the standard streams are never owned.
using TraceFile = std::unique_ptr<FILE, TraceFileCloser>;

struct PackageState {
  unsigned long threadId = 0;
  void* packageData = nullptr;         // owned; built from the PackageDataType
  std::unique_ptr<void*> allocations;  // cell holding the head of the allocation list
  unsigned runFlags = 0;
  char functionName[kFunctionNameSize] = {};
  char previousConstantPrefix[kConstantPrefixSize] = {};
  char constantPrefix[kConstantPrefixSize] = {};
  FILE* traceStream = nullptr;  // standard error or input, traceFile, or nullptr when none could be opened
  TraceFile traceFile;          // the file traceStream writes to when it is not a standard stream
  std::string traceFileName;    // "stderr", "stdin" or a file name
  int terminated = 0;
  AllocateHook allocate = nullptr;
  ReleaseHook release = nullptr;
  const PackageDataType* dataType = nullptr;
};

// The calling thread's state, created when the slot is empty; nullptr when it
// cannot be created. Creating it twice on one thread returns the same record.
PackageState* CreateThreadPackageState(const PackageDataType& type) noexcept;
// The calling thread's state or nullptr; never creates one.
PackageState* GetThreadPackageState() noexcept;
// Tears down the calling thread's state and every block it handed out: 1 when
// there was one, 0 when the thread had none.
int DestroyThreadPackageState() noexcept;

void* AllocatePackageData(PackageState* state) noexcept;
void ReleasePackageData(PackageState* state) noexcept;

// The trace flags a value of DABREL_DEBUG adds: the number its leading decimal
// digits spell; 0 when it has none, or when the number is above 2147483647,
// which the DEBUG setting refuses too.
unsigned DebugEnvironmentFlags(const char* value) noexcept;
// Selects the trace destination named in traceFileName, sets the constant prefix
// to "!", ORs DebugEnvironmentFlags of DABREL_DEBUG into the run flags and runs
// the initialiser, whose result goes to *rc (left alone without an initialiser).
PackageState* StartRxPackage(PackageState* state, PackageInitializer initializer, int* rc) noexcept;
// Runs the terminator, deregisters the subcommand environment "dabrel" and
// closes a trace file; once terminated it does nothing. Returns 0 or the
// terminator's non-zero code, which leaves the package started.
int TermRxPackage(PackageState* state, PackageTerminator terminator, const PackageFunction* table,
                  const char* programName, int deregister) noexcept;

int RxSetConstantPrefix(PackageState* state, const char* prefix) noexcept;  // 0 set, 1 too long
const char* RxGetConstantPrefix(PackageState* state) noexcept;
void RxSetRunFlags(PackageState* state, unsigned flags) noexcept;
unsigned RxGetRunFlags(PackageState* state) noexcept;

// The default allocation hooks: every block carries a two-pointer header
// (previous, next) and joins the thread's list, newest first. Releasing a
// pointer whose neighbours do not point back at it changes nothing.
void* ListAllocate(PackageState* state, std::size_t size) noexcept;
void ListRelease(PackageState* state, void* pointer) noexcept;
