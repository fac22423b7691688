/*
 * Checks the helpers beneath the console: parsing hex words, building a request, dumping bytes and
 * recognising the start-up packet. They are called directly with fixed byte strings, so no IPC or
 * service is involved.
 */
#include "HmiPackets.h"

#include <gtest/gtest.h>

namespace {

using console::parseHexBytes;

TEST(HmiPacketsTest, HexWordsInEveryAcceptedForm) {
  // No words at all is a valid empty packet, unlike "0x", which has a prefix but no digits. One
  // bad word, as in "28 g0", rejects the whole list.
  const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
      {{"28", "23"}, std::string("\x28\x23")},
      {{"2823"}, std::string("\x28\x23")},
      {{"0x28", "0XfF"}, std::string("\x28\xff")},
      {{}, std::string()},
      {{"2"}, std::nullopt},
      {{"zz"}, std::nullopt},
      {{"0x"}, std::nullopt},
      {{"28", "g0"}, std::nullopt},
  };
  for (const auto& [words, expected] : cases) {
    EXPECT_EQ(parseHexBytes(words), expected) << (words.empty() ? "(none)" : words[0]);
  }
}

TEST(HmiPacketsTest, RequestsCarryTheirIdAtOffsetEight) {
  EXPECT_EQ(console::requestPacket(1001, "ab"), std::string("\0\0\0\0\0\0\0\0\xe9\x03\0\0ab", 14));
  EXPECT_EQ(console::requestPacket(-1, ""), std::string("\0\0\0\0\0\0\0\0\xff\xff\xff\xff", 12));
}

TEST(HmiPacketsTest, HexDumpWrapsAndLimits) {
  const std::string bytes(20, '\x01');
  // With a limit of 18, the 20 bytes print as 16 and 2, then the remaining 2 are only counted. The
  // indent goes before continuation lines, not the first.
  EXPECT_EQ(console::hexDump(bytes, "  ", 18),
            "01 01 01 01 01 01 01 01 01 01 01 01 01 01 01 01\n  01 01\n  ... 2 more bytes");
  EXPECT_EQ(console::hexDump("", "  "), "");
}

TEST(HmiPacketsTest, TheStartUpPacketIsDecoded) {
  const std::string welcome("\x28\x23\0\0\0\0\0\0\0\0\0\0WELCOME\0", 20);
  EXPECT_EQ(console::describePacket(welcome), "startup 9000 \"WELCOME\"");
  EXPECT_EQ(console::describePacket(welcome.substr(0, 19)), std::nullopt);
  // Also 20 bytes long, but 9000 stands at offset 8 instead of 0, so it is not a start-up packet.
  EXPECT_EQ(console::describePacket(console::requestPacket(9000, "12345678")), std::nullopt);
  EXPECT_EQ(console::readInt32("abc", 0), std::nullopt);
}

}  // namespace
