/*
 * Exercises a critical section that one thread may enter several times, through its C interface.
 * The fixture creates a section with a null allocator before a test body and destroys it
 * afterwards, while the plain tests cover null arguments and a supplied allocator. Entries belong
 * to a thread and are counted, so contention has to be checked from a second thread, and another
 * thread gets in only after the holder has left as often as it entered.
 */
#include "zomsysmem/zomcritsection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

namespace {

using std::chrono::seconds;

constexpr ZOMStatus kBusy = 0xC00C0017;

// A section created for the test and destroyed after it.
class CritSectionTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body but still run TearDown, which then
  // may find a null section.
  void SetUp() override { ASSERT_EQ(ZOMCritSection_Create(&section_, nullptr), ZOM_SUCCESS); }
  void TearDown() override {
    // A test that destroys the section itself leaves null here, and a second Destroy would answer
    // 0xC00C001F.
    if (section_ != nullptr) {
      EXPECT_EQ(ZOMCritSection_Destroy(&section_), ZOM_SUCCESS);
    }
  }
  // What TryEnter gives on another thread; the entry is released again when it succeeds.
  ZOMStatus tryFromOtherThread() {
    // The launch policy forces a new thread. A deferred call would run inside get() on the calling
    // thread, where a holder's TryEnter succeeds.
    return std::async(std::launch::async,
                      [this] {
                        const ZOMStatus status = ZOMCritSection_TryEnter(section_);
                        // The entry belongs to this short-lived thread, so it must be released
                        // here; a Leave from the test thread would be refused.
                        if (status == ZOM_SUCCESS) ZOMCritSection_Leave(section_);
                        return status;
                      })
        .get();
  }

  ZOMCritSection* section_ = nullptr;
};

TEST(ZOMCritSection, NullArgumentsAreRecorded) {
  zomtest::RecordingContext context;
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain pointer, so each case must carry its own
    // arguments.
    ZOMStatus (*call)();
    ZOMStatus expected;
  };
  // A missing address of the section pointer gives reason 0x05, a null section gives 0x1F. Destroy
  // can meet both, depending on which level is null.
  const Case cases[] = {
      {"create without out", [] { return ZOMCritSection_Create(nullptr, nullptr); }, 0xC00C0005},
      {"destroy without address", [] { return ZOMCritSection_Destroy(nullptr); }, 0xC00C0005},
      {"destroy null section",
       [] {
         ZOMCritSection* none = nullptr;
         return ZOMCritSection_Destroy(&none);
       },
       0xC00C001F},
      {"enter", [] { return ZOMCritSection_Enter(nullptr); }, 0xC00C001F},
      {"try-enter", [] { return ZOMCritSection_TryEnter(nullptr); }, 0xC00C001F},
      {"leave", [] { return ZOMCritSection_Leave(nullptr); }, 0xC00C001F},
  };
  for (const Case& c : cases) {
    // Without this, onlyCode() would also see the errors of the cases before.
    context.errors().clear();
    EXPECT_EQ(c.call(), c.expected) << c.name;
    ASSERT_EQ(context.errors().onlyCode(), c.expected) << c.name;
    EXPECT_EQ(context.errors().entries()[0].sourceFile,
              "../../../source/zomsystem/android/zomcritsection_and.c")
        << c.name;
  }
}

TEST(ZOMCritSection, ComesFromItsAllocatorAndGoesBackToIt) {
  zomtest::CountingAllocator allocator;
  ZOMCritSection* section = nullptr;
  ASSERT_EQ(ZOMCritSection_Create(&section, allocator.get()), ZOM_SUCCESS);
  EXPECT_EQ(allocator.live(), 1u);
  EXPECT_EQ(ZOMCritSection_Destroy(&section), ZOM_SUCCESS);
  EXPECT_EQ(section, nullptr);
  EXPECT_EQ(allocator.live(), 0u);
  EXPECT_EQ(ZOMCritSection_Destroy(&section), 0xC00C001Fu);  // the pointer was cleared

  // With no allocation granted, Create has to fail and leave the pointer null, as the Destroy
  // above left it.
  allocator.refuseAfter(0);
  EXPECT_EQ(ZOMCritSection_Create(&section, allocator.get()), 0xC00C000Au);
  EXPECT_EQ(section, nullptr);
}

TEST_F(CritSectionTest, HolderEntersAgainAndMustLeaveAsOften) {
  ASSERT_EQ(ZOMCritSection_Enter(section_), ZOM_SUCCESS);
  ASSERT_EQ(ZOMCritSection_Enter(section_), ZOM_SUCCESS);
  EXPECT_EQ(tryFromOtherThread(), kBusy);

  // Two entries minus one leave keeps one, so the section is still busy for others.
  ASSERT_EQ(ZOMCritSection_Leave(section_), ZOM_SUCCESS);
  EXPECT_EQ(tryFromOtherThread(), kBusy) << "one entry is still held";

  std::promise<void> waiting;
  auto entered = std::async(std::launch::async, [&] {
    // This only shows that the thread is about to enter. The last Leave may come before or after
    // it blocks, and the outcome is the same.
    waiting.set_value();
    ZOMCritSection_Enter(section_);
    ZOMCritSection_Leave(section_);
  });
  waiting.get_future().wait();
  ASSERT_EQ(ZOMCritSection_Leave(section_), ZOM_SUCCESS);
  EXPECT_EQ(entered.wait_for(seconds(10)), std::future_status::ready);
}

TEST_F(CritSectionTest, TryEnterByTheHolderCountsAnEntry) {
  ASSERT_EQ(ZOMCritSection_Enter(section_), ZOM_SUCCESS);
  EXPECT_EQ(ZOMCritSection_TryEnter(section_), ZOM_SUCCESS);
  // Enter and TryEnter made two entries, so this first Leave must not free the section yet.
  ASSERT_EQ(ZOMCritSection_Leave(section_), ZOM_SUCCESS);
  EXPECT_EQ(tryFromOtherThread(), kBusy);
  ASSERT_EQ(ZOMCritSection_Leave(section_), ZOM_SUCCESS);
  EXPECT_EQ(tryFromOtherThread(), ZOM_SUCCESS);
}

TEST_F(CritSectionTest, TryEnterHeldElsewhereFailsAtOnceAndIsRecorded) {
  zomtest::RecordingContext context;
  std::promise<void> held;
  std::promise<void> release;
  auto holder = std::async(std::launch::async, [&] {
    ZOMCritSection_Enter(section_);
    held.set_value();
    release.get_future().wait();
    ZOMCritSection_Leave(section_);
  });
  // Waiting here makes sure the other thread owns the section, so the attempt below cannot win by
  // being early.
  held.get_future().wait();
  EXPECT_EQ(ZOMCritSection_TryEnter(section_), kBusy);
  EXPECT_EQ(context.errors().onlyCode(), kBusy);
  release.set_value();
  // Joining the holder first guarantees that its Leave has run before the next attempt.
  holder.get();
  EXPECT_EQ(ZOMCritSection_TryEnter(section_), ZOM_SUCCESS);
  EXPECT_EQ(ZOMCritSection_Leave(section_), ZOM_SUCCESS);
}

TEST_F(CritSectionTest, LeaveWithoutHoldingIsRefusedAndChangesNothing) {
  // Nobody holds the section here; the foreign Leave below gets the same code while it is held.
  EXPECT_EQ(ZOMCritSection_Leave(section_), 0xC00C0007u);
  ASSERT_EQ(ZOMCritSection_Enter(section_), ZOM_SUCCESS);
  const ZOMStatus otherLeave =
      std::async(std::launch::async, [this] { return ZOMCritSection_Leave(section_); }).get();
  EXPECT_EQ(otherLeave, 0xC00C0007u);
  EXPECT_EQ(tryFromOtherThread(), kBusy) << "the holder's entry must survive";
  EXPECT_EQ(ZOMCritSection_Leave(section_), ZOM_SUCCESS);
}

TEST_F(CritSectionTest, HolderMayDestroyTheSection) {
  ASSERT_EQ(ZOMCritSection_Enter(section_), ZOM_SUCCESS);
  ASSERT_EQ(ZOMCritSection_Enter(section_), ZOM_SUCCESS);
  // Both entries are still open, and Destroy succeeds all the same. The cleared pointer then keeps
  // TearDown from destroying again.
  EXPECT_EQ(ZOMCritSection_Destroy(&section_), ZOM_SUCCESS);
  EXPECT_EQ(section_, nullptr);
}

TEST_F(CritSectionTest, ExcludesOtherThreadsAcrossNestedEntries) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  long counter = 0;  // guarded by the section only
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ZOMCritSection_Enter(section_);
        ZOMCritSection_Enter(section_);
        // The read and the write lie on either side of the inner Leave. If that Leave freed the
        // section, two threads could both read 5 and both write 6, losing one round.
        const long seen = counter;
        ZOMCritSection_Leave(section_);
        counter = seen + 1;
        ZOMCritSection_Leave(section_);
      }
    });
  }
  // The joins also order all writes before the unguarded read of the counter below.
  for (std::thread& thread : threads) thread.join();
  // Four threads of 2000 rounds must give exactly 8000; a lost update would make it smaller.
  EXPECT_EQ(counter, long{kThreads} * kRounds);
}

}  // namespace
