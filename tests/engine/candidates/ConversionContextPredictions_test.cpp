/*
 * Checks how stored word pairs become next-word predictions for Chinese and Japanese. Tests write
 * pair counts through the dictionary manager, then ask the prediction code for the followers of a
 * context word and compare entries and scores. A score is the follower's count divided by the sum
 * of the counts collected, so the expected numbers can be worked out from the pairs written just
 * above. Later tests cover the route into the working candidates and the input checks made before
 * a walk over tokens. The core, manager and caches are shared state of the fixture, so pairs and
 * languages have to be set before collecting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ConversionFixtures.h"
#include "engine/candidates/SuggestionSources.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreConversionContextPredictions.h"
#include "input/Token.h"
#include "input/TokenList.h"

namespace conversiontest {
namespace {

// Narrows the core to Chinese as its one language, so predictions come from the Chinese pair cache
// unless a test sets other modules.
class ConversionContextTest : public ConversionCore {
 protected:
  CoreConversionContextPredictions contextPredictions() {
    return CoreConversionContextPredictions(core_);
  }
  void SetUp() override {
    ConversionCore::SetUp();
    for (const char16_t* word : {u"中", u"國"}) chinese_.add(word);
    DictionaryBase* dictionaries[] = {&chinese_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 1, 0), kResultSuccess);
    manager_->setCurrentLanguageId(kChinese);
  }
  // Collects with the prediction flag set and no filter, then cuts the table to the reported
  // number, so its size is the number of predictions. It uses EXPECT because a gtest ASSERT cannot
  // be used in a function that returns a value.
  std::vector<NextWordPrediction> collect(const WordId* context, uint16_t count) {
    std::vector<NextWordPrediction> table(kNextWordTableSize);
    uint16_t n = 0;
    EXPECT_EQ(
        contextPredictions().collectContextPredictions(context, count, 1, 100, &n, table.data()),
        kResultSuccess);
    table.resize(n);
    return table;
  }

  uint8_t ids_[1] = {kChinese};
};

TEST_F(ConversionContextTest, ProbabilitiesOrderedWithWordIdTies) {
  // The tied followers are written in falling order, 12 before 11, so the expected order cannot
  // come from insertion. The counts add up to 1 + 1 + 2 = 4, which gives 2/4 for entry 10 and 1/4
  // for the two others; between equal scores the smaller WordId goes first.
  pair(30, 12, 1);
  pair(30, 11, 1);
  pair(30, 10, 2);
  const WordId context[] = {makeWordId(30, kChinese)};
  const std::vector<NextWordPrediction> got = collect(context, 1);
  ASSERT_EQ(got.size(), 3u);
  const std::vector<std::pair<uint32_t, double>> expected = {{10, 0.5}, {11, 0.25}, {12, 0.25}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(wordIdIndex(got[i].wordId), expected[i].first) << i;
    EXPECT_DOUBLE_EQ(got[i].score, expected[i].second) << i;
  }
}

TEST_F(ConversionContextTest, TypedLookupCollectsOnlyTheFollowersTheTypedTextAdmits) {
  pair(30, 10, 2);
  pair(30, 11, 1);
  pair(30, 12, 1);
  WordIdRangeTable ranges(kChinese);
  // The table has one slot per language, indexed by language id less one. The range takes in both
  // its ends, 11 and 12, and leaves out entry 10, the most counted follower.
  ranges[kChinese - 1] = {{makeWordId(11, kChinese), makeWordId(12, kChinese)}};
  ContextFilter typed;
  typed.ranges.ranges = &ranges;
  const WordId context[] = {makeWordId(30, kChinese)};
  struct Case {
    const char* name;
    uint8_t predict;
    uint8_t typedLookup;
    std::vector<std::pair<uint32_t, double>> expected;
  };
  // The filter is passed in all three cases but acts in the last two, with typed lookup on or the
  // prediction flag off. Entry 10 is then dropped before the sum is taken: 1 + 1 = 2 remain, so 11
  // and 12 rise from 0.25 to 0.5.
  const Case cases[] = {
      {"predictions", 1, 0, {{10, 0.5}, {11, 0.25}, {12, 0.25}}},
      {"typed lookup", 1, 1, {{11, 0.5}, {12, 0.5}}},
      {"no prediction flag", 0, 0, {{11, 0.5}, {12, 0.5}}},
  };
  for (const Case& c : cases) {
    std::vector<NextWordPrediction> table(kNextWordTableSize);
    uint16_t n = 0;
    ASSERT_EQ(contextPredictions().collectContextPredictions(context, 1, c.predict, 100, &n,
                                                             table.data(), &typed, c.typedLookup),
              kResultSuccess)
        << c.name;
    ASSERT_EQ(n, c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(wordIdIndex(table[i].wordId), c.expected[i].first) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(table[i].score, c.expected[i].second) << c.name << " " << i;
    }
  }
}

TEST_F(ConversionContextTest, SentenceStartWithoutItsWordCollectsNothing) {
  // With no word known for the sentence start its WordId has index 0, and an empty context then
  // has nothing to look up. The check below makes sure that this is the state being tested.
  ASSERT_EQ(core_.updateSentenceStartContext(nullptr, nullptr), kResultSuccess);
  ASSERT_EQ(wordIdIndex(core_.sentenceStartWordId()), 0u);
  EXPECT_TRUE(collect(nullptr, 0).empty());
}

TEST_F(ConversionContextTest, ReportsAtMostSixty) {
  // Table size 200 and cache limit 100 both lie above the 70 followers written, so neither of them
  // can be what stops the result at 60.
  ASSERT_EQ(core_.resizeCandidateTables(200), kResultSuccess);
  core_.sourceState().cacheCandidateLimit = 100;
  for (uint32_t i = 0; i < 70; ++i) pair(30, 100 + i, 1 + i % 3);
  const WordId context[] = {makeWordId(30, kChinese)};
  EXPECT_EQ(collect(context, 1).size(), 60u);
}

TEST_F(ConversionContextTest, FillsWorkingCandidatesFromThePosition) {
  pair(30, 10, 3);
  pair(30, 11, 1);
  const WordId context[] = {makeWordId(30, kChinese)};
  RankedSuggestion** r = core_.workingCandidates();
  // The position counts predictions and array slots alike and goes in as well as out. Starting at
  // 1 passes over entry 10 with 3/4 and writes entry 11 with 1/4 to slot 1, after which the
  // position is 2.
  uint16_t position = 1;
  ASSERT_EQ(contextPredictions().fillContextPredictions(context, 1, 1, r, 10, &position),
            kResultSuccess);
  EXPECT_EQ(position, 2) << "the second prediction lands at index 1";
  EXPECT_EQ(r[1]->word.flags, kCandidateFromContext);
  EXPECT_DOUBLE_EQ(r[1]->word.score, 0.25);
}

TEST_F(ConversionContextTest, PredictFromContextWordChecksItsInputAndWalksAtMost255Words) {
  InputRecord input;
  EXPECT_EQ(
      contextPredictions().predictFromContextWord(nullptr, nullptr, nullptr, nullptr, 0, kChinese),
      kResultNullText);
  // A negative segment means that none is selected, and it gets the same answer as a missing
  // input.
  input.selectedSegment = -1;
  EXPECT_EQ(
      contextPredictions().predictFromContextWord(nullptr, &input, nullptr, nullptr, 0, kChinese),
      kResultNullText);
  input.selectedSegment = 0;
  // A composition of 5 with 2 keys leaves 3 units in front of the keys. A cursor at 2 is inside
  // them and is refused; the later call puts it at 3, just behind them, and gets past this check.
  input.compositionLength = 5;
  input.keyCount = 2;
  input.compositionCursor = 2;
  EXPECT_EQ(
      contextPredictions().predictFromContextWord(nullptr, &input, nullptr, nullptr, 0, kChinese),
      kResultNotInitialised)
      << "the cursor inside the prefix";

  TokenList tokens;
  for (const char16_t* text : {u"中", u"國"}) {
    auto* token = new Token();
    ASSERT_TRUE(token->assign(1, text, 1));
    ASSERT_TRUE(tokens.appendToken(token));
  }
  input.compositionCursor = 3;
  // Far more words than the two in the list, so the walk has to end at the start of the chain and
  // not by the count.
  input.contextWordCount = 1000;
  ConversionCandidateState& state = core_.conversionState();
  const EngineResult result = contextPredictions().predictFromContextWord(
      tokens.lastNode(), &input, &state.primary(), &state.secondary(), 0, kChinese);
  // Both words were found and handed on; the converter's answer comes back.
  EXPECT_NE(result, kResultMissingObject);
  // The converter's own answer is left open; the test rules out just the two codes that would mean
  // the walk or the input checks gave up.
  EXPECT_NE(result, kResultNotInitialised);
}

// Japanese pairs count a word's stem (ござい) beside the whole words it begins (ございます): after
// Japanese input the stem gives way to the whole word most counted after the same word, which takes
// its chance, when that holds at least half the stem's; a word a longer one rarely extends (は,
// はい), and any word of Chinese input, keeps its place.
TEST_F(ConversionContextTest, AJapaneseStemGivesWayToTheWholeWordItBegins) {
  const auto entry = [](test::MemoryLanguageDictionary& dictionary, const char16_t* text) {
    return wordIdIndex(dictionary.add(text));
  };
  const uint32_t arigatou = entry(japanese_, u"ありがとう");
  const uint32_t gozai = entry(japanese_, u"ござい");
  const uint32_t gozaimasu = entry(japanese_, u"ございます");
  const uint32_t gozaimashita = entry(japanese_, u"ございました");
  const uint32_t wa = entry(japanese_, u"は");
  const uint32_t hai = entry(japanese_, u"はい");
  // The counts add up to 28. ございます holds 6 of the stem's 10, at least half, so it takes over the
  // 10 and its own 6 drops out: 10 + 8 + 3 + 1 = 22 is the new sum. はい holds 1 against the 8 of は,
  // so は stays.
  pair(arigatou, gozai, 10, kJapanese);
  pair(arigatou, gozaimasu, 6, kJapanese);
  pair(arigatou, gozaimashita, 3, kJapanese);
  pair(arigatou, wa, 8, kJapanese);
  pair(arigatou, hai, 1, kJapanese);
  const uint32_t zhong = entry(chinese_, u"中");
  const uint32_t zhongguo = entry(chinese_, u"中國");
  const uint32_t shi = entry(chinese_, u"是");
  // 6 against 10 would pass the same half test, so the unchanged Chinese result shows that the
  // input language, not the counts, turns the replacement off.
  pair(shi, zhong, 10);
  pair(shi, zhongguo, 6);
  JapaneseInput japanese;
  struct Case {
    const char* name;
    CjkBridge* bridge;
    WordId context;
    std::vector<std::pair<uint32_t, double>> expected;
  };
  const Case cases[] = {
      {"Japanese",
       &japanese.bridge,
       makeWordId(arigatou, kJapanese),
       {{gozaimasu, 10.0 / 22}, {wa, 8.0 / 22}, {gozaimashita, 3.0 / 22}, {hai, 1.0 / 22}}},
      {"Chinese", &bridge_, makeWordId(shi, kChinese), {{zhong, 10.0 / 16}, {zhongguo, 6.0 / 16}}},
  };
  for (const Case& c : cases) {
    // The language of the context word first, as in use.
    uint8_t ids[] = {wordIdSlotByte(c.context), 0};
    ids[1] = ids[0] == kJapanese ? kChinese : kJapanese;
    DictionaryBase* dictionaries[] = {ids[0] == kJapanese ? &japanese_ : &chinese_,
                                      ids[0] == kJapanese ? &chinese_ : &japanese_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids, 2), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids, 2, 0), kResultSuccess);
    // The bridge tells the core which input is in use, so it is changed together with the language
    // order. A new test case needs both.
    core_.setCjkBridge(c.bridge);
    const std::vector<NextWordPrediction> got = collect(&c.context, 1);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(wordIdIndex(got[i].wordId), c.expected[i].first) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(got[i].score, c.expected[i].second) << c.name << " " << i;
    }
  }
  // The Japanese bridge is a local of this test and ends before TearDown runs, so the core is
  // given the fixture's bridge again.
  core_.setCjkBridge(&bridge_);
}

}  // namespace
}  // namespace conversiontest
