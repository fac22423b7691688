// The prediction core's conversion working state: creation, phrase slots and their resets, the
// slot set following the input type, and releasing.
#include <gtest/gtest.h>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "engine/cjk/JapaneseConverterFixtures.h"
#include "engine/core/PredictionCore.h"

namespace {

using coretest::bridgeOfType;
using coretest::coreWithTables;

// Fills a slot as segmentation would leave it, with a text and one entry. The copy takes at most
// 10 units and writes no terminator, so the next line adds the 0 at the full length of the text;
// callers must stay within 10 units.
void fillSlot(PhraseSlot& slot, const char16_t* text) {
  std::u16string(text).copy(slot.text, 10);
  slot.text[std::u16string(text).size()] = 0;
  slot.entryCount = 1;
}

TEST(ConversionStateTest, InitialisingTwiceMakesNothingNew) {
  auto core = coreWithTables();
  auto bridge = bridgeOfType(4);
  // The bridge has to be set before the state is initialised, because its input type decides which
  // slot set is made and whether there is a lattice.
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  RankedSuggestion** candidates = core->conversionCandidates();
  PhraseSlot* slots = core->chinesePhraseSlots();
  ASSERT_NE(candidates, nullptr);
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(core->japanesePhraseSlots(), nullptr);
  EXPECT_EQ(core->sentenceLattice(), nullptr) << "Zhuyin is not sentence input";
  // A value other than -1 is stored so that the second initialisation has something to reset. The
  // pointers saved above show the other half: the tables are kept, only the input is cleared.
  core->conversionInput().selectedSegment = 4;
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  EXPECT_EQ(core->conversionCandidates(), candidates);
  EXPECT_EQ(core->chinesePhraseSlots(), slots);
  EXPECT_EQ(core->conversionInput().selectedSegment, -1) << "the input is reset both times";
  EXPECT_EQ(core->sourceState().cacheCandidateLimit, 60);
}

TEST(ConversionStateTest, ResettingSlotsFromAPositionKeepsTheOnesBefore) {
  auto core = coreWithTables();
  auto bridge = bridgeOfType(2);
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  PhraseSlot* slots = core->chinesePhraseSlots();
  for (int i = 0; i < 8; ++i) fillSlot(slots[i], u"ni");
  // Filling slots by hand does not change the core's count, so it is set separately. Resetting
  // from position 5 then clears slots 5 to 7, keeps 0 to 4 and lowers the count from 8 to 5.
  core->setPhraseSlotCount(8);
  ASSERT_EQ(core->resetPhraseSlots(5), kResultSuccess);
  EXPECT_EQ(core->phraseSlotCount(), 5u);
  EXPECT_EQ(slots[4].entryCount, 1u);
  EXPECT_EQ(slots[4].text[0], u'n');
  EXPECT_EQ(slots[5].entryCount, 0u);
  EXPECT_EQ(slots[5].text[0], 0);
}

TEST(ConversionStateTest, MatchingSlotTextsNeedsTwoFilledSlots) {
  auto core = coreWithTables();
  auto bridge = bridgeOfType(2);
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  PhraseSlot* slots = core->chinesePhraseSlots();
  fillSlot(slots[0], u"ni");
  fillSlot(slots[1], u"hao");
  fillSlot(slots[2], u"ma");
  const WideString segments[] = {u"ni", u"hao", u"me"};
  // The start value of 9 shows that the call writes a 0 itself when it has nothing to count.
  uint64_t matching = 9;
  // The count decides how many slots are filled, not their texts. All three slots hold a text
  // here, yet with a count of 1 even the equal first pair is not counted.
  core->setPhraseSlotCount(1);
  ASSERT_EQ(core->countMatchingSlotTexts(segments, 3, &matching), kResultSuccess);
  EXPECT_EQ(matching, 0u) << "one filled slot counts 0";
  core->setPhraseSlotCount(3);
  // "ni" and "hao" equal their slots, then "me" meets "ma" and the counting ends with 2. The
  // result is the length of the common beginning, not the number of equal pairs anywhere.
  ASSERT_EQ(core->countMatchingSlotTexts(segments, 3, &matching), kResultSuccess);
  EXPECT_EQ(matching, 2u) << "the first unequal pair stops";
  const char16_t records[3][64] = {u"ni", u"hao", u"ma"};
  // The same comparison as a free function over plain text records, with the number of records as
  // the last argument instead of the core's slot count.
  ASSERT_EQ(countMatchingTexts(segments, 3, &matching, records, 3), kResultSuccess);
  EXPECT_EQ(matching, 2u);
}

TEST(ConversionStateTest, AlphabeticInputFreesSlotsAndLattice) {
  auto core = coreWithTables();
  auto bridge = bridgeOfType(64);
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  EXPECT_NE(core->sentenceLattice(), nullptr) << "Pinyin sentence input has a lattice";
  EXPECT_NE(core->sentenceCandidates(), nullptr);
  // Releasing must leave null pointers and a slot count of 0 and not just free the memory, since
  // later code decides by these whether a state exists.
  ASSERT_EQ(core->releaseConversionState(), kResultSuccess);
  EXPECT_EQ(core->chinesePhraseSlots(), nullptr);
  EXPECT_EQ(core->japanesePhraseSlots(), nullptr);
  EXPECT_EQ(core->sentenceLattice(), nullptr);
  EXPECT_EQ(core->conversionCandidates(), nullptr);
  EXPECT_EQ(core->sentenceCandidates(), nullptr);
  EXPECT_EQ(core->phraseSlotCount(), 0u);
}

// A bridge whose Japanese converter is set up for kana input over a small data set.
std::unique_ptr<CjkBridge> japaneseBridge(const japanesetest::DataSet& data) {
  // The steps are checked with EXPECT because ASSERT returns without a value and cannot be used in
  // a function that returns one. A failed step is reported and the bridge is still handed to the
  // test.
  auto bridge = std::make_unique<CjkBridge>();
  EXPECT_EQ(bridge->selectConverter(kInputTypeJapaneseKana), kResultSuccess);
  EXPECT_EQ(
      bridge->setUp(kInputTypeJapaneseKana, NarrowString(data.folder().c_str()), kLanguageJapanese),
      kResultSuccess);
  EXPECT_EQ(bridge->inputType(), kInputTypeJapaneseKana);
  return bridge;
}

// A slot set made for Japanese input would leave Chinese segmentation without slots.
TEST(ConversionStateTest, TheSlotSetFollowsTheInputType) {
  auto core = coreWithTables();
  japanesetest::DataSet data;
  auto japanese = japaneseBridge(data);
  core->setCjkBridge(japanese.get());
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  ASSERT_NE(core->japanesePhraseSlots(), nullptr);
  EXPECT_EQ(core->chinesePhraseSlots(), nullptr);
  auto zhuyin = bridgeOfType(4);
  core->setCjkBridge(zhuyin.get());
  // Initialising again after the change of bridge is what replaces the slots: the Japanese set is
  // freed and the Chinese one made. Setting a bridge alone is not relied on for this.
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  EXPECT_EQ(core->japanesePhraseSlots(), nullptr);
  EXPECT_NE(core->chinesePhraseSlots(), nullptr);
  core->setCjkBridge(japanese.get());
  // The core still holds the Chinese slots made for Zhuyin while the bridge is Japanese again.
  // This release may keep Japanese slots only, so the Chinese set goes and the next initialisation
  // makes a Japanese one.
  ASSERT_EQ(core->releaseConversionStateKeepingJapaneseSlots(20), kResultSuccess);
  EXPECT_EQ(core->chinesePhraseSlots(), nullptr);
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  EXPECT_NE(core->japanesePhraseSlots(), nullptr);
}

TEST(ConversionStateTest, AResizeReleasesConversionAndSentenceCandidates) {
  auto core = coreWithTables();
  auto bridge = bridgeOfType(2);
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  // A resize drops these tables instead of leaving them at their old size. Their pointers are null
  // until the state is initialised again, so pointers saved before a resize must not be used after
  // it.
  ASSERT_EQ(core->resizeCandidateTables(10), kResultSuccess);
  EXPECT_EQ(core->conversionCandidates(), nullptr);
  EXPECT_EQ(core->sentenceCandidates(), nullptr);
  ASSERT_EQ(core->initConversionState(), kResultSuccess);
  EXPECT_NE(core->sentenceCandidates(), nullptr);
}

TEST(ConversionStateTest, SharedRecordsReset) {
  PhraseMatch matches[kPhraseMatchCount];
  matches[3].score = 2;
  matches[3].text[0] = u'x';
  resetPhraseMatches(matches);
  EXPECT_EQ(matches[3].score, 0.0);
  // An unused match has the largest 32-bit value and index -1, not zeros, so it cannot be mistaken
  // for a match with value 0 or index 0.
  EXPECT_EQ(matches[3].value, 4294967295u);
  EXPECT_EQ(matches[3].index, -1);
  EXPECT_EQ(matches[3].text[0], 0);
  SegmentWord word;
  // Writing far behind the start shows that clear wipes the whole text and does not just put a 0
  // in front.
  word.text[60] = u'x';
  word.clear();
  EXPECT_EQ(word.text[60], 0);
  PhraseTableEntry entries[2];
  entries[1].count = 3;
  EXPECT_EQ(phraseTableEntryAt(entries, 1), &entries[1]);
  // A null table gives null for any index instead of an address counted from null.
  EXPECT_EQ(phraseTableEntryAt(nullptr, 1), nullptr);
  EXPECT_EQ(pointerMember(entries[1]), nullptr);
}

}  // namespace
