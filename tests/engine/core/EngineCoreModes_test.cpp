// The engine core's application categories, language option and input-mode switch over an
// initialised core: what reaches the prediction core and what stays in the map.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../cjk/TrnFixtures.h"
#include "CoreFakes.h"
#include "EngineStatus.h"
#include "dictionary/DictionaryWriter.h"
#include "engine/core/CoreResults.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMTempDir.h"

namespace {

// The core here is initialised but has no language data opened, so the tests see just the
// hand-over between the core, its application map and the prediction core.
class CoreModesTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    ASSERT_EQ(core_.initialize(nullptr, (dir_.path() + "/").c_str(), &settings_), kResultSuccess);
    prediction_ = core_.predictionCore();
  }
  // The queue is cleared by a free function and not through the core, so messages left by one test
  // do not carry over to the next.
  void TearDown() override { clearStatusQueue(); }

  zomtest::TempDir dir_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
  PredictionCore* prediction_ = nullptr;
};

TEST_F(CoreModesTest, TheApplicationCategoryReachesThePredictionCore) {
  uint32_t category = 0;
  // Adding an application also makes it the current one: the category comes back to the caller and
  // goes to the prediction core in the same call. The map file names sms as the default, which is
  // category 5.
  ASSERT_EQ(core_.addAppMapping("mail", &category), kResultSuccess);
  EXPECT_EQ(category, 5u) << "an unseen application takes the default category";
  EXPECT_EQ(prediction_->appCategory(), 5) << "the map's current category";

  ASSERT_EQ(core_.setAppMapping("mail", 4), kResultSuccess);
  EXPECT_EQ(prediction_->appCategory(), 4);

  // Changes the map's current category alone. The prediction core keeps the 4 it got from
  // setAppMapping, so the two can differ after this call.
  ASSERT_EQ(core_.setCurrentAppCategory(2), kResultSuccess);
  EXPECT_EQ(prediction_->appCategory(), 4) << "the prediction core is not told";

  // State 2 is what the option text "disabled" selects. The prediction core is told at once and
  // moves from 4 to the default category.
  ASSERT_EQ(core_.setAppMapState(2), kResultSuccess);
  EXPECT_EQ(prediction_->appCategory(), static_cast<int32_t>(core_.defaultAppCategory()))
      << "a fixed map gives its default category";
  ASSERT_EQ(core_.getAppCategoryFor("unknown", &category), kResultSuccess);
  EXPECT_EQ(category, core_.defaultAppCategory());
}

TEST_F(CoreModesTest, LanguageOptionAndInputMode) {
  // The option's value is stored even though the table cannot be loaded, so a failed result does
  // not mean that the setting is unchanged.
  EXPECT_EQ(core_.setLanguageOption(1), kResultNullText)
      << "the current language has no transliteration table";
  EXPECT_EQ(prediction_->candidateSettings().languageOptionValue, 1u);
  EXPECT_EQ(core_.setLanguageOption(0), kResultSuccess) << "any other value drops the table";
  EXPECT_EQ(prediction_->candidateSettings().languageOptionValue, 0u);

  EXPECT_EQ(core_.setInputMode(1), kResultSuccess)
      << "the mode already active for the language changes nothing";
}

TEST_F(CoreModesTest, AChineseModeNeedsItsDictionaryEnabled) {
  test::MemoryLanguageDictionary chinese{68};
  DictionaryBase* dictionaries[] = {&chinese};
  const uint8_t ids[] = {68};
  ASSERT_EQ(prediction_->setLanguageModules(dictionaries, ids, 1), kResultSuccess);
  // The dictionary is present but marked as restricted, so the refusal of mode 2 comes from its
  // state and not from a missing language.
  core_.dictionaryStateTable()->setAndClear(68, kStateRestricted, 0);
  EXPECT_EQ(core_.setInputMode(2), kResultNotInitialised);
  EXPECT_EQ(core_.setInputMode(1), kResultSuccess) << "alphabetic input needs no dictionary";
  // The dictionary is a local, while the core belongs to the fixture and is destroyed later. The
  // language is dropped here so that the prediction core is not left with a pointer to a dead
  // object.
  prediction_->clearLanguages(0);
}

}  // namespace

namespace {

// A user-data folder with a language dictionary of id 52 and its transliteration table.
class TransliteratedLanguageTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    for (const char* sub : {"Dictionaries", "TranslationDictionaries", "Context", "Links"})
      std::filesystem::create_directories(dir_ / (std::string("QVRProfile/") + sub));
    dictionaryfile::DictionaryWriter writer({.formatVersion = 3,
                                             .dataVersion = 0x00070009,
                                             .dictionaryId = 52,
                                             .displayName = u"Hindi",
                                             .languageCode = u"hinIN"},
                                            {});
    // The order matters to the lookups below: kamal is the fourth word, and its number becomes
    // part of the expected word id.
    for (const char16_t* word : {u"bhaarat", u"ghar", u"kaam", u"kamal", u"namaste"})
      ASSERT_TRUE(writer.addWord(word, 0));
    std::vector<uint8_t> image;
    ASSERT_TRUE(writer.finish(&image)) << writer.error();
    std::string error;
    ASSERT_TRUE(
        dictionaryfile::writeDictionaryFile(dictionaries() + "/hinIN.vqd", image, 0, &error))
        << error;
    // The table has the same base name as the dictionary, hinIN, and lies in the same folder.
    writeTable();
    std::filesystem::create_directories(dir_ / "Lang");
    settings_.keyMapFolder = keyMapFolder_.c_str();
    settings_.flatLayout = 0;
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings_), kResultSuccess);
    ASSERT_EQ(core_.changeDataFolder(nullptr), kResultSuccess);
    prediction_ = core_.predictionCore();
  }
  void TearDown() override { clearStatusQueue(); }
  std::string dictionaries() const { return dir_ / "QVRProfile/Dictionaries"; }
  // A method of its own because a test deletes the table and later has to put it back.
  void writeTable() const {
    const std::vector<uint8_t> table = trntest::imageOf(trntest::devanagari());
    zomtest::writeFile(dictionaries() + "/hinIN.trn", std::string(table.begin(), table.end()));
  }
  // The lookup's result is ignored: id starts at 0 and stays 0 when no word is found, so 0 stands
  // for "not found" in the tests.
  WordId lookup(const std::u16string& word) {
    WordId id = 0;
    prediction_->words().lookupWordId(word.data(), word.size(), &id);
    return id;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::string keyMapFolder_ = dir_ / "Lang";
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
  PredictionCore* prediction_ = nullptr;
  uint8_t language_ = 52;
};

TEST_F(TransliteratedLanguageTest, TheLanguageOptionLoadsAndDropsTheTable) {
  ASSERT_EQ(prediction_->setLanguageList(&language_, 1, 0), kResultSuccess);
  // Without the table the Devanagari spelling matches nothing, as the dictionary holds the words
  // in Latin letters.
  EXPECT_EQ(lookup(u"कमल"), 0u);
  ASSERT_EQ(core_.setLanguageOption(1), kResultSuccess);
  // The top byte is the dictionary id, 0x34 = 52, and the low part is the word's number: kamal,
  // the fourth word written, gives 0x34000004.
  EXPECT_EQ(lookup(u"कमल"), 0x34000004u) << "a committed target word finds its dictionary word";

  // With the file gone, success can only mean that the table already in memory is used and the
  // disk is not read.
  std::filesystem::remove(dictionaries() + "/hinIN.trn");
  EXPECT_EQ(core_.setLanguageOption(1), kResultSuccess) << "the loaded table of the language stays";
  EXPECT_EQ(lookup(u"कमल"), 0x34000004u);

  EXPECT_EQ(core_.setLanguageOption(0), kResultSuccess);
  EXPECT_EQ(lookup(u"कमल"), 0u);
  // Setting 0 has dropped the table, so this call must read the deleted file and fails. The
  // failure does not stick: once the file is back, the same call succeeds.
  EXPECT_EQ(core_.setLanguageOption(1), kResultFileOpenFailed) << "reset: loaded again";
  writeTable();
  EXPECT_EQ(core_.setLanguageOption(1), kResultSuccess);
  EXPECT_EQ(lookup(u"कमल"), 0x34000004u);
}

}  // namespace
