/*
 * Checks two byte string classes that share one memory layout, looking at the text after each edit
 * and also at the capacity, which shows whether the buffer had to grow.
 */
#include "NarrowString.h"

#include <gtest/gtest.h>

#include <string>

#include "ByteString.h"

namespace {

// A string that never held text has a null buffer, which std::string must not be given.
std::string textOf(const NarrowString& s) {
  return s.cStr() == nullptr ? "" : std::string(s.cStr(), s.length());
}

TEST(NarrowString, CaseTouchesAsciiOnly) {
  // The literal is split because e is a hex digit and would otherwise be read as part of the
  // escape \x9F.
  NarrowString s(
      "Stra\xC3\x9F"
      "e");
  ASSERT_TRUE(s.toUpper());
  EXPECT_EQ(textOf(s),
            "STRA\xC3\x9F"
            "E")
      << "bytes above 0x7F stay";
  ASSERT_TRUE(s.toLower());
  EXPECT_EQ(textOf(s),
            "stra\xC3\x9F"
            "e");
  EXPECT_TRUE(s.assignUpper("path/File.TXT", 9));
  EXPECT_EQ(textOf(s), "PATH/FILE");
  EXPECT_TRUE(s.assignLower(nullptr));
  EXPECT_TRUE(s.isEmpty());
  EXPECT_TRUE(NarrowString().toUpper());
}

TEST(NarrowString, EditsLikeWideString) {
  NarrowString s("  a,b,,c \r\n");
  EXPECT_EQ(s.trimLeadingSpace(), 2u);
  EXPECT_EQ(s.trimTrailingSpace(), 3u);
  EXPECT_EQ(textOf(s), "a,b,,c");
  EXPECT_EQ(s.replaceAll(",,", ","), 1u);
  EXPECT_EQ(textOf(s), "a,b,c");
  EXPECT_EQ(s.find("b,", 0), 2);
  EXPECT_EQ(s.findLastChar(',', 0), 3);
  EXPECT_TRUE(s.erase(1, 1));
  EXPECT_TRUE(s.cropToRange(0, 2));
  EXPECT_EQ(textOf(s), "ab");
  EXPECT_TRUE(s.insert(1, NarrowString("-"), 4));
  // The capacity is still that of the 11 initial characters, although the text had shrunk to two.
  EXPECT_EQ(s.capacity(), 11u) << "room left: inserted in place";
  EXPECT_EQ(textOf(s), "a-b");
  EXPECT_EQ(NarrowString::capacityForBytes(20), 21u);
  ASSERT_NE(s.reserveBytes(20), nullptr);
  EXPECT_EQ(s.capacity(), 21u);
}

TEST(NarrowString, ClearKeepsTheBuffer) {
  NarrowString s("text");
  const char* buffer = s.cStr();
  s.clear();
  EXPECT_EQ(s.cStr(), buffer);
  EXPECT_STREQ(s.cStr(), "");
  NarrowString never;
  never.clear();
  EXPECT_EQ(never.cStr(), nullptr);
}

TEST(ByteString, SharesTheLayoutAndGrowth) {
  ByteString s("ab", 0);
  EXPECT_TRUE(s.append("cd"));
  EXPECT_EQ(s.capacity(), 4u);
  // Five characters plus a growth of 2 give the capacity of 7. The append before it asked for no
  // extra room and got exactly 4.
  EXPECT_TRUE(s.insert(0, 'x', 2));
  EXPECT_EQ(s.capacity(), 7u);
  EXPECT_STREQ(s.buffer(), "xabcd");
  ByteString copy(s);
  const ByteString& same = copy;
  // Assigning a string to itself must not release the buffer before it is copied.
  copy = same;
  EXPECT_STREQ(copy.buffer(), "xabcd");
  s.setLength(2);
  EXPECT_STREQ(s.text(), "xa");
  EXPECT_EQ(ByteString::bufferBytes(4), 5u);
  // The cast selects the pointer overload. Null gives false here and still empties the string.
  EXPECT_FALSE(s.assign(static_cast<const char*>(nullptr)));
  EXPECT_EQ(s.length(), 0u);
  static_assert(sizeof(ByteString) == sizeof(NarrowString));
  static_assert(sizeof(NarrowString) == 2 * sizeof(uint64_t) + sizeof(char*));
}

}  // namespace
