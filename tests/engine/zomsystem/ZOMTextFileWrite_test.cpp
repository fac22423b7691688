/*
 * Writes text through the API, closes the file and compares the bytes on disk with expected ones,
 * or reads them back as lines. Tables cover the marks, the line ends, the conversion from UTF-16
 * and the bytes that pass through WriteChars8. In most tests the writing TextFile sits in an inner
 * block and is closed before the path is read or opened again, so that the check sees the finished
 * file. The tests reuse one path, and opening it for writing replaces what the previous round
 * left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZOMTextFileTesting.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"
#include "zomsystem/zomtextfile.h"

namespace {

using zomtest::encode;
using zomtest::TextFile;

constexpr uint32_t kWrite = kZOMTextAccessWrite;

// Builds a string from byte values, zeros included, where a plain literal would end at the first
// zero.
std::string bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

class ZOMTextFileWriteTest : public ::testing::Test {
 protected:
  // Declared in this order so that path_ can be built from dir_ and the context outlives both.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::string path_ = dir_ / "out.txt";
};

TEST_F(ZOMTextFileWriteTest, EachEncodingWritesItsMarkAndItsUnits) {
  struct Case {
    ZOMTextEncoding encoding;
    std::string units;  // A, U+00E9 written as UTF-16
    // Write16 converts, WriteChars8 does not: in UTF-8 the byte E9 goes out as it is, where the
    // character becomes C3 A9. In the wide encodings each byte is widened to a full unit, E9 to 00
    // E9 in UTF-16BE, so both columns agree. The 8-bit rows have no mark.
    std::string chars;  // the bytes 41 E9 written as characters
  };
  const Case cases[] = {
      {kZOMTextEncoding8Bit, "A\xE9", "A\xE9"},
      {kZOMTextEncodingUtf8,
       "\xEF\xBB\xBF"
       "A\xC3\xA9",
       "\xEF\xBB\xBF"
       "A\xE9"},
      {kZOMTextEncodingUtf16BE, bytes({0xFE, 0xFF, 0, 0x41, 0, 0xE9}),
       bytes({0xFE, 0xFF, 0, 0x41, 0, 0xE9})},
      {kZOMTextEncodingUtf16LE, bytes({0xFF, 0xFE, 0x41, 0, 0xE9, 0}),
       bytes({0xFF, 0xFE, 0x41, 0, 0xE9, 0})},
      {kZOMTextEncodingUtf32BE, bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41, 0, 0, 0, 0xE9}),
       bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 0x41, 0, 0, 0, 0xE9})},
      {kZOMTextEncodingUtf32LE, bytes({0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0, 0xE9, 0, 0, 0}),
       bytes({0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0, 0xE9, 0, 0, 0})},
  };
  for (uint32_t storage : zomtest::kStorages) {
    for (const Case& c : cases) {
      const char* name = zomtest::encodingName(c.encoding);
      {
        TextFile file;
        ASSERT_EQ(file.open(path_, kWrite | storage | c.encoding), ZOM_SUCCESS) << name;
        uint64_t written = 0;
        ASSERT_EQ(ZOMTextFile_Write16(file.get(), u"A\u00E9", 2, &written), ZOM_SUCCESS) << name;
        // The count is in units taken from the caller. Neither the mark nor the converted size
        // enters into it: in UTF-32 these 2 units put 12 bytes on disk.
        EXPECT_EQ(written, 2u) << name;
        ASSERT_EQ(file.close(), ZOM_SUCCESS) << name;
      }
      EXPECT_EQ(zomtest::readFile(path_), c.units) << name;
      {
        TextFile file;
        // Opens the path that the block above has just filled. The mark and text found afterwards
        // stand alone, so the earlier content is gone.
        ASSERT_EQ(file.open(path_, kWrite | storage | c.encoding), ZOM_SUCCESS) << name;
        uint64_t written = 0;
        ASSERT_EQ(ZOMTextFile_WriteChars8(file.get(), "A\xE9", 2, &written), ZOM_SUCCESS) << name;
        EXPECT_EQ(written, 2u) << name;
        ASSERT_EQ(file.close(), ZOM_SUCCESS) << name;
      }
      EXPECT_EQ(zomtest::readFile(path_), c.chars) << name;
    }
  }
}

TEST_F(ZOMTextFileWriteTest, LineEndsFollowTheStyleInTheFilesEncoding) {
  struct Case {
    uint32_t style;
    ZOMTextEncoding encoding;
    std::string lineEnd;
  };
  // The line separator U+2028 is written as such in UTF-16 and UTF-32, 20 28 in big-endian order.
  // In UTF-8 and 8-bit the same style gives CR LF. Each character of an end takes a full unit of
  // the encoding, so CR LF fills 8 bytes in UTF-32.
  const Case cases[] = {
      {kZOMTextLineEndCrLf, kZOMTextEncoding8Bit, "\r\n"},
      {kZOMTextLineEndLf, kZOMTextEncodingUtf8, "\n"},
      {kZOMTextLineEndLineSeparator, kZOMTextEncodingUtf8, "\r\n"},
      {kZOMTextLineEndLineSeparator, kZOMTextEncoding8Bit, "\r\n"},
      {kZOMTextLineEndLineSeparator, kZOMTextEncodingUtf16BE, bytes({0x20, 0x28})},
      {kZOMTextLineEndCrLf, kZOMTextEncodingUtf16LE, bytes({0x0D, 0, 0x0A, 0})},
      {kZOMTextLineEndCrLf, kZOMTextEncodingUtf32LE, bytes({0x0D, 0, 0, 0, 0x0A, 0, 0, 0})},
      {kZOMTextLineEndLineSeparator, kZOMTextEncodingUtf32BE, bytes({0, 0, 0x20, 0x28})},
      // Every other style value takes the system newline.
      {0, kZOMTextEncodingUtf16BE, bytes({0, 0x0A})},
      {48, kZOMTextEncoding8Bit, "\n"},
      {112, kZOMTextEncodingUtf8, "\n"},
  };
  for (const Case& c : cases) {
    {
      TextFile file;
      ASSERT_EQ(file.open(path_, kWrite | c.style | c.encoding), ZOM_SUCCESS);
      ASSERT_EQ(ZOMTextFile_WriteLineEnd(file.get()), ZOM_SUCCESS);
      ASSERT_EQ(file.close(), ZOM_SUCCESS);
    }
    // Encoding an empty text gives the mark alone, or nothing for 8-bit. A line end as the first
    // write is thus preceded by the mark as well.
    const std::string mark = encode(u"", c.encoding);
    EXPECT_EQ(zomtest::readFile(path_), mark + c.lineEnd)
        << c.style << " " << zomtest::encodingName(c.encoding);
  }
}

TEST_F(ZOMTextFileWriteTest, LinesWrittenInEveryEncodingReadBack) {
  // Covers one to four bytes per character in UTF-8 and a surrogate pair in UTF-16. The empty line
  // at the end comes back because its own line end is in the file.
  const std::vector<std::u16string> lines = {u"plain", u"\u4E2D\u6587 \uD55C\uAE00",
                                             u"\U0001F600 and more", u""};
  for (ZOMTextEncoding encoding : zomtest::kMarkedEncodings) {
    for (uint32_t storage : zomtest::kStorages) {
      {
        TextFile file;
        ASSERT_EQ(file.open(path_, kWrite | storage | kZOMTextLineEndCrLf | encoding), ZOM_SUCCESS);
        for (const std::u16string& line : lines) {
          // An empty line goes out as a bare line end, not as a write of length 0.
          ASSERT_EQ(line.empty() ? ZOMTextFile_WriteLineEnd(file.get()) : file.writeLine(line),
                    ZOM_SUCCESS);
        }
        ASSERT_EQ(file.close(), ZOM_SUCCESS);
      }
      TextFile file;
      // Reading relies on the mark alone to find the encoding, and is direct even when the file
      // was written buffered.
      ASSERT_EQ(file.open(path_, kZOMTextAccessRead | kZOMTextEncodingDetect), ZOM_SUCCESS);
      EXPECT_EQ(file->encoding, encoding);
      EXPECT_EQ(file.lines16(), lines)
          << zomtest::encodingName(encoding) << " " << zomtest::storageName(storage);
    }
  }
}

TEST_F(ZOMTextFileWriteTest, LongTextGoesThroughTheConversionBuffer) {
  std::u16string text;
  // The characters U+4E00 to U+59B7 all differ, so a lost, doubled or swapped stretch shows up in
  // the comparison. With the emoji they make 9004 bytes in UTF-8 and 12004 in UTF-32, before the
  // mark.
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<char16_t>(0x4E00 + i));
  text += u"\U0001F600";
  for (ZOMTextEncoding encoding : {kZOMTextEncodingUtf8, kZOMTextEncodingUtf32LE}) {
    {
      TextFile file;
      ASSERT_EQ(file.open(path_, kWrite | encoding), ZOM_SUCCESS);
      uint64_t written = 0;
      ASSERT_EQ(ZOMTextFile_Write16(file.get(), text.data(), text.size(), &written), ZOM_SUCCESS);
      // The emoji is two units, so the count is 3002 for 3001 characters.
      EXPECT_EQ(written, text.size());
      ASSERT_EQ(file.close(), ZOM_SUCCESS);
    }
    EXPECT_EQ(zomtest::readFile(path_), encode(text, encoding)) << zomtest::encodingName(encoding);
  }
}

TEST_F(ZOMTextFileWriteTest, AnUnconvertibleUnitStopsAfterWritingWhatCameBefore) {
  struct Case {
    ZOMTextEncoding encoding;
    std::u16string text;
    ZOMStatus status;
    uint64_t written;
    std::u16string onDisk;
  };
  // A second half without a first gives 0xC0180013, and a first half at the end of the text gives
  // 0xC0180014. Both stop after ab with a count of 2, and the c behind the bad unit is not
  // written.
  const Case cases[] = {
      {kZOMTextEncodingUtf8,
       u"ab\xDC00"
       u"c",
       0xC0180013, 2, u"ab"},
      {kZOMTextEncodingUtf8, u"ab\xD800", 0xC0180014, 2, u"ab"},
      {kZOMTextEncodingUtf32BE,
       u"ab\xDC00"
       u"c",
       0xC0180013, 2, u"ab"},
      {kZOMTextEncodingUtf32BE, u"ab\xD800", 0xC0180014, 2, u"ab"},
      // UTF-16 takes units as they are.
      {kZOMTextEncodingUtf16LE, u"ab\xD800", ZOM_SUCCESS, 3, u"ab\xD800"},
  };
  for (const Case& c : cases) {
    {
      TextFile file;
      ASSERT_EQ(file.open(path_, kWrite | c.encoding), ZOM_SUCCESS);
      // Starts at 99 so that a count left unset by the failing call would be noticed.
      uint64_t written = 99;
      EXPECT_EQ(ZOMTextFile_Write16(file.get(), c.text.data(), c.text.size(), &written), c.status);
      EXPECT_EQ(written, c.written);
      // The failed write does not spoil the file: it closes normally and keeps the mark and ab.
      ASSERT_EQ(file.close(), ZOM_SUCCESS);
    }
    std::string expected = encode(u"", c.encoding);
    // This text ends in an unpaired half, while encode asks for well-formed text, so the units are
    // laid out by hand behind the mark, low byte first: D800 becomes 00 D8.
    if (c.encoding == kZOMTextEncodingUtf16LE) {
      for (char16_t unit : c.onDisk) {
        expected += static_cast<char>(unit & 0xFF);
        expected += static_cast<char>(unit >> 8);
      }
    } else {
      expected = encode(c.onDisk, c.encoding);
    }
    EXPECT_EQ(zomtest::readFile(path_), expected) << zomtest::encodingName(c.encoding);
  }
}

TEST_F(ZOMTextFileWriteTest, AFileWithoutAnEncodingTakesNoCharacters) {
  TextFile file;
  // The new file has no content to judge and no encoding was named, so it stays without one. An
  // empty file opened for reading counts as 8-bit instead.
  ASSERT_EQ(file.open(path_, kZOMTextAccessReadWriteNew | kZOMTextEncodingDetect), ZOM_SUCCESS);
  uint64_t written = 0;
  EXPECT_EQ(ZOMTextFile_WriteChars8(file.get(), "a", 1, &written), 0xC0180001u);
  EXPECT_EQ(ZOMTextFile_Write16(file.get(), u"a", 1, &written), 0xC0180001u);
  // The line end fails with a different status from the two character writes above.
  EXPECT_EQ(ZOMTextFile_WriteLineEnd(file.get()), zomtest::kTextWrongState);
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path_), "") << "no mark, nothing written, the file created";
}

TEST_F(ZOMTextFileWriteTest, WritesCheckTheirArgumentsAndTheAccess) {
  uint64_t written = 0;
  EXPECT_EQ(ZOMTextFile_Write16(nullptr, u"a", 1, &written), 0xC018001Fu);
  TextFile file;
  ASSERT_EQ(file.open(path_, kWrite | kZOMTextEncodingUtf8), ZOM_SUCCESS);
  // A length of 0 is refused, not taken as a write of nothing.
  EXPECT_EQ(ZOMTextFile_Write16(file.get(), u"a", 0, &written), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_Write16(file.get(), nullptr, 1, &written), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_WriteChars8(file.get(), "a", 1, nullptr), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_WriteLine8(file.get(), "line", 4, &written), ZOM_SUCCESS);
  // The 4 leaves out the line end, which is on disk as LF, since the mode names no style. The
  // refused calls before it left no trace in the file.
  EXPECT_EQ(written, 4u);
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path_),
            "\xEF\xBB\xBF"
            "line\n");

  TextFile reader;
  ASSERT_EQ(reader.open(path_, kZOMTextAccessRead | kZOMTextEncodingDetect), ZOM_SUCCESS);
  // The arguments are good, so it is the read access that makes these calls fail. Flush is refused
  // like the writes.
  EXPECT_EQ(ZOMTextFile_Write16(reader.get(), u"a", 1, &written), zomtest::kTextWrongState);
  EXPECT_EQ(ZOMTextFile_WriteLineEnd(reader.get()), zomtest::kTextWrongState);
  EXPECT_EQ(ZOMTextFile_Flush(reader.get()), zomtest::kTextWrongState);
  // A refused write must not mark the file as changed.
  EXPECT_EQ(reader->modified, 0u);
}

}  // namespace
