/*
 * Checks reference-counted holders that destroy their resource when the last one lets go. The
 * recording deleter frees nothing and only appends the pointer to a global list, so tests can
 * assert what was destroyed, how often and in what order, using plain ints as resources. The
 * fixture empties that list before each test, since it outlives the holders.
 */
#include "engine/command/SharedResource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<void*> gDestroyed;

struct RecordingDeleter {
  void operator()(void* resource) const { gDestroyed.push_back(resource); }
};

using Holder = SharedHolder<int, RecordingDeleter>;

class SharedResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { gDestroyed.clear(); }
  int resource_ = 42;
};

TEST_F(SharedResourceTest, LastReleaseDestroysTheResourceOnce) {
  {
    Holder holder(&resource_);
    EXPECT_EQ(holder.useCount(), 1);
    {
      Holder copy = holder;
      EXPECT_EQ(holder.useCount(), 2);
      EXPECT_EQ(copy.get(), &resource_);
    }
    EXPECT_EQ(holder.useCount(), 1);
    EXPECT_TRUE(gDestroyed.empty());
  }
  EXPECT_EQ(gDestroyed, std::vector<void*>{&resource_});
}

TEST_F(SharedResourceTest, ReleasedOwnershipOutlivesEveryHolder) {
  {
    Holder holder(&resource_);
    Holder copy = holder;
    // Giving up ownership acts on the shared resource, not just on this holder: the copy still
    // counts 1 and is the last to go, yet its destructor must not run the deleter.
    EXPECT_EQ(holder.releaseOwnership(), &resource_);
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(holder.useCount(), 0);
    EXPECT_EQ(copy.useCount(), 1);
  }
  EXPECT_TRUE(gDestroyed.empty());
}

TEST_F(SharedResourceTest, NullResourcesAndEmptyReferencesDoNothing) {
  { Holder holder(nullptr); }
  { SharedFile file(nullptr); }
  SharedCountRef empty;
  empty.release();
  empty.setDetached(true);
  EXPECT_EQ(empty.useCount(), 0);
  EXPECT_TRUE(gDestroyed.empty());
}

TEST_F(SharedResourceTest, SwapExchangesTheCountBlocks) {
  int other = 7;
  auto* first = new SharedResourceCountOf<RecordingDeleter>(&resource_);
  auto* second = new SharedResourceCountOf<RecordingDeleter>(&other);
  SharedCountRef a(first);
  SharedCountRef b(second);
  SharedCountRef alsoA = a;
  // Now a refers to the second block and b to the first. Releasing b takes the first count from 2
  // to 1, and releasing a takes the second from 1 to 0.
  a.swap(b);
  b.release();  // alsoA still refers to the first block
  EXPECT_TRUE(gDestroyed.empty());
  a.release();
  EXPECT_EQ(gDestroyed, std::vector<void*>{&other});
  alsoA.release();
  EXPECT_EQ(gDestroyed, (std::vector<void*>{&other, &resource_}));
}

TEST_F(SharedResourceTest, FilesAndBlocksAreClosedAndFreed) {
  // The sanitizer's leak check fails this test if either stays open or allocated.
  SharedFile file(std::tmpfile());
  ASSERT_NE(file.get(), nullptr);
  SharedBuffer buffer(static_cast<uint8_t*>(std::malloc(64)));
  ASSERT_NE(buffer.get(), nullptr);
  SharedFile copy = file;
  EXPECT_EQ(copy.useCount(), 2);
}

}  // namespace
