// The engine core over a copy of the default data set the build makes, opened the way the engine
// opens it: the dictionary set of the user-data folder, then the whole language data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "engine/core/EngineCore.h"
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

TEST_F(CoreDefaultDataTest, TheCoreOpensTheLanguageDataOfTheDefaultDataSet) {
  zomtest::ScopedSystemContext context;
  EngineCreateSettings settings = coretest::creationSettings();
  const std::string lang = data_ + "/Lang";
  settings.keyMapFolder = lang.c_str();
  settings.flatLayout = 0;
  EngineCore core;
  ASSERT_EQ(core.initialize(nullptr, data_.c_str(), &settings), kResultSuccess);
  ASSERT_EQ(core.changeDataFolder(data_.c_str()), kResultSuccess);
  uint8_t opened = 0;
  ASSERT_EQ(core.openLanguageData(&opened, 0), kResultSuccess);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(core.keyMapLoaded(), 1);
  EXPECT_EQ(core.unloadLanguageData(), kResultSuccess);
  EXPECT_EQ(core.close(), kResultSuccess);
}

}  // namespace
