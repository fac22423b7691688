// Trace decoding through an engine core on a copy of the default data set, and the scoring of
// the decoder's matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/CandidateBuilders.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "support/ZOMTempDir.h"
#include "trace/TraceEvaluation.h"

namespace {

namespace fs = std::filesystem;
using traceevaluation::EvaluationCore;

constexpr const char* kCommonWords = "/usr/share/dict/scowl/english-words.10";
constexpr const char* kLayout = IME_SOURCE_DIR "/data/keyboard/en-US_QWERTY.txt";

std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class PredictionCoreTraceTest : public testing::Test {
 protected:
  void SetUp() override { fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive); }

  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
};

// A hundred common words traced without noise: each is among the first three candidates unless a
// word before it has the same key path.
TEST_F(PredictionCoreTraceTest, CommonWordsWithoutNoiseAreInTheTopThree) {
  EvaluationCore core(data_, kLayout);
  ASSERT_EQ(core.failure(), "");
  const std::vector<std::u16string> words =
      traceevaluation::drawWords(kCommonWords, 100, 58, core.english());
  ASSERT_EQ(words.size(), 100u);
  const traceevaluation::Report report = traceevaluation::evaluate(core, words, 0.0, 1);
  EXPECT_EQ(report.overall.words, 100u);
  for (const traceevaluation::Miss& miss : report.misses) {
    std::string candidates;
    for (const std::u16string& c : miss.candidates) candidates += narrow(c) + " ";
    EXPECT_TRUE(miss.sharedKeyPath) << narrow(miss.word) << ": " << candidates;
  }
  EXPECT_GE(report.overall.top3, 90u);
}

// A trace that follows one word's key path closely puts that word first, before a more frequent
// word of another path, and a name comes in the case the dictionary gives it.
TEST_F(PredictionCoreTraceTest, PreciseTracesPutTheirWordFirstInTheDictionaryCase) {
  EvaluationCore core(data_, kLayout);
  ASSERT_EQ(core.failure(), "");
  for (const std::u16string word : {u"hath", u"London"}) {
    SCOPED_TRACE(narrow(word));
    const std::vector<std::u16string> candidates =
        traceevaluation::decodeWord(core, word, 0.0, 1, 3);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(narrow(candidates.front()), narrow(word));
  }
}

// A trace that runs on past the last key of a shorter word with nearly the same key path gives
// the longer word first, however common the shorter one.
TEST_F(PredictionCoreTraceTest, TraceRunningPastAShorterWordGivesTheLongerFirst) {
  EvaluationCore core(data_, kLayout);
  ASSERT_EQ(core.failure(), "");
  for (const std::u16string word : {u"thousands", u"attends", u"goods"}) {
    SCOPED_TRACE(narrow(word));
    const std::vector<std::u16string> candidates =
        traceevaluation::decodeWord(core, word, 0.0, 1, 3);
    ASSERT_FALSE(candidates.empty());
    EXPECT_EQ(narrow(candidates.front()), narrow(word));
  }
}

// Running text gives each word once, in the dictionary's case, without the words that have an
// apostrophe or that the dictionary does not hold.
TEST_F(PredictionCoreTraceTest, RunningTextWordsComeInTheDictionaryCase) {
  EvaluationCore core(data_, kLayout);
  ASSERT_EQ(core.failure(), "");
  const std::string text = dir_ / "text.txt";
  std::ofstream(text) << "The bus to LONDON; don't stop.\nthe Bus xqzv london\n";
  std::vector<std::u16string> words =
      traceevaluation::drawRunningWords({text}, 100, 3, core.english());
  std::sort(words.begin(), words.end());
  EXPECT_EQ(words, (std::vector<std::u16string>{u"London", u"bus", u"stop", u"the", u"to"}));
  EXPECT_EQ(traceevaluation::drawRunningWords({text}, 2, 3, core.english()).size(), 2u);
}

TEST_F(PredictionCoreTraceTest, MatchesAreGroupedByContextAndCount) {
  EvaluationCore core(data_, kLayout);
  ASSERT_EQ(core.failure(), "");
  PredictionCore* prediction = core.core().predictionCore();
  const TracePrediction predictions[3] = {{0x02000005, 0.5}, {0x02000009, 0.7}, {0x0200000C, 0.2}};
  struct Case {
    const char* name;
    WordId word;
    WordId prefix;
    uint32_t high, low;
    int32_t group;
    float contextValue;
  };
  const Case cases[] = {
      {"Predicted", 0x02000009, 0, 100, 1, 1, 0.7f},
      {"FrequentByCount", 0x02000007, 0, 0, 0, 2, 0.0f},
      {"RareByCount", 0x02000007, 0, UINT32_MAX, UINT32_MAX - 1, 4, 0.0f},
      {"AfterPrefixWithoutPair", 0x02000009, 0x02000003, 100, 1, 3, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t thresholds[2] = {c.high, c.low};
    TraceMatch match;
    match.wordId = c.word;
    match.prefixWordId = c.prefix;
    ASSERT_EQ(prediction->scoreTraceMatch(predictions, 3, 0, 0, &match, u"x", 2, thresholds),
              kResultSuccess);
    EXPECT_EQ(match.group, c.group);
    EXPECT_FLOAT_EQ(match.contextValue, c.contextValue);
  }
}

TEST_F(PredictionCoreTraceTest, DecodingNeedsATrace) {
  EvaluationCore core(data_, kLayout);
  ASSERT_EQ(core.failure(), "");
  std::vector<SuggestionEntry*> list;
  CandidateRequest request;
  request.wantedCount = 3;
  request.flags = kTraceWholeTrace;
  request.candidates = &list;
  BuildContext context;
  context.request = &request;
  context.contextLanguage = traceevaluation::kEnglish;
  EXPECT_EQ(core.core().predictionCore()->decodeTrace(context), kResultMissingObject);
  TraceInput points;
  const float x[2] = {450, 850}, y[2] = {225, 75};
  points.x = x;
  points.y = y;
  points.pointCount = 2;
  request.trace = &points;
  EXPECT_EQ(core.core().predictionCore()->decodeTrace(context), kResultSuccess);
  EXPECT_FALSE(list.empty());
  for (SuggestionEntry* entry : list) delete entry;
}

}  // namespace
