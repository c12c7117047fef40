// Units of the MySQL back-end that scripts cannot reach: the warning rule of
// COMMIT and ROLLBACK, and a connect whose settings cannot be installed
// because memory runs out after the server connection was made.
#include "general/package.h"
#include "general/settings.h"
#include "my/my.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>

namespace {

// Allocations of one size fail once the countdown reaches them.
std::size_t failingSize = 0;
int allocationsUntilFailure = -1;

}  // namespace

// The replacements pair malloc with free; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (size == failingSize && allocationsUntilFailure >= 0 && allocationsUntilFailure-- == 0) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ServerWarning, OnlyAMessageThatGoesOnAfterTheWord) {
  struct Case {
    const char* message;
    bool warning;
  } cases[] = {
      {"Warning: something", true}, {"Warning:x", true}, {"Warning:", false}, {"warning: lower case", false},
      {"Error: no", false},         {"", false},         {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsServerWarning(c.message), c.warning) << (c.message ? c.message : "null");
}

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The test user's sessions on the server besides the watcher's own.
long ServerSessions(MYSQL* watcher) {
  std::string query =
      std::string("select count(*) from information_schema.processlist where user = '") + Env("DABREL_TEST_USER") + "'";
  if (mysql_query(watcher, query.c_str()) != 0) return -1;
  MYSQL_RES* result = mysql_store_result(watcher);
  if (!result) return -1;
  MYSQL_ROW row = mysql_fetch_row(result);
  long count = row && row[0] ? std::strtol(row[0], nullptr, 10) : -1;
  mysql_free_result(result);
  return count - 1;
}

// Waits until the server has seen closed sessions go.
long SettledSessions(MYSQL* watcher, long expected) {
  long count = ServerSessions(watcher);
  for (int i = 0; i < 50 && count != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    count = ServerSessions(watcher);
  }
  return count;
}

RXSTRING Arg(const char* text) { return RXSTRING{static_cast<ULONG>(std::strlen(text)), const_cast<char*>(text)}; }

class FailingConnect : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DABREL_TEST_CLIENT_CNF")) GTEST_SKIP() << "no private MariaDB server";
    state_ = CreateThreadPackageState(kPackageDataType);
    ASSERT_NE(state_, nullptr);
    state_->traceFileName = "stderr";
    state_->traceStream = stderr;
    int rc = 0;
    StartRxPackage(state_, InitPackage, &rc);
    ASSERT_EQ(rc, 0);
    watcher_ = mysql_init(nullptr);
    ASSERT_NE(mysql_real_connect(watcher_, nullptr, Env("DABREL_TEST_USER"), Env("DABREL_TEST_PASSWORD"), nullptr, 0,
                                 nullptr, 0),
              nullptr)
        << mysql_error(watcher_);
  }
  void TearDown() override {
    if (watcher_) mysql_close(watcher_);
    if (state_) {
      TerminatePackage(state_);
      DestroyThreadPackageState();
    }
  }

  // SQLCONNECT('c', user, password, database) as the interpreter calls it.
  long Connect() {
    RXSTRING args[] = {Arg("c"), Arg(Env("DABREL_TEST_USER")), Arg(Env("DABREL_TEST_PASSWORD")),
                       Arg(Env("DABREL_TEST_DATABASE"))};
    char buffer[RXAUTOBUFLEN];
    RXSTRING result{sizeof buffer, buffer};
    EXPECT_EQ(MyConnectFunction("SQLCONNECT", 4, args, nullptr, &result), 0u);
    return std::strtol(std::string(result.strptr, result.strlength).c_str(), nullptr, 10);
  }

  PackageState* state_ = nullptr;
  MYSQL* watcher_ = nullptr;
};

// Whichever settings node cannot be allocated, the connect gives -10, leaves
// nothing registered and closes its server session; the record goes too
// (memcheck of this test sees no lost block).
TEST_F(FailingConnect, ClosesTheServerSessionAndFreesTheRecord) {
  const long before = ServerSessions(watcher_);
  ASSERT_GE(before, 0);
  int failures = 0;
  for (int k = 0; k < 20; ++k) {
    failingSize = sizeof(SqlVariable);
    allocationsUntilFailure = k;
    long status = Connect();
    allocationsUntilFailure = -1;
    DbEnvironment* env = Data(state_).environment.get();
    ASSERT_NE(env, nullptr);
    if (status == 0) {
      EXPECT_EQ(env->connectionCount, 1);
      EXPECT_EQ(SettledSessions(watcher_, before + 1), before + 1);
      break;
    }
    ++failures;
    EXPECT_EQ(status, -10) << "node " << k;
    EXPECT_EQ(env->connectionCount, 0) << "node " << k;
    EXPECT_EQ(env->current, nullptr) << "node " << k;
    EXPECT_EQ(SettledSessions(watcher_, before), before) << "node " << k;
  }
  // Nine connection settings (the core's seven, ENCRYPTED and TLSVERSION):
  // each of their nodes failed once.
  EXPECT_EQ(failures, 9);
}

}  // namespace
