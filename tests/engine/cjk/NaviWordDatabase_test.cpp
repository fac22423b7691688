// The navigation word database over ten-name files written by the project's writer.
#include "engine/cjk/NaviWordDatabase.h"

#include <gtest/gtest.h>

#include "NaviFixtures.h"

namespace {

using navitest::CandidateList;
using navitest::utf16;

// Gives each test a fresh database loaded from the ten Korean names, so choices and weights
// learned in one test do not reach the next.
class NaviKoreanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = navitest::writeImage(dir_, "NaviKoreanData.bin",
                                 navitest::koreanImage(navitest::kKoreanNames));
    ASSERT_EQ(db_.loadKorean(path_.c_str()), kResultSuccess);
  }
  // Turns a word into its id through its jamo, the form the lookup takes. An empty word gives -1,
  // which the searches read as no word in that place. An unknown word fails the expectation and
  // also returns -1.
  int32_t id(const std::string& word) {
    if (word.empty()) return -1;
    int32_t found = -1;
    EXPECT_EQ(db_.koreanWordId(navifile::jamoOf(utf16(word)).c_str(), &found), kResultSuccess);
    EXPECT_NE(found, -1) << word;
    return found;
  }

  // Members are destroyed in reverse order, so the list and the database go before the folder that
  // holds the loaded file.
  test::TempDir dir_;
  std::string path_;
  NaviWordDatabase db_;
  CandidateList list_;
};

// One row serves both typed searches and next-word predictions. Empty context words become -1
// through id(), and the predictions leave the query empty because they do not read it.
struct KoreanSearchCase {
  const char* what;
  const char* twoBack;
  const char* previous;
  const char* query;  // jamo
  std::vector<std::string> expected;
};

// Matches come in kinds, a pair's follower before a follower of the previous word before a plain
// match, and only the best kind found is listed. After 대한민국 the query ㅅ gives 서울 alone, although
// five words begin with ㅅ. Within a kind weight decides: 서울 stands in five names and 서귀포 in one.
TEST_F(NaviKoreanTest, TypedSearchesProposeOnlyTheBestKindOfMatch) {
  const KoreanSearchCase cases[] = {
      {"a prefix ranks the heavier word first", "", "", "ㅅㅓ", {"서울", "서귀포"}},
      {"a longer prefix narrows", "", "", "ㅅㅓㅇ", {"서울"}},
      {"a word continuing the previous word beats plain matches", "", "대한민국", "ㅅ", {"서울"}},
      {"a pair match beats word matches", "대한민국", "서울", "ㅇ", {"역"}},
      {"a word match alone", "", "서울", "ㅇ", {"역"}},
      {"initials match every syllable's consonant", "", "", "ㅅㅇ", {"서울", "수원"}},
      {"initials of another word", "", "", "ㅅㅊ", {"시청"}},
      {"nothing starts with the query", "", "", "ㅎㅏ", {}},
  };
  for (const KoreanSearchCase& c : cases) {
    // A search adds to the list it is given, so without this the candidates of the case before
    // would stay in the comparison.
    list_.clear();
    EXPECT_EQ(db_.findKorean(id(c.twoBack), id(c.previous), utf16(c.query).c_str(), &list_.entries),
              kResultSuccess)
        << c.what;
    EXPECT_EQ(list_.texts(), c.expected) << c.what;
  }
}

TEST_F(NaviKoreanTest, PlainMatchesWhenTheContextContinuesNothing) {
  // 부산 is followed by 역 and 해운대, neither of which begins with ㅅ, so the search falls back to 서울,
  // 서귀포, 시, 수원 and 시청. The last four stand in one name each, so only the first place is checked.
  EXPECT_EQ(db_.findKorean(-1, id("부산"), utf16("ㅅ").c_str(), &list_.entries), kResultSuccess);
  const std::vector<std::string> texts = list_.texts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0], "서울");
}

TEST_F(NaviKoreanTest, NextWordsFollowThePairThenFallBackToTheWord) {
  // After 서울 the word 역 comes first: it stands in five names, 특별시 and 시청 in one each. The pair
  // 대한민국 서울 has a follower of its own, so the other words after 서울 are left out; no name holds
  // 대한민국 부산, so there 부산 alone decides.
  const KoreanSearchCase cases[] = {
      {"words after the pair", "대한민국", "서울", "", {"역"}},
      {"words after the word, heaviest first", "", "서울", "", {"역", "특별시", "시청"}},
      {"no pair match falls back to the word", "대한민국", "부산", "", {"역", "해운대"}},
      {"nothing follows the last word of a name", "", "해운대", "", {}},
  };
  for (const KoreanSearchCase& c : cases) {
    list_.clear();
    EXPECT_EQ(db_.predictKoreanNextWords(id(c.twoBack), id(c.previous), &list_.entries),
              kResultSuccess)
        << c.what;
    EXPECT_EQ(list_.texts(), c.expected) << c.what;
  }
  // With neither context word there is nothing to predict from, which is an error and not an empty
  // success; a null list gets a different code.
  EXPECT_EQ(db_.predictKoreanNextWords(-1, -1, &list_.entries), kNaviNoText);
  EXPECT_EQ(db_.predictKoreanNextWords(-1, id("서울"), nullptr), kResultMissingObject);
}

TEST_F(NaviKoreanTest, FrequentChoicesStandInFrontAndWeightsSaturate) {
  // Chosen three times: in front; twice: still behind.
  db_.setFrequencies(
      {{static_cast<uint32_t>(id("수원")), 3}, {static_cast<uint32_t>(id("시")), 2}});
  ASSERT_EQ(db_.findKorean(-1, -1, utf16("ㅅ").c_str(), &list_.entries), kResultSuccess);
  ASSERT_FALSE(list_.entries.empty());
  EXPECT_EQ(list_.texts()[0], "수원");
  EXPECT_NE(list_.texts()[1], "시");

  // Counts of 65535 saturate the weight: the most chosen word ranks first by weight alone
  // (the list is emptied so that it is no longer put in front), and learning keeps it there.
  const int32_t cityHall = id("시청");
  // Setting the counts replaces the earlier ones: the export below holds this single record and no
  // longer those of 수원 and 시.
  db_.setFrequencies({{static_cast<uint32_t>(cityHall), 0xFFFF}});
  ASSERT_EQ(db_.applyKoreanFrequencies(), kResultSuccess);
  // One more choice on top of 65535 must leave the 16-bit count where it is; wrapping round would
  // bring it to 0.
  ASSERT_EQ(db_.learnKoreanWord(cityHall), kResultSuccess);
  std::vector<NaviFrequencyRecord> records;
  ASSERT_EQ(db_.exportFrequencies(&records), kResultSuccess);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].count, 0xFFFF);
  db_.setFrequencies({});
  // Learns again while the weight is already at its top. A weight that wrapped here would be
  // small, and 서울 would come before 시청 in the search below.
  ASSERT_EQ(db_.learnKoreanWord(cityHall), kResultSuccess);
  list_.clear();
  ASSERT_EQ(db_.findKorean(-1, -1, utf16("ㅅ").c_str(), &list_.entries), kResultSuccess);
  EXPECT_EQ(list_.texts()[0], "시청");
  EXPECT_EQ(db_.learnKoreanWord(-1), kNaviNoText);
}

TEST_F(NaviKoreanTest, ASearchStopsAt48Candidates) {
  std::string names;
  for (int i = 0; i < 60; ++i) {
    // Builds sixty distinct two-syllable names, 가 followed by the syllables from 나 on: 0xAC00 + 28
    // * 21 * 2 is 0xB098, or 나, and i steps through the ones after it. All sixty match the query
    // ㄱㅏ, more than a search may list.
    names += navitest::utf8(std::u16string{u'가', static_cast<char16_t>(0xAC00 + 28 * 21 * 2 + i)});
    names += "\n";
  }
  const std::string path = navitest::writeImage(dir_, "Many.bin", navitest::koreanImage(names));
  ASSERT_EQ(db_.loadKorean(path.c_str()), kResultSuccess);
  // The limit counts the entries already in the list: from 0 the search adds 48 of the sixty, from
  // 47 just one, and from 48 none. The blank entries belong to the list, which deletes them when
  // cleared.
  for (size_t before : {size_t{0}, size_t{10}, size_t{47}, size_t{48}}) {
    list_.clear();
    for (size_t i = 0; i < before; ++i) list_.entries.push_back(new SuggestionEntry());
    ASSERT_EQ(db_.findKorean(-1, -1, utf16("ㄱㅏ").c_str(), &list_.entries), kResultSuccess);
    EXPECT_EQ(list_.entries.size(), std::max<size_t>(before, kNaviMaxCandidates)) << before;
  }
}

TEST_F(NaviKoreanTest, CandidateTextsAreBounded) {
  struct Case {
    const char* what;
    std::u16string text;
    EngineResult result;
    size_t added;
  } cases[] = {
      {"19 units fit", std::u16string(19, u'가'), kResultSuccess, 1},
      {"20 units are skipped", std::u16string(20, u'가'), kResultSuccess, 0},
      {"an empty text is refused", u"", kResultBadArgument, 0},
  };
  for (const Case& c : cases) {
    list_.clear();
    EXPECT_EQ(db_.addCandidate(c.text.c_str(), 1, &list_.entries, -1), c.result) << c.what;
    EXPECT_EQ(list_.entries.size(), c.added) << c.what;
  }
  EXPECT_EQ(db_.addCandidate(nullptr, 1, &list_.entries, -1), kResultMissingObject);
  // Word texts always end inside the caller's 20 units.
  char16_t text[kNaviTextUnits];
  // Filled with a visible unit so that the end mark must come from the call; a text left without
  // one would run on into the x units and fail the comparison.
  std::fill(std::begin(text), std::end(text), u'x');
  ASSERT_EQ(db_.koreanWordText(id("대한민국"), text), kResultSuccess);
  // The word comes back as its jamo, 11 units for 대한민국, and not as the four syllables.
  EXPECT_EQ(std::u16string(text), navifile::jamoOf(u"대한민국"));
}

TEST_F(NaviKoreanTest, SelectionsAreEditedAndLearned) {
  const int32_t seoul = id("서울");
  // Adding a selection does two things: it becomes the selected word, and its choice is counted,
  // which is why a frequency record exists without any call to learn.
  ASSERT_EQ(db_.addSelection(seoul, u"서울"), kResultSuccess);
  EXPECT_EQ(db_.selectedIndex(), seoul);
  std::vector<NaviFrequencyRecord> records;
  db_.exportFrequencies(&records);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].entryIndex, static_cast<uint32_t>(seoul));

  // The steps run in order on one database, each starting from the selections the one before left,
  // so they cannot be reordered. They begin with 서울: removing a unit leaves 서, whose id becomes -1
  // because it is no longer that word, and removing another takes the entry away.
  struct Step {
    const char* what;
    int action;  // 0 remove last character, 1 add
    int32_t id;
    std::u16string text;
    std::vector<std::pair<int32_t, std::u16string>> expected;
  } steps[] = {
      {"a longer entry loses its last unit and its id", 0, 0, u"", {{-1, u"서"}}},
      {"a one-unit entry is removed", 0, 0, u"", {}},
      {"nothing to remove", 0, 0, u"", {}},
      {"id -1 records no entry", 1, -1, u"역", {}},
      {"a long text is cut to 19 units",
       1,
       7,
       std::u16string(25, u'a'),
       {{7, std::u16string(19, u'a')}}},
  };
  for (const Step& step : steps) {
    if (step.action == 0) {
      db_.removeLastSelectionCharacter();
    } else {
      db_.addSelection(step.id, step.text.c_str());
    }
    std::vector<NaviSelectionEntry> entries;
    ASSERT_EQ(db_.copySelections(&entries), kResultSuccess);
    std::vector<std::pair<int32_t, std::u16string>> got;
    for (const NaviSelectionEntry& e : entries) {
      // Has to stop the test before the next line, which uses the length as an index into the
      // 20-unit text.
      ASSERT_LT(e.length, kNaviTextUnits);
      EXPECT_EQ(e.text[e.length], 0) << step.what;
      got.emplace_back(e.id, std::u16string(e.text, e.length));
    }
    EXPECT_EQ(got, step.expected) << step.what;
  }
  db_.clearSelections();
  std::vector<NaviSelectionEntry> entries;
  db_.copySelections(&entries);
  EXPECT_TRUE(entries.empty());
}

// The cases sit on both sides of each change of slope, at 10, 50, 150 and 999, where the weight
// still rises by just one: 50 gives 25 and 51 gives 26. Up to 10 the weight is the count itself;
// from 1000 on the listed values fit 100 plus a thousandth of the count, rounded down, so 65535
// gives 165.
TEST(NaviWeightBands, MapNameCountsToWeights) {
  const std::pair<uint32_t, uint16_t> cases[] = {
      {0, 0},    {1, 1},    {10, 10},  {11, 11},   {20, 14},    {50, 25},    {51, 26},
      {100, 32}, {150, 40}, {151, 41}, {999, 100}, {1000, 101}, {5000, 105}, {65535, 165},
  };
  for (const auto& [k, weight] : cases) EXPECT_EQ(naviWeightOfCount(k), weight) << k;
}

// Starts with an empty database, so each test decides what is loaded and can look at a refused
// load by itself.
class NaviLoadTest : public ::testing::Test {
 protected:
  std::string write(const std::vector<uint8_t>& image) {
    return navitest::writeImage(dir_, "data.bin", image);
  }
  // The call reports both languages at once; the Japanese flag is read only because the call needs
  // a place for it.
  uint8_t loadedKorean() {
    uint8_t japanese = 0, korean = 0;
    db_.loadedLanguages(&japanese, &korean);
    return korean;
  }
  test::TempDir dir_;
  NaviWordDatabase db_;
};

TEST_F(NaviLoadTest, DamagedOrForeignFilesAreRefused) {
  // One name of one word: the bytes after the word trie are N(4) c(1) id(3) W(4) k(2) n(3).
  const std::vector<uint8_t> one = navitest::koreanImage("서울\n");
  // The 17 is the sum of the field sizes listed above, 4 + 1 + 3 + 4 + 2 + 3. Counted from here,
  // the word count of the name is at 4, its word id at 5 and the name number at 14, which are the
  // offsets patched below.
  const size_t tail = one.size() - 17;
  // Overwrites bytes of a copy in place, so the file keeps its length and the changed field alone
  // can cause the refusal.
  auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> image = one;
    std::copy(bytes.begin(), bytes.end(), image.begin() + offset);
    return image;
  };
  std::vector<uint8_t> trailing = one;
  trailing.insert(trailing.end(), {1, 2, 3});
  // The version length is the third and fourth byte, low byte first: 0x2C and 0x01 make 0x012C, or
  // 300. The version text follows, so the image is 304 bytes and really holds all it announces; it
  // is refused for the limit, not for being short.
  std::vector<uint8_t> longVersion = {0, 0, 0x2C, 0x01};  // V = 300
  longVersion.resize(4 + 300, 'v');
  // Short files and a count that needs more bytes than there are give kResultBadData; values that
  // can be read but point outside their range give kResultBadFileHeader. The cut of 8 bytes leaves
  // 9 of the tail: the name count, the one name and the first byte of W.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    EngineResult result;
  } cases[] = {
      {"a whole file", one, kResultSuccess},
      {"trailing bytes are ignored", trailing, kResultSuccess},
      {"the other language", navitest::japaneseImage("と/都\n"), kNaviWrongLanguage},
      {"cut inside the postings", std::vector<uint8_t>(one.begin(), one.end() - 1), kResultBadData},
      {"cut after the names", std::vector<uint8_t>(one.begin(), one.end() - 8), kResultBadData},
      {"cut inside the head", std::vector<uint8_t>(one.begin(), one.begin() + 3), kResultBadData},
      {"a name of 21 words", patched(tail + 4, {21}), kResultBadFileHeader},
      {"a word id past the postings", patched(tail + 5, {1, 0, 0}), kResultBadFileHeader},
      {"a name number past the names", patched(tail + 14, {2, 0, 0}), kResultBadFileHeader},
      {"a name count the file cannot hold", patched(tail, {0xFF, 0xFF, 0xFF, 0x7F}),
       kResultBadData},
      {"a version over 259 bytes", longVersion, kResultBadFileHeader},
  };
  for (const Case& c : cases) {
    // Empties the database first, so the loaded flag checked below tells about this file and not
    // about an earlier one that loaded.
    ASSERT_EQ(db_.clear(), kResultSuccess);
    EXPECT_EQ(db_.loadKorean(write(c.image).c_str()), c.result) << c.what;
    EXPECT_EQ(loadedKorean(), c.result == kResultSuccess ? 1 : 0) << c.what;
  }
  EXPECT_EQ(db_.loadKorean(nullptr), kNaviNoText);
  EXPECT_EQ(db_.loadKorean((dir_.path() / "missing.bin").c_str()), kResultFileOpenFailed);
}

TEST_F(NaviLoadTest, ReadVersionHandsBackTheHead) {
  const std::string path = write(navitest::koreanImage("서울\n", "2026.12"));
  char* text = nullptr;
  uint16_t length = 0;
  // Works on a database that has loaded nothing. The text is handed over to the caller, who
  // releases it with std::free, and the length of 7 leaves out the end mark.
  ASSERT_EQ(db_.readVersion(path.c_str(), &text, &length), kResultSuccess);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "2026.12");
  EXPECT_EQ(length, 7);
  std::free(text);
  EXPECT_EQ(db_.readVersion(nullptr, &text, &length), kNaviNoText);
}

// The Japanese counterpart of the Korean fixture; words here have a reading and a written form,
// each looked up on its own.
class NaviJapaneseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = navitest::writeImage(dir_, "NaviJapaneseData.bin",
                                 navitest::japaneseImage(navitest::kJapaneseNames));
    ASSERT_EQ(db_.loadJapanese(path_.c_str()), kResultSuccess);
  }
  // Asks for the exact reading alone, passing null where the ids of longer readings would go. The
  // result starts at -1, so callers can tell a reading that was not found.
  int32_t readingId(const std::string& reading) {
    int32_t exact = -1;
    EXPECT_EQ(db_.japaneseReadingIds(utf16(reading).c_str(), &exact, nullptr, true),
              kResultSuccess);
    return exact;
  }

  test::TempDir dir_;
  std::string path_;
  NaviWordDatabase db_;
  CandidateList list_;
};

TEST_F(NaviJapaneseTest, ReadingsProposeTheirWrittenFormsThenLongerReadings) {
  // The written form of the exact reading comes first whatever it weighs: for とう that is 塔, in one
  // name, before 東京, in four. For と both are completions, and 東京 goes before 塔.
  const struct {
    const char* what;
    const char* reading;
    std::vector<std::string> expected;
  } cases[] = {
      {"one unit: exact, then completions by weight", "と", {"都", "東京", "塔"}},
      {"longer: exact, then completions by name count", "とう", {"塔", "東京"}},
      {"a whole reading", "とうきょう", {"東京"}},
      {"completions only", "きょう", {"京都"}},
      {"nothing", "ぬ", {}},
  };
  for (const auto& c : cases) {
    list_.clear();
    EXPECT_EQ(db_.findJapanese(nullptr, nullptr, utf16(c.reading).c_str(), &list_.entries),
              kResultSuccess)
        << c.what;
    EXPECT_EQ(list_.texts(), c.expected) << c.what;
  }
  EXPECT_EQ(db_.findJapanese(nullptr, nullptr, u"", &list_.entries), kNaviNoText);
}

TEST_F(NaviJapaneseTest, NextWordsThenLaterWords) {
  const struct {
    const char* what;
    const char16_t* twoBack;
    const char16_t* previous;
    const char* reading;
    std::vector<std::string> expected;
  } cases[] = {
      {"direct followers by name count, then later words by weight",
       nullptr,
       u"東京",
       "とうきょう",
       {"駅", "タワー", "都", "庁", "前"}},
      {"after a pair only that pair's follower", u"日本", u"東京", "とうきょう", {"駅"}},
      {"a pair no name holds falls back to the previous word",
       u"大阪",
       u"東京",
       "とうきょう",
       {"駅", "タワー", "都", "庁", "前"}},
      {"an unknown word two back is left out",
       u"未知",
       u"東京",
       "とうきょう",
       {"駅", "タワー", "都", "庁", "前"}},
      {"a follower in one name and a later word in another shows twice",
       nullptr,
       u"大阪",
       "おおさか",
       {"駅", "城", "駅"}},
      {"nothing follows the last word of a name", nullptr, u"塔", "とう", {}},
      {"an unknown previous word proposes nothing", nullptr, u"未知", "とうきょう", {}},
  };
  for (const auto& c : cases) {
    // The reading has to be a known one even where the written word is unknown, because a reading
    // of -1 is refused while an unknown written word just gives an empty list.
    const int32_t reading = readingId(c.reading);
    ASSERT_NE(reading, -1) << c.what;
    list_.clear();
    EXPECT_EQ(db_.predictJapaneseNextWords(c.twoBack, c.previous, reading, &list_.entries),
              kResultSuccess)
        << c.what;
    EXPECT_EQ(list_.texts(), c.expected) << c.what;
  }
  EXPECT_EQ(db_.predictJapaneseNextWords(nullptr, u"東京", -1, &list_.entries), kNaviNoText);
  EXPECT_EQ(db_.predictJapaneseNextWords(nullptr, nullptr, 0, &list_.entries),
            kResultMissingObject);
}

// A one-unit reading ranks its completions by the written forms' weights, which learning raises;
// a longer one by the number of names holding each reading with its written form.
TEST_F(NaviJapaneseTest, CompletionsRankByWeightOrByNameCount) {
  const struct {
    const char* what;
    int chosen;  // times 大津 has been chosen before the search
    const char* reading;
    std::vector<std::string> expected;
  } cases[] = {
      {"one unit: 大阪 weighs 2, 大津 1", 0, "お", {"大阪", "大津"}},
      {"one unit: 大津 chosen twice weighs 3", 2, "お", {"大津", "大阪"}},
      {"two units: 大阪 is in two names whatever was chosen", 2, "おお", {"大阪", "大津"}},
  };
  // Counts the choices made so far across the cases, because they stay in the database; the loop
  // below adds only what is still lacking. The cases must therefore be in rising order of chosen,
  // and the last one makes no new choice.
  int chosen = 0;
  for (const auto& c : cases) {
    for (; chosen < c.chosen; ++chosen)
      ASSERT_EQ(db_.addSelection(readingId("おおつ"), u"大津"), kResultSuccess);
    list_.clear();
    EXPECT_EQ(db_.findJapanese(nullptr, nullptr, utf16(c.reading).c_str(), &list_.entries),
              kResultSuccess)
        << c.what;
    EXPECT_EQ(list_.texts(), c.expected) << c.what;
  }
}

// What a search adds to a list that already holds entries: a second pass (completions, later
// words) starts only below 48 entries, and completions leave out what the list shows.
TEST_F(NaviJapaneseTest, SearchesAddToWhatTheListHolds) {
  int32_t tokyo = -1;
  ASSERT_EQ(db_.japaneseWrittenId(u"東京", &tokyo), kResultSuccess);
  const struct {
    const char* what;
    size_t blanks;
    std::vector<std::string> shown;
    const char* reading;  // null: the words after the word 東京
    std::vector<std::string> added;
  } cases[] = {
      {"a completion the list shows is left out", 0, {"東京"}, "と", {"都", "塔"}},
      {"47 entries: the exact form fills the list", 47, {}, "と", {"都"}},
      {"46 entries: completions start and stop at 48", 46, {}, "と", {"都", "東京"}},
      {"45 entries: the followers fill the list", 45, {}, nullptr, {"駅", "タワー", "都"}},
      {"44 entries: later words start and stop at 48", 44, {}, nullptr,
       {"駅", "タワー", "都", "庁"}},
  };
  for (const auto& c : cases) {
    list_.clear();
    for (size_t i = 0; i < c.blanks; ++i) list_.entries.push_back(new SuggestionEntry());
    for (const std::string& text : c.shown) {
      const std::u16string wide = utf16(text);
      list_.entries.push_back(new SuggestionEntry(0, wide.data(), wide.size(), 0));
    }
    // The entries put in above are set aside by position, so the comparison covers what the call
    // added and nothing else.
    const size_t before = list_.entries.size();
    // A null reading picks the prediction by word ids, which takes the written form as an id where
    // predictJapaneseNextWords takes it as text.
    const EngineResult result =
        c.reading != nullptr
            ? db_.findJapanese(nullptr, nullptr, utf16(c.reading).c_str(), &list_.entries)
            : db_.predictJapaneseAfterWord(readingId("とうきょう"), tokyo, &list_.entries);
    EXPECT_EQ(result, kResultSuccess) << c.what;
    const std::vector<std::string> texts = list_.texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<std::ptrdiff_t>(before),
                                       texts.end()),
              c.added)
        << c.what;
  }
}

TEST_F(NaviJapaneseTest, RefusalsWithoutATextListOrData) {
  NaviWordDatabase empty;
  int32_t id = 0;
  // The calls run while this table is being filled, before the loop compares the codes. Sharing
  // one list among them lets the last check show that none of the refusals added an entry.
  const struct {
    const char* what;
    EngineResult got;
    EngineResult expected;
  } cases[] = {
      {"no reading", db_.findJapanese(nullptr, nullptr, nullptr, &list_.entries), kNaviNoText},
      {"no list", db_.findJapanese(nullptr, nullptr, u"と", nullptr), kResultMissingObject},
      {"nothing loaded", empty.findJapanese(nullptr, nullptr, u"と", &list_.entries),
       kNaviNotLoaded},
      {"no reading trie", empty.japaneseReadingIds(u"と", &id, nullptr, true), kResultBadArgument},
      {"no written trie", empty.japaneseWrittenId(u"東京", &id), kResultBadArgument},
      {"learning without a written trie", empty.learnJapaneseWord(0, u"東京"),
       kResultNotInitialised},
      {"learning id -1", db_.learnJapaneseWord(-1, u"東京"), kNaviNoText},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_TRUE(list_.entries.empty());
}

TEST_F(NaviJapaneseTest, ChoosingAWordLearnsItsWrittenForm) {
  const int32_t tower = readingId("たわー");
  ASSERT_EQ(db_.addSelection(tower, u"タワー"), kResultSuccess);
  ASSERT_EQ(db_.addSelection(tower, u"タワー"), kResultSuccess);
  ASSERT_EQ(db_.addSelection(tower, u"タワー"), kResultSuccess);
  std::vector<NaviFrequencyRecord> records;
  db_.exportFrequencies(&records);
  // Three choices of one word raise a single record to 3 instead of adding three records.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].count, 3);
  // Chosen three times: in front of the others that follow 東京.
  ASSERT_EQ(db_.predictJapaneseNextWords(nullptr, u"東京", readingId("とうきょう"), &list_.entries),
            kResultSuccess);
  EXPECT_EQ(list_.texts()[0], "タワー");
  // A written form that is not in the loaded data gives the same code as learning with no data
  // loaded at all, so this code alone does not tell the two apart.
  EXPECT_EQ(db_.learnJapaneseWord(tower, u"未知"), kResultNotInitialised);
}

}  // namespace
