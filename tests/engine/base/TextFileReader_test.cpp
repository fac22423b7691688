/*
 * Checks how text files of unknown encoding become zero-terminated UTF-16 text, and how such text
 * is then cut into lines. The fixture's tests write raw bytes to a file and read it back whole, so
 * they cover detection and decoding together. The detection tests call the single steps directly:
 * byte order marks, the test for UTF-8, the guess at UTF-16 and the decoders. The line tests need
 * no file; they move a cursor through text in memory until a call returns 0.
 */
#include "TextFileReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/ZOMTempDir.h"

namespace {

using zomtest::writeFile;

// Puts the low byte first, so U+4E2D becomes 2D 4E. No mark is added; cases that need one put it
// in front themselves.
std::string le16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// The high byte goes first here, so U+4E2D becomes 4E 2D.
std::string be16(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

// Only a view: the pointer is good as long as the string lives. A temporary made from a literal
// lasts until the end of the full expression, which is enough for a call argument.
const uint8_t* u8(const std::string& bytes) {
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

// Sends bytes through a real file, because readFile takes a path. Each read replaces the same
// file, so a test can go through many cases.
class TextFileReaderTest : public ::testing::Test {
 protected:
  // Reads a file holding these bytes; the text, or "<failed>".
  std::u16string read(const std::string& bytes) {
    const std::string path = dir_ / "text.txt";
    writeFile(path, bytes);
    char16_t* text = nullptr;
    if (TextFileReader::readFile(path.c_str(), &text) != 1) return u"<failed>";
    // readFile hands over a buffer that the caller must release with std::free, not with delete.
    // The owner frees it after the copy below is made.
    std::unique_ptr<char16_t, decltype(&std::free)> owned(text, &std::free);
    // The copy ends at the first zero unit, as it would for a caller that knows only the pointer.
    // A zero decoded by mistake therefore shows up as a text that is too short.
    return std::u16string(text);
  }

  zomtest::TempDir dir_;
};

// Forty different characters of one block: the high bytes agree, the low bytes do not.
std::u16string cjkText() {
  std::u16string text;
  // None of these units contains a zero byte, so the zeros that give away UTF-16 ASCII are not
  // there to help the detection.
  for (char16_t unit = 0x4E01; unit <= 0x4E28; ++unit) text.push_back(unit);
  return text;
}

TEST_F(TextFileReaderTest, EncodingIsDetected) {
  const std::u16string cjk = cjkText();
  // A hex escape takes in every hex digit that follows, so a literal is split where the next
  // letter is one of a to f. The Latin-1 case fails as UTF-8, since a space follows E9 where a
  // continuation byte is due, and each byte is then widened on its own.
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "caf\xC3\xA9",
       u"caf\u00E9"},
      {"UTF-16 LE mark", "\xFF\xFE" + le16(u"ab\u4E2D"), u"ab\u4E2D"},
      {"UTF-16 BE mark", "\xFE\xFF" + be16(u"ab\u4E2D"), u"ab\u4E2D"},
      {"UTF-8 without mark", "plain text with one caf\xC3\xA9", u"plain text with one caf\u00E9"},
      {"UTF-8 emoji", "hi \xF0\x9F\x98\x80", u"hi \U0001F600"},
      {"ASCII", "just ascii", u"just ascii"},
      {"Latin-1 bytes", "caf\xE9 cr\xE8me", u"caf\u00E9 cr\u00E8me"},
      {"UTF-16 BE ASCII", be16(u"hello world"), u"hello world"},
      {"UTF-16 LE ASCII", le16(u"hello world"), u"hello world"},
      {"UTF-16 LE CJK", le16(cjk), cjk},
      {"UTF-16 BE CJK", be16(cjk), cjk},
      {"empty", "", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read(c.bytes), c.text) << c.name;
  }
}

TEST_F(TextFileReaderTest, OddSizeIsNeverUtf16WithoutAMark) {
  // Five units and one more byte make 11 bytes. UTF-16 needs an even number, so the text is
  // widened byte by byte: h, then a zero.
  EXPECT_EQ(read(le16(u"hello") + "x"), u"h") << "read as bytes, so the first zero byte ends it";
}

TEST_F(TextFileReaderTest, MalformedUtf8NeverEndsTheTextEarly) {
  // The mark forces UTF-8, which these bytes would not pass for on their own. The stray 80, the
  // overlong zero C0 80 and the cut E4 B8 give one U+FFFD each. Decoding C0 80 as U+0000 would
  // have ended the text after b.
  EXPECT_EQ(read("\xEF\xBB\xBF"
                 "a\x80"
                 "b\xC0\x80"
                 "c\xE4\xB8"),
            u"a\uFFFDb\uFFFDc\uFFFD");
}

TEST_F(TextFileReaderTest, MissingFileGivesNothing) {
  // A pointer that is not null to begin with, and is never followed. It proves that a failed read
  // sets the result to null.
  char16_t* text = reinterpret_cast<char16_t*>(1);
  EXPECT_EQ(TextFileReader::readFile((dir_ / "none").c_str(), &text), 0);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(TextFileReader::readFile(nullptr, &text), 0);
  EXPECT_EQ(TextFileReader::readFile((dir_ / "none").c_str(), nullptr), 0);
}

TEST(TextDetectionTest, ByteOrderMarks) {
  // The length is given apart from the bytes, so a mark can be cut short: EF BB BF with length 2
  // is no mark. The kinds are 1 for UTF-8, 2 for UTF-16 LE, 3 for UTF-16 BE and 0 for none.
  const struct {
    std::string bytes;
    size_t length;
    int kind;
  } cases[] = {
      {"\xEF\xBB\xBF", 3, 1}, {"\xEF\xBB\xBF", 2, 0}, {"\xFF\xFE", 2, 2}, {"\xFF\xFE", 1, 0},
      {"\xFE\xFF", 2, 3},     {"\xFE\xFE", 2, 0},     {"ab", 2, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value that is no kind, so the check shows that 0 is stored even when no mark is
    // found.
    int kind = -1;
    EXPECT_EQ(detectByteOrderMark(u8(c.bytes), c.length, &kind), c.kind != 0)
        << testing::PrintToString(c.bytes) << " " << c.length;
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(TextDetectionTest, LooksLikeUtf8) {
  // Plain ASCII is not counted as UTF-8, because it has no multi-byte sequence to prove it. That
  // costs nothing, as widening its bytes gives the same text. A sequence broken by a letter is
  // refused, while one cut by the end of the sample may pass.
  const struct {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"ascii only", false},
      {"a\xC3\xA9", true},
      {"\xE4\xB8\xAD", true},
      {"a\xE4\xB8", true},  // cut by the end of the sample
      {"a\xC3"
       "b",
       false},
      {"a\xE4\xB8"
       "b",
       false},
      {"\xF0\x9F\x98\x80", true},
      {"a\x80", false},
      {"\xE9t\xE9", false},
      {"\xC3", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(looksLikeUtf8(u8(c.bytes), c.bytes.size()), c.utf8)
        << testing::PrintToString(c.bytes);
  }
}

TEST(TextDetectionTest, GuessUtf16) {
  const std::u16string cjk = cjkText();
  const struct {
    const char* name;
    std::string bytes;
    bool utf16;
    bool bigEndian;
  } cases[] = {
      {"LE ASCII", le16(u"abcdef"), true, false},
      {"BE ASCII", be16(u"abcdef"), true, true},
      {"LE CJK", le16(cjk), true, false},
      {"BE CJK", be16(cjk), true, true},
      {"plain text", "abcdefgh", false, false},
      {"odd length", "a\0b", false, false},
      {"one byte", "a", false, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected order, so a function that forgets to set it fails the
    // check below.
    bool big = !c.bigEndian;
    EXPECT_EQ(guessUtf16(u8(c.bytes), c.bytes.size(), &big), c.utf16) << c.name;
    // The byte order means something only if the guess was UTF-16.
    if (c.utf16) {
      EXPECT_EQ(big, c.bigEndian) << c.name;
    }
    // The short form has to agree with guessUtf16 for the same bytes.
    EXPECT_EQ(looksLikeUtf16(u8(c.bytes), c.bytes.size()), c.utf16) << c.name;
  }
}

TEST(TextDetectionTest, DecodersStayInsideTheirInput) {
  // Exactly sized heap copies, so that a read past the end is caught.
  const std::string cut = "\xF0\x9F";
  auto bytes = std::make_unique<uint8_t[]>(cut.size());
  std::copy(cut.begin(), cut.end(), bytes.get());
  char16_t out[4] = {};
  // Two bytes of a four-byte sequence give one replacement character, not one for each byte.
  EXPECT_EQ(decodeUtf8Simple(bytes.get(), cut.size(), out), 1u);
  EXPECT_EQ(out[0], 0xFFFD);
  EXPECT_EQ(decodeUtf16BigEndian(u8("\x4E\x2D\x00"), 3, out), 1u) << "a stray last byte is dropped";
  EXPECT_EQ(out[0], 0x4E2D);
  // Widening does no decoding: C3 A9 stays two units, where UTF-8 would make one character of
  // them.
  EXPECT_EQ(widenBytes(u8("\xC3\xA9"), 2, out), 2u);
  EXPECT_EQ(out[0], 0x00C3);
}

TEST(TextLinesTest, LinesEndAtLfCrOrCrLf) {
  const std::u16string text = u"a\r\n\r\nb\rc\nlonger line";
  const char16_t* cursor = text.c_str();
  std::vector<std::u16string> lines;
  // Room for six characters and the closing zero. The last line has eleven, so it arrives in two
  // pieces, "longer" and " line", and nothing is lost. CR LF counts as one break, so the two pairs
  // after "a" give a single empty line.
  char16_t line[7];
  while (TextFileReader::nextLine(&cursor, 7, line, 1, nullptr) == 1) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"a", u"", u"b", u"c", u"longer", u" line"}));
}

TEST(TextLinesTest, EndPointerBoundsTheText) {
  const std::u16string text = u"ab\ncd";
  const char16_t* cursor = text.c_str();
  char16_t line[8];
  // The end lies just before the d. The second line is therefore "c", and the third call finds
  // nothing although the string goes on.
  EXPECT_EQ(TextFileReader::nextLine(&cursor, 8, line, 1, text.c_str() + 4), 1);
  EXPECT_EQ(std::u16string(line), u"ab");
  EXPECT_EQ(TextFileReader::nextLine(&cursor, 8, line, 1, text.c_str() + 4), 1);
  EXPECT_EQ(std::u16string(line), u"c");
  EXPECT_EQ(TextFileReader::nextLine(&cursor, 8, line, 1, text.c_str() + 4), 0);
}

TEST(TextLinesTest, BadArgumentsGiveNothing) {
  const char16_t* cursor = u"x";
  const char16_t* none = nullptr;
  char16_t line[4];
  EXPECT_EQ(TextFileReader::nextLine(nullptr, 4, line, 1, nullptr), 0);
  // Here the cursor exists but points to no text, unlike the null cursor above.
  EXPECT_EQ(TextFileReader::nextLine(&none, 4, line, 1, nullptr), 0);
  EXPECT_EQ(TextFileReader::nextLine(&cursor, 0, line, 1, nullptr), 0);
  EXPECT_EQ(TextFileReader::nextLine(&cursor, 4, nullptr, 1, nullptr), 0);
}

TEST(TextLinesTest, EightBitLines) {
  // A CR LF followed by a lone LF leaves one empty line between, and the last line counts without
  // any break after it.
  const char* cursor = "k=v\r\n\nlast";
  std::vector<std::string> lines;
  char line[8];
  while (TextFileReader::nextLine8(&cursor, 8, line, 1, nullptr) == 1) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"k=v", "", "last"}));
}

}  // namespace
