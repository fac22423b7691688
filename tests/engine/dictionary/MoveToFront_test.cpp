/*
 * Checks the move-to-front decoder against hand-worked tables, the matching encoder and an output
 * that is too short. The decode helper sizes the output to the input, since each position yields
 * one byte.
 */
#include "engine/dictionary/MoveToFront.h"

#include <gtest/gtest.h>

#include <vector>

#include "CodecSamples.h"

namespace {

std::vector<uint8_t> decode(const std::vector<uint8_t>& input) {
  MoveToFrontDecoder decoder;
  std::vector<uint8_t> output(input.size());
  EXPECT_TRUE(decoder.decode(input, output));
  return output;
}

TEST(MoveToFrontTest, DecodesPositionsOfAMovingTable) {
  struct Case {
    std::vector<uint8_t> input;
    std::vector<uint8_t> output;
  };
  // In the third row, 255 brings the last entry to the front, 0 reads it again, 1 reads the 0 now
  // behind it and moves that up, and 255 then finds 254 in last place.
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}},
      {{1, 1}, {1, 0}},
      {{255, 0, 1, 255}, {255, 255, 0, 254}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.output);
}

TEST(MoveToFrontTest, EachBlockStartsFromTheInitialTable) {
  MoveToFrontDecoder decoder;
  std::vector<uint8_t> output(2);
  ASSERT_TRUE(decoder.decode(std::vector<uint8_t>{5, 5}, output));
  ASSERT_TRUE(decoder.decode(std::vector<uint8_t>{1, 1}, output));
  EXPECT_EQ(output, (std::vector<uint8_t>{1, 0}));
}

TEST(MoveToFrontTest, EncoderIsTheInverse) {
  for (const std::vector<uint8_t>& text :
       {randomBytes(5000, 256, 11), repeatedPattern(3000, 17, 12), bytesOf("mississippi")}) {
    std::vector<uint8_t> coded;
    moveToFrontEncode(text, &coded);
    EXPECT_EQ(decode(coded), text);
  }
}

TEST(MoveToFrontTest, RefusesAShortOutput) {
  MoveToFrontDecoder decoder;
  std::vector<uint8_t> output(2);
  EXPECT_FALSE(decoder.decode(std::vector<uint8_t>{1, 2, 3}, output));
}

}  // namespace
