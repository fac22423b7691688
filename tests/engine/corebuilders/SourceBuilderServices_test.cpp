// The builder services over the prediction core's own sources: completions in a secondary
// dictionary while Japanese is typed, and the following-word queries, over an English dictionary
// of the project's writer, a user dictionary and the user's context caches in the real manager.
#include "engine/corebuilders/SourceBuilderServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../candidates/CandidateFixtures.h"
#include "engine/dictionary/DictionaryFixtures.h"
#include "input/LocaleRegistry.h"

namespace {

using candidatetest::kEnglish;

constexpr uint8_t kJapanese = kJapaneseDictionaryId;

// Every test starts from a core with a Japanese and an English module and services_ as its
// builders. Of the four word ids that SetUp fetches, kyoto_ and kyiv_ come from the English
// dictionary, while kyrie_ and sushi_ come from word(), so the tests can mix words of both origins
// in one query.
class SourceBuilderServicesTest : public candidatetest::CoreWithUserContext {
 protected:
  void SetUp() override {
    dictionarytest::Source source;
    source.header = dictionarytest::header(kEnglish);
    // Only kyiv and kyoto begin with the "ky" that the tests type. Kettle and tokyo must stay out
    // of those completions.
    for (const char16_t* text : {u"kettle", u"kyiv", u"kyoto", u"tokyo"})
      source.words.push_back({text, 0});
    english_ = dictionaryFiles_.load(dictionarytest::buildImage(source).bytes);
    ASSERT_EQ(manager_->addDictionary(english_.get()), kResultSuccess);
    ASSERT_EQ(manager_->addDictionary(&japanese_), kResultSuccess);
    DictionaryBase* dictionaries[] = {&japanese_, english_.get()};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 2), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 2, 1), kResultSuccess);
    ASSERT_EQ(core_.attachLocaleRegistry(&registry_), kResultSuccess);
    core_.setCandidateBuilders(&services_);
    kyoto_ = englishWord(u"kyoto");
    kyiv_ = englishWord(u"kyiv");
    kyrie_ = word(u"kyrie");
    sushi_ = word(u"sushi");
  }
  // services_ is a member of this class and is destroyed before the inherited core_, so the core
  // has to let go of it first.
  void TearDown() override { core_.setCandidateBuilders(nullptr); }
  // A missing word is reported but does not stop the test, because a fatal assertion cannot be
  // used in a function that returns a value. The caller then goes on with id 0.
  WordId englishWord(const char16_t* text) {
    WordId id = 0;
    EXPECT_EQ(english_->findWord(text, &id), kResultSuccess) << "no English word";
    return id;
  }
  // The completions for the typed text after the chain of words (oldest first, may be empty).
  std::vector<std::u16string> complete(const std::vector<std::u16string>& before,
                                       const std::u16string& typed, uint64_t capacity) {
    // With {"sushi"} before "ky" the chain becomes word "sushi", space, word "ky". With no words
    // before, it is the typed word alone.
    std::vector<std::pair<uint8_t, std::u16string>> tokens;
    for (const std::u16string& text : before) {
      tokens.emplace_back(kTokenWord, text);
      tokens.emplace_back(kTokenSpace, u" ");
    }
    tokens.emplace_back(kTokenWord, typed);
    candidatetest::TokenChain chain(tokens);
    SuggestionOutputList output(capacity);
    EXPECT_EQ(core_.completeInSecondaryDictionary(
                  typed.c_str(), static_cast<uint16_t>(typed.size()), chain.last(), &output),
              kResultSuccess);
    std::vector<std::u16string> texts;
    for (const SuggestionEntry* entry : output.entries) {
      EXPECT_EQ(entry->flags & 0x01u, 0x01u);
      // Copies each text up to its terminating null, so the result does not depend on output,
      // which ends with this function.
      texts.emplace_back(entry->text.data());
    }
    return texts;
  }

  uint8_t ids_[2] = {kJapanese, kEnglish};
  dictionarytest::DictionaryFiles dictionaryFiles_;
  std::unique_ptr<CompressedDictionary> english_;
  test::MemoryLanguageDictionary japanese_{kJapanese};
  LocaleRegistry registry_;
  SourceBuilderServices services_;
  WordId kyoto_ = 0;
  WordId kyiv_ = 0;
  WordId kyrie_ = 0;
  WordId sushi_ = 0;
};

TEST_F(SourceBuilderServicesTest, SecondaryCompletionsComeFromTheDictionaries) {
  std::vector<std::u16string> alone = complete({}, u"ky", 5);
  ASSERT_EQ(alone.size(), 3u) << "two English completions and the user's";
  // Sorts only the two leading entries: the order of the English words is left open, while kyrie
  // must already stand third.
  std::sort(alone.begin(), alone.begin() + 2);
  EXPECT_EQ(alone, (std::vector<std::u16string>{u"kyiv", u"kyoto", u"kyrie"}));

  // The word the caches know after "sushi" comes first; the others follow once each.
  pair(sushi_, kyoto_, 1000);
  // The pair counts set the order: kyoto with 1000, kyrie with 10, then kyiv, which has no pair.
  // Kyrie thus overtakes kyiv, which it followed when there was no context.
  pair(sushi_, kyrie_, 10);
  std::vector<std::u16string> after = complete({u"sushi"}, u"ky", 5);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], u"kyoto");
  EXPECT_EQ(after[1], u"kyrie");
  EXPECT_EQ(after[2], u"kyiv");

  // With room for one entry the strongest pair must be the one that stays, so the limit may not
  // cut the list before it is ranked.
  EXPECT_EQ(complete({u"sushi"}, u"ky", 1), std::vector<std::u16string>{u"kyoto"});
  // Finding nothing is no error: complete() expects success here too, with an empty list.
  EXPECT_TRUE(complete({}, u"zz", 5).empty());
}

TEST_F(SourceBuilderServicesTest, FollowingWordsAndTheirClassesComeFromTheCaches) {
  pair(sushi_, kyoto_, 1000);
  pair(sushi_, kyiv_, 500);
  NextWordQuery query;
  query.previous = sushi_;
  query.capacity = 8;
  // The call below gets a bare pointer, so the vector must have as many entries as the capacity
  // stated in the query.
  std::vector<NextWordPrediction> entries(query.capacity);
  uint16_t count = 0;
  ASSERT_EQ(core_.predictFollowingWords(query, &count, nullptr, entries.data(), 1), kResultSuccess);
  ASSERT_EQ(count, 2u);
  // The order is by id whatever the counts 1000 and 500 say. The same array, with count as its
  // length, is what the classification below looks at.
  EXPECT_TRUE(entries[0].wordId < entries[1].wordId) << "sorted by WordId";

  const WordId kettle = englishWord(u"kettle");
  const WordId tempura = word(u"tempura");
  const WordId miso = word(u"miso");
  // Against the limits 5 and 1 passed below, 9 gives class 2, 3 gives class 3 and 1 gives class 4.
  // The last count lies on the lower limit itself, so that limit is inclusive.
  ASSERT_EQ(manager_->learnWord(tempura, 9, 1), kResultSuccess);
  ASSERT_EQ(manager_->learnWord(kyrie_, 3, 1), kResultSuccess);
  ASSERT_EQ(manager_->learnWord(miso, 1, 1), kResultSuccess);
  // Frequent from 5 counts on, rare at 1 or below.
  struct Case {
    const char* name;
    WordId word;
    WordId ngramKey;  // the word before it
    EngineResult result;
    // The number alone does not tell the ground for it: 2 stands for kyoto after sushi and for
    // tempura by its count, 3 for kettle after sushi and for kyrie by its count.
    uint32_t wordClass;
  } cases[] = {
      {"predicted", kyoto_, 0, 1, 1},
      {"predicted, with its previous word", kyoto_, sushi_, 1, 2},
      {"not predicted, with its previous word", kettle, sushi_, 1, 3},
      {"frequent", tempura, 0, 1, 2},
      {"ordinary", kyrie_, 0, 1, 3},
      {"rare", miso, 0, 1, 4},
      {"never counted", kettle, 0, 3, 0},
  };
  for (const Case& c : cases) {
    WordFrequencyRecord record;
    record.wordId = c.word;
    record.ngramKey = c.ngramKey;
    // Reset for each case, so no class carries over from the row before. The 0 expected for the
    // uncounted kettle holds whether the call writes 0 or leaves the value alone.
    uint32_t wordClass = 0;
    EXPECT_EQ(core_.classifyWordFrequency(entries.data(), count, &record, u"x", kEnglish, 5, 1,
                                          &wordClass),
              c.result)
        << c.name;
    EXPECT_EQ(wordClass, c.wordClass) << c.name;
  }
}

TEST_F(SourceBuilderServicesTest, WordTextsComeFromTheDictionaries) {
  struct Case {
    WordId word;
    bool found;
    std::u16string text;
  } cases[] = {{kyoto_, true, u"kyoto"}, {kyrie_, true, u"kyrie"}, {makeWordId(1, 9), false, u""}};
  for (const Case& c : cases) {
    SuggestionWord word;
    word.wordId = c.word;
    // Compares only success with failure, so the id that no dictionary holds may fail with any
    // other result code.
    EXPECT_EQ(services_.fillCandidateText(core_, &word) == kResultSuccess, c.found) << c.word;
    // The text pointer may be null when nothing was filled in, and a string must not be built from
    // null, so an empty literal takes its place.
    EXPECT_EQ(std::u16string(word.text.data() != nullptr ? word.text.data() : u""), c.text);
    EXPECT_EQ(word.textLength, c.text.size());
  }
}

// The cache words of a typed text are the listed completions with the caches' counts, best first;
// without a list there are none. The words lifted after a context are its predictions, best first.
TEST_F(SourceBuilderServicesTest, CacheWordsAndPredictedWordsComeFromTheCaches) {
  ASSERT_EQ(manager_->learnWord(sushi_, 3, 1), kResultSuccess);
  ASSERT_EQ(manager_->learnWord(kyrie_, 9, 1), kResultSuccess);
  RangeLists ranges;
  std::vector<uint32_t> listed = {kyrie_, sushi_};
  // The ids go in by ascending id, which says nothing about their counts. The order checked below,
  // kyrie with 9 before sushi with 3, has to come from the caches.
  std::sort(listed.begin(), listed.end());
  ContextFilter filter;
  filter.rangeLists = &ranges;
  // The filter only points at the vector's storage, so listed must neither grow nor go away while
  // args is in use.
  filter.userIds = listed.data();
  filter.userIdCount = listed.size();
  CacheCollectionArgs args;
  args.context = &filter;
  CacheCandidate table[8] = {};
  uint64_t count = 0;
  ASSERT_EQ(
      services_.collectCacheCandidates(core_, args, kEnglish, kCollectCacheWords, table, 8, &count),
      kResultSuccess);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(table[0].wordId, kyrie_);
  EXPECT_EQ(table[1].wordId, sushi_);
  EXPECT_GT(table[0].count, table[1].count);
  ASSERT_EQ(
      services_.collectCacheCandidates(core_, args, kEnglish, kCollectCacheWords, table, 1, &count),
      kResultSuccess);
  EXPECT_EQ(count, 1u) << "never more than the table's room";
  // count still holds 1 from the call before, so the 0 expected next shows that the function sets
  // it even when it has nothing to deliver.
  ASSERT_EQ(services_.collectCacheCandidates(core_, CacheCollectionArgs{}, kEnglish,
                                             kCollectCacheWords, table, 8, &count),
            kResultSuccess);
  EXPECT_EQ(count, 0u) << "nothing listed, nothing ranked";

  pair(sushi_, kyoto_, 1000);
  pair(sushi_, kyiv_, 500);
  // The table is reused without clearing, so only its first count entries belong to this call.
  // They are ranked by pair count, 1000 before 500, and not by id as in predictFollowingWords.
  ASSERT_EQ(services_.collectNextWordsIntoCacheTable(core_, sushi_, 0, table, 8, &count),
            kResultSuccess);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(table[0].wordId, kyoto_);
  EXPECT_EQ(table[1].wordId, kyiv_);
  ASSERT_EQ(services_.collectNextWordsIntoCacheTable(core_, sushi_, 0, table, 1, &count),
            kResultSuccess);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(table[0].wordId, kyoto_);
}

}  // namespace
