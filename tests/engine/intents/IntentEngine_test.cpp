// The intent engine's own state on a small model: ids, loading, counts, attribute phrases, result
// texts and output selection.
#include "intents/IntentEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IntentTestModel.h"
#include "input/TokenNode.h"

// Gives the tests direct access to the engine's private state, so results can be planted without
// analysing text. It has to stay outside the unnamed namespace, where the name would denote a
// different type from the one the engine knows. The references are to the live containers, so
// changes through them act on the engine.
struct IntentEngineTestPeer {
  static std::vector<IntentResult>& current(IntentEngine& e) { return e.current_; }
  static std::deque<IntentResult>& history(IntentEngine& e) { return e.history_; }
  static void setCurrentDictionary(IntentEngine& e, DictionaryBase* d) { e.currentDictionary_ = d; }
};

namespace {

using intentstest::baseRules;
using intentstest::Lines;
using intentstest::replaced;

// In hex, travel is 0x000101, food 0x000102 and flights 0x010101: travel and food share their
// upper levels, flights lies under another top level.
constexpr uint32_t kTravel = 257;
constexpr uint32_t kFood = 258;
constexpr uint32_t kFlights = 65793;

// Builds a result whose words are made from the last digit of each id, so ids 2 and 12 both read
// "w2" and only the ids tell them apart. Intent and category keep their defaults; a test that
// needs them sets them itself.
IntentResult resultOf(std::vector<uint32_t> ids, std::vector<IntentCandidate> candidates) {
  IntentResult r;
  r.phraseWordIds = std::move(ids);
  for (uint32_t id : r.phraseWordIds)
    r.phraseWords.push_back(u"w" + std::u16string(1, u'0' + id % 10));
  r.candidates = std::move(candidates);
  return r;
}

class IntentEngineTest : public ::testing::Test, public intentstest::ModelFixture {
 protected:
  void SetUp() override {
    // The word must be known before the rules are loaded, since the added rule "tomorrow evening"
    // uses it and tests look up its id.
    reference_.add(u"evening");
    // Each replacement puts the old line back along with a new one, so the base rules stay and
    // "new york" and "tomorrow evening" are added.
    const Lines rules =
        replaced(replaced(baseRules(), u"x\tlow cost", {u"x\tlow cost", u"x\tnew york"}),
                 u"next week\tt", {u"next week\tt", u"tomorrow evening\tt"});
    writeRules(rules);
    engine_.setDataSources(&manager_, dir_.path().c_str(), nullptr);
    // Mode 1 reads the rules just written and also leaves a compiled file in the directory, which
    // the loading test opens later with mode 0.
    ASSERT_EQ(engine_.load(nullptr, 1, nullptr, nullptr), kResultSuccess);
    // Tests that fill in texts for hand-made results analyse no words first, so the dictionary
    // that turns word ids into text is set by hand.
    IntentEngineTestPeer::setCurrentDictionary(engine_, &reference_);
  }
  std::vector<IntentResult>& current() { return IntentEngineTestPeer::current(engine_); }
  std::deque<IntentResult>& history() { return IntentEngineTestPeer::history(engine_); }
  std::vector<IntentResult> output(bool needIntent = false, bool trending = false,
                                   uint32_t maximum = 10) {
    std::vector<IntentResult> out;
    engine_.getIntents(&out, maximum, true, needIntent, false, trending);
    return out;
  }

  IntentEngine engine_;
};

TEST(IntentIdsTest, LevelsAndParents) {
  // An id uses its low 24 bits, one byte per level from the top down. The level is that of the
  // lowest non-zero byte: 0x010200 gives 1, and 0 gives -1. The parent clears that byte, so
  // 0x010203 becomes 0x010200, but a top-level id is its own parent. Bits above the 24 do not
  // count, hence 0xFF000000 acts like 0.
  const struct {
    uint32_t id;
    int32_t level;
    uint32_t parent;
  } cases[] = {
      {0, -1, 0},       {0x010000, 0, 0x010000}, {0x010200, 1, 0x010000}, {0x010203, 2, 0x010200},
      {0x000003, 2, 0}, {0xFF000000, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntentEngine::levelOf(c.id), c.level) << c.id;
    EXPECT_EQ(IntentEngine::parentOf(c.id), c.parent) << c.id;
  }
  EXPECT_EQ(IntentEngine::levelBits(0x010203, 1), 0x0200u);
  // There are three levels, 0 to 2; a level past the end yields 0.
  EXPECT_EQ(IntentEngine::levelBits(0x010203, 3), 0u);
  // Halves round away from zero in both directions.
  EXPECT_EQ(IntentEngine::roundPercent(2.5), 3);
  EXPECT_EQ(IntentEngine::roundPercent(-2.5), -3);
  EXPECT_EQ(IntentEngine::roundPercent(33.3), 33);
}

TEST_F(IntentEngineTest, LoadingReportsTheMissingPieces) {
  // No sentiment data: the model stays loaded, every sentiment value is 0.5.
  EXPECT_EQ(engine_.loadSentiment(nullptr, 0), kResultNothingFound);
  EXPECT_TRUE(engine_.isLoaded());
  EXPECT_FALSE(engine_.classifier().isLoaded());
  // An engine with no dictionary in its manager and no model loaded gets a different code from one
  // that only lacks the sentiment file.
  IntentEngine orphan;
  DictionaryManager empty{nullptr, 150};
  orphan.setDataSources(&empty, dir_.path().c_str(), nullptr);
  EXPECT_EQ(orphan.loadSentiment(nullptr, 0), kResultMissingObject);
  // The compiled file written by the mode-1 load loads alone.
  IntentEngine again;
  again.setDataSources(&manager_, dir_.path().c_str(), nullptr);
  EXPECT_EQ(again.load(nullptr, 0, nullptr, nullptr), kResultSuccess);
  // A failed load does not fall back on the earlier model: the engine that was loaded a moment ago
  // is unloaded afterwards.
  EXPECT_EQ(again.load("/nonexistent", 0, nullptr, nullptr), kResultNothingFound);
  EXPECT_FALSE(again.isLoaded());
}

TEST_F(IntentEngineTest, CountsLearnOncePerPhraseAndMergeOnReset) {
  const IntentResult a = resultOf({1, 2}, {{3, kFood, 0, 0}, {0, kTravel, 0, 0}});
  engine_.learnResult(a, 1);
  engine_.learnResult(a, 1);
  EXPECT_EQ(engine_.recentCategoryCount(kFood), 1u);
  // The phrase was learned twice but counted once, and it has two candidate categories, food and
  // travel: 1 + 1 = 2.
  EXPECT_EQ(engine_.recentCategoryTotal(), 2u);
  engine_.unlearnResult(a, 1);  // count 2 -> 1: the counts stay
  EXPECT_EQ(engine_.recentCategoryCount(kFood), 1u);
  engine_.unlearnResult(a, 1);  // count 1: the counts go
  EXPECT_EQ(engine_.recentCategoryCount(kFood), 0u);
  EXPECT_EQ(engine_.recentCategoryTotal(), 0u);
  engine_.learnResult(a, 1);  // count 0 again counts as new
  EXPECT_EQ(engine_.recentCategoryCount(kFood), 1u);
  // The reset moves the recent counts into the accumulated ones. It also forgets the phrase's own
  // count, otherwise learning it again below would not count as new and the accumulated value
  // would stay at 1 instead of reaching 2.
  engine_.resetIntents();
  EXPECT_EQ(engine_.recentCategoryCount(kFood), 0u);
  EXPECT_EQ(engine_.accumulatedCategoryCount(kFood), 1u);
  engine_.learnResult(a, 1);
  engine_.resetIntents();
  EXPECT_EQ(engine_.accumulatedCategoryCount(kFood), 2u);
}

TEST_F(IntentEngineTest, ResultTextsAndPercentages) {
  // Gives food 2 and travel 1, a category total of 3. The candidate with only intent 3 adds
  // nothing to the categories, and intent 0 adds nothing to the intents, so intent 3 is 1 of 1.
  engine_.learnResult(resultOf({1}, {{0, kFood, 0, 0}}), 1);
  engine_.learnResult(resultOf({2}, {{0, kFood, 0, 0}}), 1);
  engine_.learnResult(resultOf({3}, {{0, kTravel, 0, 0}, {3, 0, 0, 0}}), 1);
  const struct {
    const char* what;
    uint32_t intent;
    uint32_t category;
    std::vector<std::u16string> words;
    std::vector<uint32_t> timeIds;
    uint32_t recent;
    std::u16string phrase;
    std::u16string time;
  } cases[] = {
      {"2 of 3", 0, kFood, {u"a", u"b", u"c"}, {}, 67, u"a b c", u""},
      {"1 of 3", 3, kTravel, {u"a"}, {}, 33, u"a", u""},
      {"intent only", 3, 0, {u"a"}, {}, 100, u"", u""},
      {"unknown time word",
       0,
       kFlights,
       {u"a"},
       {id(u"tomorrow"), 0x60FFFFFF, id(u"tomorrow")},
       0,
       u"a",
       u"tomorrow  tomorrow"},
  };
  for (const auto& c : cases) {
    IntentResult r;
    r.intent = c.intent;
    r.category = c.category;
    r.phraseWords = c.words;
    r.timePhraseWordIds = c.timeIds;
    engine_.fillResultTexts(&r, true);
    EXPECT_EQ(r.recentPercentage, c.recent) << c.what;
    EXPECT_EQ(r.phraseText, c.phrase) << c.what;
    EXPECT_EQ(r.timePhraseText, c.time) << c.what;
    EXPECT_EQ(r.intentName, c.intent == 3 ? u"book" : u"") << c.what;
  }
  // Nothing counted: a total of 0 gives 0.
  engine_.resetIntents();
  engine_.resetIntents();
  IntentResult r;
  r.intent = 3;
  engine_.fillResultTexts(&r, true);
  EXPECT_EQ(r.recentPercentage, 0u);
}

TEST_F(IntentEngineTest, DuplicatesAndSameCategory) {
  IntentResult a = resultOf({1, 2}, {});
  a.intent = 3;
  a.category = kTravel;
  // The copy differs from the original only in what is changed below. A new last word id is enough
  // to end the duplicate, even with the same intent, category and word texts, while the category
  // comparison ignores the phrase.
  IntentResult b = a;
  EXPECT_TRUE(IntentEngine::isDuplicateResult(b, {a}));
  b.phraseWordIds = {1, 3};
  EXPECT_FALSE(IntentEngine::isDuplicateResult(b, {a}));
  EXPECT_TRUE(IntentEngine::hasSameCategory(b, {a}));
}

TEST_F(IntentEngineTest, OutputSelection) {
  // Twelve results with one allowed candidate each: ten come out, newest first.
  for (uint32_t i = 1; i <= 12; ++i) history().push_back(resultOf({i}, {{3, kTravel, 0, 0}}));
  std::vector<IntentResult> out = output();
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0].phraseWordIds, std::vector<uint32_t>{12});

  history().clear();
  // The mapping allows 1 and 3 for travel: one forbidden candidate drops the whole result.
  history().push_back(resultOf({1}, {{3, kTravel, 0, 0}, {2, kTravel, 0, 0}}));
  // At most three per result; a fourth candidate is left.
  history().push_back(
      resultOf({2}, {{0, kFood, 0, 0}, {3, kFood, 0, 0}, {1, kFood, 0, 0}, {1, kFlights, 0, 0}}));
  // Same intent, category and phrase as an earlier one: one output.
  history().push_back(resultOf({3}, {{1, kTravel, 0, 0}}));
  history().push_back(resultOf({3}, {{1, kTravel, 0, 0}}));
  out = output();
  // Newest first: phrase 3 once, phrase 2 three times, phrase 1 not at all, so 1 + 3 + 0 = 4.
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].phraseWordIds, std::vector<uint32_t>{3});
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(out[i].phraseWordIds, std::vector<uint32_t>{2});
  // Need-intent drops the candidate without one.
  EXPECT_EQ(output(true).size(), 3u);
}

TEST_F(IntentEngineTest, NgramPickAndTrendingCategories) {
  const uint32_t pizza[] = {id(u"pizza")};
  engine_.model().addNgram(pizza);
  // Travel is listed first, so food can only lead the output because the added n-gram favours it.
  history().push_back(resultOf({1}, {{0, kTravel, 0, 2}, {0, kFood, 0, 2}}));
  std::vector<IntentResult> out = output(false, true, 1);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].category, kFood);
  EXPECT_EQ(out[0].recentPercentage, 3u);  // the n-gram score
  // Trending categories come beyond the maximum when no output shares the top's group.
  history().clear();
  // Ten flights results use up the maximum of 10. Food has another top level, so it is added as an
  // eleventh entry, placed in front and carrying no intent.
  for (uint32_t i = 1; i <= 10; ++i) history().push_back(resultOf({i}, {{3, kFlights, 0, 1}}));
  out = output(false, true);
  ASSERT_EQ(out.size(), 11u);
  EXPECT_EQ(out[0].category, kFood);
  EXPECT_EQ(out[0].intent, 0u);

  TrendingCategoryHolder holder;
  ASSERT_TRUE(engine_.getTrendingCategories(&holder));
  ASSERT_EQ(holder.count, 1);
  EXPECT_EQ(holder.items[0].categoryId, kTravel);
  EXPECT_EQ(std::u16string(holder.items[0].name), u"travel");
  // Releases what the successful call put into the holder; the name is compared before this
  // because the items are not to be read afterwards.
  releaseTrendingCategories(&holder);
  EXPECT_FALSE(engine_.getTrendingCategories(nullptr));
}

TEST_F(IntentEngineTest, AttributePhrasesBecomeEntities) {
  // "new york" as committed nodes, most recent first: york, space, new.
  TokenNode york(new Token);
  TokenNode space(new Token);
  TokenNode ny(new Token);
  york.token()->assign(kTokenWord, u"York", 4);
  space.token()->assign(kTokenSpace, u" ", 1);
  ny.token()->assign(kTokenWord, u"New", 3);
  // The first argument is the older neighbour and the second the newer one. Matching walks towards
  // older nodes, yet the phrase is stored in reading order and lower case: "York", space, "New"
  // becomes "new york".
  york.linkAside(&space, nullptr);
  space.linkAside(&ny, &york);
  ny.linkAside(nullptr, &space);
  TokenNode fast(new Token);
  fast.token()->assign(kTokenWord, u"fast", 4);

  engine_.setIntentsValue(1);
  EXPECT_EQ(engine_.matchAttributePhrase(&york, 1, 0), kResultSuccess);
  EXPECT_EQ(engine_.matchAttributePhrase(&fast, 1, 0), kResultSuccess);
  // Matching a known phrase again adds no second entry but moves it to the end. That leaves two
  // phrases, with "new york" behind "fast" although it was matched first.
  EXPECT_EQ(engine_.matchAttributePhrase(&york, 1, 0), kResultSuccess);
  ASSERT_EQ(engine_.recentPhrases().size(), 2u);
  EXPECT_EQ(engine_.recentPhrases().back().text, u"new york");
  EXPECT_TRUE(engine_.recentPhrasesReordered());
  // Mode 0 starts after the head: "new" alone is no phrase.
  EXPECT_EQ(engine_.matchAttributePhrase(&space, 0, 0), kResultSuccess);
  EXPECT_EQ(engine_.recentPhrases().size(), 2u);

  // Output is newest first, so the travel result is out[0] and this food result is out[1]. Only
  // food receives the entities, which shows that they follow the category and not the most recent
  // result.
  history().push_back(resultOf({1}, {{0, kFood, 0, 0}}));
  history().push_back(resultOf({2}, {{3, kTravel, 0, 0}}));
  const std::vector<IntentResult> out = output();
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[1].entities.size(), 2u);
  EXPECT_EQ(out[1].entities[0].name, u"price");
  // Oldest first: "fast" (attribute 5 lies in both ranges), then "new york" (3, price only).
  EXPECT_EQ(out[1].entities[0].value, u"fast,new york");
  EXPECT_EQ(out[1].entities[1].name, u"speed");
  EXPECT_EQ(out[1].entities[1].value, u"fast");
  EXPECT_EQ(out[1].isNew, 1);
  EXPECT_TRUE(out[0].entities.empty());
}

TEST_F(IntentEngineTest, TimePhrasesAttachAndAreReleased) {
  test::MemoryUserDictionary user{255};
  std::vector<std::unique_ptr<Token>> owned;
  // Each call passes the whole text so far, as the engine expects for typing. The tokens go into
  // owned because the list holds plain pointers, and each gets its dictionary id, by which the
  // phrases are compared below.
  auto typed = [&](std::initializer_list<const char16_t*> words) {
    std::vector<const Token*> list;
    for (const char16_t* word : words) {
      owned.push_back(std::make_unique<Token>());
      owned.back()->assign(kTokenWord, word, std::char_traits<char16_t>::length(word));
      owned.back()->setWordId(id(word));
      list.push_back(owned.back().get());
    }
    return engine_.analyseTypedText(list, &reference_, 0, 1);
  };
  typed({u"monday"});
  typed({u"monday", u"paris"});
  typed({u"monday", u"paris", u"tomorrow"});
  ASSERT_EQ(engine_.window().size(), 3u);
  // The time phrase attaches to "paris", the word before it, while "tomorrow" keeps its own slot
  // in the window.
  EXPECT_EQ(engine_.window()[1].timePhraseWordIds, std::vector<uint32_t>{id(u"tomorrow")});
  EXPECT_EQ(engine_.window()[2].timePhraseOffset, 0);
  // "tomorrow evening" takes "tomorrow" in: its attachment is released and made anew.
  typed({u"monday", u"paris", u"tomorrow", u"evening"});
  ASSERT_EQ(engine_.window().size(), 4u);
  // The longer phrase now sits in slot 3, and slot 2 is emptied but kept, so the window has 4
  // entries. "paris" must hold both ids exactly once: a leftover from the first attachment would
  // show as an extra "tomorrow".
  EXPECT_TRUE(engine_.window()[2].text.empty());
  EXPECT_EQ(engine_.window()[1].timePhraseWordIds,
            (std::vector<uint32_t>{id(u"tomorrow"), id(u"evening")}));
  ASSERT_FALSE(engine_.currentResults().empty());
  // The result has its own list of time word ids, so it has to follow the change as well as the
  // window entry.
  EXPECT_EQ(engine_.currentResults().back().timePhraseWordIds,
            (std::vector<uint32_t>{id(u"tomorrow"), id(u"evening")}));
}

}  // namespace
