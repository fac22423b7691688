/*
 * Checks how the work buffer's text pool and its item lists grow, and what a reset leaves behind.
 * Items refer to text in the shared pool, so the tests read it back through textOf after growth.
 * They also follow used and free, whose sum is the pool's size.
 */
#include "engine/cjk/ConversionWorkBuffer.h"

#include <gtest/gtest.h>

#include <string>

TEST(ConversionWorkBuffer, AppendGrowsThePoolUntilTheTextFits) {
  ConversionWorkBuffer buffer;
  ASSERT_EQ(buffer.init(), kResultSuccess);
  WorkItemList* list = buffer.lists[ConversionWorkBuffer::kPhraseExact];
  const std::u16string filler(4090, u'a');
  ASSERT_EQ(buffer.appendText(list, filler.data(), filler.size(), 0), kResultSuccess);
  // The pool starts at 4096 units: 4096 - 4090 = 6.
  EXPECT_EQ(buffer.free, 6u);
  // Ten units with six free: one step of 4096.
  const std::u16string ten(10, u'b');
  ASSERT_EQ(buffer.appendText(list, ten.data(), ten.size(), 1), kResultSuccess);
  EXPECT_EQ(buffer.free, 4096u + 6 - 10);
  EXPECT_EQ(buffer.used + buffer.free, 8192u);
  EXPECT_EQ(std::u16string(buffer.textOf(list->items[1]), 10), ten);
  // A text longer than one step still fits: the pool grows as often as needed.
  const std::u16string long_text(9000, u'c');
  // 4100 units are used and 4092 free here, so 9000 more need two further steps of 4096.
  ASSERT_EQ(buffer.appendText(list, long_text.data(), long_text.size(), 2), kResultSuccess);
  EXPECT_EQ(std::u16string(buffer.textOf(list->items[2]), 9000), long_text);
  // The first text must survive each growth of the pool.
  EXPECT_EQ(std::u16string(buffer.textOf(list->items[0]), 4090), filler);
}

TEST(ConversionWorkBuffer, ResetKeepsSizesAndTrieIndexes) {
  ConversionWorkBuffer buffer;
  ASSERT_EQ(buffer.init(), kResultSuccess);
  WorkItemList* list = buffer.lists[0];
  const std::u16string text(3000, u'x');
  ASSERT_EQ(buffer.appendText(list, text.data(), text.size(), 0), kResultSuccess);
  list->items[0].keyId = 7;
  list->items[0].trieIndex = 2;
  list->items[0].kind = 4;
  list->count = 1;
  const uint64_t pool = buffer.used + buffer.free;
  buffer.reset();
  EXPECT_EQ(buffer.used, 0u);
  // The whole pool becomes free again at its grown or initial size; nothing is given back.
  EXPECT_EQ(buffer.free, pool);
  EXPECT_EQ(list->count, 0u);
  EXPECT_EQ(list->items[0].keyId, -1);
  EXPECT_EQ(list->items[0].trieIndex, 2);
  EXPECT_EQ(list->items[0].kind, 4);
  EXPECT_EQ(list->items[0].textLength, 0);
  ASSERT_EQ(buffer.growList(buffer.lists[2], 5), kResultSuccess);
  EXPECT_EQ(buffer.lists[2]->capacity, 10u);
  EXPECT_EQ(buffer.lists[2]->items[9].keyId, -1);
  EXPECT_EQ(buffer.lists[2]->items[9].trieIndex, -1);
  // With a capacity of 10, slot 9 is the last, so index 10 is refused.
  EXPECT_EQ(buffer.appendText(buffer.lists[2], text.data(), 1, 10), kResultBadArgument);
}
