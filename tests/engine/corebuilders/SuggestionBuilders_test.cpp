// The engine's builder set hands the prediction core's navigation words to the request: after
// what the list already holds, owned by the list, counted as produced. Around a conversion build
// its paging, transliteration and segmentation steps run on the real prediction core. Every core
// owns a set of its own, so two engines in one process share no builder's working state.
#include "engine/corebuilders/SuggestionBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../core/CoreCandidates.h"
#include "../core/CoreFakes.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/cjk/TransliterationTable.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/PredictionCore.h"
#include "support/MemoryDictionary.h"

namespace {

constexpr uint8_t kKorean = 66;

class NaviWordBuilderTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(core_.setLanguageList(&language_, 1, 0), kResultSuccess);
    core_.navigation().attachNaviWordDatabase(&database_);
    core_.navigation().setNaviEnabled(1);
    core_.navigation().setNaviDatabaseLoaded(1);
    request_.wantedCount = 5;
    request_.candidates = &list_;
  }
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
  }
  std::u16string text(size_t i) const {
    return std::u16string(list_[i]->text.data(), list_[i]->text.length());
  }

  uint8_t language_ = kKorean;
  coretest::FakeNaviWordDatabase database_;
  PredictionCore core_;
  SuggestionEntryList list_;
  CandidateRequest request_;
  SuggestionBuilders builders_;
};

TEST_F(NaviWordBuilderTest, NavigationWordsFollowTheListsEntriesAndCountAsProduced) {
  list_.push_back(new SuggestionEntry(1, u"first", 5, 0));
  core_.requestState().producedCount = 0;
  const auto typed = coretest::nodeOf(u"\uAC00");
  BuildContext context;
  context.current = typed.get();
  context.request = &request_;
  ASSERT_EQ(builders_.buildNaviWordCandidates(core_, context), kResultSuccess);
  ASSERT_EQ(list_.size(), 2u);
  EXPECT_EQ(text(0), u"first");
  EXPECT_EQ(text(1), u"find \u3131\u314F -1 -1");
  EXPECT_EQ(core_.requestState().producedCount, 1u);
}

TEST_F(NaviWordBuilderTest, ARequestWithoutAListIsRefused) {
  BuildContext context;
  EXPECT_EQ(builders_.buildNaviWordCandidates(core_, context), kResultMissingObject);
  CandidateRequest bare;
  context.request = &bare;
  EXPECT_EQ(builders_.buildNaviWordCandidates(core_, context), kResultMissingObject);
  EXPECT_TRUE(database_.searches.empty());
}

}  // namespace

namespace suggestionbuilderstest {
namespace {

constexpr uint8_t kEnglish = 2;

// The engine's builder set with the conversion and the trace decoding replaced by what the test
// sets up: the conversion steps the core runs around them are the engine's own.
class ConversionSteps final : public SuggestionBuilders {
 public:
  uint32_t type = kInputTypeZhuyin;
  size_t converted = 2;  // entries the conversion delivers
  EngineResult built = kResultSuccess;
  std::u16string decoded = u"word";

  uint32_t inputType(PredictionCore&) override { return type; }
  EngineResult buildCjkConversion(PredictionCore&, const BuildContext& c) override {
    for (size_t i = 0; i < converted; ++i) {
      const char16_t text[] = {static_cast<char16_t>(u'a' + i), 0};
      c.request->candidates->push_back(new SuggestionEntry(1, text, 1, 0));
    }
    return built;
  }
  EngineResult decodeTrace(PredictionCore&, const BuildContext& c) override {
    for (size_t i = 0; i < converted; ++i)
      c.request->candidates->push_back(new SuggestionEntry(1, decoded.data(), decoded.size(), 0));
    return kResultSuccess;
  }
};

class ConversionStepsTest : public testing::Test {
 protected:
  void SetUp() override {
    core_.attachDictionaryManager(&manager_);
    ASSERT_EQ(core_.attachUserDictionary(&user_), kResultSuccess);
    manager_.hold(&english_);
    ASSERT_EQ(core_.setLanguageModules(dictionaries_, ids_, 1), kResultSuccess);
    core_.setCjkBridge(&bridge_);
    core_.setCandidateBuilders(&builders_);
    request_.candidates = &output_;
    request_.wantedCount = 10;
    request_.flags = kRequestConversion;
  }
  void TearDown() override {
    clearOutput();
    core_.setCjkBridge(nullptr);
  }
  void clearOutput() {
    for (SuggestionEntry* entry : output_) delete entry;
    output_.clear();
  }
  EngineResult build() {
    clearOutput();
    TokenNode* current = nullptr;
    return core_.buildCandidates(&input_, &current, 0, &request_);
  }

  coretest::TestDictionaryManager manager_;
  test::MemoryLanguageDictionary english_{kEnglish};
  test::MemoryUserDictionary user_{kDictionaryUser};
  DictionaryBase* dictionaries_[1] = {&english_};  // the core keeps both arrays
  uint8_t ids_[1] = {kEnglish};
  CjkBridge bridge_;
  ConversionSteps builders_;
  PredictionCore core_;
  CandidateRequest request_;
  SuggestionEntryList output_;
  InputRecord input_;
};

// The last entry of a conversion page carries the end of the input's candidates only on the last
// page: when the conversion lists are used up, or when the build failed after the pages delivered.
TEST_F(ConversionStepsTest, TheLastPageOfAConversionIsMarked) {
  struct Case {
    const char* name;
    EngineResult built;
    bool listsHoldMore;
    uint8_t exhausted;
    uint32_t pagesDelivered;
    uint16_t page;
    uint8_t endMark;
  };
  const Case cases[] = {
      {"ListsUsedUp", kResultSuccess, false, 1, 1, 0, 1},
      {"ListsUsedUpOnALaterPage", kResultSuccess, false, 1, 2, 1, 1},
      {"ListsUsedUpButAnEarlierPageAsked", kResultSuccess, false, 1, 3, 0, 0},
      {"ListsHoldMore", kResultSuccess, true, 1, 1, 0, 0},
      {"ConversionNotExhausted", kResultSuccess, false, 0, 1, 0, 0},
      {"FailedAfterTheLastPage", kResultNotFound, true, 0, 1, 0, 1},
      {"FailedOnAnEarlierPage", kResultNotFound, true, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionCandidateState& state = core_.conversionState();
    state.primary().clear();
    if (c.listsHoldMore) {
      ASSERT_TRUE(state.primary().append(WordCandidate{}));
    }
    state.conversionExhausted = c.exhausted;
    core_.sourceState().candidatePageCount = c.pagesDelivered;
    builders_.built = c.built;
    request_.page = c.page;
    EXPECT_EQ(build(), c.built);
    ASSERT_EQ(output_.size(), 2u);
    EXPECT_EQ(output_.back()->entryFlag, c.endMark);
    EXPECT_EQ(output_.front()->entryFlag, 0);
  }
}

// With the transliteration option on, Zhuyin, Cangjie and quick Cangjie conversions and traced
// words pass through the transliteration table, which keeps the first four entries (and adds the
// target-script forms of their words); other conversions and the option off leave the list.
TEST_F(ConversionStepsTest, ConversionsAndTracedWordsPassThroughTheTransliterationTable) {
  TransliterationTable table;
  core_.words().attachTransliterationTable(&table);
  builders_.converted = 6;
  struct Case {
    const char* name;
    uint32_t type;
    int32_t option;
    bool traced;
    size_t entries;
  };
  const Case cases[] = {
      {"Zhuyin", kInputTypeZhuyin, 1, false, 4},
      {"Cangjie", kInputTypeCangjie, 1, false, 4},
      {"QuickCangjie", kInputTypeQuickCangjie, 1, false, 4},
      {"Pinyin", kInputTypePinyin, 1, false, 6},
      {"OptionOff", kInputTypeZhuyin, 0, false, 6},
      {"TracedWord", kInputTypeAlphabetic, 1, true, 4},
      {"TracedWordOptionOff", kInputTypeAlphabetic, 0, true, 6},
  };
  TraceInput* trace = reinterpret_cast<TraceInput*>(&input_);  // only tested for null
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    builders_.type = c.type;
    core_.words().setTransliterationEnabled(c.option);
    request_.trace = c.traced ? trace : nullptr;
    request_.flags = c.traced ? 0x200000 : kRequestConversion;
    EXPECT_EQ(build(), kResultSuccess);
    EXPECT_EQ(output_.size(), c.entries);
  }
  core_.words().attachTransliterationTable(nullptr);
}

// A traced Zhuyin word becomes the typed keys of a new input: the segments of the old one go,
// texts and all, unless the segmentation is held.
TEST_F(ConversionStepsTest, ATracedWordStartsWithEmptySegments) {
  input_.segments.segment[0].text.assign(u"ab", 2);
  input_.segments.index[0] = 2;
  input_.segments.segmentCount = 1;
  std::copy_n(u"ab", 2, input_.segments.text);
  request_.trace = reinterpret_cast<TraceInput*>(&input_);  // only tested for null
  request_.flags = 0x200000 | kRequestConversion;
  builders_.converted = 1;
  ASSERT_EQ(build(), kResultSuccess);
  EXPECT_EQ(std::u16string(input_.keyBuffer), u"word");
  EXPECT_EQ(input_.segments.segmentCount, 0u);
  EXPECT_EQ(input_.segments.segment[0].text.length(), 0u);
  EXPECT_EQ(input_.segments.index[0], 0u);
  EXPECT_EQ(input_.segments.text[0], 0);

  input_.segments.segment[0].text.assign(u"ab", 2);
  EXPECT_EQ(builders_.resetSegmentation(core_, &input_, 1), 1);
  EXPECT_EQ(input_.segments.segment[0].text.length(), 2u) << "a held segmentation stays";
}

// Installs the engine's builders for the test's cores and removes them again.
class InstalledBuildersTest : public testing::Test {
 protected:
  InstalledBuildersTest() { installCandidateBuilders(); }
  ~InstalledBuildersTest() override { installCandidateBuildersMaker(nullptr); }
};

TEST_F(InstalledBuildersTest, EachCoreOwnsABuilderSetOfItsOwn) {
  PredictionCore first;
  PredictionCore second;
  EXPECT_NE(dynamic_cast<SuggestionBuilders*>(&first.candidateBuilders()), nullptr);
  EXPECT_NE(dynamic_cast<SuggestionBuilders*>(&second.candidateBuilders()), nullptr);
  EXPECT_NE(&first.candidateBuilders(), &second.candidateBuilders());
  // Builders lent for a while give way to the core's own set again.
  CandidateBuilders& own = first.candidateBuilders();
  first.setCandidateBuilders(&builtInCandidateBuilders());
  first.setCandidateBuilders(nullptr);
  EXPECT_EQ(&first.candidateBuilders(), &own);
}

TEST_F(InstalledBuildersTest, ACoreWhoseBuildersCannotBeMadeIsNotMade) {
  installCandidateBuildersMaker([]() -> CandidateBuilders* { return nullptr; });
  EXPECT_EQ(PredictionCore::create(), nullptr);
}

TEST(CandidateBuildersTest, WithoutAMakerACoreAnswersWithTheBuiltInSet) {
  PredictionCore core;
  EXPECT_EQ(&core.candidateBuilders(), &builtInCandidateBuilders());
}

}  // namespace
}  // namespace suggestionbuilderstest
