// The test fixture itself: a body runs inside a script and sees its variables.
#include "interpreter.h"

#include <gtest/gtest.h>

TEST(Interpreter, BodyRunsInsideTheScript) {
  FreshState();
  std::string seen;
  short rc = -1;
  long started = RunScript("x = 'abc'; call UNITBODY; exit y", [&] {
    seen = ScriptVariable("X");
    SetScriptVariable("Y", "7");
  }, &rc);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(seen, "abc");
  EXPECT_EQ(rc, 7);
}
