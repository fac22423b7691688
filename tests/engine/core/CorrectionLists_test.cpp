// The correction lists over a small English dictionary held in memory: the exact typed word and
// the cache words for short input, the promotion modes of the context words, the cost share of an
// edit, the rule forms that make a pair one word written two ways, the tolerance of learning a
// correction's kind, and the fill of the candidate array, which
// never reads past a text nor grows one beyond a word.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "SoundAlikeLocale.h"
#include "engine/core/CorrectionMerge.h"
#include "engine/core/PredictionCore.h"
#include "engine/keyboard/EditDistanceMatrix.h"
#include "input/LocaleRegistry.h"
#include "support/DefaultLocaleData.h"
#include "support/MemoryDictionary.h"

namespace {

using coretest::coreWithTables;
using coretest::TestDictionaryManager;
using test::MemoryLanguageDictionary;

// Drives a real PredictionCore whose correction and context lists are filled by hand, then checks
// what merging, pair checking, learning and filling make of them. Typed text goes in through a
// CorrectionMergeRequest or a CorrectionFill; cache words and candidate texts come back from
// ScriptedBuilders, so a test can give a WordId a text other than its dictionary word. The merge
// moves scores and cache words into the two lists, and the fill turns the correction list into
// working candidates. Lists, settings and the edit model belong to the core, so state set in one
// step of a test carries into the next unless it is cleared.
constexpr uint8_t kEnglish = 2;

// Cache words and word texts as a test scripts them.
class ScriptedBuilders final : public CandidateBuilders {
 public:
  // An id without a scripted text leaves the word untouched and answers not found, so a test must
  // script each word whose text it wants filled.
  EngineResult fillCandidateText(PredictionCore&, SuggestionWord* word) override {
    auto found = texts.find(word->wordId);
    if (found == texts.end()) return kResultNotFound;
    word->text.assign(found->second.c_str(), found->second.size());
    word->textLength = found->second.size();
    return kResultSuccess;
  }
  EngineResult collectCacheCandidates(PredictionCore&, const CacheCollectionArgs&, uint8_t,
                                      uint32_t, CacheCandidate* table, uint64_t capacity,
                                      uint64_t* count) override {
    *count = 0;
    // Rows beyond the capacity are dropped and the count covers only those written. An empty
    // script answers not found, as a search without hits.
    for (const CacheCandidate& c : cacheWords) {
      if (*count < capacity) table[(*count)++] = c;
    }
    return *count != 0 ? kResultSuccess : kResultNotFound;
  }

  std::vector<CacheCandidate> cacheWords;
  std::map<WordId, std::u16string> texts;
};

// Each test gets a new fixture and so a new core, which is why tests may change settings and
// statistics without restoring them.
class CorrectionListTest : public testing::Test {
 protected:
  CorrectionListTest() : core_(coreWithTables()) {
    cat_ = english_.add(u"cat");
    car_ = english_.add(u"car");
    cap_ = english_.add(u"cap");
    english_.setLanguageCode(u"engUS");
    manager_.hold(&english_);
    core_->attachDictionaryManager(&manager_);
    EXPECT_EQ(core_->attachUserDictionary(&user_), kResultSuccess);
    DictionaryBase* modules[] = {&english_};
    EXPECT_EQ(core_->setLanguageModules(modules, ids_, 1), kResultSuccess);
    EXPECT_EQ(core_->setLanguageList(ids_, 1, 1), kResultSuccess);
    core_->setCandidateBuilders(&builders_);
    // The English locale file: '.' is a repeated mark (0x40), so a typed tail of points may be
    // appended to a correction.
    core_->attachLocaleRegistry(const_cast<LocaleRegistry*>(&textmodel::defaultLocales()));
  }
  // The builders are detached before any member is destroyed, so the core's own teardown cannot
  // call into them.
  ~CorrectionListTest() override { core_->setCandidateBuilders(nullptr); }

  CorrectionMergeRequest request(const char16_t* typed) {
    CorrectionMergeRequest r;
    r.typed = typed;
    r.lookup = typed;
    r.length = std::char_traits<char16_t>::length(typed);
    r.requestLanguage = kEnglish;
    return r;
  }
  // Walks by the list's count rather than to a null link and returns the nodes in list order. They
  // are the list's own nodes, not copies: writing a score or flag through them changes the list.
  static std::vector<RankedListNode*> nodes(RankedList& list) {
    std::vector<RankedListNode*> out;
    RankedListNode* node = list.head;
    for (uint16_t i = 0; i < list.count; ++i, node = node->next) out.push_back(node);
    return out;
  }
  static bool holds(RankedList& list, WordId word) {
    for (RankedListNode* node : nodes(list)) {
      // Items are stored as signed numbers, so the id is cast back to WordId before it is
      // compared.
      if (static_cast<WordId>(node->item) == word) return true;
    }
    return false;
  }

  const uint8_t ids_[1] = {kEnglish};
  MemoryLanguageDictionary english_{kEnglish};
  test::MemoryUserDictionary user_{kDictionaryUser};
  TestDictionaryManager manager_;
  ScriptedBuilders builders_;
  // Declared after the dictionaries, the manager and the builders, so it is destroyed before them;
  // the core is given their addresses and must not outlive them.
  std::unique_ptr<PredictionCore> core_;
  WordId cat_ = 0;
  WordId car_ = 0;
  WordId cap_ = 0;
};

TEST_F(CorrectionListTest, TheExactTypedWordIsNeverAddedAgainFromCacheWords) {
  core_->correctionList().insert(static_cast<int32_t>(cat_), 0, 5);
  // The exact word is offered with the higher count, 9 against 4, so its absence from the context
  // list cannot come from a low rank.
  builders_.cacheWords = {{cat_, 9}, {car_, 4}};
  uint8_t exact = 0;
  ASSERT_EQ(core_->corrections().mergeCorrectionLists(request(u"cat"), &exact), kResultSuccess);
  EXPECT_EQ(exact, 1);
  EXPECT_FALSE(holds(core_->contextList(), cat_));
  EXPECT_TRUE(holds(core_->contextList(), car_));

  // Both lists still hold the first merge's results. Without clearing them and resetting exact,
  // the second half would check leftovers.
  core_->correctionList().clear();
  core_->contextList().clear();
  core_->candidateSettings().setLanguageOptionValue(1);
  core_->correctionList().insert(static_cast<int32_t>(cat_), 0, 5);
  exact = 0;
  ASSERT_EQ(core_->corrections().mergeCorrectionLists(request(u"cat"), &exact), kResultSuccess);
  EXPECT_EQ(exact, 0) << "a language option value keeps the word from being exact";
}

TEST_F(CorrectionListTest, PromotionModesAddTheAverageOrTheLargestScore) {
  // The edit model's default statistics give the exact word and the substitution their scores.
  ASSERT_EQ(core_->autoCorrectList().setDefaultCounts(), kResultSuccess);
  core_->autoCorrectList().recomputeProbabilities();
  double contextScores[2] = {0, 0};
  for (int32_t mode : {0, 1}) {
    core_->correctionList().clear();
    core_->contextList().clear();
    // The average and the largest score are taken over the corrections, so two of unequal cost are
    // inserted below; a single one would give the same value in both modes.
    core_->candidateSettings().typedWordParameters.promotionMode = mode;
    core_->correctionList().insert(static_cast<int32_t>(cat_), 0, 5);
    core_->correctionList().insert(static_cast<int32_t>(cap_), 2000, 1);
    builders_.cacheWords = {{car_, 4}};
    uint8_t exact = 0;
    ASSERT_EQ(core_->corrections().mergeCorrectionLists(request(u"cat"), &exact), kResultSuccess);
    auto context = nodes(core_->contextList());
    // Only car reaches the context list, so its score is the one the mode has changed and the two
    // passes can be compared directly.
    ASSERT_EQ(context.size(), 1u);
    contextScores[mode] = context[0]->score;
  }
  EXPECT_LT(contextScores[0], contextScores[1]) << "the average lies below the largest score";
}

TEST_F(CorrectionListTest, OneEditRanksBelowTheExactWord) {
  // Leaves the builders' cache words out of the merge, so that the scores compared come from the
  // inserted entries alone.
  core_->candidateSettings().setUseShortInputCacheWords(0);
  core_->correctionList().insert(static_cast<int32_t>(cat_), 0, 0);
  core_->correctionList().insert(static_cast<int32_t>(car_), 1000, 0);
  core_->contextList().insert(static_cast<int32_t>(cap_), 0, 3);  // makes the count sum non-zero
  core_->correctionList().frozenCount = 2;
  uint8_t exact = 0;
  ASSERT_EQ(core_->corrections().mergeCorrectionLists(request(u"cat"), &exact), kResultSuccess);
  auto corrections = nodes(core_->correctionList());
  ASSERT_EQ(corrections.size(), 2u);
  EXPECT_EQ(static_cast<WordId>(corrections[0]->item), cat_);
  // The entries went in with cat first, so the order alone would prove little; the strict
  // comparison shows that the cost of 1000 lowers car's score.
  EXPECT_GT(corrections[0]->score, corrections[1]->score);
}

TEST_F(CorrectionListTest, APairWithSharedRuleFormsIsKindTwoWhenTheModelRatesItHigher) {
  test::TempDir dir;
  LocaleRegistry registry;
  ASSERT_EQ(registry.loadFile(coretest::writeSoundAlikeLocale(dir).c_str()), kResultSuccess);
  ASSERT_EQ(core_->attachLocaleRegistry(&registry), kResultSuccess);
  // Locale records cached from the default registry would otherwise still answer for English, and
  // the rule forms of the new file would not be seen.
  core_->languages().clearLocaleRecordCache();
  const char16_t* first = nullptr;
  const char16_t* second = nullptr;
  ASSERT_EQ(core_->corrections().correctionTextsFor(u"cat", 3, &first, &second), kResultSuccess);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::u16string(first), u"kat");

  ASSERT_EQ(core_->autoCorrectList().setDefaultCounts(), kResultSuccess);
  core_->autoCorrectList().recomputeProbabilities();
  // Read before the loop, because the last case wipes the model this value comes from.
  const double kindTwo = core_->autoCorrectList().probabilities()[2];
  struct Case {
    const char* name;
    const char16_t* typed;
    const char16_t* candidate;
    bool zeroModel;  // a model without statistics rates kind 2 at 0
    bool kindTwo;
  };
  // Kind 2 needs both shared forms and a higher rating: cat has the form kat, which the typed kat
  // matches and kut does not. Each of the other two rows takes one condition away.
  const Case cases[] = {
      {"shared forms, rated higher", u"kat", u"cat", false, true},
      {"different forms", u"kut", u"cat", false, false},
      {"shared forms, a model that rates kind 2 at 0", u"kat", u"cat", true, false},
  };
  for (const Case& c : cases) {
    // Nothing restores the statistics afterwards, so a row with zeroModel has to stay last.
    if (c.zeroModel) core_->autoCorrectList().init();
    int32_t kind = -1;
    double score = -1;
    ASSERT_EQ(core_->corrections().checkCorrectionPair(c.typed, 3, c.candidate, 3, &kind, &score),
              kResultSuccess)
        << c.name;
    if (c.kindTwo) {
      // The score handed back is still that of the plain edit even when the kind becomes 2. Being
      // lower than kind 2's probability, it shows that the rating decided the kind.
      ASSERT_LT(score, kindTwo) << c.name << ": the edit's own score stays below kind 2's";
      EXPECT_EQ(kind, 2) << c.name;
    } else {
      EXPECT_NE(kind, 2) << c.name;
    }
  }
  // The registry is local and ends with this test while the core lives on in the fixture, so the
  // default one is attached again and the cached records are dropped.
  core_->attachLocaleRegistry(const_cast<LocaleRegistry*>(&textmodel::defaultLocales()));
  core_->languages().clearLocaleRecordCache();
}

TEST_F(CorrectionListTest, LearningAKindBeyondTheToleranceChangesNothing) {
  const uint64_t before = core_->autoCorrectList().pendingTotal();
  // Far beyond any tolerance the matrix gives a one-key input.
  std::u16string longer(60, u'a');
  // Turning one unit into 60 takes 59 insertions. Such a pair is ignored rather than reported as
  // an error: the call succeeds and the pending total stays as it was.
  EXPECT_EQ(core_->corrections().learnCorrectionKind(WideString(u"a"), WideString(longer.c_str()),
                                                     kEnglish),
            kResultSuccess);
  EXPECT_EQ(core_->autoCorrectList().pendingTotal(), before);
}

TEST_F(CorrectionListTest, FillingNeverReadsPastAShortCandidateNorGrowsAWordBeyondItsUnits) {
  RankedSuggestion** candidates = core_->workingCandidates();
  // The text is made shorter than the dictionary's word on purpose. With 6 typed units and a tail
  // of 3, the tail's place is index 3, past the end of these 2 units.
  builders_.texts[cat_] = u"ca";
  builders_.texts[car_] = std::u16string(253, u'r');
  core_->correctionList().insert(static_cast<int32_t>(cat_), 0, 5);
  core_->correctionList().insert(static_cast<int32_t>(car_), 0, 4);
  for (RankedListNode* node : nodes(core_->correctionList())) node->flag = 0x01;
  CorrectionFill fill;
  const std::u16string typed = u"cattle";
  fill.typed = typed.c_str();
  fill.typedLength = typed.size();
  fill.minimumLength = 1;
  fill.limit = 10;
  fill.tailLength = 3;
  uint16_t count = 0;
  ASSERT_EQ(core_->corrections().fillFromCorrectionLists(fill, candidates, &count), kResultSuccess);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(candidates[0]->word.wordId, cat_);
  EXPECT_EQ(candidates[0]->word.textLength, 2u) << "a text shorter than the typed one stays";
  EXPECT_EQ(candidates[0]->word.flags, 0x10u);
  // Appending the tail of 3 to 253 units would give 256, more than the 254 a word may have.
  EXPECT_LE(candidates[1]->word.textLength, 254u);

  // A word already among the candidates only takes the cost.
  core_->correctionList().clear();
  core_->correctionList().insert(static_cast<int32_t>(cat_), 1000, 5);
  // The count goes in as well as out: it enters as 2, so the fill finds cat among the candidates
  // already there and adds no third one.
  ASSERT_EQ(core_->corrections().fillFromCorrectionLists(fill, candidates, &count), kResultSuccess);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(candidates[0]->word.correctionCost, 1000u);
}

TEST_F(CorrectionListTest, ARepeatedMarkTailIsAppendedWhileTheWordStaysWithinItsUnits) {
  RankedSuggestion** candidates = core_->workingCandidates();
  builders_.texts[cap_] = u"cap";
  builders_.texts[car_] = std::u16string(253, u'r');
  builders_.texts[cat_] = u"cat";
  core_->correctionList().insert(static_cast<int32_t>(cap_), 1000, 5);
  core_->correctionList().insert(static_cast<int32_t>(car_), 1000, 4);
  core_->correctionList().insert(static_cast<int32_t>(cat_), 1000, 3);
  // The indexes below rely on the order cap, car, cat. The scores are set to fall in the same
  // order, so each candidate's position is known.
  auto list = nodes(core_->correctionList());
  list[0]->score = 3;
  list[1]->score = 2;
  list[2]->score = 1;
  list[2]->flag = 0x01;  // a typed prefix: the tail's place is compared first
  CorrectionFill fill;
  const std::u16string typed = u"cax..";
  fill.typed = typed.c_str();
  fill.typedLength = typed.size();
  fill.minimumLength = 1;
  fill.limit = 10;
  fill.tailLength = 2;
  uint16_t count = 0;
  ASSERT_EQ(core_->corrections().fillFromCorrectionLists(fill, candidates, &count), kResultSuccess);
  ASSERT_EQ(count, 3);
  // The typed text has 5 units and a tail of 2, so the tail is the two points, and 3 + 2 units
  // stay well within a word.
  EXPECT_EQ(std::u16string(candidates[0]->word.text.data()), u"cap..");
  EXPECT_EQ(candidates[0]->word.textLength, 5u);
  // 253 + 2 is just one unit over the limit of 254. The tail is then left off whole instead of
  // being cut to fit, and the word remains a candidate.
  EXPECT_EQ(candidates[1]->word.textLength, 253u) << "255 units would not be a word";
  EXPECT_EQ(std::u16string(candidates[2]->word.text.data()), u"cat")
      << "the tail's place lies past the text: nothing to compare, nothing appended";
  // The flag marks a word filled from the correction list, whether or not a tail was appended to
  // it.
  for (uint16_t i = 0; i < count; ++i) EXPECT_EQ(candidates[i]->word.flags, 0x10u) << i;
}

}  // namespace
