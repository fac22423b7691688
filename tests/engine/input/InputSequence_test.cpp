/*
 * Exercises a typed sequence that keeps text, attribute bytes and key entries side by side, one of
 * each per character. Edits must keep the three equally long, or refuse and change nothing, and
 * must refresh the summary flags and the cached marked run derived from the attributes. Simple
 * tests use placeholder key entries compared by address, while the attribute-mask and trace tests
 * load a small key map so that characters can be resolved to real keys.
 */
#include "input/InputSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/KeyMapFiles.h"
#include "support/TraceRecorder.h"

namespace {

// Distinct addresses to stand for key-map index entries; never read.
const KeyMapIndexEntry kKeys[4] = {};

// Needs at least one attribute per character. Keys repeat after four characters, so the fifth one
// gets the first key again.
void fill(InputSequence* sequence, const std::u16string& text,
          const std::vector<uint8_t>& attributes) {
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_TRUE(sequence->append(text[i], attributes[i], &kKeys[i % 4]));
  }
}

std::u16string textOf(const InputSequence& sequence) {
  // An empty sequence may have no text buffer, and a string cannot be built from a null pointer
  // even with length 0.
  return std::u16string(sequence.text().data() != nullptr ? sequence.text().data() : u"",
                        sequence.text().length());
}

// The invariant behind all edits: a character without a key still has a slot, holding null.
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
  // The unset marker and the value after it are tried too, since position arithmetic on an unset
  // start could otherwise match them.
  for (uint64_t position : {uint64_t{0}, uint64_t{1}, kInputUnset, kInputUnset + 1}) {
    EXPECT_FALSE(sequence.coversPosition(position)) << position;
  }
  uint64_t first = 0;
  uint64_t last = 0;
  // With no marked run the outputs are still written, replacing the zeros set above.
  EXPECT_FALSE(sequence.markedRange(&first, &last));
  EXPECT_EQ(first, kInputUnset);
  EXPECT_EQ(last, kInputUnset);
}

// The start is exclusive and the end inclusive: with 5 and 8, positions 6, 7 and 8 are covered.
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
  // Positions are the start plus the index. The run begins at 'a', 10 + 1 = 11, and reaches the
  // literal 'y' at 10 + 3 = 13; the literal 'x' before it is left out.
  EXPECT_EQ(first, 11u);
  EXPECT_EQ(last, 13u);
  ASSERT_TRUE(sequence.append(u'w', kInputAttrAmbiguous, nullptr));
  EXPECT_TRUE(sequence.markedRange(&first, &last));
  // The new 'w' has index 5, giving 15. The unmarked 'z' in between does not end the run.
  EXPECT_EQ(last, 15u) << "scanned again after the append";
  // Removes 'a', 'b' and 'y'. 'w' is now the only ambiguous character, at index 2, so both ends
  // become 12.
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
  // The length is 4, so index 4 would still append but 5 would leave a gap.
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
  // The sum of index and count wraps around to 0 here, so a check that simply added them would
  // accept the range.
  EXPECT_FALSE(sequence.erase(1, SIZE_MAX));
  EXPECT_EQ(textOf(sequence), u"aBcd");
  ASSERT_TRUE(sequence.erase(0, 2));
  EXPECT_EQ(textOf(sequence), u"cd");
  expectInStep(sequence);
  // Clears the entries to null but keeps their number, as the invariant requires.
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
  // Index 3 is already past the last character, so even an unlimited range finds nothing there.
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
  // The target had two keys and now has four characters, so its own two stay and two null entries
  // are added.
  target = source;
  EXPECT_EQ(textOf(target), u"wxyz");
  EXPECT_EQ(target.start(), 3u);
  EXPECT_EQ(target.end(), 7u);
  EXPECT_EQ(target.hasAmbiguousFlag(), 1);
  EXPECT_EQ(target.keyRecordAt(0), &kKeys[0]) << "the target's own entry stays";
  EXPECT_EQ(target.keyRecordAt(3), nullptr);
  expectInStep(target);

  // A newly constructed copy has no keys of its own to keep, so its entries are null even though
  // the source has them.
  const InputSequence copy(source);
  EXPECT_EQ(textOf(copy), u"wxyz");
  EXPECT_EQ(copy.keyRecordAt(2), nullptr);
  expectInStep(copy);
}

// A sequence over a small layout: 'a' is key 7, 'b' key 3; no key types 'z'.
class InputSequenceKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path =
        keymapfiles::writeKeyMapFile(dir_, "keys.vqm", 1, {{7, 0, 0, u"a"}, {3, 0, 1, u"b"}});
    // The file has to be loaded before the indexes that serve the lookups by character can be
    // built.
    ASSERT_TRUE(index_.load(path.c_str(), KeyMap::kLoadFull));
    ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  }

  // Turns the entries into comparable numbers, with -1 for a null entry.
  std::vector<int> keyCodes(const InputSequence& sequence) const {
    std::vector<int> codes;
    for (size_t i = 0; i < sequence.length(); ++i) {
      const KeyMapIndexEntry* key = sequence.keyRecordAt(i);
      codes.push_back(key != nullptr ? static_cast<int>(key->keyCode) : -1);
    }
    return codes;
  }

  zomtest::TempDir dir_;
  KeyMapIndex index_;
};

// Input and expected outcome of one mask change. A refused change must leave both the attributes
// and the keys as they were.
struct MaskCase {
  const char* name;
  std::u16string text;
  std::vector<uint8_t> before;
  size_t index;
  size_t count;
  std::vector<uint8_t> set;  // count long
  std::vector<uint8_t> clear;
  size_t cursor;
  EngineResult result;
  std::vector<uint8_t> after;
  std::vector<int> keys;  // -1: none
};

// Newly marked characters get their key looked up, and a found key also sets the group bit, so A
// becomes A | G. The character 'z' has no key: its mark stays, but the result is 3 instead of 1.
// Marking the first and third of three characters would split the run, so that whole change is
// undone. A cursor equal to the length is allowed, one beyond it is not.
TEST_F(InputSequenceKeysTest, AttributeMasksKeepOneMarkedRunAndFindTheKeys) {
  constexpr uint8_t A = kInputAttrAmbiguous;
  constexpr uint8_t G = kInputAttrKeyGroup;
  constexpr uint8_t U = kInputAttrUppercase;
  // The masks must be as long as the requested count, even where the range is cut to the text.
  const std::vector<uint8_t> tenZeros(10, 0);
  const MaskCase cases[] = {
      {"both marked, both keys found",
       u"ab",
       {0, 0},
       0,
       2,
       {A, A},
       {0, 0},
       2,
       1,
       {A | G, A | G},
       {7, 3}},
      {"a split run is refused and undone",
       u"abc",
       {0, 0, 0},
       0,
       3,
       {A, 0, A},
       {0, 0, 0},
       3,
       15,
       {0, 0, 0},
       {-1, -1, -1}},
      {"a cursor past the end is refused",
       u"ab",
       {0, 0},
       0,
       2,
       {A, 0},
       {0, 0},
       3,
       15,
       {0, 0},
       {-1, -1}},
      {"a character without a key keeps its new bit",
       u"azb",
       {0, 0, 0},
       1,
       1,
       {A},
       {0},
       3,
       3,
       {0, A, 0},
       {-1, -1, -1}},
      {"the range is cut at the end",
       u"ab",
       {0, 0},
       1,
       10,
       {A, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       tenZeros,
       2,
       1,
       {0, A | G},
       {-1, 3}},
      {"an index at the end is refused", u"ab", {0, 0}, 2, 1, {A}, {0}, 2, 13, {0, 0}, {-1, -1}},
      {"clearing the case bit needs no key",
       u"ab",
       {U, U},
       0,
       2,
       {0, 0},
       {U, 0},
       0,
       1,
       {0, U},
       {-1, -1}},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputSequence sequence;
    fill(&sequence, c.text, c.before);
    // Removes the placeholder keys from fill, so a key seen afterwards must come from the lookup.
    sequence.clearKeyRecords();
    EXPECT_EQ(sequence.applyAttributeMasks(c.index, c.count, c.set.data(), c.clear.data(), c.cursor,
                                           &index_),
              c.result);
    EXPECT_EQ(std::vector<uint8_t>(sequence.attributeBytes(),
                                   sequence.attributeBytes() + sequence.length()),
              c.after);
    EXPECT_EQ(keyCodes(sequence), c.keys);
    const bool marked =
        std::any_of(c.after.begin(), c.after.end(), [](uint8_t a) { return (a & A) != 0; });
    EXPECT_EQ(sequence.hasAmbiguousFlag(), marked ? 1 : 0) << "the summary follows";
  }
}

// Set and clear work together on each byte: 0x10 with 0x80 set and 0x10 cleared becomes 0x80.
// Index 2 with count 10 touches only the last two of four characters.
TEST(InputSequenceTest, ChangeAttributesClipsItsRangeAtTheEnd) {
  struct Case {
    const char* name;
    size_t index;
    size_t count;
    uint8_t set;
    uint8_t clear;
    std::vector<uint8_t> after;
  };
  const Case cases[] = {
      {"set, cut at the end", 2, 10, 0x01, 0, {0x10, 0x10, 0x11, 0x11}},
      {"an index past the end changes nothing", 4, 1, 0x01, 0, {0x10, 0x10, 0x10, 0x10}},
      {"a count of 0 changes nothing", 1, 0, 0x01, 0, {0x10, 0x10, 0x10, 0x10}},
      {"clear only", 0, 2, 0, 0x10, {0x00, 0x00, 0x10, 0x10}},
      {"set and clear", 1, 2, 0x80, 0x10, {0x10, 0x80, 0x80, 0x10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputSequence sequence;
    fill(&sequence, u"abcd", {0x10, 0x10, 0x10, 0x10});
    sequence.changeAttributes(c.index, c.count, c.set, c.clear);
    EXPECT_EQ(std::vector<uint8_t>(sequence.attributeBytes(), sequence.attributeBytes() + 4),
              c.after);
    // 0x01 is the ambiguous bit, so the flag is expected only where that bit reached at least one
    // character.
    EXPECT_EQ(sequence.hasAmbiguousFlag(), c.set == 0x01 && c.index < 4 && c.count != 0);
  }
}

TEST_F(InputSequenceKeysTest, TraceShowsTheKeysAndMarksTheMissingOnes) {
  InputSequence sequence;
  sequence.setStart(2);
  sequence.setEnd(4);
  uint64_t count = 0;
  ASSERT_TRUE(sequence.append(u'a', kInputAttrAmbiguous, index_.findByCharacter(u'a', &count)));
  ASSERT_TRUE(sequence.append(u'b', kInputAttrAmbiguous, index_.findByCharacter(u'b', &count)));
  // Called only to fill the cached run, as the trace prints the cache and does not scan by itself.
  // With start 2 and two marked characters it shows a[2,3].
  sequence.markedRange(nullptr, nullptr);
  {
    test::TraceRecorder trace;
    ASSERT_EQ(sequence.trace(), kResultSuccess);
    EXPECT_EQ(trace.text(), "e[2,4] a[2,3] A1 S0 P0, U0\nLc: a  b  \nIh: 01 01 \nKh: 07 03 \n");
  }
  sequence.clearKeyRecords();
  // The attribute bytes still hold their marks, but the cached run and the flags are gone, so the
  // trace shows -1 and A0.
  sequence.resetSummary();
  test::TraceRecorder trace;
  ASSERT_EQ(sequence.trace(), kResultSuccess);
  EXPECT_NE(trace.text().find("e[2,4] a[-1,-1] A0"), std::string::npos) << trace.text();
  EXPECT_NE(trace.text().find("Kh: ?? ?? \n"), std::string::npos) << trace.text();
}

}  // namespace
