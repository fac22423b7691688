// The Japanese phrase segmentation over the default data set's Japanese dictionary and converter,
// typed in romaji through the engine's own core.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DefaultDataSession.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "input/SuggestionEntry.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

class JapaneseSegmentationDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    session_ =
        std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
    ASSERT_EQ(session_->open(), kResultSuccess);
    ASSERT_EQ(session_->chooseLanguage(kLanguageJapanese), kResultSuccess);
    EngineCore* core = session_->session().engineCore();
    ASSERT_EQ(core->setInputMode(kInputTypeJapanese), kResultSuccess);
    prediction_ = core->predictionCore();
  }
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
  // The romaji typed, prepared (split into syllables) and read as kana as the builders do it.
  std::unique_ptr<InputRecord> typed(const std::u16string& keys) {
    auto record = std::make_unique<InputRecord>();
    std::copy(keys.begin(), keys.end(), record->keyBuffer);
    record->keyCount = record->keyCursor = keys.size();
    uint8_t needs = 0;
    EXPECT_EQ(prediction_->prepareInputKeys(record.get(), &needs, 1), kResultSuccess);
    EXPECT_EQ(prediction_->cjkBridge()->buildKanaReading(record.get(), 0), kResultSuccess);
    return record;
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_)
      out.emplace_back(entry->text.data(), entry->text.length());
    return out;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> session_;
  PredictionCore* prediction_ = nullptr;
  SuggestionEntryList list_;
};

// A reading of seven syllables gets at most three phrase-by-phrase conversions of kind 11, each a
// phrase text, the path of the fewest and most common words first (not one of single characters,
// which a product of bare word counts favoured); asked again, the slots are reused and the same
// paths come back.
TEST_F(JapaneseSegmentationDefaultDataTest, ASentenceReadingConvertsPhraseByPhrase) {
  auto input = typed(u"watashinonamae");
  ASSERT_EQ(std::u16string(input->kanaReading), u"わたしのなまえ");
  ASSERT_EQ(
      prediction_->addJapaneseSegmentationCandidates(input.get(), kLanguageJapanese, &list_, 10, 0),
      kResultSuccess);
  ASSERT_FALSE(list_.empty());
  EXPECT_LE(list_.size(), 3u);
  for (const SuggestionEntry* entry : list_) {
    EXPECT_EQ(entry->kind, 11);
    const std::u16string text(entry->text.data(), entry->text.length());
    EXPECT_TRUE(PredictionCore::isConvertiblePhraseText(text.c_str()));
  }
  const std::vector<std::u16string> offered = texts();
  EXPECT_EQ(offered.front(), u"私の名前");

  for (SuggestionEntry* entry : list_) delete entry;
  list_.clear();
  ASSERT_EQ(
      prediction_->addJapaneseSegmentationCandidates(input.get(), kLanguageJapanese, &list_, 10, 0),
      kResultSuccess);
  EXPECT_EQ(texts(), offered);
}

// Sentences convert whole, particles and inflections as what they are: the counted pairs and the
// word counts carry the path, never a sum that favours more pieces.
TEST_F(JapaneseSegmentationDefaultDataTest, SentencesConvertWhole) {
  const struct {
    std::u16string keys;
    std::u16string reading;
    std::u16string first;
  } cases[] = {
      {u"setteiwohenkoushinaidekudasai", u"せっていをへんこうしないでください",
       u"設定を変更しないでください"},
      {u"onngakuwosaiseishimasu", u"おんがくをさいせいします", u"音楽を再生します"},
      {u"watashihagakuseidesu", u"わたしはがくせいです", u"私は学生です"},
  };
  for (const auto& c : cases) {
    const std::string name(c.keys.begin(), c.keys.end());
    auto input = typed(c.keys);
    ASSERT_EQ(std::u16string(input->kanaReading), c.reading) << name;
    ASSERT_EQ(prediction_->addJapaneseSegmentationCandidates(input.get(), kLanguageJapanese, &list_,
                                                             10, 0),
              kResultSuccess)
        << name;
    ASSERT_FALSE(list_.empty()) << name;
    EXPECT_EQ(texts().front(), c.first) << name;
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
  }
}

}  // namespace
