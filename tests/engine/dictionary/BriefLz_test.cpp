/*
 * Depacks BriefLZ blocks, some written by hand and some made by encodeBriefLzBlock. A block is a
 * four-byte little-endian text length followed by the stream. depackBlock reads the length first
 * and passes it on with the rest, so errors in either part show as false.
 */
#include "engine/dictionary/BriefLz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecSamples.h"

namespace {

// Leaves `text` untouched on failure and otherwise cuts it to the bytes written, which may be
// fewer than the capacity.
bool depackBlock(const std::vector<uint8_t>& block, size_t capacity, std::vector<uint8_t>* text) {
  uint32_t length = 0;
  if (!briefLzBlockLength(block, &length)) return false;
  std::vector<uint8_t> output(capacity);
  uint64_t written = 0;
  // Skipping the length field needs a block that long, which the successful length read above
  // guarantees.
  if (!briefLzDepack(std::span(block).subspan(kBriefLzLengthBytes), output, length, &written)) {
    return false;
  }
  text->assign(output.begin(), output.begin() + written);
  return true;
}

TEST(BriefLzTest, LengthOneYieldsTheFirstStreamByteOnly) {
  std::vector<uint8_t> text;
  // The first byte is stored without a tag, so at length 1 no tag is read and the bytes behind it
  // are ignored. Length 0 needs no stream at all.
  ASSERT_TRUE(depackBlock({1, 0, 0, 0, 'Q', 'x', 'y'}, 16, &text));
  EXPECT_EQ(text, bytesOf("Q"));
  ASSERT_TRUE(depackBlock({0, 0, 0, 0}, 16, &text));
  EXPECT_TRUE(text.empty());
}

TEST(BriefLzTest, DepacksAnOverlappingMatch) {
  // 'a', then the tag 0x8000: bit 1 (match), gamma 2 (length 4), gamma 2 (offset high part 0),
  // and the offset byte 0 (offset 1).
  std::vector<uint8_t> text;
  // One literal and a match of four fill the capacity of 5 exactly. With offset 1 each copied byte
  // is the one just written, so the copy must go byte by byte.
  ASSERT_TRUE(depackBlock({5, 0, 0, 0, 'a', 0x00, 0x80, 0x00}, 5, &text));
  EXPECT_EQ(text, bytesOf("aaaaa"));
}

TEST(BriefLzTest, LengthIsLittleEndian) {
  std::vector<uint8_t> block;
  // 0x0201 is 513 bytes; its two low bytes differ, so a swapped order would be noticed.
  ASSERT_TRUE(encodeBriefLzBlock(randomBytes(0x0201, 256, 41), &block));
  EXPECT_EQ(block[0], 0x01);
  EXPECT_EQ(block[1], 0x02);
  EXPECT_EQ(block[2], 0x00);
  EXPECT_EQ(block[3], 0x00);
}

TEST(BriefLzTest, RoundTrips) {
  const std::vector<std::vector<uint8_t>> texts = {
      {},
      {'x'},
      bytesOf("abababababababababab"),
      randomBytes(5000, 256, 42),
      randomBytes(5000, 4, 43),
      repeatedPattern(40000, 1000, 44),    // offsets above 256
      repeatedPattern(100000, 70000, 45),  // offsets far beyond 65536
      std::vector<uint8_t>(100000, 0),
  };
  for (const std::vector<uint8_t>& text : texts) {
    std::vector<uint8_t> block;
    ASSERT_TRUE(encodeBriefLzBlock(text, &block));
    std::vector<uint8_t> restored;
    ASSERT_TRUE(depackBlock(block, text.size(), &restored)) << text.size();
    EXPECT_TRUE(restored == text) << text.size();
  }
}

TEST(BriefLzTest, RefusesMalformedBlocks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
  };
  std::vector<uint8_t> endlessGamma = {100, 0, 0, 0, 'a'};
  // Gamma numbers continue while their marker bits are 1, so a run of 0xFF never ends one; the
  // depacker has to stop by itself.
  endlessGamma.insert(endlessGamma.end(), 20, 0xFF);
  // In "match past the length" one literal plus four copied bytes exceeds 3, although the output
  // has room for 1000. In "offset before the output" the offset is 2 after a single byte.
  const Case cases[] = {
      {"no length", {5, 0, 0}},
      {"length beyond the output", {0, 0, 0, 5, 'a'}},
      {"no stream", {1, 0, 0, 0}},
      {"offset before the output", {5, 0, 0, 0, 'a', 0x00, 0x80, 0x01}},
      {"match past the length", {3, 0, 0, 0, 'a', 0x00, 0x80, 0x00}},
      {"tag cut short", {5, 0, 0, 0, 'a', 0x00}},
      {"literal missing", {5, 0, 0, 0, 'a', 0x00, 0x00}},
      {"offset byte missing", {5, 0, 0, 0, 'a', 0x00, 0x80}},
      {"gamma number without end", endlessGamma},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> text;
    EXPECT_FALSE(depackBlock(c.block, 1000, &text)) << c.name;
  }
}

}  // namespace
