/*
 * Runs the block codec on handmade blocks, on compressed text and on malformed input. Round trips
 * go from quickLzCompress through the decompress helper, which allocates an output of the given
 * capacity and trims it to the reported size. The handmade blocks pin down the format itself,
 * which a round trip alone cannot do.
 */
#include "engine/dictionary/QuickLz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecSamples.h"

namespace {

bool decompress(const std::vector<uint8_t>& block, size_t capacity, std::vector<uint8_t>* text) {
  std::vector<uint8_t> output(capacity);
  uint64_t size = 0;
  if (!quickLzDecompress(block, output, &size)) return false;
  text->assign(output.begin(), output.begin() + size);
  return true;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(QuickLzTest, CopiesAStoredBlockVerbatim) {
  std::vector<uint8_t> text;
  // The header is a flags byte, the total size 8 (3 header bytes and 5 of text) and the
  // decompressed size 5.
  ASSERT_TRUE(decompress(concat({{0x4C, 8, 5}, bytesOf("hello")}), 5, &text));
  EXPECT_EQ(text, bytesOf("hello"));
}

// The control word is stored low byte first, so 02 00 00 80 has bit 1 set for item 1. In the token
// 0x5E the four bits above the form hold 7, plus 3 gives length 10, and the bits from 6 up give
// offset 1. The output is 1 + 10 + 11 = 22 bytes, the block 10 + 11 = 21.
TEST(QuickLzTest, MatchOfOffsetOneRepeatsThePreviousByte) {
  // Control word: item 0 a literal, item 1 a match, the rest literals. The match token (two
  // bytes, form 10) has offset 1 and length 10.
  const std::vector<uint8_t> block =
      concat({{0x4D, 21, 22, 0x02, 0x00, 0x00, 0x80, 'a', 0x5E, 0x00}, bytesOf("bcdefghijkl")});
  std::vector<uint8_t> text;
  ASSERT_TRUE(decompress(block, 22, &text));
  EXPECT_EQ(text, bytesOf("aaaaaaaaaaabcdefghijkl"));
}

TEST(QuickLzTest, ShortHeaderBelow216BytesLongHeaderFrom216) {
  const std::vector<uint8_t> words = bytesOf(
      "the quick brown fox jumps over the lazy dog while the quick brown cat sleeps on the mat ");
  for (size_t size : {size_t{1}, size_t{215}, size_t{216}, size_t{5000}}) {
    std::vector<uint8_t> text;
    while (text.size() < size) text.insert(text.end(), words.begin(), words.end());
    text.resize(size);
    std::vector<uint8_t> block;
    ASSERT_TRUE(quickLzCompress(text, &block));
    QuickLzHeader header;
    ASSERT_TRUE(quickLzReadHeader(block, &header));
    EXPECT_EQ(header.headerSize, size < 216 ? 3u : 9u);
    EXPECT_EQ(header.totalSize, block.size());
    EXPECT_EQ(header.decompressedSize, size);
    if (size == 5000) {
      EXPECT_TRUE(header.compressed);
    }
  }
}

TEST(QuickLzTest, StoresIncompressibleAndEmptyInput) {
  for (const std::vector<uint8_t>& text : {randomBytes(3000, 256, 31), std::vector<uint8_t>{}}) {
    std::vector<uint8_t> block;
    ASSERT_TRUE(quickLzCompress(text, &block));
    QuickLzHeader header;
    ASSERT_TRUE(quickLzReadHeader(block, &header));
    EXPECT_FALSE(header.compressed);
    // A stored block is the header followed by the text, so an empty text gives a header alone.
    EXPECT_EQ(block.size(), header.headerSize + text.size());
    std::vector<uint8_t> restored;
    ASSERT_TRUE(decompress(block, text.size(), &restored));
    EXPECT_EQ(restored, text);
  }
}

// Every size around the end of the match area (the last 11 bytes are never a match start).
TEST(QuickLzTest, RoundTripsEverySmallSize) {
  const std::vector<uint8_t> source = repeatedPattern(400, 5, 32);
  // The range also crosses 216, where the header grows from 3 to 9 bytes.
  for (size_t size = 0; size <= 300; ++size) {
    const std::vector<uint8_t> text(source.begin(), source.begin() + size);
    std::vector<uint8_t> block;
    ASSERT_TRUE(quickLzCompress(text, &block));
    std::vector<uint8_t> restored;
    ASSERT_TRUE(decompress(block, size, &restored)) << size;
    EXPECT_EQ(restored, text) << size;
  }
}

TEST(QuickLzTest, RoundTripsEveryTokenForm) {
  // Far and near repeats of short and long runs.
  std::vector<uint8_t> text = randomBytes(20000, 256, 33);
  for (size_t i = 0; i < text.size(); i += 97) {
    const size_t length = 3 + i % 300;
    const size_t offset = 3 + (i * 7919) % 120000;
    // Copies whose source would start before the text or whose end would reach the text's end are
    // left out. Copying forward byte by byte lets a run longer than its offset repeat bytes it has
    // just written.
    if (i >= offset && i + length < text.size()) {
      for (size_t k = 0; k < length; ++k) text[i + k] = text[i + k - offset];
    }
  }
  // Doubling the text gives the whole second half a repeat 20000 bytes back.
  text.insert(text.end(), text.begin(), text.end());
  std::vector<uint8_t> block;
  ASSERT_TRUE(quickLzCompress(text, &block));
  std::vector<uint8_t> restored;
  ASSERT_TRUE(decompress(block, text.size(), &restored));
  EXPECT_TRUE(restored == text);
}

TEST(QuickLzTest, RefusesMalformedBlocks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
    size_t capacity;
  };
  const std::vector<uint8_t> hello = bytesOf("hello");
  const std::vector<uint8_t> filler(15, 'x');
  // Sizes and tokens are chosen to break one rule each. Token 0x7E asks for 18 bytes after one
  // literal, 19 where 12 are declared; token 0x04 reaches one byte back when nothing has been
  // written. The row "larger than the output" is a sound block that fails only because 5 bytes do
  // not fit in 4.
  const Case cases[] = {
      {"empty block", {}, 16},
      {"level 1", concat({{0x45, 8, 5}, hello}), 16},
      {"streaming", concat({{0x5C, 8, 5}, hello}), 16},
      {"long header cut short", {0x4E, 9, 0, 0, 0, 5, 0, 0}, 16},
      {"total beyond the block", concat({{0x4C, 9, 5}, hello}), 16},
      {"total below the header", {0x4C, 2, 0}, 16},
      {"stored size differs", concat({{0x4C, 8, 4}, hello}), 16},
      {"size beyond any expansion",
       {0x4F, 13, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0x80},
       0x10000},
      {"larger than the output", concat({{0x4C, 8, 5}, hello}), 4},
      {"match offset 0", concat({{0x4D, 23, 20, 0x01, 0, 0, 0x80, 0x00}, filler}), 32},
      {"match before the output", concat({{0x4D, 23, 20, 0x01, 0, 0, 0x80, 0x04}, filler}), 32},
      {"match past the end", {0x4D, 10, 12, 0x02, 0, 0, 0x80, 'a', 0x7E, 0x00}, 32},
      {"no control word", {0x4D, 5, 20, 0, 0}, 32},
      {"literal run cut short", {0x4D, 9, 20, 0, 0, 0, 0x80, 'a', 'b'}, 32},
      {"literal tail cut short", {0x4D, 9, 5, 0, 0, 0, 0x80, 'a', 'b'}, 32},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> text;
    EXPECT_FALSE(decompress(c.block, c.capacity, &text)) << c.name;
  }
}

}  // namespace
