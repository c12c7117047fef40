// The identifier check and the registry's hash, buckets and chains.
#include "registry.h"

#include "interpreter.h"
#include "package.h"
#include "status.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

TEST(NormaliseIdentifier, Normalises) {
  PackageState* state = FreshState();
  struct Case {
    std::string text;
    std::size_t size;
    std::string name;
  };
  // The size includes room for a terminator, so 256 allows 255 characters and 31 allows 30.
  // Leading white space is dropped before the length is checked: two blanks and 30 letters fit in
  // 31. Trailing and inner blanks stay, only ASCII letters are raised, and a NUL ends the name
  // early.
  const Case cases[] = {
      {"  x1", 256, "X1"},
      {"x 1", 256, "X 1"},
      {"x1 ", 256, "X1 "},
      {"\t\n\r\f\vMixed_case9", 256, "MIXED_CASE9"},
      {"caf\xe9", 256, "CAF\xe9"},
      {"\xe1\xe9"
       "bcdefgh\xfa\xff"
       "ijk",
       256,
       "\xe1\xe9"
       "BCDEFGH\xfa\xff"
       "IJK"},  // bytes beyond ASCII stay
      {"az@[`{AZ09_.", 256, "AZ@[`{AZ09_."},
      {std::string(255, 'q'), 256, std::string(255, 'Q')},
      {"  " + std::string(30, 'q'), 31, std::string(30, 'Q')},
      {"a", 2, "A"},
      {std::string("a\0b", 3), 256, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    std::string out = "old";
    EXPECT_EQ(NormaliseIdentifier(state, c.text.size(), c.text.data(), c.size, out), 0);
    EXPECT_EQ(out, c.name);
  }
}

// A name is kept whole or refused, never cut: a blank one is no name, a
// longer one is too long.
TEST(NormaliseIdentifier, RefusesWhatItCannotKeepWhole) {
  PackageState* state = FreshState();
  struct Case {
    std::string text;
    std::size_t size;
    int status;
    const char* message;
  };
  // The maximum named in the message is the size less one. White space alone, or white space
  // before a NUL, leaves nothing and counts as zero length.
  const Case cases[] = {
      {"   ", 256, -51, "DABREL-51: zero length identifier"},
      {"\t\n", 31, -51, "DABREL-51: zero length identifier"},
      {std::string("  \0b", 4), 256, -51, "DABREL-51: zero length identifier"},
      {std::string(256, 'q'), 256, -6, "DABREL-06: identifier is too long; max length is 255"},
      {"  " + std::string(31, 'q'), 31, -6, "DABREL-06: identifier is too long; max length is 30"},
      {"ab", 2, -6, "DABREL-06: identifier is too long; max length is 1"},
  };
  // WriteStatus puts the error into the script's LITECA variables, which exist only while a script
  // runs, so the checks run in its body.
  RunScript("call UNITBODY", [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE("\"" + c.text + "\"");
      std::string out = "old";
      EXPECT_EQ(NormaliseIdentifier(state, c.text.size(), c.text.data(), c.size, out), c.status);
      // A refused name must leave the caller's string as it was.
      EXPECT_EQ(out, "old");
      WriteStatus(state);
      EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), c.message);
    }
  });
}

TEST(NormaliseIdentifier, RefusesAnEmptyName) {
  PackageState* state = FreshState();
  RunScript("call UNITBODY", [&] {
    std::string out;
    // The given length decides, not the text: "x" with length 0 is empty. Below, a null pointer is
    // refused in the same way although its length says 5.
    EXPECT_EQ(NormaliseIdentifier(state, 0, "x", 256, out), -51);
    WriteStatus(state);
    EXPECT_EQ(ScriptVariable("LITECA.INTERRM"), "DABREL-51: zero length identifier");
    EXPECT_EQ(ScriptVariable("LITECA.INTCODE"), "-51");
    EXPECT_EQ(NormaliseIdentifier(state, RXSTRING{5, nullptr}, 256, out), -51);
  });
}

TEST(Registry, HashAndBuckets) {
  static_assert(kConnectionBuckets == 17 && kStatementBuckets == 253);
  // The bucket count is passed separately from the array, so the constants must match the real
  // array sizes.
  static_assert(std::extent_v<decltype(DbEnvironment::connections)> == 17 &&
                std::extent_v<decltype(DbEnvironment::statements)> == 253);
  struct Case {
    std::string name;
    unsigned connections, statements;
  };
  // The numbers follow from multiplying the running hash by 3, adding the next byte as unsigned,
  // and reducing by the bucket count. For "AB" that is 65 * 3 + 66 = 261, which is 6 modulo 17 and
  // 8 modulo 253. "\x80" counts as 128, not as a negative number.
  const Case cases[] = {{"", 0, 0},
                        {"A", 14, 65},
                        {"AB", 6, 8},
                        {"C1", 12, 250},
                        {"S1", 9, 45},
                        {"\x80", 9, 128},
                        {"\xff\xfe\xfd", 12, 21},
                        {"DEFAULT", 7, 206}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RegistryHash(c.name, kConnectionBuckets), c.connections);
    EXPECT_EQ(RegistryHash(c.name, kStatementBuckets), c.statements);
  }
}

TEST(Registry, ChainsInsertAtTheHead) {
  // C1, AH and AY share connection bucket 12.
  DbEnvironment env;
  struct Named : DbConnection {
    explicit Named(const char* text) { name = text; }
  };
  // The registry owns what it holds; removed records come back to the test.
  auto insert = [&env](const char* name) -> RegistryNode& {
    return RegistryInsert(std::make_unique<Named>(name), env.connections, kConnectionBuckets);
  };
  // Each insertion goes in front, so this order leaves the chain AY, AH, C1. "A" hashes to 65,
  // bucket 14, and stays apart.
  RegistryNode& c1 = insert("C1");
  RegistryNode& ah = insert("AH");
  RegistryNode& ay = insert("AY");
  RegistryNode& other = insert("A");
  RegistryLink* bucket = &env.connections[12];
  EXPECT_EQ(RegistryFirst(12, env.connections), &ay);
  EXPECT_EQ(RegistryNext(&ay), &ah);
  EXPECT_EQ(RegistryNext(&ah), &c1);
  EXPECT_EQ(RegistryNext(&c1), nullptr);
  EXPECT_EQ(RegistryFirst(14, env.connections), &other);
  EXPECT_EQ(FindConnection(env, "AH"), &ah);
  // The lookup compares case exactly, so callers must normalise a name first.
  EXPECT_EQ(FindConnection(env, "ah"), nullptr);
  EXPECT_EQ(FindConnection(env, "C2"), nullptr);

  // Taking out the middle record must join AY to C1. The returned link owns the record; holding it
  // keeps ah valid for the checks that follow.
  RegistryLink middle = RegistryRemove(ah);
  EXPECT_EQ(middle.get(), &ah);
  EXPECT_EQ(FindConnection(env, "AH"), nullptr);
  EXPECT_EQ(FindConnection(env, "AY"), &ay);
  EXPECT_EQ(FindConnection(env, "C1"), &c1);
  EXPECT_EQ(RegistryNext(&ay), &c1);
  // The head has no record before it, so here the bucket itself must be pointed at C1.
  RegistryLink head = RegistryRemove(ay);
  EXPECT_EQ(bucket->get(), &c1);
  EXPECT_EQ(FindConnection(env, "C1"), &c1);
  RegistryLink last = RegistryRemove(c1);
  EXPECT_EQ(bucket->get(), nullptr);
  EXPECT_EQ(FindConnection(env, "A"), &other);
  // The reference is still good only because last owns the record.
  EXPECT_EQ(RegistryRemove(c1), nullptr);  // no longer registered: nothing to hand back
}
