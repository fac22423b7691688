// Context predictions and cache candidates over the real dictionary manager: the pair-cache
// predictions merged below the three-word ones, auto-text words set aside, and the cache
// candidates of each language with the languages skipped for the input type and scaled below the
// ones before them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CandidateFixtures.h"
#include "engine/context/ContextCache.h"
#include "engine/corebuilders/CoreContextPredictions.h"
#include "support/ZOMTempDir.h"

namespace {

using candidatetest::CoreWithUserContext;
using candidatetest::prediction;

class ContextPredictionsTest : public CoreWithUserContext {
 protected:
  // Merges the pair predictions after previous into table (its first count entries in use).
  void merge(WordId previous, std::vector<NextWordPrediction>* table, uint16_t limit,
             std::vector<uint32_t>* autoTexts = nullptr) {
    ContextPredictionRequest request;
    request.previous = previous;
    request.noInput = 1;
    request.limit = limit;
    request.autoTextIds = autoTexts;
    uint16_t count = static_cast<uint16_t>(table->size());
    table->resize(limit);
    ASSERT_EQ(
        CoreContextPredictions(core_).mergeCachePredictions(
            1, request, core_.candidateCapacity(), &core_.bestWords(), table->data(), &count, 1),
        kResultSuccess);
    table->resize(count);
  }
};

TEST_F(ContextPredictionsTest, PairPredictionsMergeBelowTheThreeWordOnes) {
  const WordId p = word(u"previous"), x = word(u"xray"), y = word(u"yankee");
  const WordId u = word(u"uniform"), v = word(u"victor");
  pair(p, u, 10);
  pair(p, v, 5);
  pair(p, x, 1000);
  struct Case {
    const char* name;
    std::vector<NextWordPrediction> table;
    std::vector<NextWordPrediction> expected;
  } cases[] = {
      {"appended a tenth weaker each, a known one raised by a thousandth of its score",
       {prediction(x, 0.4), prediction(y, 0.2)},
       {prediction(x, 0.4 + 0.001 * 0.02), prediction(y, 0.2), prediction(u, 0.18),
        prediction(v, 0.18 * 0.9)}},
      {"into an empty table with the cache scores",
       {},
       {prediction(x, 0.02), prediction(u, 0.0002), prediction(v, 0.0001)}},
  };
  for (const Case& c : cases) {
    std::vector<NextWordPrediction> table = c.table;
    merge(p, &table, 10);
    ASSERT_EQ(table.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < table.size(); ++i) {
      EXPECT_EQ(table[i].wordId, c.expected[i].wordId) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(table[i].score, c.expected[i].score) << c.name << " " << i;
    }
  }
}

TEST_F(ContextPredictionsTest, EqualScoresTakeTheSmallerWordIdFirst) {
  const WordId p = word(u"previous"), first = word(u"first"), second = word(u"second");
  pair(p, second, 3);
  pair(p, first, 3);
  std::vector<NextWordPrediction> table;
  merge(p, &table, 10);
  ASSERT_EQ(table.size(), 2u);
  EXPECT_LT(table[0].wordId, table[1].wordId);
}

TEST_F(ContextPredictionsTest, AutoTextWordsAreSetAsideOnce) {
  const WordId p = word(u"previous"), u = word(u"uniform");
  const WordId shortcut = makeWordId(1, kAutoTextSlot);
  pair(p, shortcut, 50);
  pair(p, u, 5);
  std::vector<uint32_t> autoTexts;
  for (int round = 0; round < 2; ++round) {
    std::vector<NextWordPrediction> table;
    merge(p, &table, 10, &autoTexts);
    ASSERT_EQ(table.size(), 1u) << round;
    EXPECT_EQ(table[0].wordId, u) << round;
  }
  EXPECT_EQ(autoTexts, std::vector<uint32_t>{shortcut});
}

TEST_F(ContextPredictionsTest, TheMergedTableHoldsAtMostSixty) {
  const WordId a = word(u"alpha"), p = word(u"previous");
  for (int i = 0; i < 40; ++i) {
    triple(a, p, word(u"t" + std::u16string(1, char16_t(u'A' + i))), 2);
    pair(p, word(u"p" + std::u16string(1, char16_t(u'A' + i))), 1);
  }
  ContextPredictionRequest request;
  request.twoBack = a;
  request.previous = p;
  request.noInput = 1;
  request.limit = 100;
  std::vector<NextWordPrediction> table(100);
  uint16_t count = 0;
  ASSERT_EQ(CoreContextPredictions(core_).mergeContextPredictions(request, 100, &core_.bestWords(),
                                                                  table.data(), &count, 1),
            kResultSuccess);
  EXPECT_EQ(count, kContextPredictionCap) << "80 predictions";
}

TEST_F(ContextPredictionsTest, ContextPredictionsBecomeCandidates) {
  const WordId a = word(u"alpha"), b = word(u"beta"), c = word(u"gamma"), d = word(u"delta");
  triple(a, b, c, 1000);
  pair(b, d, 100);
  ContextPredictionRequest request;
  request.twoBack = a;
  request.previous = b;
  request.noInput = 1;
  request.limit = 10;
  RankedSuggestion** candidates = core_.workingCandidates();
  uint16_t count = 0;
  ASSERT_EQ(CoreContextPredictions(core_).addContextPredictions(request, candidates,
                                                                core_.candidateCapacity(), &count),
            kResultSuccess);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(candidates[0]->word.wordId, c);
  EXPECT_DOUBLE_EQ(candidates[0]->word.score, 0.02);
  EXPECT_EQ(candidates[0]->word.flags, kCandidateFromContext);
  EXPECT_EQ(candidates[1]->word.wordId, d);
  EXPECT_DOUBLE_EQ(candidates[1]->word.score, 0.018);
}

TEST_F(ContextPredictionsTest, PredictionsOncePassOverWordsAlreadyThere) {
  const WordId b = word(u"beta"), c = word(u"gamma"), d = word(u"delta");
  pair(b, c, 20);
  pair(b, d, 10);
  ContextPredictionRequest request;
  request.previous = b;
  request.noInput = 1;
  request.limit = 10;
  RankedSuggestion** candidates = core_.workingCandidates();
  candidates[0]->word.wordId = c;
  uint16_t count = 1;
  ASSERT_EQ(
      CoreContextPredictions(core_).addContextPredictionsOnce(request, 0x40, candidates, &count),
      kResultSuccess);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(candidates[1]->word.wordId, d);
  EXPECT_EQ(candidates[1]->word.flags, kCandidateFromContext | 0x40u);
}

// Word caches of in-memory language dictionaries, written by a cache of their own and opened
// through the manager.
class CacheCandidatesTest : public testing::Test {
 protected:
  static constexpr uint8_t kEnglish = 2;
  static constexpr uint8_t kGerman = 5;
  static constexpr uint8_t kTaiwan = 69;
  static constexpr uint32_t kWords = 4;

  void SetUp() override {
    ContextCacheRegistry::instance().reset();
    manager_.reset(DictionaryManager::create(nullptr));
    for (test::MemoryLanguageDictionary* dictionary : {&english_, &german_, &taiwan_}) {
      for (uint32_t i = 0; i < kWords; ++i) {
        dictionary->add(u"w" + std::u16string(1, char16_t(u'a' + i)));
      }
      uint8_t id = 0;
      dictionary->getDictionaryId(&id);
      const std::string path = dir_ / ("words_" + std::to_string(id) + ".vqc");
      ContextCache cache(nullptr, id, 0, kContextKindWords);
      ASSERT_EQ(cache.initDictionaryStore(dictionary, 300, 0), kResultSuccess);
      ASSERT_EQ(cache.saveAs(path.c_str(), 0), kResultSuccess);
      const uint8_t* first = nullptr;
      const uint8_t* third = nullptr;
      uint16_t second = 0;
      uint8_t status = 0;
      ASSERT_EQ(
          manager_->openContextFile(path.c_str(), dictionary, &first, &second, &third, &status),
          kResultSuccess);
    }
    ASSERT_EQ(core_.attachDictionaryManager(manager_.get()), kResultSuccess);
    ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
  }
  void TearDown() override {
    core_.setCjkBridge(nullptr);
    manager_.reset();
    ContextCacheRegistry::instance().reset();
  }
  void count(uint8_t id, uint32_t index, uint32_t value) {
    ASSERT_EQ(manager_->setWordCount(makeWordId(index, id), value), kResultSuccess);
  }
  void languages(std::vector<uint8_t> ids) {
    ids_ = std::move(ids);
    ASSERT_EQ(core_.setLanguageList(ids_.data(), static_cast<uint16_t>(ids_.size()), 0),
              kResultSuccess);
  }
  // The (WordId, score) of the candidates a run adds.
  std::vector<std::pair<WordId, double>> run() {
    RankedSuggestion** candidates = core_.workingCandidates();
    for (uint16_t i = 0; i < core_.candidateCapacity(); ++i) candidates[i]->reset();
    CacheCandidateRequest request;
    request.noInput = 1;
    request.flags = 0x4;
    uint16_t n = 0;
    EXPECT_EQ(CoreContextPredictions(core_).addCacheCandidates(request, candidates,
                                                               core_.candidateCapacity(), &n),
              kResultSuccess);
    std::vector<std::pair<WordId, double>> added;
    for (uint16_t i = 0; i < n; ++i) {
      EXPECT_EQ(candidates[i]->word.flags, 0x4u);
      added.emplace_back(candidates[i]->word.wordId, candidates[i]->word.score);
    }
    return added;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<DictionaryManager> manager_;
  test::MemoryLanguageDictionary english_{kEnglish};
  test::MemoryLanguageDictionary german_{kGerman};
  test::MemoryLanguageDictionary taiwan_{kTaiwan};
  std::vector<uint8_t> ids_;
  PredictionCore core_;
};

TEST_F(CacheCandidatesTest, LanguagesSkippedForTheInputType) {
  languages({kEnglish, kTaiwan});
  auto slots = [](const std::vector<std::pair<WordId, double>>& added) {
    std::set<uint8_t> ids;
    for (const auto& entry : added) ids.insert(wordIdSlotByte(entry.first));
    return ids;
  };
  EXPECT_EQ(slots(run()), std::set<uint8_t>{kEnglish}) << "alphabetic: no Chinese";
  std::unique_ptr<CjkBridge> zhuyin = coretest::bridgeOfType(4);
  ASSERT_NE(zhuyin, nullptr);
  core_.setCjkBridge(zhuyin.get());
  EXPECT_EQ(slots(run()), std::set<uint8_t>{kTaiwan}) << "Zhuyin: only the CJK languages";
}

TEST_F(CacheCandidatesTest, LaterLanguagesAreScaledBelowEarlierOnes) {
  struct Case {
    const char* name;
    std::vector<uint32_t> german;  // counts of its words
    std::vector<double> germanScores;
  } cases[] = {
      // f = 0.25 x 5 (the last English score) / 40.
      {"scaled by the first score", {40, 10, 8, 4}, {1.25, 0.3125, 0.25, 1.0 / 8}},
      {"a first score of 0 leaves the language unscaled", {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  const std::vector<uint32_t> english = {30, 20, 10, 5};
  // Each language's best four words; the caches hold every word, also those never counted.
  core_.sourceState().cacheCandidateLimit = kWords;
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < kWords; ++i) {
      count(kEnglish, i + 1, english[i]);
      count(kGerman, i + 1, c.german[i]);
    }
    languages({kEnglish, kGerman});
    const auto added = run();
    ASSERT_EQ(added.size(), 2 * kWords) << c.name;
    for (uint32_t i = 0; i < kWords; ++i) {
      EXPECT_DOUBLE_EQ(added[i].second, english[i]) << c.name;
      EXPECT_EQ(wordIdSlotByte(added[kWords + i].first), kGerman) << c.name;
      EXPECT_DOUBLE_EQ(added[kWords + i].second, c.germanScores[i]) << c.name;
    }
  }
}

}  // namespace
