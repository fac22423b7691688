// The prediction core's learning paths into the intents engine, over the engine with a small
// rules model and a reference dictionary (id 96) as the current language: which words before the
// cursor are collected, and what each path leaves in the engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../intents/IntentTestModel.h"
#include "LearningFixture.h"
#include "engine/candidates/SourceCandidateBuilders.h"
#include "engine/core/PredictionCore.h"
#include "input/TokenNode.h"
#include "intents/IntentEngine.h"

namespace {

using Texts = std::vector<std::u16string>;

using Shape = learningtest::Committed;

constexpr uint32_t kFood = 258;  // the category of the action "book"

class IntentsTest : public testing::Test, public intentstest::ModelFixture {
 protected:
  void SetUp() override {
    for (const char16_t* word : {u"we", u"tea", u"cake", u"old", u"paris"}) reference_.add(word);
    writeRules(intentstest::replaced(intentstest::baseRules(), u"x\tlow cost",
                                     {u"x\tlow cost", u"x\tnew york"}));
    engine_.setDataSources(&manager_, dir_.path().c_str(), nullptr);
    ASSERT_EQ(engine_.load(nullptr, 1, nullptr, nullptr), kResultSuccess);
    ASSERT_EQ(core_.attachDictionaryManager(&manager_), kResultSuccess);
    ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
    DictionaryBase* dictionaries[] = {&reference_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    core_.setCandidateBuilders(&builders_);
    core_.setIntentEngine(&engine_);
  }
  void TearDown() override { core_.clearLanguages(0); }

  // The committed text, linked in order; the last node.
  TokenNode* chain(const std::vector<Shape>& shapes) {
    learningtest::linkChain(shapes, &nodes_);
    return nodes_.back().get();
  }
  Texts collected() {
    Texts texts;
    for (const Token* token : core_.intentTokens())
      texts.emplace_back(token->textData(), token->textLength());
    return texts;
  }

  const uint8_t ids_[1] = {kReferenceDictionaryId};
  IntentEngine engine_;
  PredictionCore core_;
  SourceCandidateBuilders builders_;
  std::vector<std::unique_ptr<PooledTokenNode>> nodes_;
};

TEST_F(IntentsTest, TheWordsBeforeTheCursorAreCollectedInReadingOrder) {
  const std::vector<Shape> eight = {{1, u"a"}, {1, u"b"}, {1, u"c"}, {1, u"d"},
                                    {1, u"e"}, {1, u"f"}, {1, u"g"}, {1, u"h"}};
  std::vector<Shape> eightAndSpace = eight;
  eightAndSpace.push_back({2, u" "});
  struct Case {
    const char* name;
    std::vector<Shape> text;
    uint8_t force;
    Texts words;
    uint8_t sentenceEnd;
  } cases[] = {
      {"at a sentence end",
       {{1, u"we"}, {2, u" "}, {1, u"tea"}, {1, u"cake"}, {5, u"."}},
       0,
       {u"we", u"tea", u"cake"},
       1},
      {"at a space after a sentence end",
       {{1, u"we"}, {1, u"tea"}, {5, u"."}, {2, u" "}},
       0,
       {u"we", u"tea"},
       1},
      {"at a space", {{1, u"we"}, {1, u"tea"}, {2, u" "}}, 0, {u"we", u"tea"}, 0},
      {"at a word", {{1, u"we"}, {1, u"tea"}}, 0, {}, 0},
      {"at a word, forced", {{1, u"we"}, {1, u"tea"}}, 1, {u"we", u"tea"}, 0},
      {"over punctuation",
       {{1, u"tea"}, {3, u","}, {1, u"cake"}, {2, u" "}},
       0,
       {u"tea", u"cake"},
       0},
      {"up to a composition", {{1, u"old"}, {7, u"ab"}, {1, u"tea"}, {2, u" "}}, 0, {u"tea"}, 0},
      {"six words at most", eightAndSpace, 0, {u"c", u"d", u"e", u"f", u"g", u"h"}, 0},
      {"with the word at the cursor", eight, 1, {u"c", u"d", u"e", u"f", u"g", u"h"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenNode* last = chain(c.text);
    uint8_t sentenceEnd = 9;
    ASSERT_EQ(core_.collectIntentTokens(last, c.force, &sentenceEnd), kResultSuccess);
    EXPECT_EQ(collected(), c.words);
    EXPECT_EQ(sentenceEnd, c.sentenceEnd);
  }
  EXPECT_EQ(core_.collectIntentTokens(nullptr, 1, nullptr), kResultMissingObject);
  engine_.clear();
  ASSERT_EQ(core_.collectIntentTokens(chain({{1, u"tea"}, {2, u" "}}), 1, nullptr), kResultSuccess);
  EXPECT_TRUE(collected().empty()) << "nothing without a loaded model";
}

TEST_F(IntentsTest, TheCommittedTextIsAnalysedWithItsAttributePhrases) {
  EXPECT_EQ(core_.learnForIntentsA(chain({{1, u"book"}, {2, u" "}, {1, u"paris"}, {5, u"."}})),
            kResultSuccess);
  EXPECT_GT(engine_.recentCategoryCount(kFood), 0u) << "the action was analysed";
  EXPECT_TRUE(engine_.recentPhrases().empty()) << "attribute phrases are off";

  ASSERT_EQ(engine_.setIntentsValue(1), kResultSuccess);
  EXPECT_EQ(core_.learnForIntentsA(chain({{1, u"new"}, {2, u" "}, {1, u"york"}, {5, u"."}})),
            kResultSuccess);
  ASSERT_EQ(engine_.recentPhrases().size(), 1u);
  EXPECT_EQ(engine_.recentPhrases()[0].text, u"new york");
  EXPECT_EQ(core_.learnForIntentsA(chain({{1, u"tea"}, {2, u" "}})), kResultSuccess);
  EXPECT_TRUE(engine_.recentPhrases().empty()) << "each committed text starts them afresh";
}

TEST_F(IntentsTest, TypedTextAndTheSentimentAlone) {
  EXPECT_EQ(core_.learnForIntentsB(chain({{1, u"we"}, {2, u" "}, {1, u"book"}}), 1),
            kResultSuccess);
  EXPECT_GT(engine_.recentCategoryCount(kFood), 0u) << "the typed word, forced";

  double sentiment = 0;
  EXPECT_EQ(core_.learnForIntentsC(chain({{1, u"tea"}, {2, u" "}}), &sentiment), kResultSuccess);
  EXPECT_EQ(sentiment, 0.5) << "no sentiment data: neutral";
  EXPECT_EQ(core_.learnForIntentsC(nodes_.back().get(), nullptr), kResultNullText);

  core_.setIntentEngine(nullptr);
  EXPECT_EQ(core_.learnForIntentsA(nodes_.back().get()), kResultSuccess) << "no intents engine";
}

}  // namespace
