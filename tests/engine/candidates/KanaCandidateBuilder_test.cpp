// The Japanese conversion builder over a small romaji set (とうきょう → 東京, 当協, ...): the
// entry checks, the page room after navigation words, navigation words from a fake database,
// pages that continue, replay and end, the sources each delivered once per input, the
// conversion-only option, the fallbacks a full page leaves out (plain readings, typed variants,
// digit forms), next-word predictions after a word, the shorter conversions of a reading and the
// caller's context link after every kind of exit and every refused allocation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "EngineAllocation.h"
#include "engine/core/CoreServices.h"
#include "engine/corebuilders/CoreKanaCandidateBuilder.h"
#include "engine/corebuilders/SuggestionBuilders.h"
#include "input/Token.h"
#include "input/TokenNode.h"

namespace conversiontest::kanacandidatebuildertest {
namespace {

constexpr uint32_t kBuild = 0x10000;

// The engine's builders, with the next-word requests recorded (and answered with nothing).
struct RecordingBuilders : SuggestionBuilders {
  EngineResult addNextWordCandidates(PredictionCore&, const NextWordFill& fill,
                                     uint16_t* count) override {
    nextWordWanted.push_back(fill.wanted);
    *count = 0;
    return nextWordResult;
  }
  std::vector<uint16_t> nextWordWanted;
  EngineResult nextWordResult = kResultSuccess;
};

// A loaded navigation database whose reading search and next-word prediction append a given
// number of destination words.
struct FakeNavi : NaviWordDatabase {
  EngineResult clear() override { return kResultSuccess; }
  int32_t selectedIndex() override { return selected; }
  void clearSelection() override { selected = -1; }
  void setFrequencies(const std::vector<NaviFrequencyRecord>&) override {}
  EngineResult exportFrequencies(std::vector<NaviFrequencyRecord>*) override {
    return kResultSuccess;
  }
  EngineResult koreanWordId(const char16_t*, int32_t* id) override {
    *id = -1;
    return kResultSuccess;
  }
  EngineResult findKorean(int32_t, int32_t, const char16_t*,
                          std::vector<SuggestionEntry*>*) override {
    return kResultSuccess;
  }
  EngineResult predictKoreanNextWords(int32_t, int32_t, std::vector<SuggestionEntry*>*) override {
    return kResultSuccess;
  }
  EngineResult findJapanese(const char16_t*, const char16_t*, const char16_t*,
                            std::vector<SuggestionEntry*>* list) override {
    fill(list);
    return findResult;
  }
  EngineResult predictJapaneseNextWords(const char16_t*, const char16_t*, int32_t,
                                        std::vector<SuggestionEntry*>* list) override {
    fill(list);
    return kResultSuccess;
  }
  EngineResult japaneseReadingIds(const char16_t*, int32_t* exact, std::vector<uint32_t>*,
                                  bool) override {
    *exact = 7;
    return kResultSuccess;
  }
  void fill(std::vector<SuggestionEntry*>* list) const {
    for (int i = 0; i < words; ++i) {
      const std::u16string text = u"名所" + std::u16string(1, static_cast<char16_t>(u'A' + i));
      list->push_back(new SuggestionEntry(1, text.data(), text.size(), i));
    }
  }
  int words = 0;
  int32_t selected = -1;
  EngineResult findResult = kResultSuccess;
};

class KanaBuilderTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    core_.setCjkBridge(&japanese_.bridge);
    DictionaryBase* dictionaries[] = {japanese_.data.dictionary()};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 1, 0), kResultSuccess);
    core_.setCandidateBuilders(&builders_);
  }
  void TearDown() override {
    clear();
    core_.navigation().attachNaviWordDatabase(nullptr);
    core_.setCjkBridge(nullptr);
    ConversionCore::TearDown();
  }
  void clear() {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
  void newInput() {
    core_.conversionWorkingState().resetConversionState();
    core_.sourceState().candidatePages.clear();
    core_.sourceState().candidatePageCount = 0;
    core_.sourceState().requestFlags = 0;
  }

  std::unique_ptr<InputRecord> typed(const std::u16string& keys) {
    auto input = std::make_unique<InputRecord>();
    std::copy(keys.begin(), keys.end(), input->keyBuffer);
    input->keyCount = input->keyCursor = keys.size();
    EXPECT_TRUE(input->compositionText.assign(keys.data(), keys.size()));
    input->compositionLength = keys.size();
    input->compositionType = 1;
    // As the session does after each key: the segments and the readings of the keys.
    // A reading of no kana word (digits, a mark) answers 3.
    if (!keys.empty()) {
      const EngineResult read = core_.buildKanaReading(input.get());
      EXPECT_TRUE(read == kResultSuccess || read == kResultNotFound) << read;
    }
    return input;
  }
  CandidateRequest request(uint16_t page, uint32_t pageSize = 10, uint32_t flags = kBuild) {
    CandidateRequest r;
    r.flags = flags;
    r.listLimit = pageSize;
    r.wantedCount = pageSize;
    r.page = page;
    r.candidates = &list_;
    return r;
  }
  EngineResult build(InputRecord* input, CandidateRequest r, TokenNode* context = nullptr) {
    clear();
    return CoreKanaCandidateBuilder(core_).buildKanaCandidates(nullptr, context, nullptr, input,
                                                               kJapanese, &r, 0);
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_)
      out.emplace_back(entry->text.data(), entry->text.length());
    return out;
  }
  size_t kindCount(int32_t kind) const {
    return static_cast<size_t>(
        std::count_if(list_.begin(), list_.end(), [&](const auto* e) { return e->kind == kind; }));
  }
  size_t countOf(const std::u16string& text) const {
    const std::vector<std::u16string> all = texts();
    return static_cast<size_t>(std::count(all.begin(), all.end(), text));
  }
  void navigate(int words) {
    navi_.words = words;
    core_.navigation().attachNaviWordDatabase(&navi_);
    core_.navigation().setNaviMode(1);
    core_.navigation().setNaviDatabaseLoaded(1);
  }

  uint8_t ids_[1] = {kJapanese};  // the core keeps the list
  JapaneseInput japanese_;
  RecordingBuilders builders_;
  FakeNavi navi_;
  SuggestionEntryList list_;
};

TEST(KanaPageRoomTest, ConversionsGetThreeQuartersOfWhatTheNavigationWordsLeave) {
  struct Case {
    uint16_t pageSize;
    int16_t navi;
    uint16_t remaining;
    uint16_t target;
  };
  const Case cases[] = {{4, 0, 4, 3},   {2, 0, 2, 2},   {10, 4, 6, 4},
                        {10, 10, 0, 2}, {10, 48, 0, 2}, {50, -1, 50, 37}};
  for (const Case& c : cases) {
    const KanaPageRoom room = kanaPageRoom(c.pageSize, c.navi);
    EXPECT_EQ(room.remaining, c.remaining) << c.pageSize << "/" << c.navi;
    EXPECT_EQ(room.conversionTarget, c.target) << c.pageSize << "/" << c.navi;
  }
}

TEST_F(KanaBuilderTest, EntryChecksAnswerBeforeAnythingIsBuilt) {
  auto input = typed(u"toukyou");
  EXPECT_EQ(CoreKanaCandidateBuilder(core_).buildKanaCandidates(nullptr, nullptr, nullptr,
                                                                input.get(), kJapanese, nullptr, 0),
            kResultMissingObject);
  EXPECT_EQ(build(input.get(), request(0, 10, 0)), kResultSuccess) << "no 0x10000";
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(core_.sourceState().candidatePageCount, 0u);
  EXPECT_EQ(input->keyText.length(), 0u);

  EXPECT_EQ(build(nullptr, request(0)), 0) << "no input record";
  core_.setCjkBridge(&bridge_);  // Pinyin
  EXPECT_EQ(build(input.get(), request(0)), 0);
  core_.setCjkBridge(nullptr);  // alphabetic input, as for a keyed token
  EXPECT_EQ(build(input.get(), request(0)), 0);
  EXPECT_TRUE(list_.empty());
}

TEST_F(KanaBuilderTest, RomajiConvertsToItsWordsBestFirst) {
  auto input = typed(u"toukyou");
  ASSERT_EQ(build(input.get(), request(0)), kResultSuccess);
  const std::vector<std::u16string> words = texts();
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), u"東京");
  EXPECT_EQ(countOf(u"当協"), 1u);
  EXPECT_EQ(std::u16string(input->keyText.data(), input->keyText.length()), u"toukyou");
}

// Without the data set's word costs the counted search orders the lists: the whole-reading words
// by their counts, with the best longer phrase (東京都地, counted 70) moved before 当協 (10).
TEST_F(KanaBuilderTest, WithoutWordCostsTheCountedOrderStays) {
  ASSERT_EQ(japanese_.bridge.japaneseCosts(), nullptr);
  auto input = typed(u"toukyou");
  ASSERT_EQ(build(input.get(), request(0, 20)), kResultSuccess);
  const std::vector<std::u16string> words = texts();
  ASSERT_GE(words.size(), 5u);
  EXPECT_EQ(std::vector<std::u16string>(words.begin(), words.begin() + 5),
            (std::vector<std::u16string>{u"東京", u"東京都地", u"当協", u"とうきょう", u"東京都"}));
}

TEST_F(KanaBuilderTest, PagesContinueReplayAndEndBeyondTheCache) {
  auto input = typed(u"toukyou");
  ASSERT_EQ(build(input.get(), request(0, 2)), kResultSuccess);
  const std::vector<std::u16string> first = texts();
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(build(input.get(), request(1, 2)), kResultSuccess);
  const std::vector<std::u16string> second = texts();
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, first) << "the next page continues the lists";
  ASSERT_EQ(core_.sourceState().candidatePageCount, 2u);

  ASSERT_EQ(build(input.get(), request(1, 2)), kResultSuccess);
  EXPECT_EQ(texts(), second) << "an earlier page replays";
  EXPECT_EQ(build(input.get(), request(3, 2)), kResultNotFound) << "beyond the cache";
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(core_.sourceState().candidatePageCount, 2u);

  ASSERT_EQ(build(input.get(), request(2, 2)), kResultSuccess);
  for (const std::u16string& text : texts()) {
    EXPECT_EQ(std::count(first.begin(), first.end(), text), 0);
    EXPECT_EQ(std::count(second.begin(), second.end(), text), 0);
  }
  ASSERT_EQ(build(input.get(), request(0, 2)), kResultSuccess);
  EXPECT_EQ(texts(), first);
}

TEST_F(KanaBuilderTest, EqualKeysAreNotConvertedAgain) {
  auto input = typed(u"toukyou");
  ASSERT_EQ(build(input.get(), request(0, 2)), kResultSuccess);
  ConversionCandidateState& state = core_.conversionState();
  state.primary().clear();
  state.secondary().clear();
  core_.sourceState().candidatePages.clear();
  core_.sourceState().candidatePageCount = 0;
  build(input.get(), request(0, 2));
  EXPECT_EQ(countOf(u"東京"), 0u) << "the emptied lists were not filled by a second conversion";
}

TEST_F(KanaBuilderTest, EachSourceDeliversOnceOverThePagesOfOneInput) {
  auto input = typed(u"toukyou");
  std::vector<std::u16string> all;
  for (uint16_t page = 0; page < 6; ++page) {
    const EngineResult result = build(input.get(), request(page, 2));
    if (result != kResultSuccess) break;
    const std::vector<std::u16string> words = texts();
    all.insert(all.end(), words.begin(), words.end());
  }
  ASSERT_GT(all.size(), 2u) << "more than one page";
  for (const std::u16string& text : all)
    EXPECT_EQ(std::count(all.begin(), all.end(), text), 1) << "repeated over the pages";
}

TEST_F(KanaBuilderTest, TheKanaReadingOfNoWordIsOfferedOnceAsAPlainReading) {
  auto input = typed(u"kinn");  // きん: no dictionary word, no conversion
  std::vector<const SuggestionEntry*> readings;
  size_t plain = 0;
  for (uint16_t page = 0; page < 3; ++page) {
    if (build(input.get(), request(page, 3)) != kResultSuccess) break;
    for (const SuggestionEntry* entry : list_) {
      if (entry->kind == 0 && entry->text.length() == 2 &&
          std::u16string(entry->text.data(), 2) == u"きん")
        ++plain;
    }
  }
  EXPECT_EQ(plain, 1u);
  EXPECT_NE(core_.sourceState().requestFlags & 0x8000, 0u);
}

TEST_F(KanaBuilderTest, SearchModeEndsThePageWithTheDisplayReading) {
  core_.setSearchMode(1);
  auto input = typed(u"toukyou");
  ASSERT_EQ(build(input.get(), request(0, 2)), kResultSuccess);
  ASSERT_FALSE(list_.empty());
  EXPECT_LE(list_.size(), 2u);
  EXPECT_EQ(texts().back(), std::u16string(input->displayReading));
  EXPECT_EQ(list_.back()->kind, 0);
  core_.setSearchMode(0);
}

TEST_F(KanaBuilderTest, ConversionOnlyOptionGivesTheTypedTextWhenNothingConverts) {
  ASSERT_EQ(core_.setInputTypeOption(1), kResultSuccess);
  auto input = typed(u"kinn");
  build(input.get(), request(0));
  ASSERT_EQ(list_.size(), 1u);
  EXPECT_EQ(texts().front(), std::u16string(input->mappedReading));
  EXPECT_EQ(list_.front()->kind, 0);
  core_.setInputTypeOption(0);
}

TEST_F(KanaBuilderTest, NavigationWordsLeaveTheLastOf48PlacesToTheReading) {
  struct Case {
    int words;
    size_t size;
  };
  for (const Case c : {Case{47, 48}, Case{48, 48}}) {
    SCOPED_TRACE(c.words);
    newInput();
    navigate(c.words);
    auto input = typed(u"toukyou");
    build(input.get(), request(0, 60));
    ASSERT_GE(list_.size(), c.size);
    EXPECT_EQ(std::u16string(list_[c.size - 1]->text.data(), list_[c.size - 1]->text.length()),
              std::u16string(input->displayReading));
    if (c.words == 48) {
      EXPECT_EQ(countOf(u"名所" + std::u16string(1, static_cast<char16_t>(u'A' + 47))), 0u)
          << "the 48th word made room";
    }
  }
}

TEST_F(KanaBuilderTest, SearchModeTurnsAPageOf50Into30) {
  for (const uint8_t search : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(search));
    newInput();
    core_.setSearchMode(search);
    navigate(30);
    auto input = typed(u"toukyou");
    build(input.get(), request(0, 50));
    // 30 words and the reading fill a page of 30; a page of 50 keeps room for conversions.
    EXPECT_EQ(countOf(u"東京") != 0, search == 0);
  }
  core_.setSearchMode(0);
}

// Before a key the next words after a chosen destination are the navigation list's alone, however
// few or many it has (the room it leaves a page: KanaPageRoomTest): none are asked of the
// conversion, whose next words after a place name are the general text's.
TEST_F(KanaBuilderTest, BeforeAKeyTheNavigationListGivesTheNextWordsAlone) {
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"東京", 2));
  std::unique_ptr<TokenNode> context(newTokenNode(token));
  for (const int words : {0, 3, 40}) {
    SCOPED_TRACE(words);
    newInput();
    navigate(words);
    builders_.nextWordWanted.clear();
    auto input = typed(u"");
    EXPECT_EQ(build(input.get(), request(0, 10), context.get()), kResultSuccess);
    EXPECT_TRUE(builders_.nextWordWanted.empty());
    EXPECT_EQ(list_.size(), static_cast<size_t>(words));
    EXPECT_EQ(context->next(), nullptr);
  }
}

// Without a selected index the last chosen entry stands for the previous word only when it holds
// that word's text; an entry of the same length with another text proposes nothing.
TEST_F(KanaBuilderTest, TheLastChosenEntryLeadsTheNextWordsOnlyWhenItIsThePreviousWord) {
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"東京", 2));
  std::unique_ptr<TokenNode> context(newTokenNode(token));
  const struct {
    const char* what;
    const char16_t* chosen;
    size_t proposed;
  } cases[] = {
      {"the previous word itself", u"東京", 1},
      {"another text of the same length", u"大阪", 0},
      {"another length: the previous word is looked up", u"京都府", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    newInput();
    navigate(1);
    navi_.clearSelections();
    ASSERT_EQ(navi_.addSelection(5, c.chosen), kResultSuccess);
    auto input = typed(u"");
    build(input.get(), request(0, 10), context.get());
    EXPECT_EQ(countOf(u"名所A"), c.proposed);
  }
  navi_.clearSelections();
}

TEST_F(KanaBuilderTest, TheContextLinkIsRestoredAfterEveryExit) {
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"w", 1));
  std::unique_ptr<TokenNode> context(newTokenNode(token));
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::u16string keys;
    uint16_t page;
  };
  const Case cases[] = {
      {"conversion", [] {}, u"toukyou", 0},
      {"no reading segments", [] {}, u"", 0},
      {"navigation lookup fails", [&] { navigate(1), navi_.findResult = kResultBadArgument; },
       u"toukyou", 0},
      {"next words fail", [&] { builders_.nextWordResult = kResultOutOfMemory; }, u"", 0},
      {"beyond the cache", [] {}, u"toukyou", 5},
      {"converted prefix", [] {}, u"toukyou", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    newInput();
    c.arrange();
    auto input = typed(c.keys);
    if (std::string(c.name) == "converted prefix") {
      ASSERT_TRUE(input->compositionText.assign(u"京toukyou", 8));
      input->compositionLength = 8;
    }
    build(input.get(), request(c.page), context.get());
    EXPECT_EQ(context->next(), nullptr);
    core_.navigation().attachNaviWordDatabase(nullptr);
    core_.navigation().setNaviMode(0);
    navi_.findResult = kResultSuccess;
    builders_.nextWordResult = kResultSuccess;
  }
}

// The fallbacks (plain readings kind 0, the digit form kind 27, typed variants kind 29) need room
// below the page size: a page the conversions fill leaves every one of them out.
TEST_F(KanaBuilderTest, AFullPageLeavesOutTheFallbacks) {
  struct Case {
    std::u16string keys;
    uint16_t pageSize;
    bool fallbacks;
  };
  const Case cases[] = {{u"toukyou", 2, false}, {u"toukyou", 30, true}, {u"kyou", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys.begin(), c.keys.end()) + " page " + std::to_string(c.pageSize));
    newInput();
    auto input = typed(c.keys);
    ASSERT_EQ(build(input.get(), request(0, c.pageSize)), kResultSuccess);
    EXPECT_EQ(kindCount(0) + kindCount(27) + kindCount(29) != 0, c.fallbacks);
    if (!c.fallbacks) {
      EXPECT_EQ(list_.size(), c.pageSize);
      EXPECT_EQ(core_.sourceState().requestFlags & 0x4000u, 0u);
      EXPECT_EQ(core_.sourceState().requestFlags & 0x20000u, 0u) << "typed variants untouched";
    }
  }
}

// The display reading follows the kana reading as a plain candidate only when the two differ; a
// reading equal to the kana reading is not offered a second time and leaves its bit clear.
TEST_F(KanaBuilderTest, TheDisplayReadingIsOfferedOnlyWhenItDiffersFromTheKanaReading) {
  struct Case {
    std::u16string keys;
    std::vector<std::u16string> plain;  // kind-0 entries in order
    bool displayOffered;
  };
  const Case cases[] = {{u"kinn", {u"きん", u"キン"}, true}, {u"12ー34", {u"12ー34"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys.begin(), c.keys.end()));
    newInput();
    auto input = typed(c.keys);
    build(input.get(), request(0, 30));
    std::vector<std::u16string> plain;
    for (const SuggestionEntry* entry : list_) {
      if (entry->kind == 0) plain.emplace_back(entry->text.data(), entry->text.length());
    }
    EXPECT_EQ(plain, c.plain);
    EXPECT_EQ((core_.sourceState().requestFlags & 0x4000u) != 0, c.displayOffered);
  }
}

// In navigation mode a display reading of digits around a long-vowel mark (its width toggle is
// full-width digits and a half-width mark) gives an ASCII digit form with "-" at the front of the
// list; outside it only the width toggle is offered, which the typed variants already hold.
TEST_F(KanaBuilderTest, NavigationDigitFormsTakeAHyphenForTheLongVowelMark) {
  for (const bool navigation : {true, false}) {
    SCOPED_TRACE(navigation);
    newInput();
    if (navigation) navigate(0);
    auto input = typed(u"12ー34");
    ASSERT_EQ(std::u16string(input->displayReading), u"12ー34");
    build(input.get(), request(0, 30));
    ASSERT_FALSE(list_.empty());
    EXPECT_EQ(countOf(u"12-34"), navigation ? 1u : 0u);
    EXPECT_EQ(kindCount(27), navigation ? 1u : 0u);
    if (navigation) {
      EXPECT_EQ(texts().front(), u"12-34");
      EXPECT_EQ(list_.front()->kind, 27);
    }
    EXPECT_EQ(countOf(u"１２ｰ３４"), 1u);
    core_.navigation().attachNaviWordDatabase(nullptr);
    core_.navigation().setNaviMode(0);
  }
}

// Six tries of the typed variants are counted whether or not the list took them: a reading of
// digits, whose case forms are alike and whose typed form is already the plain reading, adds one
// of its six variants and is not tried again on a later page; a page that fills up first leaves
// the rest untried.
TEST_F(KanaBuilderTest, TypedVariantsStopAfterSixTriesEvenWhenRefused) {
  struct Case {
    std::u16string keys;
    uint16_t pageSize;
    size_t firstPage;  // kind-29 entries of page 0
    bool allTried;
  };
  const Case cases[] = {
      {u"12ー34", 30, 1, true}, {u"toukyou", 30, 6, true}, {u"toukyouka", 4, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys.begin(), c.keys.end()));
    newInput();
    auto input = typed(c.keys);
    build(input.get(), request(0, c.pageSize));
    EXPECT_EQ(kindCount(29), c.firstPage);
    EXPECT_EQ((core_.sourceState().requestFlags & 0x40000u) != 0, c.allTried);
    if (c.allTried && build(input.get(), request(1, c.pageSize)) == kResultSuccess) {
      EXPECT_EQ(kindCount(29), 0u) << "not tried again";
    }
  }
}

// After a word, with nothing typed, the converter's phrase table predicts the word that follows
// (東京 → 都): the lists hold next-word predictions and the conversion flags are exactly 0x20.
TEST_F(KanaBuilderTest, AnEmptyReadingAfterAWordPredictsItsFollowersWithFlags0x20) {
  uint32_t key = 0;
  uint32_t flag = 0;
  int32_t trie = 0;
  ASSERT_EQ(japanese_.bridge.findPhraseId(u"とうきょう", &key, &flag, &trie, 0), kResultSuccess);
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"東京", 2));
  token->setWordId(makeWordId(japanese_.data.indexOf(u"東京"), kJapanese));
  std::unique_ptr<TokenNode> context(newTokenNode(token));
  auto input = typed(u"");
  input->selectedSegment = static_cast<int32_t>(key);
  input->contextWordCount = 1;
  ASSERT_EQ(build(input.get(), request(0), context.get()), kResultSuccess);
  EXPECT_EQ(core_.conversionState().conversionFlags, 0x20);
  EXPECT_EQ(countOf(u"都"), 1u);
}

// Shorter conversions of a reading that has no conversion of its own (とうきょうか gives 東京,
// 当協, とうきょう) come after the plain readings and the six typed variants, and never fill the
// page: with two places left they deliver one, and the width form takes the last place.
TEST_F(KanaBuilderTest, SegmentBySegmentConversionStopsOneShortOfAFullPage) {
  struct Case {
    uint16_t pageSize;
    std::vector<std::u16string> shorter;  // the shorter conversions on the page
  };
  const Case cases[] = {{10, {u"東京"}}, {12, {u"東京", u"当協", u"とうきょう"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageSize);
    newInput();
    auto input = typed(u"toukyouka");
    ASSERT_EQ(build(input.get(), request(0, c.pageSize)), kResultSuccess);
    std::vector<std::u16string> shorter;
    for (const SuggestionEntry* entry : list_) {
      if (entry->kind != 0 && entry->kind != 27 && entry->kind != 29)
        shorter.emplace_back(entry->text.data(), entry->text.length());
    }
    EXPECT_EQ(shorter, c.shorter);
    EXPECT_EQ(kindCount(29), 6u);
    if (c.pageSize == 10) {
      EXPECT_EQ(list_.size(), 10u);
      EXPECT_EQ(list_.back()->kind, 27);
    }
  }
}

// The service's Japanese method converts as romaji, the shorter conversions included.
TEST_F(KanaBuilderTest, TheServicesJapaneseMethodConvertsAsRomaji) {
  JapaneseInput service(kInputTypeJapaneseService);
  core_.setCjkBridge(&service.bridge);
  newInput();
  auto input = typed(u"toukyouka");
  EXPECT_EQ(build(input.get(), request(0, 12)), kResultSuccess);
  const std::vector<std::u16string> all = texts();
  for (const char16_t* word : {u"東京", u"当協"})
    EXPECT_EQ(std::count(all.begin(), all.end(), word), 1) << "a shorter conversion";
  clear();
  core_.setCjkBridge(&japanese_.bridge);
}

// Every allocation of a build refused in turn: whichever step fails, the build returns and the
// context node gets its next-node link back.
TEST_F(KanaBuilderTest, TheContextLinkIsRestoredAfterARefusedAllocationAtEachStep) {
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"w", 1));
  std::unique_ptr<TokenNode> context(newTokenNode(token));
  struct Countdown {
    int64_t left = -1;  // -1: refuse nothing, count only
    uint64_t seen = 0;
  } countdown;
  const auto hook = [](std::size_t, void* data) {
    auto* c = static_cast<Countdown*>(data);
    ++c->seen;
    return c->left < 0 || c->left-- != 0;
  };
  const auto run = [&](int64_t refuse) {
    newInput();
    auto input = typed(u"toukyouka");
    auto prefixed = typed(u"toukyou");
    ASSERT_TRUE(prefixed->compositionText.assign(u"京toukyou", 8));
    prefixed->compositionLength = 8;
    countdown = Countdown{refuse, 0};
    setEngineAllocationHook(hook, &countdown);
    build(input.get(), request(0), context.get());
    newInput();
    build(prefixed.get(), request(0), context.get());
    setEngineAllocationHook(nullptr, nullptr);
    EXPECT_EQ(context->next(), nullptr) << "allocation " << refuse << " refused";
  };
  run(-1);
  const uint64_t allocations = countdown.seen;
  ASSERT_GT(allocations, 0u);
  for (uint64_t n = 0; n < allocations; ++n) run(static_cast<int64_t>(n));
}

}  // namespace
}  // namespace conversiontest::kanacandidatebuildertest
