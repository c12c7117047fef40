// The status stem: internal errors, database errors, row counts, the
// clearing step, and the write that ends every call.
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

// One call as the handler frame makes it: the clearing step, the work, the
// write at the end.
void Call(
    PackageState* state, const std::function<void()>& work = [] {}) {
  ClearErrors(state);
  work();
  EndStatus(state);
}

}  // namespace

TEST(StatusStem, InternalErrorMessages) {
  InScript([](PackageState* state) {
    EXPECT_EQ(SetIntError(state, "unit/source", 12, errors::kIdentifierTooLong, 255), -6);
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-06: identifier is too long; max length is 255");
    EXPECT_EQ(ScriptVariable("LITECA.INTCODE"), "-6");
    EXPECT_EQ(Data(state).status.internalError, -6);
    SetIntError(state, "unit/source", 12, errors::kUnknownVariable, "X");
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-11: unknown variable \"X\".");
    for (unsigned flags : {8u, 26u}) {  // not exactly 10
      state->runFlags = flags;
      SetIntError(state, "unit/source", 12, errors::kNoConnections);
      WriteStatus(state);
      EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-22: no connections open.") << flags;
    }
    state->runFlags = 10;
    testing::internal::CaptureStderr();  // flags 10 trace the calls
    SetIntError(state, "unit/source", 12, errors::kNoConnections);
    testing::internal::GetCapturedStderr();
    state->runFlags = 0;
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-22: no connections open. [unit/source:12]");
  });
}

TEST(StatusStem, DatabaseErrorThenSuccess) {
  InScript([](PackageState* state) {
    Call(state);  // the first call writes everything
    EXPECT_EQ(Stem(), "0||||0|0|");
    Call(state, [state] {
      SetRowCount(state, 5);
      SetSQLCA(state, -1, "ZZZZZ", "no such table: t", "select * from t");
    });
    EXPECT_EQ(Stem(), "-1|no such table: t|ZZZZZ|select * from t|5|-1|DABREL-1: Database Error");
    EXPECT_EQ(Data(state).status.internalError, 0);  // the database error is not an internal one
    Call(state);
    EXPECT_EQ(Stem(), "0||||0|-1|DABREL-1: Database Error");  // until an internal error comes and goes
    Call(state, [state] { SetIntError(state, "unit/source", 1, errors::kNoCurrentConnection); });
    Call(state);
    EXPECT_EQ(Stem(), "0||||0|0|");
    Call(state, [state] { SetSQLCA(state, 0, "", "a warning", ""); });
    EXPECT_EQ(ScriptVariable("LITECA.INTCODE"), "-1");
  });
}

// Every call writes SQLCODE and ROWCOUNT, in one request of the variable
// pool, whatever it wrote before; what the call did not change is not sent,
// except after a failure, which sends every variable.
TEST(StatusStem, EveryCallWritesItsCodeAndCount) {
  InScript([](PackageState* state) {
    Call(state);
    for (const char* variable : {"SQLCODE", "ROWCOUNT", "SQLERRM", "INTCODE"})
      SetScriptVariable(std::string("LITECA.") + variable, "untouched");
    PoolRequests requests;
    Call(state, [state] { SetRowCount(state, 3); });
    EXPECT_EQ(requests.Take(), std::vector<std::string>{"SET LITECA.SQLCODE+SET LITECA.ROWCOUNT"});
    EXPECT_EQ(Stem(), "0|untouched|||3|untouched|");
    SetScriptVariable("LITECA.ROWCOUNT", "untouched");
    Call(state, [state] { SetRowCount(state, 3); });
    EXPECT_EQ(ScriptVariable("LITECA.ROWCOUNT"), "3");
    Call(state);
    EXPECT_EQ(ScriptVariable("LITECA.ROWCOUNT"), "0");  // a call that counts nothing counts 0
    Call(state, [state] { SetRowCount(state, 18446744073709551615u); });
    EXPECT_EQ(ScriptVariable("LITECA.ROWCOUNT"), "18446744073709551615");
    requests.Take();

    Call(state, [state] { SetIntError(state, "unit/source", 1, errors::kNoConnections); });
    EXPECT_EQ(requests.Take(), std::vector<std::string>{
                                   "SET LITECA.SQLCODE+SET LITECA.SQLERRM+SET LITECA.SQLSTATE+SET LITECA.SQLTEXT+"
                                   "SET LITECA.ROWCOUNT+SET LITECA.INTCODE+SET LITECA.INTERRM+SET LITECA.NATIVECODE+"
                                   "SET LITECA.SQLDETAIL+SET LITECA.SQLHINT"});
    EXPECT_EQ(Stem(), "0||||0|-22|DABREL-22: no connections open.");
    requests.Take();
    Call(state);  // clears the internal error: INTCODE and INTERRM go with the code and count
    EXPECT_EQ(requests.Take(),
              std::vector<std::string>{"SET LITECA.SQLCODE+SET LITECA.ROWCOUNT+SET LITECA.INTCODE+SET LITECA.INTERRM"});
    Call(state, [state] { SetStatusText(state, StatusVariable::kSqlText, "select 1"); });
    EXPECT_EQ(requests.Take(), std::vector<std::string>{"SET LITECA.SQLCODE+SET LITECA.SQLTEXT+SET LITECA.ROWCOUNT"});
    EXPECT_EQ(ScriptVariable("LITECA.SQLTEXT"), "select 1");
  });
}

// A call that the frame does not open (no clearing step) writes nothing.
TEST(StatusStem, OnlyAnOpenCallWrites) {
  InScript([](PackageState* state) {
    Call(state);
    SetScriptVariable("LITECA.SQLCODE", "untouched");
    PoolRequests requests;
    EndStatus(state);
    EXPECT_TRUE(requests.Take().empty());
    EXPECT_EQ(ScriptVariable("LITECA.SQLCODE"), "untouched");
  });
}

TEST(StatusStem, ReturnIntError) {
  InScript([](PackageState* state) {
    char buffer[RXAUTOBUFLEN];
    RXSTRING result{sizeof buffer, buffer};
    EXPECT_EQ(ReturnIntError(state, &result, errors::kConnectionNotOpen, "C1"), 0);
    EXPECT_EQ(std::string(result.strptr, result.strlength), "-21");
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-21: connection \"C1\" is not open.");
  });
}
