// The suggestion component's secondary lists over a recording session: phrase segments and their
// checks, key sequence candidates, the word list fill, the caller's word lists with their filter,
// and the context characters.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/command/ConfigurationRecord.h"
#include "engine/command/components/SuggestionComponent.h"
#include "engine/core/ContextWordList.h"
#include "engine/core/EngineCore.h"
#include "support/IdleSession.h"

namespace suggestionsecondarytest {
namespace {

using Texts = std::vector<std::u16string>;

// Every list id is checked against this value. The tests pass 7 as the current list id, expect 7
// back from a build, and set 8 to make an unchanged list stale.
struct Revision final : InputRevisionSource {
  uint32_t value = 7;
  uint32_t inputRevision() const override { return value; }
};

// A core that was never initialised; it proposes "xyz" after any words and records them.
class FakeCore final : public EngineCore {
 public:
  // Clears the record first, so words holds only the entries of the latest call. The words are
  // stored before result is checked, so a failing call still shows what it was given, but units is
  // then left unwritten.
  EngineResult addNameEntries(const NameEntry* entries, uint64_t count,
                              WideString* units) override {
    words.clear();
    for (uint64_t i = 0; i < count; ++i) words.emplace_back(entries[i].text, entries[i].length);
    if (result != kResultSuccess) return result;
    units->assign(u"xyz");
    return kResultSuccess;
  }
  uint8_t currentLanguageId() override { return 'E'; }

  Texts words;
  EngineResult result = kResultSuccess;
};

// Makes one heap entry for a request's candidate list. The fakes push the pointer and keep no copy
// of it. kind defaults to 1; only the word list fill passes 3, which lets its test see the kind
// carried through to candidateType.
SuggestionEntry* entryOf(const std::u16string& text, int32_t kind = 1) {
  auto* e = new SuggestionEntry(kind, text.data(), text.size(), 0);
  e->flags = 0x800;
  return e;
}

// Answers build requests with canned texts and keeps a copy of what it was asked. candidates feeds
// only the main list, while phrases feeds every secondary list, so a test can change one without
// disturbing the other. result applies to the secondary builds alone.
class FakeSession final : public test::IdleSession {
 public:
  EngineInterface* core() override { return &fakeCore; }
  EngineResult setOption(uint32_t id, uint32_t, const void* value) override {
    // Only option 220 is kept. Any other option the component sets is accepted and dropped, so it
    // cannot overwrite selector.
    if (id == 220) selector = *static_cast<const uint32_t*>(value);
    return kResultSuccess;
  }
  EngineResult buildCandidates(CandidateRequest* request) override {
    // Returns success whatever result holds, so a main list can still be built in a test that
    // makes the secondary call fail.
    for (const std::u16string& text : candidates) request->candidates->push_back(entryOf(text));
    return kResultSuccess;
  }
  EngineResult buildCandidatesForWord(WordSuggestionRequest* request) override {
    // Recorded so that a test can prove a refused selection never got as far as the session.
    calls.push_back("word");
    word = *request;
    // The copied request holds only a pointer to the entry, so the text is copied while the call
    // is running.
    wordText = std::u16string(request->entry->text.data(), request->entry->text.length());
    // Entries are pushed before result is returned, so a failing call hands back a filled list.
    // That makes the component's own clearing visible: its lists must be empty after a failure.
    for (const std::u16string& text : phrases) request->candidates->push_back(entryOf(text));
    return result;
  }
  EngineResult buildCandidatesForKeys(KeySuggestionRequest* request) override {
    keys = *request;
    // Copies the key codes during the call, because the component does not keep the caller's key
    // pointer afterwards. With a null pointer and a count of 0 the range is empty.
    keyCodes.assign(request->keyCodes, request->keyCodes + request->keyCount);
    for (const std::u16string& text : phrases) request->candidates->push_back(entryOf(text));
    return result;
  }
  EngineResult fillWordList(WordListRequest* request) override {
    fillLimit = request->limit;
    for (const std::u16string& text : phrases) request->candidates->push_back(entryOf(text, 3));
    return result;
  }
  EngineResult buildDefaultCandidates(CandidateRequest* request) override {
    wordList = *request;
    filter.assign(request->filterIds, request->filterIds + request->filterCount);
    // Gives each entry its own value, 40 for the first phrase and 41 for the second, so a value
    // attached to the wrong entry would show.
    uint64_t value = 40;
    for (const std::u16string& text : phrases) {
      request->candidates->push_back(entryOf(text));
      request->candidates->back()->recordedValue = value++;
    }
    return result;
  }
  EngineResult collectContextWords(ContextWordList* words) override {
    words->words.clear();
    // Four words, one more than the three the component passes on, so the cut after "earlier" can
    // be seen.
    for (const char16_t* text : {u"cursor", u"before", u"earlier", u"first"}) {
      words->words.emplace_back(text);
    }
    return kResultSuccess;
  }

  FakeCore fakeCore;
  Texts candidates;
  Texts phrases;
  EngineResult result = kResultSuccess;
  WordSuggestionRequest word;
  std::u16string wordText;
  KeySuggestionRequest keys;
  std::vector<uint16_t> keyCodes;
  uint64_t fillLimit = 0;
  CandidateRequest wordList;
  std::vector<uint32_t> filter;
  uint32_t selector = 0;
  std::vector<std::string> calls;
};

class SecondaryListTest : public ::testing::Test {
 protected:
  SecondaryListTest() {
    // Bound by address: tests change configuration_ afterwards and the next build follows the new
    // settings without another bind.
    suggestions_.bindSettings(&configuration_);
    suggestions_.setRevisionSource(&revision_);
    suggestions_.attachSession(&session_);
  }

  // Builds list 0 from the given candidates.
  void buildMain(Texts candidates) {
    session_.candidates = std::move(candidates);
    CandidateListRequest request{};
    // A failing ASSERT leaves only this helper, not the calling test, and it needs a void
    // function. main_ is overwritten by each call, so ids from an earlier list must be copied out
    // first.
    ASSERT_EQ(suggestions_.buildCandidates(nullptr, &request, &main_), kCommandSuccess);
  }
  CommandStatus segments(uint32_t listId, uint32_t candidateId) {
    const ZOMPhraseSegmentRequest selection{listId, candidateId};
    return suggestions_.buildPhraseSegments(nullptr, &selection, &segments_);
  }
  static Texts textsOf(const CandidateListEntry* first, uint64_t count) {
    Texts out;
    for (uint64_t i = 0; i < count; ++i) out.emplace_back(first[i].text, first[i].length);
    return out;
  }

  // Declared before suggestions_, as are revision_ and session_, because the component is given
  // their addresses. Members are destroyed in reverse order, so all three outlive it.
  ConfigurationRecord configuration_ = ConfigurationRecord::defaults();
  Revision revision_;
  FakeSession session_;
  SuggestionComponent suggestions_;
  CandidateListResult main_{};
  ZOMSegmentList segments_{};
  CandidateListResult result_{};
};

// Mode 0 splits words, punctuation and spaces, and the space setting decides whether spaces are
// listed: "Hi, you" gives "Hi" (3), "," (5), " " (4), "you" (3). Mode 1 cuts at spaces only and
// keeps punctuation on its word, giving "Hi," and "you" whatever the space setting. A double space
// yields no empty segment.
TEST_F(SecondaryListTest, PhraseSegmentsFollowTheSegmentSettings) {
  struct Case {
    const char16_t* phrase;
    uint32_t withSpaces;
    uint32_t mode;
    std::vector<std::pair<std::u16string, uint32_t>> segments;
  } cases[] = {
      {u"how are", 0, 0, {{u"how", 3}, {u"are", 3}}},
      {u"how are", 1, 0, {{u"how", 3}, {u" ", 4}, {u"are", 3}}},
      {u"Hi, you", 1, 0, {{u"Hi", 3}, {u",", 5}, {u" ", 4}, {u"you", 3}}},
      {u"Hi, you", 0, 1, {{u"Hi,", 3}, {u"you", 3}}},
      {u"Hi, you", 1, 1, {{u"Hi,", 3}, {u"you", 3}}},
      {u"Hi,  you!", 0, 1, {{u"Hi,", 3}, {u"you!", 3}}},
      {u"", 1, 0, {}},
  };
  for (const Case& c : cases) {
    // Narrows the phrase unit by unit for the trace message, which works because all the phrases
    // are ASCII.
    SCOPED_TRACE(std::string(c.phrase, c.phrase + std::u16string(c.phrase).size()));
    configuration_.suggestion.SuggConfig_includePunctSpaceInPhrase = c.withSpaces;
    configuration_.suggestion.SuggConfig_segmentMode = c.mode;
    buildMain({u"first", u"chosen"});
    session_.phrases = {c.phrase};
    // Takes the second candidate, so a parent link that always named the first one would fail
    // below.
    const uint32_t chosen = main_.first[1].candidateId;
    ASSERT_EQ(segments(7, chosen), kCommandSuccess);
    ASSERT_EQ(segments_.count, c.segments.size());
    for (size_t i = 0; i < c.segments.size(); ++i) {
      const CandidateListEntry& e = segments_.first[i];
      EXPECT_EQ(std::u16string(e.text, e.length), c.segments[i].first) << i;
      EXPECT_EQ(e.candidateType, c.segments[i].second) << i;
      EXPECT_EQ(idKindOf(e.candidateId), kIdKindSegment);
      EXPECT_EQ(suggestions_.slots()[slotOf(e.candidateId)].parent,
                static_cast<int32_t>(slotOf(chosen)));
    }
    EXPECT_EQ(session_.wordText, u"chosen");
    EXPECT_EQ(session_.word.kind, c.mode);
    EXPECT_EQ(session_.word.count, c.mode == 1 ? 3u : 0u) << "the phrase word count in mode 1";
    EXPECT_EQ(suggestions_.list(0).count, 2u) << "the candidates stay";
  }
}

// Two refusals are kept apart. An id of the candidate kind that no longer names a live candidate,
// or a list id of another revision, is stale; an id of another kind is a bad argument.
TEST_F(SecondaryListTest, OnlyAPublishedCandidateOfTheCurrentListIsSegmented) {
  buildMain({u"one", u"two", u"three"});
  const uint32_t oldThird = main_.first[2].candidateId;
  buildMain({u"alone"});  // releases the slots of the earlier candidates
  const uint32_t first = main_.first[0].candidateId;
  session_.phrases = {u"word"};
  ASSERT_EQ(segments(7, first), kCommandSuccess);
  ASSERT_EQ(segments_.count, 1u);
  const uint32_t segment = segments_.first[0].candidateId;

  struct Case {
    const char* what;
    uint32_t listId;
    uint32_t candidateId;
    CommandStatus status;
  } cases[] = {
      {"a list id one revision old", 6, first, kStatusStaleCandidate},
      {"a released slot", 7, oldThird, kStatusStaleCandidate},
      {"a slot beyond the pool", 7, candidateIdOf(kIdKindCandidate, 500), kStatusStaleCandidate},
      {"a segment's slot named as a candidate", 7, candidateIdOf(kIdKindCandidate, slotOf(segment)),
       kStatusStaleCandidate},
      {"a segment id", 7, segment, kStatusSuggestionBadArgument},
      {"a key input id", 7, candidateIdOf(kIdKindKeyInput, 0), kStatusSuggestionBadArgument},
  };
  for (const Case& c : cases) {
    // The successful call above has already recorded "word", so the record is cleared before each
    // refusal.
    session_.calls.clear();
    EXPECT_EQ(segments(c.listId, c.candidateId), c.status) << c.what;
    EXPECT_TRUE(session_.calls.empty()) << c.what << ": no session call";
  }
  revision_.value = 8;
  EXPECT_EQ(segments(7, main_.first[0].candidateId), kStatusStaleCandidate)
      << "the slot still holds its entry, but the input moved on";
  EXPECT_EQ(suggestions_.buildPhraseSegments(nullptr, nullptr, &segments_), kStatusNullArgument);
  // List id 8 matches the current revision, leaving the null result as the only reason to refuse.
  const ZOMPhraseSegmentRequest selection{8, main_.first[0].candidateId};
  EXPECT_EQ(suggestions_.buildPhraseSegments(nullptr, &selection, nullptr), kStatusNullArgument);
}

// The upper half of a mapped status depends on the call and the low digits on the session result:
// kResultBadArgument is 0xC1120005 here but 0xC10C0005 from the word list candidates.
TEST_F(SecondaryListTest, ASessionFailureEndsTheSegmentsMapped) {
  buildMain({u"one"});
  session_.phrases = {u"a b"};
  session_.result = kResultBadArgument;
  EXPECT_EQ(segments(7, main_.first[0].candidateId), 0xC1120005u);
  EXPECT_EQ(segments_.count, 0u);
  // The fake pushed "a b" before failing, so this shows that the entry was dropped too.
  EXPECT_TRUE(suggestions_.entryList().empty());
}

TEST_F(SecondaryListTest, KeySequenceCandidatesUseTheKeysOfTheirOwnCall) {
  const uint16_t keys[] = {u'a', u'b'};
  ZOMKeySequenceRequest request{0, keys, 2};
  session_.phrases = {u"ab", u"abc"};
  const uint32_t flagsBefore = suggestions_.keyRequest().flags;
  ASSERT_EQ(suggestions_.buildKeyCandidates(nullptr, &request, &result_), kCommandSuccess);
  EXPECT_EQ(session_.keyCodes, (std::vector<uint16_t>{u'a', u'b'}));
  // The mask checks that both bits are set and ignores the other flags. They belong to this call
  // only, since the component's own request must keep its earlier flags.
  EXPECT_EQ(session_.keys.flags & 0x40010u, 0x40010u);
  EXPECT_EQ(suggestions_.keyRequest().flags, flagsBefore);
  EXPECT_EQ(suggestions_.keyRequest().keyCodes, nullptr) << "the caller's keys are not kept";
  EXPECT_EQ(result_.listId, 7u);
  EXPECT_EQ(textsOf(result_.first, result_.count), (Texts{u"ab", u"abc"}));
  EXPECT_EQ(idKindOf(result_.first[0].candidateId), kIdKindCandidate);
  EXPECT_EQ(result_.first[0].candidateType, 1u);

  // The key pointer is still valid here; the count alone makes the component pass null.
  request = {0, keys, 0};
  ASSERT_EQ(suggestions_.buildKeyCandidates(nullptr, &request, &result_), kCommandSuccess);
  EXPECT_EQ(session_.keys.keyCodes, nullptr) << "a count of 0 types no keys";
  EXPECT_EQ(session_.keys.keyCount, 0u);

  session_.result = kResultOutOfMemory;
  EXPECT_EQ(suggestions_.buildKeyCandidates(nullptr, &request, &result_), 0xC112000Au);
  EXPECT_EQ(result_.count, 0u);
  EXPECT_EQ(suggestions_.buildKeyCandidates(nullptr, &request, nullptr), kStatusNullArgument);
  EXPECT_EQ(suggestions_.buildKeyCandidates(nullptr, nullptr, &result_), kStatusNullArgument);
}

TEST_F(SecondaryListTest, TheWordListFillNeedsALimitAndMapsTheSessionResult) {
  const uint64_t limit = 12;
  session_.phrases = {u"x", u"y"};
  ASSERT_EQ(suggestions_.fillWordList(&limit, &result_), kCommandSuccess);
  EXPECT_EQ(session_.fillLimit, 12u);
  EXPECT_EQ(textsOf(result_.first, result_.count), (Texts{u"x", u"y"}));
  EXPECT_EQ(result_.first[0].candidateType, 3u) << "kind 3 by the kind table";
  EXPECT_EQ(suggestions_.fillWordList(nullptr, &result_), kStatusNullArgument);
  session_.result = kResultMissingObject;
  EXPECT_EQ(suggestions_.fillWordList(&limit, &result_), 0xC112000Fu);
  EXPECT_EQ(result_.count, 0u);
}

TEST_F(SecondaryListTest, WordListCandidatesCarryTheSelectorFilterAndValues) {
  uint32_t ids[] = {4, 9};
  const ZOMWordListFilter filter{ids, 2};
  ASSERT_EQ(suggestions_.setWordListFilter(&filter), kCommandSuccess);
  // Changed after the filter was set, yet the session must still receive 4 and 9.
  ids[0] = 77;  // the filter is the engine's copy
  session_.phrases = {u"north", u"south"};
  ASSERT_EQ(suggestions_.buildWordListCandidates(nullptr, 5, &result_), kCommandSuccess);
  // selector starts at 0 in the fake, so this value proves the option was really set for a null
  // selector.
  EXPECT_EQ(session_.selector, 0xFFFFFFFFu) << "a null selector is option 220 = -1";
  EXPECT_EQ(session_.wordList.wantedCount, 5u);
  EXPECT_EQ(session_.filter, (std::vector<uint32_t>{4, 9}));
  ASSERT_EQ(result_.count, 2u);
  EXPECT_EQ(idKindOf(result_.first[0].candidateId), kIdKindWordList);
  // The entries have kind 1, as in the key sequence test, but are published as type 14: this list
  // sets its own type and id kind.
  EXPECT_EQ(result_.first[0].candidateType, 14u);
  EXPECT_EQ(result_.first[0].value, 40u);
  EXPECT_EQ(result_.first[1].value, 41u);

  const uint32_t selector = 3;
  ASSERT_EQ(suggestions_.buildWordListCandidates(&selector, 5, &result_), kCommandSuccess);
  EXPECT_EQ(session_.selector, 3u);

  struct Case {
    const char* what;
    const ZOMWordListFilter* filter;
    CommandStatus status;
  };
  const ZOMWordListFilter noIds{nullptr, 2};
  const ZOMWordListFilter empty{ids, 0};
  for (const Case& c : {Case{"no filter", nullptr, kCommandSuccess},
                        Case{"a count without ids", &noIds, 0xC10C0005u},
                        Case{"no count", &empty, kCommandSuccess}}) {
    // Installs a two-id filter each round, so a count of 0 afterwards proves that the call cleared
    // it, even when the new filter is refused.
    ASSERT_EQ(suggestions_.setWordListFilter(&filter), kCommandSuccess);
    EXPECT_EQ(suggestions_.setWordListFilter(c.filter), c.status) << c.what;
    EXPECT_EQ(suggestions_.wordListFilterCount(), 0u) << c.what << " leaves it cleared";
  }
  session_.result = kResultBadArgument;
  EXPECT_EQ(suggestions_.buildWordListCandidates(&selector, 5, &result_), 0xC10C0005u);
  EXPECT_EQ(result_.count, 0u);
}

// Words reach the core last word first, at most three: "one two three four five" gives five, four,
// three. A line break only separates words. Null and empty text both fall back to the session's
// context words.
TEST_F(SecondaryListTest, ContextCharactersComeFromTheLastThreeWords) {
  struct Case {
    const char16_t* text;
    Texts words;
  } cases[] = {
      {u"one two three four five", {u"five", u"four", u"three"}},
      {u"  two  words ", {u"words", u"two"}},
      {u"kept words\nafter the break", {u"words", u"kept"}},
      {nullptr, {u"cursor", u"before", u"earlier"}},
      {u"", {u"cursor", u"before", u"earlier"}},
  };
  for (const Case& c : cases) {
    ZOMContextCharacters out{};
    ASSERT_EQ(suggestions_.getContextCharacters(c.text, &out), kCommandSuccess);
    EXPECT_EQ(session_.fakeCore.words, c.words);
    EXPECT_EQ(std::u16string(out.units, out.count), u"xyz");
    // The units carry a terminating zero that count leaves out: count is 3 for "xyz" and units[3]
    // is 0.
    EXPECT_EQ(out.units[out.count], 0);
  }
  // Removes the words left by the loop, so any later entry could only come from the next call.
  session_.fakeCore.words.clear();
  EXPECT_EQ(suggestions_.getContextCharacters(u"word", nullptr), kCommandSuccess);
  EXPECT_TRUE(session_.fakeCore.words.empty()) << "nothing asked without an answer record";
  // 99 is a marker that no answer here would produce. Text of spaces is not empty, so it does not
  // fall back to the session's words, which would have set the count to 3.
  ZOMContextCharacters out{nullptr, 99};
  EXPECT_EQ(suggestions_.getContextCharacters(u"  ", &out), kCommandSuccess);
  EXPECT_EQ(out.count, 99u) << "no words: the answer record is untouched";
  session_.fakeCore.result = kResultNoHandler;
  EXPECT_EQ(suggestions_.getContextCharacters(u"word", &out), 0xC1120006u);
}

}  // namespace
}  // namespace suggestionsecondarytest
