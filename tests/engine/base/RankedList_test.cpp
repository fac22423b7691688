/*
 * Checks a ranked list with a fixed number of nodes, which are all chained from creation on: the
 * first count of them hold entries and the free ones follow. Entries are ordered by ascending
 * first key, then by descending second key, and a frozen prefix keeps its place during insertion.
 * One helper reads the used entries, the other walks the whole chain, so a test can check the
 * ranking and the links separately.
 */
#include "RankedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int32_t> items(const RankedList& list) {
  std::vector<int32_t> out;
  const RankedListNode* node = list.head;
  // Stops at count, not at null, because free nodes follow the used ones.
  for (uint16_t i = 0; i < list.count; ++i, node = node->next) out.push_back(node->item);
  return out;
}

// Every node is chained both ways, capacity of them, from head to tail.
void expectChained(const RankedList& list) {
  size_t nodes = 0;
  const RankedListNode* previous = nullptr;
  for (const RankedListNode* node = list.head; node != nullptr; node = node->next, ++nodes) {
    EXPECT_EQ(node->prev, previous);
    previous = node;
  }
  // After the walk this is the last node reached, so a chain that ends early or runs past the tail
  // is noticed.
  EXPECT_EQ(previous, list.tail);
  EXPECT_EQ(nodes, list.capacity);
}

class RankedListTest : public ::testing::Test {
 protected:
  RankedList list_;
};

TEST_F(RankedListTest, CreateAndDestroy) {
  EXPECT_EQ(list_.create(0), 13);
  EXPECT_EQ(list_.head, nullptr);
  ASSERT_EQ(list_.create(4), 1);
  EXPECT_EQ(list_.capacity, 4);
  EXPECT_EQ(list_.count, 0);
  expectChained(list_);
  EXPECT_EQ(list_.destroy(), 1);
  EXPECT_EQ(list_.head, nullptr);
  EXPECT_EQ(list_.capacity, 0);
  // The return value is 1 although nothing was stored, so only count tells whether an entry was
  // kept.
  EXPECT_EQ(list_.insert(1, 1, 1), 1) << "a list without nodes keeps nothing";
  EXPECT_EQ(list_.count, 0);
}

TEST_F(RankedListTest, KeepsKeyOrderAndDropsAtCapacity) {
  ASSERT_EQ(list_.create(3), 1);
  list_.insert(1, 5, 0);
  list_.insert(2, 5, 9);
  list_.insert(3, 4, 0);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{3, 2, 1}));
  list_.insert(4, 9, 0);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{3, 2, 1})) << "the new entry would come last";
  list_.insert(5, 1, 0);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{5, 3, 2})) << "the last entry is dropped";
  // Item 6 has the same first key as item 2 but the higher second key, 10 against 9, so it ranks
  // before it and takes the last place.
  list_.insert(6, 5, 10);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{5, 3, 6})) << "the tail is overwritten in place";
  EXPECT_EQ(list_.count, 3);
  expectChained(list_);
}

TEST_F(RankedListTest, EqualKeysKeepInsertionOrder) {
  ASSERT_EQ(list_.create(4), 1);
  for (int32_t item : {1, 2, 3}) list_.insert(item, 7, 7);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(RankedListTest, FrozenPrefixIsNeverDisplaced) {
  ASSERT_EQ(list_.create(4), 1);
  list_.insert(1, 10, 0);
  list_.insert(2, 20, 0);
  list_.frozenCount = 2;
  // By its key of 1 this item would come first, but the search for its place starts behind the two
  // frozen entries.
  list_.insert(3, 1, 0);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{1, 2, 3})) << "lands behind the frozen entries";
  list_.insert(4, 0, 0);
  // The list is full, so item 3 with the highest key behind the frozen entries drops out, and the
  // second key puts 5 before 4.
  list_.insert(5, 0, 5);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{1, 2, 5, 4}));
  list_.frozenCount = 4;
  list_.insert(6, 0, 9);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{1, 2, 5, 4})) << "full and all frozen";
}

TEST_F(RankedListTest, RemoveFreesTheNodeAndShrinksTheFrozenPrefixOnlyWhenItWasIn) {
  ASSERT_EQ(list_.create(4), 1);
  for (int32_t item : {1, 2, 3}) list_.insert(item, static_cast<uint32_t>(item), 0);
  list_.frozenCount = 1;
  list_.remove(list_.head->next);  // item 2, not frozen
  EXPECT_EQ(items(list_), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(list_.frozenCount, 1u);
  list_.remove(list_.head);  // item 1, frozen
  EXPECT_EQ(items(list_), std::vector<int32_t>{3});
  EXPECT_EQ(list_.frozenCount, 0u);
  // One entry is left, so the tail is a free node, and removing it must leave both counts alone.
  list_.remove(list_.tail);  // a free node
  EXPECT_EQ(list_.count, 1);
  EXPECT_EQ(list_.frozenCount, 0u) << "never wraps below zero";
  expectChained(list_);
  list_.insert(9, 0, 0);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{9, 3}));
}

TEST_F(RankedListTest, MoveToTail) {
  ASSERT_EQ(list_.create(3), 1);
  RankedListNode* first = list_.head;
  list_.moveToTail(first);
  EXPECT_EQ(list_.tail, first);
  // Moving the node that is already last must not link it to itself.
  list_.moveToTail(first);
  EXPECT_EQ(list_.tail, first);
  expectChained(list_);
}

TEST_F(RankedListTest, SortFrozenByScoreExchangesPayloadsOnly) {
  ASSERT_EQ(list_.create(5), 1);
  for (int32_t item : {1, 2, 3, 4}) list_.insert(item, static_cast<uint32_t>(item), 0);
  // The fourth score is the highest but lies behind the frozen three, so its entry stays last.
  const double scores[] = {0.5, 2.0, 2.0, 9.0};
  RankedListNode* node = list_.head;
  for (double score : scores) {
    node->score = score;
    node = node->next;
  }
  const RankedListNode* head = list_.head;
  list_.frozenCount = 3;
  EXPECT_EQ(list_.sortFrozenByScore(), 1);
  EXPECT_EQ(items(list_), (std::vector<int32_t>{2, 3, 1, 4})) << "ties keep the first first";
  // The nodes keep their places and exchange contents, so a pointer held across the sort may show
  // a different entry afterwards.
  EXPECT_EQ(list_.head, head);
  EXPECT_EQ(list_.head->score, 2.0);
  EXPECT_EQ(list_.head->primaryKey, 2u);
}

TEST_F(RankedListTest, ClearKeepsTheNodes) {
  ASSERT_EQ(list_.create(3), 1);
  list_.insert(1, 1, 1);
  list_.head->score = 3;
  list_.frozenCount = 1;
  // Contents and both counts are reset while the chain stays, so the list can be filled again
  // without another create.
  EXPECT_EQ(list_.clear(), 1);
  EXPECT_EQ(list_.count, 0);
  EXPECT_EQ(list_.frozenCount, 0u);
  EXPECT_EQ(list_.head->item, 0);
  EXPECT_EQ(list_.head->score, 0.0);
  expectChained(list_);
}

}  // namespace
