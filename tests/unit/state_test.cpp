// The per-thread state, the allocation list, start-up and termination.
#include "rxpack/state.h"

#include "interpreter.h"
#include "package.h"
#include "rxpack/trace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// The two links in front of every block from the list allocator.
void*& Previous(void* block) { return static_cast<void**>(block)[-2]; }
// Returns a reference, so a test can overwrite a link as well as read it. The links hold the
// address of a neighbour's link pair, not the pointer that allocate returned, which is why the
// tests compare them with a block pointer less 2.
void*& Next(void* block) { return static_cast<void**>(block)[-1]; }
// The list head also points at a link pair. Adding two pointer sizes steps over it, so the result
// compares directly with what allocate returned; an empty list gives nullptr.
void* Head(PackageState* state) { return *state->allocations ? static_cast<void**>(*state->allocations) + 2 : nullptr; }

int Fails3(PackageState*) { return 3; }

}  // namespace

TEST(PackageState, OnePerThread) {
  PackageState* state = FreshState();
  EXPECT_EQ(CreateThreadPackageState(kPackageDataType), state);
  EXPECT_EQ(GetThreadPackageState(), state);
  EXPECT_NE(state->packageData, nullptr);
  // Both pointers start out non-null, so finding nullptr in them later proves that the other
  // thread stored it. They are read only after join, when that thread can no longer write them.
  PackageState* first = state;
  PackageState* second = state;
  std::thread other([&] {  // asking does not create one
    first = GetThreadPackageState();
    second = GetThreadPackageState();
  });
  other.join();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(GetThreadPackageState(), state);
}

TEST(PackageState, Destroy) {
  PackageState* state = FreshState();
  // The block is left unreleased on purpose, so that the state is destroyed while its allocation
  // list is not empty.
  state->allocate(state, 10);
  EXPECT_EQ(DestroyThreadPackageState(), 1);
  EXPECT_EQ(GetThreadPackageState(), nullptr);
  // With no state left on this thread the call returns 0. The local pointer must not be used after
  // the first destroy.
  EXPECT_EQ(DestroyThreadPackageState(), 0);
}

TEST(AllocationList, NewestFirstAndUnlinking) {
  PackageState* state = FreshState();
  void* a = state->allocate(state, 8);
  void* b = state->allocate(state, 8);
  void* c = state->allocate(state, 8);
  EXPECT_EQ(Head(state), c);
  // The list runs c, b, a, so the next link of c holds the address of b's pair and the previous
  // link of b that of c's.
  EXPECT_EQ(Next(c), static_cast<void**>(b) - 2);
  EXPECT_EQ(Previous(b), static_cast<void**>(c) - 2);

  state->release(state, b);  // the middle
  EXPECT_EQ(Head(state), c);
  EXPECT_EQ(Next(c), static_cast<void**>(a) - 2);
  EXPECT_EQ(Previous(a), static_cast<void**>(c) - 2);
  state->release(state, c);  // the head
  EXPECT_EQ(Head(state), a);
  EXPECT_EQ(Previous(a), nullptr);
  // Releasing null is accepted while the list holds a block, and a can still be released
  // afterwards.
  state->release(state, nullptr);
  state->release(state, a);
}

TEST(AllocationList, PointerWhoseNeighboursDoNotPointBack) {
  PackageState* state = FreshState();
  void* a = state->allocate(state, 8);
  void* b = state->allocate(state, 8);
  void* c = state->allocate(state, 8);
  void* const head = *state->allocations;
  // Kept so that the link can be put back: b can leave the list only when both of its neighbours
  // name it.
  void* const savedNext = Next(b);
  Next(b) = static_cast<void**>(c) - 2;  // c does not name b as its previous
  state->release(state, b);
  // The refused release must leave everything as it was: the head, the links of both neighbours
  // and even the altered link in b.
  EXPECT_EQ(*state->allocations, head);
  EXPECT_EQ(Next(c), static_cast<void**>(b) - 2);
  EXPECT_EQ(Previous(a), static_cast<void**>(b) - 2);
  EXPECT_EQ(Next(b), static_cast<void**>(c) - 2);
  // Put back before the other link is altered, so that each release meets exactly one wrong link.
  Next(b) = savedNext;
  void* const savedPrevious = Previous(b);
  Previous(b) = static_cast<void**>(a) - 2;  // a's next is not b either
  state->release(state, b);
  EXPECT_EQ(Next(c), static_cast<void**>(b) - 2);
  Previous(b) = savedPrevious;
  // With both links restored the same pointer is released normally, and c is joined to a. The two
  // refusals had therefore left the block usable.
  state->release(state, b);
  EXPECT_EQ(Next(c), static_cast<void**>(a) - 2);
}

TEST(ConstantPrefix, TenCharactersAtMost) {
  PackageState* state = FreshState();
  EXPECT_EQ(RxSetConstantPrefix(state, "0123456789"), 0);
  EXPECT_STREQ(RxGetConstantPrefix(state), "0123456789");
  EXPECT_STREQ(state->previousConstantPrefix, "!");
  testing::internal::CaptureStderr();
  // Eleven characters are one too many. The call returns 1 and changes neither the prefix nor the
  // remembered one, so the next accepted prefix still moves "0123456789" into
  // previousConstantPrefix.
  EXPECT_EQ(RxSetConstantPrefix(state, "0123456789a"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Constant prefix is too long. It must be <= 10\n");
  EXPECT_STREQ(state->constantPrefix, "0123456789");
  EXPECT_STREQ(state->previousConstantPrefix, "!");
  EXPECT_EQ(RxSetConstantPrefix(state, "#"), 0);
  EXPECT_STREQ(state->previousConstantPrefix, "0123456789");
}

TEST(RunFlags, SetAndGet) {
  PackageState* state = FreshState();
  TraceCapture trace(state);
  state->runFlags = kRunTraceInternal;
  // The old and the new flags both contain kRunTraceInternal, so the setter and the getter are
  // both traced.
  RxSetRunFlags(state, kRunTraceInternal | 8);
  EXPECT_EQ(RxGetRunFlags(state), 12u);
  EXPECT_EQ(trace.Take(), ">>>> Call RxSetRunFlags(12) from thread N\n>>>> Call RxGetRunFlags() from thread N\n");
}

TEST(StartRxPackage, DebugEnvironmentIsOredIntoTheFlags) {
  struct Case {
    const char* value;  // nullptr: not set
    unsigned flagsBefore, flagsAfter;
  };
  // Leading digits count and the rest is ignored: "6" turns 1 into 7, and "12x" gives 12. Negative
  // values and values above 2147483647 add nothing. 4294967297 would be 1 if cut to 32 bits and
  // would turn 2 into 3, but the flags stay 2.
  const Case cases[] = {{nullptr, 1, 1},
                        {"6", 1, 7},
                        {"abc", 1, 1},
                        {"12x", 0, 12},
                        {"", 2, 2},
                        {"-4", 2, 2},
                        {"2147483647", 0, 2147483647},
                        {"2147483648", 1, 1},
                        {"4294967297", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    PackageState* state = FreshState();
    // The environment belongs to the whole process, so each case must set or remove the variable
    // itself, or it would see the value of the case before.
    if (c.value)
      setenv("DABREL_DEBUG", c.value, 1);
    else
      unsetenv("DABREL_DEBUG");
    state->runFlags = c.flagsBefore;
    int rc = 99;
    testing::internal::CaptureStderr();  // the flags may switch tracing on
    EXPECT_EQ(StartRxPackage(state, nullptr, &rc), state);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(state->runFlags, c.flagsAfter);
    EXPECT_EQ(rc, 99);  // no initialiser, no code
  }
  unsetenv("DABREL_DEBUG");
}

TEST(StartRxPackage, TracesAndRunsTheInitialiser) {
  PackageState* state = FreshState();
  state->runFlags = kRunTraceInternal;
  testing::internal::CaptureStderr();
  int rc = 0;
  // The initialiser's result comes back through rc and does not mark the state as terminated.
  StartRxPackage(state, Fails3, &rc);
  EXPECT_EQ(Normalised(testing::internal::GetCapturedStderr()),
            ">>>> Call RxSetTraceFile(stderr) from thread N\n>>>> Call RxSetConstantPrefix(!) from thread N\n");
  EXPECT_EQ(rc, 3);
  EXPECT_EQ(state->terminated, 0);
  EXPECT_STREQ(state->constantPrefix, "!");
}

TEST(TermRxPackage, OnceOnly) {
  PackageState* state = FreshState();  // tracing to standard error, which termination keeps open
  state->runFlags = kRunTraceCalls | kRunTraceInternal;
  testing::internal::CaptureStderr();
  EXPECT_EQ(TermRxPackage(state, nullptr, nullptr, "dabrel", 0), 0);
  EXPECT_EQ(
      Normalised(testing::internal::GetCapturedStderr()),
      ">>>> Call TermRxPackage(\"dabrel\",0) from thread N\n++\n++ Exiting TermRxPackage() with 0 from thread N\n");
  EXPECT_EQ(state->terminated, 1);
  testing::internal::CaptureStderr();
  // Fails3 would make the result 3, as the next test shows. Getting 0 and no output means that a
  // terminated state neither runs the terminator nor traces the call.
  EXPECT_EQ(TermRxPackage(state, Fails3, nullptr, "dabrel", 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TermRxPackage(nullptr, Fails3, nullptr, "dabrel", 0), 0);
}

TEST(TermRxPackage, FailingTerminatorLeavesThePackageStarted) {
  const auto file = std::filesystem::temp_directory_path() / ("term_test." + std::to_string(getpid()) + ".log");
  PackageState* state = FreshState();
  RxSetTraceFile(state, file.c_str());
  FILE* const stream = state->traceStream;
  ASSERT_NE(stream, nullptr);
  // Without kRunTraceInternal the ">>>> Call" line is not written, so the file holds just the exit
  // lines and the line the test adds.
  state->runFlags = kRunTraceCalls;
  EXPECT_EQ(TermRxPackage(state, Fails3, nullptr, "dabrel", 0), 3);
  EXPECT_EQ(state->terminated, 0);
  EXPECT_EQ(state->traceStream, stream);
  // Writing through the saved pointer shows that the stream is still open, and the line must land
  // between the two exit lines in the file.
  EXPECT_GE(std::fputs("still open\n", stream), 0);

  EXPECT_EQ(TermRxPackage(state, nullptr, nullptr, "dabrel", 0), 0);  // tried again
  EXPECT_EQ(state->terminated, 1);
  EXPECT_EQ(state->traceStream, nullptr);  // the file was closed
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Normalised(text),
            "++\n++ Exiting TermRxPackage() with 3 from thread N\nstill open\n"
            "++\n++ Exiting TermRxPackage() with 0 from thread N\n");
  std::filesystem::remove(file);
}

TEST(TermRxPackage, StandardErrorStaysOpen) {
  PackageState* state = FreshState();
  RxSetTraceFile(state, "stderr");
  EXPECT_EQ(TermRxPackage(state, nullptr, nullptr, "dabrel", 0), 0);
  EXPECT_EQ(state->traceStream, stderr);
  // F_GETFD fails with -1 on a closed descriptor, so this tests the descriptor itself and not only
  // the stored pointer.
  EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD), -1);
}
