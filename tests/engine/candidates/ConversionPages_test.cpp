/*
 * Checks how converted candidates move from a candidate list into the working entries and from
 * there into recorded pages. Candidates are taken off the front of a list, turned into text
 * through the dictionaries and, on request, stored as records so that a page can be shown again.
 * Shared conversion state decides whether order is kept, which page was collected last and whether
 * the last page has been reached. Collecting consumes the list, so a test must refill it before
 * each further call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreConversionPages.h"

namespace conversiontest::conversionpagestest {
namespace {

// Words 2 to 7 of both language dictionaries (word 1 is the fixture's).
const std::u16string kLong(60, u'長');
// The position in this vector decides the entry index: the first word becomes entry 2 and the last
// one entry 7, which the constants below depend on.
const std::vector<std::u16string> kWords = {u"中", u"國", u"人", u"ｱ", kLong, u"Abc"};
constexpr uint32_t kZhong = 2, kGuo = 3, kRen = 4, kHalfWidth = 5, kLongWord = 6;

// Loads the same words into Chinese and Japanese, so a test can change only the language and
// compare the rules for each.
class ConversionPagesTest : public ConversionCore {
 protected:
  CoreConversionPages conversionPages() { return CoreConversionPages(core_); }
  void SetUp() override {
    ConversionCore::SetUp();
    for (test::MemoryLanguageDictionary* dictionary : {&chinese_, &japanese_}) {
      for (const std::u16string& word : kWords) dictionary->add(word);
    }
    DictionaryBase* dictionaries[] = {&chinese_, &japanese_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 2), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 2, 0), kResultSuccess);
  }
  RankedSuggestion** working() { return core_.workingCandidates(); }
  WordCandidateList listOf(std::vector<WordCandidate> items) {
    WordCandidateList list;
    for (size_t i = 0; i < items.size(); ++i) {
      // Scores fall with the position (10, 9, 8 and so on), so a sort by score leaves the given
      // order as it is.
      items[i].score = static_cast<float>(10 - i);
      list.append(items[i]);
    }
    return list;
  }
  // A page collection of the primary list.
  PageCollection page(const char16_t* keys, uint16_t* count, uint32_t index = 0) {
    PageCollection p;
    p.keys = keys;
    p.candidates = working();
    // Passes the whole array of lists. The selector keeps its default, with which the primary list
    // is collected.
    p.lists = core_.conversionState().lists;
    p.kind = 1;
    p.dictionaryId = kChinese;
    // Two per page, while the tests refill with three candidates, so a collection always leaves
    // one behind.
    p.wanted = 2;
    p.count = count;
    p.record = 1;
    p.pageIndex = index;
    return p;
  }
  size_t pageSize(size_t index) { return core_.sourceState().candidatePages[index].size(); }

  uint8_t ids_[2] = {kChinese, kJapanese};
};

TEST_F(ConversionPagesTest, FillsEntriesFromTheFrontOfTheList) {
  WordCandidateList list = listOf({phrase({kZhong}), phrase({kGuo, kRen}), phrase({kRen})});
  uint16_t count = 0;
  ASSERT_EQ(conversionPages().fillConversionEntries(&list, working(), &count, kChinese, 2),
            kResultSuccess);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(textOf(working()[0]), u"中");
  EXPECT_EQ(textOf(working()[1]), u"國人");
  EXPECT_EQ(working()[1]->word.textLength, 2u);
  // A joined phrase carries the word id of its first component, here that of 國, while the text
  // comes from both.
  EXPECT_EQ(working()[1]->word.wordId, makeWordId(kGuo, kChinese));
  // The second candidate was given 10 - 1 = 9 by listOf(), and the entry keeps that score.
  EXPECT_EQ(working()[1]->word.score, 9.0);
  EXPECT_EQ(working()[1]->source.unitCount, 2);
  // Two of the three candidates were removed from the front of the list; the last one waits for
  // the next call.
  EXPECT_EQ(list.count(), 1u);

  ASSERT_EQ(conversionPages().fillConversionEntries(&list, working(), &count, kChinese, 5),
            kResultSuccess);
  EXPECT_EQ(count, 1) << "a short list is emptied";
  EXPECT_TRUE(list.empty());
  // An empty list is an error here, unlike a list that merely runs short.
  EXPECT_EQ(conversionPages().fillConversionEntries(&list, working(), &count, kChinese, 5),
            kResultNullText);

  WordCandidate seven = phrase({kZhong});
  // Only the count is raised, past the six units a candidate can hold. The call must refuse it
  // before reading any units.
  seven.unitCount = 7;
  WordCandidateList tooLong = listOf({seven});
  count = 9;
  EXPECT_EQ(conversionPages().fillConversionEntries(&tooLong, working(), &count, kChinese, 5),
            kResultBadFileHeader);
  // The refused call leaves the caller's count as it was.
  EXPECT_EQ(count, 9);

  // A word of 60 units is read whole.
  WordCandidateList longWord = listOf({phrase({kLongWord})});
  ASSERT_EQ(conversionPages().fillConversionEntries(&longWord, working(), &count, kChinese, 5),
            kResultSuccess);
  EXPECT_EQ(textOf(working()[0]), kLong);
}

TEST_F(ConversionPagesTest, JapaneseDropsRepeatsHalfWidthKanaAndOverlongJoins) {
  JapaneseInput japanese;
  core_.setCjkBridge(&japanese.bridge);
  WordCandidate seven = phrase({kZhong});
  seven.unitCount = 7;
  // Five components are within the limit, but the joined text would be 5 x 60 = 300 units long, so
  // it is the length that drops this candidate.
  WordCandidate fiveLong = phrase({kLongWord, kLongWord, kLongWord, kLongWord, kLongWord});
  // Six candidates go in and two come out. The one with seven units is skipped here, whereas in
  // the Chinese test above it fails the whole call.
  WordCandidateList list = listOf({phrase({kZhong}), phrase({kZhong}), phrase({kHalfWidth}), seven,
                                   fiveLong, phrase({kGuo, kRen})});
  uint16_t count = 0;
  ASSERT_EQ(conversionPages().fillConversionEntries(&list, working(), &count, kJapanese, 5),
            kResultSuccess);
  // The fixture's bridge goes back before the checks, because a failed ASSERT would leave the test
  // while the core still pointed at the local one.
  core_.setCjkBridge(&bridge_);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(textOf(working()[0]), u"中");
  EXPECT_EQ(textOf(working()[1]), u"國人");
  // Bit n is set when a component ends after n characters: 國 ends at 1 and 人 at 2, which gives 2 +
  // 4 = 6.
  EXPECT_EQ(working()[1]->word.reserved, (1u << 1) | (1u << 2)) << "a word ends after 1 and 2";
  EXPECT_TRUE(list.empty()) << "dropped candidates leave the list too";
}

TEST_F(ConversionPagesTest, RecordsPageZeroOncePerKeys) {
  ConversionCandidateState& state = core_.conversionState();
  uint16_t count = 0;
  const auto refill = [&] {
    // Every collection takes two candidates away, so the list is rebuilt before each call.
    state.primary() = listOf({phrase({kZhong}), phrase({kGuo}), phrase({kRen})});
  };
  refill();
  ASSERT_EQ(conversionPages().collectConversionCandidates(page(u"zh", &count)), kResultSuccess);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(core_.sourceState().candidatePageCount, 1u);
  EXPECT_EQ(pageSize(0), 2u);
  EXPECT_EQ(state.lastCollectedCount, 2);

  refill();
  ASSERT_EQ(conversionPages().collectConversionCandidates(page(u"zh", &count)), kResultSuccess);
  // The candidates are still delivered to the working entries; only the recording is skipped, so
  // asking twice does not double the page.
  EXPECT_EQ(pageSize(0), 2u) << "the same keys record nothing";
  refill();
  ASSERT_EQ(conversionPages().collectConversionCandidates(page(u"zho", &count)), kResultSuccess);
  EXPECT_EQ(pageSize(0), 4u) << "other keys append to page 0";

  refill();
  PageCollection append = page(u"zho", &count);
  append.append = 1;
  // With recording off and the keys unchanged, only the append flag can make the page grow, from 4
  // to 6.
  append.record = 0;
  ASSERT_EQ(conversionPages().collectConversionCandidates(append), kResultSuccess);
  EXPECT_EQ(pageSize(0), 6u) << "the append flag grows the recorded page";

  refill();
  // The keys are the same as before and the page is still recorded, so the check for repeated keys
  // concerns page 0 alone.
  ASSERT_EQ(conversionPages().collectConversionCandidates(page(u"zho", &count, 1)), kResultSuccess);
  EXPECT_EQ(core_.sourceState().candidatePageCount, 2u);
  EXPECT_EQ(pageSize(1), 2u);
  EXPECT_EQ(state.lastCollectedPage, 1);
}

TEST_F(ConversionPagesTest, RefusesWhatCannotBeCollected) {
  uint16_t count = 0;
  PageCollection p = page(u"zh", &count);
  EXPECT_EQ(conversionPages().collectConversionCandidates(p), kResultNotInitialised)
      << "empty list";
  p.selector = 3;
  EXPECT_EQ(conversionPages().collectConversionCandidates(p), kResultMissingObject);
  // The selector is still out of range, so this result also shows that the missing lists are
  // noticed before the selector.
  p.lists = nullptr;
  EXPECT_EQ(conversionPages().collectConversionCandidates(p), kResultNullText);

  core_.conversionState().keepOrder = 1;
  core_.conversionState().primary() = listOf({phrase({kZhong})});
  EXPECT_EQ(conversionPages().collectConversionCandidatesUnsorted(page(u"zh", &count)),
            kResultSuccess);
  // The unsorted variant clears the flag when it is done, so a later collection does not inherit
  // it.
  EXPECT_EQ(core_.conversionState().keepOrder, 0);
}

TEST_F(ConversionPagesTest, KeepsOrderAndStampsInputLengths) {
  RankedSuggestion** r = working();
  // The lengths are deliberately out of order, and unit id i marks each entry's original place, so
  // the records reveal whether a sort took place.
  const uint64_t lengths[] = {3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    r[i]->reset();
    r[i]->word.textLength = lengths[i];
    r[i]->source = phrase({static_cast<uint32_t>(i)});
  }
  // 0x107 is 263, and only its low byte 7 fits the record. Entries without a length of their own
  // take the 5 passed in.
  r[2]->source.inputLength = 0x107;
  std::vector<CandidateWithText> records;
  core_.conversionState().keepOrder = 1;
  ASSERT_EQ(conversionPages().appendCandidatesWithText(r, 3, 1, &records, 12, 5), kResultSuccess);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].candidate.unitIds[0], 0u) << "order kept";
  EXPECT_EQ(records[0].kind, 12);
  EXPECT_EQ(records[0].inputLength, 5);
  EXPECT_EQ(records[2].inputLength, 7) << "the candidate's own length, low byte";

  core_.conversionState().keepOrder = 0;
  // The call appends, so the old records must go before the first one is checked again.
  records.clear();
  ASSERT_EQ(conversionPages().appendCandidatesWithText(r, 3, 1, &records, 12, 5), kResultSuccess);
  // The entry with unit id 1 has text length 1, the smallest of 3, 1 and 2, so sorting moves it to
  // the front.
  EXPECT_EQ(records[0].candidate.unitIds[0], 1u) << "shortest first";
}

TEST_F(ConversionPagesTest, MarksTheLastPage) {
  ConversionCandidateState& state = core_.conversionState();
  core_.sourceState().candidatePageCount = 3;
  struct Case {
    const char* name;
    bool listed;
    int16_t pending;
    uint8_t exhausted;
    uint8_t reached;
    uint16_t number;
  };
  // The last page is reached only when three things hold together: conversion is exhausted, no
  // prediction is pending and the lists are empty. Then the marker takes the page count, 3. Each
  // later case breaks one condition and must return to 0xFFFF, even though the first case has just
  // set the marker.
  const Case cases[] = {
      {"everything delivered", false, 0, 1, 1, 3},
      {"a prediction pending", false, 1, 1, 0, 0xFFFF},
      {"not exhausted", false, 0, 0, 0, 0xFFFF},
      {"a list still holds candidates", true, 0, 1, 0, 0xFFFF},
  };
  for (const Case& c : cases) {
    // The cases share one state, so what an earlier case left in the list is removed first.
    state.extraLists[1].clear();
    if (c.listed) state.extraLists[1].append(phrase({1}));
    state.pendingPredictions = c.pending;
    state.conversionExhausted = c.exhausted;
    conversionPages().updateLastPageMarker();
    EXPECT_EQ(state.lastPageReached, c.reached) << c.name;
    EXPECT_EQ(state.lastPageNumber, c.number) << c.name;
  }
}

TEST_F(ConversionPagesTest, SplitsNonCjkWordIds) {
  CandidateWithText record;
  record.init();
  // The index needs 21 bits, so a single 16-bit half cannot hold it and both units are really
  // used.
  const WordId word = makeWordId(0x123456, 2);
  ASSERT_EQ(ConversionPages::storeSplitWordId(&record, word, 25), kResultSuccess);
  EXPECT_EQ(record.candidate.unitIds[0] | (record.candidate.unitIds[1] << 16), word);
  EXPECT_EQ(record.candidate.unitCount, 1);
  // The record's own word id is marked as absent, so a reader has to rebuild the id from the two
  // units.
  EXPECT_EQ(record.candidate.wordId, kWordCandidateNoWord);
  EXPECT_EQ(record.kind, 25);
}

TEST_F(ConversionPagesTest, FillsTextsFromWordIds) {
  RankedSuggestion** r = working();
  r[0]->word.wordId = makeWordId(kLongWord, kChinese);
  r[1]->word.wordId = makeWordId(kGuo, kChinese);
  // The dictionary has seven entries, so index 250 finds nothing. With a count of 2 this entry is
  // not reached; with 3 it makes the call fail.
  r[2]->word.wordId = makeWordId(250, kChinese);
  uint16_t count = 2;
  ASSERT_EQ(conversionPages().fillTextsFromWordIds(r, count), kResultSuccess);
  EXPECT_EQ(textOf(r[0]), kLong) << "a word of 60 units is filled whole";
  EXPECT_EQ(textOf(r[1]), u"國");
  count = 3;
  EXPECT_NE(conversionPages().fillTextsFromWordIds(r, count), kResultSuccess);
}

}  // namespace
}  // namespace conversiontest::conversionpagestest
