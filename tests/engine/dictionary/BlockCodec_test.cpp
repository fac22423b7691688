/*
 * Encodes texts with the test encoders and checks that BlockCodec restores them for six codec
 * types. A round trip runs encodeBlock, then outputBound to size the buffer, then decodeBlock,
 * whose length argument carries the capacity in and the decoded size out. The parameterised suite
 * repeats this per type over samples and word lists, then shrinks the buffer, cuts the block or
 * corrupts it. The plain tests pin bounds, refusals and hand-built blocks. Within a test one codec
 * object usually serves many blocks, so state left behind by one block would show up in the next.
 */
#include "engine/dictionary/BlockCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CodecSamples.h"
#include "engine/dictionary/BlockEncoder.h"
#include "support/DictionaryWordLists.h"

namespace {

// Drives both the parameterised suite and the loops of later tests, so a type added here must be
// accepted by encodeBlock and has to satisfy the expectations of all of them.
constexpr uint32_t kCodedTypes[] = {kCodecHuffman, kCodecHuffmanTwoByte,
                                    kCodecQuickLz, kCodecQuickLzTwoByte,
                                    kCodecBriefLz, kCodecBriefLzTwoByte};

struct Sample {
  std::string name;
  std::vector<uint8_t> text;
  uint32_t a;  // the outputBound argument: text bytes at two bytes per unit
};

Sample sampleOf(std::string name, std::vector<uint8_t> text) {
  // The size is read before the text is moved into the sample; inside the braces below it would
  // come from a moved-from vector.
  const uint32_t a = static_cast<uint32_t>(text.size());
  return {std::move(name), std::move(text), a};
}

// Word text up to `size` bytes, the words of the English list one after another.
std::vector<uint8_t> wordText(size_t size) {
  // Read from disk once and shared by later calls, since several tests ask for word text of
  // different sizes.
  static const std::vector<std::u16string> words = readWordList(kEnglishWordListPath, 5000, 7);
  std::vector<uint8_t> text;
  for (size_t i = 0; text.size() < size; i = (i + 1) % words.size()) {
    // Keeps only the low byte of a unit. The codecs need compressible bytes here, not readable
    // words.
    for (char16_t unit : words[i]) text.push_back(static_cast<uint8_t>(unit));
  }
  // Whole words are appended, so the last one may overshoot; the cut makes the result exactly
  // `size` bytes long. A size of 0 skips the loop and gives an empty text.
  text.resize(size);
  return text;
}

// Built on first use and shared by the tests. A sample added here must be encodable by all six
// types: random bytes over the full 256 values are not, because the Huffman encoder refuses them,
// and kMaxBlockTextBytes is the longest text accepted.
const std::vector<Sample>& samples() {
  static const std::vector<Sample> all = {
      sampleOf("empty", {}),
      sampleOf("one byte", {0x41}),
      sampleOf("random over 200 values", randomBytes(5000, 200, 1)),
      sampleOf("random, tiny", randomBytes(13, 100, 2)),
      sampleOf("repetitive, period 37", repeatedPattern(20000, 37, 3)),
      sampleOf("repetitive, period 1000", repeatedPattern(30000, 1000, 4)),
      sampleOf("one value 0x00", std::vector<uint8_t>(4097, 0x00)),
      sampleOf("one value 0xFF", std::vector<uint8_t>(70000, 0xFF)),
      sampleOf("one value, short", std::vector<uint8_t>(11, 'z')),
      sampleOf("word text", wordText(3000)),
      sampleOf("maximum size", wordText(kMaxBlockTextBytes)),
  };
  return all;
}

// Decodes as a compressed dictionary does: the bound, rounded up to a multiple of 4096, is the
// capacity of the decode buffer.
void expectRoundTrip(BlockCodec* codec, uint32_t type, const std::vector<uint8_t>& text,
                     uint32_t a) {
  std::vector<uint8_t> block;
  // A failed ASSERT returns from this helper only, so a calling loop still goes on to its next
  // text.
  ASSERT_TRUE(encodeBlock(type, text, &block));
  uint64_t bound = 0;
  ASSERT_TRUE(codec->outputBound(block.data(), block.size(), a, &bound, type));
  // Also keeps the final comparison in range: the output has at least `bound` bytes and the
  // comparison reads text.size() of them.
  ASSERT_GE(bound, text.size());
  // An empty text can have the bound 0, and the data() of an empty vector may be null, which
  // decodeBlock refuses; hence the minimum of 4096. Otherwise 16 gives 4096 and 4097 gives 8192.
  const uint64_t capacity = bound == 0 ? 4096 : (bound + 4095) / 4096 * 4096;
  std::vector<uint8_t> output(capacity);
  uint64_t length = capacity;
  ASSERT_EQ(codec->decodeBlock(block.data(), block.size(), output.data(), &length, type), 1);
  ASSERT_EQ(length, text.size());
  EXPECT_TRUE(std::equal(text.begin(), text.end(), output.begin()));
}

// Hands back the raw result and leaves `length` as decodeBlock left it, so callers can also check
// that a failure does not change it. The decoded bytes are dropped.
uint8_t decodeInto(BlockCodec* codec, const std::vector<uint8_t>& block, uint64_t capacity,
                   uint32_t type, uint64_t* length) {
  // Sized to exactly the capacity, so that a write past the end leaves the allocation and a memory
  // checker can report it.
  std::vector<uint8_t> output(capacity);
  *length = capacity;
  return codec->decodeBlock(block.data(), block.size(), output.data(), length, type);
}

class BlockCodecRoundTrip : public ::testing::TestWithParam<uint32_t> {
 protected:
  // Every sub-block of every `stride`-th word of a list, in the layout of the codec type.
  void expectWordListRoundTrips(const char* path, size_t stride) {
    // The bit of value 2 in the codec type selects the layout, so the texts have the form that
    // this type is meant for.
    const SuffixLayout layout =
        (GetParam() & 2) ? SuffixLayout::kTwoBytePerUnit : SuffixLayout::kCompact;
    const std::vector<SubBlockText> blocks =
        subBlockTexts(readWordList(path, SIZE_MAX, stride), layout);
    // Without this check an unreadable list would give no blocks and the loop would pass without
    // testing anything.
    ASSERT_GT(blocks.size(), 100u) << path << " missing: run scripts/install-deps.sh";
    for (const SubBlockText& block : blocks) {
      // The bound is computed from unitBytes, not from bytes.size(): the two can differ in the
      // compact layout, while the samples above always pass equal values.
      expectRoundTrip(&codec_, GetParam(), block.bytes, block.unitBytes);
    }
  }

  BlockCodec codec_;
};

TEST_P(BlockCodecRoundTrip, RestoresSampleTexts) {
  for (const Sample& sample : samples()) {
    SCOPED_TRACE(sample.name);
    expectRoundTrip(&codec_, GetParam(), sample.text, sample.a);
  }
}

TEST_P(BlockCodecRoundTrip, RestoresEnglishWordListBlocks) {
  expectWordListRoundTrips(kEnglishWordListPath, 3);
}

TEST_P(BlockCodecRoundTrip, RestoresChineseWordListBlocks) {
  expectWordListRoundTrips(kChineseWordListPath, 8);
}

TEST_P(BlockCodecRoundTrip, NeedsRoomForTheWholeText) {
  for (const Sample& sample : samples()) {
    // An empty text has no capacity one below its size; size() - 1 would wrap to a huge
    // allocation.
    if (sample.text.empty()) continue;
    SCOPED_TRACE(sample.name);
    std::vector<uint8_t> block;
    ASSERT_TRUE(encodeBlock(GetParam(), sample.text, &block));
    uint64_t length = 0;
    EXPECT_EQ(decodeInto(&codec_, block, sample.text.size(), GetParam(), &length), 1);
    EXPECT_EQ(length, sample.text.size());
    // One byte too few must fail as a whole; a shortened text reported as success would be wrong.
    EXPECT_EQ(decodeInto(&codec_, block, sample.text.size() - 1, GetParam(), &length), 0);
    EXPECT_EQ(length, sample.text.size() - 1) << "a failed decode keeps the length";
  }
}

TEST_P(BlockCodecRoundTrip, RefusesEveryTruncatedBlock) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(encodeBlock(GetParam(), wordText(700), &block));
  // Runs from the empty block up to one byte short of the full one. The capacity of 4096 is ample
  // for 700 bytes, so a refusal comes from the missing input and not from lack of room.
  for (size_t size = 0; size < block.size(); ++size) {
    const std::vector<uint8_t> truncated(block.begin(), block.begin() + size);
    uint64_t length = 0;
    EXPECT_EQ(decodeInto(&codec_, truncated, 4096, GetParam(), &length), 0) << size;
  }
}

TEST_P(BlockCodecRoundTrip, StaysInsideBuffersOnCorruptBlocks) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(encodeBlock(GetParam(), wordText(2000), &block));
  // A fixed seed per codec type repeats the same corruptions on every run, so a failing trial can
  // be reproduced.
  std::mt19937 generator(GetParam());
  for (int trial = 0; trial < 3000; ++trial) {
    std::vector<uint8_t> corrupt = block;
    // Cycles through one, two and three changes, while the capacity alternates between 4096 and
    // the exact text size of 2000; six successive trials cover all combinations.
    const int changes = 1 + trial % 3;
    // The value is drawn before the position, as an assignment evaluates its right side first. A
    // draw may repeat the old byte, so a block can stay intact.
    for (int i = 0; i < changes; ++i) corrupt[generator() % corrupt.size()] = uint8_t(generator());
    const uint64_t capacity = trial % 2 ? 2000 : 4096;
    uint64_t length = 0;
    // Either result is acceptable, as a changed block may still decode to some other text. What
    // must hold is that the reported length fits the buffer.
    if (decodeInto(&codec_, corrupt, capacity, GetParam(), &length) == 1) {
      EXPECT_LE(length, capacity);
    }
  }
}

// Test names may hold only letters, digits and underscores and must be unique within the suite,
// which the number of the type ensures.
std::string typeName(const ::testing::TestParamInfo<uint32_t>& info) {
  return "Type" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryCodec, BlockCodecRoundTrip, ::testing::ValuesIn(kCodedTypes),
                         typeName);

TEST(BlockCodecTest, OutputBoundFollowsTheCodecType) {
  struct Case {
    uint32_t type;
    uint32_t a;
    uint64_t bound;
  };
  // Except for two-byte Huffman, the bound is 3a/2 with the two low bits cleared, plus 4. Two-byte
  // Huffman clears those bits of a itself: 10 becomes 8, plus 4 is 12. For a = 0xFFFFFFFF it gives
  // 0xFFFFFFFC + 4, which no longer fits in 32 bits.
  const Case cases[] = {
      {kCodecHuffman, 0, 4},
      {kCodecHuffman, 10, 16},  // 15 with the two low bits cleared, plus 4
      {kCodecHuffmanTwoByte, 10, 12},
      {kCodecBriefLz, 10, 16},
      {kCodecBriefLzTwoByte, 10, 16},
      {kCodecHuffmanTwoByte, 0xFFFFFFFF, 0x100000000},
      // 3a/2 does not wrap for the largest a.
      {kCodecHuffman, 0xFFFFFFFF, 0x180000000},
      {kCodecBriefLz, 0xFFFFFFFF, 0x180000000},
  };
  BlockCodec codec;
  for (const Case& c : cases) {
    uint64_t bound = 0;
    // A null block of size 0 is enough, because the bound of these types depends on a alone. The
    // QuickLZ types are missing from the cases since theirs is read from the block.
    EXPECT_TRUE(codec.outputBound(nullptr, 0, c.a, &bound, c.type));
    EXPECT_EQ(bound, c.bound) << "type " << c.type << " a " << c.a;
  }
}

TEST(BlockCodecTest, OutputBoundOfQuickLzIsTheHeadersSize) {
  BlockCodec codec;
  // 215 and 216 lie on either side of the change from the short block header to the long one.
  for (size_t size : {size_t{0}, size_t{100}, size_t{215}, size_t{216}, size_t{9000}}) {
    std::vector<uint8_t> block;
    ASSERT_TRUE(encodeBlock(kCodecQuickLz, wordText(size), &block));
    // A marker that equals none of the sizes, so a bound that was never written is noticed.
    uint64_t bound = 7;
    // Passing 1 for a shows that it has no influence, and asking with the two-byte type shows that
    // both QuickLZ types read the same header.
    EXPECT_TRUE(codec.outputBound(block.data(), block.size(), 1, &bound, kCodecQuickLzTwoByte));
    EXPECT_EQ(bound, size);
    // A header cut short has no bound.
    bound = 7;
    // The short header has 3 bytes and the long one 9, so 2 and 8 are each one byte too few.
    EXPECT_FALSE(codec.outputBound(block.data(), size < 216 ? 2 : 8, 1, &bound, kCodecQuickLz));
    EXPECT_EQ(bound, 7u);
  }
  // A corrupt header must not make the dictionary allocate 4 GiB for a 13-byte block.
  const std::vector<uint8_t> corrupt = {0x4F, 13, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0x80};
  uint64_t bound = 7;
  EXPECT_FALSE(codec.outputBound(corrupt.data(), corrupt.size(), 1, &bound, kCodecQuickLz));
  EXPECT_EQ(bound, 7u);
}

TEST(BlockCodecTest, OtherTypesHaveNoBoundAndDoNotDecode) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(encodeBlock(kCodecQuickLz, wordText(100), &block));
  BlockCodec codec;
  // 0x10001 differs from 1 only above the low 16 bits, so a comparison that cut the type to 16
  // bits could not tell them apart.
  for (uint32_t type : {0u, 3u, 5u, 7u, 9u, 11u, 12u, 255u, 0x10001u}) {
    uint64_t bound = 7;
    EXPECT_FALSE(codec.outputBound(block.data(), block.size(), 100, &bound, type));
    EXPECT_EQ(bound, 7u);
    // The fill value exposes any write to the buffer, even when the call reports failure.
    std::vector<uint8_t> output(4096, 0xAA);
    uint64_t length = output.size();
    EXPECT_EQ(codec.decodeBlock(block.data(), block.size(), output.data(), &length, type), 0);
    EXPECT_EQ(length, 4096u);
    EXPECT_TRUE(std::all_of(output.begin(), output.end(), [](uint8_t b) { return b == 0xAA; }));
    std::vector<uint8_t> unchanged = {1, 2, 3};
    // The encoder refuses the same types, and its target vector must keep the old contents.
    EXPECT_FALSE(encodeBlock(type, wordText(10), &unchanged));
    EXPECT_EQ(unchanged, (std::vector<uint8_t>{1, 2, 3}));
  }
}

// One code table entry {0, length 1}: the nine 0 bits decode to nine zero symbols, which the
// move-to-front stage keeps as zeros: primary index 0 and a last column of five zero bytes.
TEST(BlockCodecTest, DecodesAOneEntryHuffmanBlock) {
  const std::vector<uint8_t> block = {1, 0x00, 1, 0, 0, 0, 9, 0x00, 0x00};
  // Longer than the expected text, so the last three bytes show that nothing is written behind it.
  // Of the nine symbols four form the primary index and five the column, hence five bytes of text.
  std::vector<uint8_t> output(8, 0xAA);
  uint64_t length = output.size();
  BlockCodec codec;
  ASSERT_EQ(codec.decodeBlock(block.data(), block.size(), output.data(), &length, kCodecHuffman),
            1);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(output, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xAA, 0xAA, 0xAA}));
  // Fewer than four symbols cannot hold the primary index.
  const std::vector<uint8_t> tooShort = {1, 0x00, 1, 0, 0, 0, 3, 0x00};
  // `length` still holds 5 from the decode above, so this call starts with a capacity of 5, not 8.
  EXPECT_EQ(
      codec.decodeBlock(tooShort.data(), tooShort.size(), output.data(), &length, kCodecHuffman),
      0);
}

TEST(BlockCodecTest, RefusesMissingArguments) {
  std::vector<uint8_t> block;
  ASSERT_TRUE(encodeBlock(kCodecBriefLz, wordText(100), &block));
  std::vector<uint8_t> output(4096);
  uint64_t length = output.size();
  BlockCodec codec;
  // One argument is null at a time while the others stay valid, so each check is exercised by
  // itself.
  EXPECT_EQ(codec.decodeBlock(block.data(), block.size(), output.data(), nullptr, kCodecBriefLz),
            0);
  EXPECT_EQ(codec.decodeBlock(nullptr, block.size(), output.data(), &length, kCodecBriefLz), 0);
  EXPECT_EQ(codec.decodeBlock(block.data(), block.size(), nullptr, &length, kCodecBriefLz), 0);
  EXPECT_EQ(length, 4096u);
}

TEST(BlockCodecTest, EncodersRefuseTextsAboveTheBlockLimit) {
  const std::vector<uint8_t> text(kMaxBlockTextBytes + 1, 'a');
  for (uint32_t type : kCodedTypes) {
    // The single 9 is a marker: a refusal must not clear or overwrite the target.
    std::vector<uint8_t> block = {9};
    EXPECT_FALSE(encodeBlock(type, text, &block)) << type;
    EXPECT_EQ(block, std::vector<uint8_t>{9});
  }
}

// The code table holds at most 255 symbols; random bytes of the full range move every one of the
// 256 values through the move-to-front stage.
TEST(BlockCodecTest, HuffmanEncoderRefusesAllByteValues) {
  const std::vector<uint8_t> text = randomBytes(65536, 256, 5);
  BlockCodec codec;
  for (uint32_t type : kCodedTypes) {
    std::vector<uint8_t> block = {9};
    if (type == kCodecHuffman || type == kCodecHuffmanTwoByte) {
      EXPECT_FALSE(encodeBlock(type, text, &block));
      EXPECT_EQ(block, std::vector<uint8_t>{9});
    } else {
      // Only the Huffman types have the code table limit, so the same text must survive the other
      // four.
      expectRoundTrip(&codec, type, text, static_cast<uint32_t>(text.size()));
    }
  }
}

TEST(BlockCodecTest, ReusesItsBuffersAcrossBlocksOfEveryType) {
  BlockCodec codec;
  const std::vector<uint8_t> large = repeatedPattern(200000, 333, 6);
  const std::vector<uint8_t> small = wordText(50);
  // Large before small shows whether leftovers of a longer text leak into a shorter one. The
  // second round makes the first type follow the last, a change of type that one round would not
  // contain.
  for (int round = 0; round < 2; ++round) {
    for (uint32_t type : kCodedTypes) {
      SCOPED_TRACE(type);
      expectRoundTrip(&codec, type, large, static_cast<uint32_t>(large.size()));
      expectRoundTrip(&codec, type, small, static_cast<uint32_t>(small.size()));
    }
  }
}

}  // namespace
