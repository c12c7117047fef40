// The status stem: internal errors, database errors, row counts and the
// clearing step.
#include "status.h"

#include "interpreter.h"
#include "package.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void InScript(const std::function<void(PackageState*)>& body) {
  PackageState* state = FreshState();
  InitPackage(state);
  RunScript("call UNITBODY", [&] { body(state); });
}

std::string Stem() {
  return ScriptVariable("LITECA.SQLCODE") + "|" + ScriptVariable("LITECA.SQLERRM") + "|" +
         ScriptVariable("LITECA.SQLSTATE") + "|" + ScriptVariable("LITECA.SQLTEXT") + "|" +
         ScriptVariable("LITECA.ROWCOUNT") + "|" + ScriptVariable("LITECA.INTCODE") + "|" +
         ScriptVariable("LITECA.INTERRM");
}

}  // namespace

TEST(StatusStem, InternalErrorMessages) {
  InScript([](PackageState* state) {
    EXPECT_EQ(SetIntError(state, "unit/source", 12, errors::kIdentifierTooLong, 255), -6);
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-06: identifier is too long; max length is 255");
    EXPECT_EQ(ScriptVariable("LITECA.INTCODE"), "-6");
    EXPECT_EQ(Data(state).internalError, -6);
    SetIntError(state, "unit/source", 12, errors::kUnknownVariable, "X");
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-11: unknown variable \"X\".");
    for (unsigned flags : {8u, 26u}) {  // not exactly 10
      state->runFlags = flags;
      SetIntError(state, "unit/source", 12, errors::kNoConnections);
      EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-22: no connections open.") << flags;
    }
    state->runFlags = 10;
    testing::internal::CaptureStderr();  // flags 10 trace the calls
    SetIntError(state, "unit/source", 12, errors::kNoConnections);
    testing::internal::GetCapturedStderr();
    state->runFlags = 0;
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-22: no connections open. [unit/source:12]");
  });
}

TEST(StatusStem, DatabaseErrorThenSuccess) {
  InScript([](PackageState* state) {
    ClearErrors(state);  // the first call writes everything
    EXPECT_EQ(Stem(), "0||||0|0|");
    SetRowCount(state, 5);
    SetSQLCA(state, -1, "ZZZZZ", "no such table: t", "select * from t");
    EXPECT_EQ(Stem(), "-1|no such table: t|ZZZZZ|select * from t|5|-1|DABREL-1: Database Error");
    EXPECT_EQ(Data(state).internalError, 0);  // the database error is not an internal one
    ClearErrors(state);
    EXPECT_EQ(Stem(), "0||||0|-1|DABREL-1: Database Error");  // until an internal error comes and goes
    SetIntError(state, "unit/source", 1, errors::kNoCurrentConnection);
    ClearErrors(state);
    EXPECT_EQ(Stem(), "0||||0|0|");
    SetSQLCA(state, 0, "", "a warning", "");
    EXPECT_EQ(ScriptVariable("LITECA.INTCODE"), "-1");
  });
}

TEST(StatusStem, RowCountWrittenWhenItChanges) {
  InScript([](PackageState* state) {
    SetRowCount(state, 3);
    EXPECT_EQ(ScriptVariable("LITECA.ROWCOUNT"), "3");
    SetScriptVariable("LITECA.ROWCOUNT", "untouched");
    SetRowCount(state, 3);
    EXPECT_EQ(ScriptVariable("LITECA.ROWCOUNT"), "untouched");
    SetRowCount(state, 4294967295u);
    EXPECT_EQ(ScriptVariable("LITECA.ROWCOUNT"), "4294967295");
    ClearDBError(state);
    EXPECT_EQ(ScriptVariable("LITECA.ROWCOUNT"), "0");
  });
}

TEST(StatusStem, ReturnIntError) {
  InScript([](PackageState* state) {
    char buffer[RXAUTOBUFLEN];
    RXSTRING result{sizeof buffer, buffer};
    EXPECT_EQ(ReturnIntError(state, &result, errors::kConnectionNotOpen, "C1"), 0);
    EXPECT_EQ(std::string(result.strptr, result.strlength), "-21");
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-21: connection \"C1\" is not open.");
  });
}
