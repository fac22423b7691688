// A test fixture that creates the engine through ZOMEngine_Create, serialised, over a fresh copy of
// the default data set, and destroys it after the test. The test target defines
// IME_DEFAULT_DATA_DIR (the built default data) and depends on the default_data target.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>

#include "engine/api/ZOMEngine.h"
#include "engine/base/CommandStatus.h"
#include "support/TempDir.h"

namespace test {

class DefaultDataEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(IME_DEFAULT_DATA_DIR, data_, std::filesystem::copy_options::recursive);
    createEngine();
  }
  void TearDown() override { EXPECT_EQ(ZOMEngine_Destroy(), 0u); }

  // Destroys the engine, which saves the user's data, and creates it again on the same folder.
  void recreate() {
    ASSERT_EQ(ZOMEngine_Destroy(), 0u);
    createEngine();
  }
  void createEngine() {
    constexpr uint32_t kOptionTag = 257;
    const ZOMEngineOption items[] = {
        {kOptionTag, 0, kEngineOptionSerialized, 1},
        {kOptionTag, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>(data_.c_str())},
    };
    const ZOMEngineOptions options{items, std::size(items)};
    ASSERT_EQ(ZOMEngine_Create(&options), 0u);
  }

  static CommandStatus call(uint32_t opcode, const void* first = nullptr,
                            const void* second = nullptr) {
    return ZOMEngine_Call(opcode, reinterpret_cast<uintptr_t>(first),
                          reinterpret_cast<uintptr_t>(second));
  }
  static CommandStatus callWith(uint32_t opcode, uintptr_t first, uintptr_t second = 0) {
    return ZOMEngine_Call(opcode, first, second);
  }

  TempDir dir_;
  std::filesystem::path data_ = dir_.path() / "data";
};

}  // namespace test
