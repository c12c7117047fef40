#include "binding.h"

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "ferrund.h"
#include "trace.h"

namespace ferrund {
namespace {

constexpr const char* kVersion = "1.7";
constexpr const char* kVersionDate = "25-May-2004";

// Names the interpreter in trace lines while none is bound.
constexpr const char* kUnboundName = "NONE";

constexpr std::array<const char*, kApiCount> kApiNames = {
    "RexxStart",
    "RexxRegisterExitExe",
    "RexxRegisterExitDll",
    "RexxDeregisterExit",
    "RexxQueryExit",
    "RexxRegisterSubcomExe",
    "RexxDeregisterSubcom",
    "RexxRegisterSubcomDll",
    "RexxQuerySubcom",
    "RexxRegisterFunctionExe",
    "RexxRegisterFunctionDll",
    "RexxDeregisterFunction",
    "RexxQueryFunction",
    "RexxVariablePool",
    "RexxAllocateMemory",
    "RexxFreeMemory",
    "RexxCreateQueue",
    "RexxDeleteQueue",
    "RexxQueryQueue",
    "RexxAddQueue",
    "RexxPullQueue",
    "RexxAddMacro",
    "RexxDropMacro",
    "RexxSaveMacroSpace",
    "RexxLoadMacroSpace",
    "RexxQueryMacro",
    "RexxReorderMacro",
    "RexxClearMacroSpace",
    "RexxSetHalt",
    "RexxWaitForTermination",
    "RexxDidRexxTerminate",
    "RexxCallBack",
    "RexxSetTrace",
    "RexxResetTrace",
};
static_assert(kApiNames.size() == kApiCount);

// A loadable module: its name in trace lines and messages, and the library
// files tried for it, in order.
struct Module {
  const char* name;
  std::array<const char*, 2> files;
};

struct InterpreterKind {
  const char* word;  // the value of FERRUND_INTERPRETER that selects it
  Module module;
  const Module* companion;  // where names the module lacks are looked up
  bool builtinMemory;       // RexxAllocateMemory and RexxFreeMemory are ours
};

constexpr Module kRexxApi{"REXXAPI", {"librexxapi.so", "librexxapi.so.4"}};

// Indexed by kind; the order is also the order tried without
// FERRUND_INTERPRETER.
constexpr std::array<InterpreterKind, 2> kInterpreters = {{
    {"regina", {"REGINA", {"libregina.so.3", "libregina.so"}}, nullptr, false},
    {"objectrexx", {"REXX", {"librexx.so", "librexx.so.4"}}, &kRexxApi, true},
}};

using ProcedureTable = std::array<void*, kApiCount>;

// The fuzzing build runs under AddressSanitizer, which refuses RTLD_DEEPBIND;
// what it checks is the tracing, not the interposition.
#ifdef FERRUND_NO_DEEPBIND
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

// Written only by LoadInterpreter, under loadMutex, before boundKind is
// published; read-only afterwards.
std::array<ProcedureTable, kInterpreters.size()> procedures{};
std::atomic<int> boundKind{kUnbound};
std::mutex loadMutex;

// The system REXX leaves memory management to the caller's runtime; blocks
// come from malloc, which also keeps them compatible with code that releases
// them with free.
PVOID BuiltinAllocateMemory(ULONG size) { return std::malloc(size); }

APIRET BuiltinFreeMemory(PVOID block) {
  std::free(block);
  return 0;
}

static_assert(std::is_same_v<decltype(&BuiltinAllocateMemory), decltype(&::RexxAllocateMemory)>);
static_assert(std::is_same_v<decltype(&BuiltinFreeMemory), decltype(&::RexxFreeMemory)>);

template <typename Function>
void* AsProcedure(Function* function) noexcept {
  return reinterpret_cast<void*>(function);
}

// The procedure `name` exported by the module of `handle` itself. dlsym also
// searches the module's dependencies; a name found only there (the system
// REXX depends on its companion) is not the module's own.
void* FindOwnProcedure(void* handle, const char* name) noexcept {
  void* procedure = dlsym(handle, name);
  if (procedure == nullptr) return nullptr;
  link_map* module = nullptr;
  link_map* owner = nullptr;
  Dl_info info;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &module) != 0 ||
      dladdr1(procedure, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0)
    return nullptr;
  return owner == module ? procedure : nullptr;
}

// Opens the first of the module's files that loads. The interpreter is opened
// with RTLD_DEEPBIND so that its calls to its own API (and to its companion's)
// resolve inside its own modules rather than to the forwarders of the same
// name that this library exports. A file that turns out to be this library
// (or a copy of it: it exports FerrundHaveRexxCallBack), for instance through
// a link named like the interpreter's, is refused as if it had not loaded:
// binding to it would forward every call to itself. Traces the attempt;
// `foundWord` follows "found" in the trace (none for a companion). Returns
// nullptr after writing the loader's message for the last file tried.
void* OpenModule(const Module& module, const char* foundWord) noexcept {
  if (Tracing()) TraceWrite("%s: Attempting to load \"%s\" using DosLoadModule()...", "FindInterpreter()", module.name);
  const char* error = "";
  char refusal[128];  // the files tried have short fixed names
  for (const char* file : module.files) {
    void* handle = dlopen(file, kOpenFlags);
    if (handle != nullptr && FindOwnProcedure(handle, "FerrundHaveRexxCallBack") != nullptr) {
      dlclose(handle);
      std::snprintf(refusal, sizeof refusal, "%s: is libferrund itself, not an interpreter", file);
      error = refusal;
      continue;
    }
    if (handle != nullptr) {
      if (Tracing()) {
        if (foundWord != nullptr)
          TraceWrite("found %s\n", foundWord);
        else
          TraceWrite("found\n");
      }
      return handle;
    }
    error = dlerror();
  }
  if (Tracing()) TraceWrite("not found: %s\n", error);
  return nullptr;
}

// Loads the modules of `kind` and fills its procedure slots. Returns the
// module handle, or nullptr when the module or its companion did not load
// (*missing then names the module that did not). Modules are never
// unloaded, so their handles need no owner.
void* FindInterpreter(int kind, const char** missing) noexcept {
  const InterpreterKind& interpreter = kInterpreters[kind];
  *missing = interpreter.module.name;
  void* module = OpenModule(interpreter.module, interpreter.word);
  if (module == nullptr) return nullptr;

  void* companion = nullptr;
  if (interpreter.companion != nullptr) {
    companion = OpenModule(*interpreter.companion, nullptr);
    if (companion == nullptr) {  // the interpreter is not all there: it cannot run a program
      *missing = interpreter.companion->name;
      return nullptr;
    }
  }

  ProcedureTable& table = procedures[kind];
  for (std::size_t i = 0; i < kApiCount; ++i) {
    const char* lookedIn = interpreter.module.name;
    void* procedure = FindOwnProcedure(module, kApiNames[i]);
    if (procedure == nullptr && companion != nullptr) {
      lookedIn = interpreter.companion->name;
      procedure = FindOwnProcedure(companion, kApiNames[i]);
    }
    if (Tracing())
      TraceWrite("%s %s: Address %#lx\n", lookedIn, kApiNames[i], reinterpret_cast<unsigned long>(procedure));
    table[i] = procedure;
  }
  if (interpreter.builtinMemory) {
    table[static_cast<std::size_t>(Api::RexxAllocateMemory)] = AsProcedure(&BuiltinAllocateMemory);
    table[static_cast<std::size_t>(Api::RexxFreeMemory)] = AsProcedure(&BuiltinFreeMemory);
  }
  return module;
}

// Writes `message` with `value` to standard error and ends the process.
[[noreturn]] void Refuse(std::unique_lock<std::mutex>& lock, int exitCode, const char* message,
                         const char* value) noexcept {
  lock.unlock();
  std::fprintf(stderr, message, value);
  std::exit(exitCode);
}

// The one-time set-up: reads the trace settings, chooses the interpreter and
// fills its procedure slots. Without FERRUND_INTERPRETER the kinds are tried in
// order and none may load; a named one that is unknown or does not load ends
// the process. Returns the kind bound, or kUnbound.
int LoadInterpreter(std::unique_lock<std::mutex>& lock) noexcept {
  ReadTraceSettings();
  if (Tracing()) TraceWrite("Starting Ferrund Version %s %s\n", kVersion, kVersionDate);

  int bound = kUnbound;
  const char* missing = nullptr;
  const char* choice = std::getenv("FERRUND_INTERPRETER");
  if (choice == nullptr) {
    for (int kind = 0; kind < static_cast<int>(kInterpreters.size()); ++kind) {
      if (FindInterpreter(kind, &missing) != nullptr) {
        bound = kind;
        break;
      }
    }
  } else {
    int chosen = kUnbound;
    for (int kind = 0; kind < static_cast<int>(kInterpreters.size()); ++kind)
      if (std::strcmp(choice, kInterpreters[kind].word) == 0) chosen = kind;
    if (chosen == kUnbound)
      Refuse(lock, 12,
             "Don't know how to handle %s Rexx DLL specified by FERRUND_INTERPRETER. "
             "Cannot continue.\n",
             choice);
    if (FindInterpreter(chosen, &missing) == nullptr) {
      // The chosen interpreter's own module, or the companion it needs.
      if (missing != kInterpreters[chosen].module.name)
        Refuse(lock, 13, "Could not find %s Rexx DLL. Cannot continue.\n", missing);
      Refuse(lock, 13, "Could not find %s Rexx DLL specified by FERRUND_INTERPRETER. Cannot continue.\n", choice);
    }
    bound = chosen;
  }

  if (Tracing()) TraceWrite("----------- Initialisation Complete - Program Execution Begins -----------\n");
  return bound;
}

}  // namespace

const char* ApiName(Api id) noexcept { return kApiNames[static_cast<std::size_t>(id)]; }

int BindInterpreter() noexcept {
  int kind = boundKind.load(std::memory_order_acquire);
  if (kind != kUnbound) return kind;
  std::unique_lock lock(loadMutex);
  kind = boundKind.load(std::memory_order_acquire);
  if (kind != kUnbound) return kind;
  kind = LoadInterpreter(lock);
  boundKind.store(kind, std::memory_order_release);
  return kind;
}

const char* InterpreterName(int kind) noexcept {
  return kind == kUnbound ? kUnboundName : kInterpreters[kind].module.name;
}

void* FindProcedure(int kind, Api id) noexcept {
  if (kind == kUnbound) return nullptr;
  return procedures[kind][static_cast<std::size_t>(id)];
}

}  // namespace ferrund
