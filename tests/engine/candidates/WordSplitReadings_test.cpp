// The steps of a split reading: extending the slots by one unit, scoring the records into slots,
// the one-word slot and the corrections a split word may take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WordSplitFixtures.h"
#include "engine/corebuilders/CoreWordSplitPrediction.h"

namespace wordsplitreadingstest {
namespace {

using splittest::SplitWorld;

// Counts chosen so that every score below is a sum of small fractions.
splittest::Vocabulary vocabulary() {
  return {
      .words =
          {{u"a", 3}, {u"to", 10}, {u"in", 4}, {u"on", 4}, {u"ox", 2}, {u"his", 8}, {u"zebra", 1}},
      .pairs = {{u"to", u"a", 4}}};
}

class WordSplitReadingsTest : public testing::Test {
 protected:
  WordSplitReadingsTest() : world_(vocabulary()) { world_.allowCorrection(false); }

  PredictionCore& core() { return world_.core(); }
  WordSplitState& state() { return core().wordSplitState(); }
  CoreWordSplitPrediction split() { return CoreWordSplitPrediction(core()); }

  // Slot i := the one-word reading of the word.
  void oneWord(size_t i, const std::u16string& word) {
    SplitWordPart& current = state().slots[i].current;
    current = SplitWordPart{};
    std::copy(word.begin(), word.end(), current.typed);
    current.typedLength = static_cast<int64_t>(word.size());
    std::copy(word.begin(), word.end(), current.completed);
    current.completedLength = static_cast<int64_t>(word.size());
    current.wordId = world_.id(word);
    EXPECT_EQ(split().splitWordCount(current.wordId, &current.count), kResultSuccess);
  }

  // Extends the slots by the last unit of typed and scores the records.
  int32_t step(const std::u16string& typed, uint32_t* count) {
    SplitRecord* records = state().records;
    std::fill(records, records + kSplitRecordCount, SplitRecord{});
    EXPECT_EQ(
        split().extendSplitSlots(typed.c_str(), typed.size(), splittest::kEnglish, records, count),
        kResultSuccess);
    int32_t best = -2;
    EXPECT_EQ(split().scoreSplitRecords(nullptr, typed.c_str(), typed.size(), splittest::kEnglish,
                                        &best, records, *count),
              kResultSuccess);
    return best;
  }

  std::vector<std::u16string> slots() { return splittest::slotTexts(state()); }

  SplitWorld world_;
};

TEST_F(WordSplitReadingsTest, AOneCharacterWordFillsSlotZeroOnly) {
  uint32_t count = 9;
  EXPECT_EQ(step(u"a", &count), 0);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(slots(), std::vector<std::u16string>{u"|a"});
  const SplitHistoryEntry& entry = state().history[0];
  EXPECT_EQ(entry.slots[0].currentWordId, world_.id(u"a"));
  for (size_t i = 1; i < kSplitSlotCount; ++i) EXPECT_EQ(entry.slots[i].currentWordId, 0u);
}

TEST_F(WordSplitReadingsTest, ASecondWordThatIsNoWordYetScoresZeroAndStays) {
  oneWord(0, u"to");
  uint32_t count = 0;
  EXPECT_EQ(step(u"toq", &count), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(state().records[0].score, 0.0);
  EXPECT_EQ(state().records[0].wordCount, 0);
  EXPECT_EQ(slots(), (std::vector<std::u16string>{u"to|q?", u"|toq?"}));
}

// Four one-word slots extended by "a": four records with two words each. Counts: a 3, to 10,
// in 4, on 4, ox 2; the pair "to a" was written 4 times. Frequency terms (3 + n) / 2 in integers:
// to 6, in 3, on 3, ox 2 (sum 14); pair terms (4 + 0) / 2 = 2 for "to a", else 0 (sum 2).
TEST_F(WordSplitReadingsTest, FourGoodRecordsKeepThreeSlotsAndTheOneWordReading) {
  const char16_t* words[] = {u"in", u"on", u"to", u"ox"};
  for (size_t i = 0; i < 4; ++i) oneWord(i, words[i]);
  uint32_t count = 0;
  EXPECT_EQ(step(u"xxa", &count), 2) << "the record grown from \"to\" is best";
  ASSERT_EQ(count, 4u);
  const SplitRecord* records = state().records;
  const double frequency = static_cast<double>(0.1f);
  const double pair = static_cast<double>(0.2f);
  EXPECT_EQ(records[2].score, 6.0 * (frequency / 14.0) + 2.0 * (pair / 2.0));
  EXPECT_EQ(records[0].score, 3.0 * (frequency / 14.0));
  EXPECT_EQ(records[0].score, records[1].score);
  EXPECT_EQ(records[3].score, 2.0 * (frequency / 14.0));
  // Equal scores keep the lower slot's record first; the fourth slot is the whole typed text.
  EXPECT_EQ(slots(), (std::vector<std::u16string>{u"to|a", u"in|a", u"on|a", u"|xxa?"}));
  EXPECT_EQ(state().history[2].seenPair, 1);
  EXPECT_EQ(state().history[2].slots[0].lengths >> 4, 2);
}

TEST_F(WordSplitReadingsTest, CorrectionsAreSubstitutionsOfNearKeysOnly) {
  struct Case {
    const char* name;
    const char16_t* typed;
    bool allowed;
    const char16_t* corrected;  // null: the outputs stay untouched
  };
  const Case cases[] = {
      {"a near key replaced", u"hix", true, u"his"},
      {"a typed word (primary key 0) is no correction", u"his", true, nullptr},
      {"a longer completion is no correction", u"zeb", true, nullptr},
      {"correction off", u"hix", false, nullptr},
  };
  for (const Case& c : cases) {
    world_.allowCorrection(c.allowed);
    char16_t text[kSplitTextUnits + 1] = {u'#'};
    uint64_t length = 77, count = 77, cost = 77;
    WordId word = 77;
    const std::u16string typed = c.typed;
    EXPECT_EQ(split().findCorrectedCompletion(typed.c_str(), typed.size(), 0, text, &length, &word,
                                              &count, &cost),
              kResultSuccess)
        << c.name;
    if (c.corrected == nullptr) {
      EXPECT_EQ(word, 77u) << c.name;
      EXPECT_EQ(text[0], u'#') << c.name;
      continue;
    }
    EXPECT_EQ(std::u16string(text), c.corrected) << c.name;
    EXPECT_EQ(length, 3u) << c.name;
    EXPECT_EQ(word, world_.id(c.corrected)) << c.name;
    EXPECT_GT(cost, 0u) << c.name;
  }
}

TEST_F(WordSplitReadingsTest, AMistypedSecondWordIsCorrectedOnlyWithCorrectionOn) {
  for (const bool allowed : {true, false}) {
    world_.allowCorrection(allowed);
    core().resetWordPredictionState();
    oneWord(0, u"to");
    state().slots[1] = SplitSlot{};
    SplitSlot& slot = state().slots[0];
    slot.previous = slot.current;
    slot.current = SplitWordPart{};
    std::copy_n(u"hi", 2, slot.current.typed);
    slot.current.typedLength = 2;
    uint32_t count = 0;
    step(u"tohix", &count);
    EXPECT_EQ(count, allowed ? 1u : 0u);
    if (allowed) {
      EXPECT_EQ(std::u16string(state().records[0].slot.current.completed), u"his");
      EXPECT_EQ(std::u16string(state().records[0].slot.current.typed), u"hix");
    }
  }
}

TEST_F(WordSplitReadingsTest, ThePackedSlotKeepsWordsLengthsAndCostsInHundreds) {
  SplitSlot slot{};
  slot.current.wordId = 7;
  slot.current.cost = 1250;
  slot.previous.wordId = 9;
  slot.previous.typedLength = 3;
  slot.previous.cost = 99;
  SplitHistoryEntry history[kSplitHistoryCount] = {};
  history[4].slots[1].lengths = 0x02;
  WordSplitPrediction::packSplitSlot(history, slot, 4, 1);
  const PackedSplitSlot& packed = history[4].slots[1];
  EXPECT_EQ(packed.currentWordId, 7u);
  EXPECT_EQ(packed.previousWordId, 9u);
  EXPECT_EQ(packed.lengths, 0x32) << "the previous length joins the low nibble";
  EXPECT_EQ(packed.currentCost, 12);
  EXPECT_EQ(packed.previousCost, 0);
  WordSplitPrediction::packSplitSlot(history, slot, kSplitHistoryCount, 0);  // ignored, no overrun
}

// Korean dictionaries keep their words as jamo: the typed syllables are searched decomposed and
// the correction comes back composed.
TEST(KoreanSplitReadingsTest, CorrectionsAreSearchedAsJamoAndGivenAsSyllables) {
  SplitWorld world({.words = {{u"사과", 10}, {u"나무", 8}}}, splittest::korean());
  world.allowCorrection(true);
  struct Case {
    const char* name;
    std::u16string typed;
    const char16_t* corrected;  // null: the outputs stay untouched
  };
  const Case cases[] = {
      {"a near vowel replaced", u"나모", u"나무"},
      {"more than 14 jamo", u"한국한국한", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char16_t text[kSplitTextUnits + 1] = {u'#'};
    uint64_t length = 77, count = 77, cost = 77;
    WordId word = 77;
    EXPECT_EQ(CoreWordSplitPrediction(world.core())
                  .findCorrectedCompletion(c.typed.c_str(), c.typed.size(), splittest::kKorean,
                                           text, &length, &word, &count, &cost),
              kResultSuccess);
    if (c.corrected == nullptr) {
      EXPECT_EQ(word, 77u);
      EXPECT_EQ(text[0], u'#');
      continue;
    }
    EXPECT_EQ(std::u16string(text), c.corrected);
    EXPECT_EQ(length, 2u) << "syllables, not jamo";
    EXPECT_EQ(word, world.id(c.corrected));
    EXPECT_EQ(count, 8u);
    EXPECT_GT(cost, 0u);
  }
}

}  // namespace
}  // namespace wordsplitreadingstest
