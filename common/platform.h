// The operating-system services the runtime needs, on POSIX: a per-thread slot
// obtained once per process, the calling thread's id, raw memory blocks and
// environment lookup, and the system's name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// One pointer-sized slot per thread, empty until the thread sets it.
void* GetThreadSlot() noexcept;
void SetThreadSlot(void* value) noexcept;

// The operating system's id of the calling thread.
unsigned long CurrentThreadId() noexcept;

// Raw blocks for the runtime's allocation list; nullptr when memory is exhausted.
void* AllocateBlock(std::size_t size) noexcept;
void FreeBlock(void* block) noexcept;

// The value of an environment variable, or nullptr when it is not set.
const char* FindEnvironment(const char* name) noexcept;

// The name of the operating system the program runs on ("Linux"), as uname
// reports it; read once.
const char* SystemName() noexcept;

}  // namespace platform
