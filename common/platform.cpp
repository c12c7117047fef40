#include "platform.h"

#include <pthread.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

pthread_mutex_t gSlotLock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> gSlotReady{false};
pthread_key_t gSlotKey;
// The slot's value, mirrored in the thread's own storage: the key's value is
// what the slot holds, and reading this copy spares a library call on every
// external function call.
thread_local void* tSlotValue = nullptr;

// Obtains the slot once per process; later calls only read the flag.
bool FindSlot() noexcept {
  if (gSlotReady.load(std::memory_order_acquire)) return true;
  pthread_mutex_lock(&gSlotLock);
  if (!gSlotReady.load(std::memory_order_relaxed)) {
    int rc = pthread_key_create(&gSlotKey, nullptr);
    if (rc != 0)
      std::fprintf(stderr, "pthread_key_create() failed with rc = %u\n", static_cast<unsigned>(rc));
    else
      gSlotReady.store(true, std::memory_order_release);
  }
  pthread_mutex_unlock(&gSlotLock);
  return gSlotReady.load(std::memory_order_relaxed);
}

}  // namespace

void* GetThreadSlot() noexcept {
  if (gSlotReady.load(std::memory_order_acquire)) [[likely]]
    return tSlotValue;
  return FindSlot() ? tSlotValue : nullptr;
}

bool SetThreadSlot(void* value) noexcept {
  if (!FindSlot() || pthread_setspecific(gSlotKey, value) != 0) return false;
  tSlotValue = value;
  return true;
}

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
