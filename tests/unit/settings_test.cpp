// Settings lists: the order rows are installed in, the values of both scopes,
// and what a list's release frees and traces.
#include "settings.h"

#include "interpreter.h"
#include "package.h"
#include "rxpack/trace.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

namespace {

// Joins the row names in list order, so one comparison catches a row that is missing, doubled or
// out of place.
std::string Names(const SettingList& list) {
  std::string names;
  for (const SqlVariable& node : list) {
    if (!names.empty()) names += ' ';
    names += node.row->name;
  }
  return names;
}

PackageState* InitialisedState() {
  PackageState* state = FreshState();
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
  // used in a function that returns one.
  EXPECT_EQ(InitPackage(state), 0);
  return state;
}

}  // namespace

TEST(Settings, PackageRowsFirstThenTheRestReversed) {
  PackageState* state = InitialisedState();
  const SettingList& list = Data(state).settings;
  EXPECT_EQ(Names(list),
            "DEBUG BUSYTIMEOUT VERSION SUPPORTSPLACEMARKERS SUPPORTSDMLROWCOUNT STANDARDPLACEMARKERS NULLSTRINGOUT "
            "NULLSTRINGIN IGNORETRUNCATE AUTOCOMMIT SAVESQL LONGLIMIT ROWLIMIT DEBUGFILE");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(list.begin()->value));  // DEBUG stands for the run flags
  const SqlVariable* version = list.Find("VERSION");
  ASSERT_NE(version, nullptr);
  // VERSION can be read but not set. Its value is a pointer to a string held elsewhere, which is
  // why its storage is static.
  EXPECT_EQ(version->row->settable, 0);
  EXPECT_EQ(version->row->type, kSettingString);
  EXPECT_EQ(version->row->storage(), kStorageStatic);
  EXPECT_EQ(*std::get<std::string*>(version->value), "sorvik 2.5 6 Sep 2006 Linux SQLite3");
  // Names match only in their exact case.
  EXPECT_EQ(list.Find("version"), nullptr);
}

TEST(Settings, ConnectionValuesAndRelease) {
  PackageState* state = InitialisedState();
  DbConnection connection;
  InstallConnectionSettings(state, connection);
  EXPECT_EQ(Names(connection.settings),
            "SUPPORTSTRANSACTIONS DBMSVERSION DBMSNAME DATATYPES DESCRIBECOLUMNS SUPPORTSTHREADS SUPPORTSSQLGETDATA");
  auto value = [&](const char* name) { return connection.settings.Find(name); };
  // Numbers and strings are held as pointers to their storage, while the two lists further down
  // are held by value. std::get throws when the variant holds another type, so each of these lines
  // checks the type too.
  EXPECT_EQ(*std::get<int*>(value("SUPPORTSTRANSACTIONS")->value), 1);
  EXPECT_EQ(*std::get<int*>(value("SUPPORTSSQLGETDATA")->value), 0);
  EXPECT_EQ(*std::get<int*>(value("SUPPORTSTHREADS")->value), 1);
  EXPECT_EQ(*std::get<std::string*>(value("DBMSNAME")->value), "SQLite3");
  // Compared with the library that is linked in, so the test does not depend on one SQLite
  // version.
  EXPECT_EQ(*std::get<std::string*>(value("DBMSVERSION")->value), sqlite3_libversion());
  EXPECT_EQ(std::get<StringList>(value("DESCRIBECOLUMNS")->value),
            (StringList{"CID", "NAME", "TYPE", "NOTNULL", "DFLT_VALUE", "PK"}));
  std::string datatypes;
  // Flattened to "name=code," pairs so that order, names and codes are checked together.
  for (const DatatypeEntry& entry : std::get<DatatypeList>(value("DATATYPES")->value)) {
    datatypes += entry.name + "=" + std::to_string(entry.code) + ",";
  }
  EXPECT_EQ(datatypes,
            "INTEGER PRIMARY KEY=0,INTEGER=0,INT=0,FLOAT=0,NUMERIC=0,CHARACTER=0,CHAR=0,TEXT=0,VARCHAR=0,BOOLEAN=0,"
            "BLOB=0,CLOB=0,TIMESTAMP=0,DATETIME=0,");
  // The storage kind decides the word that the release prints for a row below: DYNAMIC for
  // DATATYPES, STATIC for DBMSNAME.
  EXPECT_EQ(value("DATATYPES")->row->storage(), kStorageDynamic);
  EXPECT_EQ(value("DBMSNAME")->row->storage(), kStorageStatic);

  // Tracing starts only after the installation, so the capture holds nothing but the lines of the
  // release.
  TraceCapture trace(state);
  state->runFlags = kRunTraceInternal;
  connection.settings.Release(state);
  EXPECT_TRUE(connection.settings.empty());
  EXPECT_EQ(trace.Take(),
            ">>>> Call ll_free() from thread N\n"
            ">>>> Call ll_free: freeing STATIC:(SUPPORTSTRANSACTIONS) from thread N\n"
            ">>>> Call ll_free: freeing STATIC:(DBMSVERSION) from thread N\n"
            ">>>> Call ll_free: freeing STATIC:(DBMSNAME) from thread N\n"
            ">>>> Call ll_free: freeing DYNAMIC:(DATATYPES) from thread N\n"
            ">>>> Call ll_free: freeing DYNAMIC:(DESCRIBECOLUMNS) from thread N\n"
            ">>>> Call ll_free: freeing STATIC:(SUPPORTSTHREADS) from thread N\n"
            ">>>> Call ll_free: freeing STATIC:(SUPPORTSSQLGETDATA) from thread N\n");
  // Releasing an empty list is allowed: the opening line appears again, with no row after it.
  connection.settings.Release(state);
  EXPECT_EQ(trace.Take(), ">>>> Call ll_free() from thread N\n");
}

TEST(Settings, LookupTraceAndUnknownNumbers) {
  PackageState* state = InitialisedState();
  TraceCapture trace(state);
  state->runFlags = kRunTraceInternal;
  // Numbers without a value give an empty variant instead of an error. That holds for 0 and 23,
  // and also for kDebug, 10, which is a real setting but has no storage of its own because it
  // stands for the run flags.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(GetSqlVariableValue(state, 0, nullptr)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(GetSqlVariableValue(state, kDebug, nullptr)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(GetSqlVariableValue(state, 23, nullptr)));
  int* rowLimit = std::get<int*>(GetSqlVariableValue(state, kRowLimit, nullptr));
  ASSERT_NE(rowLimit, nullptr);
  // The pointer leads to the state's own field, not to a copy, so writing through it changes the
  // row limit.
  EXPECT_EQ(rowLimit, &Data(state).rowLimit);
  EXPECT_EQ(trace.Take(),
            ">>>> Call GetSqlVariableValue(0,PTR) from thread N\n"
            ">>>> Call GetSqlVariableValue: Unknown type:(0) from thread N\n"
            ">>>> Call GetSqlVariableValue(10,PTR) from thread N\n"
            ">>>> Call GetSqlVariableValue: Unknown type:(10) from thread N\n"
            ">>>> Call GetSqlVariableValue(23,PTR) from thread N\n"
            ">>>> Call GetSqlVariableValue: Unknown type:(23) from thread N\n"
            ">>>> Call GetSqlVariableValue(12,PTR) from thread N\n"
            ">>>> Call SetRowLimit(PTR) from thread N\n");
}

// Termination empties the settings but keeps the package data itself, which is still read
// afterwards.
TEST(Settings, TerminationReleasesTheList) {
  PackageState* state = InitialisedState();
  EXPECT_EQ(TerminatePackage(state), 0);
  EXPECT_TRUE(Data(state).settings.empty());
  EXPECT_EQ(TerminatePackage(state), 0);  // again: nothing left to release
}
