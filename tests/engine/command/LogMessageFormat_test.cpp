/*
 * Exercises a printf-style formatter that takes its arguments from four 64-bit slots instead of a
 * variable argument list. One table checks how each conversion interprets its slot, another the
 * formats that must be refused, and the rest the order of slots and the cutting of long text.
 * Validation and formatting are tested together on refused formats, because both have to reject
 * the same text. The helpers turn pointers and doubles into slot values.
 */
#include "engine/command/LogMessageFormat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

namespace {

uint64_t address(const char* text) { return reinterpret_cast<uintptr_t>(text); }
// The slot carries the bit pattern of the double; converting the value to an integer would turn
// 1.5 into 1.
uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

// The buffer is prefilled with a visible byte, so a missing terminator would make the text run on
// and disagree with the reported length. Slots a caller leaves out are zero.
std::string format(const char* text, const uint64_t (&arguments)[4], size_t capacity = 1024) {
  std::string buffer(capacity, '\x7F');
  size_t length = 99;
  EXPECT_TRUE(formatLogMessage(buffer.data(), capacity, text, arguments, &length)) << text;
  EXPECT_EQ(length, std::strlen(buffer.c_str()));
  return buffer.c_str();
}

// Length modifiers narrow the slot before printing: %hd keeps 0x2345 of 0x12345, which is 9029,
// and %hhu keeps 0xFF of 0x1FF. Without a modifier the low 32 bits count, so 0xFFFFFFFF prints as
// -1 with %d.
TEST(LogMessageFormatTest, EachConversionReadsItsSlotAsTheRightType) {
  struct Case {
    const char* format;
    uint64_t argument;
    const char* expected;
  };
  const Case cases[] = {
      {"%d", 5, "5"},
      {"%d", 0xFFFFFFFF, "-1"},
      {"%i", 0x100000005, "5"},  // the low 32 bits
      {"%u", 0xFFFFFFFF, "4294967295"},
      {"%x", 0xABCDEF, "abcdef"},
      {"%X", 0x1234ABCDEF, "34ABCDEF"},
      {"%o", 8, "10"},
      {"%hd", 0x12345, "9029"},
      {"%hhu", 0x1FF, "255"},
      {"%ld", 0xFFFFFFFFFFFFFFFF, "-1"},
      {"%lld", 0x8000000000000000, "-9223372036854775808"},
      {"%llu", 0xFFFFFFFFFFFFFFFF, "18446744073709551615"},
      {"%lx", 0x123456789AB, "123456789ab"},
      {"%zu", 1ull << 40, "1099511627776"},
      {"%jd", 0xFFFFFFFFFFFFFFFE, "-2"},
      {"%td", 42, "42"},
      {"%#010x", 0xABCDEF, "0x00abcdef"},
      {"[%-5d]", 5, "[5    ]"},
      {"[%--5d]", 5, "[5    ]"},
      {"%+.3d", 5, "+005"},
      {"% d", 5, " 5"},
      {"%05d", 42, "00042"},
      {"%c", 'A', "A"},
      {"%3c", 'A', "  A"},
      {"%s", address("text"), "text"},
      {"%.2s", address("text"), "te"},
      {"[%6s]", address("ab"), "[    ab]"},
      {"%s", 0, "(null)"},
      {"%f", bits(1.5), "1.500000"},
      {"%lf", bits(2.25), "2.250000"},
      {"%.2e", bits(12345.0), "1.23e+04"},
      {"%g", bits(0.5), "0.5"},
      {"%.1A", bits(1.0), "0X1.0P+0"},
      {"%.s", address("text"), ""},
      {"100%%", 0, "100%"},
      {"%%d", 7, "%d"},
      {"a%cb", 0, "a"},  // a NUL character ends the message
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format(c.format, {c.argument}), c.expected) << c.format;
  }
  EXPECT_EQ(format("%p", {0x1000}), "0x1000");
}

TEST(LogMessageFormatTest, ArgumentsAreTakenInOrderAndPercentSignsTakeNone) {
  EXPECT_EQ(format("%d%% %s %%%x|%llu", {1, address("two"), 0x3, 4}), "1% two %3|4");
  // Four conversions use up the slots; the %% pairs do not count towards that limit.
  EXPECT_TRUE(isValidLogMessageFormat("%d %d %d %d %% %%"));
  EXPECT_TRUE(isValidLogMessageFormat("no conversion"));
  EXPECT_TRUE(isValidLogMessageFormat(""));
}

TEST(LogMessageFormatTest, RefusedFormats) {
  const char* refused[] = {
      "%n",
      "%hn",
      "%lln",
      "text %n more",  // writes through an argument
      "%*d",
      "%-*d",
      "%.*f",
      "%5.*s",  // width from an argument
      "%d%d%d%d%d",
      "%s%%%s%%%s%%%s%%%s",  // a fifth conversion
      "%1$d",
      "%2$s",  // positional
      "%ls",
      "%lc",
      "%C",
      "%S",  // wide
      "%Lf",
      "%llf",
      "%hf",
      "%Ld",
      "%hs",
      "%lp",
      "%hc",  // lengths of no use
      "%q",
      "%m",
      "%b",
      "%k",  // unknown
      "%",
      "end %",
      "%5",
      "%.3",
      "%l",  // cut short
      "%1024d",
      "%.1024f",
      "%99999999999999999999d",  // beyond the message
  };
  for (const char* text : refused) {
    EXPECT_FALSE(isValidLogMessageFormat(text)) << text;
    // Buffer and length start with other values to prove that a refusal empties both.
    char buffer[16] = "untouched";
    size_t length = 99;
    const uint64_t arguments[4] = {};
    EXPECT_FALSE(formatLogMessage(buffer, sizeof buffer, text, arguments, &length)) << text;
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0u);
  }
  EXPECT_FALSE(isValidLogMessageFormat(nullptr));
}

// A capacity of 8 leaves seven characters and the terminator. The cut may fall inside an argument,
// in the plain text after it, or before a conversion is reached at all.
TEST(LogMessageFormatTest, TheTextIsCutToTheBuffer) {
  const char* digits = "0123456789";
  EXPECT_EQ(format("%s", {address(digits)}, 8), "0123456");
  EXPECT_EQ(format("ab%sxyz", {address("12345")}, 8), "ab12345");
  EXPECT_EQ(format("abcdefghijkl%d", {1}, 8), "abcdefg");
  EXPECT_EQ(format("%d%d", {1234567, 89}, 8), "1234567");
  // 1023 is the widest field accepted: 1022 spaces and the digit fill a buffer of 1024 with its
  // terminator, while a width of 1024 is among the refused formats.
  EXPECT_EQ(format("%1023d", {7}, 1024), std::string(1022, ' ') + "7");
  EXPECT_EQ(format("%1023d%s", {7, address("x")}, 64), std::string(63, ' '));
  // With room for one character only the terminator is written, and the call still succeeds.
  EXPECT_EQ(format("%d", {7}, 1), "");
}

}  // namespace
