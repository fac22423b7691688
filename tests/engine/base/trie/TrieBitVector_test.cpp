/*
 * Checks the bit vector's rank and select answers, first on small cases worked out by hand and
 * then on random vectors compared with a running count. Bits are pushed first and build then
 * creates the index, with its two flags asking for select0 and select1 samples. The last tests pin
 * the serialized size and have checkIndex refuse an index that does not match what is expected.
 */
#include "trie/TrieBitVector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Returns void because the fatal GoogleTest assertions need a function without a result.
void fill(TrieBitVector& bits, const std::vector<bool>& values) {
  for (bool value : values) ASSERT_TRUE(bits.pushBack(value));
}

TEST(TrieBitVector, SelectInByteTable) {
  const uint8_t byte = 0b10110100;
  // The byte has ones at bits 2, 4, 5 and 7. Entries past the fourth one give 7, as does the empty
  // byte below.
  const uint8_t expected[8] = {2, 4, 5, 7, 7, 7, 7, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(kSelectInByte[i][byte], expected[i]) << i;
  EXPECT_EQ(kSelectInByte[0][0], 7);
  EXPECT_EQ(kSelectInByte[7][255], 7);
  EXPECT_EQ(kSelectInByte[0][1], 0);
}

TEST(TrieBitVector, Examples) {
  TrieBitVector ones;
  fill(ones, std::vector<bool>(512, true));
  ASSERT_TRUE(ones.build(false, true));
  EXPECT_EQ(ones.rank1(511), 511u);
  EXPECT_EQ(ones.select1(511), 511u);

  TrieBitVector seventy;
  std::vector<bool> values(70, false);
  values[3] = values[65] = true;
  fill(seventy, values);
  ASSERT_TRUE(seventy.build(true, true));
  EXPECT_EQ(seventy.select1(0), 3u);
  EXPECT_EQ(seventy.select1(1), 65u);
  // The zeros lie at 0, 1, 2 and 4, so number 3, counted from 0, is at 4.
  EXPECT_EQ(seventy.select0(3), 4u);
  EXPECT_EQ(seventy.rank1(66), 2u);
  EXPECT_EQ(seventy.rank1(0), 0u);

  TrieBitVector empty;
  ASSERT_TRUE(empty.build(true, true));
  EXPECT_EQ(empty.size(), 0u);
  EXPECT_EQ(empty.checkIndex(true, true, true), kTrieSuccess);
}

// rank1, select0 and select1 of random vectors of many densities agree with a plain count.
TEST(TrieBitVector, RankAndSelectAgreeWithNaiveCount) {
  struct Case {
    size_t size;
    double density;
  };
  const Case cases[] = {{1, 0.5},      {63, 0.5},     {64, 0.9},    {600, 0.3},    {4096, 0.5},
                        {10000, 0.01}, {10000, 0.99}, {70000, 0.5}, {70000, 0.001}};
  std::mt19937 random(2024);
  for (const Case& c : cases) {
    std::bernoulli_distribution coin(c.density);
    std::vector<bool> values(c.size);
    for (size_t i = 0; i < c.size; ++i) values[i] = coin(random);
    TrieBitVector bits;
    fill(bits, values);
    ASSERT_TRUE(bits.build(true, true));
    std::vector<uint64_t> onesAt;
    std::vector<uint64_t> zerosAt;
    uint64_t ones = 0;
    for (size_t i = 0; i < c.size; ++i) {
      // Compared before this bit is added, since rank1(i) counts the ones below i and leaves out
      // bit i.
      ASSERT_EQ(bits.rank1(i), ones) << "size " << c.size << " at " << i;
      ASSERT_EQ(bits.get(i), values[i]);
      (values[i] ? onesAt : zerosAt).push_back(i);
      ones += values[i];
    }
    EXPECT_EQ(bits.numOnes(), ones);
    for (size_t k = 0; k < onesAt.size(); ++k) ASSERT_EQ(bits.select1(k), onesAt[k]) << k;
    for (size_t k = 0; k < zerosAt.size(); ++k) ASSERT_EQ(bits.select0(k), zerosAt[k]) << k;
    EXPECT_EQ(bits.checkIndex(true, true, true), kTrieSuccess);
  }
}

TEST(TrieBitVector, RankEntriesOfAPartialLastBlock) {
  TrieBitVector bits;
  std::vector<bool> values(600, false);
  // Sets bits 512, 515 and so on up to 599, which makes 30 ones, with none in the first 512-bit
  // block.
  for (size_t i = 512; i < 600; i += 3) values[i] = true;
  fill(bits, values);
  ASSERT_TRUE(bits.build(false, false));
  // rank1(599) gives 29 because it excludes bit 599, so that bit is added separately.
  const uint64_t tail = bits.rank1(599) + values[599];
  // rank1 reaches into the second block's entry through each of its units.
  EXPECT_EQ(bits.rank1(576), (576 - 512 + 2) / 3);
  EXPECT_EQ(tail, 30u);
  // In order: a length and ten 64-bit units, two 32-bit counts, a length with three 12-byte rank
  // entries and 4 bytes of padding, then two empty sample vectors.
  EXPECT_EQ(bits.ioSize(), 8 + 80 + 8 + (8 + 36 + 4) + 8 + 8);
}

TEST(TrieBitVector, IndexCheckRefusesAnIndexThatDiffersFromTheBits) {
  TrieBitVector bits;
  fill(bits, std::vector<bool>(1000, true));
  ASSERT_TRUE(bits.build(true, true));
  EXPECT_EQ(bits.checkIndex(true, true, true), kTrieSuccess);
  EXPECT_EQ(bits.checkIndex(false, false, false), kTrieBadImage) << "an index where none belongs";
  TrieBitVector plain;
  fill(plain, std::vector<bool>(1000, true));
  ASSERT_TRUE(plain.build(false, false));
  EXPECT_EQ(plain.checkIndex(true, false, true), kTrieBadImage) << "missing select samples";
}

}  // namespace
