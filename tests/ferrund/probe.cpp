// ferrund_probe ACTION...
//
// Makes canned calls of the SAA REXX API, one group per ACTION, and prints on
// standard output one line per action with the results and out-values the
// interpreter returned. Built twice: against libferrund (the program under
// test) and, with FERRUND_PROBE_DIRECT, straight against Regina, so the two
// outputs can be compared. The direct build lacks the actions for functions
// that only libferrund offers.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "ferrund.h"

namespace {

UCHAR userArea[8] = "probe";

// Prints "name: text" for one action.
void Report(const char* name, const std::string& text) {
  std::printf("%s: %s\n", name, text.c_str());
  std::fflush(stdout);
}

std::string Number(long value) { return std::to_string(value); }

std::string Text(const RXSTRING& string) {
  if (string.strptr == nullptr) return "(none)";
  std::string text(1, '"');
  text.append(string.strptr, string.strlength);
  text += '"';
  return text;
}

void MakeString(RXSTRING& string, const char* text) {
  string.strptr = const_cast<char*>(text);
  string.strlength = std::strlen(text);
}

// Sets an external function's result, which fits the interpreter's buffer.
void Return(PRXSTRING result, std::string_view text) {
  std::memcpy(result->strptr, text.data(), text.size());
  result->strlength = text.size();
}

// Releases what the interpreter allocated for a variable-pool result.
void FreeAllocated(RXSTRING& string, const char* buffer) {
  if (string.strptr != nullptr && string.strptr != buffer) RexxFreeMemory(string.strptr);
}

LONG APIENTRY ProbeExit(LONG, LONG, PEXIT) { return RXEXIT_NOT_HANDLED; }

APIRET APIENTRY ProbeSubcom(PRXSTRING, PUSHORT flags, PRXSTRING) {
  *flags = RXSUBCOM_OK;
  return 0;
}

// PROBEPOOL(): one variable-pool call with a chain of a SET of A to "2", a
// FETCH of A and a SYFET of S.I. Returns the value of S.I, or "-".
APIRET APIENTRY ProbePool(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  SHVBLOCK set{}, fetch{}, symbolic{};
  set.shvnext = &fetch;
  fetch.shvnext = &symbolic;

  set.shvcode = RXSHV_SET;
  MakeString(set.shvname, "A");
  set.shvnamelen = 1;
  MakeString(set.shvvalue, "2");
  set.shvvaluelen = 1;

  char fetched[16];
  fetch.shvcode = RXSHV_FETCH;
  MakeString(fetch.shvname, "A");
  fetch.shvnamelen = 1;
  fetch.shvvalue.strptr = fetched;
  fetch.shvvalue.strlength = sizeof fetched;
  fetch.shvvaluelen = sizeof fetched;

  symbolic.shvcode = RXSHV_SYFET;
  MakeString(symbolic.shvname, "S.I");
  symbolic.shvnamelen = 3;

  APIRET status = RexxVariablePool(&set);
  Report("probepool", "status " + Number(status) + " set " + Number(set.shvret) + " fetch " + Number(fetch.shvret) +
                          " " + Text(fetch.shvvalue) + " syfet " + Number(symbolic.shvret) + " " +
                          Text(symbolic.shvvalue));
  std::string value =
      symbolic.shvvalue.strptr != nullptr ? std::string(symbolic.shvvalue.strptr, symbolic.shvvalue.strlength) : "-";
  FreeAllocated(symbolic.shvvalue, nullptr);
  Return(result, value);
  return 0;
}

// PROBECHAIN(): one variable-pool call with a block of every request code in
// turn (and one unknown code). Returns "ok".
APIRET APIENTRY ProbeChain(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  constexpr int kBlocks = 10;
  SHVBLOCK blocks[kBlocks] = {};
  char buffers[kBlocks][32];
  const char* names[kBlocks] = {"B", "B", "B", "S.I", "S.I", "S.I", nullptr, "VERSION", "X", "B"};
  const char* values[kBlocks] = {"bee", nullptr, nullptr, "tri", nullptr, nullptr, nullptr, nullptr, "x", nullptr};
  for (int i = 0; i < kBlocks; ++i) {
    SHVBLOCK& block = blocks[i];
    block.shvnext = i + 1 < kBlocks ? &blocks[i + 1] : nullptr;
    block.shvcode = static_cast<UCHAR>(i);
    if (names[i] != nullptr) {
      MakeString(block.shvname, names[i]);
      block.shvnamelen = block.shvname.strlength;
    }
    if (values[i] != nullptr) {
      MakeString(block.shvvalue, values[i]);
      block.shvvaluelen = block.shvvalue.strlength;
    } else if (i == RXSHV_FETCH || i == RXSHV_SYFET) {
      block.shvvalue.strptr = buffers[i];
      block.shvvalue.strlength = sizeof buffers[i];
      block.shvvaluelen = sizeof buffers[i];
    }
  }
  APIRET status = RexxVariablePool(blocks);
  std::string flags;
  for (const SHVBLOCK& block : blocks) {
    flags += ' ';
    flags += Number(block.shvret);
  }
  Report("probechain", "status " + Number(status) + " flags" + flags + " fetch " + Text(blocks[RXSHV_FETCH].shvvalue) +
                           " syfet " + Text(blocks[RXSHV_SYFET].shvvalue));
  for (int i = 0; i < kBlocks; ++i) {
    if (i == RXSHV_NEXTV) FreeAllocated(blocks[i].shvname, nullptr);
    if (i == RXSHV_NEXTV || i == RXSHV_PRIV) FreeAllocated(blocks[i].shvvalue, nullptr);
  }
  Return(result, "ok");
  return 0;
}

// PROBECALLBACK(): calls the running program's routine HALF with 10 through
// RexxCallBack and returns what HALF returned, or "-".
APIRET APIENTRY ProbeCallBack(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  RXSTRING argument;
  MakeString(argument, "10");
  SHORT returnCode = -1;
  RXSTRING returned{};
  APIRET status = RexxCallBack("HALF", 1, &argument, &returnCode, &returned);
  Report("probecallback", "status " + Number(status) + " rc " + Number(returnCode) + " result " + Text(returned));
  std::string value = returned.strptr != nullptr ? std::string(returned.strptr, returned.strlength) : "-";
  if (returned.strptr != nullptr) RexxFreeMemory(returned.strptr);
  Return(result, value);
  return 0;
}

// Runs `source` from memory through RexxStart and releases its result.
void RunScript(const char* name, const char* source) {
  RXSTRING instore[2] = {};
  MakeString(instore[0], source);
  RXSTRING argument;
  MakeString(argument, "arg");
  SHORT returnCode = -1;
  RXSTRING result{};
  APIRET status = RexxStart(1, &argument, "probe.rexx", instore, "PROBE", RXCOMMAND, nullptr, &returnCode, &result);
  Report(name, "status " + Number(static_cast<long>(status)) + " rc " + Number(returnCode) + " result " + Text(result));
  if (result.strptr != nullptr) RexxFreeMemory(result.strptr);
  if (instore[1].strptr != nullptr) RexxFreeMemory(instore[1].strptr);
}

void RegisterProbeFunctions() {
  RexxRegisterFunctionExe("PROBEPOOL", ProbePool);
  RexxRegisterFunctionExe("PROBECHAIN", ProbeChain);
  RexxRegisterFunctionExe("PROBECALLBACK", ProbeCallBack);
}

void DeregisterProbeFunctions() {
  RexxDeregisterFunction("PROBEPOOL");
  RexxDeregisterFunction("PROBECHAIN");
  RexxDeregisterFunction("PROBECALLBACK");
}

// script: a REXX program that calls the probe functions and returns 5.
void Script() {
  RegisterProbeFunctions();
  RunScript("script",
            "options NOEXT_COMMANDS_AS_FUNCS\n"
            "i = 3; s.3 = 'three'\n"
            "if probepool() \\== 'three' then return 'symbolic fetch failed'\n"
            "call probechain\n"
            "if probecallback() \\== 5 then return 'callback failed'\n"
            "return a + 3\n"
            "half: return arg(1) / 2\n");
  DeregisterProbeFunctions();
}

// names: a program for the fake interpreter, which runs the functions named.
void Names() {
  RegisterProbeFunctions();
  RunScript("names", "PROBEPOOL PROBECHAIN");
  DeregisterProbeFunctions();
}

// hostile: a function name and a variable whose bytes would end the trace
// line, start a forged one, or cut it at a NUL if they were written as they are.
void Hostile() {
  Report("hostile-query", Number(RexxQueryFunction("A\nREGINA RexxStart(): forged\t\\\xe9")));
  static const char name[] = "V\nforged";
  static const char value[] = "x\0y\r";
  SHVBLOCK set{};
  set.shvcode = RXSHV_SET;
  set.shvname = {sizeof name - 1, const_cast<char*>(name)};
  set.shvnamelen = sizeof name - 1;
  set.shvvalue = {sizeof value - 1, const_cast<char*>(value)};
  set.shvvaluelen = sizeof value - 1;
  Report("hostile-pool", Number(RexxVariablePool(&set)));
}

void RegisterExit() { Report("register-exit", Number(RexxRegisterExitExe("PROBEEXIT", ProbeExit, userArea))); }

void QueryExit() {
  USHORT flag = 7;
  UCHAR area[8] = {};
  APIRET status = RexxQueryExit("PROBEEXIT", nullptr, &flag, area);
  Report("query-exit", Number(status) + " flag " + Number(flag));
}

void DeregisterExit() { Report("deregister-exit", Number(RexxDeregisterExit("PROBEEXIT", nullptr))); }

void RegisterExitDll() {
  Report("register-exit-dll",
         Number(RexxRegisterExitDll("PROBEDLLEXIT", "probemissing", "ProbeExit", nullptr, RXEXIT_DROPPABLE)));
}

void RegisterSubcom() { Report("register-subcom", Number(RexxRegisterSubcomExe("PROBEENV", ProbeSubcom, nullptr))); }

void QuerySubcom() {
  USHORT flag = 7;
  UCHAR area[8] = {};
  APIRET status = RexxQuerySubcom("PROBEENV", nullptr, &flag, area);
  Report("query-subcom", Number(status) + " flag " + Number(flag));
}

void RegisterSubcomDll() {
  Report("register-subcom-dll",
         Number(RexxRegisterSubcomDll("PROBEDLLENV", "probemissing", "ProbeSubcom", userArea, RXSUBCOM_NONDROP)));
}

void DeregisterSubcom() { Report("deregister-subcom", Number(RexxDeregisterSubcom("PROBEENV", nullptr))); }

void RegisterFunction() { Report("register-function", Number(RexxRegisterFunctionExe("PROBEFN", ProbePool))); }

void QueryFunction() { Report("query-function", Number(RexxQueryFunction("PROBEFN"))); }

void DeregisterFunction() { Report("deregister-function", Number(RexxDeregisterFunction("PROBEFN"))); }

void RegisterFunctionDll() {
  Report("register-function-dll", Number(RexxRegisterFunctionDll("PROBEDLLFN", "probemissing", "ProbeFn")));
}

// pool: a variable-pool fetch while no script runs.
void Pool() {
  SHVBLOCK fetch{};
  char buffer[16];
  fetch.shvcode = RXSHV_FETCH;
  MakeString(fetch.shvname, "PROBEVAR");
  fetch.shvnamelen = fetch.shvname.strlength;
  fetch.shvvalue.strptr = buffer;
  fetch.shvvalue.strlength = 0;
  fetch.shvvaluelen = sizeof buffer;
  APIRET status = RexxVariablePool(&fetch);
  Report("pool", Number(status) + " shvret " + Number(fetch.shvret));
}

void Allocate() {
  void* block = RexxAllocateMemory(100);
  if (block == nullptr) {
    Report("allocate", "none");
    return;
  }
  std::memset(block, 'x', 100);
  Report("allocate", "block, free " + Number(RexxFreeMemory(block)));
}

void FreeNone() { Report("free-none", Number(RexxFreeMemory(nullptr))); }

char queueName[] = "PROBEQ";

void CreateQueue() {
  char buffer[32] = {};
  ULONG duplicate = 7;
  ULONG status = RexxCreateQueue(buffer, sizeof buffer, queueName, &duplicate);
  Report("create-queue", Number(status) + " name " + buffer + " dup " + Number(duplicate));
}

void QueryQueue() {
  ULONG count = 7;
  ULONG status = RexxQueryQueue(queueName, &count);
  Report("query-queue", Number(status) + " count " + Number(count));
}

void AddQueue() {
  RXSTRING line;
  MakeString(line, "line one");
  Report("add-queue", Number(RexxAddQueue(queueName, &line, RXQUEUE_FIFO)));
}

void PullQueue() {
  RXSTRING data{};
  REXXDATETIME stamp{};
  ULONG status = RexxPullQueue(queueName, &data, &stamp, RXQUEUE_NOWAIT);
  Report("pull-queue", Number(status) + " " + (status == RXQUEUE_OK ? Text(data) : "-"));
  if (status == RXQUEUE_OK) RexxFreeMemory(data.strptr);
}

void DeleteQueue() { Report("delete-queue", Number(RexxDeleteQueue(queueName))); }

char macroName[] = "PROBEMAC";
char macroSource[] = "probemacro.rexx";
char macroFile[] = "probe.macros";

void AddMacro() { Report("add-macro", Number(RexxAddMacro(macroName, macroSource, RXMACRO_SEARCH_BEFORE))); }

void QueryMacro() {
  USHORT position = 7;
  APIRET status = RexxQueryMacro(macroName, &position);
  Report("query-macro", Number(status) + " position " + Number(position));
}

void ReorderMacro() { Report("reorder-macro", Number(RexxReorderMacro(macroName, RXMACRO_SEARCH_AFTER))); }

void SaveMacros() {
  char other[] = "PROBEMAC2";
  PSZ names[] = {macroName, other};
  Report("save-macros", Number(RexxSaveMacroSpace(2, names, macroFile)));
}

void LoadMacros() { Report("load-macros", Number(RexxLoadMacroSpace(0, nullptr, macroFile))); }

void DropMacro() { Report("drop-macro", Number(RexxDropMacro(macroName))); }

void ClearMacros() { Report("clear-macros", Number(RexxClearMacroSpace())); }

void Halt() { Report("halt", Number(RexxSetHalt(-1, 0))); }

void CallBack() {
  RXSTRING argument;
  MakeString(argument, "arg");
  SHORT returnCode = -1;
  RXSTRING result{};
  APIRET status = RexxCallBack("PROBEPROC", 1, &argument, &returnCode, &result);
  Report("callback", Number(status) + " rc " + Number(returnCode) + " result " + Text(result));
}

#ifndef FERRUND_PROBE_DIRECT
void SetTrace() { Report("set-trace", Number(RexxSetTrace(-1, 0))); }
void ResetTrace() { Report("reset-trace", Number(RexxResetTrace(-1, 0))); }
void Wait() {
  RexxWaitForTermination();
  Report("wait", "done");
}
void DidTerminate() { Report("did-terminate", Number(RexxDidRexxTerminate())); }
void HaveCallBack() { Report("have-callback", Number(FerrundHaveRexxCallBack())); }
#endif

struct Action {
  const char* name;
  void (*run)();
};

constexpr Action kActions[] = {
    {"script", Script},
    {"names", Names},
    {"hostile", Hostile},
    {"register-exit", RegisterExit},
    {"query-exit", QueryExit},
    {"deregister-exit", DeregisterExit},
    {"register-exit-dll", RegisterExitDll},
    {"register-subcom", RegisterSubcom},
    {"query-subcom", QuerySubcom},
    {"register-subcom-dll", RegisterSubcomDll},
    {"deregister-subcom", DeregisterSubcom},
    {"register-function", RegisterFunction},
    {"query-function", QueryFunction},
    {"deregister-function", DeregisterFunction},
    {"register-function-dll", RegisterFunctionDll},
    {"pool", Pool},
    {"allocate", Allocate},
    {"free-none", FreeNone},
    {"create-queue", CreateQueue},
    {"query-queue", QueryQueue},
    {"add-queue", AddQueue},
    {"pull-queue", PullQueue},
    {"delete-queue", DeleteQueue},
    {"add-macro", AddMacro},
    {"query-macro", QueryMacro},
    {"reorder-macro", ReorderMacro},
    {"save-macros", SaveMacros},
    {"load-macros", LoadMacros},
    {"drop-macro", DropMacro},
    {"clear-macros", ClearMacros},
    {"halt", Halt},
    {"callback", CallBack},
#ifndef FERRUND_PROBE_DIRECT
    {"set-trace", SetTrace},
    {"reset-trace", ResetTrace},
    {"wait", Wait},
    {"did-terminate", DidTerminate},
    {"have-callback", HaveCallBack},
#endif
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const Action* found = nullptr;
    for (const Action& action : kActions)
      if (std::strcmp(action.name, argv[i]) == 0) found = &action;
    if (found == nullptr) {
      std::fprintf(stderr, "ferrund_probe: unknown action %s\n", argv[i]);
      return 2;
    }
    found->run();
  }
  return 0;
}
