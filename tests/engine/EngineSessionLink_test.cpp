// The whole engine created through its entry points on a copy of the default data set the build
// makes, as the service creates it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/api/ZOMEngine.h"
#include "support/ZOMTempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOptionTag = 257;

class EngineStartTest : public testing::Test {
 protected:
  void SetUp() override { fs::copy(IME_DEFAULT_DATA_DIR, data_, fs::copy_options::recursive); }

  ZOMCommandStatus create() {
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    return ZOMEngine_Create(&options);
  }

  zomtest::TempDir dir_;
  std::string data_ = dir_ / "data";
};

TEST_F(EngineStartTest, CreatesOnTheDefaultDataSetAndAgainOnWhatItWrote) {
  ASSERT_EQ(create(), 0u);
  EXPECT_EQ(ZOMEngine_Destroy(), 0u);
  ASSERT_EQ(create(), 0u) << "a second start reads the files the first one wrote";
  EXPECT_EQ(ZOMEngine_Destroy(), 0u);
}

}  // namespace
