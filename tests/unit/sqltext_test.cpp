// Saving statement texts, telling queries from other statements, and quoting names.
#include "sqltext.h"

#include "interpreter.h"
#include "rxpack/trace.h"
#include "status.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

TEST(SaveSqlStatement, BufferGrowsOnlyWhenNeeded) {
  PackageState* state = FreshState();
  // The saved text is also published as LITECA.SQLTEXT, which needs a running script to hold it.
  RunScript("call UNITBODY", [&] {
    SavedText saved;
    SaveSqlStatement(state, saved, "0123456789", 10);
    // Remembered to show later that the buffer was reused and not allocated anew.
    const char* buffer = saved.text.get();
    // The capacity counts the terminating NUL: 10 characters need 11 bytes.
    EXPECT_EQ(saved.capacity, 11);
    WriteStatus(state);  // as the call ends
    EXPECT_EQ(ScriptVariable("LITECA.SQLTEXT"), "0123456789");
    SaveSqlStatement(state, saved, "abc", 3);
    EXPECT_EQ(saved.text.get(), buffer);
    EXPECT_EQ(saved.length, 3);
    EXPECT_EQ(saved.capacity, 11);
    EXPECT_STREQ(saved.text.get(), "abc");
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.SQLTEXT"), "abc");
    // Ten characters need exactly the 11 bytes there are, so the limit itself does not make the
    // buffer grow.
    SaveSqlStatement(state, saved, "9876543210", 10);
    EXPECT_EQ(saved.text.get(), buffer);
    EXPECT_EQ(saved.capacity, 11);

    // Eleven characters need 12 bytes, one more than there are, so the buffer grows to just that
    // size. The remembered pointer may be stale from here on and is not used again.
    SaveSqlStatement(state, saved, "0123456789A", 11);
    EXPECT_EQ(saved.capacity, 12);
    EXPECT_EQ(saved.view(), "0123456789A");

    // A null text of length 0 empties the saved text but keeps its buffer.
    SaveSqlStatement(state, saved, nullptr, 0);
    EXPECT_EQ(saved.length, 0);
    EXPECT_EQ(saved.capacity, 12);
    EXPECT_STREQ(saved.text.get(), "");
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.SQLTEXT"), "");

    SavedText fresh;
    // With no buffer yet, even an empty text gets one byte for its terminator, so the text can be
    // read as a C string.
    SaveSqlStatement(state, fresh, nullptr, 0);
    EXPECT_EQ(fresh.capacity, 1);
    EXPECT_STREQ(fresh.text.get(), "");
  });
}

TEST(SaveSqlStatement, TraceLines) {
  PackageState* state = FreshState();
  RunScript("call UNITBODY", [&] {
    SavedText saved;
    // Saved before tracing starts, so that the "In" line has an earlier text to describe: length 8
    // in a buffer of 9. The shorter "drop" leaves the size at 9.
    SaveSqlStatement(state, saved, "select 1", 8);
    TraceCapture trace(state);
    state->runFlags = kRunTraceInternal;
    SaveSqlStatement(state, saved, "drop", 4);
    EXPECT_EQ(trace.Take(),
              ">>>> Call SaveSqlStatement(In: Saved: Length 8 Buffer Size: 9 New: \"drop\" 4) from thread N\n"
              ">>>> Call SaveSqlStatement(Out: Saved: \"drop\" 4 Buffer Size: 9) from thread N\n");
  });
}

TEST(SelectStatement, Cases) {
  PackageState* state = FreshState();
  struct Case {
    std::string text;
    int select;
  };
  // After leading white space only the first six letters count, in any case. So SELECTX passes as
  // a query, while a comment, a parenthesis or WITH in front of the select makes the answer 0.
  const Case cases[] = {
      {"select * from t", 1},  {"  select * from t", 1},
      {"\t\nSeLeCt 1", 1},     {"SELECTX", 1},
      {"SELECT", 1},           {"SELEC", 0},
      {"  SELEC", 0},          {"(select 1)", 0},
      {"/* c */ select 1", 0}, {"-- c\nselect 1", 0},
      {"insert into t", 0},    {"", 0},
      {"      ", 0},           {"with x as (select 1) select 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(SelectStatement(state, c.text.data(), c.text.size()), c.select);
  }
  const std::string longer = "select 1";
  EXPECT_EQ(SelectStatement(state, longer.data(), 5), 0);  // only the given length counts
}

// A quoted identifier names what it quotes and nothing else: SQLite, which
// reads double-quoted and backquoted names alike, makes a table of each name
// and keeps the name whole.
TEST(QuoteIdentifier, ReadsBackAsTheName) {
  // A quote character inside the name is doubled; the other kind of quote needs no change.
  EXPECT_EQ(QuoteIdentifier("t"), "\"t\"");
  EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(QuoteIdentifier("a`b", '`'), "`a``b`");
  EXPECT_EQ(QuoteIdentifier(""), "\"\"");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  // Closes the database even when a failed ASSERT leaves the test early.
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  // One name is a lone quote, and another closes the quote and goes on with a second statement,
  // which would be read as SQL if its quote were not doubled.
  const std::string names[] = {"plain", "with \"quotes\"", "\"", "x\"); drop table t; --", "back`quote", "ünï"};
  for (const std::string& name : names) {
    for (const char quote : {'"', '`'}) {
      SCOPED_TRACE(name + " in " + quote);
      const std::string create = "create table " + QuoteIdentifier(name, quote) + " (c)";
      ASSERT_EQ(sqlite3_exec(db.get(), create.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << create;
      sqlite3_stmt* read = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db.get(), "select name from sqlite_master", -1, &read, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
      EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), name);
      EXPECT_EQ(sqlite3_step(read), SQLITE_DONE);  // the only table: nothing else was made
      // sqlite3_close refuses to close a connection that still has an unfinalized statement.
      sqlite3_finalize(read);
      const std::string drop = "drop table " + QuoteIdentifier(name, quote);
      // Leaves the schema empty, which the next round needs for its check that only one table
      // exists.
      ASSERT_EQ(sqlite3_exec(db.get(), drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
  }
}
