// Context predictions and cache candidates over the real dictionary manager: the pair-cache
// predictions merged below the three-word ones, auto-text words set aside, and the cache
// candidates of each language with the languages skipped for the input type and scaled below the
// ones before them.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "CandidateFixtures.h"
#include "Hangul.h"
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

// Hands back its words' text in jamo, as the Korean dictionaries store them.
class JamoMemoryDictionary : public test::MemoryLanguageDictionary {
 public:
  using test::MemoryLanguageDictionary::BasicMemoryDictionary;
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override {
    char16_t syllables[255] = {};
    const EngineResult result = test::MemoryLanguageDictionary::getWord(id, syllables, attribute);
    if (result == kResultSuccess) hangulDecomposeSyllables(syllables, text);
    return result;
  }
};

// A Korean eojeol whose pairs the caches lack is followed as its stem is (the longest shorter
// word of two syllables or more it begins with), and one without such a stem as a sentence's
// start; the stem's own pairs come before the start's.
class KoreanBackoffTest : public ContextPredictionsTest {
 protected:
  KoreanBackoffTest() {
    DictionaryBase* dictionaries[] = {&korean_};
    EXPECT_EQ(core_.setLanguageModules(dictionaries, &id_, 1), kResultSuccess);
    EXPECT_EQ(core_.setLanguageList(&id_, 1, 0), kResultSuccess);
  }
  // The predictions after previous, as the core merges them with the sentence start known.
  std::vector<WordId> predictedAfter(WordId previous) {
    ContextPredictionRequest request;
    request.previous = previous;
    request.noInput = 1;
    request.limit = 10;
    std::vector<NextWordPrediction> table(10);
    uint16_t count = 0;
    EXPECT_EQ(CoreContextPredictions(core_).mergeContextPredictions(request, 10, &core_.bestWords(),
                                                                    table.data(), &count, 1),
              kResultSuccess);
    std::vector<WordId> words;
    for (uint16_t i = 0; i < count; ++i) words.push_back(table[i].wordId);
    return words;
  }
  // Opens a pair cache of the Korean words through the manager, which then holds the dictionary.
  // The pairs of completionOnly are held for completions only, as the shipped caches stamp them.
  void openPairs(const std::vector<std::tuple<WordId, WordId, uint32_t>>& pairs,
                 const std::set<std::pair<WordId, WordId>>& completionOnly = {}) {
    const std::string path = files_.dir() / "korean_1.vqc";
    ContextCache cache(nullptr, id_, 0, kContextKindPairs);
    ASSERT_EQ(cache.initFollowerStore(&korean_, 0), kResultSuccess);
    for (const auto& [first, next, count] : pairs)
      ASSERT_EQ(cache.addPairCount(first, next, 1, count, 1), kResultSuccess);
    for (const auto& [first, next] : completionOnly) {
      FollowerList<PairFollower>* list = cache.findPairList(first, 1);
      ASSERT_NE(list, nullptr);
      const int at = list->find(next, 0);
      ASSERT_GE(at, 0);
      list->followers[at].age = kCompletionOnlyAge;
      list->settleAges();
    }
    ASSERT_EQ(cache.saveAs(path.c_str(), 0), kResultSuccess);
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    ASSERT_EQ(manager_->openContextFile(path.c_str(), &korean_, &first, &second, &third, &status),
              kResultSuccess);
    // The manager offers the pairs of the current language's caches only.
    manager_->setCurrentLanguageId(id_);
  }

  uint8_t id_ = 66;
  JamoMemoryDictionary korean_{66};
};

TEST_F(KoreanBackoffTest, AnUnknownEojeolIsFollowedAsItsStemOrASentenceStart) {
  const WordId start = korean_.add(u"XXY");
  const WordId stem = korean_.add(u"덕분"), known = korean_.add(u"덕분에");
  const WordId longer = korean_.add(u"덕분에요"), unrelated = korean_.add(u"만나서");
  const WordId single = korean_.add(u"덕"), next = korean_.add(u"잘");
  const WordId greeting = korean_.add(u"안녕하세요"), opening = korean_.add(u"오늘");
  openPairs({{stem, next, 5},
             {start, opening, 7},
             {start, greeting, 3},
             {single, greeting, 9},
             {known, greeting, 4}});
  // One word before the one being predicted: the core finds the sentence-start marker.
  candidatetest::TokenChain text({{kTokenWord, u"덕분에요"}});
  ASSERT_EQ(core_.updateSentenceStartContext(text.node(0), nullptr), kResultSuccess);
  ASSERT_EQ(core_.sentenceStartWordId(), start);
  const struct {
    const char* what;
    WordId previous;
    std::vector<WordId> expected;
  } cases[] = {
      {"a known eojeol keeps its own pairs", known, {greeting}},
      {"an unknown one backs off to its longest shorter word", longer, {greeting}},
      {"a stem of one syllable is none", unrelated, {opening, greeting}},
      {"the stem's pairs", stem, {next}},
  };
  for (const auto& c : cases) EXPECT_EQ(predictedAfter(c.previous), c.expected) << c.what;
}

// Without pairs of its own or its stem's, an eojeol is followed as the eojeol of its ending class
// (its last syllable's) are, so that different eojeol get different lists; with no class either,
// as a sentence's start, also where the core did not look for the start (two words before). With
// fewer pairs of its own than a list shows, its class's follow them.
TEST_F(KoreanBackoffTest, AnEojeolWithoutStemPairsIsFollowedAsItsEndingClass) {
  const WordId start = korean_.add(u"XXY");
  const WordId inSeo = korean_.add(u"XXE서"), inYo = korean_.add(u"XXE요");
  const WordId late = korean_.add(u"늦어서"), fine = korean_.add(u"괜찮아요");
  const WordId noClass = korean_.add(u"그럼"), single = korean_.add(u"네");
  const WordId sorry = korean_.add(u"죄송합니다"), well = korean_.add(u"다행이네요");
  const WordId opening = korean_.add(u"오늘"), good = korean_.add(u"좋아요");
  openPairs({{inSeo, sorry, 5}, {inYo, well, 5}, {start, opening, 7}, {good, opening, 3}});
  ASSERT_EQ(core_.sentenceStartWordId(), 0u) << "no start looked for: two words before";
  const struct {
    const char* what;
    WordId previous;
    std::vector<WordId> expected;
  } cases[] = {
      {"an -어서 eojeol as the eojeol ending in 서", late, {sorry}},
      {"a -요 one as those ending in 요", fine, {well}},
      {"a class without pairs: the sentence start's", noClass, {opening}},
      {"one syllable has no class", single, {opening}},
      {"a short list of its own gets the class's after it", good, {opening, well}},
  };
  for (const auto& c : cases) EXPECT_EQ(predictedAfter(c.previous), c.expected) << c.what;
}

// Before its first key, an eojeol of which the pair cache holds a pair for completions only takes
// no other road: no stem, class or sentence start stands in for what the data says is no next
// word, nor brings that word back. Its own next words stay; an eojeol without held pairs still
// gets its class's after a short list, and an unknown one backs off.
TEST_F(KoreanBackoffTest, AnEojeolWithAPairHeldForCompletionsTakesNoOtherRoad) {
  const WordId start = korean_.add(u"XXY"), inYo = korean_.add(u"XXE요");
  const WordId today = korean_.add(u"오늘요"), stem = korean_.add(u"오늘");
  const WordId fine = korean_.add(u"괜찮아요"), good = korean_.add(u"좋네요");
  const WordId unknown = korean_.add(u"좋아요"), much = korean_.add(u"너무");
  const WordId well = korean_.add(u"다행이네요"), opening = korean_.add(u"지금");
  const WordId then = korean_.add(u"그럼");
  openPairs({{today, much, 5},
             {stem, well, 4},
             {fine, much, 5},
             {fine, then, 2},
             {good, then, 2},
             {inYo, much, 6},
             {inYo, well, 5},
             {start, opening, 7}},
            {{today, much}, {fine, much}});
  const struct {
    const char* what;
    WordId previous;
    std::vector<WordId> expected;
  } cases[] = {
      {"every pair held: no list, not its stem's", today, {}},
      {"its own next word alone, not the class's (너무 again)", fine, {then}},
      {"no pair held: a short list gets the class's after it", good, {then, much, well}},
      {"an unknown eojeol follows its class", unknown, {much, well}},
  };
  for (const auto& c : cases) EXPECT_EQ(predictedAfter(c.previous), c.expected) << c.what;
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
