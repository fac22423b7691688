#include "input/InputSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Distinct addresses to stand for key-map index entries; never read.
const KeyMapIndexEntry kKeys[4] = {};

void fill(InputSequence* sequence, const std::u16string& text,
          const std::vector<uint8_t>& attributes) {
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_TRUE(sequence->append(text[i], attributes[i], &kKeys[i % 4]));
  }
}

std::u16string textOf(const InputSequence& sequence) {
  return std::u16string(sequence.text().data() != nullptr ? sequence.text().data() : u"",
                        sequence.text().length());
}

void expectInStep(const InputSequence& sequence) {
  EXPECT_EQ(sequence.text().length(), sequence.length());
  EXPECT_EQ(sequence.keyRecords().size(), sequence.length());
}

TEST(InputSequenceTest, ResetLeavesNothingCoveredAndNoMarkedRun) {
  InputSequence sequence;
  fill(&sequence, u"ab", {1, 1});
  sequence.reset();
  EXPECT_EQ(sequence.length(), 0u);
  EXPECT_EQ(sequence.start(), kInputUnset);
  for (uint64_t position : {uint64_t{0}, uint64_t{1}, kInputUnset, kInputUnset + 1}) {
    EXPECT_FALSE(sequence.coversPosition(position)) << position;
  }
  uint64_t first = 0;
  uint64_t last = 0;
  EXPECT_FALSE(sequence.markedRange(&first, &last));
  EXPECT_EQ(first, kInputUnset);
  EXPECT_EQ(last, kInputUnset);
}

TEST(InputSequenceTest, CoversThePositionsAfterItsStart) {
  InputSequence sequence;
  fill(&sequence, u"abc", {0, 0, 0});
  sequence.setStart(5);
  sequence.setEnd(8);
  for (uint64_t position = 4; position <= 9; ++position) {
    EXPECT_EQ(sequence.coversPosition(position), position >= 6 && position <= 8) << position;
  }
}

TEST(InputSequenceTest, MarkedRangeIsCachedUntilTheNextEdit) {
  InputSequence sequence;
  sequence.setStart(10);
  // A literal character before the first ambiguous one does not extend the run; after it, it does.
  fill(&sequence, u"xabyz", {kInputAttrLiteral, 1, 1, kInputAttrLiteral, 0});
  uint64_t first = 0;
  uint64_t last = 0;
  EXPECT_TRUE(sequence.markedRange(&first, &last));
  EXPECT_EQ(first, 11u);
  EXPECT_EQ(last, 13u);
  ASSERT_TRUE(sequence.append(u'w', kInputAttrAmbiguous, nullptr));
  EXPECT_TRUE(sequence.markedRange(&first, &last));
  EXPECT_EQ(last, 15u) << "scanned again after the append";
  ASSERT_TRUE(sequence.erase(1, 3));
  EXPECT_TRUE(sequence.markedRange(&first, &last));
  EXPECT_EQ(textOf(sequence), u"xzw");
  EXPECT_EQ(first, 12u);
  EXPECT_EQ(last, 12u);
}

TEST(InputSequenceTest, EditsKeepTextAttributesAndKeysInStep) {
  InputSequence sequence;
  fill(&sequence, u"ac", {0, 0});
  ASSERT_TRUE(sequence.insert(1, u'b', kInputAttrPunctuation, &kKeys[3]));
  ASSERT_TRUE(sequence.insert(3, u'd', kInputAttrUppercase, nullptr)) << "at the end appends";
  EXPECT_FALSE(sequence.insert(5, u'x', 0, nullptr));
  EXPECT_EQ(textOf(sequence), u"abcd");
  EXPECT_EQ(sequence.keyRecordAt(1), &kKeys[3]);
  EXPECT_EQ(sequence.attribute(1), kInputAttrPunctuation);
  EXPECT_EQ(sequence.hasPunctuationFlag(), 1);
  EXPECT_EQ(sequence.hasUppercaseFlag(), 1);
  expectInStep(sequence);
  ASSERT_TRUE(sequence.reserve(64));
  EXPECT_EQ(textOf(sequence), u"abcd") << "making room keeps the characters";
  expectInStep(sequence);

  ASSERT_TRUE(sequence.replaceAt(1, u'B', 0, nullptr));
  EXPECT_EQ(sequence.hasPunctuationFlag(), 0) << "the summary is computed again";
  EXPECT_FALSE(sequence.replaceAt(4, u'x', 0, nullptr));

  // Erase refuses a range that passes the end and changes nothing.
  EXPECT_FALSE(sequence.erase(4, 1));
  EXPECT_FALSE(sequence.erase(2, 3));
  EXPECT_FALSE(sequence.erase(1, SIZE_MAX));
  EXPECT_EQ(textOf(sequence), u"aBcd");
  ASSERT_TRUE(sequence.erase(0, 2));
  EXPECT_EQ(textOf(sequence), u"cd");
  expectInStep(sequence);
  sequence.clearKeyRecords();
  EXPECT_EQ(sequence.keyRecordAt(0), nullptr);
  expectInStep(sequence);
}

TEST(InputSequenceTest, PunctuationIsLookedForInsideTheSequenceOnly) {
  InputSequence sequence;
  fill(&sequence, u"a'b", {0, kInputAttrPunctuation, 0});
  EXPECT_TRUE(sequence.hasPunctuationIn(0, 2));
  EXPECT_TRUE(sequence.hasPunctuationIn(1, 1));
  EXPECT_FALSE(sequence.hasPunctuationIn(2, 2));
  EXPECT_FALSE(sequence.hasPunctuationIn(3, SIZE_MAX));
  EXPECT_TRUE(sequence.hasPunctuationIn(0, SIZE_MAX));
}

// A copy takes everything but the target's key entries, which are brought to the new length so
// that every character still has one.
TEST(InputSequenceTest, CopyKeepsTheTargetsKeysInStepWithTheNewText) {
  InputSequence source;
  source.setStart(3);
  source.setEnd(7);
  fill(&source, u"wxyz", {1, 1, 0, 0});
  InputSequence target;
  fill(&target, u"ab", {0, 0});
  target = source;
  EXPECT_EQ(textOf(target), u"wxyz");
  EXPECT_EQ(target.start(), 3u);
  EXPECT_EQ(target.end(), 7u);
  EXPECT_EQ(target.hasAmbiguousFlag(), 1);
  EXPECT_EQ(target.keyRecordAt(0), &kKeys[0]) << "the target's own entry stays";
  EXPECT_EQ(target.keyRecordAt(3), nullptr);
  expectInStep(target);

  const InputSequence copy(source);
  EXPECT_EQ(textOf(copy), u"wxyz");
  EXPECT_EQ(copy.keyRecordAt(2), nullptr);
  expectInStep(copy);
}

}  // namespace
