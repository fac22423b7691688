/*
 * Checks a fixed-capacity list that keeps the best entries inserted and drops the rest, under
 * several orders. Most tests call init, set the limit or comparator directly, insert, and read the
 * result back through a helper that sorts the list in place. The order has to be chosen before the
 * first insert, because each insert into a full list already decides what is dropped. The last
 * test runs two lists side by side on the same random input to hold the default order to the
 * result of a comparator call.
 */
#include "BestNList.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

using Entry = std::tuple<uint32_t, uint32_t, int32_t>;  // id, score, orderKey

// An empty list sorts to null and gives an empty vector here. The sort reorders the list's own
// slots, so slot numbers read afterwards are ranks.
std::vector<Entry> sorted(BestNList& list) {
  std::vector<Entry> out;
  if (list.sort() == nullptr) return out;
  for (uint16_t i = 0; i < list.count; ++i) {
    out.emplace_back(list.entries[i].id, list.entries[i].score, list.entries[i].orderKey);
  }
  return out;
}

class BestNListTest : public ::testing::Test {
 protected:
  // InitAndRelease and EachComparator arrive here with the list already released, so release has
  // to accept that.
  ~BestNListTest() override { list_.release(); }
  BestNList list_;
};

TEST_F(BestNListTest, InitAndRelease) {
  ASSERT_EQ(list_.init(8), 1);
  EXPECT_EQ(list_.capacity, 8);
  EXPECT_EQ(list_.limit, 8);
  EXPECT_EQ(list_.count, 0);
  EXPECT_EQ(list_.reservedA, 0u);
  EXPECT_EQ(list_.reservedB, 256u);
  EXPECT_EQ(list_.comparator, compareBestByScoreThenId);
  EXPECT_EQ(list_.release(), 1);
  EXPECT_EQ(list_.entries, nullptr);
  EXPECT_EQ(list_.capacity, 0);
  EXPECT_EQ(list_.limit, 0);
  EXPECT_EQ(list_.insert(1, 1, 0), 1) << "a released list keeps nothing";
  EXPECT_EQ(list_.count, 0);
}

TEST_F(BestNListTest, KeepsTheBestUnderScoreThenId) {
  ASSERT_EQ(list_.init(4), 1);
  // With the limit under the capacity of 4, the third insert already evicts: score 6 pushes out
  // score 5.
  list_.limit = 2;
  list_.insert(10, 5, 0);
  list_.insert(11, 7, 0);
  list_.insert(12, 6, 0);
  EXPECT_EQ(sorted(list_), (std::vector<Entry>{{11, 7, 0}, {12, 6, 0}}));
  list_.insert(3, 6, 0);
  EXPECT_EQ(sorted(list_), (std::vector<Entry>{{11, 7, 0}, {3, 6, 0}})) << "lower id wins a tie";
  list_.insert(3, 6, 0);
  EXPECT_EQ(sorted(list_), (std::vector<Entry>{{11, 7, 0}, {3, 6, 0}})) << "an equal entry drops";
  EXPECT_EQ(list_.findId(3), 1);
  EXPECT_EQ(list_.findId(12), -1);
}

TEST_F(BestNListTest, EachComparator) {
  // Five inserts into three slots. Under kind 2 the order key comes first, so id 1 with score 5
  // beats id 2 with score 20. Under kind 3 ids 2 and 3 tie fully, and 3 is the one that stays.
  const std::vector<Entry> inserts = {{5, 10, 1}, {4, 30, -1}, {3, 20, 1}, {2, 20, 1}, {1, 5, -1}};
  const struct {
    int kind;
    std::vector<Entry> best3;
  } cases[] = {
      {0, {{4, 30, -1}, {2, 20, 1}, {3, 20, 1}}},
      {1, {{4, 30, -1}, {3, 20, 1}, {2, 20, 1}}},  // equal scores: the earlier stays
      {2, {{4, 30, -1}, {1, 5, -1}, {2, 20, 1}}},
      {3, {{4, 30, -1}, {1, 5, -1}, {3, 20, 1}}},
      {9, {{4, 30, -1}, {2, 20, 1}, {3, 20, 1}}},  // unknown kinds order as kind 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(list_.init(3), 1);
    // init sets the score-then-id comparator, so the kind is chosen after it.
    list_.reset(c.kind);
    for (const auto& [id, score, order] : inserts) list_.insert(id, score, order);
    std::vector<Entry> kept = sorted(list_);
    if (c.kind == 1) {
      // The sort does not promise an order among equal scores: compare as sets.
      EXPECT_EQ(std::set<Entry>(kept.begin(), kept.end()),
                std::set<Entry>(c.best3.begin(), c.best3.end()));
    } else {
      EXPECT_EQ(kept, c.best3);
    }
    list_.release();
  }
}

TEST_F(BestNListTest, OrderKeysAtTheExtremesCompareWithoutOverflow) {
  // Subtracting these keys in 32 bits would wrap to 1 and turn the order round; a negative result
  // means the first entry ranks ahead.
  const BestNEntry low{1, 0, INT_MIN};
  const BestNEntry high{2, 0, INT_MAX};
  EXPECT_LT(compareBestByOrderScoreId(&low, &high), 0);
  EXPECT_GT(compareBestByOrderScore(&high, &low), 0);
  const BestNEntry minusOne{1, 0, -1};
  const BestNEntry one{2, 99, 1};
  EXPECT_LT(compareBestByOrderScoreId(&minusOne, &one), 0) << "whatever the scores";
}

TEST_F(BestNListTest, SortOfAnEmptyListGivesNothing) {
  ASSERT_EQ(list_.init(3), 1);
  // A marker value, to show that sorting an empty list leaves the field alone.
  list_.worst = 2;
  EXPECT_EQ(list_.sort(), nullptr);
  EXPECT_EQ(list_.worst, 2);
  list_.insert(1, 1, 0);
  list_.insert(2, 2, 0);
  EXPECT_EQ(list_.sortBy(1), &list_);
  EXPECT_EQ(list_.worst, 1);
  EXPECT_EQ(list_.comparator, compareBestByScore);
}

TEST_F(BestNListTest, LimitAboveTheArrayIsNotTrusted) {
  ASSERT_EQ(list_.init(2), 1);
  list_.limit = 100;
  // Scores rise with the ids, so each later insert displaces a kept entry until only 9 and 8 are
  // left.
  for (uint32_t id = 0; id < 10; ++id) list_.insert(id, id, 0);
  EXPECT_EQ(list_.count, 2);
  EXPECT_EQ(sorted(list_), (std::vector<Entry>{{9, 9, 0}, {8, 8, 0}}));
}

TEST_F(BestNListTest, UpdateWorstKeepsTheEarlierOfEqualEntries) {
  ASSERT_EQ(list_.init(3), 1);
  list_.insert(1, 5, 0);
  list_.insert(2, 9, 0);
  // Repeats the first entry to make a tie for the worst; the lower slot, 0, has to be reported.
  list_.insert(1, 5, 0);
  list_.updateWorst();
  EXPECT_EQ(list_.worst, 0);
}

// The default order, the one ranking uses, is decided without the comparator call; the list must
// stay exactly what the comparator would make of it, slot by slot, for full and not yet full
// lists, limits below and above the array, many equal scores and repeated entries.
int sameOrderAsDefault(const BestNEntry* a, const BestNEntry* b) {
  // The same order behind another address, so the list cannot take it for its default comparator.
  return compareBestByScoreThenId(a, b);
}

TEST(BestNListDefaultOrderTest, SameSlotsAsThroughTheComparator) {
  struct Case {
    const char* name;
    uint16_t capacity;
    uint16_t limit;
    uint32_t scores;  // scores are drawn from 0 .. scores - 1
  };
  const Case cases[] = {{"few scores", 60, 60, 4},  {"many scores", 60, 60, 100000},
                        {"limit below", 60, 7, 10}, {"limit above", 5, 100, 10},
                        {"one entry", 1, 1, 3},     {"no room", 4, 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BestNList fast;
    BestNList reference;
    ASSERT_EQ(fast.init(c.capacity), 1);
    ASSERT_EQ(reference.init(c.capacity), 1);
    fast.limit = reference.limit = c.limit;
    // Set after init, which would put the default comparator back.
    reference.comparator = sameOrderAsDefault;
    std::mt19937 random(c.capacity + c.scores);
    std::uniform_int_distribution<uint32_t> score(0, c.scores - 1);
    std::uniform_int_distribution<uint32_t> id(0, 500);
    for (int i = 0; i < 5000; ++i) {
      // Each third id is drawn from 0 to 500 and so can repeat. The order key i plays no part in
      // this order, but it tells apart entries equal in id and score, showing which one was kept.
      const uint32_t s = score(random);
      const uint32_t w = i % 3 == 0 ? id(random) : static_cast<uint32_t>(i);
      fast.insert(w, s, i);
      reference.insert(w, s, i);
      // Compared after each insert, so a difference is reported at the step where it begins.
      ASSERT_EQ(fast.count, reference.count) << i;
      ASSERT_EQ(fast.worst, reference.worst) << i;
    }
    // The slots are compared unsorted, as sorting could hide a different placement.
    for (uint16_t i = 0; i < fast.count; ++i) {
      EXPECT_EQ(fast.entries[i].id, reference.entries[i].id) << i;
      EXPECT_EQ(fast.entries[i].score, reference.entries[i].score) << i;
      EXPECT_EQ(fast.entries[i].orderKey, reference.entries[i].orderKey) << i;
    }
    fast.updateWorst();
    reference.updateWorst();
    EXPECT_EQ(fast.worst, reference.worst);
    fast.release();
    reference.release();
  }
}

}  // namespace
