/*
 * Pins down the edge behaviour of small free functions for text conversion, random numbers,
 * seeding and sorting. The conversions write into buffers owned by the caller, so most checks
 * concern capacity, the closing NUL and what the return value can express. Buffers are filled with
 * 'x' where a missing or surplus write has to show.
 */
#include "EngineUtilities.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(EngineUtilities, WidenCopiesBytesWithoutDecoding) {
  char16_t out[4] = {u'x', u'x', u'x', u'x'};
  // A count of 0 reads up to the NUL. C3 A9, the UTF-8 form of one letter, becomes two units, one
  // for each byte.
  EXPECT_EQ(widenText8To16(out, 4, "\xC3\xA9", 0), kResultSuccess);
  EXPECT_EQ(std::u16string(out), u"\u00C3\u00A9");

  char16_t exact[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(widenText8To16(exact, 3, "ab", 2), kResultSuccess) << "capacity - 1 fills it";
  EXPECT_EQ(std::u16string(exact, 3), std::u16string(u"ab\0", 3));
  // Two units would fill the buffer and leave no room for the NUL.
  EXPECT_EQ(widenText8To16(exact, 2, "ab", 2), kResultBufferTooSmall);
  EXPECT_EQ(widenText8To16(nullptr, 2, "ab", 2), kResultBadArgument);
  EXPECT_EQ(widenText8To16(exact, 2, nullptr, 2), kResultBadArgument);
}

TEST(EngineUtilities, Utf8ConversionChecksTheRoomItNeeds) {
  const char16_t cjk[] = u"\u4E2D\u6587\u5B57";
  // Each of these characters takes three UTF-8 bytes, so the text needs 9 and the NUL a tenth:
  // capacity 9 still fails.
  const struct {
    size_t capacity;
    EngineResult result;
  } cases[] = {{7, kResultBufferTooSmall},
               {8, kResultBufferTooSmall},
               {9, kResultBufferTooSmall},
               {10, kResultSuccess}};
  for (const auto& c : cases) {
    std::vector<char> out(c.capacity, 'x');
    EXPECT_EQ(convertText16ToUtf8(out.data(), c.capacity, cjk, 0), c.result) << c.capacity;
    if (c.result == kResultSuccess) {
      EXPECT_STREQ(out.data(), "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97");
    }
  }
  char out[16];
  const char16_t lone[] = {0xD800, u'a', 0};
  // The buffer is large enough here, so this result does not always mean that a bigger one would
  // help.
  EXPECT_EQ(convertText16ToUtf8(out, sizeof out, lone, 0), kResultBufferTooSmall)
      << "an unpaired surrogate fails the strict conversion";
  EXPECT_EQ(convertText16ToUtf8(out, sizeof out, u"abc", 2), kResultSuccess);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(convertText16ToUtf8(nullptr, 4, u"a", 0), kResultBadArgument);
}

TEST(EngineUtilities, NarrowCutsUnitsToTheirLowByte) {
  char out[4] = {'x', 'x', 'x', 'x'};
  size_t last = 99;
  EXPECT_TRUE(narrowText16To8(u"\u0141bc", 3, out, 4, &last));
  // The value is the index of the last copied unit, not a count: three units give 2. U+0141 keeps
  // its low byte 0x41, the letter A.
  EXPECT_EQ(last, 2u);
  EXPECT_EQ(std::string(out, 4), std::string("\x41"
                                             "bc\0",
                                             4));

  EXPECT_TRUE(narrowText16To8(u"abcdef", 6, out, 4, &last));
  EXPECT_EQ(std::string(out, 4), "abcd") << "a full copy leaves no NUL";
  last = 99;
  EXPECT_FALSE(narrowText16To8(u"a", 1, out, 4, &last)) << "last index 0 reads as false";
  EXPECT_EQ(last, 0u);
  EXPECT_EQ(std::string(out, 4), std::string("a\0\0\0", 4));
  EXPECT_FALSE(narrowText16To8(u"", 0, out, 4, &last));
}

TEST(EngineUtilities, RandomInRangeStaysInTheRange) {
  // A fixed seed makes a failing run repeatable.
  std::srand(7);
  for (int i = 0; i < 1000; ++i) {
    const uint32_t value = randomInRange(10, 20);
    ASSERT_GE(value, 10u);
    ASSERT_LE(value, 20u);
  }
  EXPECT_EQ(randomInRange(5, 5), 5u);
}

TEST(EngineUtilities, SeedFollowsTheProcessId) {
  auto p = static_cast<uint32_t>(getpid());
  // A process id of 1234 ends in 4 and gives 1234 / 4 = 308. One ending in 0 stays as it is, which
  // avoids a division by zero.
  if (p % 10 != 0) p /= p % 10;
  // The seed reads the precise clock; time() reads a coarse one that can still show the last
  // second just after a new one began.
  auto seconds = [] {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<uint32_t>(now.tv_sec);
  };
  const uint32_t before = seconds() + p;
  const uint32_t seed = engineSeedValue();
  const uint32_t after = seconds() + p;
  // The clock may tick between the calls, so the seed is held between two readings instead of
  // compared with one.
  EXPECT_GE(seed, before);
  EXPECT_LE(seed, after);
}

TEST(EngineUtilities, LessU32SortsValues) {
  std::vector<uint32_t> values = {3, 1, 2};
  // The comparator takes pointers, so the sort reorders these and leaves the values where they
  // are.
  std::vector<const uint32_t*> pointers = {&values[0], &values[1], &values[2]};
  std::sort(pointers.begin(), pointers.end(), lessU32);
  EXPECT_EQ(*pointers[0], 1u);
  EXPECT_EQ(*pointers[2], 3u);
}

}  // namespace
