/*
 * Checks the Fletcher-16 functions: known values, data fed in pieces, single byte sums and
 * complements, and null pointers. A plain reference that reduces after each byte shows where the
 * engine's 32-bit second sum still agrees with it and where it wraps. The context tests
 * initialise, update and then read, and also read in between, since reading mustn't disturb the
 * running sums.
 */
#include "zomcode/zomfletcher16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ZOMTestContext.h"

namespace {

TEST(ZOMFletcher16, KnownValues) {
  struct Case {
    std::string text;
    uint16_t value;
  };
  // For "abcde" the first sum is 495, which is 240 or 0xF0 modulo 255. The running sums 97, 195,
  // 294, 394 and 495 add up to 1475, which is 200 or 0xC8. The second sum goes in the high byte,
  // giving 0xC8F0.
  const Case cases[] = {{"", 0}, {"abcde", 0xC8F0}, {"abcdef", 0x2057}, {"abcdefgh", 0x0627}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZOMFletcher16_Compute(c.text.data(), c.text.size()), c.value) << c.text;
    ZOMFletcher16Context context;
    ASSERT_EQ(ZOMFletcher16_Init(&context), ZOM_SUCCESS);
    ZOMFletcher16_Update(&context, c.text.data(), c.text.size());
    EXPECT_EQ(ZOMFletcher16_GetValue(&context), c.value) << c.text;
    EXPECT_EQ(ZOMFletcher16_GetValue(&context), c.value) << c.text << ": second read";
  }
}

TEST(ZOMFletcher16, AnySplitGivesTheOneShotValue) {
  std::vector<uint8_t> data(3000);
  // The shifted term keeps the pattern from simply repeating every 256 bytes.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + (i >> 3));
  const uint16_t whole = ZOMFletcher16_Compute(data.data(), data.size());
  for (size_t piece : {1u, 2u, 255u, 1024u, 3000u}) {
    ZOMFletcher16Context context;
    ZOMFletcher16_Init(&context);
    for (size_t offset = 0; offset < data.size(); offset += piece) {
      ZOMFletcher16_Update(&context, data.data() + offset, std::min(piece, data.size() - offset));
      ZOMFletcher16_GetValue(&context);  // reading reduces the sum and changes nothing else
    }
    EXPECT_EQ(ZOMFletcher16_GetValue(&context), whole) << "pieces of " << piece;
  }
}

// The published Fletcher-16, with both sums reduced after every byte.
uint16_t publishedFletcher16(const std::vector<uint8_t>& data) {
  uint32_t first = 0;
  uint32_t second = 0;
  for (uint8_t byte : data) {
    first = (first + byte) % 255;
    second = (second + first) % 255;
  }
  return static_cast<uint16_t>((second << 8) | first);
}

// The first sum held at 254 makes the unreduced second sum grow fastest: 254 per byte, so it
// wraps past 0xFFFFFFFF at byte 16,909,321 and the value falls one below the published one.
TEST(ZOMFletcher16, SecondSumWrapsBeyondTheDocumentedLength) {
  // A first byte of 254 followed by 0xFF bytes, which are 0 modulo 255, holds the first sum at
  // 254. At this length the second sum is 254 * 16,909,320 = 4,294,967,280, just under the 32-bit
  // limit.
  std::vector<uint8_t> data(16909320, 0xFF);
  data[0] = 254;
  EXPECT_EQ(ZOMFletcher16_Compute(data.data(), data.size()), publishedFletcher16(data));
  data.push_back(0xFF);
  const uint16_t published = publishedFletcher16(data);
  const uint16_t engine = ZOMFletcher16_Compute(data.data(), data.size());
  // The low byte is the first sum, which doesn't wrap.
  EXPECT_EQ(engine & 0xFF, published & 0xFF);
  // Wrapping takes away 2^32, which is 1 modulo 255. Adding 254 modulo 255 subtracts that one
  // without going below zero.
  EXPECT_EQ(engine >> 8, ((published >> 8) + 254) % 255);
}

// Sums are kept modulo 255: 200 + 100 gives 45, adding 255 to 45 leaves 45, and adding 254 gives
// 44. A null pointer returns the starting sum and, unlike in the context functions, records no
// error.
TEST(ZOMFletcher16, ByteOperations) {
  const uint8_t bytes[] = {200, 100, 255, 254};
  EXPECT_EQ(ZOMFletcher16_AddBytes(0, bytes, 1), 200u);
  EXPECT_EQ(ZOMFletcher16_AddBytes(0, bytes, 2), 45u);
  EXPECT_EQ(ZOMFletcher16_AddBytes(45, bytes + 2, 1), 45u);
  EXPECT_EQ(ZOMFletcher16_AddBytes(45, bytes + 3, 1), 44u);
  EXPECT_EQ(ZOMFletcher16_AddBytes(7, bytes, 0), 7u);
  zomtest::RecordingContext recording;
  EXPECT_EQ(ZOMFletcher16_AddBytes(9, nullptr, 4), 9u);
  EXPECT_TRUE(recording.errors().entries().empty());

  struct Case {
    uint32_t value;
    uint8_t complement;
  };
  // Only the low byte counts, and the result is 255 minus it: 0x1FF gives 0 and 0x100 gives 255.
  const Case cases[] = {{0, 255}, {255, 0}, {0x1FF, 0}, {0x100, 255}, {1, 254}};
  for (const Case& c : cases) EXPECT_EQ(ZOMFletcher16_Complement(c.value), c.complement);
}

TEST(ZOMFletcher16, NullPointersAreRecordedAndChangeNothing) {
  zomtest::RecordingContext recording;
  ZOMFletcher16Context context;
  ZOMFletcher16_Init(&context);
  ZOMFletcher16_Update(&context, "abcde", 5);
  ZOMFletcher16_Update(&context, nullptr, 5);
  ZOMFletcher16_Update(nullptr, "abcde", 5);
  EXPECT_EQ(ZOMFletcher16_GetValue(&context), 0xC8F0);
  EXPECT_EQ(ZOMFletcher16_Init(nullptr), 0xC010000Fu);
  EXPECT_EQ(ZOMFletcher16_GetValue(nullptr), 0);
  // Empty input also gives 0, so the recorded error is what tells the two apart.
  EXPECT_EQ(ZOMFletcher16_Compute(nullptr, 3), 0);
  ASSERT_EQ(recording.errors().entries().size(), 5u);
  for (const zomtest::RecordedError& error : recording.errors().entries()) {
    EXPECT_EQ(error.code, 0xC010000Fu);
    EXPECT_EQ(error.sourceFile, "../../../source/zomcode/zomfletcher16.c");
  }
}

}  // namespace
