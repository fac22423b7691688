/*
 * Checks the last step of conversion, where candidates become the suggestion entries handed to the
 * caller. One group of tests fills the core's working candidates and turns them into entries
 * directly, looking at filtering, kinds, flags and reading lengths. Another replays recorded
 * pages: records of one kind and input length form a group, each group passes through the working
 * candidates, and the entries are appended to the output list. The working array and the
 * conversion state belong to the core and carry over between calls, so the tests set what they
 * depend on before each call. Entries in the output list belong to the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "EngineAllocation.h"
#include "engine/corebuilders/CoreConversionPages.h"

namespace conversiontest::conversionentriestest {
namespace {

constexpr uint8_t kEnglish = 2;
// Entry indexes and unit ids at once. The base fixture puts "w" into each dictionary as entry 1,
// so the three words added in SetUp follow as 2, 3 and 4. Another word added before them would
// shift these numbers.
constexpr uint32_t kZhong = 2, kGuo = 3, kRen = 4;

// An entry without text may have a null pointer, which std::u16string must not be built from, so
// the empty literal stands in with length 0.
std::u16string textOf(const SuggestionEntry* entry) {
  return std::u16string(entry->text.data() != nullptr ? entry->text.data() : u"",
                        entry->text.length());
}

// Owns the entries of an output list.
struct Output {
  ~Output() {
    for (SuggestionEntry* entry : list) delete entry;
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list) out.push_back(textOf(entry));
    return out;
  }
  SuggestionEntryList list;
};

// Builds a record as a page stores it: unit ids in place of text. The replay has to find the text
// again through the Chinese dictionary, so {3, 4} comes out as 國人.
CandidateWithText cjkRecord(std::initializer_list<uint32_t> units, uint16_t kind,
                            uint16_t inputLength) {
  CandidateWithText record;
  record.init();
  record.candidate = phrase(units);
  record.candidate.dictionaryId = kChinese;
  record.kind = kind;
  record.inputLength = inputLength;
  return record;
}

class ConversionEntriesTest : public ConversionCore {
 protected:
  CoreConversionPages conversionPages() { return CoreConversionPages(core_); }
  void SetUp() override {
    ConversionCore::SetUp();
    // Both dictionaries get the same words in the same order, so one set of entry indexes fits
    // either.
    for (test::MemoryLanguageDictionary* dictionary : {&chinese_, &japanese_}) {
      for (const char16_t* word : {u"中", u"國", u"人"}) dictionary->add(word);
    }
    english_.add(u"hello");
    DictionaryBase* dictionaries[] = {&chinese_, &japanese_, &english_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 3), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 3, 0), kResultSuccess);
  }
  // The working candidates with these texts and WordIds.
  RankedSuggestion** fill(const std::vector<std::pair<std::u16string, WordId>>& items) {
    // Slots are reused from call to call, so each one written is reset first, including its source
    // data. Slots past the given items keep their old content, and callers pass the item count
    // along.
    RankedSuggestion** r = core_.workingCandidates();
    for (size_t i = 0; i < items.size(); ++i) {
      r[i]->reset();
      EXPECT_TRUE(r[i]->word.text.assign(items[i].first.c_str(), items[i].first.size()));
      r[i]->word.wordId = items[i].second;
      r[i]->source.init();
    }
    return r;
  }

  test::MemoryLanguageDictionary english_{kEnglish};
  uint8_t ids_[3] = {kChinese, kJapanese, kEnglish};
};

// Working candidates that repeat given one-character candidates leave the list, in the order of
// the given ones, each found after the previous one.
TEST_F(ConversionEntriesTest, MovesRepeatsOfGivenCharactersBehindTheList) {
  struct Case {
    const char* name;
    std::vector<std::u16string> given;
    uint16_t end;
    uint16_t last;
    std::vector<std::u16string> kept;  // the working texts below the end afterwards
  };
  const std::vector<std::u16string> working = {u"中", u"中國", u"國", u"人", u"A"};
  // The search range ends at the smaller of the end and last less the number given. With one given
  // text and last 4 it covers indexes 0 to 2, so 人 at index 3 stays. In the second case 國 is taken
  // from index 2 and 中 at index 0 is then no longer looked at. The match ignores case: "a" removes
  // "A".
  const Case cases[] = {
      {"each repeat leaves", {u"國", u"a"}, 5, 10, {u"中", u"中國", u"人"}},
      {"a repeat is looked for after the previous one",
       {u"國", u"中"},
       5,
       10,
       {u"中", u"中國", u"人", u"A"}},
      {"a text longer than one unit ends the walk", {u"中國", u"人"}, 5, 10, working},
      {"the search stays below last - count", {u"人"}, 5, 4, working},
      {"the search stays below the end", {u"人"}, 3, 10, {u"中", u"中國", u"國"}},
      {"nothing when the list is empty", {u"中"}, 0, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::u16string, WordId>> items;
    for (const std::u16string& text : working) items.push_back({text, 0});
    RankedSuggestion** list = fill(items);
    // Owns the given candidates while the call works on the plain pointers beside it.
    std::vector<std::unique_ptr<RankedSuggestion>> owned;
    std::vector<RankedSuggestion*> given;
    for (const std::u16string& text : c.given) {
      owned.push_back(std::make_unique<RankedSuggestion>());
      ASSERT_TRUE(owned.back()->word.text.assign(text.c_str(), text.size()));
      given.push_back(owned.back().get());
    }
    // Goes in as the number of working candidates and comes back lowered by the number moved, from
    // 5 to 3 in the first case.
    uint16_t end = c.end;
    ASSERT_EQ(conversionPages().moveMatchingCandidatesBack(
                  given.data(), static_cast<uint16_t>(given.size()), list, &end, c.last),
              kResultSuccess);
    std::vector<std::u16string> kept;
    for (uint16_t i = 0; i < end; ++i)
      kept.emplace_back(list[i]->word.text.data(), list[i]->word.text.length());
    EXPECT_EQ(kept, c.kept);
    // The slots between the new end and the old one are still there but must hold no text, so
    // stale repeats cannot be delivered from them.
    for (uint16_t i = end; i < c.end; ++i)
      EXPECT_EQ(list[i]->word.text.length(), 0u) << "a moved candidate is reset";
  }
}

TEST_F(ConversionEntriesTest, FiltersTexts) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, WordId>> items;
    uint64_t typedKeys;
    std::vector<std::u16string> delivered;
  };
  const WordId zhong = makeWordId(kZhong, kChinese);
  // Two candidates are duplicates when text, ignoring case, and WordId both agree: "abc" and "ABC"
  // share WordId 0 and merge, while 中 with two WordIds is listed twice. The first one is kept. A
  // circled number rejects any text holding it; the white square is accepted when it is the whole
  // text.
  const Case cases[] = {
      {"case-blind duplicate without WordId", {{u"abc", 0}, {u"ABC", 0}}, 1, {u"abc"}},
      {"case-blind duplicate by value", {{u"中", zhong}, {u"中", zhong}}, 1, {u"中"}},
      {"other WordIds stay apart", {{u"中", zhong}, {u"中", zhong + 1}}, 1, {u"中", u"中"}},
      {"lone punctuation while nothing is typed", {{u"!", 0}}, 0, {}},
      {"lone punctuation once typed", {{u"!", 0}}, 1, {u"!"}},
      {"circled numbers never", {{u"a\u2460", 0}, {u"\u2460", 0}}, 1, {}},
      {"white square only in longer texts", {{u"\u25A1", 0}, {u"x\u25A1", 0}}, 1, {u"\u25A1"}},
  };
  for (const Case& c : cases) {
    RankedSuggestion** r = fill(c.items);
    InputRecord input;
    // The cursor goes to the end of the keys, so the rule for a cursor before the last key plays
    // no part here.
    input.keyCount = input.keyCursor = c.typedKeys;
    Output out;
    ASSERT_EQ(conversionPages().appendSuggestionEntries(r, static_cast<uint16_t>(c.items.size()), 1,
                                                        2, &out.list, &input),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(out.texts(), c.delivered) << c.name;
  }
}

TEST_F(ConversionEntriesTest, EntryKindsFlagsAndTheLastPageMark) {
  struct Case {
    int32_t kind;
    int32_t expected;
  };
  // The entry kind is a reduced form of the requested one: 256 and 512 become 13, and 7 falls back
  // to 1. The flags still carry the full value, so kind 7 gives kind 1 with flags 7; 1 and 12
  // leave the flags at 0.
  const Case cases[] = {{1, 1}, {11, 11}, {12, 12}, {25, 25}, {256, 13}, {512, 13}, {7, 1}};
  core_.conversionState().lastPageReached = 1;
  for (const Case& c : cases) {
    RankedSuggestion** r = fill({{u"中", 0}, {u"國", 0}});
    // The low byte of 0x105 is 5, and that is what the entry reports. The first candidate has no
    // input length of its own and takes the 3 passed for the whole group.
    r[1]->source.inputLength = 0x105;
    Output out;
    ASSERT_EQ(conversionPages().appendSuggestionEntries(r, 2, c.kind, 3, &out.list, nullptr),
              kResultSuccess);
    ASSERT_EQ(out.list.size(), 2u);
    EXPECT_EQ(out.list[0]->kind, c.expected) << c.kind;
    EXPECT_EQ(out.list[0]->flags, c.kind == 1 || c.kind == 12 ? 0u : uint32_t(c.kind)) << c.kind;
    EXPECT_EQ(out.list[0]->readingLength, 3);
    EXPECT_EQ(out.list[1]->readingLength, 5) << "the candidate's own input length";
    EXPECT_EQ(out.list[0]->entryFlag, 0);
    EXPECT_EQ(out.list[1]->entryFlag, 1);
  }

  // Japanese input with the cursor before the last key: always 13.
  JapaneseInput japanese;
  core_.setCjkBridge(&japanese.bridge);
  InputRecord input;
  // The cursor at 2 of 3 keys overrides the requested kind 11, which the table above maps to
  // itself.
  input.keyCount = 3;
  input.keyCursor = 2;
  RankedSuggestion** r = fill({{u"中", 0}});
  Output out;
  ASSERT_EQ(conversionPages().appendSuggestionEntries(r, 1, 11, 3, &out.list, &input),
            kResultSuccess);
  EXPECT_EQ(out.list[0]->kind, 13);
  core_.setCjkBridge(&bridge_);
}

TEST_F(ConversionEntriesTest, ReplaysARecordedPageWithoutTheConverter) {
  // The first two records share kind 1 and input length 2 and form one group; the third differs in
  // both and starts another.
  std::vector<CandidateWithText> page = {cjkRecord({kZhong}, 1, 2), cjkRecord({kGuo, kRen}, 1, 2),
                                         cjkRecord({kRen}, 11, 3)};
  CandidateWithText english;
  english.init();
  const WordId hello = makeWordId(1, kEnglish);
  // A word of a plain dictionary has no unit ids, so its WordId is stored in pieces within the
  // record. The replay must put it together again, which the last check of this test compares.
  ASSERT_EQ(ConversionPages::storeSplitWordId(&english, hello, 25), kResultSuccess);
  english.candidate.dictionaryId = kEnglish;
  page.push_back(english);
  // Without a bridge a call into the converter could not be answered, so a successful replay shows
  // that the record alone is enough.
  core_.setCjkBridge(nullptr);

  struct Case {
    const char* name;
    uint16_t lastPageNumber;
    uint16_t limit;
    std::vector<std::u16string> texts;
    std::vector<uint8_t> marks;
  };
  // Page index 0 is page number 1, so the marks appear when the last page number is 1 and not when
  // it is 2. The groups end at 國人, 人 and hello, which gives 0, 1, 1, 1. With a limit of 1 the
  // first group is cut after 中, and 中 becomes its marked end.
  const Case cases[] = {
      {"the last page marks each group's end",
       1,
       10,
       {u"中", u"國人", u"人", u"hello"},
       {0, 1, 1, 1}},
      {"an earlier page marks nothing", 2, 10, {u"中", u"國人", u"人", u"hello"}, {0, 0, 0, 0}},
      {"a limit below the page", 1, 1, {u"中"}, {1}},
  };
  for (const Case& c : cases) {
    ConversionCandidateState& state = core_.conversionState();
    state.lastPageReached = 1;
    state.lastPageNumber = c.lastPageNumber;
    Output out;
    uint16_t count = 0;
    ASSERT_EQ(conversionPages().emitCachedCandidates(nullptr, &page, core_.workingCandidates(),
                                                     kChinese, &count, &out.list, 0, c.limit),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(out.texts(), c.texts) << c.name;
    EXPECT_EQ(count, c.texts.size()) << c.name;
    for (size_t i = 0; i < out.list.size(); ++i) {
      EXPECT_EQ(out.list[i]->entryFlag, c.marks[i]) << c.name << i;
    }
    EXPECT_EQ(state.lastPageReached, 1) << c.name << ": restored";
    // The limited case delivers one entry, so the later positions are looked at just for the full
    // pages.
    if (out.list.size() == 4) {
      EXPECT_EQ(out.list[2]->kind, 11);
      EXPECT_EQ(out.list[2]->readingLength, 3);
      EXPECT_EQ(static_cast<WordId>(out.list[3]->wordId), hello) << "split and reassembled";
    }
  }
  core_.setCjkBridge(&bridge_);
}

TEST_F(ConversionEntriesTest, DeliversAGroupLongerThanTheWorkingArrayInPieces) {
  // With room for two candidates the five records go through as 中 國, then 人 中, then 國. Duplicates
  // have to be recognised against entries delivered by earlier pieces, not just within one piece.
  // The count still reports all 5 records, while the list holds 3 entries.
  ASSERT_EQ(core_.resizeCandidateTables(2), kResultSuccess);
  std::vector<CandidateWithText> page;
  for (int i = 0; i < 5; ++i) page.push_back(cjkRecord({kZhong + i % 3}, 1, 1));
  Output out;
  uint16_t count = 0;
  ASSERT_EQ(conversionPages().emitCachedCandidates(nullptr, &page, core_.workingCandidates(),
                                                   kChinese, &count, &out.list, 1, 10),
            kResultSuccess);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(out.texts(), (std::vector<std::u16string>{u"中", u"國", u"人"}))
      << "repeats are not listed twice";
}

TEST_F(ConversionEntriesTest, LetterPredictionsFollowPageZero) {
  ConversionCandidateState& state = core_.conversionState();
  state.letterPredictions.resize(2);
  // The same letters as the typed keys below, so this prediction offers nothing new and is left
  // out of the list; "xian" goes on beyond them.
  ASSERT_TRUE(state.letterPredictions[0].text.assign(u"xi", 2));
  ASSERT_TRUE(state.letterPredictions[1].text.assign(u"xian", 4));
  state.letterPredictions[1].flags = 0x40;
  core_.passState().transliterationMode = 1;
  InputRecord input;
  const std::u16string keys = u"xi";
  std::copy(keys.begin(), keys.end(), input.keyBuffer);
  input.keyCount = input.keyCursor = 2;
  std::vector<CandidateWithText> page = {cjkRecord({kZhong}, 1, 2)};
  // Page index 1 replays the same record and must not repeat the predictions. On index 0 the count
  // is 1 record plus 2 predictions, although two entries are listed.
  for (uint16_t index : {0, 1}) {
    Output out;
    uint16_t count = 0;
    ASSERT_EQ(conversionPages().emitCachedCandidates(&input, &page, core_.workingCandidates(),
                                                     kChinese, &count, &out.list, index, 10),
              kResultSuccess);
    if (index == 1) {
      EXPECT_EQ(out.texts(), (std::vector<std::u16string>{u"中"}));
      continue;
    }
    ASSERT_EQ(out.texts(), (std::vector<std::u16string>{u"中", u"xian"}));
    EXPECT_EQ(out.list[1]->kind, 14);
    EXPECT_EQ(out.list[1]->flags, 0x40u);
    EXPECT_EQ(count, 3) << "the typed one still counts";
  }
}

}  // namespace
}  // namespace conversiontest::conversionentriestest

namespace conversiontest::conversionentriestest {
namespace {

TEST_F(ConversionEntriesTest, AFailingGroupDoesNotStopTheReplay) {
  // Entry 250 has no word: its candidate has no text and its group's delivery fails.
  core_.resetCandidates();
  // Releasing the buffers after the reset leaves the candidates with no text at all, and entry 250
  // does not fill one in. That missing text is what makes the delivery of the first group fail.
  for (uint16_t i = 0; i < core_.candidateCapacity(); ++i) {
    core_.workingCandidates()[i]->word.text.release();
  }
  std::vector<CandidateWithText> page = {cjkRecord({250}, 1, 1), cjkRecord({kZhong}, 11, 1)};
  Output out;
  uint16_t count = 0;
  // The failure is reported at the end even though the later group succeeded, and the count
  // includes the record that could not be delivered.
  EXPECT_EQ(conversionPages().emitCachedCandidates(nullptr, &page, core_.workingCandidates(),
                                                   kChinese, &count, &out.list, 1, 10),
            kResultMissingObject);
  EXPECT_EQ(out.texts(), std::vector<std::u16string>{u"中"}) << "the next group still goes out";
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace conversiontest::conversionentriestest

namespace conversiontest::conversionentriestest {
namespace {

// Refuses the allocation of every suggestion entry while it lives.
struct EntriesStarved {
  EntriesStarved() {
    // The hook answers false to refuse an allocation. It sees the size alone, so another engine
    // object of exactly this size would be refused as well.
    setEngineAllocationHook([](size_t size, void*) { return size != sizeof(SuggestionEntry); },
                            nullptr);
  }
  // The hook is global, so it is taken out when the scope ends; otherwise later tests would run
  // starved.
  ~EntriesStarved() { setEngineAllocationHook(nullptr, nullptr); }
};

TEST_F(ConversionEntriesTest, ReplayAnswersOutOfMemoryWhenNoEntryCanBeMade) {
  ConversionCandidateState& state = core_.conversionState();
  // The input has no keys, so "xian" is not dropped as already typed and the replay has to make an
  // entry for it.
  state.letterPredictions.resize(1);
  ASSERT_TRUE(state.letterPredictions[0].text.assign(u"xian", 4));
  core_.passState().transliterationMode = 1;
  InputRecord input;
  struct Case {
    const char* name;
    std::vector<CandidateWithText> page;
    uint16_t pageIndex;
  };
  // Each case leaves a single place where an entry is made: index 1 keeps the letter predictions
  // out, and the empty page at index 0 leaves nothing but them.
  const Case cases[] = {
      {"a recorded group", {cjkRecord({kZhong}, 1, 1)}, 1},
      {"the letter predictions of page 0", {}, 0},
  };
  for (const Case& c : cases) {
    Output out;
    uint16_t count = 0;
    EngineResult result = kResultSuccess;
    {
      // The inner scope ends the refusal before the results are checked, and the result is
      // declared outside it for that reason.
      EntriesStarved starved;
      result = conversionPages().emitCachedCandidates(&input, &c.page, core_.workingCandidates(),
                                                      kChinese, &count, &out.list, c.pageIndex, 10);
    }
    EXPECT_EQ(result, kResultOutOfMemory) << c.name;
    EXPECT_TRUE(out.list.empty()) << c.name;
  }
}

}  // namespace
}  // namespace conversiontest::conversionentriestest
