// The prediction core's candidate arrays: keeping complete candidates, dropping phrases, the
// typed word first, promoting the best correction, keeping the secondary dictionary's best word
// second, context rescoring, sorting and the pair store.
#include <gtest/gtest.h>

#include "CoreCandidates.h"
#include "CoreFakes.h"
#include "engine/core/PredictionCore.h"
#include "support/MemoryDictionary.h"

namespace {

using coretest::coreWithTables;
using coretest::nodeOf;
using coretest::setCandidate;
using coretest::TestDictionaryManager;
using coretest::texts;
using test::MemoryLanguageDictionary;
using test::MemoryUserDictionary;
using Texts = std::vector<std::u16string>;

// Passed as the last argument of setCandidate, this attribute makes a candidate a phrase: the word
// stands in a list only together with a following word. The arguments before it are the score and
// the WordId, so the plain words here simply leave it out.
constexpr uint8_t kPhrase = kAttributeWantsFollowingWord;

TEST(CandidateArrayTest, CompactKeepsCompleteCandidatesInOrder) {
  auto core = coreWithTables();
  RankedSuggestion** array = core->workingCandidates();
  setCandidate(array[0], u"one", 1);
  // Of the four candidates "open" alone is incomplete: it has the phrase attribute, no following
  // word, and freeFollowingWord cleared on the next line. "three" has the same attribute but is
  // given a following WordId below, which is enough to keep it.
  setCandidate(array[1], u"open", 1, 0, kPhrase);
  array[1]->freeFollowingWord = 0;
  setCandidate(array[2], u"two", 1);
  setCandidate(array[3], u"three", 1, 0, kPhrase);
  array[3]->followingWord.wordId = 7;  // a phrase that found its following word is complete
  uint16_t count = 4;
  SuggestionPassRequest request;
  ASSERT_EQ(core->compactCandidates(request, array, &count, 10), kResultSuccess);
  EXPECT_EQ(count, 3);
  // Four places are read although the count is now 3. Compacting only reorders the pointers: the
  // rejected "open" goes behind the kept candidates instead of being lost, so every record of the
  // array can be used again.
  EXPECT_EQ(texts(array, 4), (Texts{u"one", u"two", u"three", u"open"}));
  EXPECT_EQ(core->phrasePairsKept(), 3u);
  // The count is both input and output and came back as 3, so it is set again before the second
  // pass. That pass starts from the new order one, two, three, open, and a limit of 2 keeps "one"
  // and "two".
  count = 4;
  ASSERT_EQ(core->compactCandidates(request, array, &count, 2), kResultSuccess);
  EXPECT_EQ(count, 2) << "the limit cuts";
}

// Reading a text can decode a dictionary block: past the limit only phrase completion, which may
// store the following words of a candidate cut from the list, reads one.
TEST(CandidateArrayTest, CompactReadsNoTextPastTheLimitWithoutPhraseCompletion) {
  // Both runs cut four candidates to two and must give the same list. They differ in what happens
  // to the fourth candidate, which lies past the limit: its text is read in the second run only.
  for (const uint8_t phraseCompletion : {0, 1}) {
    SCOPED_TRACE(phraseCompletion);
    auto core = coreWithTables();
    coretest::ScriptedBuilderServices services;
    // An entry gives the WordId, the text and the attributes the fake services answer with.
    // Attributes of 0 make all four plain words, so none can be moved back for want of a following
    // word.
    services.wordTexts = {{0x02000001, u"one", 0},
                          {0x02000002, u"two", 0},
                          {0x02000003, u"three", 0},
                          {0x02000004, u"four", 0}};
    core->setCandidateBuilders(&services);
    RankedSuggestion** array = core->workingCandidates();
    // Only the WordIds are set. The texts start empty, so a text found later was fetched by the
    // core through the services; that is what makes a read visible to this test.
    for (uint16_t i = 0; i < 4; ++i) array[i]->word.wordId = 0x02000001 + i;
    uint16_t count = 4;
    SuggestionPassRequest request;
    request.phraseCompletion = phraseCompletion;
    ASSERT_EQ(core->compactCandidates(request, array, &count, 2), kResultSuccess);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(texts(array, 2), (Texts{u"one", u"two"}));
    // A length of 0 means that the text of 0x02000004 was never asked for. With phrase completion
    // on, the same candidate holds "four" although the count has already been cut to 2.
    EXPECT_EQ(array[3]->word.text.length() != 0, phraseCompletion != 0);
    // The services are declared after the core and therefore destroyed before it. Detaching them
    // here keeps the core from holding a pointer to an object that is gone.
    core->setCandidateBuilders(nullptr);
  }
}

TEST(CandidateArrayTest, PreparingFillsEmptyTextsAndSearchesFollowingWordsOnce) {
  auto core = coreWithTables();
  coretest::ScriptedBuilderServices services;
  // The phrase attribute arrives together with the text. The candidate starts with a WordId alone,
  // so preparing has to fill the text first and can only then tell that a following word is
  // wanted.
  services.wordTexts = {{0x02000001, u"filled", kPhrase}};
  core->setCandidateBuilders(&services);
  RankedSuggestion* candidate = core->workingCandidates()[0];
  candidate->word.wordId = 0x02000001;
  SuggestionPassRequest request;
  request.phraseCompletion = 1;
  EXPECT_EQ(core->prepareCandidate(request, candidate), kResultNotFound) << "the search's answer";
  EXPECT_EQ(std::u16string(candidate->word.text.data()), u"filled");
  // This mark is what stops a second search. The search found nothing, so the candidate still has
  // no following word, yet the next call skips the search, answers success and leaves
  // followingSearches at 1.
  EXPECT_EQ(candidate->followingWordTried, 1);
  EXPECT_EQ(core->prepareCandidate(request, candidate), kResultSuccess);
  EXPECT_EQ(services.followingSearches, 1);
  core->setCandidateBuilders(nullptr);
}

TEST(CandidateArrayTest, DropPhrasesKeepsPlainCandidatesUpToTheLimit) {
  auto core = coreWithTables();
  RankedSuggestion** array = core->workingCandidates();
  setCandidate(array[0], u"p1", 1, 0, kPhrase);
  setCandidate(array[1], u"p2", 1, 0, kPhrase);
  setCandidate(array[2], u"a", 1);
  setCandidate(array[3], u"b", 1);
  setCandidate(array[4], u"c", 1);
  uint16_t count = 5;
  // The limit counts the candidates that are kept, not the places looked at. p1 and p2 are dropped
  // without using it up, then "a" and "b" fill the two places and "c" is cut: from five to two.
  ASSERT_EQ(core->dropPhraseCandidates({}, array, &count, 2), kResultSuccess);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(texts(array, 2), (Texts{u"a", u"b"}));
}

// The core is attached to the manager and both dictionaries by address. core_ is the last member,
// so it is destroyed first and the objects it points to outlive it; keep that order when adding
// members.
class TypedWordTest : public testing::Test {
 protected:
  void SetUp() override {
    core_ = coreWithTables();
    core_->attachDictionaryManager(&manager_);
    english_.add(u"hello");
    DictionaryBase* modules[] = {&english_};
    // The ids run parallel to the modules: ids_[0] is 2, the same id english_ was made with. The
    // WordId expected for "hello" below depends on that id.
    ASSERT_EQ(core_->setLanguageModules(modules, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_->attachUserDictionary(&user_), kResultSuccess);
  }
  TestDictionaryManager manager_;
  MemoryLanguageDictionary english_{2};
  MemoryUserDictionary user_{kDictionaryUser};
  const uint8_t ids_[1] = {2};
  std::unique_ptr<PredictionCore> core_;
};

TEST_F(TypedWordTest, AMatchDifferingInCaseMovesToTheFront) {
  RankedSuggestion** array = core_->workingCandidates();
  setCandidate(array[0], u"help", 3);
  setCandidate(array[1], u"Hello", 2);
  uint16_t count = 2;
  auto typed = nodeOf(u"hello");
  // The fourth argument allows unknown words to be added and the last one is the limit. Even with
  // adding allowed and room for ten, the listed "Hello" counts as the typed "hello", so it moves
  // up and keeps its own capital.
  ASSERT_EQ(core_->placeTypedWordFirst(typed.get(), array, &count, 1, 0, 10), kResultSuccess);
  EXPECT_EQ(count, 2) << "nothing added";
  EXPECT_EQ(texts(array, 2), (Texts{u"Hello", u"help"}));
}

TEST_F(TypedWordTest, AKnownOrAllowedWordIsAddedInFront) {
  RankedSuggestion** array = core_->workingCandidates();
  setCandidate(array[0], u"help", 3);
  setCandidate(array[1], u"held", 2);
  struct Case {
    const char* name;
    std::u16string typed;
    uint8_t addUnknown;
    uint16_t limit;
    Texts expected;
    // The WordId the added word must carry: 0 when no dictionary has the word, or makeWordId(1, 2)
    // for "hello", which is word 1 of dictionary 2. A known word is thus added with its identity
    // and not as bare text.
    WordId word;
  } cases[] = {
      {"an unknown word without the option", u"hellx", 0, 10, {u"help", u"held"}, 0},
      {"an unknown word with the option", u"hellx", 1, 10, {u"hellx", u"help", u"held"}, 0},
      {"a known word at the limit replaces the last",
       u"hello",
       0,
       2,
       {u"hello", u"help"},
       makeWordId(1, 2)},
  };
  for (const Case& c : cases) {
    // Each case changes the array in place, so both candidates are written again. In the last case
    // the limit is already reached: "hello" goes in front, "help" moves to second, "held" falls
    // out and the count stays 2.
    setCandidate(array[0], u"help", 3);
    setCandidate(array[1], u"held", 2);
    uint16_t count = 2;
    auto typed = nodeOf(c.typed);
    ASSERT_EQ(core_->placeTypedWordFirst(typed.get(), array, &count, c.addUnknown, 0, c.limit),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(texts(array, count), c.expected) << c.name;
    // The first case adds nothing and has "help" in front, so there is no added word whose WordId
    // could be checked.
    if (c.expected.front() == c.typed) {
      EXPECT_EQ(array[0]->word.wordId, c.word) << c.name;
    }
  }
}

TEST(CandidateArrayTest, PromotionMovesTheBestCorrectionWithinItsCostLimit) {
  struct Case {
    const char* name;
    // The mode decides how costly a correction may be. Mode 1 promotes at cost 1000 but not at
    // 2001, mode 2 refuses 1001 already, and mode 0 still promotes at 9000.
    int32_t mode;
    uint32_t cost;
    bool korean;
    Texts expected;
    uint32_t movedFlags;
  } cases[] = {
      {"mode 2 at cost 1001: no change", 2, 1001, false, {u"a", u"b", u"c", u"best"}, 0},
      {"mode 1 at cost 2001: no change", 1, 2001, false, {u"a", u"b", u"c", u"best"}, 0},
      {"mode 0 has no limit", 0, 9000, false, {u"a", u"best", u"b", u"c"}, 0x10},
      {"mode 1 at cost 1000", 1, 1000, false, {u"a", u"best", u"b", u"c"}, 0x10},
      {"Korean", 1, 1000, true, {u"a", u"best", u"b", u"c"}, 0x10},
  };
  for (const Case& c : cases) {
    auto core = coreWithTables();
    core->candidateSettings().typedWordParameters.promotionMode = c.mode;
    // The correction list names the best correction by WordId and cost only. Promotion has to find
    // the candidate with that WordId in the array, here "best" in the last place.
    core->correctionList().insert(0x02000009, c.cost, 0);
    RankedSuggestion** array = core->workingCandidates();
    setCandidate(array[0], u"a", 1);
    setCandidate(array[1], u"b", 1, 0x02000001);
    // "b" is already marked as a correction when the promotion runs. The best correction is placed
    // ahead of it, at index 1, while "a" keeps the front; "b" and "c" each move back one place in
    // their old order.
    array[1]->word.flags = kCandidateCorrection;
    setCandidate(array[2], u"c", 1);
    setCandidate(array[3], u"best", 1, 0x02000009);
    if (c.korean)
      core->promoteBestCorrectionKorean(4, array);
    else
      core->promoteBestCorrection(4, array);
    EXPECT_EQ(texts(array, 4), c.expected) << c.name;
    // An expected value of 0 stands for a case without a move. Index 1 then still holds "b", whose
    // flags say nothing about a promotion, so the check is skipped.
    if (c.movedFlags != 0) {
      EXPECT_EQ(array[1]->word.flags, c.movedFlags) << c.name;
    }
  }
  // Shown among the first places: index 2 for other languages, index 1 (0 in mode 2) for Korean.
  struct Shown {
    uint16_t index;
    bool korean;
    int32_t mode;
    // Whether bit 0x40 is expected. The pairs of cases sit on both sides of each border: index 2
    // against 3 for other languages, 1 against 2 for Korean in mode 1, and 0 against 1 for Korean
    // in mode 2.
    bool shown;
  } shown[] = {{2, false, 1, true}, {3, false, 1, false}, {1, true, 1, true},
               {2, true, 1, false}, {1, true, 2, false},  {0, true, 2, true}};
  for (const Shown& c : shown) {
    auto core = coreWithTables();
    core->candidateSettings().typedWordParameters.promotionMode = c.mode;
    // A cost of 0 keeps the cost limits of the modes out of this table, so the position alone
    // decides the outcome.
    core->correctionList().insert(0x02000009, 0, 0);
    RankedSuggestion** array = core->workingCandidates();
    // All texts are the same and only the candidate at c.index has the WordId of the best
    // correction. It can therefore be recognised by nothing but its WordId.
    for (uint16_t i = 0; i < 4; ++i) setCandidate(array[i], u"x", 1, i == c.index ? 0x02000009 : 0);
    c.korean ? core->promoteBestCorrectionKorean(4, array) : core->promoteBestCorrection(4, array);
    EXPECT_EQ((array[c.index]->word.flags & 0x40) != 0, c.shown)
        << c.index << (c.korean ? " Korean mode " : " mode ") << c.mode;
  }
}

// The best word of dictionary 96 keeps the second place: one already listed moves there, else the
// cache's best word takes the last place (or a free one) and moves there.
TEST(CandidateArrayTest, TheSecondaryDictionarysBestWordTakesTheSecondPlace) {
  auto core = coreWithTables();
  TestDictionaryManager manager;
  core->attachDictionaryManager(&manager);
  MemoryUserDictionary user(kDictionaryUser);
  ASSERT_EQ(core->attachUserDictionary(&user), kResultSuccess);
  MemoryLanguageDictionary secondary(kDictionaryIntents);
  // Both words belong to the same dictionary, but only "weather" is ever offered as a cache word.
  // "wealth" tests the other path, where a candidate is recognised by the dictionary in its
  // WordId.
  const WordId best = secondary.add(u"weather");
  const WordId other = secondary.add(u"wealth");
  DictionaryBase* modules[] = {&secondary};
  const uint8_t ids[] = {kDictionaryIntents};
  ASSERT_EQ(core->setLanguageModules(modules, ids, 1), kResultSuccess);
  coretest::ScriptedBuilderServices services;
  core->setCandidateBuilders(&services);
  RankedSuggestion** array = core->workingCandidates();
  const uint16_t capacity = core->candidateCapacity();
  struct Case {
    const char* name;
    Texts listed;
    WordId listedWord;  // the WordId of the last listed candidate; 0 none
    std::vector<CacheCandidate> cacheWords;
    uint16_t count;  // on entry; 0: the listed count
    Texts expected;
    uint16_t expectedCount;
  };
  // The second case shows the match by text: "Weather" is listed without a WordId, the cache
  // offers "weather", and the two count as the same word. The listed candidate moves to index 1
  // with its own spelling, and the count stays 3 because nothing is added.
  const Case cases[] = {
      {"a listed word of the dictionary moves up",
       {u"a", u"b", u"c", u"wealth"},
       other,
       {},
       0,
       {u"a", u"wealth", u"b", u"c"},
       4},
      {"the best word listed by its text moves up",
       {u"a", u"b", u"Weather"},
       0,
       {{best, 3}},
       0,
       {u"a", u"Weather", u"b"},
       3},
      {"the best word joins in a free place",
       {u"a", u"b", u"c"},
       0,
       {{best, 3}},
       0,
       {u"a", u"weather", u"b", u"c"},
       4},
      {"a full list gives up its last place",
       {u"a", u"b", u"c"},
       0,
       {{best, 3}},
       capacity,
       {u"a", u"weather", u"b"},
       capacity},
      {"no cache word changes nothing", {u"a", u"b", u"c"}, 0, {}, 0, {u"a", u"b", u"c"}, 3},
      {"two candidates leave no place to take", {u"a"}, 0, {{best, 3}}, 0, {u"a"}, 1},
  };
  for (const Case& c : cases) {
    // Every record up to the capacity is overwritten first. This removes what the previous case
    // left behind and gives the full list real candidates in the places its three listed texts do
    // not cover.
    for (uint16_t i = 0; i < capacity; ++i) setCandidate(array[i], u"x", 0);
    for (size_t i = 0; i < c.listed.size(); ++i) setCandidate(array[i], c.listed[i], 1);
    if (c.listedWord != 0) array[c.listed.size() - 1]->word.wordId = c.listedWord;
    // The full list ends in a candidate that will be given up. The cache word takes over this last
    // place and moves to index 1, so the count stays at the capacity.
    if (c.count == capacity) setCandidate(array[capacity - 1], u"c", 1);
    services.cacheWords = c.cacheWords;
    uint16_t count = c.count != 0 ? c.count : static_cast<uint16_t>(c.listed.size());
    ASSERT_EQ(core->placeSecondaryDictionaryWord({}, array, &count), kResultSuccess) << c.name;
    EXPECT_EQ(count, c.expectedCount) << c.name;
    // Only as many places as the case names are compared. For the full list these are the first
    // three, and the filler behind them is not looked at.
    EXPECT_EQ(texts(array, c.expected.size()), c.expected) << c.name;
  }
  core->setCandidateBuilders(nullptr);
}

TEST(CandidateArrayTest, ContextCountsLiftCandidatesAboveTheRest) {
  TestDictionaryManager manager;
  MemoryUserDictionary user(kDictionaryUser);
  ASSERT_EQ(
      manager.addUserContextCache(kContextKindPairs, "/nonexistent/unsaved/User_1.vqc", &user),
      kResultSuccess);
  const WordId previous = 0xFF000001;
  const WordId first = 0xFF000002;
  const WordId second = 0xFF000003;
  // One learned pair is all the context there is: "second" has followed the previous word and
  // "first" has not. Any difference in the rescored values must come from this count.
  ASSERT_EQ(manager.updatePairCount(previous, second, 1, 2, 3, 1), kResultSuccess);
  auto core = coreWithTables();
  core->attachDictionaryManager(&manager);
  core->candidateSettings().allContexts = 0;
  RankedSuggestion** array = core->workingCandidates();
  setCandidate(array[0], u"first", 5.0, first);
  setCandidate(array[1], u"second", 2.0, second);
  ASSERT_EQ(core->rescoreByContext(previous, array, 2), kResultSuccess);
  EXPECT_DOUBLE_EQ(array[0]->word.score, 5.0);
  // The pair lifts "second" from 2.0 to 8.0, past the 5.0 of "first", whose score is unchanged.
  // Rescoring writes the new values into the candidates but leaves their order alone.
  EXPECT_DOUBLE_EQ(array[1]->word.score, 8.0);
  uint16_t count = 2;
  auto node = nodeOf(u"prev", kTokenWord, previous);
  // Rescoring changed the scores in place, so both are set back to their starting values.
  // Otherwise the ranking would lift "second" a second time, from 8.0.
  setCandidate(array[0], u"first", 5.0, first);
  setCandidate(array[1], u"second", 2.0, second);
  // Ranking takes the previous word from the node, rescores, sorts and then cuts to the limit of
  // 1. Cutting before the rescoring would have kept "first", which starts with the higher score.
  ASSERT_EQ(core->rankCandidates(node.get(), array, 1, &count), kResultSuccess);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(texts(array, 1), Texts{u"second"});
  EXPECT_EQ(array[1]->word.text.length(), 0u) << "the cut candidate is reset";
}

TEST(CandidateArrayTest, SortTiesGoToTheShorterTextThenThePosition) {
  auto core = coreWithTables();
  RankedSuggestion** array = core->workingCandidates();
  setCandidate(array[0], u"longer", 1.0);
  setCandidate(array[1], u"late", 1.0);
  array[1]->position = 9;
  setCandidate(array[2], u"best", 2.0);
  setCandidate(array[3], u"tie", 1.0);
  setCandidate(array[4], u"soon", 1.0);
  array[4]->position = 1;
  sortByScore(array, 5);
  // "best" leads by score and the other four tie at 1.0. Length settles most of that: three
  // letters, then four, then six. "soon" and "late" are equally long, so position 1 goes before
  // position 9.
  EXPECT_EQ(texts(array, 5), (Texts{u"best", u"tie", u"soon", u"late", u"longer"}));
  sortByLength(array, 5);
  // Length now comes before score, so "tie" passes "best" although its score is lower. The three
  // words of four letters stay in the order the first sort gave them.
  EXPECT_EQ(texts(array, 5), (Texts{u"tie", u"best", u"soon", u"late", u"longer"}));
}

TEST(CandidateArrayTest, ThePairStoreGrowsKeepsAndReleases) {
  auto core = coreWithTables();
  ASSERT_EQ(core->growPhrasePairs(2), kResultSuccess);
  // The second pair gets the text and the higher score. It has to survive the growth from 2 to 4
  // and then, sorted by the score of the following word, 3 before 1, move to index 0.
  core->phrasePairs()[1].followingWord.text = u"kept";
  core->phrasePairs()[1].followingWord.score = 3;
  core->phrasePairs()[0].followingWord.score = 1;
  ASSERT_EQ(core->growPhrasePairs(4), kResultSuccess);
  EXPECT_EQ(std::u16string(core->phrasePairs()[1].followingWord.text.data()), u"kept");
  EXPECT_EQ(core->phrasePairs()[3].followingWord.text.length(), 0u);
  sortPhrasePairs(core->phrasePairs(), 2);
  EXPECT_EQ(std::u16string(core->phrasePairs()[0].followingWord.text.data()), u"kept");
  {
    // Allocations are refused while this object lives. The inner block ends it before the checks
    // that follow, so the release below runs under normal conditions.
    coretest::AllocationCounter refuseAll(1);
    EXPECT_EQ(core->growPhrasePairs(8), kResultOutOfMemory);
  }
  EXPECT_EQ(core->phrasePairCount(), 4u) << "a failed growth keeps the store";
  // A size of 0 releases the store: the pointer becomes null and the count 0, and the call still
  // answers success.
  EXPECT_EQ(core->growPhrasePairs(0), kResultSuccess);
  EXPECT_EQ(core->phrasePairs(), nullptr);
  EXPECT_EQ(core->phrasePairCount(), 0u);
}

TEST(CandidateListTest, EntryListsFillAndLoseDuplicates) {
  EXPECT_EQ(flagsForEntryKind(1), 1u);
  EXPECT_EQ(flagsForEntryKind(3), 1u);
  EXPECT_EQ(flagsForEntryKind(5), 16u);
  EXPECT_EQ(flagsForEntryKind(4), 6u);
  SuggestionListEntry entries[4];
  entries[0].text = u"a";
  entries[1].text = u"b";
  entries[1].kind = 5;
  entries[2].text = u"a";
  entries[3].text = u"A";
  uint64_t count = 4;
  // The second "a" repeats entry 0 and is removed, and the entry behind it closes the gap. "A"
  // differs in case and stays, so it moves from index 3 to 2 and the count drops from 4 to 3.
  removeDuplicateTexts(entries, &count);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(std::u16string(entries[2].text.data()), u"A");
  auto core = coreWithTables();
  uint64_t filled = 0;
  // Three entries are offered but the limit is 2, so filled reports what was written and not what
  // was available. Entry 1 has kind 5, which gives its candidate the flags 16.
  ASSERT_EQ(fillFromEntryList(entries, count, core->workingCandidates(), 2, &filled),
            kResultSuccess);
  EXPECT_EQ(filled, 2u);
  EXPECT_EQ(core->workingCandidates()[1]->word.flags, 16u);
  EXPECT_DOUBLE_EQ(core->workingCandidates()[1]->word.score, 1.0);
  dumpRankedSuggestions(core->workingCandidates(), 2, "test");
}

TEST(CandidateListTest, DictionaryIdsOfACandidate) {
  RankedSuggestion candidate;
  candidate.word.wordId = 0x02000001;
  candidate.followingWord.wordId = 0x05000001;
  uint8_t word = 2, following = 0;
  // The dictionary id is the top byte of a WordId: 0x02000001 gives 2 and 0x05000001 gives 5. Both
  // ids are passed by address because a match may write to them, and the last argument of 1 brings
  // the following word into the comparison.
  EXPECT_EQ(candidate.matchesDictionaryIds(&word, &following, 1), 1);
  EXPECT_EQ(following, 5) << "a given 0 adopts the following slot";
  following = 6;
  EXPECT_EQ(candidate.matchesDictionaryIds(&word, &following, 1), 0);
  word = 3;
  EXPECT_EQ(candidate.matchesDictionaryIds(&word, &following, 0), 0);
  candidate.word.wordId = 0x00000001;
  // A word of dictionary 0 matches although 3 was asked for, and the caller's id is overwritten
  // with 0. The following id is still 6 against 5, which does not matter while the last argument
  // is 0.
  EXPECT_EQ(candidate.matchesDictionaryIds(&word, &following, 0), 1);
  EXPECT_EQ(word, 0);
}

}  // namespace
