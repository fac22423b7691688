/*
 * Checks the UTF-8 and UTF-16 converters of ZOMPal against one shared table. One test converts the
 * whole table to UTF-16; the next converts its valid rows back and adds texts with unpaired
 * surrogates. Table rows go through twice, first into a buffer and then with a null destination of
 * capacity 0, which only measures. The other tests pin the result codes: 1 for success, 0 for
 * ill-formed text or too small a destination, 13 for bad arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "ZOMPal.h"

namespace {

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::u16string utf16;  // empty with ok false: the conversion fails
  bool ok;
};

const Utf8Case kCases[] = {
    {"empty", "", u"", true},
    {"ascii", "Hello", u"Hello", true},
    {"cjk", "\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587", true},
    {"supplementary", "\xF0\x9F\x98\x80", u"\U0001F600", true},
    {"hangul", "\xED\x95\x9C", u"\uD55C", true},
    {"illegalLead", "a\xC0\xAF", u"", false},
    {"encodedSurrogate", "\xED\xA0\x80", u"", false},
    {"cutSequence", "ab\xE4\xB8", u"", false},
    {"stray continuation", "\x80", u"", false},
};

TEST(ZOMPalUtfTest, Utf8ToUtf16) {
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.name);
    char16_t out[16];
    // No row yields 99, so a call that leaves the count untouched is caught.
    uint32_t written = 99;
    const auto bytes = static_cast<uint32_t>(c.utf8.size());
    EXPECT_EQ(ZOMPal_Utf8ToUtf16(c.utf8.data(), bytes, out, 16, &written), c.ok ? 1 : 0);
    // A failed row takes length 0, so the unwritten buffer is not read.
    EXPECT_EQ(std::u16string(out, c.ok ? written : 0), c.utf16);
    if (!c.ok) {
      EXPECT_EQ(written, 0u);
    }
    uint32_t measured = 99;
    EXPECT_EQ(ZOMPal_Utf8ToUtf16(c.utf8.data(), bytes, nullptr, 0, &measured), c.ok ? 1 : 0);
    // The count is in UTF-16 units: the supplementary row measures 2 for its 4 bytes.
    EXPECT_EQ(measured, c.ok ? c.utf16.size() : 0u);
  }
}

TEST(ZOMPalUtfTest, Utf16ToUtf8) {
  for (const Utf8Case& c : kCases) {
    if (!c.ok) continue;
    SCOPED_TRACE(c.name);
    char out[16];
    uint32_t written = 99;
    const auto units = static_cast<uint32_t>(c.utf16.size());
    EXPECT_EQ(ZOMPal_Utf16ToUtf8(c.utf16.data(), units, out, 16, &written), 1);
    EXPECT_EQ(std::string(out, written), c.utf8);
    uint32_t measured = 0;
    EXPECT_EQ(ZOMPal_Utf16ToUtf8(c.utf16.data(), units, nullptr, 0, &measured), 1);
    EXPECT_EQ(measured, c.utf8.size());
  }
  // The "lone high" literal is split because the hex escape would otherwise take the b as another
  // digit.
  const struct {
    const char* name;
    std::u16string text;
  } illegal[] = {{"lone low", u"a\xDC00"},
                 {"lone high",
                  u"\xD800"
                  "b"},
                 {"cut pair", u"\xD83D"}};
  for (const auto& c : illegal) {
    char out[16];
    uint32_t written = 99;
    EXPECT_EQ(
        ZOMPal_Utf16ToUtf8(c.text.data(), static_cast<uint32_t>(c.text.size()), out, 16, &written),
        0)
        << c.name;
    EXPECT_EQ(written, 0u);
  }
}

TEST(ZOMPalUtfTest, DestinationTooSmallFails) {
  char16_t out16[1];
  uint32_t written = 0;
  EXPECT_EQ(ZOMPal_Utf8ToUtf16("ab", 2, out16, 1, &written), 0);
  EXPECT_EQ(ZOMPal_Utf8ToUtf16("\xF0\x9F\x98\x80", 4, out16, 1, &written), 0) << "pair needs 2";
  char out8[2];
  // U+4E2D needs 3 bytes in UTF-8.
  EXPECT_EQ(ZOMPal_Utf16ToUtf8(u"\u4E2D", 1, out8, 2, &written), 0);
}

TEST(ZOMPalUtfTest, BadArguments) {
  char16_t out16[4];
  char out8[4];
  uint32_t written = 0;
  EXPECT_EQ(ZOMPal_Utf8ToUtf16("a", 1, out16, 4, nullptr), 13);
  // A null destination is accepted only with capacity 0.
  EXPECT_EQ(ZOMPal_Utf8ToUtf16("a", 1, nullptr, 4, &written), 13);
  EXPECT_EQ(ZOMPal_Utf8ToUtf16(nullptr, 1, out16, 4, &written), 13);
  EXPECT_EQ(ZOMPal_Utf16ToUtf8(u"a", 1, out8, 4, nullptr), 13);
  EXPECT_EQ(ZOMPal_Utf16ToUtf8(u"a", 1, nullptr, 4, &written), 13);
  EXPECT_EQ(ZOMPal_Utf16ToUtf8(nullptr, 0, out8, 4, &written), 1) << "nothing to convert";
  EXPECT_EQ(written, 0u);
}

}  // namespace
