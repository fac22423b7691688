/*
 * Checks the conversions between UTF-16 and UTF-8 and the tests for well-formed UTF-8. A
 * conversion takes the addresses of the caller's source and target cursors and advances both past
 * whole characters, so after a stop they show what was consumed and written. Callers can then
 * supply more room and go on from the same source cursor. The rows check the result code together
 * with these cursors.
 */
#include "UtfConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the range up to the advanced target cursor, so that bytes beyond it, which were not
// written, stay out of the comparison.
std::string asBytes(const uint8_t* begin, const uint8_t* end) {
  return std::string(reinterpret_cast<const char*>(begin), end - begin);
}

TEST(UtfConversionTest, Utf16ToUtf8Results) {
  // A result of 1 is success, 107 a source that ends inside a character and 106 an ill-formed one.
  // A high surrogate at the end gives 107 even when lenient, since its partner could still follow.
  // Elsewhere lenient mode encodes a lone surrogate as three bytes: 0xD83D becomes ED A0 BD.
  const struct {
    const char* name;
    std::u16string text;
    bool strict;
    EngineResult result;
    std::string bytes;  // what was written
    size_t consumed;    // units the source cursor passed
  } cases[] = {
      {"ascii", u"ab", true, 1, "ab", 2},
      {"three sizes", u"\u00E9\u4E2D", true, 1, "\xC3\xA9\xE4\xB8\xAD", 2},
      {"pair", u"\U0001F600", true, 1, "\xF0\x9F\x98\x80", 2},
      {"high at the end", u"a\xD83D", true, 107, "a", 1},
      {"high at the end, lenient", u"a\xD83D", false, 107, "a", 1},
      {"high without low", u"\xD83Dx", true, 106, "", 0},
      {"high without low, lenient", u"\xD83Dx", false, 1, "\xED\xA0\xBDx", 2},
      {"lone low", u"\xDE00", true, 106, "", 0},
      {"lone low, lenient", u"\xDE00", false, 1, "\xED\xB8\x80", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t out[16];
    const char16_t* src = c.text.data();
    uint8_t* dst = out;
    EXPECT_EQ(utf16ToUtf8(&src, c.text.data() + c.text.size(), &dst, out + sizeof out, c.strict),
              c.result);
    EXPECT_EQ(asBytes(out, dst), c.bytes);
    EXPECT_EQ(static_cast<size_t>(src - c.text.data()), c.consumed);
  }
}

TEST(UtfConversionTest, FullTargetStopsBeforeTheCharacter) {
  const std::u16string text = u"a\u4E2Db";
  // After a takes one byte, two are left for a character of three. The call must stop with 108 and
  // both cursors before it, leaving no partial sequence counted as written.
  uint8_t out[3];
  const char16_t* src = text.data();
  uint8_t* dst = out;
  EXPECT_EQ(utf16ToUtf8(&src, text.data() + 3, &dst, out + 3, true), 108);
  EXPECT_EQ(src, text.data() + 1);
  EXPECT_EQ(dst, out + 1);
  // More room continues where it stopped.
  uint8_t more[8];
  dst = more;
  // The source cursor is passed on unchanged from the first call, so the text resumes at the
  // character that did not fit.
  EXPECT_EQ(utf16ToUtf8(&src, text.data() + 3, &dst, more + 8, true), 1);
  // The literal is split because a hex escape takes in all hex digits that follow it, and b is
  // one.
  EXPECT_EQ(asBytes(more, dst),
            "\xE4\xB8\xAD"
            "b");
}

// The room is counted in UTF-16 units. In the last row a uses one of the two, and the surrogate
// pair is not split over the single unit left. A cut or ill-formed sequence likewise leaves the
// text before it intact.
TEST(UtfConversionTest, Utf8ToUtf16Results) {
  const struct {
    const char* name;
    std::string bytes;
    size_t room;
    EngineResult result;
    std::u16string text;
  } cases[] = {
      {"mixed", "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", 8, 1, u"a\u00E9\u4E2D\U0001F600"},
      {"cut", "a\xE4\xB8", 8, 107, u"a"},
      {"five-byte lead", "\xF8\x88\x80\x80\x80", 8, 106, u""},
      {"overlong", "\xC0\xAF", 8, 106, u""},
      {"no room for the pair", "a\xF0\x9F\x98\x80", 2, 108, u"a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char16_t out[8];
    const auto* begin = reinterpret_cast<const uint8_t*>(c.bytes.data());
    const uint8_t* src = begin;
    char16_t* dst = out;
    EXPECT_EQ(utf8ToUtf16(&src, begin + c.bytes.size(), &dst, out + c.room, true), c.result);
    EXPECT_EQ(std::u16string(out, dst), c.text);
  }
}

TEST(UtfConversionTest, LegalSequencesAndWholeTextScan) {
  // The rows sit on both sides of the limits for the second byte. E0 needs at least A0, or the
  // form is overlong; ED allows at most 9F, since ED A0 80 would be a surrogate; F4 allows at most
  // 8F, since F4 90 80 80 would lie above U+10FFFF. C2 alone fails because its second byte is
  // absent from the given length.
  const struct {
    std::string bytes;
    bool legal;
  } sequences[] = {
      {"a", true},
      {"\xC2\x80", true},
      {"\xC1\xBF", false},
      {"\xE0\x9F\x80", false},
      {"\xE0\xA0\x80", true},
      {"\xED\x9F\xBF", true},
      {"\xED\xA0\x80", false},
      {"\xF0\x8F\x80\x80", false},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xF4\x90\x80\x80", false},
      {"\xF5\x80\x80\x80", false},
      {"\xC2", false},
      {"\x80", false},
      {"", false},
  };
  for (const auto& s : sequences) {
    EXPECT_EQ(isLegalUtf8Sequence(reinterpret_cast<const uint8_t*>(s.bytes.data()), s.bytes.size()),
              s.legal)
        << testing::PrintToString(s.bytes);
  }
  // Plain ASCII, including an empty text, gives 88, and valid text with a longer sequence gives 1.
  // A bad byte at the very end counts as a cut text, 107, but the same byte with five more behind
  // it is ill-formed, 106.
  const struct {
    std::string bytes;
    EngineResult result;
  } texts[] = {{"plain", 88},
               {"", 88},
               {"caf\xC3\xA9", 1},
               {"a\xE4\xB8", 107},
               {"\xC3\xA9\xFF", 107},
               {"\xC3\xA9\xFF"
                "abcde",
                106}};
  for (const auto& t : texts) {
    const auto* begin = reinterpret_cast<const uint8_t*>(t.bytes.data());
    EXPECT_EQ(scanUtf8Text(begin, begin + t.bytes.size()), t.result)
        << testing::PrintToString(t.bytes);
  }
}

}  // namespace
