// An engine core initialised over a temporary data folder with the user-data subfolders, an
// application mapping file and an empty key map folder, with the user-data folder selected: the
// starting point of the tests that open the language data.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/dictionary/UserDictionary.h"
#include "support/ZOMTempDir.h"

class PredictionCore;

namespace coretest {

class InitialisedCoreTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    settings_.keyMapFolder = keyMapFolder_.c_str();
    settings_.flatLayout = 0;
    for (const char* sub : {"Dictionaries", "TranslationDictionaries", "Context", "Links"})
      std::filesystem::create_directories(dir_ / (std::string("QVRProfile/") + sub));
    std::filesystem::create_directories(dir_ / "Lang");
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings_), kResultSuccess);
    ASSERT_EQ(core_.changeDataFolder(nullptr), kResultSuccess);
  }

  // Opens the language data over a key map of one key.
  void openLanguageData() {
    zomtest::writeFile(dir_ / "keymap_01.vqm",
                       "5\nFirst\n0x00000000\n1\n2\n1\n1\n1\n1\n1\n0,0\n2\n0x80041\n0x61\n");
    uint8_t opened = 0;
    ASSERT_EQ(core_.openLanguageData(&opened, 0), kResultSuccess);
  }

  zomtest::TempDir dir_;
  std::string keyMapFolder_ = dir_ / "Lang";
  EngineCreateSettings settings_ = creationSettings();
  EngineCore core_;
};

// The same core with its language data open, its prediction core and user dictionary at hand.
class OpenCoreTest : public InitialisedCoreTest {
 protected:
  void SetUp() override {
    InitialisedCoreTest::SetUp();
    openLanguageData();
    prediction_ = core_.predictionCore();
    user_ = core_.dictionaryManager()->userDictionary();
    ASSERT_NE(user_, nullptr);
  }

  PredictionCore* prediction_ = nullptr;
  UserDictionary* user_ = nullptr;
};

}  // namespace coretest
