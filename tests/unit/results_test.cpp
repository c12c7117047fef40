// The return routines and their trace lines.
#include "rxpack/results.h"

#include "interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

class ReturnRoutines : public testing::Test {
 protected:
  void SetUp() override {
    state = FreshState();
    // The name that the "++ Exit" trace lines show.
    std::strcpy(state->functionName, "LITETEST");
  }
  // Stands in for the buffer of RXAUTOBUFLEN bytes that the interpreter hands to an external
  // function.
  char buffer[RXAUTOBUFLEN];
  RXSTRING result{sizeof buffer, buffer};
  PackageState* state = nullptr;

  std::string Text() const { return std::string(result.strptr, result.strlength); }
};

TEST_F(ReturnRoutines, NumbersAndTheirTraceLines) {
  TraceCapture trace(state);
  state->runFlags = kRunTraceCalls | kRunTraceInternal;
  RxReturnNumber(state, &result, -5);
  EXPECT_EQ(Text(), "-5");
  EXPECT_EQ(trace.Take(), ">>>> Call RxReturnNumber(PTR,-5) from thread N\n++ Exit LITETEST with value \"-5\"\n");
  // 2^32 - 1, which would come out as -1 if it were treated as a signed 32-bit number.
  RxReturnUnsignedNumber(state, &result, 4294967295UL);
  EXPECT_EQ(Text(), "4294967295");
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnUnsignedNumber(PTR,4294967295) from thread N\n"
            "++ Exit LITETEST with value \"4294967295\"\n");
  // 2^40, too large for any 32-bit conversion on the way.
  RxReturnLongLong(state, &result, 1LL << 40);
  EXPECT_EQ(Text(), "1099511627776");
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnLongLong(PTR,1099511627776) from thread N\n"
            "++ Exit LITETEST with value \"1099511627776\"\n");
  RxReturnDouble(state, &result, 1.5);
  EXPECT_EQ(Text(), "1.500000");
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnDouble(PTR,1.500000) from thread N\n++ Exit LITETEST with value \"1.500000\"\n");
  state->runFlags = 0;
  RxReturnNumber(state, &result, 7);
  EXPECT_EQ(trace.Take(), "");
}

TEST_F(ReturnRoutines, Pointers) {
  // A null pointer becomes the empty string, not "0"; other pointers become the decimal value of
  // their address.
  RxReturnPointer(state, &result, nullptr);
  EXPECT_EQ(result.strlength, 0u);
  EXPECT_EQ(result.strptr[0], '\0');
  int target = 0;
  RxReturnPointer(state, &result, &target);
  EXPECT_EQ(Text(), std::to_string(reinterpret_cast<long>(&target)));
}

TEST_F(ReturnRoutines, LongStringsGetTheirOwnBuffer) {
  // A text of exactly RXAUTOBUFLEN characters still fits, because strlength carries the length and
  // no terminator has to be stored. One character more needs a buffer of its own.
  const std::string fits(RXAUTOBUFLEN, 'a');
  EXPECT_EQ(RxReturnStringCopy(state, &result, fits.c_str()), 0);
  EXPECT_EQ(result.strptr, buffer);
  EXPECT_EQ(Text(), fits);

  const std::string longer(RXAUTOBUFLEN + 1, 'b');
  EXPECT_EQ(RxReturnStringCopy(state, &result, longer.c_str()), 0);
  EXPECT_NE(result.strptr, buffer);
  EXPECT_EQ(Text(), longer);
  RexxFreeMemory(result.strptr);
  // The old pointer has just been freed, so the result must point at the fixture's buffer again
  // before the next routine looks at it.
  result = {sizeof buffer, buffer};

  RxReturnDouble(state, &result, 1e300);
  EXPECT_NE(result.strptr, buffer);
  EXPECT_EQ(Text().size(), 301u + 7u);  // 301 digits, the point and six decimals
  RexxFreeMemory(result.strptr);
}

TEST_F(ReturnRoutines, StringAndFree) {
  TraceCapture trace(state);
  state->runFlags = kRunTraceCalls | kRunTraceInternal;
  // Allocations are kept in a list. If its head is the same after the call, the six bytes taken
  // below, five letters and the NUL, have left it.
  void* const headBefore = *state->allocations;
  auto* text = static_cast<char*>(state->allocate(state, 6));
  std::strcpy(text, "hello");
  EXPECT_EQ(RxReturnStringAndFree(state, &result, text, 1), 0);
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(*state->allocations, headBefore);  // the string went back to the list
  EXPECT_EQ(trace.Take(),
            ">>>> Call RxReturnStringAndFree(PTR,\"hello\" Length: 5 Free: 1) from thread N\n"
            "++ Exit LITETEST with value \"hello\"\n");
  // Null text with nothing to free is accepted and gives an empty result.
  EXPECT_EQ(RxReturnStringAndFree(state, &result, nullptr, 0), 0);
  EXPECT_EQ(result.strlength, 0u);
}
