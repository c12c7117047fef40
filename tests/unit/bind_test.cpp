// The bind value conversion on its own: the buffer rule and what a failed
// conversion leaves behind, which scripts cannot see directly.
#include "../../general/bind.h"
#include "../../general/package.h"
#include "../../general/registry.h"
#include "../../general/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class BindConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    state = CreateThreadPackageState(kPackageDataType);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(InitDabrel(state), 0);
    ASSERT_EQ(InstallConnectionSettings(state, &connection), 0);
  }
  void TearDown() override {
    connection.settings = ll_free(state, connection.settings);
    TerminateDabrel(state);
    DestroyThreadPackageState();
  }

  // Converts the strings as the arguments after a statement name.
  int Convert(const std::vector<std::string>& strings) {
    std::vector<RXSTRING> args;
    for (const std::string& s : strings)
      args.push_back({static_cast<ULONG>(s.size()), s.empty() ? nullptr : const_cast<char*>(s.data())});
    BindTarget target{this, &connection, nullptr, nullptr};
    return ConvertBindValues(state, set, target, static_cast<ULONG>(args.size()), args.data());
  }
  const BindEntry& Slot(std::size_t i) const { return *set.entries[i]; }

  PackageState* state = nullptr;
  DbConnection connection;
  BindSet set;
};

TEST_F(BindConversion, ShorterValueReusesTheBuffer) {
  ASSERT_EQ(Convert({"TEXT", "hello"}), 0);
  const char* buffer = Slot(0).buffer.get();
  ASSERT_EQ(Convert({"TEXT", "hi"}), 0);
  EXPECT_EQ(Slot(0).buffer.get(), buffer);
  EXPECT_EQ(Slot(0).length, 2u);
  EXPECT_EQ(Slot(0).capacity, 5u);
  EXPECT_STREQ(Slot(0).buffer.get(), "hi");
}

TEST_F(BindConversion, BufferFarTooLargeIsReplaced) {
  const std::string large(300, 'x');
  ASSERT_EQ(Convert({"TEXT", large}), 0);
  ASSERT_EQ(Slot(0).capacity, 300u);
  ASSERT_EQ(Convert({"TEXT", std::string(44, 'y')}), 0);  // 300 <= 44 + 256: kept
  EXPECT_EQ(Slot(0).capacity, 300u);
  ASSERT_EQ(Convert({"TEXT", std::string(43, 'z')}), 0);  // 300 > 43 + 256: replaced
  EXPECT_EQ(Slot(0).capacity, 43u);
  EXPECT_EQ(std::string(Slot(0).buffer.get(), Slot(0).length), std::string(43, 'z'));
}

TEST_F(BindConversion, ValuesKeepTheirNulBytes) {
  const std::string value("a\0b\0", 4);
  ASSERT_EQ(Convert({"BLOB", value}), 0);
  EXPECT_EQ(std::string(Slot(0).buffer.get(), Slot(0).length), value);
  EXPECT_EQ(Slot(0).buffer[4], '\0');
  EXPECT_EQ(Slot(0).null, 0);
}

TEST_F(BindConversion, FailureKeepsTheCountAndTheSlotsConvertedSoFar) {
  ASSERT_EQ(Convert({"TEXT", "one", "TEXT", "two"}), 0);
  ASSERT_EQ(set.count, 2);
  EXPECT_EQ(Convert({"TEXT", "new", "NUMBER", "x"}), -64);
  EXPECT_EQ(set.count, 2);
  EXPECT_STREQ(Slot(0).buffer.get(), "new");
  EXPECT_STREQ(Slot(1).buffer.get(), "two");
  EXPECT_EQ(set.arguments, nullptr);
}

TEST_F(BindConversion, NullFlagFollowsNullStringIn) {
  ASSERT_EQ(Convert({"TEXT", "", "TEXT", "x"}), 0);
  EXPECT_EQ(Slot(0).null, 1);
  EXPECT_EQ(Slot(1).null, 0);
  Data(state).nullStringIn = "NULL";
  ASSERT_EQ(Convert({"TEXT", "NULL", "TEXT", ""}), 0);
  EXPECT_EQ(Slot(0).null, 1);
  EXPECT_EQ(Slot(1).null, 0);
}

}  // namespace
