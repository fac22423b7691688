// The word-split pass over a small dictionary whose counts make every reading checkable: the
// state it keeps from keystroke to keystroke, the limits that leave or drop it, and when the
// two-word entry is offered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WordSplitFixtures.h"
#include "engine/corebuilders/CoreWordSplitPrediction.h"

namespace {

using candidatetest::TokenChain;
using splittest::SplitWorld;

// "to" and "his" were written together; "today" is a word, "to day" a pair as well. Every
// prefix of a second word from two units on is a word, so that its reading lives on.
splittest::Vocabulary vocabulary() {
  return {.words = {{u"to", 10}, {u"hi", 5}, {u"his", 8}, {u"da", 1}, {u"day", 6}, {u"today", 3}},
          .pairs = {{u"to", u"his", 4}, {u"to", u"day", 5}}};
}

// One key of a keystroke table: the word as typed so far, the length the state then follows, its
// slots ("previous|current", '?' for no word) and whether the two-word entry is offered.
struct Key {
  const char16_t* typed;
  uint32_t kept;
  std::vector<std::u16string> slots;
  bool offered;
};

class SplitPassFixture : public testing::Test {
 protected:
  SplitPassFixture(const splittest::Vocabulary& words, const splittest::Language& language)
      : world_(words, language) {
    world_.allowCorrection(false);
  }
  ~SplitPassFixture() override { clearOutput(); }

  struct Offer {
    EngineResult result = 0;
    std::vector<std::u16string> texts;
    std::vector<uint32_t> flags;
    std::vector<int32_t> values;
    uint8_t anchor = 0;
  };

  Offer type(const std::u16string& typed, uint64_t costLimit = 0) {
    clearOutput();
    TokenChain chain({{1, typed}});
    Offer offer;
    offer.result = CoreWordSplitPrediction(world_.core())
                       .predictWordSplit(nullptr, nullptr, chain.last(), 0, 0, 1, &offer.anchor,
                                         costLimit, &output_);
    for (const SuggestionEntry* e : output_) {
      offer.texts.emplace_back(e->text.data(), e->text.length());
      offer.flags.push_back(e->flags);
      offer.values.push_back(e->wordId);
      EXPECT_EQ(e->kind, 1);
      EXPECT_EQ(e->predictionFlag, 1u);
    }
    return offer;
  }

  // Types each key in turn; an offered entry is exactly the text with the value of word.
  void typeKeys(const std::vector<Key>& keys, const std::u16string& text,
                const std::u16string& word) {
    for (const Key& key : keys) {
      const Offer offer = type(key.typed);
      SCOPED_TRACE(splittest::utf8(key.typed));
      EXPECT_EQ(offer.result, kResultSuccess);
      EXPECT_EQ(state().typedLength, key.kept);
      EXPECT_EQ(slots(), key.slots);
      if (key.offered) {
        EXPECT_EQ(offer.texts, std::vector<std::u16string>{text});
        EXPECT_EQ(offer.flags, std::vector<uint32_t>{0x810});
        EXPECT_EQ(offer.values, std::vector<int32_t>{static_cast<int32_t>(world_.id(word))});
        EXPECT_EQ(offer.anchor, 0);
      } else {
        EXPECT_TRUE(offer.texts.empty());
      }
    }
  }

  std::vector<std::u16string> slots() { return splittest::slotTexts(state()); }

  WordSplitState& state() { return world_.core().wordSplitState(); }
  void clearOutput() {
    for (SuggestionEntry* e : output_) delete e;
    output_.clear();
  }

  SplitWorld world_;
  SuggestionEntryList output_;
};

class WordSplitPassTest : public SplitPassFixture {
 protected:
  WordSplitPassTest() : SplitPassFixture(vocabulary(), splittest::english()) {}
};

TEST_F(WordSplitPassTest, KeystrokesExtendRestoreAndRebuildTheReadings) {
  const std::vector<std::u16string> toHis = {u"to|his", u"|tohis?"};
  typeKeys(
      {
          {u"t", 1, {u"|t?"}, false},
          {u"to", 2, {u"|to"}, false},
          {u"toh", 3, {u"to|h?", u"|toh?"}, false},
          {u"tohi", 4, {u"to|hi", u"|tohi?"}, false},  // "to hi" was never written
          {u"tohis", 5, toHis, true},
          // Back to a length seen before: nothing is recomputed.
          {u"tohi", 4, toHis, false},
          // One unit more goes back to the readings of four units and extends them.
          {u"tohis", 5, toHis, true},
          // An earlier letter changed: rebuilt from the first unit.
          {u"tahis", 5, {u"|tahis?"}, false},
          {u"tohis", 5, toHis, true},
      },
      u"to his", u"his");
}

TEST_F(WordSplitPassTest, ThePreferredCorrectionOptionMarksTheEntryAndTheAnchor) {
  world_.core().candidateSettings().typedWordParameters.addUnknownWord = 1;
  for (const char16_t* typed : {u"t", u"to", u"toh", u"tohi"}) type(typed);
  const Offer offer = type(u"tohis");
  EXPECT_EQ(offer.flags, std::vector<uint32_t>{0x850});
  EXPECT_EQ(offer.anchor, 1);
}

TEST_F(WordSplitPassTest, LimitsLeaveTheStateAndStopsDropIt) {
  struct Case {
    const char* name;
    std::u16string typed;
    uint8_t language;
    int32_t correction;
    bool kept;  // the state after "tohis" stays
  };
  const Case cases[] = {
      {"15 units are ignored", u"tohisabcdefghij", splittest::kEnglish, 1, true},
      {"11 Hangul-language units are ignored", u"tohisabcdef", 66, 1, true},
      {"a digit drops the state", u"tohis2", splittest::kEnglish, 1, false},
      {"language 65 drops the state", u"tohis", 65, 1, false},
      {"error correction off drops the state", u"tohis", splittest::kEnglish, 0, false},
  };
  for (const Case& c : cases) {
    world_.core().resetWordPredictionState();
    world_.setLanguage(splittest::kEnglish);
    world_.core().candidateSettings().correctionParameters = 1;
    for (const char16_t* typed : {u"t", u"to", u"toh", u"tohi", u"tohis"}) type(typed);
    ASSERT_EQ(state().typedLength, 5u) << c.name;
    world_.setLanguage(c.language);
    world_.core().candidateSettings().correctionParameters = c.correction;
    const Offer offer = type(c.typed);
    EXPECT_EQ(offer.result, kResultSuccess) << c.name;
    EXPECT_TRUE(offer.texts.empty()) << c.name;
    EXPECT_EQ(state().typedLength, c.kept ? 5u : 0u) << c.name;
    EXPECT_EQ(slots().empty(), !c.kept) << c.name;
    EXPECT_EQ(state().history[4].seenPair, 1) << c.name << ": the history stays";
  }
  world_.setLanguage(splittest::kEnglish);
}

TEST_F(WordSplitPassTest, AKnownWordIsNeverOffered) {
  for (const char16_t* typed : {u"t", u"to", u"tod", u"toda"}) type(typed);
  const Offer byKeys = type(u"today");
  EXPECT_TRUE(byKeys.texts.empty()) << "\"to day\" was written, but \"today\" is a word";
  EXPECT_EQ(state().history[4].seenPair, 1);

  world_.core().resetWordPredictionState();
  const Offer atOnce = type(u"today");
  EXPECT_TRUE(atOnce.texts.empty());
  EXPECT_EQ(state().typedLength, 0u) << "typed at once it builds nothing";
  EXPECT_TRUE(slots().empty());
  EXPECT_EQ(state().history[0].slots[0].currentWordId, 0u);
}

// The emission from the packed readings of an unchanged word: the rebuilt text must be the typed
// units with one space, and its correction cost must stay below the limit.
TEST_F(WordSplitPassTest, AnUnchangedWordIsOfferedFromItsPackedReadings) {
  struct Case {
    const char* name;
    const char16_t* typed;
    const char16_t* previous;
    const char16_t* current;
    uint8_t costByte;
    uint64_t limit;
    std::vector<std::u16string> offered;
  };
  const Case cases[] = {
      {"the typed units split", u"tohis", u"to", u"his", 0, 0, {u"to his"}},
      {"a completed word makes the text longer than n + 1", u"tohi", u"to", u"his", 0, 0, {}},
      {"a cost at the preferred correction's limit", u"tohis", u"to", u"his", 10, 1000, {}},
      {"a cost below the limit", u"tohis", u"to", u"his", 10, 1001, {u"to his"}},
  };
  for (const Case& c : cases) {
    world_.core().resetWordPredictionState();
    const uint64_t n = std::char_traits<char16_t>::length(c.typed);
    SplitHistoryEntry& entry = state().history[n - 1];
    entry.slots[0].previousWordId = world_.id(c.previous);
    entry.slots[0].currentWordId = world_.id(c.current);
    entry.slots[0].lengths = 2 << 4;
    entry.slots[0].currentCost = c.costByte;
    entry.seenPair = 1;
    std::copy_n(c.typed, n + 1, state().seenText);
    std::copy_n(c.typed, n, state().typedText);
    state().typedLength = static_cast<uint32_t>(n);
    EXPECT_EQ(type(c.typed, c.limit).texts, c.offered) << c.name;
    EXPECT_EQ(state().typedLength, n) << c.name;
  }
}

TEST_F(WordSplitPassTest, ARestoreRefusesLengthsOutOfRange) {
  EXPECT_EQ(CoreWordSplitPrediction(world_.core()).restoreSplitState(nullptr, 15, 15), 108);
  EXPECT_EQ(CoreWordSplitPrediction(world_.core()).restoreSplitState(nullptr, 3, 16), 108);
  EXPECT_EQ(CoreWordSplitPrediction(world_.core()).restoreSplitState(nullptr, 14, 15),
            kResultSuccess);
}

TEST_F(WordSplitPassTest, NoCurrentWordResetsTheState) {
  for (const char16_t* typed : {u"t", u"to"}) type(typed);
  ASSERT_EQ(state().typedLength, 2u);
  uint8_t anchor = 0;
  EXPECT_EQ(CoreWordSplitPrediction(world_.core())
                .predictWordSplit(nullptr, nullptr, nullptr, 0, 0, 1, &anchor, 0, &output_),
            kResultSuccess);
  EXPECT_EQ(state().typedLength, 0u);
  EXPECT_EQ(state().history[1].slots[0].currentWordId, 0u);
}

// "사과" and "나무" were written together; "나" is a word too, so that the second word's reading
// lives on from its first syllable. The dictionary holds the words as jamo.
splittest::Vocabulary koreanVocabulary() {
  return {.words = {{u"사과", 10}, {u"나", 5}, {u"나무", 8}}, .pairs = {{u"사과", u"나무", 4}}};
}

class KoreanWordSplitPassTest : public SplitPassFixture {
 protected:
  KoreanWordSplitPassTest() : SplitPassFixture(koreanVocabulary(), splittest::korean()) {}
  const std::vector<std::u16string> split_ = {u"사과|나무", u"|사과나무?"};
};

TEST_F(KoreanWordSplitPassTest, TypedSyllablesSplitIntoWordsKeptAsJamo) {
  typeKeys(
      {
          {u"사", 1, {u"|사?"}, false},
          {u"사과", 2, {u"|사과"}, false},
          {u"사과나", 3, {u"사과|나", u"|사과나?"}, false},
          {u"사과나무", 4, split_, true},
          // Unchanged: the entry is rebuilt from the packed words, composed into syllables.
          {u"사과나무", 4, split_, true},
      },
      u"사과 나무", u"나무");
}

TEST_F(KoreanWordSplitPassTest, RunsOfMoreThanTenSyllablesLeaveTheState) {
  for (const char16_t* typed : {u"사", u"사과", u"사과나", u"사과나무"}) type(typed);
  ASSERT_EQ(state().typedLength, 4u);
  const Offer eleven = type(u"사과나무사과나무사과나");
  EXPECT_EQ(eleven.result, kResultSuccess);
  EXPECT_TRUE(eleven.texts.empty());
  EXPECT_EQ(state().typedLength, 4u) << "eleven syllables are ignored";
  EXPECT_EQ(slots(), split_);
  const Offer ten = type(u"사과나무사과나무사과");
  EXPECT_EQ(ten.result, kResultSuccess);
  EXPECT_EQ(state().typedLength, 10u) << "ten are followed";
}

}  // namespace
