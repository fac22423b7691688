/*
 * Checks the mask tests, where an empty mask counts as fully set but never as partly set, and the
 * engine-wide flags with their setters.
 */
#include "input/EngineFlags.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineFlagsTest, BitTests) {
  struct Case {
    uint32_t value;
    uint32_t mask;
    bool any;
    bool all;
  } cases[] = {
      {0x00, 0x00, false, true},  // an empty mask: nothing set, everything set
      {0xFF, 0x00, false, true},
      {0x05, 0x04, true, true},
      {0x05, 0x06, true, false},
      {0x05, 0x0A, false, false},
      {0xFFFFFFFF, 0x80000001, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value << " & " << c.mask);
    EXPECT_EQ(testAnyFlag(&c.value, c.mask), c.any);
    EXPECT_EQ(testAllFlags(&c.value, c.mask), c.all);
    EXPECT_EQ(testNotAllFlags(&c.value, c.mask), !c.all);
  }
}

// Relies on no earlier test in the process having left a flag changed.
TEST(EngineFlagsTest, EngineWideFlagsStartAndKeepTheirValues) {
  EXPECT_EQ(autoSpaceFlag(), 0);
  EXPECT_EQ(sessionEnabledFlag(), 1);
  setAutoSpaceFlag(1);
  setSessionEnabledFlag(0);
  EXPECT_EQ(autoSpaceFlag(), 1);
  EXPECT_EQ(sessionEnabledFlag(), 0);
  // The flags outlive this test, so a repeated run in the same process would fail its first checks
  // without this.
  setAutoSpaceFlag(0);
  setSessionEnabledFlag(1);
  EXPECT_EQ(autoSpaceFlag(), 0);
  EXPECT_EQ(sessionEnabledFlag(), 1);
}

}  // namespace
