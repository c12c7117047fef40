// The handler frame: memory running out in a handler, or any other exception,
// never crosses into the interpreter; memory gives -10 with the message the
// call chose for the step it was in.
#include "frame.h"

#include "interpreter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

struct Case {
  const char* what;
  void (*work)(const SqlCall& call);
  APIRET status;        // the routine status to the interpreter
  const char* result;   // the function's value when status is 0
  const char* message;  // INTERRM afterwards
};

const Case kCases[] = {
    {"memory runs out", [](const SqlCall&) { throw std::bad_alloc(); }, 0, "-10", "DABREL-10: out of memory"},
    {"memory runs out in a step with its own message",
     [](const SqlCall& call) {
       call.outOfMemory = &errors::kOutOfMemoryRegistry;
       throw std::bad_alloc();
     },
     0, "-10", "DABREL-10: out of memory."},
    {"another exception", [](const SqlCall&) { throw std::runtime_error("x"); }, 1, "", ""},
    {"the work returns", [](const SqlCall& call) { call.Number(7); }, 0, "7", ""},
};

}  // namespace

TEST(HandlerFrame, ExceptionsStayInside) {
  PackageState* state = FreshState();
  ASSERT_EQ(InitPackage(state), 0);
  RunScript("call UNITBODY", [&] {
    for (const Case& c : kCases) {
      char buffer[RXAUTOBUFLEN];
      RXSTRING result{sizeof buffer, buffer};
      result.strlength = 0;
      const APIRET status = RunSqlFunction("LITEUNIT", 0, nullptr, &result, {}, [&c](const SqlCall& call) -> APIRET {
        c.work(call);
        return 0;
      });
      EXPECT_EQ(status, c.status) << c.what;
      if (status == 0) {
        EXPECT_EQ(std::string(result.strptr, result.strlength), c.result) << c.what;
      }
      EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), c.message) << c.what;
    }
  });
}
