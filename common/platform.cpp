#include "platform.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Read on every external function call: thread-local storage costs no
// library call.
thread_local void* tSlotValue = nullptr;

}  // namespace

void* GetThreadSlot() noexcept { return tSlotValue; }

void SetThreadSlot(void* value) noexcept { tSlotValue = value; }

unsigned long CurrentThreadId() noexcept { return static_cast<unsigned long>(gettid()); }

void* AllocateBlock(std::size_t size) noexcept { return std::malloc(size); }

void FreeBlock(void* block) noexcept { std::free(block); }

const char* FindEnvironment(const char* name) noexcept { return std::getenv(name); }

const char* SystemName() noexcept {
  static const utsname system = [] {
    utsname names{};
    if (uname(&names) != 0) std::snprintf(names.sysname, sizeof names.sysname, "%s", "unknown");
    return names;
  }();
  return system.sysname;
}

}  // namespace platform
