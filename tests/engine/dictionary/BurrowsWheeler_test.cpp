/*
 * Checks the Burrows-Wheeler transform in both directions. A stream is a four-byte big-endian
 * primary index followed by the last column of the sorted rotations. Known streams for one word
 * fix the format; longer texts go through burrowsWheelerForward and then InverseBwtDecoder.
 */
#include "engine/dictionary/BurrowsWheeler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CodecSamples.h"

namespace {

// The column is given as a C string, so it cannot contain a zero byte.
std::vector<uint8_t> stream(uint32_t primary, const char* last) {
  std::vector<uint8_t> bytes = {static_cast<uint8_t>(primary >> 24),
                                static_cast<uint8_t>(primary >> 16),
                                static_cast<uint8_t>(primary >> 8), static_cast<uint8_t>(primary)};
  const std::vector<uint8_t> column = bytesOf(last);
  bytes.insert(bytes.end(), column.begin(), column.end());
  return bytes;
}

// Uses a fresh decoder per call and changes `text` only on success.
bool inverse(const std::vector<uint8_t>& input, size_t capacity, std::vector<uint8_t>* text) {
  InverseBwtDecoder decoder;
  std::vector<uint8_t> output(capacity);
  uint64_t written = 0;
  if (!decoder.decode(input, output, &written)) return false;
  text->assign(output.begin(), output.begin() + written);
  return true;
}

TEST(BurrowsWheelerTest, InverseRestoresBanana) {
  std::vector<uint8_t> text;
  ASSERT_TRUE(inverse(stream(2, "nnbaaa"), 6, &text));
  EXPECT_EQ(text, bytesOf("banana"));
}

TEST(BurrowsWheelerTest, ForwardGivesTheRowOfTheSecondBytesRotation) {
  std::vector<uint8_t> forward;
  ASSERT_TRUE(burrowsWheelerForward(bytesOf("banana"), &forward));
  // The sorted rotations are abanan, anaban, ananab, banana, nabana, nanaba, and their last
  // letters read nnbaaa. The rotation that starts at the second byte, ananab, is row 2.
  EXPECT_EQ(forward, stream(2, "nnbaaa"));
}

TEST(BurrowsWheelerTest, RoundTripsTexts) {
  // Texts such as abab, or a pattern repeated a whole number of times, have identical rotations;
  // the order among equal rows must not disturb the result.
  const std::vector<std::vector<uint8_t>> texts = {
      {},
      {'x'},
      bytesOf("ab"),
      bytesOf("abab"),
      bytesOf("aaaaaaaaaaaa"),
      bytesOf("mississippi"),
      randomBytes(10000, 256, 21),
      randomBytes(10000, 2, 22),
      repeatedPattern(9999, 3, 23),
      repeatedPattern(65536, 4096, 24),
  };
  for (const std::vector<uint8_t>& text : texts) {
    std::vector<uint8_t> forward;
    ASSERT_TRUE(burrowsWheelerForward(text, &forward));
    // The index is written for the empty text too, so its stream has four bytes.
    ASSERT_EQ(forward.size(), text.size() + 4);
    std::vector<uint8_t> restored;
    ASSERT_TRUE(inverse(forward, text.size(), &restored));
    EXPECT_EQ(restored, text) << "size " << text.size();
  }
}

TEST(BurrowsWheelerTest, InverseRefusesBadStreams) {
  std::vector<uint8_t> text;
  EXPECT_FALSE(inverse({0, 0, 0}, 16, &text)) << "no primary index";
  // Six rows are numbered 0 to 5, so 6 is the first invalid index.
  EXPECT_FALSE(inverse(stream(6, "nnbaaa"), 6, &text)) << "primary index past the column";
  EXPECT_FALSE(inverse(stream(0xFFFFFFFF, "nnbaaa"), 6, &text));
  EXPECT_FALSE(inverse(stream(2, "nnbaaa"), 5, &text)) << "output too small";
  // With an empty column the index 0 is accepted although there is no row 0.
  EXPECT_TRUE(inverse(stream(0, ""), 0, &text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
