/*
 * Checks the 16-bit and 32-bit conversions between file and host order, which swap bytes only
 * while a system context exists and its swap flag is set.
 */
#include "zomsystem/zombyteorder.h"

#include <gtest/gtest.h>

#include "support/ZOMTestContext.h"

namespace {

TEST(ZOMByteOrder, SwapsEveryValueOnceInitialised) {
  zomtest::ScopedSystemContext context;
  struct Case {
    uint32_t file;
    uint32_t host;
  };
  const Case cases32[] = {{0x12345678, 0x78563412}, {0, 0}, {0xFF000000, 0x000000FF}};
  for (const Case& c : cases32) {
    EXPECT_EQ(ZOMByteOrder_FileToHost32(c.file), c.host);
    EXPECT_EQ(ZOMByteOrder_HostToFile32(c.host), c.file);
  }
  // 0xABAB has two equal bytes and looks the same swapped, while 0x00FF shows that a zero byte
  // moves as well.
  const Case cases16[] = {{0x1234, 0x3412}, {0x00FF, 0xFF00}, {0xABAB, 0xABAB}};
  for (const Case& c : cases16) {
    EXPECT_EQ(ZOMByteOrder_FileToHost16(static_cast<uint16_t>(c.file)), c.host);
    EXPECT_EQ(ZOMByteOrder_HostToFile16(static_cast<uint16_t>(c.host)), c.file);
  }
}

TEST(ZOMByteOrder, SwapFollowsTheFlag) {
  zomtest::ScopedSystemContext context;
  // A new context starts with swapping on, as the test above relies on, so the flag is cleared by
  // hand.
  context.get()->swapFlag = 0;
  EXPECT_EQ(ZOMByteOrder_FileToHost32(0x12345678), 0x12345678u);
  EXPECT_EQ(ZOMByteOrder_HostToFile16(0x1234), 0x1234u);
}

TEST(ZOMByteOrder, NothingSwapsWithoutContext) {
  EXPECT_EQ(ZOMByteOrder_FileToHost32(0x12345678), 0x12345678u);
  EXPECT_EQ(ZOMByteOrder_FileToHost16(0x1234), 0x1234u);
}

TEST(ZOMByteOrder, HostIsLittleEndian) {
  EXPECT_EQ(ZOMByteOrder_HostIsLittleEndian(), 1u);
  EXPECT_EQ(ZOMByteOrder_HostIsBigEndian(), 0u);
}

}  // namespace
