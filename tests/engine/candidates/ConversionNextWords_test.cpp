/*
 * Checks which words the core proposes after a context word, and what it leaves behind for later
 * pages. The fixture fills small in-memory dictionaries, sets the core's languages and teaches the
 * caches two followers of the context word plus one frequent word. A test usually describes its
 * request in a NextWordCollection, runs it and reads the core's working candidates, the recorded
 * pages and the counter of pending predictions. Languages must be set before a request runs, and a
 * request holds a raw pointer into the core, so it has to be rebuilt or refreshed when the
 * candidate tables are resized.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "engine/corebuilders/CoreConversionContextPredictions.h"
#include "engine/corebuilders/CoreConversionPages.h"
#include "engine/corebuilders/SourceBuilderServices.h"
#include "engine/corebuilders/SuggestionBuilders.h"

namespace conversiontest::conversionnextwordstest {
namespace {

constexpr uint8_t kEnglish = 2;
// Entry indices of the words in every language dictionary of the fixture (entry 1 is "w"); the
// second prediction is two characters long.
constexpr uint32_t kContextWord = 2, kFirst = 3, kSecond = 4, kCached = 5;

// Adds an English dictionary to the Chinese and Japanese ones of the base fixture, so that CJK and
// other languages can be compared on the same entry indices.
class ConversionNextWordsTest : public ConversionCore {
 protected:
  CoreConversionPages conversionPages() { return CoreConversionPages(core_); }
  CoreConversionContextPredictions contextPredictions() {
    return CoreConversionContextPredictions(core_);
  }
  void SetUp() override {
    ConversionCore::SetUp();
    // The order of adding fixes the entry indices: the base set-up has already added entry 1, so
    // these four words become entries 2 to 5, matching the constants above.
    for (test::MemoryLanguageDictionary* dictionary : {&chinese_, &japanese_}) {
      for (const char16_t* word : {u"我", u"們", u"的人", u"人"}) dictionary->add(word);
    }
    // Single letters are no predictions in English.
    for (const char16_t* word : {u"w", u"the", u"cat", u"sat", u"mat"}) english_.add(word);
    // The English dictionary belongs to this class, so its word and pair caches are opened here;
    // counting English words in learn() relies on them.
    openCache(&english_, kContextKindWords);
    openCache(&english_, kContextKindPairs);
    core_.setCandidateBuilders(&services_);
  }
  void TearDown() override {
    // The core must let go of services_ first, because members of this class are destroyed before
    // the inherited core.
    core_.setCandidateBuilders(nullptr);
    ConversionCore::TearDown();
  }
  // The core's languages, the first being the current one.
  void languages(std::vector<uint8_t> ids) {
    // Kept in the fixture rather than in the parameter, so the array whose address goes to the
    // core below stays alive after this helper returns.
    ids_ = ids;
    std::vector<DictionaryBase*> dictionaries;
    for (uint8_t id : ids_) {
      // Any id other than Chinese or Japanese selects the English dictionary. The casts give the
      // branches of the conditional a common pointer type.
      dictionaries.push_back(id == kChinese    ? static_cast<DictionaryBase*>(&chinese_)
                             : id == kJapanese ? static_cast<DictionaryBase*>(&japanese_)
                                               : &english_);
    }
    // A failed ASSERT leaves only this helper, not the test that called it; it also requires the
    // helper to return void.
    ASSERT_EQ(core_.setLanguageModules(dictionaries.data(), ids_.data(),
                                       static_cast<uint16_t>(ids_.size())),
              kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_.data(), static_cast<uint16_t>(ids_.size()), 0),
              kResultSuccess);
    manager_->setCurrentLanguageId(ids_[0]);
  }
  // Two predictions after the context word (kFirst counted more often) and one cached word.
  void learn(uint8_t id) {
    // The pair counts 2 and 1 fix the order of the two predictions. The cached word gets no pair
    // with the context word, so it can appear only as a cache word.
    pair(kContextWord, kFirst, 2, id);
    pair(kContextWord, kSecond, 1, id);
    count(kCached, 40, id);
  }
  NextWordCollection collection(const WordId* context, uint16_t* count, uint8_t id) {
    NextWordCollection c;
    c.candidates = core_.workingCandidates();
    c.contextWords = context;
    // A null context stands for no context; otherwise exactly one word is passed, whatever the
    // array holds.
    c.contextCount = context != nullptr ? 1 : 0;
    c.capacity = core_.candidateCapacity();
    // Five is more than the three words learn() provides, so tests that care about the limit set
    // their own value.
    c.wanted = 5;
    c.dictionaryId = id;
    c.count = count;
    return c;
  }
  // Reads the core's current working array, not the pointer stored in a request, so it also holds
  // after a resize.
  std::vector<std::u16string> delivered(uint16_t count) {
    std::vector<std::u16string> out;
    for (uint16_t i = 0; i < count; ++i) out.push_back(textOf(core_.workingCandidates()[i]));
    return out;
  }
  const CandidatePages& pages() { return core_.sourceState().candidatePages; }
  // Chinese alone, learned, and the collection after its context word.
  NextWordCollection afterChineseWord(uint16_t* count) {
    languages({kChinese});
    learn(kChinese);
    return collection(chineseContext_, count, kChinese);
  }

  SourceBuilderServices services_;
  test::MemoryLanguageDictionary english_{kEnglish};
  std::vector<uint8_t> ids_;
  const WordId chineseContext_[1] = {makeWordId(kContextWord, kChinese)};
};

TEST_F(ConversionNextWordsTest, PredictionsThenCachedWordsRecordedAsANewPage) {
  core_.conversionState().pendingPredictions = 5;
  uint16_t count = 0;
  NextWordCollection c = afterChineseWord(&count);
  // Two predictions exist, so a request for three leaves exactly one place for the cache.
  c.wanted = 3;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(c), kResultSuccess);

  ASSERT_EQ(delivered(count), (std::vector<std::u16string>{u"們", u"的人", u"人"}))
      << "predictions by probability, then the cache's best word";
  RankedSuggestion** r = core_.workingCandidates();
  EXPECT_EQ(r[0]->word.valueB, 1u) << "a prediction is marked as one";
  EXPECT_EQ(r[1]->word.valueB, 1u);
  EXPECT_EQ(r[2]->word.valueB, 0u);
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_EQ(core_.sourceState().candidatePageCount, 1u);
  // For a CJK word the record keeps the bare entry index in its first unit and the language
  // separately in dictionaryId. The English test below shows the other layout.
  const std::vector<uint32_t> entries = {kFirst, kSecond, kCached};
  for (size_t i = 0; i < entries.size(); ++i) {
    const CandidateWithText& record = pages()[0][i];
    EXPECT_EQ(record.candidate.unitIds[0], entries[i]) << i;
    EXPECT_EQ(record.candidate.unitCount, 1) << i;
    EXPECT_EQ(record.candidate.dictionaryId, kChinese) << i;
    EXPECT_EQ(record.kind, 0) << i;
  }
  // Three words were delivered and two of them were predictions, so the counter drops by 3 - 2 =
  // 1, from 5 to 4.
  EXPECT_EQ(core_.conversionState().pendingPredictions, 4)
      << "one delivered beyond the predictions";
}

TEST_F(ConversionNextWordsTest, ContextOfAnotherLanguagePredictsNothing) {
  languages({kChinese, kJapanese});
  learn(kChinese);
  // The Japanese pair really is counted, so the missing prediction comes from the language of the
  // context and not from a lack of data.
  pair(kContextWord, kFirst, 2, kJapanese);
  const WordId context[] = {makeWordId(kContextWord, kJapanese)};
  uint16_t count = 0;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(collection(context, &count, kJapanese)),
            kResultSuccess);
  // All five wanted places are filled from the cache even though no prediction was found.
  ASSERT_EQ(count, 5);
  EXPECT_EQ(delivered(count)[0], u"人") << "the current language's best cached word first";
  for (uint16_t i = 0; i < count; ++i) {
    EXPECT_EQ(core_.workingCandidates()[i]->word.valueB, 0u) << "no prediction: " << i;
    EXPECT_EQ(pages()[0][i].candidate.dictionaryId, kChinese) << i;
  }
}

// The kana builder never tells the manager its language, as the suggestion pass of alphabetic
// input does: the Japanese pairs must follow the word before all the same.
TEST_F(ConversionNextWordsTest, JapaneseNextWordsFollowTheWordBeforeWhateverTheManagerWasTold) {
  languages({kJapanese});
  learn(kJapanese);
  // Overwrites the id that languages() has just given the manager, so the lookup can succeed only
  // by using the language of the request.
  manager_->setCurrentLanguageId(0);
  const WordId context[] = {makeWordId(kContextWord, kJapanese)};
  uint16_t count = 0;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(collection(context, &count, kJapanese)),
            kResultSuccess);
  // Guards the next check, which reads the first two working candidates whatever the count is.
  ASSERT_GE(count, 2);
  EXPECT_EQ(delivered(2), (std::vector<std::u16string>{u"們", u"的人"}))
      << "the pairs of the word before, not the cache's best words";
  EXPECT_EQ(core_.workingCandidates()[0]->word.valueB, 1u) << "a prediction is marked as one";
}

// Japanese and Chinese share no words: after a word of one with few followers, the other's caches
// do not fill the page.
TEST_F(ConversionNextWordsTest, TheOtherCjkLanguagesCachesNeverFillThePage) {
  for (const uint8_t id : {kJapanese, kChinese}) {
    const uint8_t other = id == kJapanese ? kChinese : kJapanese;
    languages({id, other});
    learn(id);
    // Both languages are taught the same words, so the other one has candidates ready that would
    // show up if its cache were used.
    learn(other);
    const WordId context[] = {makeWordId(kContextWord, id)};
    uint16_t count = 0;
    NextWordCollection c = collection(context, &count, id);
    // Naming the slot restricts the request to this language; the tests above leave the field at
    // its default.
    c.dictionarySlot = id;
    ASSERT_EQ(contextPredictions().addNextWordCandidates(c), kResultSuccess) << int(id);
    // Five words were wanted and two arrive. Even the language's own cached word, entry 5, does
    // not top the page up here.
    EXPECT_EQ(delivered(count), (std::vector<std::u16string>{u"們", u"的人"})) << int(id);
    for (uint16_t i = 0; i < count; ++i) {
      // Both rounds run on the same core, so the last page is the one this round recorded.
      EXPECT_EQ(pages().back()[i].candidate.dictionaryId, id) << int(id) << " " << i;
    }
  }
}

TEST_F(ConversionNextWordsTest, WithoutCacheCandidatesPendingDropsByTheCountedSingleWords) {
  uint16_t count = 0;
  const NextWordCollection c = afterChineseWord(&count);
  // With this option the cached word that ended the first test's result is no longer delivered,
  // which leaves the two predictions.
  ASSERT_EQ(core_.setInputTypeOption(1), kResultSuccess);
  core_.conversionState().pendingPredictions = 5;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(c), kResultSuccess);
  EXPECT_EQ(delivered(count), (std::vector<std::u16string>{u"們", u"的人"}));
  // Two words are delivered but the counter falls by one, so the drop does not simply follow the
  // number delivered.
  EXPECT_EQ(core_.conversionState().pendingPredictions, 5 - 1)
      << "only the single character the cache holds counts";
}

TEST_F(ConversionNextWordsTest, NonCjkWordsAreSplitAndReplayedToTheSameWordId) {
  languages({kEnglish});
  learn(kEnglish);
  const WordId context[] = {makeWordId(kContextWord, kEnglish)};
  uint16_t count = 0;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(collection(context, &count, kEnglish)),
            kResultSuccess);
  ASSERT_EQ(count, 2) << "no cache candidates of a language that is not CJK in Pinyin input";
  const WordId first = makeWordId(kFirst, kEnglish);
  const CandidateWithText& record = pages()[0][0];
  // The full word id is cut into two 16-bit halves, low half first. The unit count stays 1 because
  // the two halves describe a single word.
  EXPECT_EQ(record.candidate.unitIds[0], first & 0xFFFF);
  EXPECT_EQ(record.candidate.unitIds[1], first >> 16);
  EXPECT_EQ(record.candidate.unitCount, 1);
  EXPECT_EQ(record.candidate.dictionaryId, kEnglish);

  SuggestionEntryList output;
  uint16_t replayed = 0;
  // Feeds the recorded page back in, which has to join the halves again. Comparing with the id
  // built by makeWordId proves that the round trip loses nothing.
  ASSERT_EQ(conversionPages().emitCachedCandidates(nullptr, &pages()[0], core_.workingCandidates(),
                                                   kEnglish, &replayed, &output, 1, 10),
            kResultSuccess);
  ASSERT_EQ(output.size(), 2u);
  EXPECT_EQ(static_cast<WordId>(output.front()->wordId), first);
  // The list holds plain pointers to entries, which this test has to delete itself.
  for (SuggestionEntry* entry : output) delete entry;
}

TEST_F(ConversionNextWordsTest, RecordsIntoAnExistingPage) {
  uint16_t count = 0;
  NextWordCollection c = afterChineseWord(&count);
  CandidateWithText earlier;
  earlier.init();
  core_.sourceState().candidatePages.push_back({earlier});
  // Pushing into the vector does not touch the separate page counter, so the test keeps the two in
  // step by hand.
  core_.sourceState().candidatePageCount = 1;
  c.recordIntoPage = 1;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(c), kResultSuccess);
  EXPECT_EQ(pages().size(), 1u);
  // One record was there before, and the delivered words are appended behind it rather than
  // replacing it.
  EXPECT_EQ(pages()[0].size(), 1u + count);
  EXPECT_EQ(core_.sourceState().candidatePageCount, 1u);

  c.pageIndex = 3;  // no such page: the records make a new one
  count = 0;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(c), kResultSuccess);
  // The new page becomes the second one; the vector is not padded up to index 3.
  EXPECT_EQ(pages().size(), 2u);
}

TEST_F(ConversionNextWordsTest, NeverAddressesPastTheWorkingArray) {
  uint16_t count = 0;
  NextWordCollection c = afterChineseWord(&count);
  ASSERT_EQ(core_.resizeCandidateTables(2), kResultSuccess);
  // The request was built before the resize, so its pointer and capacity describe the old tables
  // and must be read again.
  c.candidates = core_.workingCandidates();
  c.capacity = core_.candidateCapacity();
  c.wanted = 10;
  ASSERT_EQ(contextPredictions().addNextWordCandidates(c), kResultSuccess);
  // Ten words are wanted and three could be found, so it is the capacity of two that stops the
  // collection.
  EXPECT_EQ(count, 2);
}

// The Chinese builder's top-up reaches the core through the engine's builder set: what it asks
// (context, wanted count, page) arrives, and the words land in the working candidates.
TEST_F(ConversionNextWordsTest, EngineBuildersFillTheTopUpThroughTheCore) {
  SuggestionBuilders builders;
  // Replaces the services installed by SetUp, so the call runs through the engine's own set of
  // builders.
  core_.setCandidateBuilders(&builders);
  languages({kChinese});
  learn(kChinese);
  CandidateWithText earlier;
  earlier.init();
  core_.sourceState().candidatePages.push_back({earlier});
  core_.sourceState().candidatePageCount = 1;
  // This request has no field set for the target array: the words go to the core's working
  // candidates and the count comes back through a separate argument.
  NextWordFill fill;
  fill.context = chineseContext_;
  fill.contextCount = 1;
  fill.capacity = core_.candidateCapacity();
  fill.wanted = 2;
  fill.dictionaryId = kChinese;
  fill.continuation = 1;
  // Starts at a value other than zero to show that the count is overwritten: two words give 2, not
  // 9.
  uint16_t count = 7;
  ASSERT_EQ(builders.addNextWordCandidates(core_, fill, &count), kResultSuccess);
  EXPECT_EQ(delivered(count), (std::vector<std::u16string>{u"們", u"的人"}));
  ASSERT_EQ(pages().size(), 1u) << "the records join the recorded page";
  EXPECT_EQ(pages()[0].size(), 1u + count);

  fill.wanted = 3;
  // Without continuation the second call records a page of its own at index 1 instead of growing
  // page 0.
  fill.continuation = 0;
  fill.pageIndex = 1;
  ASSERT_EQ(builders.addNextWordCandidates(core_, fill, &count), kResultSuccess);
  EXPECT_EQ(delivered(count), (std::vector<std::u16string>{u"們", u"的人", u"人"}))
      << "the slot's cached word tops the predictions up";
  EXPECT_EQ(pages().size(), 2u);
}

}  // namespace
}  // namespace conversiontest::conversionnextwordstest
