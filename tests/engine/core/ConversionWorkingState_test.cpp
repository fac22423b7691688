// The conversion working state: creation, phrase slots and their resets, the slot set following
// the input type, and releasing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "engine/cjk/JapaneseConverterFixtures.h"
#include "engine/core/PredictionCore.h"

namespace {

using coretest::bridgeOfType;
using coretest::coreWithTables;

// Marks a slot as used, with the given text and one entry. At most 10 units are copied while the
// terminator goes to the full length, so the texts must not be longer than that.
void fillSlot(PhraseSlot& slot, const char16_t* text) {
  std::u16string(text).copy(slot.text, 10);
  slot.text[std::u16string(text).size()] = 0;
  slot.entryCount = 1;
}

TEST(ConversionStateTest, InitialisingTwiceMakesNothingNew) {
  auto core = coreWithTables();
  ConversionWorkingState& conversion = core->conversionWorkingState();
  auto bridge = bridgeOfType(4);
  // The input type of the bridge decides which slots and lattice are made, so it has to be set
  // before the state is initialised. The core gets a plain pointer and the test keeps the bridge.
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  // The pointers are kept to show that the second call reuses both arrays and does not allocate
  // them again.
  RankedSuggestion** candidates = conversion.conversionCandidates();
  PhraseSlot* slots = conversion.chinesePhraseSlots();
  ASSERT_NE(candidates, nullptr);
  ASSERT_NE(slots, nullptr);
  EXPECT_EQ(conversion.japanesePhraseSlots(), nullptr);
  EXPECT_EQ(conversion.sentenceLattice(), nullptr) << "Zhuyin is not sentence input";
  // Changed on purpose, so that the -1 after the second call proves a reset and is not just the
  // value left from the first.
  conversion.conversionInput().selectedSegment = 4;
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  EXPECT_EQ(conversion.conversionCandidates(), candidates);
  EXPECT_EQ(conversion.chinesePhraseSlots(), slots);
  EXPECT_EQ(conversion.conversionInput().selectedSegment, -1) << "the input is reset both times";
  EXPECT_EQ(core->sourceState().cacheCandidateLimit, 60);
}

TEST(ConversionStateTest, ResettingSlotsFromAPositionKeepsTheOnesBefore) {
  auto core = coreWithTables();
  ConversionWorkingState& conversion = core->conversionWorkingState();
  auto bridge = bridgeOfType(2);
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  PhraseSlot* slots = conversion.chinesePhraseSlots();
  // Eight slots are filled and counted. A reset from position 5 keeps slots 0 to 4, clears those
  // from 5 on and lowers the count to 5.
  for (int i = 0; i < 8; ++i) fillSlot(slots[i], u"ni");
  conversion.setPhraseSlotCount(8);
  ASSERT_EQ(conversion.resetPhraseSlots(5), kResultSuccess);
  EXPECT_EQ(conversion.phraseSlotCount(), 5u);
  EXPECT_EQ(slots[4].entryCount, 1u);
  EXPECT_EQ(slots[4].text[0], u'n');
  EXPECT_EQ(slots[5].entryCount, 0u);
  EXPECT_EQ(slots[5].text[0], 0);
}

// Makes the segments of an input, one for each text. The count is set by hand because assigning
// the texts does not change it.
std::unique_ptr<SegmentArray> segmentsOf(const std::vector<std::u16string>& texts) {
  auto segments = std::make_unique<SegmentArray>();
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_TRUE(segments->segment[i].text.assign(texts[i].data(), texts[i].size()));
  }
  segments->segmentCount = texts.size();
  return segments;
}

// The slots of both languages keep the paths of the leading segments whose texts are unchanged.
TEST(ConversionStateTest, ReusableSlotsAreTheLeadingUnchangedSegments) {
  struct Case {
    const char* name;
    std::vector<std::u16string> segments;
    uint64_t builtFor;
    uint64_t n;
    uint64_t reusable;
  };
  // The result is the run of equal texts from the start, held down by both the slots built and n.
  // Equal means the whole text, so nin does not match ni, and a later match such as ma does not
  // count after a mismatch. A state built for a single segment gives 0 although its text is equal.
  const Case cases[] = {
      {"all unchanged", {u"ni", u"hao", u"ma"}, 3, 3, 3},
      {"one more segment typed", {u"ni", u"hao", u"ma", u"a"}, 3, 4, 3},
      {"a changed segment ends the run", {u"ni", u"ha", u"ma"}, 3, 3, 1},
      {"a longer segment is changed", {u"nin", u"hao", u"ma"}, 3, 3, 0},
      {"the first unequal pair stops", {u"ni", u"hao", u"me"}, 3, 3, 2},
      {"bounded by the slots built", {u"ni", u"hao", u"ma"}, 2, 3, 2},
      {"bounded by the input", {u"ni", u"hao", u"ma"}, 3, 2, 2},
      {"slots built for one segment", {u"ni", u"hao", u"ma"}, 1, 3, 0},
      {"slots never built", {u"ni", u"hao", u"ma"}, 0, 3, 0},
  };
  // The two languages have their own slot arrays and counting methods, and each must pass the same
  // table.
  for (const bool japanese : {false, true}) {
    auto core = coreWithTables();
    ConversionWorkingState& conversion = core->conversionWorkingState();
    auto bridge = bridgeOfType(japanese ? 256 : 2);
    ASSERT_NE(bridge, nullptr);
    core->setCjkBridge(bridge.get());
    ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
    PhraseSlot* slots =
        japanese ? conversion.japanesePhraseSlots() : conversion.chinesePhraseSlots();
    ASSERT_NE(slots, nullptr);
    // The slots are filled once for all cases. Only the count set in the loop says how many of
    // them are to be trusted as built.
    fillSlot(slots[0], u"ni");
    fillSlot(slots[1], u"hao");
    fillSlot(slots[2], u"ma");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (japanese ? " (Japanese)" : " (Chinese)"));
      const auto segments = segmentsOf(c.segments);
      conversion.setPhraseSlotCount(c.builtFor);
      // Starts at a number no case expects, so a call that returned without writing would fail the
      // check.
      uint64_t reusable = 9;
      const EngineResult counted =
          japanese ? conversion.countMatchingJapaneseSlotTexts(*segments, c.n, &reusable)
                   : conversion.countMatchingSlotTexts(*segments, c.n, &reusable);
      ASSERT_EQ(counted, kResultSuccess);
      EXPECT_EQ(reusable, c.reusable);
    }
  }
  // Runs the same comparison on bare arrays without a conversion state: ni and hao agree, me and
  // ma do not, so the answer is 2.
  const WideString segments[] = {u"ni", u"hao", u"me"};
  const char16_t records[3][64] = {u"ni", u"hao", u"ma"};
  uint64_t matching = 9;
  ASSERT_EQ(countMatchingTexts(segments, 3, &matching, records, 3), kResultSuccess);
  EXPECT_EQ(matching, 2u);
}

TEST(ConversionStateTest, AlphabeticInputFreesSlotsAndLattice) {
  auto core = coreWithTables();
  ConversionWorkingState& conversion = core->conversionWorkingState();
  auto bridge = bridgeOfType(64);
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  EXPECT_NE(conversion.sentenceLattice(), nullptr) << "Pinyin sentence input has a lattice";
  EXPECT_NE(conversion.sentenceCandidates(), nullptr);
  // Releasing gives up all that initialising made, and it also sets the slot count to 0, so no
  // later count of reusable slots can refer to freed ones.
  ASSERT_EQ(conversion.releaseConversionState(), kResultSuccess);
  EXPECT_EQ(conversion.chinesePhraseSlots(), nullptr);
  EXPECT_EQ(conversion.japanesePhraseSlots(), nullptr);
  EXPECT_EQ(conversion.sentenceLattice(), nullptr);
  EXPECT_EQ(conversion.conversionCandidates(), nullptr);
  EXPECT_EQ(conversion.sentenceCandidates(), nullptr);
  EXPECT_EQ(conversion.phraseSlotCount(), 0u);
}

// A bridge whose Japanese converter is set up for kana input over a small data set.
std::unique_ptr<CjkBridge> japaneseBridge(const japanesetest::DataSet& data) {
  auto bridge = std::make_unique<CjkBridge>();
  // The converter is selected before it is set up with the data folder. The checks make a failed
  // setup show here and not as missing slots in the test.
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
  ConversionWorkingState& conversion = core->conversionWorkingState();
  japanesetest::DataSet data;
  auto japanese = japaneseBridge(data);
  core->setCjkBridge(japanese.get());
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  ASSERT_NE(conversion.japanesePhraseSlots(), nullptr);
  EXPECT_EQ(conversion.chinesePhraseSlots(), nullptr);
  auto zhuyin = bridgeOfType(4);
  // Changing the bridge alone does not touch the slots. The next initialisation notices the new
  // type, frees the Japanese set and makes the Chinese one.
  core->setCjkBridge(zhuyin.get());
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  EXPECT_EQ(conversion.japanesePhraseSlots(), nullptr);
  EXPECT_NE(conversion.chinesePhraseSlots(), nullptr);
  core->setCjkBridge(japanese.get());
  // The state still holds Chinese slots from the Zhuyin bridge here. Even the release that keeps
  // Japanese slots must free those, and initialising then makes the Japanese set anew.
  ASSERT_EQ(conversion.releaseConversionStateKeepingJapaneseSlots(20), kResultSuccess);
  EXPECT_EQ(conversion.chinesePhraseSlots(), nullptr);
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  EXPECT_NE(conversion.japanesePhraseSlots(), nullptr);
}

TEST(ConversionStateTest, AResizeReleasesConversionAndSentenceCandidates) {
  auto core = coreWithTables();
  ConversionWorkingState& conversion = core->conversionWorkingState();
  auto bridge = bridgeOfType(2);
  core->setCjkBridge(bridge.get());
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  // Resizing frees both candidate arrays and does not make them again. Pointers taken earlier are
  // no longer valid after it, and initConversionState() has to run before the arrays are used.
  ASSERT_EQ(core->resizeCandidateTables(10), kResultSuccess);
  EXPECT_EQ(conversion.conversionCandidates(), nullptr);
  EXPECT_EQ(conversion.sentenceCandidates(), nullptr);
  ASSERT_EQ(conversion.initConversionState(), kResultSuccess);
  EXPECT_NE(conversion.sentenceCandidates(), nullptr);
}

TEST(ConversionStateTest, SharedRecordsReset) {
  PhraseMatch matches[kPhraseMatchCount];
  matches[3].score = 2;
  matches[3].text[0] = u'x';
  // Resetting does not set everything to zero: value becomes the largest 32-bit number and index
  // becomes -1, so neither can be mistaken for a real first position.
  resetPhraseMatches(matches);
  EXPECT_EQ(matches[3].score, 0.0);
  EXPECT_EQ(matches[3].value, 4294967295u);
  EXPECT_EQ(matches[3].index, -1);
  EXPECT_EQ(matches[3].text[0], 0);
  SegmentWord word;
  // A unit far behind the start is set, since a clear that only ended the text at its first unit
  // would leave it in place.
  word.text[60] = u'x';
  word.clear();
  EXPECT_EQ(word.text[60], 0);
  PhraseTableEntry entries[2];
  entries[1].count = 3;
  EXPECT_EQ(phraseTableEntryAt(entries, 1), &entries[1]);
  // A null table gives null for any index and not an address offset from null.
  EXPECT_EQ(phraseTableEntryAt(nullptr, 1), nullptr);
  EXPECT_EQ(pointerMember(entries[1]), nullptr);
}

}  // namespace
