/*
 * Checks how ZOMPal reads and writes text, in 16-bit units and in single bytes, by comparing
 * lines, words and file positions with known file contents. The fixture writes the bytes to a file
 * and opens it in line mode; the readers then advance the shared file_->position, so each call
 * continues where the last one stopped. Readers return 1 while they deliver text and 11 once it
 * runs out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZOMPal.h"
#include "support/ZOMTempDir.h"

namespace {

using zomtest::readFile;
using zomtest::writeFile;

// Copies the units in the machine's own byte order, two bytes each. Passing the size explicitly
// keeps zero bytes, which 16-bit ASCII text is full of.
std::string bytesOf(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Holds at most one open file in file_. A test that closes it must reset the pointer, or the
// destructor would close it again. Closing here also covers tests that stop early at a failed
// ASSERT, and context_ and dir_ are still alive at that point.
class ZOMPalTextTest : public ::testing::Test {
 protected:
  ~ZOMPalTextTest() override {
    if (file_ != nullptr) ZOMPal_CloseFileNoCommit(&context_, file_);
  }

  // Opens a line-mode file holding these bytes.
  ZOMPalFile* open(const std::string& bytes) {
    const std::string path = dir_ / "text.txt";
    writeFile(path, bytes);
    file_ = ZOMPal_OpenTextFileForRead(&context_, path.c_str());
    return file_;
  }
  ZOMPalFile* open16(const std::u16string& text) { return open(bytesOf(text)); }

  // Every line ReadLine16 gives with this capacity, until it stops.
  std::vector<std::u16string> lines16(uint16_t capacity) {
    std::vector<std::u16string> lines;
    std::vector<char16_t> line(capacity);
    // The capacity includes the terminator. An empty line still returns 1, so only another code
    // ends the loop.
    while (ZOMPal_ReadLine16(&context_, file_, capacity, line.data()) == 1) {
      lines.emplace_back(line.data());
    }
    return lines;
  }

  ZOMPalContext context_;
  zomtest::TempDir dir_;
  ZOMPalFile* file_ = nullptr;
};

TEST_F(ZOMPalTextTest, ByteOrderMarkIsSkippedOnlyWhenTheFileHoldsIt) {
  // The split literals keep the letters out of the hex escape, which would otherwise take "a" as a
  // further digit. An incomplete mark such as EF BB counts as text and leaves the position at 0.
  const struct {
    std::string bytes;
    uint32_t position;
  } cases[] = {
      {"\xFF\xFE", 2},
      {"\xFE\xFF"
       "a",
       2},
      {"\xEF\xBB\xBF", 3},
      {"\xEF\xBB\xBF"
       "ab",
       3},
      {"\xEF\xBB", 0},
      {"ab", 0},
      {"\xFF", 0},
  };
  for (const auto& c : cases) {
    ASSERT_NE(open(c.bytes), nullptr);
    // Starts away from the beginning to show that the call looks at the file's start: "ab" must
    // end at 0, not 1.
    file_->position = 1;
    EXPECT_EQ(ZOMPal_SkipByteOrderMark(&context_, file_), 1);
    EXPECT_EQ(file_->position, c.position) << testing::PrintToString(c.bytes);
    ZOMPal_CloseFileNoCommit(&context_, file_);
    file_ = nullptr;
  }
  EXPECT_EQ(ZOMPal_SkipByteOrderMark(&context_, nullptr), 13);
}

TEST_F(ZOMPalTextTest, LinesEndAtLineFeedsAndKeepTheirCarriageReturns) {
  ASSERT_NE(open16(u"\xFEFFone\r\ntwo\n\nlast"), nullptr);
  ASSERT_EQ(ZOMPal_SkipByteOrderMark(&context_, file_), 1);
  EXPECT_EQ(lines16(16), (std::vector<std::u16string>{u"one\r", u"two", u"", u"last"}));
}

TEST_F(ZOMPalTextTest, LongLineContinuesAtTheNextCall) {
  ASSERT_NE(open16(u"abcdef\nxyz\n"), nullptr);
  // Capacity 4 holds three units and a terminator. "def" fills it exactly and no empty line
  // follows, nor does one after the final line feed.
  EXPECT_EQ(lines16(4), (std::vector<std::u16string>{u"abc", u"def", u"xyz"}))
      << "a line that just fits is returned whole, its line feed consumed";
}

TEST_F(ZOMPalTextTest, LineReadersRefuseWhatTheyCannotRead) {
  char16_t line[4];
  char line8[4];
  ASSERT_NE(open16(u"a"), nullptr);
  EXPECT_EQ(ZOMPal_ReadLine16(&context_, file_, 0, line), 13);
  EXPECT_EQ(ZOMPal_ReadLine16(&context_, file_, 4, nullptr), 13);
  EXPECT_EQ(ZOMPal_ReadLine8(&context_, file_, 0, line8), 13);
  file_->lineMode = 0;
  EXPECT_EQ(ZOMPal_ReadLine16(&context_, file_, 4, line), 15);
  EXPECT_EQ(ZOMPal_ReadLine8(&context_, file_, 4, line8), 15);
  file_->lineMode = 1;
  // The refused calls consumed nothing, so the only unit is still there to read; the call after it
  // finds the end.
  EXPECT_EQ(ZOMPal_ReadLine16(&context_, file_, 4, line), 1);
  EXPECT_EQ(ZOMPal_ReadLine16(&context_, file_, 4, line), 11);
}

TEST_F(ZOMPalTextTest, StrayLastByteIsNotAUnit) {
  ASSERT_NE(open(bytesOf(u"ab") + "c"), nullptr);
  EXPECT_EQ(lines16(8), std::vector<std::u16string>{u"ab"});
}

TEST_F(ZOMPalTextTest, EightBitLines) {
  ASSERT_NE(open("key=1\r\nlonger line\n\nend"), nullptr);
  std::vector<std::string> lines;
  // Room for 5 characters and a terminator: "key=1\r" has 6, so its carriage return arrives as a
  // line of its own, and the 11 characters of "longer line" take three calls.
  char line[6];
  while (ZOMPal_ReadLine8(&context_, file_, sizeof line, line) == 1) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"key=1", "\r", "longe", "r lin", "e", "", "end"}));
}

TEST_F(ZOMPalTextTest, WordsAreSeparatedByWhiteSpace) {
  ASSERT_NE(open16(u"  alpha\tbeta\u3000\u4E2D\u6587 \r\n verylongword  "), nullptr);
  std::vector<std::u16string> words;
  // Holds 7 units and a terminator, so the 12 units of "verylongword" come back as 7 and then 5.
  char16_t word[8];
  EngineResult result;
  while ((result = ZOMPal_ReadWord16(&context_, file_, word, 8)) == 1) words.emplace_back(word);
  EXPECT_EQ(result, 11);
  // The ideographic space ends no word, but blanks before a word are skipped by class.
  EXPECT_EQ(words, (std::vector<std::u16string>{u"alpha", u"beta\u3000\u4E2D\u6587", u"verylon",
                                                u"gword"}));
  EXPECT_EQ(ZOMPal_ReadWord16(&context_, file_, word, 0), 13);
}

TEST_F(ZOMPalTextTest, BlanksOfEveryClassAreSkipped) {
  ASSERT_NE(open16(u"\u3000\u00A0\u2003 \tx"), nullptr);
  EXPECT_EQ(ZOMPal_SkipBlanks16(&context_, file_), 1);
  // The position counts bytes: five blanks of two bytes each, stopping before "x".
  EXPECT_EQ(file_->position, 10u);
  file_->position = 0;
  char16_t word[4];
  EXPECT_EQ(ZOMPal_ReadWord16(&context_, file_, word, 4), 1);
  EXPECT_EQ(std::u16string(word), u"x");
}

TEST_F(ZOMPalTextTest, WordReaderOnAnEmptyFile) {
  ASSERT_NE(open(""), nullptr);
  char16_t word[4];
  // A file with nothing in it gives 0, not the 11 returned after the last word.
  EXPECT_EQ(ZOMPal_ReadWord16(&context_, file_, word, 4), 0);
}

TEST_F(ZOMPalTextTest, RawLinesKeepTheirLineFeedAndHaveNoTerminator) {
  ASSERT_NE(open16(u"ab\ncdefg"), nullptr);
  char16_t raw[8];
  // Fills each unit with 0x5555, so a terminator or any other stray write would show.
  std::memset(raw, 0x55, sizeof raw);
  EXPECT_EQ(ZOMPal_ReadRawLine16(&context_, file_, raw, 8), 1);
  EXPECT_EQ(std::u16string(raw, 3), u"ab\n");
  EXPECT_EQ(raw[3], 0x5555) << "nothing written past the line";
  // No unit is set aside for a terminator: a capacity of 2 takes both "c" and "d", and the next
  // call resumes at "e".
  EXPECT_EQ(ZOMPal_ReadRawLine16(&context_, file_, raw, 2), 1);
  EXPECT_EQ(std::u16string(raw, 2), u"cd");
  EXPECT_EQ(ZOMPal_ReadRawLine16(&context_, file_, raw, 8), 1);
  EXPECT_EQ(std::u16string(raw, 3), u"efg");
  EXPECT_EQ(ZOMPal_ReadRawLine16(&context_, file_, raw, 8), 11);
}

TEST_F(ZOMPalTextTest, TextWritersAppendALineFeedInLineMode) {
  const std::string path = dir_ / "out.txt";
  ZOMPalFile* file = ZOMPal_CreateTextFile(&context_, path.c_str());
  ASSERT_NE(file, nullptr);
  // The count limits the text, so only "ab" of "abc" is written.
  EXPECT_EQ(ZOMPal_WriteText16(&context_, file, u"abc", 2), 1);
  EXPECT_EQ(ZOMPal_WriteString16(&context_, file, u"\u4E2D"), 1);
  EXPECT_EQ(ZOMPal_WriteString8(&context_, file, "\xC3\xA9"), 1) << "bytes widened, not decoded";
  EXPECT_EQ(ZOMPal_WriteText16(&context_, file, u"x", 0), 13);
  EXPECT_EQ(ZOMPal_WriteString16(&context_, file, nullptr), 13);
  EXPECT_EQ(ZOMPal_WriteString8(&context_, nullptr, "x"), 13);
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  // The three refused writes left no trace, not even a line feed, and the file begins without a
  // byte order mark.
  EXPECT_EQ(readFile(path), bytesOf(u"ab\n\u4E2D\n\u00C3\u00A9\n"));

  const std::string dataPath = dir_ / "out.bin";
  file = ZOMPal_CreateFile(&context_, dataPath.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ZOMPal_WriteString16(&context_, file, u"ab"), 1);
  EXPECT_EQ(ZOMPal_CloseFile(&context_, file), 1);
  EXPECT_EQ(readFile(dataPath), bytesOf(u"ab")) << "no line feed in a data file";
}

}  // namespace
