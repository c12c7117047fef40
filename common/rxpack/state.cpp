/*
 * Creates one package state per thread, keeps it in the thread's slot, and takes it down again
 * together with the blocks still on its allocation list. Memory goes through the state's two
 * hooks, which CreateThreadPackageState points at a doubly linked list whose head sits in the
 * allocations cell. The package data record is itself such a block, so it is built after the cell
 * exists and destroyed before the list is emptied. Starting and terminating the package work on an
 * existing state and leave it in the slot.
 */
#include "state.h"

#include "common/platform.h"
#include "registration.h"
#include "trace.h"

#include <cstring>
#include <new>

namespace {

// The header in front of every block from the list allocator.
struct BlockHeader {
  BlockHeader* previous;
  BlockHeader* next;
};
// The caller gets the address right after the header, so the header's size must preserve the
// block's alignment: two 8-byte pointers make 16 bytes, which suits an alignment of 16.
static_assert(sizeof(BlockHeader) % alignof(std::max_align_t) == 0, "blocks must stay aligned");

// Gives a reference into the cell, so assigning to it moves the list's head; the cell must exist
// first.
BlockHeader*& ListHead(PackageState* state) { return reinterpret_cast<BlockHeader*&>(*state->allocations); }

}  // namespace

void* ListAllocate(PackageState* state, std::size_t size) noexcept {
  auto* block = static_cast<BlockHeader*>(platform::AllocateBlock(sizeof(BlockHeader) + size));
  if (!block) return nullptr;
  BlockHeader*& head = ListHead(state);
  block->previous = nullptr;
  block->next = head;
  if (head) head->previous = block;
  head = block;
  return block + 1;
}

void ListRelease(PackageState* state, void* pointer) noexcept {
  if (!pointer) return;
  // The header is read from just in front of the pointer, so only pointers from ListAllocate
  // belong here.
  BlockHeader* block = static_cast<BlockHeader*>(pointer) - 1;
  if (block->previous && block->previous->next != block) return;
  if (block->next && block->next->previous != block) return;
  BlockHeader*& head = ListHead(state);
  if (block->previous) block->previous->next = block->next;
  if (block->next) block->next->previous = block->previous;
  if (head == block) head = block->next;
  block->previous = block->next = nullptr;
  platform::FreeBlock(block);
}

void* AllocatePackageData(PackageState* state) noexcept {
  void* block = state->allocate(state, state->dataType->size);
  if (block) {
    std::memset(block, 0, state->dataType->size);
    state->dataType->construct(block);
  }
  state->packageData = block;
  return block;
}

void ReleasePackageData(PackageState* state) noexcept {
  if (!state->packageData) return;
  // destroy needs the record still in memory, so it runs before the release; clearing the field
  // afterwards makes a second call do nothing.
  state->dataType->destroy(state, state->packageData);
  state->release(state, state->packageData);
  state->packageData = nullptr;
}

PackageState* CreateThreadPackageState(const PackageDataType& type) noexcept {
  if (PackageState* existing = GetThreadPackageState()) return existing;
  std::unique_ptr<PackageState> state(new (std::nothrow) PackageState);
  if (!state) return nullptr;
  state->allocate = ListAllocate;
  state->release = ListRelease;
  state->dataType = &type;
  try {
    // The empty cell must be there before AllocatePackageData, because ListAllocate reaches the
    // head through it.
    state->allocations = std::make_unique<void*>(nullptr);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!AllocatePackageData(state.get())) {
    ReleasePackageData(state.get());
    return nullptr;
  }
  // The slot is filled only once the state is complete; on the earlier failures the unique_ptr
  // frees the state and the slot stays empty.
  platform::SetThreadSlot(state.get());
  state->threadId = platform::CurrentThreadId();
  return state.release();  // the thread's slot holds it until DestroyThreadPackageState
}

PackageState* GetThreadPackageState() noexcept { return static_cast<PackageState*>(platform::GetThreadSlot()); }

int DestroyThreadPackageState() noexcept {
  PackageState* state = GetThreadPackageState();
  if (!state) return 0;
  ReleasePackageData(state);
  while (BlockHeader* head = ListHead(state)) {
    state->release(state, head + 1);
    // A release hook that left the head in place would otherwise keep this loop running for ever.
    if (ListHead(state) == head) break;
  }
  platform::SetThreadSlot(nullptr);
  std::unique_ptr<PackageState> owned(state);  // its end closes a trace file
  return 1;
}

unsigned DebugEnvironmentFlags(const char* value) noexcept {
  constexpr unsigned kLargest = 2147483647;  // the largest the DEBUG setting takes
  unsigned flags = 0;
  for (const char* p = value; *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    // Tests before multiplying, so flags cannot pass the limit: after 214748364 a digit 7 is
    // accepted (2147483647), while a digit 8 gives 0.
    if (flags > (kLargest - digit) / 10) return 0;
    flags = flags * 10 + digit;
  }
  return flags;
}

PackageState* StartRxPackage(PackageState* state, PackageInitializer initializer, int* rc) noexcept {
  RxStartTraceFile(state, state->traceFileName.c_str());
  RxSetConstantPrefix(state, "!");
  state->terminated = 0;
  // Comes before the initialiser, so what that calls is already traced under the added flags.
  if (const char* debug = platform::FindEnvironment("DABREL_DEBUG")) state->runFlags |= DebugEnvironmentFlags(debug);
  if (initializer) *rc = initializer(state);
  return state;
}

int TermRxPackage(PackageState* state, PackageTerminator terminator, const PackageFunction* table,
                  const char* programName, int deregister) noexcept {
  if (!state || state->terminated) return 0;
  TraceInternal(state, "TermRxPackage", "\"%s\",%d", programName, deregister);
  if (deregister) DeregisterRxFunctions(state, table, 0);
  if (terminator) {
    if (int rc = terminator(state)) {
      if (state->traceStream) LeaveRxFunction(state, "TermRxPackage", rc);
      return rc;
    }
  }
  RexxDeregisterSubcom(kEnvironmentName, nullptr);
  if (state->traceStream) LeaveRxFunction(state, "TermRxPackage", 0);
  if (state->traceFile) {
    state->traceFile.reset();
    // traceStream pointed at the file just closed, so it must not outlive it.
    state->traceStream = nullptr;
  }
  state->terminated = 1;
  return 0;
}

int RxSetConstantPrefix(PackageState* state, const char* prefix) noexcept {
  TraceInternal(state, "RxSetConstantPrefix", "%s", prefix);
  if (std::strlen(prefix) >= kConstantPrefixSize) {
    std::fprintf(stderr, "ERROR: Constant prefix is too long. It must be <= %ld\n",
                 static_cast<long>(kConstantPrefixSize - 1));
    return 1;
  }
  // The old prefix is saved before it is overwritten; a refused prefix returns earlier and leaves
  // both fields alone.
  std::strcpy(state->previousConstantPrefix, state->constantPrefix);
  std::strcpy(state->constantPrefix, prefix);
  return 0;
}

const char* RxGetConstantPrefix(PackageState* state) noexcept {
  TraceInternal(state, "RxGetConstantPrefix", nullptr);
  return state->constantPrefix;
}

void RxSetRunFlags(PackageState* state, unsigned flags) noexcept {
  // Traced under the old flags, so the call that turns internal tracing on leaves no line itself.
  TraceInternal(state, "RxSetRunFlags", "%d", static_cast<int>(flags));
  state->runFlags = flags;
}

unsigned RxGetRunFlags(PackageState* state) noexcept {
  TraceInternal(state, "RxGetRunFlags", nullptr);
  return state->runFlags;
}
