// Appending candidates to a request's output list with their page-cache records, the cache
// candidates ranked by the word caches, the typed-text variants and the user-word completions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "CandidateFixtures.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/corebuilders/CoreCandidateAdding.h"
#include "engine/dictionary/UserDictionaryFixtures.h"
#include "input/session/SessionRecords.h"

namespace {

using candidatetest::CoreWithLanguages;
using candidatetest::kEnglish;

// An output list that deletes its entries.
struct OwnedList {
  // The list holds plain pointers to entries made by the calls under test and is their owner here,
  // so a test must not delete an entry itself.
  ~OwnedList() {
    for (SuggestionEntry* entry : entries) delete entry;
  }
  size_t size() const { return entries.size(); }
  SuggestionEntry* front() const { return entries.front(); }
  SuggestionEntry* back() const { return entries.back(); }
  SuggestionEntryList entries;
};

std::u16string textOf(const SuggestionEntry* entry) {
  return std::u16string(entry->text.data(), entry->text.length());
}

// The strict bound keeps one unit free for the terminator. A text that is too long fails the test
// and leaves the buffer as it was, because the assertion returns before the copy.
void setText(char16_t (&buffer)[kInputBufferUnits], const std::u16string& text) {
  ASSERT_LT(text.size(), kInputBufferUnits);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
}

// Adds an owned output list to the core with languages. Candidate tables are not created by the
// base, so a test that needs them creates them first.
class CandidateAddingTest : public CoreWithLanguages {
 protected:
  // A new helper is made for each call, so what has to last from one call to the next, such as
  // pages, typed variants and their used marks, must live in the core.
  CoreCandidateAdding adding() { return CoreCandidateAdding(core_); }
  const CandidatePages& pages() { return core_.sourceState().candidatePages; }
  OwnedList list_;
};

TEST_F(CandidateAddingTest, AddCandidate) {
  const WordId cat = english_.add(u"cat");
  const std::u16string tooLong(255, u'x');
  // 121 key codes are one more than the 120 that an entry's reading accepts, so the entry made
  // from this record must have an empty reading.
  InputRecord manyKeys;
  setText(manyKeys.keyBuffer, std::u16string(121, u'k'));
  InputRecord fewKeys;
  setText(fewKeys.keyBuffer, u"ca");
  fewKeys.segments.segmentCount = 2;
  // A value wider than a byte: 0x101 is 257, and its low byte, 1, is what the entry's key count
  // must hold.
  fewKeys.segments.index[0] = 0x101;
  fewKeys.segments.index[1] = 1;
  struct Case {
    const char* name;
    std::u16string text;
    const InputRecord* input;
    uint8_t samePage;
    uint8_t untouched;
    size_t listSize;   // afterwards
    size_t pageCount;  // afterwards
    size_t lastPageSize;
  } cases[] = {
      {"a first word, a new page", u"cat", &fewKeys, 0, 0, 1, 1, 1},
      {"the same text again adds nothing", u"cat", nullptr, 1, 0, 1, 1, 1},
      {"another case is another text, on the same page", u"Cat", nullptr, 1, 0, 2, 1, 2},
      {"255 units make a page record only", tooLong, nullptr, 1, 0, 2, 1, 3},
      {"the list untouched records a duplicate", u"cat", nullptr, 1, 1, 2, 1, 4},
      {"more than 120 keys, on a new page", u"dog", &manyKeys, 0, 0, 3, 2, 1},
  };
  // The rows build on each other and cannot be reordered. The first page grows from 1 record to 4
  // while the list stops at 2 entries; then "dog", with samePage 0, opens a second page and
  // becomes the third entry.
  for (const Case& c : cases) {
    ASSERT_EQ(adding().addCandidate(c.text.c_str(), &list_.entries, c.input, 7, c.samePage,
                                    c.untouched, -1),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(list_.size(), c.listSize) << c.name;
    ASSERT_EQ(pages().size(), c.pageCount) << c.name;
    EXPECT_EQ(core_.sourceState().candidatePageCount, c.pageCount) << c.name;
    EXPECT_EQ(pages().back().size(), c.lastPageSize) << c.name;
  }
  const SuggestionEntry* first = list_.front();
  EXPECT_EQ(first->kind, 7);
  EXPECT_EQ(first->wordId, 0);
  EXPECT_EQ(first->companionId, -1);
  EXPECT_EQ(std::u16string(first->reading), u"ca");
  EXPECT_EQ(first->readingKeyCounts[0], 1) << "the low byte of each segment length";
  EXPECT_EQ(first->readingKeyCounts[1], 1);
  EXPECT_EQ(list_.back()->reading[0], 0) << "more than 120 key codes are not copied";

  // Only "cat" was added to the dictionary, so its record refers to the word by index. "Cat" was
  // not, and its record has no units and carries the text itself.
  const CandidateWithText& known = pages()[0][0];
  EXPECT_EQ(known.candidate.unitCount, 1);
  EXPECT_EQ(known.candidate.unitIds[0], wordIdIndex(cat)) << "a word of the current language";
  EXPECT_EQ(known.candidate.dictionaryId, kJapaneseDictionaryId);
  EXPECT_EQ(known.kind, 7);
  const CandidateWithText& unknown = pages()[0][1];
  EXPECT_EQ(unknown.candidate.unitCount, 0);
  EXPECT_EQ(std::u16string(unknown.text.data(), unknown.text.length()), u"Cat");

  EXPECT_EQ(adding().addCandidate(u"", &list_.entries, nullptr, 1, 1, 0, -1), kResultSuccess);
  // An id other than -1 still makes a list entry, which carries that id as its companion; only the
  // page record is left out.
  EXPECT_EQ(adding().addCandidate(u"pig", &list_.entries, nullptr, 1, 1, 0, 4), kResultSuccess);
  EXPECT_EQ(list_.back()->companionId, 4);
  EXPECT_EQ(pages().size(), 2u) << "an empty text and an id other than -1 make no record";
  EXPECT_EQ(pages().back().size(), 1u);
  EXPECT_EQ(adding().addCandidate(nullptr, &list_.entries, nullptr, 1, 1, 0, -1),
            kResultMissingObject);
  EXPECT_EQ(adding().addCandidate(u"x", nullptr, nullptr, 1, 1, 0, -1), kResultMissingObject);
}

TEST_F(CandidateAddingTest, AnEntryThatCannotBeMadeLeavesTheListAsItWas) {
  ASSERT_EQ(adding().addCandidate(u"cat", &list_.entries, nullptr, 1, 0, 0, -1), kResultSuccess);
  {
    // The counter is confined to this block, so the checks after it look at what the failed call
    // left behind: the one entry and one record made for "cat".
    coretest::AllocationCounter refuseFirst(1);
    EXPECT_EQ(adding().addCandidate(u"dog", &list_.entries, nullptr, 1, 1, 0, -1),
              kResultOutOfMemory);
  }
  EXPECT_EQ(list_.size(), 1u);
  EXPECT_EQ(pages().back().size(), 1u) << "no page record either";
}

TEST_F(CandidateAddingTest, CacheCandidatesAreCappedAndSkipTheExcludedWord) {
  ASSERT_EQ(core_.createCandidateTables(), kResultSuccess);
  // 120 rows exceed the largest capacity tried, 100, so the counts below come from the capacity
  // and the request's limit and not from the size of the table.
  ASSERT_EQ(core_.resizeCandidateTables(120), kResultSuccess);
  ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
  std::vector<WordId> words;
  // The counts fall from 1000 to 891 in the order of adding, so words[0] must rank first with a
  // score of 1000, and words[3], with 997, is among the best ten.
  for (int i = 0; i < 110; ++i) {
    words.push_back(user_.add(u"w" + std::u16string(1, static_cast<char16_t>(u'A' + i))));
    manager_.count(&user_, words.back(), 1000 - i);
  }
  struct Case {
    const char* name;
    uint16_t capacity;
    WordId excluded;
    uint16_t count;
  } cases[] = {
      {"the request's limit of 60 below a capacity of 100", 100, 0, 60},
      {"a capacity of 10", 10, 0, 10},
      {"the excluded word among them", 10, words[3], 9},
  };
  for (const Case& c : cases) {
    CacheCollection collection;
    collection.bestWords = 1;
    collection.capacity = c.capacity;
    collection.dictionaryId = kEnglish;
    collection.excluded = c.excluded;
    uint16_t count = 0;
    ASSERT_EQ(adding().collectCacheCandidates(collection, &count), kResultSuccess) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    const NextWordPrediction* table = core_.nextWordTable();
    EXPECT_EQ(table[0].wordId, words[0]) << c.name;
    EXPECT_EQ(table[0].score, 1000.0) << c.name;
    // For the rows with no excluded word this compares with 0, and so checks that no counted row
    // has an empty id.
    for (uint16_t i = 0; i < count; ++i) EXPECT_NE(table[i].wordId, c.excluded) << c.name;
  }
}

TEST_F(CandidateAddingTest, TypedVariants) {
  InputRecord input;
  // The capital of the sharp s is "SS", two units, so variant 1 keeps the letter as typed. It has
  // no full-width form either, which is why variant 3 widens only a and b.
  setText(input.mappedReading, u"\u00dfab");
  ASSERT_EQ(adding().prepareTypedVariants(&input), kResultSuccess);
  // Taken once and read after later calls, so this relies on prepareTypedVariants rewriting the
  // same table in place.
  const TypedVariant* variants = core_.sourceState().typedVariants;
  EXPECT_EQ(std::u16string(variants[0].text), u"\u00dfab");
  EXPECT_EQ(std::u16string(variants[1].text), u"\u00dfab") << "a two-unit capital is not used";
  EXPECT_EQ(std::u16string(variants[3].text), u"\u00df\uff41\uff42");
  EXPECT_EQ(variants[4].text[0], u'\u00df') << "nor in the width-toggled variant";

  // With "ab" the order of the slots shows: as typed, first letter capital, all capitals, then the
  // same three in full width.
  setText(input.mappedReading, u"ab");
  ASSERT_EQ(adding().prepareTypedVariants(&input), kResultSuccess);
  EXPECT_EQ(std::u16string(variants[1].text), u"Ab");
  EXPECT_EQ(std::u16string(variants[2].text), u"AB");
  EXPECT_EQ(std::u16string(variants[3].text), u"\uff41\uff42");
  EXPECT_EQ(std::u16string(variants[4].text), u"\uff21\uff42");
  EXPECT_EQ(std::u16string(variants[5].text), u"\uff21\uff22");

  // A reading of 50 units is not an error: the call succeeds, and the variants of "ab" from the
  // call before remain.
  setText(input.mappedReading, std::u16string(50, u'z'));
  ASSERT_EQ(adding().prepareTypedVariants(&input), kResultSuccess);
  EXPECT_EQ(std::u16string(variants[0].text), u"ab") << "50 units keep the table";

  // Slots 0 and 1 are now used, so the search from 0 passes over them, returns slot 2 and writes 2
  // back to index. The mark for 9, past the last variant, has no effect on this.
  adding().markTypedVariantUsed(0);
  adding().markTypedVariantUsed(1);
  adding().markTypedVariantUsed(9);
  int index = 0;
  EXPECT_EQ(std::u16string(adding().nextTypedVariant(&index)), u"AB");
  EXPECT_EQ(index, 2);
  // Starting past the last slot gives null, which is how a caller stepping through the variants
  // knows to stop.
  index = 6;
  EXPECT_EQ(adding().nextTypedVariant(&index), nullptr);
  EXPECT_EQ(adding().prepareTypedVariants(nullptr), kResultMissingObject);
}

TEST_F(CandidateAddingTest, FillCandidateText) {
  const WordId cat = english_.add(u"cat");
  ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
  RankedSuggestion candidate;
  // Only the id is set; the text and its length must both come from the dictionary that holds the
  // word. The null first argument is accepted, unlike a null candidate.
  candidate.word.wordId = cat;
  ASSERT_EQ(adding().fillCandidateText(nullptr, &candidate), kResultSuccess);
  EXPECT_EQ(std::u16string(candidate.word.text.data(), candidate.word.text.length()), u"cat");
  EXPECT_EQ(candidate.word.textLength, 3u);
  candidate.word.wordId = makeWordId(9, kEnglish);
  EXPECT_NE(adding().fillCandidateText(nullptr, &candidate), kResultSuccess) << "a word nowhere";
  EXPECT_EQ(adding().fillCandidateText(nullptr, nullptr), kResultMissingObject);
}

// User-word completions over a real user dictionary.
class UserCompletionTest : public testing::Test {
 protected:
  // Uses EXPECT_EQ because the fatal ASSERT macros return from the function and so cannot be used
  // in a constructor.
  UserCompletionTest() {
    user_ = files_.open();
    EXPECT_EQ(core_.attachUserDictionary(user_.get()), kResultSuccess);
  }
  // Declared in order of dependence: the core goes first on destruction, then the dictionary, then
  // the files it was opened from.
  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  CoreCandidateAdding adding() { return CoreCandidateAdding(core_); }
  PredictionCore core_;
  OwnedList list_;
};

TEST_F(UserCompletionTest, CompletionsComeInPortionsUntilExhausted) {
  // Five words begin with the typed "ka"; "zzz" does not and must be missing from the final list.
  for (const char16_t* word : {u"kaa", u"kab", u"kac", u"kad", u"kae", u"zzz"}) {
    WordId id = 0;
    ASSERT_EQ(user_->addWordText(word, &id, 1), kResultSuccess);
  }
  InputRecord input;
  setText(input.keyBuffer, u"ka");
  uint64_t added = 0;
  // At most 3 words are asked for. Getting all 3 leaves the exhausted flag clear, since more may
  // follow.
  ASSERT_EQ(adding().addUserWordCompletions(&list_.entries, &input, &added, 3, 0), kResultSuccess);
  EXPECT_EQ(added, 3u);
  EXPECT_EQ(list_.size(), 3u);
  EXPECT_EQ(core_.sourceState().requestFlags & kRequestUserWordsExhausted, 0u);
  ASSERT_EQ(core_.sourceState().candidatePages.size(), 1u);
  EXPECT_EQ(core_.sourceState().candidatePages[0].size(), 3u);
  EXPECT_EQ(wordIdSlotByte(static_cast<WordId>(list_.front()->wordId)), kDictionaryUser);
  EXPECT_EQ(list_.front()->kind, 1);

  // The same arguments again must continue where the first portion ended. Only 2 of the 3 words
  // asked for are left, and the flag is set.
  ASSERT_EQ(adding().addUserWordCompletions(&list_.entries, &input, &added, 3, 0), kResultSuccess);
  EXPECT_EQ(added, 2u) << "the other two";
  EXPECT_EQ(core_.sourceState().requestFlags & kRequestUserWordsExhausted,
            kRequestUserWordsExhausted);
  std::vector<std::u16string> texts;
  for (const SuggestionEntry* entry : list_.entries) texts.push_back(textOf(entry));
  // Sorting makes the check independent of the order within the portions, while comparing the
  // whole list still catches a word delivered twice.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"kaa", u"kab", u"kac", u"kad", u"kae"}));

  // This core has no user dictionary, so the call fails. With a null list as well, the missing
  // list is what gets reported.
  PredictionCore bare;
  EXPECT_EQ(CoreCandidateAdding(bare).addUserWordCompletions(&list_.entries, &input, &added, 3, 0),
            kResultOutOfMemory);
  EXPECT_EQ(CoreCandidateAdding(bare).addUserWordCompletions(nullptr, &input, &added, 3, 0),
            kResultMissingObject);
}

}  // namespace
