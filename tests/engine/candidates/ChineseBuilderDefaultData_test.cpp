// Chinese conversion candidates of the prediction core's build request on a copy of the default
// data set: the well-known readings of each input method give their phrase on the first page.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/cjk/CjkTypes.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/input/session/DefaultDataSession.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

// Runs real conversion requests against a copy of the default data and looks at the pages of
// candidates that come back. A test opens the session, chooses the language, sets the input mode
// and only then takes the prediction core, since the request depends on these choices. typed makes
// the input record and conversionRequest the request, whose results land in list_. The tests look
// for a known phrase on the first page, for words predicted from a single letter, and for the end
// mark on the last page.
constexpr uint32_t kConversionRequest = 0x80000 | 0x10000;

struct ReadingCase {
  const char* name;
  uint8_t language;
  uint32_t inputType;
  std::u16string keys;
  std::u16string phrase;
};

class ChineseDefaultDataTest : public testing::TestWithParam<ReadingCase> {
 protected:
  // The entries are plain pointers owned by the fixture. The engine is closed here, before the
  // temporary folder with its data is removed along with the other members.
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    engine_.reset();
  }

  // The keys typed, as the session records them.
  static std::unique_ptr<InputRecord> typed(const std::u16string& keys) {
    auto input = std::make_unique<InputRecord>();
    // Copies without a length check, so the keys must fit the buffer. The key count, cursor and
    // composition length set below must all agree with this text.
    std::copy(keys.begin(), keys.end(), input->keyBuffer);
    input->keyCount = input->keyCursor = keys.size();
    EXPECT_TRUE(input->compositionText.assign(keys.data(), keys.size()));
    input->compositionLength = keys.size();
    input->compositionType = 1;
    return input;
  }
  // A conversion request for pages of ten into list_.
  CandidateRequest conversionRequest() {
    CandidateRequest request;
    request.wantedCount = 10;
    request.listLimit = 10;
    request.flags = kConversionRequest;
    // Results are appended to the fixture's list, so it has to be empty before a request whose
    // page is to be read on its own.
    request.candidates = &list_;
    return request;
  }

  // The texts of the first page of the typed keys.
  std::vector<std::u16string> firstPage(PredictionCore& core, const std::u16string& keys,
                                        EngineResult* result, uint16_t letterLimit = 0) {
    auto input = typed(keys);
    CandidateRequest request = conversionRequest();
    request.pinyinCorrectionCount = letterLimit;
    TokenNode* node = nullptr;
    *result = core.buildCandidates(input.get(), &node, 0, &request);
    std::vector<std::u16string> texts;
    for (const SuggestionEntry* entry : list_)
      texts.emplace_back(entry->text.data(), entry->text.length());
    return texts;
  }

  zomtest::ScopedSystemContext context_;
  // Declared before engine_, whose initializer already uses the folder's path.
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> engine_ =
      std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
  SuggestionEntryList list_;
};

TEST_P(ChineseDefaultDataTest, ReadingGivesItsPhraseOnTheFirstPage) {
  const ReadingCase& c = GetParam();
  ASSERT_EQ(engine_->open(), kResultSuccess);
  ASSERT_EQ(engine_->chooseLanguage(c.language), kResultSuccess);
  EngineCore* core = engine_->session().engineCore();
  ASSERT_EQ(core->setInputMode(c.inputType), kResultSuccess);
  ASSERT_NE(core->predictionCore(), nullptr);
  EngineResult result = 0;
  const std::vector<std::u16string> page = firstPage(*core->predictionCore(), c.keys, &result);
  EXPECT_EQ(result, kResultSuccess);
  // The phrase may stand anywhere among the first ten; its rank is not checked.
  EXPECT_NE(std::find(page.begin(), page.end(), c.phrase), page.end());
}

// One Pinyin letter on the first page also yields the words it begins, through the engine's own
// builders and the real completion search.
using ChineseLetterPredictionsTest = ChineseDefaultDataTest;

// TEST_F on a parameterised fixture has no parameter, so GetParam must not be called here. The
// alias gives the test a suite name of its own.
TEST_F(ChineseLetterPredictionsTest, OnePinyinLetterGivesWordPredictions) {
  ASSERT_EQ(engine_->open(), kResultSuccess);
  ASSERT_EQ(engine_->chooseLanguage(kLanguageTraditionalChinese), kResultSuccess);
  EngineCore* core = engine_->session().engineCore();
  ASSERT_EQ(core->setInputMode(kInputTypePinyin), kResultSuccess);
  PredictionCore* prediction = core->predictionCore();
  ASSERT_NE(prediction, nullptr);
  // Switched on by hand, and before the request, which reads it while building the page.
  prediction->conversionState().letterPredictionEnabled = 1;
  EngineResult result = 0;
  firstPage(*prediction, u"z", &result, 5);
  EXPECT_EQ(result, kResultSuccess);
  size_t letters = 0;
  for (const SuggestionEntry* entry : list_) {
    // Entries of other kinds can share the page and are passed over; those counted must offer more
    // than the typed letter itself.
    if (entry->kind != 14) continue;
    ++letters;
    EXPECT_NE(std::u16string(entry->text.data(), entry->text.length()), u"z");
  }
  EXPECT_GT(letters, 0u);
}

// Paging through the conversion of a reading ends on a page whose last entry marks the end of
// the input's candidates; no earlier entry carries the mark.
using ChinesePagingTest = ChineseDefaultDataTest;

TEST_F(ChinesePagingTest, TheLastPageOfAReadingMarksTheEnd) {
  ASSERT_EQ(engine_->open(), kResultSuccess);
  ASSERT_EQ(engine_->chooseLanguage(kLanguageTraditionalChinese), kResultSuccess);
  EngineCore* core = engine_->session().engineCore();
  ASSERT_EQ(core->setInputMode(kInputTypeZhuyin), kResultSuccess);
  PredictionCore* prediction = core->predictionCore();
  ASSERT_NE(prediction, nullptr);
  auto input = typed(u"ㄋㄧˇㄏㄠˇ");
  CandidateRequest request = conversionRequest();
  // Bounds the loop, so a missing end mark fails the test instead of paging on forever.
  constexpr uint16_t kMostPages = 60;
  uint16_t marked = 0;
  uint16_t pages = 0;
  for (uint16_t page = 0; page < kMostPages && marked == 0; ++page) {
    // Each page is written into the same list, so the previous one is freed first; otherwise the
    // checks would see both pages together.
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    request.page = page;
    TokenNode* node = nullptr;
    prediction->buildCandidates(input.get(), &node, 0, &request);
    if (list_.empty()) break;
    ++pages;
    for (size_t i = 0; i + 1 < list_.size(); ++i) EXPECT_EQ(list_[i]->entryFlag, 0) << page;
    // Stores the number of pages so far, not the index: a mark first met at page index 2 gives 3.
    // Being nonzero, it also ends the loop.
    if (list_.back()->entryFlag != 0) marked = pages;
  }
  EXPECT_NE(marked, 0) << "no end mark in " << pages << " pages";
  EXPECT_EQ(marked, pages) << "the mark is on the last page";
}

INSTANTIATE_TEST_SUITE_P(Readings, ChineseDefaultDataTest,
                         testing::Values(ReadingCase{"ZhuyinNihao", kLanguageTraditionalChinese,
                                                     kInputTypeZhuyin, u"ㄋㄧˇㄏㄠˇ", u"你好"},
                                         ReadingCase{"PinyinNihao", kLanguageTraditionalChinese,
                                                     kInputTypePinyin, u"nihao", u"你好"}),
                         [](const testing::TestParamInfo<ReadingCase>& info) {
                           // The name becomes part of the test's name, for which gtest accepts
                           // only letters, digits and underscores, and it must differ between
                           // cases.
                           return info.param.name;
                         });

}  // namespace
