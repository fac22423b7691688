// The engine core over a copy of the default data set the build makes, opened the way the engine
// opens it: the dictionary set of the user-data folder, then the whole language data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/AutoTextStore.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/install/DictionarySetManager.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

class CoreDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override { fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive); }

  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
};

TEST_F(CoreDefaultDataTest, TheSetOpensTheDefaultDictionariesOnlyWithTheSystemLayerReady) {
  {
    DictionarySetManager set(0);
    ASSERT_EQ(set.setDataFolder(data_.c_str(), 0, 1), kResultSuccess);
    EXPECT_EQ(set.openDictionaryByName("engUS"), kResultNotInitialised)
        << "without the system context the file's numbers cannot be read in their order";
  }
  zomtest::ScopedSystemContext context;
  DictionarySetManager set(0);
  ASSERT_EQ(set.setDataFolder(data_.c_str(), 0, 1), kResultSuccess);
  for (const char* name : {"engUS", "korKR"}) {
    EXPECT_EQ(set.openDictionaryByName(name), kResultSuccess) << name;
  }
}

// A core on the copy, opened as the engine's session opens it, with the auto-texts enabled (the
// option that enables them comes with the suggestion settings).
class OpenCore {
 public:
  explicit OpenCore(const std::string& data) : lang_(data + "/Lang") {
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    EXPECT_EQ(core_.initialize(nullptr, data.c_str(), &settings_), kResultSuccess);
    EXPECT_EQ(core_.changeDataFolder(data.c_str()), kResultSuccess);
    autoTexts()->setEnabled(1);
    opened_ = core_.openLanguageData(&openedFlag_, 0);
  }
  ~OpenCore() {
    core_.unloadLanguageData();
    core_.close();
  }

  EngineCore& core() { return core_; }
  AutoTextStore* autoTexts() { return core_.predictionCore()->autoTexts(); }
  EngineResult opened() const { return opened_; }
  uint8_t openedFlag() const { return openedFlag_; }

 private:
  std::string lang_;
  EngineCreateSettings settings_ = coretest::creationSettings();
  EngineCore core_;
  EngineResult opened_ = 0;
  uint8_t openedFlag_ = 0;
};

TEST_F(CoreDefaultDataTest, TheCoreOpensTheLanguageDataWithItsTextExtras) {
  zomtest::ScopedSystemContext context;
  {
    OpenCore open(data_);
    ASSERT_EQ(open.opened(), kResultSuccess);
    EXPECT_EQ(open.openedFlag(), 1);
    EngineCore& core = open.core();
    EXPECT_EQ(core.keyMapLoaded(), 1);
    char16_t word[kPatternWordUnits];
    EXPECT_NE(
        core.predictionCore()->mixedCasePatterns()->applyPattern(WordId{0x02000001}, word, u"a"), 0)
        << "the English mixed-case patterns of Dictionaries/ are loaded";
    ASSERT_EQ(open.autoTexts()->addEntry(u"ty", u"thank you", 0, 1, 0), kResultSuccess);
    ASSERT_EQ(core.saveUserData(1), kResultSuccess);
  }
  EXPECT_TRUE(fs::exists(data_ + "/Dictionaries/User.vqr")) << "the save writes the auto-texts";
  OpenCore reopened(data_);
  ASSERT_EQ(reopened.opened(), kResultSuccess);
  WordId id = 0;
  EXPECT_EQ(reopened.autoTexts()->findId(u"ty", &id), kResultSuccess)
      << "the next open loads the user's auto-texts";
}

}  // namespace
