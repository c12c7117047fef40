// REXX variables through the variable pool of a running script, and what the
// runtime builds on them: stems read into arrays, the package's constants.
#include "rxpack/variables.h"

#include "interpreter.h"
#include "rxpack/constants.h"
#include "rxpack/stem_arrays.h"
#include "rxpack/trace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Runs body inside a script that has set a few variables first.
void InScript(const std::function<void(PackageState*)>& body) {
  PackageState* state = FreshState();
  // The variable pool answers only while a script runs, so body is called from within one. The
  // tests rely on these values. The call of value() assigns 'long' to a computed name, 1000
  // letters S followed by ".7", which the Get test reads.
  RunScript(
      "empty = ''; row.3 = 'third'; n.0 = 2; n.1 = 'one'; n.2 = 'two'; z.0 = 0;"
      "call value copies('S', 1000)'.7', 'long'; call UNITBODY",
      [&] { body(state); });
}

}  // namespace

TEST(RexxVariables, SetUppercasesTheCallersName) {
  InScript([](PackageState* state) {
    // An array and not a literal, because the call writes the upper-case name back into the
    // caller's buffer.
    char name[] = "row.1";
    EXPECT_EQ(SetRexxVariable(state, name, 5, "v1", 2), 0);
    EXPECT_STREQ(name, "ROW.1");
    EXPECT_EQ(ScriptVariable("ROW.1"), "v1");
    std::string longName = std::string(1000, 'l') + ".1";
    EXPECT_EQ(SetRexxVariable(state, longName.data(), longName.size(), "x", 1), 0);
    EXPECT_EQ(ScriptVariable(std::string(1000, 'L') + ".1"), "x");
    // A blank is not allowed in a variable name, so the pool refuses it and the result is 1.
    char bad[] = "a b";
    EXPECT_EQ(SetRexxVariable(state, bad, 3, "v", 1), 1);
  });
}

// A set that creates a variable is followed by a 1-byte fetch of it, which
// keeps large results linear; a result row's fetch rides in the same request,
// and a variable that exists gets no fetch.
TEST(RexxVariables, SetFetchesWhatItCreates) {
  InScript([](PackageState* state) {
    struct Case {
      std::string name;
      std::vector<std::string> requests;
    };
    // The cases run in order in one script, so a repeated name meets the variable its first case
    // created. A plus sign joins blocks of one request, while separate strings are separate
    // requests. A final part that is a number without a leading zero, such as the 10 in r.id.10,
    // marks a row and gets the joined fetch; 0 and 07 do not.
    const Case cases[] = {
        {"r.id.1", {"SET R.ID.1+FETCH R.ID.1"}},  // a new row
        {"r.id.1", {"SET R.ID.1+FETCH R.ID.1"}},  // a row that exists costs its fetch
        {"r.id.10", {"SET R.ID.10+FETCH R.ID.10"}},
        {"r.id.0", {"SET R.ID.0", "FETCH R.ID.0"}},  // a count is not a row
        {"r.id.0", {"SET R.ID.0"}},
        {"cur.id", {"SET CUR.ID", "FETCH CUR.ID"}},  // a cursor's first row
        {"cur.id", {"SET CUR.ID"}},                  // and every row after it
        {"n.1", {"SET N.1+FETCH N.1"}},
        {"x.07", {"SET X.07", "FETCH X.07"}},
        {"result.column.123456", {"SET RESULT.COLUMN.123456+FETCH RESULT.COLUMN.123456"}},
        {"r.id.123456789", {"SET R.ID.123456789+FETCH R.ID.123456789"}},
        {"r.column.0123", {"SET R.COLUMN.0123", "FETCH R.COLUMN.0123"}},
        {"cursor.column12", {"SET CURSOR.COLUMN12", "FETCH CURSOR.COLUMN12"}},
        {"cursor.column12", {"SET CURSOR.COLUMN12"}},
        {"123456789", {"SET 123456789", "FETCH 123456789"}},
        {"plain", {"SET PLAIN", "FETCH PLAIN"}},
        {"a b", {"SET A B"}},  // refused: nothing to fetch
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // A copy, since the call changes the name to upper case in place. The check further down
      // then looks the variable up under the changed name.
      std::string name = c.name;
      PoolRequests requests;
      int rc = SetRexxVariable(state, name.data(), name.size(), "v", 1);
      EXPECT_EQ(requests.Take(), c.requests);
      if (c.name != "a b") {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(ScriptVariable(name), "v");
      }
    }
  });
}

// The set of a name in upper case already: the caller says whether the
// variable is most likely new, and the name is neither changed nor checked.
TEST(RexxVariables, SetUppercaseFetchesWhatItCreates) {
  InScript([](PackageState* state) {
    struct Case {
      std::string name;
      bool expectNew;
      std::vector<std::string> requests;
    };
    // With expectNew the fetch is joined to the set even when the variable exists. Without it a
    // second request follows only if the set created the variable. The flag decides and not the
    // shape of the name: CUR.1 looks like a row but is handled as a single variable.
    const Case cases[] = {
        {"R.ID.1", true, {"SET R.ID.1+FETCH R.ID.1"}},
        {"R.ID.1", true, {"SET R.ID.1+FETCH R.ID.1"}},
        {"R.ID.0", false, {"SET R.ID.0", "FETCH R.ID.0"}},
        {"R.ID.0", false, {"SET R.ID.0"}},
        {"CUR.1", false, {"SET CUR.1", "FETCH CUR.1"}},  // a column named 1, fetched on its own
        {"CUR.1", false, {"SET CUR.1"}},
        {"A B", false, {"SET A B"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string name = c.name;
      PoolRequests requests;
      int rc = SetUppercaseVariable(state, name.data(), name.size(), "v", 1, c.expectNew);
      EXPECT_EQ(requests.Take(), c.requests);
      EXPECT_EQ(name, c.name);
      // The name is not checked before the set, so the invalid one does reach the pool, which
      // refuses it.
      EXPECT_EQ(rc, c.name == "A B" ? 1 : 0);
      if (rc == 0) {
        EXPECT_EQ(ScriptVariable(name), "v");
      }
    }
    // A null value of length 0 sets the variable to the empty string; it does not drop it.
    EXPECT_EQ(SetUppercaseVariable(state, "NOVALUE", 7, nullptr, 0, false), 0);
    EXPECT_EQ(ScriptVariable("NOVALUE"), "");
  });
}

// Several variables in one request of the pool: each set as if alone, a
// refused one failing the whole, and the trace lines of every set.
TEST(RexxVariables, SetSeveralInOneRequest) {
  InScript([](PackageState* state) {
    // An empty literal and a default string_view, whose data pointer is null, must both store an
    // empty value. ROW.3 held 'third' before, so its change is visible.
    const VariableToSet sets[] = {{"S.A", "1"}, {"S.B", ""}, {"ROW.3", std::string_view()}};
    PoolRequests requests;
    EXPECT_EQ(SetUppercaseVariables(state, sets), 0);
    // No fetch follows here, although S.A and S.B are new.
    EXPECT_EQ(requests.Take(), std::vector<std::string>{"SET S.A+SET S.B+SET ROW.3"});
    EXPECT_EQ(ScriptVariable("S.A") + "|" + ScriptVariable("S.B") + "|" + ScriptVariable("ROW.3"), "1||");
    const VariableToSet refused[] = {{"S.A", "2"}, {"A B", "x"}, {"S.C", "3"}};
    EXPECT_EQ(SetUppercaseVariables(state, refused), 1);
    // The refused name in the middle does not stop the chain: S.A before it and S.C after it are
    // both set, although the call returns 1. A failure therefore does not mean that nothing
    // changed.
    EXPECT_EQ(ScriptVariable("S.A") + "|" + ScriptVariable("S.C"), "2|3");
    std::vector<VariableToSet> many;
    std::vector<std::string> names;
    // Twenty sets do not fit into one chain, so they need two requests. M.19 is the last of them
    // and shows that the end of the list is not lost.
    for (int i = 0; i < 20; ++i) names.push_back("M." + std::to_string(i));
    for (const std::string& name : names) many.push_back({name, "m"});
    // Discards the requests recorded for the refused sets, so that the next count covers only the
    // twenty.
    requests.Take();
    EXPECT_EQ(SetUppercaseVariables(state, many), 0);
    EXPECT_EQ(requests.Take().size(), 2u);  // chains of 16 blocks at most
    EXPECT_EQ(ScriptVariable("M.19"), "m");

    TraceCapture trace(state);
    state->runFlags = kRunTraceVariables | kRunTraceInternal;
    const VariableToSet traced[] = {{"S.A", "4"}, {"A B", "y"}};
    SetUppercaseVariables(state, traced);
    // The lines announcing every set come first and the outcomes follow, since the outcomes are
    // known only after the shared request. The trace names SetRexxVariable, as it does for a
    // single set.
    EXPECT_EQ(trace.Take(),
              ">>>> Call SetRexxVariable(\"S.A\",3,\"4\",1) from thread N\n"
              "*DEBUG* Setting variable \"S.A\" to \"4\".\n"
              ">>>> Call SetRexxVariable(\"A B\",3,\"y\",1) from thread N\n"
              "*DEBUG* Setting variable \"A B\" to \"y\".\n"
              "*DEBUG* NOError Setting variable \"S.A\" to \"4\". OK.\n"
              "*DEBUG* Error Setting variable \"A B\" to \"y\". Invalid variable name.\n");
  });
}

TEST(RexxVariables, Get) {
  InScript([](PackageState* state) {
    RXSTRING out{};
    // An index of -1 means that the name is used as it stands. An index of 0 or more is appended
    // to the stem, so "row." with 3 reads ROW.3.
    EXPECT_EQ(GetRexxVariable(state, "nosuch", &out, -1), nullptr);
    ASSERT_EQ(GetRexxVariable(state, "empty", &out, -1), &out);
    // An empty variable differs from an unset one: the call succeeds and gives a terminated buffer
    // of length 0, where an unset variable gives nullptr.
    EXPECT_EQ(out.strlength, 0u);
    ASSERT_NE(out.strptr, nullptr);
    EXPECT_EQ(out.strptr[0], '\0');
    // A successful call hands over a block from the state's allocator, even for an empty value,
    // and the caller has to release it.
    state->release(state, out.strptr);
    ASSERT_EQ(GetRexxVariable(state, "row.", &out, 3), &out);
    EXPECT_STREQ(out.strptr, "third");
    state->release(state, out.strptr);
    // A composed name has no fixed bound.
    ASSERT_EQ(GetRexxVariable(state, (std::string(1000, 's') + ".").c_str(), &out, 7), &out);
    EXPECT_STREQ(out.strptr, "long");
    state->release(state, out.strptr);
  });
}

TEST(RexxVariables, GetNumber) {
  InScript([](PackageState* state) {
    struct Case {
      std::string text;
      std::optional<int> number;
    };
    // An optional sign and digits are all that is accepted, and the empty string counts as 0. The
    // limits of int are accepted and the values one beyond them refused. 4294967296 would become 0
    // if cut to 32 bits, so it shows that the range is really checked.
    const Case cases[] = {
        {"-12", -12},
        {"+7", 7},
        {"", 0},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"99999999999", {}},
        {"4294967296", {}},
        {"1-2", {}},
        {"abc", {}},
        {" 1", {}},
        {"1.5", {}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE("\"" + c.text + "\"");
      SetScriptVariable("NUMBER", c.text);
      // A value that no case expects, so a refused text can be seen to leave the caller's number
      // alone.
      int out = 42;
      int* got = GetRexxVariableNumber(state, "number", &out, -1);
      if (c.number) {
        EXPECT_EQ(got, &out);
        EXPECT_EQ(out, *c.number);
      } else {
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(out, 42);
      }
    }
    int out = 42;
    EXPECT_EQ(GetRexxVariableNumber(state, "nosuch", &out, -1), nullptr);
    // Index 0 is a real index and not "none": it reads N.0, which the script set to 2.
    EXPECT_EQ(GetRexxVariableNumber(state, "n.", &out, 0), &out);
    EXPECT_EQ(out, 2);
  });
}

TEST(RexxVariables, Drop) {
  InScript([](PackageState* state) {
    char name[] = "row.3";
    EXPECT_EQ(DropRexxVariable(state, name, 5), 0);
    EXPECT_EQ(ScriptVariable("ROW.3"), "<unset>");
    char missing[] = "nosuch";
    // Dropping a variable that was never set returns 1, so callers cannot take a nonzero result to
    // mean that the name was invalid.
    EXPECT_EQ(DropRexxVariable(state, missing, 6), 1);
  });
}

TEST(RexxVariables, DebugLines) {
  InScript([](PackageState* state) {
    TraceCapture trace(state);
    state->runFlags = kRunTraceVariables;
    char name[] = "x";
    SetRexxVariable(state, name, 1, "1", 1);
    char bad[] = "a b";
    SetRexxVariable(state, bad, 3, "v", 1);
    char missing[] = "nosuch";
    DropRexxVariable(state, missing, 6);
    // Longer than the trace lines hold: a set line shows the first 149 characters of the name and
    // of the value, a drop line the first 49 of the name. The variable itself keeps its full name.
    std::string longName = std::string(200, 'n');
    const std::string longValue(200, 'v');
    SetRexxVariable(state, longName.data(), longName.size(), longValue.data(), longValue.size());
    DropRexxVariable(state, longName.data(), longName.size());
    SetUppercaseVariable(state, "R.1", 3, "x", 1, true);
    // The two flags work separately. kRunTraceVariables gives the *DEBUG* lines and
    // kRunTraceInternal the ">>>> Call" line, so the second set of R.1 leaves just one line.
    state->runFlags = kRunTraceInternal;
    SetUppercaseVariable(state, "R.1", 3, "y", 1, true);
    const std::string n149(149, 'N'), v149(149, 'v'), n49(49, 'N');
    // A set reports its outcome whether it worked or not, while a drop adds a second line only
    // when it fails. The fetch that follows a set that creates a variable leaves no line.
    EXPECT_EQ(trace.Take(),
              "*DEBUG* Setting variable \"X\" to \"1\".\n"
              "*DEBUG* NOError Setting variable \"X\" to \"1\". OK.\n"
              "*DEBUG* Setting variable \"A B\" to \"v\".\n"
              "*DEBUG* Error Setting variable \"A B\" to \"v\". Invalid variable name.\n"
              "*DEBUG* Dropping variable \"NOSUCH\".\n"
              "*DEBUG* Error Dropping variable \"NOSUCH\". Unknown error with RexxVariablePool().\n"
              "*DEBUG* Setting variable \"" +
                  n149 + "\" to \"" + v149 +
                  "\".\n"
                  "*DEBUG* NOError Setting variable \"" +
                  n149 + "\" to \"" + v149 +
                  "\". OK.\n"
                  "*DEBUG* Dropping variable \"" +
                  n49 +
                  "\".\n"
                  "*DEBUG* Setting variable \"R.1\" to \"x\".\n"
                  "*DEBUG* NOError Setting variable \"R.1\" to \"x\". OK.\n"
                  ">>>> Call SetRexxVariable(\"R.1\",3,\"y\",1) from thread N\n");
  });
}

TEST(RexxVariables, Stems) {
  InScript([](PackageState* state) {
    char** strings = nullptr;
    const std::string noDot = "n", numbers = "n.", zero = "z.", missing = "nosuch.";
    // A stem has to end in a dot; without it the result is -1, even though N.0 exists.
    EXPECT_EQ(RxStemToStrings(state, {static_cast<ULONG>(noDot.size()), const_cast<char*>(noDot.data())}, &strings),
              -1);
    // A count of 0 is a success with no array, so strings is null and there is nothing to free.
    // The missing stem below has no count at all and gives -1.
    EXPECT_EQ(RxStemToStrings(state, {static_cast<ULONG>(zero.size()), const_cast<char*>(zero.data())}, &strings), 0);
    EXPECT_EQ(strings, nullptr);
    EXPECT_EQ(RxStemToStrings(state, {static_cast<ULONG>(missing.size()), const_cast<char*>(missing.data())}, &strings),
              -1);
    ASSERT_EQ(RxStemToStrings(state, {static_cast<ULONG>(numbers.size()), const_cast<char*>(numbers.data())}, &strings),
              2);
    EXPECT_STREQ(strings[0], "one");
    EXPECT_STREQ(strings[1], "two");
    // The array and its strings came from the state, so they go back through it.
    RxFreeStrings(state, strings);
    int* values = nullptr;
    // The count of 2 is readable, but 'one' is not a number, and a single bad element fails the
    // whole stem.
    EXPECT_EQ(RxStemToNumbers(state, {static_cast<ULONG>(numbers.size()), const_cast<char*>(numbers.data())}, &values),
              -1);
  });
}

TEST(RexxVariables, PackageConstants) {
  InScript([](PackageState* state) {
    // The second field of a row selects which later field holds the value: 0 the integer, 1 the
    // text, 2 the floating-point number, 3 the character. The row with a null name ends the table
    // and must come last.
    const RxPackageConstant table[] = {
        {"COUNT", 0, -3, nullptr, 0, 0}, {"NAME", 1, 0, "text", 0, 0},   {"RATE", 2, 0, nullptr, 0.5, 0},
        {"MARK", 3, 0, nullptr, 0, 'x'}, {nullptr, 0, 0, nullptr, 0, 0},
    };
    EXPECT_EQ(SetPackageConstants(state, table, "db", 0), 0);
    // The prefix stands before both parts of the name and the stem is put in upper case, so "db"
    // and COUNT give !DB.!COUNT. The rate 0.5 is written with six decimals.
    EXPECT_EQ(ScriptVariable("!DB.!COUNT") + "|" + ScriptVariable("!DB.!NAME") + "|" + ScriptVariable("!DB.!RATE") +
                  "|" + ScriptVariable("!DB.!MARK"),
              "-3|text|0.500000|x");
    // The prefix must change before the constants are set again: the new names are built from "#",
    // and "!" is then the remembered previous prefix, under which the old names are found.
    EXPECT_EQ(RxSetConstantPrefix(state, "#"), 0);
    EXPECT_EQ(SetPackageConstants(state, table, "db", 1), 0);  // the names under "!" go
    EXPECT_EQ(ScriptVariable("!DB.!COUNT"), "<unset>");
    EXPECT_EQ(ScriptVariable("#DB.#COUNT"), "-3");
  });
}
