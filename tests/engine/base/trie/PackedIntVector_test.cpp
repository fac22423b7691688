/*
 * Builds packed vectors from plain 32-bit values and checks the bit width, mask and storage size
 * chosen for them, then reads the values back. A second test writes a vector to a stream, maps the
 * bytes from memory, and expects a damaged value count to be refused.
 */
#include "trie/PackedIntVector.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(PackedIntVector, StoresEachValueAtTheWidthOfTheLargest) {
  struct Case {
    const char* what;
    std::vector<uint32_t> values;
    uint64_t width;
    uint32_t mask;
    uint64_t unitBytes;
  };
  std::vector<uint32_t> wide;
  std::mt19937 random(5);
  // Setting the top bit forces a width of 32.
  for (int i = 0; i < 101; ++i) wide.push_back(static_cast<uint32_t>(random()) | 0x80000000u);
  std::vector<uint32_t> seven(10);
  // The formula stays below 128, and the 127 set afterwards guarantees that 7 bits are needed.
  for (uint32_t i = 0; i < 10; ++i) seven[i] = (i * 37 + 100) % 128;
  seven[0] = 127;
  // Storage is whole 64-bit units. Ten values of 7 bits take 70 bits, so 2 units or 16 bytes, and
  // value 9 lies in bits 63 to 69, across both. 101 values of 32 bits take 50.5 units, rounded up
  // to 51. Zeros have width 0 yet still occupy one unit.
  const Case cases[] = {
      {"no values", {}, 0, 0, 0},
      {"all zero", {0, 0, 0}, 0, 0, 8},
      {"width 7, value 9 straddles", seven, 7, 0x7F, 16},
      {"full 32 bits", wide, 32, 0xFFFFFFFF, 51 * 8},
  };
  for (const Case& c : cases) {
    TrieVector<uint32_t> values;
    for (uint32_t v : c.values) ASSERT_TRUE(values.pushBack(v));
    PackedIntVector packed;
    ASSERT_TRUE(packed.build(values));
    EXPECT_EQ(packed.valueWidth(), c.width) << c.what;
    EXPECT_EQ(packed.mask(), c.mask) << c.what;
    EXPECT_EQ(packed.totalSize(), c.unitBytes) << c.what;
    ASSERT_EQ(packed.size(), c.values.size());
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(packed[i], c.values[i]) << c.what;
  }
}

TEST(PackedIntVector, RoundTripsThroughAnImageAndRefusesAnInconsistentOne) {
  TrieVector<uint32_t> values;
  for (uint32_t i = 0; i < 300; ++i) ASSERT_TRUE(values.pushBack(i * 1000));
  PackedIntVector packed;
  ASSERT_TRUE(packed.build(values));
  FILE* stream = std::tmpfile();
  TrieFileWriter writer;
  ASSERT_EQ(writer.open(stream), kTrieSuccess);
  ASSERT_EQ(packed.write(writer), kTrieSuccess);
  std::string image(static_cast<size_t>(std::ftell(stream)), '\0');
  EXPECT_EQ(image.size(), packed.ioSize());
  std::rewind(stream);
  ASSERT_EQ(std::fread(image.data(), 1, image.size(), stream), image.size());
  std::fclose(stream);

  // Copying into 64-bit elements gives 8-byte alignment; the copy fits only because the image
  // length is a multiple of 8.
  std::vector<uint64_t> aligned(image.size() / 8);
  std::memcpy(aligned.data(), image.data(), image.size());
  TrieFileMapper mapper;
  ASSERT_EQ(mapper.open(aligned.data(), image.size()), kTrieSuccess);
  PackedIntVector mapped;
  ASSERT_EQ(mapped.map(mapper), kTrieSuccess);
  for (uint32_t i = 0; i < 300; ++i) EXPECT_EQ(mapped[i], i * 1000);

  // A value count beyond what the units hold would read past them.
  std::memcpy(reinterpret_cast<char*>(aligned.data()) + image.size() - 8, "\xff\xff\0\0\0\0\0\0",
              8);
  ASSERT_EQ(mapper.open(aligned.data(), image.size()), kTrieSuccess);
  PackedIntVector damaged;
  EXPECT_EQ(damaged.map(mapper), kTrieBadImage);
}

}  // namespace
