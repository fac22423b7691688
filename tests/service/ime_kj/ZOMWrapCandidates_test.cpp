// The engine adapter's candidate lists and candidate selection over the fake engine.
#include <climits>
#include <string>

#include "AdapterTest.h"

namespace {

using test::AdapterTest;
using Texts = std::vector<std::string>;

// The normal list holds three candidates and the search list two, so an index of 2 tells which
// list a selection is checked against.
class CandidatesTest : public AdapterTest {
 protected:
  void SetUp() override {
    AdapterTest::SetUp();
    fake.candidates["*"] = {u"\u4F60", u"\u59B3", u"ni"};
    fake.searchCandidates["*"] = {u"\u738B", u"\u6C6A"};
  }
};

TEST_F(CandidatesTest, CandidatesComeInEngineOrderAsUtf8) {
  EXPECT_EQ(ZOMWrap_GetCandidates(), (Texts{"\xE4\xBD\xA0", "\xE5\xA6\xB3", "ni"}));
  EXPECT_EQ(ZOMWrap_GetSearchCandidates(), (Texts{"\xE7\x8E\x8B", "\xE6\xB1\xAA"}));
  EXPECT_EQ(fake.calls, (Lines{"GET_CANDIDATES plain", "GET_SEARCH_CANDIDATES plain"}));
}

// The limit is 1023 bytes of UTF-8, not a number of characters: 341 three-byte characters make
// 1023 and pass, one more letter makes 1024 and fails, as do 512 two-byte ones. The unfit text
// sits in the middle, and the count is 3 or 0, so its neighbours are dropped with it.
TEST_F(CandidatesTest, OneCandidateThatCannotBeShownEmptiesTheList) {
  const struct {
    const char* name;
    std::u16string text;
    size_t count;
  } cases[] = {
      {"1023 bytes", std::u16string(341, u'\u3042'), 3},
      {"1024 bytes", std::u16string(341, u'\u3042') + u"a", 0},
      {"1024 bytes of two-byte forms", std::u16string(512, u'\u00E9'), 0},
      {"unpaired high surrogate", u"a\xD83D", 0},
      {"unpaired low surrogate", u"\xDE00", 0},
      {"surrogate pair", u"\xD83D\xDE00", 3},
      {"empty text", u"", 3},
  };
  for (const auto& c : cases) {
    fake.candidates["*"] = {u"one", c.text, u"three"};
    EXPECT_EQ(ZOMWrap_GetCandidates().size(), c.count) << c.name;
  }
}

// The failed request also discards the three candidates of the request before it. Index 0 was
// valid a moment ago and is now refused without an engine call.
TEST_F(CandidatesTest, AFailedRequestLeavesNothingToSelect) {
  ASSERT_EQ(ZOMWrap_GetCandidates().size(), 3u);
  fake.statuses[ZOM_CMD_GET_CANDIDATES] = 0xC10C000A;
  EXPECT_TRUE(ZOMWrap_GetCandidates().empty());
  fake.calls.clear();
  EXPECT_EQ(ZOMWrap_SelectCandidate(0), -19);
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CandidatesTest, AnEmptyListLeavesNothingToSelect) {
  fake.candidates["*"] = {};
  EXPECT_TRUE(ZOMWrap_GetCandidates().empty());
  EXPECT_EQ(ZOMWrap_SelectCandidate(0), -19);
  EXPECT_FALSE(fake.called("SELECT_CANDIDATE"));
}

TEST_F(CandidatesTest, IndexesOutsideTheLastListAreRefusedBeforeTheEngine) {
  ZOMWrap_GetCandidates();
  fake.calls.clear();
  // With three candidates the valid indexes are 0 to 2, so 3 is the first one refused.
  for (int32_t index : {3, 4, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(ZOMWrap_SelectCandidate(index), -19) << index;
  }
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(CandidatesTest, ASelectionNamesTheListAndTheCandidate) {
  ZOMWrap_SetLanguage(0);
  ZOMWrap_GetCandidates();
  EXPECT_EQ(ZOMWrap_SelectCandidate(2), 0);
  ASSERT_TRUE(fake.selection.has_value());
  // The fake's revision has moved on by one since the list was made.
  EXPECT_EQ(fake.selection->listId, fake.revision - 1) << "the list of the last request";
  // 0x01000000 plus the chosen index 2.
  EXPECT_EQ(fake.selection->candidateId, 0x01000002u);
  EXPECT_EQ(fake.selection->commitFlags, 0u);
  EXPECT_EQ(fake.committed, u"ni");
}

// The space is left out for languages 0 and 1 and added otherwise, also for the language 7 and
// when no language is known.
TEST_F(CandidatesTest, ASpaceFollowsTheWordExceptInChineseAndJapanese) {
  installDictionaries();
  const struct {
    int32_t language;
    uint32_t appendSpace;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {7, 1}, {250, 1}};
  for (const auto& c : cases) {
    ZOMWrap_SetLanguage(c.language);
    if (c.language == 250) ZOMWrap_CreateFramework("/d", "/b");  // forgets the language
    ZOMWrap_GetCandidates();
    fake.calls.clear();
    EXPECT_EQ(ZOMWrap_SelectCandidate(0), 0) << c.language;
    EXPECT_EQ(fake.selection->appendSpace, c.appendSpace) << c.language;
    // Asking the engine for its language would show up as a second call.
    EXPECT_EQ(fake.calls.size(), 1u) << c.language << ": the cached language, not the engine's";
  }
}

// The search request replaces the normal list, so index 2, valid among the three normal
// candidates, is now out of range.
TEST_F(CandidatesTest, ASelectionRefersToTheLastRequestNormalOrSearch) {
  ZOMWrap_SetLanguage(1);
  ZOMWrap_GetCandidates();
  ZOMWrap_GetSearchCandidates();
  EXPECT_EQ(ZOMWrap_SelectCandidate(1), 0);
  EXPECT_EQ(fake.committed, u"\u6C6A");
  EXPECT_EQ(ZOMWrap_SelectCandidate(2), -19) << "the search list has two";
}

// The index passes the adapter's own check, so the refusal comes from the engine and reads -99
// instead of -19.
TEST_F(CandidatesTest, AStaleListIsRefusedByTheEngine) {
  ZOMWrap_SetLanguage(1);
  ZOMWrap_GetCandidates();
  ZOMWrap_AddSymbol('a');  // the input changed: the list is no longer current
  EXPECT_EQ(ZOMWrap_SelectCandidate(0), -99);
  EXPECT_TRUE(fake.committed.empty());
}

// With no engine both lists come back empty, so a selection fails the same index check as after an
// empty list.
TEST_F(CandidatesTest, WithoutAnEngineThereAreNoCandidates) {
  ZOMWrap_DestroyFramework();
  EXPECT_TRUE(ZOMWrap_GetCandidates().empty());
  EXPECT_TRUE(ZOMWrap_GetSearchCandidates().empty());
  EXPECT_EQ(ZOMWrap_SelectCandidate(0), -19);
}

}  // namespace
