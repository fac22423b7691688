// The engine core's application categories, language option and input-mode switch over an
// initialised core: what reaches the prediction core and what stays in the map.
#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "EngineStatus.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"

namespace {

class CoreModesTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    ASSERT_EQ(core_.initialize(nullptr, (dir_.path() + "/").c_str(), &settings_), kResultSuccess);
    prediction_ = core_.predictionCore();
  }
  void TearDown() override { clearStatusQueue(); }

  zomtest::TempDir dir_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
  PredictionCore* prediction_ = nullptr;
};

TEST_F(CoreModesTest, TheApplicationCategoryReachesThePredictionCore) {
  uint32_t category = 0;
  ASSERT_EQ(core_.addAppMapping("mail", &category), kResultSuccess);
  EXPECT_EQ(category, 5u) << "an unseen application takes the default category";
  EXPECT_EQ(prediction_->appCategory(), 5) << "the map's current category";

  ASSERT_EQ(core_.setAppMapping("mail", 4), kResultSuccess);
  EXPECT_EQ(prediction_->appCategory(), 4);

  ASSERT_EQ(core_.setCurrentAppCategory(2), kResultSuccess);
  EXPECT_EQ(prediction_->appCategory(), 4) << "the prediction core is not told";

  ASSERT_EQ(core_.setAppMapState(2), kResultSuccess);
  EXPECT_EQ(prediction_->appCategory(), static_cast<int32_t>(core_.defaultAppCategory()))
      << "a fixed map gives its default category";
  ASSERT_EQ(core_.getAppCategoryFor("unknown", &category), kResultSuccess);
  EXPECT_EQ(category, core_.defaultAppCategory());
}

TEST_F(CoreModesTest, LanguageOptionAndInputMode) {
  EXPECT_EQ(core_.setLanguageOption(1), kResultNullText)
      << "the current language has no transliteration table";
  EXPECT_EQ(prediction_->languageOptionValue(), 1u);
  EXPECT_EQ(core_.setLanguageOption(0), kResultSuccess) << "any other value drops the table";
  EXPECT_EQ(prediction_->languageOptionValue(), 0u);

  EXPECT_EQ(core_.setInputMode(1), kResultSuccess)
      << "the mode already active for the language changes nothing";
}

TEST_F(CoreModesTest, AChineseModeNeedsItsDictionaryEnabled) {
  test::MemoryLanguageDictionary chinese{68};
  DictionaryBase* dictionaries[] = {&chinese};
  const uint8_t ids[] = {68};
  ASSERT_EQ(prediction_->setLanguageModules(dictionaries, ids, 1), kResultSuccess);
  core_.dictionaryStateTable()->setAndClear(68, kStateRestricted, 0);
  EXPECT_EQ(core_.setInputMode(2), kResultNotInitialised);
  EXPECT_EQ(core_.setInputMode(1), kResultSuccess) << "alphabetic input needs no dictionary";
  prediction_->clearLanguages(0);
}

}  // namespace
