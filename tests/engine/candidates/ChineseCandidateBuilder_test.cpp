// The Chinese conversion builder over a small Pinyin set whose characters are words of the core's
// language dictionary: set-up of an input, page delivery and replay, the converted prefix as
// context words, English words mixed in from a small English sub-dictionary, and the predictions
// it asks of the builder seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "EngineAllocation.h"
#include "EnglishWordFiles.h"
#include "cjk/ChineseTableWriter.h"
#include "engine/candidates/ChineseBuildRequest.h"
#include "engine/candidates/ConversionContext.h"
#include "engine/cjk/NaviWordDatabase.h"
#include "engine/corebuilders/CoreChineseCandidateBuilder.h"
#include "engine/corebuilders/SourceCandidateBuilders.h"
#include "input/TokenNode.h"

namespace conversiontest {
namespace {

constexpr uint32_t kBuild = 0x10000;
// The characters of the set, entries 2 to 7 of the language dictionary (entry 1 is the
// fixture's).
const std::u16string kCharacters = u"先西安中國人";
// The English words of Pinyin input and their counts.
const englishwords::WordCounts kEnglish = {
    {u"and", 60},  {u"angle", 20}, {u"answer", 40}, {u"ant", 10},    {u"any", 50},
    {u"held", 40}, {u"hell", 20},  {u"hello", 90},  {u"helmet", 30}, {u"help", 80}};
constexpr int32_t kEnglishKind = 25;

// Records what the builder asks of the prediction seams; next-word requests get two words.
struct RecordingBuilders : SourceCandidateBuilders {
  EngineResult addNextWordCandidates(PredictionCore& core, const NextWordFill& fill,
                                     uint16_t* count) override {
    nextWordWanted.push_back(fill.wanted);
    *count = 0;
    for (const char16_t* text : {u"中", u"國"}) {
      if (*count >= fill.wanted) break;
      RankedSuggestion* r = core.workingCandidates()[*count];
      r->word.text.assign(text);
      r->word.textLength = 1;
      r->word.wordId = makeWordId(static_cast<uint32_t>(kCharacters.find(text[0]) + 2), kChinese);
      ++*count;
    }
    return kResultSuccess;
  }
  EngineResult addLetterPredictions(PredictionCore&, InputRecord*, uint8_t, uint8_t,
                                    CandidateRequest*) override {
    ++letterRequests;
    return kResultFalse;
  }
  std::vector<uint16_t> nextWordWanted;
  int letterRequests = 0;
};

class ChineseBuilderTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    for (char16_t c : kCharacters) chinese_.add(std::u16string(1, c));
    DictionaryBase* dictionaries[] = {&chinese_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 1, 0), kResultSuccess);
    ASSERT_NO_FATAL_FAILURE(writeSet("chicn_PY", {{"xian", {4}, u"先", 100},
                                                  {"xi", {2}, u"西", 10},
                                                  {"an", {2}, u"安", 10},
                                                  {"xian", {2, 2}, u"西安", 60},
                                                  {"zhongguoren", {5, 3, 3}, u"中國人", 7},
                                                  {"e", {1}, u"安", 5}}));
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
    core_.setCandidateBuilders(&builders_);
  }
  void TearDown() override {
    clear();
    ConversionCore::TearDown();
  }
  // A set whose characters are coded by their entries in the language dictionary.
  void writeSet(const char* stem, const std::vector<cjktest::Row>& rows) {
    cjktable::ChineseTableWriter writer(2);
    for (const cjktest::Row& row : rows)
      ASSERT_TRUE(writer.add({row.key, row.syllables, row.phrase, row.count})) << writer.error();
    ASSERT_TRUE(writer.finish([](char16_t c) -> std::optional<uint16_t> {
      const size_t at = kCharacters.find(c);
      if (at == std::u16string::npos) return std::nullopt;
      return static_cast<uint16_t>(at + 2);
    }));
    const std::string base = (folder_.path() / "Dictionaries" / stem).string();
    ASSERT_TRUE(writer.write(base, base + ".iv"));
  }
  void useInputType(uint32_t type) {
    ASSERT_EQ(bridge_.selectConverter(type), kResultSuccess);
    ASSERT_EQ(bridge_.setUp(type, NarrowString(folder_.path().c_str()), kLanguageSimplifiedChinese),
              kResultSuccess);
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
  }
  void clear() {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }

  std::unique_ptr<InputRecord> typed(const std::u16string& keys,
                                     const std::u16string& prefix = u"") {
    auto input = std::make_unique<InputRecord>();
    std::copy(keys.begin(), keys.end(), input->keyBuffer);
    input->keyCount = input->keyCursor = keys.size();
    const std::u16string composition = prefix + keys;
    EXPECT_TRUE(input->compositionText.assign(composition.data(), composition.size()));
    input->compositionLength = composition.size();
    input->compositionType = 1;
    return input;
  }
  CandidateRequest request(uint16_t page, uint32_t pageSize = 2, uint32_t flags = kBuild) {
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
    return CoreChineseCandidateBuilder(core_).buildChineseCandidates(nullptr, context, nullptr,
                                                                     input, kChinese, &r);
  }
  // Sentence input of the type whose best sentence is the text with the syllable lengths.
  void bestSentence(uint32_t type, const std::u16string& text,
                    const std::vector<uint8_t>& lengths) {
    ASSERT_NO_FATAL_FAILURE(useInputType(type));
    clearSentenceList(&core_.sentenceList());
    auto* sentence = new SentenceCandidate();
    core_.sentenceList().push_back(sentence);
    ASSERT_TRUE(sentence->text.assign(text.data(), text.size()));
    std::copy(lengths.begin(), lengths.end(), sentence->syllableLengths);
  }
  // Pinyin sentence input with one best sentence "xian" of the syllables xi and the given length.
  void sentenceInput(uint8_t second) {
    bestSentence(kInputTypePinyinSentence, u"xian", {2, second});
  }
  // Writes the English words beside the Pinyin set and turns English mixing on or off.
  void mixEnglish(uint32_t on) {
    ASSERT_NO_FATAL_FAILURE(
        englishwords::write(bridge_.chineseConverter()->dataDirectory(), kEnglish));
    ASSERT_EQ(bridge_.setEnglishMix(on), kResultSuccess);
    ASSERT_EQ(bridge_.isEnglishMixActive(), on);
  }
  size_t countOfKind(int32_t kind) const {
    return static_cast<size_t>(std::count_if(
        list_.begin(), list_.end(), [kind](const SuggestionEntry* e) { return e->kind == kind; }));
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_)
      out.emplace_back(entry->text.data(), entry->text.length());
    return out;
  }

  uint8_t ids_[1] = {kChinese};
  RecordingBuilders builders_;
  SuggestionEntryList list_;
};

TEST_F(ChineseBuilderTest, WithoutTheBuildFlagNothingChanges) {
  auto input = typed(u"xian");
  EXPECT_EQ(build(input.get(), request(0, 2, 0)), kResultSuccess);
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(core_.sourceState().candidatePageCount, 0u);
  EXPECT_TRUE(core_.conversionState().primary().empty());
  EXPECT_EQ(input->keyText.length(), 0u);
}

// Every request, even one that builds nothing, forgets the last navigation lookup.
TEST_F(ChineseBuilderTest, ARequestForgetsTheNavigationSelectionAndResults) {
  NaviWordDatabase navi;
  core_.navigation().attachNaviWordDatabase(&navi);
  ASSERT_EQ(navi.addSelection(5, u"中國"), kResultSuccess);
  auto input = typed(u"xian");
  EXPECT_EQ(build(input.get(), request(0, 2, 0)), kResultSuccess);
  core_.navigation().attachNaviWordDatabase(nullptr);
  std::vector<NaviSelectionEntry> selections;
  ASSERT_EQ(navi.copySelections(&selections), kResultSuccess);
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(navi.selectedIndex(), -1);
}

TEST_F(ChineseBuilderTest, PagesContinueReplayAndEndBeyondTheCache) {
  auto input = typed(u"xian");
  ASSERT_EQ(build(input.get(), request(0, 1)), kResultSuccess);
  const std::vector<std::u16string> first = texts();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(core_.sourceState().candidatePageCount, 1u);

  ASSERT_EQ(build(input.get(), request(1, 1)), kResultSuccess);
  const std::vector<std::u16string> second = texts();
  EXPECT_FALSE(second.empty());
  for (const std::u16string& text : second)
    EXPECT_EQ(std::count(first.begin(), first.end(), text), 0) << "a page repeats no candidate";

  // The lists are gone: an earlier page can only come from the cache.
  core_.conversionState().primary().clear();
  core_.conversionState().secondary().clear();
  ASSERT_EQ(build(input.get(), request(0, 1)), kResultSuccess);
  EXPECT_EQ(texts(), first);

  const auto pages = static_cast<uint16_t>(core_.sourceState().candidatePageCount);
  EXPECT_EQ(build(input.get(), request(static_cast<uint16_t>(pages + 1))), kResultNotFound);
  EXPECT_TRUE(list_.empty());
}

TEST_F(ChineseBuilderTest, EqualKeysAreNotConvertedAgain) {
  auto input = typed(u"xian");
  ASSERT_EQ(build(input.get(), request(0)), kResultSuccess);
  // The lists keep what page 0 left; a new first request of the same keys drains them instead of
  // converting again.
  const size_t left =
      core_.conversionState().primary().count() + core_.conversionState().secondary().count();
  core_.sourceState().candidatePages.clear();
  core_.sourceState().candidatePageCount = 0;
  ASSERT_EQ(build(input.get(), request(0)), kResultSuccess);
  EXPECT_LE(core_.conversionState().primary().count() + core_.conversionState().secondary().count(),
            left);
  EXPECT_EQ(list_.size(), std::min<size_t>(left, 2));
}

// One conversion takes at most 15 segments: a longer reading (also one of more segments than the
// phrase slots) converts its first 15 and offers their phrases, as a reading of 15 does.
TEST_F(ChineseBuilderTest, AReadingOfMoreThanFifteenSegmentsConvertsItsFirstOnes) {
  for (const int syllables : {15, 16, 21, 40}) {
    SCOPED_TRACE(syllables);
    std::u16string keys;
    for (int i = 0; i < syllables; ++i) keys += u"xi";
    auto input = typed(keys);
    ASSERT_EQ(build(input.get(), request(0, 3)), kResultSuccess);
    const std::vector<std::u16string> page = texts();
    EXPECT_NE(std::find(page.begin(), page.end(), u"西"), page.end());
    EXPECT_LE(core_.conversionState().conversionInput.length(), 30u);
    ASSERT_EQ(build(input.get(), request(1, 3)), kResultSuccess);
    core_.conversionWorkingState().resetConversionState();
  }
}

TEST_F(ChineseBuilderTest, EmptyReadingWithoutContextWordGetsNextWordCandidates) {
  auto input = typed(u"");
  ASSERT_EQ(build(input.get(), request(0, 5)), kResultSuccess);
  ASSERT_FALSE(builders_.nextWordWanted.empty());
  EXPECT_EQ(builders_.nextWordWanted.front(), 5);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"中", u"國"}));
  for (const SuggestionEntry* entry : list_) EXPECT_EQ(entry->kind, 1);
}

// An empty reading right after a committed word offers what follows it in the phrase tables: the
// next character and the rest of the longer phrases, in lists marked as next-word predictions.
TEST_F(ChineseBuilderTest, EmptyReadingAfterAContextWordGivesFollowingPhrases) {
  ASSERT_NO_FATAL_FAILURE(writeSet("chicn_PY", {{"zhong", {5}, u"中", 30},
                                                {"zhongguo", {5, 3}, u"中國", 50},
                                                {"zhongguoren", {5, 3, 3}, u"中國人", 7}}));
  ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
  int64_t keyId = -1;
  uint32_t flag = 0;
  int32_t trie = -1;
  ASSERT_EQ(bridge_.chineseConverter()->findPhraseId(u"zhong", &keyId, &flag, &trie),
            kResultSuccess);
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"中", 1));
  token->setWordId(makeWordId(static_cast<uint32_t>(kCharacters.find(u'中') + 2), kChinese));
  std::unique_ptr<TokenNode> context(newTokenNode(token));

  auto input = typed(u"");
  input->selectedSegment = static_cast<int32_t>(keyId);
  input->contextWordCount = 1;
  ASSERT_EQ(build(input.get(), request(0, 1), context.get()), kResultSuccess);
  EXPECT_EQ(core_.conversionState().conversionFlags, 0x20);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"國"})) << "the next character first";
  ASSERT_EQ(build(input.get(), request(1, 1), context.get()), kResultSuccess);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"國人"})) << "then the longer phrase's rest";
  EXPECT_EQ(core_.conversionState().conversionFlags, 0x21) << "continuations carry flag 0x01";
  EXPECT_TRUE(builders_.nextWordWanted.empty()) << "no next-word candidates were needed";
  EXPECT_EQ(context->next(), nullptr);
}

TEST_F(ChineseBuilderTest, LetterPredictionsOnlyOnTheFirstPageOfPinyin) {
  core_.conversionState().letterPredictionEnabled = 1;
  struct Case {
    const char* name;
    const char16_t* keys;
    uint16_t page;
    uint32_t flags;
    int asked;
  };
  const Case cases[] = {{"page 0", u"xi", 0, kBuild, 1},
                        {"page 1", u"xi", 1, kBuild, 0},
                        {"suppressed by the request", u"xi", 0, kBuild | 0x400000, 0},
                        {"one key that only begins phrases", u"x", 0, kBuild, 1},
                        {"one key that is a whole phrase key", u"e", 0, kBuild, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core_.conversionWorkingState().resetConversionState();
    builders_.letterRequests = 0;
    auto input = typed(c.keys);
    build(input.get(), request(c.page, 2, c.flags));
    EXPECT_EQ(builders_.letterRequests, c.asked);
  }
}

// When the whole reading's lists run short of the page, the reading without its last segment is
// converted for further phrases, and the loop ends once no segment is left to drop.
TEST_F(ChineseBuilderTest, FurtherPhrasesComeFromTheReadingWithoutItsLastSegment) {
  auto input = typed(u"xianxi");  // no key holds the whole reading
  ASSERT_EQ(build(input.get(), request(0, 20)), kResultSuccess);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"先", u"西安"})) << "the phrases of xian";
  EXPECT_EQ(input->segments.flag, 0) << "no segment is left to drop";
}

TEST_F(ChineseBuilderTest, ConvertedPrefixBecomesContextWordsAndTheLinkIsRestored) {
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"w", 1));
  token->setWordId(makeWordId(1, kChinese));
  std::unique_ptr<TokenNode> context(newTokenNode(token));
  for (const std::u16string prefix : {u"中", u"中國"}) {
    SCOPED_TRACE(std::string(prefix.size() == 1 ? "one" : "two") + " characters");
    core_.conversionWorkingState().resetConversionState();
    TokenNode* first = nullptr;
    TokenNode* second = nullptr;
    uint16_t nodes = 0;
    auto input = typed(u"xian", prefix);
    ASSERT_EQ(
        addPrefixContextNodes(core_.words(), core_.currentInputType(), input.get(), context.get(),
                              &first, &second, &nodes, static_cast<uint16_t>(prefix.size())),
        kResultSuccess);
    EXPECT_EQ(nodes, prefix.size());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->token()->text().data()[0], prefix.back());
    EXPECT_NE(first->token()->wordId(), 0u);
    if (prefix.size() == 2) {
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(second->next(), first);
      EXPECT_EQ(second->previous(), context.get());
      EXPECT_EQ(context->next(), nullptr) << "a longer prefix leaves the context node's link";
      second->release();
    } else {
      EXPECT_EQ(context->next(), first);
      context->linkAside(nullptr, nullptr);
    }
    first->release();

    ASSERT_EQ(build(input.get(), request(0), context.get()), kResultSuccess);
    EXPECT_EQ(context->next(), nullptr) << "the caller's link is back";
  }
}

// Memory running out at any allocation of a build with a converted prefix still gives the caller
// its context node back unlinked.
TEST_F(ChineseBuilderTest, TheCallersLinkIsRestoredWhenMemoryRunsOut) {
  Token* token = createEngineObject<Token>();
  ASSERT_TRUE(token->assign(1, u"w", 1));
  token->setWordId(makeWordId(1, kChinese));
  std::unique_ptr<TokenNode> context(newTokenNode(token));
  const auto allowOnly = [](std::size_t, void* left) { return (*static_cast<int*>(left))-- > 0; };
  bool completed = false;
  for (int allowed = 0; allowed < 30; ++allowed) {
    core_.conversionWorkingState().resetConversionState();
    auto input = typed(u"xian", u"中國");
    CandidateRequest r = request(0);
    clear();
    int left = allowed;
    setEngineAllocationHook(allowOnly, &left);
    const EngineResult result = CoreChineseCandidateBuilder(core_).buildChineseCandidates(
        nullptr, context.get(), nullptr, input.get(), kChinese, &r);
    setEngineAllocationHook(nullptr, nullptr);
    EXPECT_EQ(context->next(), nullptr) << allowed << " allocations allowed";
    completed |= result == kResultSuccess;
  }
  EXPECT_TRUE(completed) << "the allowances reach a whole build";
}

TEST_F(ChineseBuilderTest, SegmentsFromASentenceNeverReachPastItsText) {
  // The second syllable is longer than what is left of the text.
  ASSERT_NO_FATAL_FAILURE(sentenceInput(9));
  auto input = typed(u"xian");
  build(input.get(), request(0));
  const SegmentArray& segments = input->segments;
  ASSERT_EQ(segments.segmentCount, 2u);
  EXPECT_EQ(std::u16string(segments.segment[0].text.data(), segments.segment[0].text.length()),
            u"xi");
  EXPECT_EQ(std::u16string(segments.segment[1].text.data(), segments.segment[1].text.length()),
            u"an");
  EXPECT_EQ(segments.index[1], 2u);
}

// A segmentation taken from the best sentence is a new one: the values an earlier reading
// conversion left in the segments (1: converted) must not make its syllables count as unfinished,
// which keeps the segmentation candidate off the page of every later sentence.
TEST_F(ChineseBuilderTest, ASentencesSegmentationStartsUnconverted) {
  ASSERT_NO_FATAL_FAILURE(sentenceInput(2));
  auto input = typed(u"xian");
  for (Segment& segment : input->segments.segment) segment.value = 1;
  ASSERT_EQ(build(input.get(), request(0, 5)), kResultSuccess);
  const SegmentArray& segments = input->segments;
  ASSERT_EQ(segments.segmentCount, 2u);
  EXPECT_EQ(segments.segment[0].value, 0u);
  EXPECT_EQ(segments.segment[1].value, 0u);
}

// In sentence input each pass of the phrase loop converts the next sentence phrase and counts one
// pending segment down, so a page with room left still ends, with nothing pending.
TEST_F(ChineseBuilderTest, PhraseLoopEndsWhenNoSegmentIsPending) {
  ASSERT_NO_FATAL_FAILURE(sentenceInput(2));
  auto input = typed(u"xian");
  input->sentenceSegmentation = 1;
  build(input.get(), request(0, 20));
  EXPECT_TRUE(list_.empty());
  EXPECT_EQ(input->segments.flag, 0) << "every pending segment was taken once";
}

TEST_F(ChineseBuilderTest, LargeListsAreCutToTheSelectionLimitOfSixtyOrLess) {
  struct Case {
    const char* name;
    uint16_t pageSize;
    uint16_t remaining;  // of the primary list after the page
  };
  const Case cases[] = {{"limit 60: only the best 60 count", 60, 0},
                        {"limit 61: the whole list is ordered", 61, 150 - 61}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core_.conversionWorkingState().resetConversionState();
    ConversionCandidateState& state = core_.conversionState();
    for (uint32_t i = 0; i < 150; ++i) {
      WordCandidate candidate = phrase({2 + i % 6, 2 + (i / 6) % 6, 2 + (i / 36) % 6});
      candidate.score = static_cast<float>(i);
      ASSERT_TRUE(state.primary().append(candidate));
    }
    ASSERT_TRUE(state.lastConvertedKeys.assign(u"xian", 4));
    auto input = typed(u"xian");
    ASSERT_EQ(build(input.get(), request(0, c.pageSize)), kResultSuccess);
    EXPECT_EQ(state.primaryRemaining, c.remaining);
  }
}

// Keys that form no Chinese segment: with English mixing the page holds the English words the keys
// begin, as many as fit, the last one marking the end of the list; without mixing nothing is
// converted.
TEST_F(ChineseBuilderTest, KeysOfNoSegmentGiveEnglishWordsOnlyWhileMixing) {
  struct Case {
    const char* name;
    uint32_t mixing;
    const char16_t* keys;
    uint16_t pageSize;
    EngineResult result;
    std::vector<std::u16string> words;
  };
  const Case cases[] = {
      {"without mixing", 0, u"hel", 3, kResultNotFound, {}},
      {"a page of three", 1, u"hel", 3, kResultSuccess, {u"hello", u"help", u"held"}},
      {"all matches on a larger page",
       1,
       u"hel",
       10,
       kResultSuccess,
       {u"hello", u"help", u"held", u"helmet", u"hell"}},
      {"no English word either", 1, u"q", 3, kResultNotFound, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core_.conversionWorkingState().resetConversionState();
    ASSERT_NO_FATAL_FAILURE(mixEnglish(c.mixing));
    auto input = typed(c.keys);
    EXPECT_EQ(build(input.get(), request(0, c.pageSize)), c.result);
    EXPECT_EQ(input->segments.segmentCount, 0u);
    EXPECT_EQ(texts(), c.words);
    for (size_t i = 0; i < list_.size(); ++i) {
      EXPECT_EQ(list_[i]->kind, kEnglishKind) << i;
      EXPECT_EQ(list_[i]->flags & kEnglishKind, static_cast<uint32_t>(kEnglishKind)) << i;
      EXPECT_EQ(list_[i]->entryFlag, i + 1 == list_.size() ? 1 : 0) << i;
    }
    EXPECT_EQ(core_.sourceState().candidatePageCount, c.words.empty() ? 0u : 1u);
  }
}

// With English mixing and Chinese segments every page begins with one English word and leaves the
// rest of its room to the conversion; an earlier page comes back as it was.
TEST_F(ChineseBuilderTest, EachPageStartsWithOneEnglishWordWhileMixing) {
  ASSERT_NO_FATAL_FAILURE(mixEnglish(1));
  auto input = typed(u"an");
  const std::vector<std::u16string> english = {u"and", u"any", u"answer", u"angle", u"ant"};
  std::vector<std::vector<std::u16string>> pages;
  for (uint16_t page = 0; page < english.size(); ++page) {
    SCOPED_TRACE(page);
    ASSERT_EQ(build(input.get(), request(page, 2)), kResultSuccess);
    ASSERT_FALSE(list_.empty());
    EXPECT_LE(list_.size(), 2u);
    EXPECT_EQ(texts().front(), english[page]);
    EXPECT_EQ(list_.front()->kind, kEnglishKind);
    EXPECT_EQ(countOfKind(kEnglishKind), 1u);
    pages.push_back(texts());
  }
  EXPECT_EQ(pages[0], (std::vector<std::u16string>{u"and", u"安"}));
  ASSERT_EQ(build(input.get(), request(0, 2)), kResultSuccess);
  EXPECT_EQ(texts(), pages[0]) << "page 0 replayed";
}

// The Zhuyin sentence input never offers the phrase-segmentation candidate, whatever the
// segmentation taken from its best sentence; Pinyin sentence input offers it for the same number of
// segments.
TEST_F(ChineseBuilderTest, ZhuyinSentenceInputNeverOffersSegmentation) {
  ASSERT_NO_FATAL_FAILURE(writeSet("chicn_ZY", {{"ㄓㄨㄥ", {3}, u"中", 30},
                                                {"ㄍㄨㄛˊ", {4}, u"國", 20},
                                                {"ㄓㄨㄥㄍㄨㄛˊ", {3, 4}, u"中國", 50}}));
  struct Case {
    const char* name;
    uint32_t type;
    const char16_t* keys;
    std::vector<uint8_t> syllables;
    uint8_t offered;
  };
  const Case cases[] = {
      {"Pinyin sentence", kInputTypePinyinSentence, u"xian", {2, 2}, 1},
      {"Zhuyin sentence", kInputTypeZhuyinSentence, u"ㄓㄨㄥㄍㄨㄛˊ", {3, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core_.conversionWorkingState().resetConversionState();
    ASSERT_NO_FATAL_FAILURE(bestSentence(c.type, c.keys, c.syllables));
    auto input = typed(c.keys);
    ASSERT_EQ(build(input.get(), request(0, 5)), kResultSuccess);
    EXPECT_EQ(input->segments.segmentCount, 2u) << "the best sentence's segmentation";
    EXPECT_EQ(core_.conversionState().offerSegmentation, c.offered);
  }
}

TEST(ChineseListOrderTest, OrdersByScoreComponentsAndFirstComponent) {
  auto make = [](std::initializer_list<uint32_t> units, float score, float second) {
    WordCandidate c = phrase(units);
    c.score = score;
    c.secondaryScore = second;
    return c;
  };
  struct Case {
    const char* name;
    ChineseListOrder order;
    std::vector<uint32_t> firstUnits;  // the first unit of each candidate after ordering
  };
  const Case cases[] = {
      {"score, then second score", ChineseListOrder::kScore, {3, 2, 1, 4}},
      {"fewer components, then larger", ChineseListOrder::kComponents, {3, 2, 1, 4}},
      {"larger first component", ChineseListOrder::kFirstComponent, {4, 3, 2, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WordCandidateList list;
    list.append(make({1}, 1.0f, 0.0f));
    list.append(make({4, 1}, 0.5f, 0.0f));
    list.append(make({3}, 2.0f, 0.0f));
    list.append(make({2}, 1.0f, 1.0f));
    orderChineseList(&list, c.order);
    std::vector<uint32_t> firsts;
    for (const WordCandidate& candidate : list) firsts.push_back(candidate.unitIds[0]);
    EXPECT_EQ(firsts, c.firstUnits);
  }
}

}  // namespace
}  // namespace conversiontest
