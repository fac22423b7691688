/*
 * Checks the Huffman stage format in both directions. Decoder tests assemble blocks by hand with
 * stageBlock, so their expected texts do not depend on the encoder; encoder tests pass streams to
 * encodeHuffmanStage and read the result back or inspect its table bytes. Both kinds of test
 * decode through decodeStage, which sets the symbol limit.
 */
#include "engine/dictionary/HuffmanCoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecSamples.h"

namespace {

// A stage block: the table {symbol, length}..., the symbol count, then the code bytes.
std::vector<uint8_t> stageBlock(std::vector<std::pair<uint8_t, uint8_t>> table, uint32_t count,
                                std::vector<uint8_t> bits) {
  // The entry count is a single byte, so a table can have at most 255 entries.
  std::vector<uint8_t> block = {static_cast<uint8_t>(table.size())};
  for (const auto& [symbol, length] : table) block.insert(block.end(), {symbol, length});
  // The count goes out high byte first: 5 becomes 0, 0, 0, 5.
  for (int shift = 24; shift >= 0; shift -= 8)
    block.push_back(static_cast<uint8_t>(count >> shift));
  block.insert(block.end(), bits.begin(), bits.end());
  return block;
}

// Each call uses a fresh decoder, so no state carries over between cases. On failure it returns
// before touching symbols.
bool decodeStage(const std::vector<uint8_t>& block, std::string* symbols,
                 uint32_t maxSymbols = 1u << 20) {
  HuffmanDecoder decoder;
  CodecArray<uint8_t> output;
  uint32_t count = 0;
  if (!decoder.decode(block, maxSymbols, &output, &count)) return false;
  // The length comes from count, not from a terminator, so streams containing zero bytes compare
  // in full.
  symbols->assign(reinterpret_cast<const char*>(output.data()), count);
  return true;
}

// In the refusal table symbols is null and is never read.
struct DecodeCase {
  const char* name;
  std::vector<uint8_t> block;
  const char* symbols;
};

// Codes are read from the high bit down and may cross bytes. In the case of lengths 3, 3, 2, 1 the
// bytes D0 40 split into 1, 1, 01, 000, 001, which gives d, d, c, a, b.
TEST(HuffmanDecoderTest, AssignsCanonicalCodesInTableOrder) {
  const DecodeCase cases[] = {
      {"one entry of length 1 decodes every 0 bit", stageBlock({{'x', 1}}, 5, {0x00}), "xxxxx"},
      {"equal lengths get consecutive codes", stageBlock({{'a', 1}, {'b', 1}}, 4, {0x50}), "abab"},
      // a = 00, b = 01, then the counter 2 shifted right by one: c = 1.
      {"a shorter entry shifts the counter", stageBlock({{'a', 2}, {'b', 2}, {'c', 1}}, 3, {0x88}),
       "cab"},
      // a = 000, b = 001, c = 01, d = 1.
      {"lengths drop by one at a time",
       stageBlock({{'a', 3}, {'b', 3}, {'c', 2}, {'d', 1}}, 5, {0xD0, 0x40}), "ddcab"},
      // Codes above 8 bits begin with zeros: a = 0000000000, b = 0000000001, c = 000000001, ...,
      // k = 1.
      {"long codes",
       stageBlock({{'a', 10},
                   {'b', 10},
                   {'c', 9},
                   {'d', 8},
                   {'e', 7},
                   {'f', 6},
                   {'g', 5},
                   {'h', 4},
                   {'i', 3},
                   {'j', 2},
                   {'k', 1}},
                  3, {0x00, 0x20, 0x08}),
       "akb"},
      {"empty stage", stageBlock({}, 0, {}), ""},
  };
  for (const DecodeCase& c : cases) {
    std::string symbols;
    EXPECT_TRUE(decodeStage(c.block, &symbols)) << c.name;
    EXPECT_EQ(symbols, c.symbols) << c.name;
  }
}

// Some cases fail on the table, others only while reading codes. With lengths 2 then 1, a is 00
// and the counter 1 shifts down to 0, so b would be a prefix of a. With a = 00 and b = 01, the
// first bit of 0x80 leads to no code.
TEST(HuffmanDecoderTest, RefusesMalformedStages) {
  const DecodeCase cases[] = {
      {"no bytes", {}, nullptr},
      {"table cut short", {3, 'a', 2, 'b', 2, 'c'}, nullptr},
      {"count cut short", {1, 'a', 1, 0, 0, 1}, nullptr},
      {"code length 0", stageBlock({{'a', 0}}, 1, {0x00}), nullptr},
      {"lengths rise", stageBlock({{'a', 1}, {'b', 2}}, 1, {0x00}), nullptr},
      {"more codes than one bit holds", stageBlock({{'a', 1}, {'b', 1}, {'c', 1}}, 1, {0}),
       nullptr},
      {"a code reused", stageBlock({{'a', 2}, {'b', 1}}, 1, {0x00}), nullptr},
      {"symbols without a table", stageBlock({}, 1, {0x00}), nullptr},
      {"a walk off the tree", stageBlock({{'a', 2}, {'b', 2}}, 1, {0x80}), nullptr},
      {"more symbols than bits", stageBlock({{'x', 1}}, 9, {0x00}), nullptr},
      {"bits run out mid-code", stageBlock({{'a', 2}, {'b', 2}, {'c', 1}}, 5, {0x00}), nullptr},
  };
  for (const DecodeCase& c : cases) {
    std::string symbols;
    EXPECT_FALSE(decodeStage(c.block, &symbols)) << c.name;
  }
}

TEST(HuffmanDecoderTest, RefusesMoreSymbolsThanAllowed) {
  // Sixteen one-bit codes exactly fill two bytes, so only the limit can cause the refusal; a limit
  // equal to the count is accepted.
  const std::vector<uint8_t> block = stageBlock({{'x', 1}}, 16, {0x00, 0x00});
  std::string symbols;
  EXPECT_TRUE(decodeStage(block, &symbols, 16));
  EXPECT_FALSE(decodeStage(block, &symbols, 15));
}

// Fibonacci frequencies give the deepest Huffman trees, with codes far longer than 8 bits.
std::vector<uint8_t> fibonacciStream() {
  std::vector<uint8_t> stream;
  uint32_t previous = 1, current = 1;
  for (uint8_t symbol = 0; symbol < 24; ++symbol) {
    // The symbols occur 1, 2, 3, 5, 8... times, 196,416 bytes in total, which stays below the 1 <<
    // 20 limit used when decoding.
    stream.insert(stream.end(), current, symbol);
    const uint32_t next = previous + current;
    previous = current;
    current = next;
  }
  return stream;
}

TEST(HuffmanEncoderTest, RoundTripsStreams) {
  const std::vector<std::vector<uint8_t>> streams = {
      {}, {7}, {0, 0, 0, 0}, randomBytes(10000, 255, 8), randomBytes(777, 3, 9), fibonacciStream(),
  };
  for (const std::vector<uint8_t>& stream : streams) {
    std::vector<uint8_t> block = {0xEE};  // the stage is appended
    ASSERT_TRUE(encodeHuffmanStage(stream, &block));
    ASSERT_EQ(block[0], 0xEE);
    block.erase(block.begin());
    std::string symbols;
    ASSERT_TRUE(decodeStage(block, &symbols, 1u << 20));
    EXPECT_EQ(symbols, std::string(stream.begin(), stream.end()));
  }
}

TEST(HuffmanEncoderTest, WritesLongestCodesFirstAndKeepsThemBeyondEightBits) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(encodeHuffmanStage(fibonacciStream(), &block));
  ASSERT_EQ(block[0], 24);
  EXPECT_GT(block[2], 8) << "the first entry has the longest code";
  // Entry i keeps its length at byte 2 * i + 2, after the count byte and its symbol, so this
  // compares neighbouring lengths up to the last one at byte 48.
  for (int i = 1; i < 24; ++i) EXPECT_GE(block[2 * i], block[2 * i + 2]);
}

TEST(HuffmanEncoderTest, RefusesAStreamOfAll256Values) {
  std::vector<uint8_t> stream(256);
  for (int i = 0; i < 256; ++i) stream[i] = static_cast<uint8_t>(i);
  // The existing bytes show that a refused stream leaves the block as it was.
  std::vector<uint8_t> block = {1, 2};
  EXPECT_FALSE(encodeHuffmanStage(stream, &block));
  EXPECT_EQ(block, (std::vector<uint8_t>{1, 2}));
  // Dropping the value 255 leaves 255 distinct symbols, the most the one-byte entry count can
  // express.
  stream.pop_back();
  EXPECT_TRUE(encodeHuffmanStage(stream, &block));
}

}  // namespace
