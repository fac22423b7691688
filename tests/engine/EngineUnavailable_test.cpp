// The stand-in for a missing engine answers every entry point as the engine does without one.
#include <gtest/gtest.h>

#include "engine/api/ZOMEngine.h"

// Compiled as C in ZOMEngineHeader_c.c, so the name needs C linkage to link from here.
extern "C" int zomEngineHeaderWorksFromC(void);

namespace {

TEST(EngineUnavailable, ThePublicHeaderWorksFromC) { EXPECT_EQ(zomEngineHeaderWorksFromC(), 1); }

// Create and both calls give the same status, while destroy has its own, so the two values are not
// interchangeable.
TEST(EngineUnavailable, NothingCanBeCreatedOrRun) {
  const ZOMEngineOption data{257, 0, kEngineOptionDataFolder, reinterpret_cast<uintptr_t>("/d")};
  const ZOMEngineOptions options{&data, 1};
  EXPECT_EQ(ZOMEngine_Create(&options), 0xC1010007u);
  EXPECT_EQ(ZOMEngine_Destroy(), 0x81010002u);
  uint64_t searchMode = 0;
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_GET_SEARCH_MODE, reinterpret_cast<uintptr_t>(&searchMode), 0),
            0xC1010007u);
  EXPECT_EQ(ZOMEngine_Call(ZOM_CMD_SAVE_STATE, 0, 0), 0xC1010007u);
}

TEST(EngineUnavailable, TheInterfaceVersionIsKnown) {
  // Starting from 9 shows that the call writes the zeros itself: fields left alone would sum to 27
  // below.
  uint16_t version[4] = {9, 9, 9, 9};
  EXPECT_EQ(ZOMEngine_GetVersion(&version[0], &version[1], &version[2], &version[3]), 0u);
  EXPECT_EQ(version[1], 62);
  EXPECT_EQ(version[0] + version[2] + version[3], 0);
  EXPECT_EQ(ZOMEngine_GetVersion(nullptr, &version[1], &version[2], &version[3]), 0xC1010005u);
}

TEST(EngineUnavailable, NoResultIsEverHeld) {
  // A zeroed result can be freed with success; only the null pointer is refused.
  ZOMSpellingResult result{};
  EXPECT_EQ(ZOMEngine_FreeResult(&result), 0u);
  EXPECT_EQ(ZOMEngine_FreeResult(nullptr), 0xC1010005u);
}

}  // namespace
