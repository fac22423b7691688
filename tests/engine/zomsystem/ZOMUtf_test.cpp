/*
 * Runs the UTF-8, UTF-16 and UTF-32 converters over tables of cases and checks status, units
 * consumed and units written. A converter advances the caller's source and target cursors and
 * stops in front of the character it cannot convert, so a caller can go on from there with a new
 * buffer. Most conversion tests hand their cases to runCases, which repeats a case in strict and
 * lenient mode where both must agree. The remaining tests cover null arguments, the legality
 * check, the lookup tables, a round trip over the scalar values and conversion in pieces.
 */
#include "zomsystem/zomutf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr ZOMStatus kFull = 0xC0180011;
constexpr ZOMStatus kIllegal = 0xC0180013;
constexpr ZOMStatus kCut = 0xC0180014;
// Utf8ToUtf16 reports a sequence cut by the end of input with this status, while Utf8ToUtf32 and
// the UTF-16 readers use kCut.
constexpr ZOMStatus kCutUtf8 = 0xC0180001;
constexpr int kBothModes = -1;

// One conversion: input units, target room, mode (kBothModes: run strict and lenient alike) and
// what must come out: status, units consumed and units written.
struct Case {
  const char* name;
  // Held as 32-bit values so that one type serves the three encodings; runCases narrows them to
  // the converter's unit type.
  std::vector<uint32_t> in;
  // Counted in target units: bytes for UTF-8, 16-bit units for UTF-16.
  size_t room;
  int strict;
  ZOMStatus status;
  size_t consumed;
  std::vector<uint32_t> out;
};

// Takes the addresses of both cursors, each followed by the end of its range (one past the last
// unit), and last the strict flag.
template <typename In, typename Out>
using Converter = ZOMStatus (*)(const In**, const In*, Out**, Out*, int32_t);

// Runs every case through the converter and checks that nothing is written past the room.
template <typename In, typename Out>
void runCases(Converter<In, Out> convert, const std::vector<Case>& cases) {
  constexpr Out kUnwritten = static_cast<Out>(0x5A);
  for (const Case& c : cases) {
    for (int strict : {0, 1}) {
      if (c.strict != kBothModes && c.strict != strict) continue;
      std::vector<In> input(c.in.begin(), c.in.end());
      // Four spare units lie behind the room the converter is told about. The longest UTF-8
      // character has four bytes, so even a whole character written too far lands in the spare
      // units and is noticed there.
      std::vector<Out> target(c.room + 4, kUnwritten);
      const In* s = input.data();
      Out* t = target.data();
      EXPECT_EQ(convert(&s, input.data() + input.size(), &t, target.data() + c.room, strict),
                c.status)
          << c.name << " strict " << strict;
      // On a stop the source cursor must still stand in front of the unconverted character. If it
      // moved on, a caller that resumes would lose that character.
      EXPECT_EQ(static_cast<size_t>(s - input.data()), c.consumed)
          << c.name << " strict " << strict;
      EXPECT_EQ(std::vector<uint32_t>(target.data(), t), c.out) << c.name << " strict " << strict;
      for (size_t i = c.room; i < target.size(); ++i) {
        EXPECT_EQ(target[i], kUnwritten) << c.name << ": wrote past the target end";
      }
    }
  }
}

// The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80. A high
// surrogate at the very end is a cut in both modes, since its partner may come with the next
// piece. Followed by something else, it is illegal in strict mode and written as three bytes in
// lenient mode. A character is written whole or not at all: after 0x41, two free bytes do not take
// the three of 0x4E2D.
TEST(ZOMUtf, Utf16ToUtf8) {
  runCases<char16_t, uint8_t>(
      ZOMUtf_Utf16ToUtf8,
      {
          {"empty", {}, 4, kBothModes, 0, 0, {}},
          {"encoding boundaries",
           {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF},
           16,
           kBothModes,
           0,
           5,
           {0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
          {"surrogate pair", {0xD83D, 0xDE00}, 4, kBothModes, 0, 2, {0xF0, 0x9F, 0x98, 0x80}},
          {"high surrogate cut by the end", {0x41, 0xD800}, 8, kBothModes, kCut, 1, {0x41}},
          {"lone low surrogate", {0xDC00}, 8, 0, 0, 1, {0xED, 0xB0, 0x80}},
          {"lone low surrogate", {0xDC00}, 8, 1, kIllegal, 0, {}},
          {"high surrogate before a letter", {0xD800, 0x41}, 8, 0, 0, 2, {0xED, 0xA0, 0x80, 0x41}},
          {"high surrogate before a letter", {0xD800, 0x41}, 8, 1, kIllegal, 0, {}},
          {"exact fit", {0x4E2D}, 3, kBothModes, 0, 1, {0xE4, 0xB8, 0xAD}},
          {"target full inside a character", {0x41, 0x4E2D}, 3, kBothModes, kFull, 1, {0x41}},
          {"pair needs four bytes", {0xD83D, 0xDE00}, 3, kBothModes, kFull, 0, {}},
      });
}

// DBFF DFFF gives 0x10000 + (0x3FF << 10) + 0x3FF = 0x10FFFF, the highest value a pair can reach.
// When the value does not fit, the cursor goes back before both units of the pair, hence 0
// consumed in the last case.
TEST(ZOMUtf, Utf16ToUtf32) {
  runCases<char16_t, char32_t>(
      ZOMUtf_Utf16ToUtf32,
      {
          {"pair", {0x41, 0xDBFF, 0xDFFF}, 4, kBothModes, 0, 3, {0x41, 0x10FFFF}},
          {"high surrogate cut by the end", {0x41, 0xD800}, 4, kBothModes, kCut, 1, {0x41}},
          {"lone low surrogate", {0xDC00, 0x42}, 4, 0, 0, 2, {0xDC00, 0x42}},
          {"lone low surrogate", {0xDC00, 0x42}, 4, 1, kIllegal, 0, {}},
          {"target full", {0x41, 0x42}, 1, kBothModes, kFull, 1, {0x41}},
          {"no room for a pair's value", {0xD83D, 0xDE00}, 0, kBothModes, kFull, 0, {}},
      });
}

// UTF-8 input does not depend on the mode.
TEST(ZOMUtf, Utf8ToUtf16) {
  // The length that the lead byte announces is compared with the remaining input before the
  // sequence is judged. F8 announces five bytes: with three present it is a cut, with five it is
  // illegal. A supplementary character needs two free units, so with room for one nothing is
  // written, not even the high surrogate.
  runCases<uint8_t, char16_t>(
      ZOMUtf_Utf8ToUtf16,
      {
          {"mixed text",
           {0x61, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80},
           8,
           kBothModes,
           0,
           10,
           {0x61, 0xE9, 0x4E2D, 0xD83D, 0xDE00}},
          {"highest scalar", {0xF4, 0x8F, 0xBF, 0xBF}, 2, kBothModes, 0, 4, {0xDBFF, 0xDFFF}},
          {"sequence cut by the end", {0xE4, 0xB8}, 4, kBothModes, kCutUtf8, 0, {}},
          {"cut after a letter", {0x41, 0xE4, 0xB8}, 4, kBothModes, kCutUtf8, 1, {0x41}},
          {"five-byte lead near the end is cut",
           {0xF8, 0x88, 0x80},
           4,
           kBothModes,
           kCutUtf8,
           0,
           {}},
          {"encoded surrogate", {0xED, 0xA0, 0x80}, 4, kBothModes, kIllegal, 0, {}},
          {"overlong NUL", {0xC0, 0x80}, 4, kBothModes, kIllegal, 0, {}},
          {"overlong three bytes", {0xE0, 0x80, 0x80}, 4, kBothModes, kIllegal, 0, {}},
          {"overlong four bytes", {0xF0, 0x80, 0x80, 0x80}, 4, kBothModes, kIllegal, 0, {}},
          {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 4, kBothModes, kIllegal, 0, {}},
          {"five-byte form", {0xF8, 0x88, 0x80, 0x80, 0x80}, 4, kBothModes, kIllegal, 0, {}},
          {"lone trailing byte", {0x41, 0x80}, 4, kBothModes, kIllegal, 1, {0x41}},
          {"bad trailing byte", {0xE4, 0x41, 0x41}, 4, kBothModes, kIllegal, 0, {}},
          {"supplementary into one unit", {0xF0, 0x9F, 0x98, 0x80}, 1, kBothModes, kFull, 0, {}},
          {"target full", {0x41, 0x42}, 1, kBothModes, kFull, 1, {0x41}},
      });
}

TEST(ZOMUtf, Utf8ToUtf32) {
  runCases<uint8_t, char32_t>(
      ZOMUtf_Utf8ToUtf32,
      {
          {"supplementary", {0xF0, 0x9F, 0x98, 0x80}, 1, kBothModes, 0, 4, {0x1F600}},
          {"sequence cut by the end", {0xE4, 0xB8}, 4, kBothModes, kCut, 0, {}},
          {"encoded surrogate", {0xED, 0xA0, 0x80}, 4, kBothModes, kIllegal, 0, {}},
          {"overlong", {0xC1, 0xBF}, 4, kBothModes, kIllegal, 0, {}},
          {"target full", {0x41}, 0, kBothModes, kFull, 0, {}},
      });
}

TEST(ZOMUtf, Utf32ToUtf8) {
  // A value above U+10FFFF does not stop the conversion in either mode: U+FFFD is written as EF BF
  // BD, the work goes on, and kIllegal is returned at the end. A later stop hides that status:
  // after three of four bytes are used, 0x4E2D does not fit and the call returns kFull. A
  // surrogate, by contrast, stops strict mode at once.
  runCases<char32_t, uint8_t>(
      ZOMUtf_Utf32ToUtf8,
      {
          {"highest scalar", {0x10FFFF}, 4, kBothModes, 0, 1, {0xF4, 0x8F, 0xBF, 0xBF}},
          {"past U+10FFFF", {0x110000}, 4, kBothModes, kIllegal, 1, {0xEF, 0xBF, 0xBD}},
          {"goes on after a value past U+10FFFF",
           {0xFFFFFFFF, 0x41},
           8,
           kBothModes,
           kIllegal,
           2,
           {0xEF, 0xBF, 0xBD, 0x41}},
          {"a later stop replaces the status",
           {0x110000, 0x4E2D},
           4,
           kBothModes,
           kFull,
           1,
           {0xEF, 0xBF, 0xBD}},
          {"surrogate", {0xD800}, 4, 0, 0, 1, {0xED, 0xA0, 0x80}},
          {"surrogate", {0xD800}, 4, 1, kIllegal, 0, {}},
          {"target full", {0x41, 0x7FF}, 2, kBothModes, kFull, 1, {0x41}},
      });
}

TEST(ZOMUtf, Utf32ToUtf16) {
  // Here the modes differ for values above U+10FFFF. Lenient mode writes U+FFFD and succeeds;
  // strict mode writes nothing for the value, goes on and returns kIllegal, so 0x110000 0x41 0x42
  // is consumed whole and gives two units. A strict surrogate still stops with nothing consumed.
  // With no room left the value is not looked at, so the status is kFull even for 0x110000.
  runCases<char32_t, char16_t>(
      ZOMUtf_Utf32ToUtf16,
      {
          {"past U+10FFFF", {0x110000}, 4, 0, 0, 1, {0xFFFD}},
          {"past U+10FFFF", {0x110000}, 4, 1, kIllegal, 1, {}},
          {"strict goes on after skipping",
           {0x110000, 0x41, 0x42},
           4,
           1,
           kIllegal,
           3,
           {0x41, 0x42}},
          {"surrogate", {0xDFFF, 0x41}, 4, 0, 0, 2, {0xFFFD, 0x41}},
          {"surrogate", {0xDFFF, 0x41}, 4, 1, kIllegal, 0, {}},
          {"pair", {0x1F600}, 2, kBothModes, 0, 1, {0xD83D, 0xDE00}},
          {"pair with one unit left", {0x41, 0x1F600}, 2, kBothModes, kFull, 1, {0x41}},
          {"no room is checked first", {0x110000}, 0, kBothModes, kFull, 0, {}},
      });
}

TEST(ZOMUtf, NullCursorAddresses) {
  const char16_t text[] = u"a";
  const char16_t* s = text;
  uint8_t bytes[4];
  uint8_t* t = bytes;
  EXPECT_EQ(ZOMUtf_Utf16ToUtf8(nullptr, text + 1, &t, bytes + 4, 1), 0xC018000Fu);
  EXPECT_EQ(ZOMUtf_Utf16ToUtf8(&s, text + 1, nullptr, bytes + 4, 1), 0xC018000Fu);
  // The cursors themselves may be null when source and end are equal, since there is nothing to
  // read; it is the address of a cursor that must not be null.
  const char32_t* s32 = nullptr;
  char16_t* t16 = nullptr;
  EXPECT_EQ(ZOMUtf_Utf32ToUtf16(&s32, nullptr, &t16, nullptr, 1), ZOM_SUCCESS);  // empty source
}

TEST(ZOMUtf, IsLegalUtf8) {
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t legal;
  };
  // The input must be exactly one sequence in its shortest form. E0 9F 80 would decode to 0x7C0,
  // which fits two bytes, and F0 8F BF BF to 0xFFFF, which fits three. ED A0 80 is the surrogate
  // 0xD800 and F4 90 80 80 is 0x110000, just past the last scalar.
  const Case cases[] = {
      {{0x00}, 1},
      {{0x41}, 1},
      {{0x80}, 0},
      {{0xC2, 0x80}, 1},
      {{0xC1, 0xBF}, 0},
      {{0xDF, 0xC0}, 0},
      {{0xE0, 0x9F, 0x80}, 0},
      {{0xE0, 0xA0, 0x80}, 1},
      {{0xED, 0x9F, 0xBF}, 1},
      {{0xED, 0xA0, 0x80}, 0},
      {{0xEF, 0xBF, 0xBF}, 1},
      {{0xF0, 0x8F, 0xBF, 0xBF}, 0},
      {{0xF0, 0x90, 0x80, 0x80}, 1},
      {{0xF4, 0x8F, 0xBF, 0xBF}, 1},
      {{0xF4, 0x90, 0x80, 0x80}, 0},
      {{0xF5, 0x80, 0x80, 0x80}, 0},
      {{0xC3}, 0},        // a lead byte alone is not a sequence
      {{0x41, 0x41}, 0},  // two sequences are not one
      {{0xE4, 0xB8, 0xAD, 0x80}, 0},
      {{}, 0},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZOMUtf_IsLegalUtf8(c.bytes.data(), c.bytes.size()), c.legal)
        << ::testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(ZOMUtf_IsLegalUtf8(nullptr, 1), 0);
}

TEST(ZOMUtf, Tables) {
  const uint8_t* trailing = ZOMUtf_TrailingBytes();
  // Both ends of each run of lead bytes with the same number of trailing bytes. Trailing bytes
  // themselves (0x80 to 0xBF) count 0, like ASCII.
  const std::pair<int, int> boundaries[] = {{0x00, 0}, {0xBF, 0}, {0xC0, 1}, {0xDF, 1},
                                            {0xE0, 2}, {0xEF, 2}, {0xF0, 3}, {0xF7, 3},
                                            {0xF8, 4}, {0xFB, 4}, {0xFC, 5}, {0xFF, 5}};
  for (const auto& [lead, count] : boundaries) EXPECT_EQ(trailing[lead], count) << lead;
  // Indexed by the length of the sequence: entry 3 is 0xE0, the lead mark of a three-byte
  // character.
  const uint8_t marks[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  EXPECT_EQ(std::vector<uint8_t>(ZOMUtf_FirstByteMarks(), ZOMUtf_FirstByteMarks() + 7),
            std::vector<uint8_t>(std::begin(marks), std::end(marks)));
  // Indexed by the number of trailing bytes. A decoder adds up the raw bytes, shifting by six each
  // time, and subtracts the offset to remove the marks: C3 A9 gives (0xC3 << 6) + 0xA9 = 0x3169,
  // and less 0x3080 that is 0xE9.
  const uint32_t offsets[] = {0x00000000, 0x00003080, 0x000E2080,
                              0x03C82080, 0xFA082080, 0x82082080};
  EXPECT_EQ(std::vector<uint32_t>(ZOMUtf_Utf8Offsets(), ZOMUtf_Utf8Offsets() + 6),
            std::vector<uint32_t>(std::begin(offsets), std::end(offsets)));
}

// Every scalar value survives UTF-32 -> UTF-8 -> UTF-16 -> UTF-32 in strict mode.
TEST(ZOMUtf, EveryScalarValueRoundTrips) {
  std::vector<char32_t> scalars;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are left out because strict mode refuses them, which leaves 1,112,064 values.
    if (c < 0xD800 || c > 0xDFFF) scalars.push_back(c);
  }
  // Sized for the longest form, four bytes or two units per scalar, so no call can run out of
  // room.
  std::vector<uint8_t> utf8(scalars.size() * 4);
  std::vector<char16_t> utf16(scalars.size() * 2);
  std::vector<char32_t> back(scalars.size());

  const char32_t* s32 = scalars.data();
  uint8_t* t8 = utf8.data();
  ASSERT_EQ(ZOMUtf_Utf32ToUtf8(&s32, s32 + scalars.size(), &t8, t8 + utf8.size(), 1), ZOM_SUCCESS);
  const uint8_t* s8 = utf8.data();
  char16_t* t16 = utf16.data();
  // The target cursor left by one step is the source end of the next, so only units really written
  // are read.
  ASSERT_EQ(ZOMUtf_Utf8ToUtf16(&s8, t8, &t16, t16 + utf16.size(), 1), ZOM_SUCCESS);
  const char16_t* s16 = utf16.data();
  char32_t* tb = back.data();
  ASSERT_EQ(ZOMUtf_Utf16ToUtf32(&s16, t16, &tb, tb + back.size(), 1), ZOM_SUCCESS);
  EXPECT_EQ(tb, back.data() + back.size());
  // Compared inside EXPECT_TRUE, so a failure does not print the two large vectors.
  EXPECT_TRUE(back == scalars);
}

// Converting through a small buffer in pieces gives what one call gives.
TEST(ZOMUtf, PiecewiseConversionMatchesOneCall) {
  const std::u16string text = u"ab\u4E2D\u6587\U0001F600x\u00E9\U00010348\u3042z";
  // Three bytes per UTF-16 unit are enough: a single unit takes at most three, and a pair takes
  // four for two units.
  std::vector<uint8_t> whole(text.size() * 3);
  const char16_t* s = text.data();
  uint8_t* t = whole.data();
  ASSERT_EQ(ZOMUtf_Utf16ToUtf8(&s, s + text.size(), &t, t + whole.size(), 1), ZOM_SUCCESS);
  whole.resize(t - whole.data());

  // Four is the smallest room that works, because a supplementary character needs four bytes at
  // once. With less, the converter would return kFull again and again without moving.
  for (size_t room : {4u, 5u, 7u}) {
    std::vector<uint8_t> pieces;
    const char16_t* cursor = text.data();
    const char16_t* end = text.data() + text.size();
    ZOMStatus status = kFull;
    while (status == kFull) {
      uint8_t chunk[8];
      uint8_t* out = chunk;
      // The source cursor lives outside the loop and carries the position from call to call. With
      // room 4 the first call writes just "ab", since the next character needs three bytes and two
      // are left.
      status = ZOMUtf_Utf16ToUtf8(&cursor, end, &out, chunk + room, 1);
      // Ends the test if a call writes nothing, which would otherwise keep the loop running
      // forever.
      ASSERT_GT(out - chunk, 0) << "no progress with room " << room;
      pieces.insert(pieces.end(), chunk, out);
    }
    EXPECT_EQ(status, ZOM_SUCCESS);
    EXPECT_EQ(pieces, whole) << "room " << room;
  }
}

}  // namespace
