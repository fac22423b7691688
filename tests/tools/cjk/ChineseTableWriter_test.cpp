#include "cjk/ChineseTableWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cjktable {
namespace {

// A u16 of the table file (big-endian).
uint16_t read16(const std::vector<uint8_t>& table, size_t at) {
  return static_cast<uint16_t>(table[at] << 8 | table[at + 1]);
}

// A length's usage counts fit two-byte indexes: 65,534 counts besides index 0. Three-syllable
// phrases beyond them are kept, the rarest without a count of their own (index 0).
TEST(ChineseTableWriter, TheRarestPhrasesBeyondTheUsageTableShareIndexZero) {
  constexpr size_t kRoom = 0xFFFE;
  constexpr size_t kRarest = 3;
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNO";
  ChineseTableWriter writer(2);
  size_t added = 0;
  for (char a : letters) {
    for (char b : letters) {
      for (char c : letters) {
        if (added == kRoom + kRarest) break;
        const uint32_t count = added < kRarest ? 1 : 100 + static_cast<uint32_t>(added % 7);
        ASSERT_TRUE(writer.add({std::string{a, b, c}, {1, 1, 1}, u"一二三", count}))
            << writer.error();
        ++added;
      }
    }
  }
  ASSERT_TRUE(writer.finish([](char16_t c) -> std::optional<uint16_t> { return c; }))
      << writer.error();
  // The usage tables follow the phrase sections, the one of three syllables first.
  const std::vector<uint8_t>& table = writer.table();
  const size_t start = writer.sectionEnds()[writer.tableCount() - 1];
  const uint16_t n = read16(table, start);
  EXPECT_EQ(n, kRoom + 1);
  for (size_t i = 1; i < n; ++i) ASSERT_GE(read16(table, start + 2 + 2 * i), 100u) << i;
}

}  // namespace
}  // namespace cjktable
