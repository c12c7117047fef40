// Registering a function table, and the "dabrel" subcommand environment.
#include "rxpack/registration.h"

#include "interpreter.h"
#include "rxpack/trace.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

APIRET APIENTRY Nothing(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING result) {
  result->strlength = 0;
  return 0;
}

// A row of nulls ends a table, so this one holds no functions at all.
const PackageFunction kEmpty[] = {{nullptr, nullptr, nullptr, 0}};
const PackageFunction kTable[] = {
    {"UNITREGONE", Nothing, "UnitRegOne", 1},
    {"UNITREGTWO", Nothing, "UnitRegTwo", 0},
    {nullptr, nullptr, nullptr, 0},
};

}  // namespace

TEST(Registration, EmptyTable) {
  PackageState* state = FreshState();
  EXPECT_EQ(RegisterRxFunctions(state, kEmpty, "dabrel"), 0);
}

TEST(Registration, TwiceAndDeregistered) {
  PackageState* state = FreshState();
  TraceCapture trace(state);
  state->runFlags = kRunTraceCalls;
  EXPECT_EQ(RegisterRxFunctions(state, kTable, "dabrel"), 0);
  EXPECT_EQ(trace.Take(), "");  // -v alone shows nothing
  EXPECT_EQ(QueryRxFunction(state, "UNITREGTWO"), 1);
  state->runFlags = kRunTraceInternal;
  // Both names are still registered from the first call, so the interpreter answers 10
  // (RXFUNC_DEFINED) for each. That is traced but does not count as a failure: the call returns 0.
  EXPECT_EQ(RegisterRxFunctions(state, kTable, "dabrel"), 0);
  // The source line shown is only a stable number.
  EXPECT_EQ(std::regex_replace(trace.Take(), std::regex("rxpack-[0-9]+"), "rxpack-L"),
            ">>>> Call RegisterRxFunctions() from thread N\n"
            ">>>> Call RegisterRxFunctions(common/rxpack-L: Registered (EXE) UNITREGONE with rc = 10) from thread N\n"
            ">>>> Call RegisterRxFunctions(common/rxpack-L: Registered (EXE) UNITREGTWO with rc = 10) from thread N\n");
  state->runFlags = 0;
  // The deregistration messages go to standard error even with the run flags cleared, not to the
  // trace stream, so TraceCapture would miss them.
  testing::internal::CaptureStderr();
  EXPECT_EQ(DeregisterRxFunctions(state, kTable, 1), 0);
  // The second pass finds nothing registered: each row reports 30 (RXFUNC_NOTREG), yet the call
  // still returns 0.
  EXPECT_EQ(DeregisterRxFunctions(state, kTable, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Deregistering...UNITREGONE - 0\nDeregistering...UNITREGTWO - 0\n"
            "Deregistering...UNITREGONE - 30\nDeregistering...UNITREGTWO - 30\n");
  EXPECT_EQ(QueryRxFunction(state, "UNITREGTWO"), 0);
}

TEST(Registration, InitExit) {
  PackageState* state = FreshState();
  TraceCapture trace(state);
  state->runFlags = kRunTraceInternal;
  // The null handler address is printed as a plain 0, which Normalised leaves alone.
  EXPECT_EQ(RegisterRxInit(state, nullptr, "unitINIT"), 0);
  EXPECT_EQ(trace.Take(),
            ">>>> Call RegisterRxInit(Name: unitINIT Addr: 0) from thread N\n"
            ">>>> Call RegisterRxInit(returning 0) from thread N\n");
}

TEST(SubcommandEnvironment, ExitCodeBecomesRc) {
  PackageState* state = FreshState();
  ReleasePackageData(state);  // leave the allocation list empty
  struct Case {
    std::string command;
    std::string rc;
  };
  // A command ended by a signal reports 128 plus the signal number: the shell kills itself with
  // SIGTERM, 15, which gives 143.
  const Case cases[] = {{"exit 3", "3"}, {"true", "0"}, {"kill -TERM $$", "143"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string command = c.command;
    RXSTRING text{static_cast<ULONG>(command.size()), command.data()};
    char buffer[RXAUTOBUFLEN];
    RXSTRING result{sizeof buffer, buffer};
    // Starts at a value the handler would not set, so the check below proves that it writes the
    // flags.
    USHORT flags = 99;
    // The handler itself returns 0 even when the command fails; the command's exit code travels
    // only as text in the result.
    EXPECT_EQ(SystemCommandHandler(&text, &flags, &result), 0u);
    EXPECT_EQ(flags, RXSUBCOM_OK);
    EXPECT_EQ(std::string(result.strptr, result.strlength), c.rc);
  }
  EXPECT_EQ(*state->allocations, nullptr);  // the command's copy went back
}
