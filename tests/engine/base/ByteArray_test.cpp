/*
 * Checks a growable byte array through both its live bytes and its whole buffer. The tests build
 * an array by appending, change it, then compare contents, capacity and the returned success flag.
 * Bytes beyond the length matter too, because a later resize brings them back into view.
 */
#include "ByteArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> bytesOf(const ByteArray& a) { return {a.data(), a.data() + a.length()}; }
// Reads up to the capacity, past the length, to show what is left in the unused part.
std::vector<uint8_t> bufferOf(const ByteArray& a) { return {a.data(), a.data() + a.capacity()}; }

ByteArray arrayOf(std::vector<uint8_t> bytes) {
  ByteArray a;
  EXPECT_TRUE(a.append(bytes.data(), bytes.size()));
  return a;
}

TEST(ByteArray, InsertIntoAFullArrayDoubles) {
  ByteArray a;
  EXPECT_TRUE(a.append(7));
  EXPECT_EQ(a.capacity(), 2u);
  EXPECT_TRUE(a.append(8));
  EXPECT_EQ(a.capacity(), 2u) << "room left: in place";
  EXPECT_TRUE(a.prepend(6));
  EXPECT_EQ(a.capacity(), 6u) << "2 x (length + 1)";
  EXPECT_EQ(bytesOf(a), (std::vector<uint8_t>{6, 7, 8}));
  const uint8_t middle[] = {1, 2};
  // Length 3 plus 2 fits the capacity of 6.
  EXPECT_TRUE(a.insert(1, middle, 2));
  EXPECT_EQ(bytesOf(a), (std::vector<uint8_t>{6, 1, 2, 7, 8}));
  EXPECT_FALSE(a.insert(9, middle, 2)) << "past the length";
  EXPECT_TRUE(a.insert(0, middle, 0));
  EXPECT_FALSE(a.insert(0, nullptr, 1));
}

TEST(ByteArray, ResizeAndClearZeroTheRest) {
  ByteArray a = arrayOf({1, 2, 3, 4});
  const uint8_t* buffer = a.data();
  ASSERT_TRUE(a.resize(2));
  EXPECT_EQ(bytesOf(a), (std::vector<uint8_t>{1, 2}));
  // Appending four bytes made a buffer of 2 x 4 = 8; shrinking zeroes the dropped 3 and 4.
  EXPECT_EQ(bufferOf(a), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 0, 0}));
  ASSERT_TRUE(a.clear());
  EXPECT_EQ(a.data(), buffer) << "clear keeps the buffer";
  EXPECT_EQ(bufferOf(a), std::vector<uint8_t>(8, 0));
  ASSERT_TRUE(a.resize(20));
  EXPECT_EQ(a.capacity(), 20u) << "growth by resize is exact";
  EXPECT_EQ(bytesOf(a), std::vector<uint8_t>(20, 0));
}

TEST(ByteArray, GrowingAfterEraseGivesZeroBytes) {
  ByteArray a = arrayOf({1, 2, 3});
  ASSERT_TRUE(a.erase(1, 1));
  EXPECT_EQ(bytesOf(a), (std::vector<uint8_t>{1, 3}));
  // The erase moved 3 down a place; its old slot would show 3 again here if it were not zeroed.
  ASSERT_TRUE(a.resize(3));
  EXPECT_EQ(bytesOf(a), (std::vector<uint8_t>{1, 3, 0})) << "the byte the erase left is gone";
}

TEST(ByteArray, EraseRanges) {
  // The position must lie inside the length even for a count of 0, and a range running over the
  // end, 2 + 3 > 4, is refused whole, not clipped.
  const struct {
    size_t position;
    size_t count;
    bool ok;
    std::vector<uint8_t> result;
  } cases[] = {
      {0, 1, true, {2, 3, 4}},     {1, 3, true, {1}},           {3, 1, true, {1, 2, 3}},
      {4, 0, false, {1, 2, 3, 4}}, {2, 3, false, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    ByteArray a = arrayOf({1, 2, 3, 4});
    const size_t capacity = a.capacity();
    EXPECT_EQ(a.erase(c.position, c.count), c.ok);
    EXPECT_EQ(bytesOf(a), c.result);
    EXPECT_EQ(a.capacity(), capacity);
  }
}

TEST(ByteArray, CopiesAndFills) {
  ByteArray a = arrayOf({5, 6});
  ByteArray b(a);
  EXPECT_EQ(bytesOf(b), bytesOf(a));
  const ByteArray& same = b;
  b = same;
  EXPECT_EQ(bytesOf(b), (std::vector<uint8_t>{5, 6})) << "self-assignment keeps the bytes";
  ASSERT_TRUE(b.assignFilled(3, 0xAB));
  EXPECT_EQ(bytesOf(b), (std::vector<uint8_t>{0xAB, 0xAB, 0xAB}));
  const ByteArray sized(4);
  EXPECT_EQ(bytesOf(sized), std::vector<uint8_t>(4, 0));
  ByteArray tail = arrayOf({1, 2, 3});
  // Makes room first, so that the insert shifts bytes in place while its source lies among them.
  // Copying naively after the shift would give 2, 1, 1, 2, 3. The pointer is taken after this
  // call, which may move the buffer.
  ASSERT_TRUE(tail.reserve(10));
  EXPECT_TRUE(tail.insert(0, tail.at(1), 2)) << "bytes from the array itself";
  EXPECT_EQ(bytesOf(tail), (std::vector<uint8_t>{2, 3, 1, 2, 3}));
}

}  // namespace
