/*
 * Checks how an engine result becomes a 32-bit command status. Result 1 is success and gives 0.
 * For other results the status has 0xC1 in the top byte, the first argument in the next and a
 * reason from a table in the low half, so 0x0D with result 13 gives 0xC10D0005.
 */
#include "CommandStatus.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The reasons of the engine results that do not get the generic reason 1.
const std::map<uint32_t, std::vector<int>> kReasonRows = {
    {0x00, {1}},
    {0x02, {3, 6, 8, 20, 37, 38, 42, 44, 50, 65, 92}},
    {0x05, {2, 7, 13, 14, 68, 69, 110}},
    {0x06, {19}},
    {0x07, {5, 15}},
    {0x08, {22, 23, 25, 26, 27, 28, 29}},
    {0x09, {21}},
    {0x0A, {16}},
    {0x0D, {24, 32, 40}},
    {0x0F, {18}},
    {0x12, {33, 34}},
    {0x19, {11}},
    {0x1A, {10, 35, 55, 56, 57}},
    {0x24, {9, 30, 31}},
    {0x2D, {119}},
    {0x2E, {121}},
    {0x2F, {122}},
    {0x30, {123}},
    {0x7C, {124}},
};

TEST(CommandStatusTest, EveryReasonOfTheTable) {
  // Every result starts with the generic reason 1, and the rows then overwrite the exceptions.
  std::vector<uint32_t> expected(125, 1);
  for (const auto& [reason, results] : kReasonRows) {
    for (int result : results) expected[static_cast<size_t>(result)] = reason;
  }
  // Checked first, since the loop below indexes the table up to 124.
  ASSERT_EQ(kStatusReasonTable.size(), 125u);
  for (int result = 0; result < 125; ++result) {
    EXPECT_EQ(kStatusReasonTable[static_cast<size_t>(result)],
              expected[static_cast<size_t>(result)])
        << "result " << result;
    // Result 1 has a table entry, but success never uses it.
    if (result != 1) {
      EXPECT_EQ(statusFromResult(0x0D, result), 0xC10D0000u | expected[static_cast<size_t>(result)])
          << "result " << result;
    }
  }
}

TEST(CommandStatusTest, StatusFromResult) {
  EXPECT_EQ(statusFromResult(0x0D, 1), 0u) << "success";
  EXPECT_EQ(statusFromResult(0x0D, 13), 0xC10D0005u);
  EXPECT_EQ(statusFromResult(0x01, 18), 0xC101000Fu);
  EXPECT_EQ(statusFromResult(0x1A, 0), 0xC11A0001u);
  EXPECT_EQ(statusFromResult(0x0D, 124), 0xC10D007Cu);
  EXPECT_EQ(statusFromResult(0x0D, 125), 0xC10D0001u) << "beyond the table: the generic reason";
  // A negative result must be caught before it is used as an index.
  EXPECT_EQ(statusFromResult(0x0D, -1), 0xC10D0001u);
  static_assert(statusFromResult(0x04, 16) == 0xC104000Au);
}

}  // namespace
