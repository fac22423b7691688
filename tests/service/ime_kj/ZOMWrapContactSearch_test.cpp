// The engine adapter's contact word list, contact search and contact selection over the fake
// engine.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "AdapterTest.h"
#include "ime_kj/ContactRecord.h"
#include "ime_kj/ZOMWrapEngine.h"

namespace {

using test::AdapterTest;
using Texts = std::vector<std::string>;
using Entries = std::vector<PhoneBookEntry>;

class ContactSearchTest : public AdapterTest {
 protected:
  void SetUp() override {
    AdapterTest::SetUp();
    zomwrap::clearContactResults();
    ZOMWrap_SearchContacts("", 0, {});  // no context: no results to select from
  }

  void TearDown() override {
    ZOMWrap_SetContactList({}, 0);
    AdapterTest::TearDown();
  }

  // The contact list of `language`, which is also the cached language.
  void useContacts(int32_t language, const Entries& entries) {
    ZOMWrap_SetLanguage(language);
    ASSERT_EQ(ZOMWrap_SetContactList(entries, language), 0);
    fake.calls.clear();
  }

  // `count` contacts whose names are `first` and `last` with their number appended.
  static Entries numbered(const std::string& first, const std::string& last, int count) {
    Entries entries;
    for (int i = 0; i < count; ++i) {
      entries.push_back({10000 + i, first + std::to_string(i), last + std::to_string(i)});
    }
    return entries;
  }

  static Texts search(const std::string& spelling, int32_t language, const Texts& candidates = {}) {
    return ZOMWrap_SearchContacts(spelling, language, candidates);
  }

  // The committed name of a contact-search selection as the engine's text reads it.
  void remember(const std::string& context) {
    fake.searchMode = 2;
    std::string text = context;
    ASSERT_EQ(ZOMWrap_SetPredictionContext(text, context.size()), 0);
    fake.searchMode = 1;
  }
};

// ---- The contact list

TEST_F(ContactSearchTest, TheListHoldsOneRecordPerEntryAndIsReplacedWhole) {
  useContacts(2, {{10001, "민수", "김"}, {10002, "Amy", "Lee"}});
  ASSERT_EQ(zomwrap::contactList().size(), 2u);
  EXPECT_EQ(zomwrap::contactList()[1].fullName, "LeeAmy");
  useContacts(0, {{10003, "小明", "王"}});
  ASSERT_EQ(zomwrap::contactList().size(), 1u);
  EXPECT_EQ(zomwrap::contactList()[0].fullName, "王 小明");
  EXPECT_EQ(ZOMWrap_SetContactList({}, 0), 0);
  EXPECT_TRUE(zomwrap::contactList().empty());
  EXPECT_TRUE(fake.calls.empty()) << "the engine is not involved";
}

TEST_F(ContactSearchTest, PiecesFollowTheCachedLanguageAndTheSeparatorTheGivenOne) {
  ZOMWrap_SetLanguage(3);
  ASSERT_EQ(ZOMWrap_SetContactList({{1, "小 明 Lee", "王"}}, 0), 0);
  const zomwrap::ContactRecord& record = zomwrap::contactList()[0];
  EXPECT_EQ(record.fullName, "王 小 明 Lee");
  EXPECT_EQ(record.pieces, (Texts{"小", "明", "王"}));
}

TEST_F(ContactSearchTest, TheListOutlivesTheEngine) {
  useContacts(3, {{1, "Amy", "Lee"}});
  ZOMWrap_DestroyFramework();
  EXPECT_EQ(search("am", 3), (Texts{"Amy", "Amy Lee"}));
}

// ---- Search passes

TEST_F(ContactSearchTest, WordsComeBeforeNameForms) {
  useContacts(0, {{1, "Amy", "Lee"}, {2, "Bob", "Amlee"}});
  // Words starting with "am" (Amy, Amlee), then the name forms starting with it (the full name
  // "Amlee Bob"), then those containing it (the full name "Lee Amy").
  EXPECT_EQ(search("AM", 0), (Texts{"Amy", "Amlee", "Amlee Bob", "Lee Amy"}));
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ContactSearchTest, KoreanConsonantsSearchTheInitials) {
  useContacts(2, {{1, "민수", "김"}, {2, "지수", "박"}, {3, "수민", "이"}});
  // Initials starting with ㅁㅅ: the piece and first name 민수; containing it: 김민수.
  EXPECT_EQ(search("ㅁㅅ", 2), (Texts{"민수", "김민수"}));
  EXPECT_EQ(search("ㅅ", 2), (Texts{"수민", "민수", "김민수", "지수", "박지수", "이수민"}));
}

TEST_F(ContactSearchTest, KoreanSyllablesSearchTheJamo) {
  useContacts(2, {{1, "민수", "김"}, {2, "수민", "이"}});
  // Jamo starting with ㅁㅣㄴ: 민수; containing it: 김민수, 수민 and 이수민.
  EXPECT_EQ(search("민", 2), (Texts{"민수", "김민수", "수민", "이수민"}));
  EXPECT_EQ(search("김ㅁ", 2), (Texts{"김민수"})) << "a syllable and a consonant";
}

TEST_F(ContactSearchTest, KoreanWithoutAMatchFallsThroughToTheFuzzyPass) {
  useContacts(2, {{1, "민수", "김"}});
  const struct {
    const char* name;
    std::string spelling;
    Texts found;
  } cases[] = {
      {"five jamo, one substitution (threshold 1)", "민스", {"민수"}},
      {"three jamo, one substitution (threshold 1)", "믄", {"민수"}},
      {"two jamo never go fuzzy", "므", {}},
      {"five jamo, two substitutions", "먼스", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(search(c.spelling, 2), c.found) << c.name;
}

TEST_F(ContactSearchTest, FuzzyMatchesComeNearestFirstThenInNameOrder) {
  // The spelling 간나다 is seven jamo: threshold 2.
  useContacts(2, {{1, "간나두", ""}, {2, "간가두", ""}, {3, "간나도", ""}, {4, "잔노도", ""}});
  // 간나도 and 간나두 differ by one substitution, 간가두 by two, 잔노도 by three.
  EXPECT_EQ(search("간나다", 2), (Texts{"간나도", "간나두", "간가두"}));

  useContacts(2, {{1, "간나다", ""}});
  EXPECT_EQ(search("갇나다", 2), Texts{"간나다"}) << "one edit after the first jamo";
  EXPECT_EQ(search("던나다", 2), Texts{}) << "two edits, both in the leading jamo";
}

TEST_F(ContactSearchTest, OtherLanguagesSearchWordsAndNameFormsOnly) {
  useContacts(3, {{1, "민수", "김"}});
  EXPECT_EQ(search("민스", 3), Texts{}) << "no fuzzy pass";
  EXPECT_EQ(search("ㅁㅅ", 3), Texts{}) << "no initials pass";
  EXPECT_EQ(search("민", 3), Texts{}) << "the spelling is not decomposed";
  EXPECT_EQ(search("ㅁㅣㄴ", 3), (Texts{"민수", "김민수"}));
}

TEST_F(ContactSearchTest, ChineseLooksForTheEngineCandidatesAfterTheSpelling) {
  useContacts(0, {{1, "小明", "王"}, {2, "Amy", "Wang"}});
  // Words, then name forms of the spelling; then the names that the engine's candidate 王 begins.
  EXPECT_EQ(search("wang", 0, {"王", ""}), (Texts{"Wang", "Wang Amy", "王 小明", "王"}));
  EXPECT_EQ(search("wang", 3, {"王"}), (Texts{"Wang", "Wang Amy"})) << "en-US ignores them";
}

TEST_F(ContactSearchTest, CandidatePartsFindNamesWordsAndPieces) {
  useContacts(0, {{1, "小明", "王"}, {2, "Amy", "Wang"}});
  // The ASCII word "a" of the candidate: the first name Amy, the full name and last name holding
  // it, and the words; its non-ASCII part 汪 matches nothing.
  EXPECT_EQ(search("ㄨㄤa", 0, {"汪A"}), (Texts{"Amy", "Wang Amy", "Wang"}));
  // The non-ASCII part 明 of a candidate is found inside the first name and the pieces.
  EXPECT_EQ(search("ㄇㄧㄥ", 0, {"明"}), (Texts{"王 小明", "小明"}));
}

// ---- Carry-over (zh-TW, ja-JP)

TEST_F(ContactSearchTest, EarlierResultsCarryOverWhileTheSpellingGrows) {
  useContacts(0, {{1, "小明", "王"}});
  const Texts wang{"王 小明", "王"};
  EXPECT_EQ(search("ㄨㄤ", 0, {"王"}), wang);
  EXPECT_EQ(search("ㄨㄤˊ", 0, {"汪"}), wang) << "nothing found: the earlier results";
  EXPECT_EQ(search("ㄨ", 0, {"汪"}), Texts{}) << "one character starts afresh";
  EXPECT_EQ(search("ㄨㄤˊ", 0, {"汪"}), Texts{});
}

TEST_F(ContactSearchTest, JapaneseCarriesOverToo) {
  useContacts(1, {{1, "太郎", "山田"}});
  EXPECT_EQ(search("やま", 1, {"山田"}), (Texts{"山田 太郎", "山田"}));
  EXPECT_EQ(search("やまだ", 1, {"山だ"}), (Texts{"山田 太郎", "山田"}));
}

TEST_F(ContactSearchTest, AMixedCandidateKeepsTheEarlierResultsInFront) {
  useContacts(0, {{1, "小明", "王"}, {2, "Amy", "Wang"}});
  EXPECT_EQ(search("ㄨㄤ", 0, {"王"}), (Texts{"王 小明", "王"}));
  EXPECT_EQ(search("ㄨㄤa", 0, {"汪a"}), (Texts{"王 小明", "王", "Amy", "Wang Amy", "Wang"}));
  // The earlier results were kept, not replaced by the mixed search's.
  EXPECT_EQ(search("ㄨㄤab", 0, {"汪"}), (Texts{"王 小明", "王"}));
}

TEST_F(ContactSearchTest, DestroyingTheEngineDropsTheEarlierResults) {
  useContacts(0, {{1, "小明", "王"}});
  search("ㄨㄤ", 0, {"王"});
  ZOMWrap_DestroyFramework();
  EXPECT_EQ(search("ㄨㄤˊ", 0, {"汪"}), Texts{});
}

// ---- Context pass

TEST_F(ContactSearchTest, AnEmptySpellingProposesTheRestOfTheRememberedName) {
  useContacts(3, {{1, "Amy", "Lee"}, {2, "Bob", "Amy"}, {3, "Mary Ann", "Smith"}});
  EXPECT_EQ(search("", 3), Texts{}) << "nothing remembered";
  const struct {
    std::string context;
    Texts found;
  } cases[] = {
      {"Lee", {"Amy"}},         // the first name of the contact with that last name
      {"Amy", {"Lee", "Bob"}},  // the last name of one contact, the first name of the other
      // The other words of a contact with that word, none holding it or inside it.
      {"Mary", {"Ann", "Smith"}},
      {"Ann", {"Mary", "Smith"}},
      {"Nobody", {}},
  };
  for (const auto& c : cases) {
    remember(c.context);
    EXPECT_EQ(search("", 3), c.found) << c.context;
  }
  useContacts(0, {{1, "小明", "王"}});
  remember("王");
  EXPECT_EQ(search("", 0), Texts{"小明"});
}

TEST_F(ContactSearchTest, TheContextPassStopsAtTheResultLimit) {
  // Each contact holds the word Lee and two other words that the context Lee proposes.
  Entries entries;
  for (int i = 0; i < 150; ++i) {
    const std::string n = std::to_string(i);
    entries.push_back({i, "Lee Given" + n, "Park" + n});
  }
  useContacts(3, entries);
  remember("Lee");
  const Texts found = search("", 3);
  ASSERT_EQ(found.size(), 100u);
  EXPECT_EQ(found[0], "Given0");
  EXPECT_EQ(found[1], "Park0");
  EXPECT_EQ(found[99], "Park49");
}

// ---- Result limit

TEST_F(ContactSearchTest, EveryPassStopsAtTheResultLimit) {
  useContacts(3, numbered("Amy", "Lee", 150));
  const Texts words = search("amy", 3);
  ASSERT_EQ(words.size(), 100u) << "checked before every word";
  EXPECT_EQ(words.back(), "Amy99");

  // The piece 김, then each contact's full name and last name: the name forms of one record are
  // added after its check, so the last record takes the results one beyond the limit.
  useContacts(2, numbered("민수", "김", 150));
  const Texts initials = search("ㄱ", 2);
  ASSERT_EQ(initials.size(), 101u);
  EXPECT_EQ(initials[0], "김");
  EXPECT_EQ(initials[100], "김49");
}

TEST_F(ContactSearchTest, TheFuzzyPassStopsAtTheResultLimit) {
  Entries entries;
  for (int i = 0; i < 150; ++i) entries.push_back({i, "민수" + std::to_string(i), ""});
  useContacts(2, entries);
  const Texts found = search("민스", 2);
  ASSERT_EQ(found.size(), 100u);
  EXPECT_EQ(found[0], "민수0");
  EXPECT_EQ(found[2], "민수10") << "in byte order";
}

// ---- Selection

TEST_F(ContactSearchTest, SelectingPutsTheNameAndASpaceIntoKoreanAndEnglishText) {
  const struct {
    int32_t language;
    std::string spelling, name, line;
  } cases[] = {
      {2, "민", "민수", "INSERT_TEXT text=\"민수 \" units=3 before=0 after=0 flags=0"},
      {3, "am", "Amy", "INSERT_TEXT text=\"Amy \" units=4 before=0 after=0 flags=0"},
  };
  for (const auto& c : cases) {
    useContacts(c.language, {{1, c.name, ""}});
    fake.committed.clear();
    ASSERT_EQ(search(c.spelling, c.language), Texts{c.name});
    EXPECT_EQ(ZOMWrap_SelectContactCandidate(0, c.spelling), 0) << c.language;
    EXPECT_EQ(fake.calls, (Lines{c.line})) << c.language;
    EXPECT_EQ(fake.committed, test::utf16(c.name + " ")) << c.language;
  }
}

TEST_F(ContactSearchTest, SelectingReportsTheEngine) {
  useContacts(3, {{1, "Amy", ""}});
  search("a", 3);
  fake.statuses[ZOM_CMD_INSERT_TEXT] = 0xC106000A;
  EXPECT_EQ(ZOMWrap_SelectContactCandidate(0, "a"), -27);
  fake.languageLoaded = false;
  EXPECT_EQ(ZOMWrap_SelectContactCandidate(0, "a"), -14);
}

TEST_F(ContactSearchTest, ANameTooLongForTheEngineIsNotSent) {
  const std::string name = "A" + std::string(253, 'b');  // with the space: 255 units
  useContacts(3, {{1, name, ""}});
  ASSERT_EQ(search("a", 3).size(), 1u);
  EXPECT_EQ(ZOMWrap_SelectContactCandidate(0, "a"), -99);
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ContactSearchTest, AnIndexOutsideTheResultsIsRefused) {
  useContacts(3, {{1, "Amy", ""}, {2, "Amos", ""}, {3, "Amber", ""}});
  ASSERT_EQ(search("am", 3).size(), 3u);
  for (const int32_t index : {3, 4, -1, INT32_MIN}) {
    EXPECT_EQ(ZOMWrap_SelectContactCandidate(index, "am"), -19) << index;
  }
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ContactSearchTest, ChineseSelectionRetypesTheTailOfAMixedSpelling) {
  useContacts(0, {{1, "小明", "王"}, {2, "Amy", ""}, {3, "明Li", ""}});
  const struct {
    const char* name;
    std::string spelling, chosen;
    Lines typed;
  } cases[] = {
      {"Latin tail, Chinese name",
       "王ab",
       "王",
       {"PROCESS_KEY character=97 flags=0 keyId=0", "PROCESS_KEY character=98 flags=0 keyId=0"}},
      {"Zhuyin tail, Latin name", "amyㄨ", "Amy", {"PROCESS_KEY character=12584 flags=0 keyId=0"}},
      {"Latin tail, Latin name", "王ab", "Amy", {}},
      {"no change of script", "王小", "王", {}},
      {"two changes of script", "a王b", "王", {}},
      {"a tail of eight bytes", "王abcdefgh", "王", {}},
      {"a name that mixes scripts", "王ab", "明Li", {}},
  };
  for (const auto& c : cases) {
    fake.keys.clear();
    const Texts found = search(c.chosen, 0, {c.chosen});
    const auto at = std::find(found.begin(), found.end(), c.chosen);
    ASSERT_NE(at, found.end()) << c.name;
    fake.calls.clear();
    EXPECT_EQ(ZOMWrap_SelectContactCandidate(static_cast<int32_t>(at - found.begin()), c.spelling),
              0)
        << c.name;
    EXPECT_EQ(fake.calls, c.typed) << c.name;
  }
}

TEST_F(ContactSearchTest, ChineseSelectionAnswersTheLastKeyTyped) {
  useContacts(0, {{1, "小明", "王"}});
  search("王", 0, {"王"});
  fake.statuses[ZOM_CMD_PROCESS_KEY] = 0xC106000A;
  EXPECT_EQ(ZOMWrap_SelectContactCandidate(1, "王ab"), -27);
  EXPECT_EQ(fake.callCount("PROCESS_KEY"), 1u) << "typing stops at the first failure";
}

TEST_F(ContactSearchTest, SelectingDropsTheEarlierResults) {
  useContacts(0, {{1, "小明", "王"}});
  ASSERT_EQ(search("ㄨㄤ", 0, {"王"}).size(), 2u);
  EXPECT_EQ(ZOMWrap_SelectContactCandidate(0, "ㄨㄤ"), 0);
  EXPECT_EQ(search("ㄨㄤˊ", 0, {"汪"}), Texts{});
}

}  // namespace
