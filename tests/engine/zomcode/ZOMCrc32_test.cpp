/*
 * Checks the CRC-32 functions against known values and against each other. One-shot results are
 * the reference for contexts fed in pieces, and a table built from the polynomial is the reference
 * for the built-in one. The last test passes null pointers and counts the errors recorded. A
 * context has to be initialised before updates, and its value can be read once the data is in.
 */
#include "zomcode/zomcrc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/ZOMTestContext.h"

// The function is defined in a C source, so it needs C linkage here or the linker wouldn't find
// its name.
extern "C" int zomcodeHeadersWorkFromC(void);

namespace {

TEST(PublicHeaders, WorkFromC) { EXPECT_EQ(zomcodeHeadersWorkFromC(), 1); }

// A linear congruential generator with a fixed start, so that each run tests the same bytes. The
// byte comes from bits 16 to 23, because the lowest bits of such a generator repeat after very few
// steps.
std::vector<uint8_t> pseudoRandomBytes(size_t count) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = 12345;
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

TEST(ZOMCrc32, KnownValues) {
  struct Case {
    std::string text;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0},
      {"123456789", 0xCBF43926},
      {"a", 0xE8B7BE43},
      {"abc", 0x352441C2},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZOMCrc32_ComputeDefault(c.text.data(), c.text.size()), c.crc) << c.text;
    ZOMCrc32Context context;
    ASSERT_EQ(ZOMCrc32_InitDefault(&context), ZOM_SUCCESS);
    ZOMCrc32_Update(&context, c.text.data(), c.text.size());
    EXPECT_EQ(ZOMCrc32_GetValue(&context), c.crc) << c.text;
  }
}

TEST(ZOMCrc32, AnySplitGivesTheOneShotValue) {
  const std::vector<uint8_t> data = pseudoRandomBytes(1000);
  const uint32_t whole = ZOMCrc32_ComputeDefault(data.data(), data.size());
  for (size_t piece : {1u, 3u, 7u, 64u, 999u, 1000u}) {
    ZOMCrc32Context context;
    ZOMCrc32_InitDefault(&context);
    for (size_t offset = 0; offset < data.size(); offset += piece) {
      // The last piece is cut to what remains: pieces of 7 end with 6 bytes at offset 994.
      ZOMCrc32_Update(&context, data.data() + offset, std::min(piece, data.size() - offset));
      ZOMCrc32_Update(&context, data.data(), 0);  // an empty update changes nothing
    }
    EXPECT_EQ(ZOMCrc32_GetValue(&context), whole) << "pieces of " << piece;
  }
}

// The built-in table runs eight bytes a step, any other table one: both give the same value at
// every length and alignment, whole or split.
TEST(ZOMCrc32, TheBuiltInTableAgreesWithACopyOfIt) {
  uint32_t copy[256];
  ZOMCrc32_BuildTable(copy, 0xEDB88320);
  const std::vector<uint8_t> data = pseudoRandomBytes(80);
  // Eight consecutive starts cover each alignment within an eight-byte step, and the lengths run
  // from 0 to the end of the data.
  for (size_t start = 0; start < 8; ++start) {
    for (size_t length = 0; start + length <= data.size(); ++length) {
      const uint8_t* bytes = data.data() + start;
      const uint32_t expected = ZOMCrc32_Compute(bytes, length, copy);
      EXPECT_EQ(ZOMCrc32_ComputeDefault(bytes, length), expected) << start << " " << length;
      ZOMCrc32Context context;
      ZOMCrc32_InitDefault(&context);
      // Splitting at a third makes the second update begin at varied alignments: a length of 10
      // becomes 3 and 7. Below 3 the first update is empty.
      ZOMCrc32_Update(&context, bytes, length / 3);
      ZOMCrc32_Update(&context, bytes + length / 3, length - length / 3);
      EXPECT_EQ(ZOMCrc32_GetValue(&context), expected) << start << " " << length;
    }
  }
}

TEST(ZOMCrc32, TablesBuiltFromAPolynomial) {
  uint32_t table[256];
  ZOMCrc32_BuildTable(table, 0xEDB88320);
  EXPECT_EQ(std::memcmp(table, ZOMCrc32_GetTable(), sizeof table), 0);
  ZOMCrc32_BuildTable(table, 0x82F63B78);  // CRC-32C
  EXPECT_EQ(ZOMCrc32_Compute("123456789", 9, table), 0xE3069283u);
  ZOMCrc32Context context;
  ZOMCrc32_Init(&context, table);
  ZOMCrc32_Update(&context, "12345", 5);
  ZOMCrc32_Update(&context, "6789", 4);
  EXPECT_EQ(ZOMCrc32_GetValue(&context), 0xE3069283u);
}

// A null table is still accepted with ZOM_SUCCESS, but the value then stays 0 through an update.
// After the normal start, the two updates with a null leave the known CRC of "abc" in place.
TEST(ZOMCrc32, NullPointersAreRecordedAndChangeNothing) {
  // Set up before the first call, so that it can collect the errors of all of them.
  zomtest::RecordingContext recording;
  ZOMCrc32Context context;
  EXPECT_EQ(ZOMCrc32_Init(&context, nullptr), ZOM_SUCCESS);
  ZOMCrc32_Update(&context, "abc", 3);
  EXPECT_EQ(ZOMCrc32_GetValue(&context), 0u);
  ZOMCrc32_InitDefault(&context);
  ZOMCrc32_Update(&context, "abc", 3);
  ZOMCrc32_Update(&context, nullptr, 3);
  ZOMCrc32_Update(nullptr, "abc", 3);
  EXPECT_EQ(ZOMCrc32_GetValue(&context), 0x352441C2u);
  EXPECT_EQ(ZOMCrc32_Init(nullptr, nullptr), 0xC011000Fu);
  EXPECT_EQ(ZOMCrc32_GetValue(nullptr), 0u);
  EXPECT_EQ(ZOMCrc32_Compute(nullptr, 1, ZOMCrc32_GetTable()), 0u);
  EXPECT_EQ(ZOMCrc32_Compute("a", 1, nullptr), 0u);
  ASSERT_EQ(recording.errors().entries().size(), 7u);
  for (const zomtest::RecordedError& error : recording.errors().entries()) {
    EXPECT_EQ(error.code, 0xC011000Fu);
    EXPECT_EQ(error.sourceFile, "../../../source/zomcode/zomcrc32.c");
  }
}

}  // namespace
