// librexxapi.so of the fake two-module interpreter: the companion module that
// holds the external function registry and the queues. It also exports a
// RexxFreeMemory that answers 77, so a call that reaches it instead of
// libferrund's own memory functions shows in the result.

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "fake_rexx.h"

namespace {

std::map<std::string, RexxFunctionHandler*>& Functions() {
  static std::map<std::string, RexxFunctionHandler*> functions;
  return functions;
}

std::map<std::string, std::deque<std::string>>& Queues() {
  static std::map<std::string, std::deque<std::string>> queues;
  return queues;
}

}  // namespace

extern "C" {

APIRET APIENTRY RexxRegisterFunctionExe(PCSZ name, RexxFunctionHandler* entry) {
  if (name == nullptr || entry == nullptr) return RXFUNC_BADTYPE;
  return Functions().emplace(name, entry).second ? RXFUNC_OK : RXFUNC_DEFINED;
}

APIRET APIENTRY RexxDeregisterFunction(PCSZ name) { return Functions().erase(name) == 1 ? RXFUNC_OK : RXFUNC_NOTREG; }

APIRET APIENTRY RexxQueryFunction(PCSZ name) { return Functions().count(name) == 1 ? RXFUNC_OK : RXFUNC_NOTREG; }

RexxFunctionHandler* FakeRexxFunctionEntry(PCSZ name) {
  auto found = Functions().find(name);
  return found == Functions().end() ? nullptr : found->second;
}

APIRET APIENTRY RexxFreeMemory(PVOID) { return 77; }

ULONG APIENTRY RexxCreateQueue(PSZ buffer, ULONG length, PSZ requested, ULONG* duplicate) {
  std::string name = requested;
  *duplicate = Queues().count(name);
  if (*duplicate != 0) name += "1";
  if (name.size() + 1 > length) return RXQUEUE_STORAGE;
  Queues()[name];
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return RXQUEUE_OK;
}

ULONG APIENTRY RexxDeleteQueue(PSZ name) { return Queues().erase(name) == 1 ? RXQUEUE_OK : RXQUEUE_NOTREG; }

ULONG APIENTRY RexxQueryQueue(PSZ name, ULONG* count) {
  auto found = Queues().find(name);
  if (found == Queues().end()) return RXQUEUE_NOTREG;
  *count = found->second.size();
  return RXQUEUE_OK;
}

ULONG APIENTRY RexxAddQueue(PSZ name, PRXSTRING data, ULONG flag) {
  auto found = Queues().find(name);
  if (found == Queues().end()) return RXQUEUE_NOTREG;
  std::string line(data->strptr, data->strlength);
  if (flag == RXQUEUE_LIFO)
    found->second.push_front(line);
  else
    found->second.push_back(line);
  return RXQUEUE_OK;
}

// Pulled lines are allocated with malloc, like the blocks of the system REXX.
ULONG APIENTRY RexxPullQueue(PSZ name, PRXSTRING data, PDATETIME, ULONG) {
  auto found = Queues().find(name);
  if (found == Queues().end()) return RXQUEUE_NOTREG;
  if (found->second.empty()) return RXQUEUE_EMPTY;
  const std::string& line = found->second.front();
  data->strptr = static_cast<char*>(std::malloc(line.size() + 1));
  std::memcpy(data->strptr, line.c_str(), line.size() + 1);
  data->strlength = line.size();
  found->second.pop_front();
  return RXQUEUE_OK;
}

}  // extern "C"
