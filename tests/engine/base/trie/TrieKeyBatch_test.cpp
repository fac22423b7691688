/*
 * Checks that a batch gives back the keys pushed into it, read through the index operator with
 * their lengths, weights and ids, and that it sums their lengths. The tests also look at the
 * storage itself, through key bytes and block pointers, to show that a reset hands the same memory
 * out again. A refused push leaves a failure mark that lasts until the reset.
 */
#include "trie/TrieKeyBatch.h"

#include <gtest/gtest.h>

#include <string>

#include "trie/TrieStatus.h"

namespace {

TEST(TrieKeyBatch, KeepsEveryKeyWithItsWeight) {
  TrieKeyBatch batch;
  std::vector<std::string> texts;
  // Lengths cycle through 0 to 39, so empty keys are stored too; the three keys after the loop
  // have lengths of 1024, one more, and 3000.
  for (int i = 0; i < 1000; ++i)
    texts.push_back(std::string(static_cast<size_t>(i % 40), 'a' + i % 26));
  texts.push_back(std::string(1024, 'b'));
  texts.push_back(std::string(1025, 'c'));
  texts.push_back(std::string(3000, 'd'));
  for (size_t i = 0; i < texts.size(); ++i) {
    ASSERT_TRUE(batch.push(texts[i].data(), texts[i].size(), static_cast<float>(i)));
  }
  ASSERT_EQ(batch.size(), texts.size());
  uint64_t total = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(std::string(batch[i].bytes(), batch[i].length()), texts[i]);
    EXPECT_EQ(batch[i].weight(), static_cast<float>(i));
    total += texts[i].size();
  }
  EXPECT_EQ(batch.totalLength(), total);
  EXPECT_EQ(&batch.keyInBlock(256), &batch.keyBlockSlot(256)[0]) << "key 256 opens block 1";
  EXPECT_FALSE(batch.failed());
}

TEST(TrieKeyBatch, PushVariants) {
  TrieKeyBatch batch;
  ASSERT_TRUE(batch.push("zero ended"));
  EXPECT_EQ(batch[0].weight(), 1.0f);
  TrieKey key;
  key.set("abc", 3);
  key.setId(77);
  ASSERT_TRUE(batch.push(key, '!'));
  EXPECT_EQ(batch[1].length(), 3u);
  EXPECT_EQ(batch[1].bytes()[3], '!') << "the end byte follows the key in storage";
  EXPECT_EQ(batch[1].id(), 77u);
  EXPECT_EQ(batch.totalLength(), 10u + 3u);
  ASSERT_TRUE(batch.push(key));
  EXPECT_EQ(batch[2].id(), 77u);
}

TEST(TrieKeyBatch, ResetReusesTheBlocks) {
  TrieKeyBatch batch;
  ASSERT_TRUE(batch.push("first"));
  // Both pointers are taken before the reset, so the comparisons below can tell reused memory from
  // a new allocation.
  const char* firstBytes = batch[0].bytes();
  TrieKey* firstBlock = batch.keyBlockSlot(0);
  batch.reset();
  EXPECT_EQ(batch.size(), 0u);
  EXPECT_EQ(batch.totalLength(), 0u);
  ASSERT_TRUE(batch.push("again"));
  EXPECT_EQ(batch[0].bytes(), firstBytes);
  EXPECT_EQ(batch.keyBlockSlot(0), firstBlock);
  batch.clear();
  EXPECT_EQ(batch.size(), 0u);
}

TEST(TrieKeyBatch, UnstorableKeyFailsThePushAndMarksTheBatch) {
  TrieKeyBatch batch;
  EXPECT_FALSE(batch.push(nullptr));
  EXPECT_TRUE(batch.failed());
  batch.reset();
  EXPECT_FALSE(batch.failed());
  // One byte over kTrieMaxKeyLength: the refused key must not be counted in the size either.
  std::string tooLong(kTrieMaxKeyLength + 1, 'x');
  EXPECT_FALSE(batch.push(tooLong.data(), tooLong.size(), 1.0f));
  EXPECT_TRUE(batch.failed());
  EXPECT_EQ(batch.size(), 0u);
}

}  // namespace
