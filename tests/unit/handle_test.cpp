// The owners of C handles: each release function is called once, with the
// arguments it takes, when the owner lets go of a handle, and never for none.
#include "handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Resource {
  int id;
};

// What the release functions below were called with, in order.
struct Call {
  int kind;  // the leading argument, or 0 for none
  int id;    // the resource released
};
std::vector<Call> released;

void Free(Resource* handle) { released.push_back({0, handle->id}); }
// As ODBC's SQLFreeHandle(type, handle).
int FreeOfKind(short kind, void* handle) {
  released.push_back({kind, static_cast<Resource*>(handle)->id});
  return 0;
}
// As DuckDB's duckdb_close(&handle), which empties the handle it was given.
void Close(Resource** handle) {
  released.push_back({0, (*handle)->id});
  *handle = nullptr;
}

using Plain = Owned<Resource, Free>;
using OfKind = Owned<void, FreeOfKind, short{3}>;
using ByAddress = Owned<Resource, Close>;

}  // namespace

TEST(Owned, CallsEachFormOfReleaseOnceWithItsArguments) {
  released.clear();
  Resource a{1}, b{2}, c{3}, d{4};
  {
    Plain plain(&a);
    OfKind ofKind(&b);
    ByAddress byAddress(&c);
    EXPECT_TRUE(released.empty());
    byAddress.reset(&d);  // the first handle goes as the second comes
    ASSERT_EQ(released.size(), 1U);
    EXPECT_EQ(released[0].id, 3);
  }
  // Destroyed in reverse order of construction.
  ASSERT_EQ(released.size(), 4U);
  EXPECT_EQ(released[1].kind, 0);
  EXPECT_EQ(released[1].id, 4);
  EXPECT_EQ(released[2].kind, 3);
  EXPECT_EQ(released[2].id, 2);
  EXPECT_EQ(released[3].kind, 0);
  EXPECT_EQ(released[3].id, 1);
}

TEST(Owned, ReleasesNothingForNoHandleOrOneGivenAway) {
  released.clear();
  Resource a{1};
  {
    Plain none;
    OfKind noneOfKind(nullptr);
    ByAddress given(&a);
    Resource* taken = given.release();
    EXPECT_EQ(taken, &a);
    Plain moved(&a);
    Plain target(std::move(moved));
  }
  ASSERT_EQ(released.size(), 1U);  // the moved handle, by its last owner
  EXPECT_EQ(released[0].id, 1);
}

// The deleter holds nothing: an owner is as small as the handle.
static_assert(sizeof(Plain) == sizeof(void*));
static_assert(sizeof(OfKind) == sizeof(void*));
static_assert(sizeof(ByAddress) == sizeof(void*));
