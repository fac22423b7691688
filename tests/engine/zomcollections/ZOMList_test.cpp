/*
 * Exercises the linked list through its C interface: creation, iterators, insertion, removal,
 * sorting, the node pool and copying. Elements are stored either inline, as bytes of a fixed size,
 * or in pointer mode, where the storage holds the caller's pointer. The fixture makes lists and
 * destroys them after each test, while global counters filled by the callbacks show how often
 * elements were freed or copied. A counting allocator that can refuse requests shows which steps
 * allocate and that failures leave nothing behind.
 */
#include "zomcollections/zomlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

extern "C" int zomcollectionsHeadersWorkFromC(void);

namespace {

TEST(PublicHeaders, WorkFromC) { EXPECT_EQ(zomcollectionsHeadersWorkFromC(), 1); }

constexpr ZOMStatus kMaxReached = 0xC0090003;
constexpr ZOMStatus kInvalid = 0xC0090005;
constexpr ZOMStatus kNoMemory = 0xC009000A;
constexpr ZOMStatus kNullArgument = 0xC009000F;
constexpr ZOMStatus kDuplicate = 0xC0090010;
// A null list gives this code, while a null iterator, output or element gives kNullArgument.
constexpr ZOMStatus kNullList = 0xC009001F;

// Compares rather than subtracts, as a difference of two ints can overflow.
int32_t compareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

int32_t compareIntsDescending(const void* a, const void* b) { return compareInts(b, a); }

// Pointer mode: the storage holds a char*.
int32_t compareNames(const void* a, const void* b) {
  return std::strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

// An element that sorts by key and remembers where it came from.
struct Tagged {
  int key;
  int tag;
};

int32_t compareKeys(const void* a, const void* b) {
  return compareInts(&static_cast<const Tagged*>(a)->key, &static_cast<const Tagged*>(b)->key);
}

// Shared by the free callbacks and set to 0 before each test.
int gFreed = 0;
// Only counts, since an int stored inline owns nothing to release.
void countFree(ZOMAllocator*, void*) { ++gFreed; }

// The callback gets the address of the storage, so the text to free is one dereference away.
void freeName(ZOMAllocator* allocator, void* element) {
  ++gFreed;
  ZOMMemory_Free(allocator, *static_cast<char**>(element));
}

// Lists made through make are registered in lists_ and destroyed in TearDown. A test that destroys
// such a list itself must call release first, or it would be destroyed twice.
class ZOMListTest : public ::testing::Test {
 protected:
  void SetUp() override { gFreed = 0; }
  void TearDown() override {
    // Destroy sets only the loop's copy of the pointer to null. The vector keeps its old values,
    // which aren't used again.
    for (ZOMList* list : lists_) ZOMList_Destroy(&list);
  }

  ZOMList* intList(ZOMAllocator* allocator = nullptr, int32_t unique = 0) {
    return make(allocator, compareInts, countFree, unique, 0, sizeof(int));
  }
  // An allocator passed in must live until TearDown. One that is local to the test is gone by
  // then, so such tests use allocator_ or create and destroy their lists directly.
  ZOMList* make(ZOMAllocator* allocator, ZOMListCompareFn compare, ZOMListFreeFn free,
                int32_t unique, int32_t pointerMode, uint64_t elementSize) {
    ZOMList* list = nullptr;
    EXPECT_EQ(
        ZOMList_Create(&list, allocator, compare, free, nullptr, unique, pointerMode, elementSize),
        ZOM_SUCCESS);
    lists_.push_back(list);
    return list;
  }
  // Hands a list over to the test, which destroys it itself.
  void release(ZOMList* list) { lists_.erase(std::find(lists_.begin(), lists_.end(), list)); }

  // Walks with the read-only iterators, and fits only lists that store ints inline.
  static std::vector<int> contents(ZOMList* list) {
    std::vector<int> values;
    ZOMListIterator it;
    ZOMListIterator end;
    ZOMList_BeginConst(list, &it);
    ZOMList_EndConst(list, &end);
    for (; !it.constOps->equals(&it, &end); it.constOps->next(&it)) {
      values.push_back(*static_cast<const int*>(it.constOps->value(&it)));
    }
    return values;
  }
  // ASSERT leaves only this helper when an insert fails; the calling test goes on.
  static void appendAll(ZOMList* list, const std::vector<int>& values) {
    for (int value : values) ASSERT_EQ(ZOMList_InsertTail(list, &value), ZOM_SUCCESS);
  }
  static int32_t sortedFlag(ZOMList* list) {
    // Starts at -1, so a flag that was not written differs from both real answers.
    int32_t sorted = -1;
    ZOMList_IsSorted(list, &sorted);
    return sorted;
  }

  zomtest::RecordingContext context_;
  zomtest::CountingAllocator allocator_;  // outlives the lists destroyed in TearDown
  std::vector<ZOMList*> lists_;
};

TEST_F(ZOMListTest, CreateRefusesBadSettings) {
  struct Case {
    const char* name;
    ZOMListCompareFn compare;
    int32_t unique;
    int32_t pointerMode;
    uint64_t elementSize;
    ZOMStatus expected;
  };
  // The size limit is tried one byte above 4 GiB. The flag value 2 shows that any non-zero unique
  // counts as set, and the pointer mode rows pass size 0 because no inline size is needed there.
  const Case cases[] = {
      {"inline with element size 0", compareInts, 0, 0, 0, kInvalid},
      {"inline element above 4 GiB", compareInts, 0, 0, (uint64_t{1} << 32) + 1, kInvalid},
      {"unique without compare", nullptr, 1, 0, 4, kInvalid},
      {"any unique flag without compare", nullptr, 2, 1, 0, kInvalid},
      {"pointer mode ignores the size", nullptr, 0, 1, 0, ZOM_SUCCESS},
      {"unique with compare", compareInts, 1, 0, 4, ZOM_SUCCESS},
  };
  for (const Case& c : cases) {
    ZOMList* list = nullptr;
    EXPECT_EQ(ZOMList_Create(&list, nullptr, c.compare, nullptr, nullptr, c.unique, c.pointerMode,
                             c.elementSize),
              c.expected)
        << c.name;
    EXPECT_EQ(list == nullptr, c.expected != ZOM_SUCCESS) << c.name;
    if (list != nullptr) ZOMList_Destroy(&list);
  }
  EXPECT_EQ(ZOMList_Create(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 0), kNullList);
}

TEST_F(ZOMListTest, FailedCreateLeavesNothingAllocated) {
  // Creating a list takes two allocations, the record and the end node. Refusing the second shows
  // that the first is given back.
  for (uint64_t allowed : {0u, 1u}) {
    zomtest::CountingAllocator allocator;
    allocator.refuseAfter(allowed);
    ZOMList* list = nullptr;
    EXPECT_EQ(ZOMList_Create(&list, allocator.get(), nullptr, nullptr, nullptr, 0, 1, 0),
              kNoMemory);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(allocator.live(), 0u) << allowed << " allocations allowed";
  }
}

// With no elements, the first, last and end positions are all the end node, and stepping from it
// either way comes back to it.
TEST_F(ZOMListTest, EmptyListPositions) {
  ZOMList* list = intList();
  ZOMListIterator begin, last, end;
  ZOMList_Begin(list, &begin);
  ZOMList_Last(list, &last);
  ZOMList_End(list, &end);
  EXPECT_TRUE(begin.ops->equals(&begin, &end));
  EXPECT_TRUE(last.ops->equals(&last, &end));
  int32_t empty = 0;
  EXPECT_EQ(ZOMList_IsEmpty(list, &empty), ZOM_SUCCESS);
  EXPECT_EQ(empty, 1);
  end.ops->next(&end);
  EXPECT_TRUE(end.ops->equals(&end, &begin));
  end.ops->previous(&end);
  EXPECT_TRUE(end.ops->equals(&end, &begin));
  EXPECT_EQ(*static_cast<int*>(end.ops->value(&end)), 0);  // the end node's zeroed storage
}

// Both iterators stand on the same node, yet their operation tables differ and equals returns 0. A
// loop therefore has to pair Begin with End and BeginConst with EndConst, or its end test wouldn't
// be met.
TEST_F(ZOMListTest, MutableAndReadOnlyIteratorsNeverCompareEqual) {
  ZOMList* list = intList();
  appendAll(list, {1});
  ZOMListIterator mutableIt, readOnly;
  ZOMList_Begin(list, &mutableIt);
  ZOMList_BeginConst(list, &readOnly);
  EXPECT_EQ(mutableIt.node, readOnly.node);
  EXPECT_EQ(mutableIt.ops->equals(&mutableIt, &readOnly), 0);
  EXPECT_EQ(readOnly.constOps->equals(&readOnly, &mutableIt), 0);
  EXPECT_EQ(mutableIt.ops, &ZOMListIteratorOps);
  EXPECT_EQ(readOnly.constOps, &ZOMListConstIteratorOps);
  EXPECT_EQ(ZOMListIteratorOps.reserved1, nullptr);
  EXPECT_EQ(ZOMListConstIteratorOps.reserved2, nullptr);
}

TEST_F(ZOMListTest, InsertionOrder) {
  ZOMList* list = intList();
  appendAll(list, {1, 2, 3});
  const int zero = 0;
  ASSERT_EQ(ZOMList_InsertHead(list, &zero), ZOM_SUCCESS);
  ZOMListIterator it;
  ZOMList_Begin(list, &it);
  it.ops->next(&it);
  it.ops->next(&it);  // on 2
  const int nine = 9;
  // Insert puts the element in front of the iterator's position: with the iterator on 2 in 0, 1,
  // 2, 3 the result is 0, 1, 9, 2, 3.
  ASSERT_EQ(ZOMList_Insert(list, &it, &nine), ZOM_SUCCESS);
  EXPECT_EQ(*static_cast<int*>(it.ops->value(&it)), 9);  // the iterator stands on the new element
  EXPECT_EQ(contents(list), (std::vector<int>{0, 1, 9, 2, 3}));
  ZOMList_Last(list, &it);
  EXPECT_EQ(*static_cast<int*>(it.ops->value(&it)), 3);
  it.ops->next(&it);
  ZOMListIterator end;
  ZOMList_End(list, &end);
  EXPECT_TRUE(it.ops->equals(&it, &end));
  uint64_t count = 0;
  ZOMList_GetCount(list, &count);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(sortedFlag(list), 0);
}

TEST_F(ZOMListTest, PointerModeReadingLoopAndDestroyFreesEachNameOnce) {
  // The size 123 has no effect in pointer mode.
  ZOMList* list = make(nullptr, compareNames, freeName, 0, 1, 123);
  release(list);
  for (const char* name : {"NaviJapaneseData.bin", "NaviKoreanData.bin", "readme.txt"}) {
    // The pointer itself is the element here, not its address. From then on the list owns the text
    // and releases it through freeName.
    ASSERT_EQ(ZOMList_InsertTail(list, ZOMMemory_CopyText(nullptr, name, std::strlen(name))),
              ZOM_SUCCESS);
  }
  int32_t pointerMode = 0;
  ZOMList_GetPointerMode(list, &pointerMode);
  EXPECT_EQ(pointerMode, 1);
  std::vector<std::string> names;
  ZOMListIterator it, end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  for (; !it.ops->equals(&it, &end); it.ops->next(&it)) {
    // value gives the address of the storage, hence the extra dereference.
    names.push_back(*static_cast<char**>(it.ops->value(&it)));
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"NaviJapaneseData.bin", "NaviKoreanData.bin", "readme.txt"}));
  EXPECT_EQ(ZOMList_Destroy(&list), ZOM_SUCCESS);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(gFreed, 3);
}

TEST_F(ZOMListTest, PointerModeAcceptsANullElementExceptSorted) {
  ZOMList* list = make(nullptr, compareNames, nullptr, 0, 1, 0);
  EXPECT_EQ(ZOMList_InsertTail(list, nullptr), ZOM_SUCCESS);
  // A sorted insert has to compare, and compareNames can't read a null text.
  EXPECT_EQ(ZOMList_InsertSorted(list, nullptr), kNullArgument);
  ZOMList* inlineList = intList();
  // An inline list copies bytes from the element, so it needs a real address.
  EXPECT_EQ(ZOMList_InsertTail(inlineList, nullptr), kNullArgument);
}

TEST_F(ZOMListTest, Remove) {
  ZOMList* list = intList();
  appendAll(list, {1, 2, 3});
  ZOMListIterator it;
  ZOMList_End(list, &it);
  EXPECT_EQ(ZOMList_Remove(list, &it), ZOM_SUCCESS);  // the end position: nothing happens
  EXPECT_EQ(contents(list).size(), 3u);
  EXPECT_EQ(gFreed, 0);

  ZOMList_Begin(list, &it);
  ASSERT_EQ(ZOMList_Remove(list, &it), ZOM_SUCCESS);
  EXPECT_EQ(*static_cast<int*>(it.ops->value(&it)), 2);  // moved to the following element
  ZOMList_Last(list, &it);
  // Nothing follows the last element, so the iterator ends up on the end position.
  ASSERT_EQ(ZOMList_Remove(list, &it), ZOM_SUCCESS);
  ZOMListIterator end;
  ZOMList_End(list, &end);
  EXPECT_TRUE(it.ops->equals(&it, &end));
  EXPECT_EQ(contents(list), std::vector<int>{2});
  EXPECT_EQ(gFreed, 2);
}

// An iterator carries the list it belongs to, and a zeroed one belongs to none. Both are refused
// before either list changes.
TEST_F(ZOMListTest, IteratorsOfAnotherListAreRefused) {
  ZOMList* first = intList();
  ZOMList* second = intList();
  appendAll(first, {1});
  ZOMListIterator foreign;
  ZOMList_Begin(first, &foreign);
  const int value = 5;
  EXPECT_EQ(ZOMList_Insert(second, &foreign, &value), kInvalid);
  EXPECT_EQ(ZOMList_Remove(second, &foreign), kInvalid);
  ZOMListIterator blank{};
  EXPECT_EQ(ZOMList_Insert(first, &blank, &value), kInvalid);
  EXPECT_EQ(contents(first), std::vector<int>{1});
  EXPECT_TRUE(contents(second).empty());
}

TEST_F(ZOMListTest, MaximumCountIsRecordedDuplicatesAreNot) {
  ZOMList* list = intList(nullptr, 1);
  ASSERT_EQ(ZOMList_SetMaxCount(list, 2), ZOM_SUCCESS);
  appendAll(list, {1, 2});
  // Cleared just before the failing call, so that onlyCode sees that call's error alone.
  context_.errors().clear();
  const int three = 3;
  EXPECT_EQ(ZOMList_InsertTail(list, &three), kMaxReached);
  ASSERT_EQ(context_.errors().onlyCode(), kMaxReached);
  EXPECT_EQ(context_.errors().entries()[0].sourceFile, "../../../source/zomcollections/zomlist.c");

  // The limit of 2 is taken away first, so that the next inserts are answered for the duplicate
  // and not for the count.
  ZOMList_SetMaxCount(list, 0);
  context_.errors().clear();
  const int one = 1;
  EXPECT_EQ(ZOMList_InsertHead(list, &one), kDuplicate);
  EXPECT_EQ(ZOMList_InsertSorted(list, &one), kDuplicate);
  EXPECT_TRUE(context_.errors().entries().empty());
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2}));
}

TEST_F(ZOMListTest, UniqueOrSortedInsertWithoutCompareIsRefused) {
  ZOMList* list = make(nullptr, nullptr, nullptr, 0, 0, sizeof(int));
  const int value = 1;
  EXPECT_EQ(ZOMList_InsertSorted(list, &value), kInvalid);
  // Setting the flag later succeeds even without a compare function, unlike in Create; it is the
  // insert that is then refused.
  ASSERT_EQ(ZOMList_SetUnique(list, 1), ZOM_SUCCESS);
  EXPECT_EQ(ZOMList_InsertTail(list, &value), kInvalid);
  // A null compare means the list's own, and this list has none.
  EXPECT_EQ(ZOMList_Sort(list, nullptr), kInvalid);
  EXPECT_TRUE(contents(list).empty());
  int32_t unique = 0;
  ZOMList_GetUnique(list, &unique);
  EXPECT_EQ(unique, 1);
}

TEST_F(ZOMListTest, SortedInsertGoesAfterEqualElements) {
  ZOMList* list = make(nullptr, compareKeys, nullptr, 0, 0, sizeof(Tagged));
  const Tagged unsorted[] = {{5, 0}, {1, 1}, {3, 2}, {3, 3}};
  for (const Tagged& t : unsorted) ZOMList_InsertTail(list, &t);
  EXPECT_EQ(sortedFlag(list), 0);
  const Tagged inserted[] = {{3, 10}, {0, 11}, {9, 12}, {5, 13}};
  // The first of these meets an unsorted list of 5, 1, 3, 3. The whole list still has to come out
  // in order, so a sorted insert can't just look for a place in what is there.
  for (const Tagged& t : inserted) ASSERT_EQ(ZOMList_InsertSorted(list, &t), ZOM_SUCCESS);
  EXPECT_EQ(sortedFlag(list), 1);

  std::vector<int> keys;
  std::vector<int> tagsOfThree;
  ZOMListIterator it, end;
  ZOMList_Begin(list, &it);
  ZOMList_End(list, &end);
  for (; !it.ops->equals(&it, &end); it.ops->next(&it)) {
    const Tagged* t = static_cast<const Tagged*>(it.ops->value(&it));
    keys.push_back(t->key);
    if (t->key == 3) tagsOfThree.push_back(t->tag);
  }
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 3, 3, 3, 5, 5, 9}));
  // Only the last tag is checked; the order of tags 2 and 3 between themselves is left open.
  EXPECT_EQ(tagsOfThree.back(), 10);  // after the equal ones already there
}

TEST_F(ZOMListTest, SortOrdersEveryInput) {
  // A fixed seed gives the same inputs on each run.
  std::mt19937 random(7);
  std::vector<std::vector<int>> inputs = {
      {},        {1},       {2, 1},          {1, 2},          {1, 1, 1},
      {3, 1, 2}, {2, 3, 1}, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, std::vector<int>(300, 4)};
  for (int size : {7, 50, 500}) {
    std::vector<int> values(size);
    // Only 20 different values, so the larger inputs hold many equal elements.
    for (int& v : values) v = static_cast<int>(random() % 20);
    inputs.push_back(values);
  }
  for (const std::vector<int>& input : inputs) {
    ZOMList* list = intList();
    appendAll(list, input);
    ASSERT_EQ(ZOMList_Sort(list, nullptr), ZOM_SUCCESS);
    std::vector<int> expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(contents(list), expected) << ::testing::PrintToString(input);
    EXPECT_EQ(sortedFlag(list), 1);

    // The list is in ascending order by now, so this call also covers an input that is exactly the
    // wrong way round. The compare passed in takes the place of the list's own.
    ASSERT_EQ(ZOMList_Sort(list, compareIntsDescending), ZOM_SUCCESS);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(contents(list), expected) << "descending " << ::testing::PrintToString(input);
    EXPECT_EQ(sortedFlag(list), 1);  // also after a foreign order
  }
}

TEST_F(ZOMListTest, SortExchangesElementsNotNodes) {
  // The names are literals, so the list gets no free callback.
  ZOMList* list = make(nullptr, compareNames, nullptr, 0, 1, 0);
  const char* names[] = {"c", "a", "b"};
  for (const char* name : names) ZOMList_InsertTail(list, name);
  ZOMListIterator first;
  ZOMList_Begin(list, &first);
  ASSERT_EQ(ZOMList_Sort(list, nullptr), ZOM_SUCCESS);
  // An iterator kept across a sort stays on its position but may read a different element
  // afterwards.
  EXPECT_STREQ(*static_cast<char**>(first.ops->value(&first)), "a");  // same node, new element
}

TEST_F(ZOMListTest, SortOfOneElementOnlySetsTheFlag) {
  zomtest::CountingAllocator& allocator = allocator_;
  ZOMList* list = intList(allocator.get());
  appendAll(list, {4});
  // One element is in order by nature, yet the flag is 0: it isn't worked out from the contents.
  EXPECT_EQ(sortedFlag(list), 0);
  const uint64_t before = allocator.allocations;
  EXPECT_EQ(ZOMList_Sort(list, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(sortedFlag(list), 1);
  // With nothing to exchange, no swap buffer is requested.
  EXPECT_EQ(allocator.allocations, before);
}

TEST_F(ZOMListTest, SortWithoutSwapBufferChangesNothing) {
  zomtest::CountingAllocator& allocator = allocator_;
  ZOMList* list = intList(allocator.get());
  appendAll(list, {3, 1, 2});
  // Refusal starts only after the list is filled, so the buffer for the sort is the first request
  // to fail.
  allocator.refuseAfter(0);
  EXPECT_EQ(ZOMList_Sort(list, nullptr), kNoMemory);
  EXPECT_EQ(contents(list), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(sortedFlag(list), 0);
}

TEST_F(ZOMListTest, SwapThroughIterators) {
  ZOMList* list = intList();
  appendAll(list, {1, 2});
  ZOMListIterator first, last, end;
  ZOMList_Begin(list, &first);
  ZOMList_Last(list, &last);
  ZOMList_End(list, &end);
  // The contents change places and the iterators stay on their nodes, so first now reads 2.
  ASSERT_EQ(first.ops->swap(&first, &last), ZOM_SUCCESS);
  EXPECT_EQ(contents(list), (std::vector<int>{2, 1}));
  EXPECT_EQ(first.ops->swap(&first, &end), kInvalid);  // the end position holds no element
  EXPECT_EQ(first.ops->swap(&first, nullptr), kNullArgument);

  ZOMList* wide = make(nullptr, nullptr, nullptr, 0, 0, 64);
  char block[64] = {};
  ZOMList_InsertTail(wide, block);
  ZOMListIterator wideIt;
  ZOMList_Begin(wide, &wideIt);
  EXPECT_EQ(first.ops->swap(&first, &wideIt), kInvalid);  // different element sizes
  EXPECT_EQ(contents(list), (std::vector<int>{2, 1}));
}

TEST_F(ZOMListTest, PoolGrowth) {
  zomtest::CountingAllocator& allocator = allocator_;
  ZOMList* list = intList(allocator.get());
  EXPECT_EQ(ZOMList_SetGrowth(list, 1), kInvalid);
  ASSERT_EQ(ZOMList_Reserve(list, 3), ZOM_SUCCESS);
  // Counted after Reserve, so that the pool's own allocations are left out.
  uint64_t before = allocator.allocations;
  appendAll(list, {1, 2, 3});
  EXPECT_EQ(allocator.allocations, before) << "reserved nodes are used";

  ASSERT_EQ(ZOMList_SetGrowth(list, 4), ZOM_SUCCESS);
  // The three reserved nodes are in use. The fourth element makes the pool add four nodes and
  // takes one, which leaves exactly enough for 5, 6 and 7.
  appendAll(list, {4});
  EXPECT_EQ(allocator.allocations, before + 4) << "an empty pool grows by four";
  appendAll(list, {5, 6, 7});
  EXPECT_EQ(allocator.allocations, before + 4);

  ZOMListIterator it;
  ZOMList_Begin(list, &it);
  const uint64_t freesBefore = allocator.frees;
  ASSERT_EQ(ZOMList_Remove(list, &it), ZOM_SUCCESS);
  EXPECT_EQ(allocator.frees, freesBefore) << "a removed node goes back to the pool";
  // The element is freed at once, even though its node is kept for the next insert.
  EXPECT_EQ(gFreed, 1);
  appendAll(list, {8});
  EXPECT_EQ(allocator.allocations, before + 4);
  EXPECT_EQ(contents(list), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(ZOMListTest, PoolGrowthOfZeroAddsOneNode) {
  zomtest::CountingAllocator& allocator = allocator_;
  ZOMList* list = intList(allocator.get());
  // The pool is in use from here on, but nothing was reserved. Each of the two inserts then finds
  // it empty and adds a single node.
  ASSERT_EQ(ZOMList_Reserve(list, 0), ZOM_SUCCESS);
  const uint64_t before = allocator.allocations;
  appendAll(list, {1, 2});
  EXPECT_EQ(allocator.allocations, before + 2);
}

TEST_F(ZOMListTest, ClearFreesEachElementOnceAndDropsThePool) {
  zomtest::CountingAllocator& allocator = allocator_;
  ZOMList* list = intList(allocator.get());
  // Five nodes for three elements leave two unused ones, so Clear has to release spare nodes as
  // well as used ones.
  ZOMList_Reserve(list, 5);
  appendAll(list, {1, 2, 3});
  ASSERT_EQ(ZOMList_Clear(list), ZOM_SUCCESS);
  EXPECT_EQ(gFreed, 3);
  EXPECT_TRUE(contents(list).empty());
  EXPECT_EQ(allocator.live(), 2u) << "only the record and its end node remain";
  appendAll(list, {4});
  EXPECT_EQ(allocator.live(), 3u) << "a node allocated directly";
  ZOMList_Clear(list);
  EXPECT_EQ(gFreed, 4);
}

TEST_F(ZOMListTest, ReserveFailureKeepsTheNodesAdded) {
  zomtest::CountingAllocator& allocator = allocator_;
  ZOMList* list = intList(allocator.get());
  allocator.refuseAfter(3);  // the pool end and two nodes
  EXPECT_EQ(ZOMList_Reserve(list, 5), kNoMemory);
  const uint64_t before = allocator.allocations;
  // The two nodes obtained before the refusal stay in the pool and serve these inserts without a
  // new allocation.
  appendAll(list, {1, 2});
  EXPECT_EQ(allocator.allocations, before);
  const int three = 3;
  EXPECT_EQ(ZOMList_InsertTail(list, &three), kNoMemory) << "an empty pool cannot grow";
  EXPECT_EQ(contents(list), (std::vector<int>{1, 2}));
}

TEST_F(ZOMListTest, CopyOfAPointerListSharesItsObjects) {
  ZOMList* source = make(nullptr, compareNames, freeName, 0, 1, 0);
  // The test destroys both lists itself, and the copy goes first to show that this frees no names.
  release(source);
  for (const char* name : {"b", "a"}) {
    ZOMList_InsertTail(source, ZOMMemory_CopyText(nullptr, name, 1));
  }
  ZOMList* copy = nullptr;
  ASSERT_EQ(ZOMList_Copy(&copy, nullptr, source), ZOM_SUCCESS);
  EXPECT_EQ(sortedFlag(copy), 0);
  ZOMListIterator a, b;
  ZOMList_Begin(source, &a);
  ZOMList_Begin(copy, &b);
  // Both lists hold the same text addresses. Only the source frees them, so the copy must not be
  // read after the source is destroyed.
  EXPECT_EQ(*static_cast<char**>(a.ops->value(&a)), *static_cast<char**>(b.ops->value(&b)));
  ZOMList_Destroy(&copy);
  EXPECT_EQ(gFreed, 0);
  ZOMList_Destroy(&source);
  EXPECT_EQ(gFreed, 2);
}

// Inline elements that own a text: the copy callback duplicates it, the free callback releases it.
struct Word {
  char* text;
  int rank;
};

// SetUp doesn't reset this counter, so the test that reads it sets it to 0 first.
int gCopied = 0;
// The element is already in its new storage with the source's bytes, so text still points to the
// source's text. Replacing it gives the new element a text of its own; without that, two elements
// would free the same one.
ZOMStatus copyWord(ZOMAllocator* allocator, void* element, const void*) {
  Word* word = static_cast<Word*>(element);
  word->text = ZOMMemory_CopyText(allocator, word->text, std::strlen(word->text));
  // Returns before counting, so gCopied holds only copies that succeeded.
  if (word->text == nullptr) return 0xC009000A;
  ++gCopied;
  return ZOM_SUCCESS;
}

void freeWord(ZOMAllocator* allocator, void* element) {
  ++gFreed;
  ZOMMemory_Free(allocator, static_cast<Word*>(element)->text);
}

TEST_F(ZOMListTest, CopyOfAnInlineListDuplicatesThroughTheCallback) {
  // Local to the test, so neither list is registered with the fixture; both are destroyed below,
  // before the allocator goes.
  zomtest::CountingAllocator allocator;
  ZOMList* source = nullptr;
  ASSERT_EQ(
      ZOMList_Create(&source, allocator.get(), nullptr, freeWord, copyWord, 0, 0, sizeof(Word)),
      ZOM_SUCCESS);
  gCopied = 0;
  for (const char* text : {"one", "two", "three"}) {
    // The literal is only read. The insert stores a duplicate made by copyWord, so freeWord
    // doesn't touch the literal.
    Word word{const_cast<char*>(text), 1};
    ASSERT_EQ(ZOMList_InsertTail(source, &word), ZOM_SUCCESS);
  }
  EXPECT_EQ(gCopied, 3);

  ZOMList* copy = nullptr;
  ASSERT_EQ(ZOMList_Copy(&copy, allocator.get(), source), ZOM_SUCCESS);
  // Three copies came from the inserts and three from copying the list. The same six texts are
  // freed at the end.
  EXPECT_EQ(gCopied, 6);
  ZOMListIterator a, b;
  ZOMList_Begin(source, &a);
  ZOMList_Begin(copy, &b);
  const Word* original = static_cast<const Word*>(a.ops->value(&a));
  const Word* duplicate = static_cast<const Word*>(b.ops->value(&b));
  EXPECT_STREQ(duplicate->text, "one");
  EXPECT_NE(duplicate->text, original->text);

  ZOMList_Destroy(&copy);
  ZOMList_Destroy(&source);
  EXPECT_EQ(gFreed, 6);
  EXPECT_EQ(allocator.live(), 0u);
}

TEST_F(ZOMListTest, FailedCopyLeavesNothingBehind) {
  ZOMList* source = nullptr;
  // The source uses the default allocator, so its own allocations don't count against the limit
  // set for the copy.
  ASSERT_EQ(ZOMList_Create(&source, nullptr, nullptr, freeWord, copyWord, 0, 0, sizeof(Word)),
            ZOM_SUCCESS);
  lists_.push_back(source);
  for (const char* text : {"one", "two", "three"}) {
    Word word{const_cast<char*>(text), 1};
    ASSERT_EQ(ZOMList_InsertTail(source, &word), ZOM_SUCCESS);
  }
  // The copy takes its record, its end node, then a node and a text per element: fail at each
  // of those steps in turn.
  zomtest::CountingAllocator allocator;
  // One record, one end node and two allocations for each of three elements make eight, so each
  // limit from 0 to 7 stops the copy at a different step.
  for (uint64_t allowed = 0; allowed < 8; ++allowed) {
    allocator.refuseAfter(allowed);
    // A marker that no real list would have, used only to show that a failed copy doesn't write
    // its output; it isn't dereferenced.
    ZOMList* copy = reinterpret_cast<ZOMList*>(0x1);
    EXPECT_EQ(ZOMList_Copy(&copy, allocator.get(), source), kNoMemory) << allowed;
    EXPECT_EQ(copy, reinterpret_cast<ZOMList*>(0x1)) << "out untouched";
    EXPECT_EQ(allocator.live(), 0u) << allowed << " allocations allowed";
  }
}

TEST_F(ZOMListTest, NullArguments) {
  ZOMListIterator it;
  uint64_t count;
  int32_t flag;
  const int value = 0;
  // The other arguments are valid where possible, so the null list is what decides the code. For
  // Copy, the null output pointer counts as the null list.
  const ZOMStatus nullList[] = {
      ZOMList_Destroy(nullptr),
      ZOMList_Clear(nullptr),
      ZOMList_Copy(nullptr, nullptr, nullptr),
      ZOMList_Insert(nullptr, &it, &value),
      ZOMList_InsertHead(nullptr, &value),
      ZOMList_InsertTail(nullptr, &value),
      ZOMList_InsertSorted(nullptr, &value),
      ZOMList_Remove(nullptr, &it),
      ZOMList_Sort(nullptr, compareInts),
      ZOMList_Reserve(nullptr, 1),
      ZOMList_SetGrowth(nullptr, 2),
      ZOMList_SetUnique(nullptr, 1),
      ZOMList_SetMaxCount(nullptr, 1),
      ZOMList_GetCount(nullptr, &count),
      ZOMList_IsEmpty(nullptr, &flag),
      ZOMList_GetPointerMode(nullptr, &flag),
      ZOMList_IsSorted(nullptr, &flag),
      ZOMList_GetUnique(nullptr, &flag),
      ZOMList_Begin(nullptr, &it),
      ZOMList_EndConst(nullptr, &it),
  };
  for (ZOMStatus status : nullList) EXPECT_EQ(status, kNullList);
  ZOMList* destroyed = nullptr;
  // Destroy sets the caller's pointer to null, so a second call on the same variable ends here
  // with an error code and frees nothing.
  EXPECT_EQ(ZOMList_Destroy(&destroyed), kNullList);

  ZOMList* list = intList();
  const ZOMStatus nullOut[] = {
      ZOMList_Insert(list, nullptr, &value), ZOMList_Remove(list, nullptr),
      ZOMList_GetCount(list, nullptr),       ZOMList_IsEmpty(list, nullptr),
      ZOMList_Begin(list, nullptr),          ZOMList_LastConst(list, nullptr),
  };
  for (ZOMStatus status : nullOut) EXPECT_EQ(status, kNullArgument);
}

}  // namespace
