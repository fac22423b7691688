/*
 * Writes files of known bytes, opens them through the text-file API and checks the encoding
 * chosen, where the text starts, what each read returns and where the position ends up. The usual
 * path runs from encode, which makes the bytes, through openWith, which stores and opens them, to
 * the line readers. The mode is one word in which access, storage and encoding are OR-ed together,
 * so a table can cross encodings with direct and buffered storage. Reads and seeks move the
 * position of the open file, so expected results within a test hold just in the order given.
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

constexpr uint32_t kRead = kZOMTextAccessRead;

// The members depend on their order: path_ is built from dir_, so it has to stay below it, and
// context_ comes first so that it outlives the directory. A TextFile local to a test body is
// destroyed before any of them.
class ZOMTextFileReadTest : public ::testing::Test {
 protected:
  // Writes bytes to a file and opens it for reading with the mode's other bits.
  ZOMStatus openWith(TextFile& file, const std::string& bytes, uint32_t mode) {
    // Each call rewrites the same path, so a file still open on it has to be closed first. In the
    // tables the TextFile of the previous round is gone by then.
    zomtest::writeFile(path_, bytes);
    return file.open(path_, mode);
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::string path_ = dir_ / "text.txt";
};

TEST_F(ZOMTextFileReadTest, ByteOrderMarksDecideTheEncodingWhateverWasRequested) {
  struct Case {
    const char* name;
    std::string bytes;
    ZOMTextEncoding requested;
    ZOMTextEncoding expected;
    // The length of the mark in bytes: 3 for UTF-8, 2 for UTF-16 and 4 for UTF-32.
    uint64_t dataStart;
    std::u16string firstLine;
  };
  // FF FE opens both little-endian marks, so the bytes after it decide. FF FE 00 00 is UTF-32LE,
  // while FF FE 61 00 is UTF-16LE followed by an a. The row with FF FE alone checks that two bytes
  // are enough when there is nothing more to look at. The last two rows request UTF-8: a UTF-16BE
  // mark overrules that, and UTF-8's own mark is passed over and does not show up in the text.
  const Case cases[] = {
      {"UTF-8", encode(u"h\u00E9", kZOMTextEncodingUtf8), kZOMTextEncodingDetect,
       kZOMTextEncodingUtf8, 3, u"h\u00E9"},
      {"UTF-16BE", encode(u"ab", kZOMTextEncodingUtf16BE), kZOMTextEncodingDetect,
       kZOMTextEncodingUtf16BE, 2, u"ab"},
      {"UTF-16LE", encode(u"ab", kZOMTextEncodingUtf16LE), kZOMTextEncodingDetect,
       kZOMTextEncodingUtf16LE, 2, u"ab"},
      {"UTF-32BE", encode(u"\u4E2D", kZOMTextEncodingUtf32BE), kZOMTextEncodingDetect,
       kZOMTextEncodingUtf32BE, 4, u"\u4E2D"},
      {"UTF-32LE", encode(u"\u4E2D", kZOMTextEncodingUtf32LE), kZOMTextEncodingDetect,
       kZOMTextEncodingUtf32LE, 4, u"\u4E2D"},
      {"FF FE alone", "\xFF\xFE", kZOMTextEncodingDetect, kZOMTextEncodingUtf16LE, 2, u""},
      {"a mark over an explicit encoding", encode(u"x", kZOMTextEncodingUtf16BE),
       kZOMTextEncodingUtf8, kZOMTextEncodingUtf16BE, 2, u"x"},
      {"the requested encoding's own mark", encode(u"x", kZOMTextEncodingUtf8),
       kZOMTextEncodingUtf8, kZOMTextEncodingUtf8, 3, u"x"},
  };
  for (uint32_t storage : zomtest::kStorages) {
    for (const Case& c : cases) {
      TextFile file;
      ASSERT_EQ(openWith(file, c.bytes, kRead | storage | c.requested), ZOM_SUCCESS) << c.name;
      EXPECT_EQ(file->encoding, c.expected) << c.name;
      EXPECT_EQ(file->dataStart, c.dataStart) << c.name;
      EXPECT_EQ(file->noMark, 0u) << c.name;
      // Opening leaves the position behind the mark, so the first read starts with text.
      EXPECT_EQ(file.position(), c.dataStart) << c.name;
      ZOMStatus end = 0;
      const auto lines = file.lines16(256, &end);
      EXPECT_EQ(end, zomtest::kTextEndOfFile) << c.name;
      // A file holding just a mark has no lines at all, not one empty line.
      if (c.firstLine.empty()) {
        EXPECT_TRUE(lines.empty()) << c.name;
      } else {
        ASSERT_EQ(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0], c.firstLine) << c.name << " " << zomtest::storageName(storage);
      }
    }
  }
}

// Without a mark the content decides. Recognised Unicode sets noMark to 1, while the fallback to
// 8-bit leaves it at 0, although such a file has no mark either.
TEST_F(ZOMTextFileReadTest, ContentWithoutAMarkIsRecognisedOnRequest) {
  std::u16string ascii;
  while (ascii.size() < 150) ascii += u"plain ascii text ";
  // The phrase has 17 characters, so the loop stops at 153. Cutting to 150 gives the 300 bytes of
  // UTF-16 named in the table.
  ascii.resize(150);
  struct Case {
    const char* name;
    std::string bytes;
    ZOMTextEncoding expected;
    uint32_t noMark;
  };
  // In the ill-formed row, E9 asks for two continuation bytes but a space follows, and C3 is
  // followed by an opening bracket. Plain ASCII would be valid UTF-8 too, yet it counts as 8-bit,
  // so UTF-8 needs at least one multi-byte sequence to be recognised. In UTF-32LE an a is 61 00 00
  // 00, which is also the UTF-16LE units 0061 and 0000. The row with zeros inside gives its length
  // of 5, because a plain literal would end at the first zero.
  const Case cases[] = {
      {"300 bytes of UTF-16LE", encode(ascii, kZOMTextEncodingUtf16LE, false),
       kZOMTextEncodingUtf16LE, 1},
      {"300 bytes of UTF-16BE", encode(ascii, kZOMTextEncodingUtf16BE, false),
       kZOMTextEncodingUtf16BE, 1},
      {"UTF-8 with C3 A9", "caf\xC3\xA9 au lait", kZOMTextEncodingUtf8, 1},
      {"plain ASCII is 8-bit", "only ascii here", kZOMTextEncoding8Bit, 0},
      {"ill-formed UTF-8 is 8-bit", "caf\xE9 \xC3(", kZOMTextEncoding8Bit, 0},
      {"an odd size is no UTF-16", std::string("a\0b\0c", 5), kZOMTextEncoding8Bit, 0},
      {"UTF-32 below U+10000 reads as UTF-16", encode(u"abcd", kZOMTextEncodingUtf32LE, false),
       kZOMTextEncodingUtf16LE, 1},
      {"an empty file", "", kZOMTextEncoding8Bit, 0},
      {"one byte", "\xC3", kZOMTextEncoding8Bit, 0},
  };
  for (const Case& c : cases) {
    TextFile file;
    ASSERT_EQ(openWith(file, c.bytes, kRead | kZOMTextEncodingDetect), ZOM_SUCCESS) << c.name;
    EXPECT_EQ(file->encoding, c.expected) << c.name;
    EXPECT_EQ(file->noMark, c.noMark) << c.name;
    EXPECT_EQ(file->dataStart, 0u) << c.name;
    // Looking at the content must not use it up: the position is back at 0 after detection.
    EXPECT_EQ(file.position(), 0u) << c.name;
  }

  TextFile utf16;
  ASSERT_EQ(openWith(utf16, encode(ascii, kZOMTextEncodingUtf16LE, false),
                     kRead | kZOMTextEncodingDetect),
            ZOM_SUCCESS);
  // Reading the line whole proves that no unit was lost to detection. Its 150 units fit the
  // default capacity of 256, so it comes as one piece.
  EXPECT_EQ(utf16.lines16(), std::vector<std::u16string>{ascii});
}

// An encoding named in the mode does not imply a mark. If the reader skipped the usual mark length
// unseen, the first characters of these files would be missing.
TEST_F(ZOMTextFileReadTest, ExplicitEncodingPassesOverOnlyAMarkThatIsThere) {
  for (ZOMTextEncoding encoding : zomtest::kMarkedEncodings) {
    for (uint32_t storage : zomtest::kStorages) {
      const char* name = zomtest::encodingName(encoding);
      TextFile file;
      ASSERT_EQ(openWith(file, encode(u"abc\ndef", encoding, false), kRead | storage | encoding),
                ZOM_SUCCESS)
          << name;
      EXPECT_EQ(file->dataStart, 0u) << name;
      EXPECT_EQ(file->markLength, 0u) << name;
      EXPECT_EQ(file.lines16(), (std::vector<std::u16string>{u"abc", u"def"})) << name;
      uint64_t size = 0;
      uint64_t textSize = 0;
      ASSERT_EQ(ZOMTextFile_GetSize(file.get(), &size), ZOM_SUCCESS);
      ASSERT_EQ(ZOMTextFile_GetTextSize(file.get(), &textSize), ZOM_SUCCESS);
      // The text size leaves out the mark, and with none there it equals the file size.
      EXPECT_EQ(textSize, size) << name;
      // The reads above ran to the end of the file. Going back to 0 has to land on the a of the
      // first line, since dataStart is 0 here.
      ASSERT_EQ(ZOMTextFile_Seek(file.get(), kZOMSeekBegin, 0), ZOM_SUCCESS);
      EXPECT_EQ(file.lines16().front(), u"abc") << name << ": seeking back finds the first line";
    }
  }
}

TEST_F(ZOMTextFileReadTest, EveryLineEndEndsALine) {
  // CR LF counts as one end, so no empty line appears between two and three. The two CRs after
  // five are two ends, which gives the empty line. The CR after six closes that line and does not
  // open an eighth one. U+2028 ends a line in UTF-8 as well, where it takes three bytes.
  const std::u16string text = u"one\rtwo\r\nthree\u2028four\nfive\r\rsix\r";
  const std::vector<std::u16string> expected = {u"one",  u"two", u"three", u"four",
                                                u"five", u"",    u"six"};
  for (ZOMTextEncoding encoding : zomtest::kMarkedEncodings) {
    for (uint32_t storage : zomtest::kStorages) {
      TextFile file;
      ASSERT_EQ(openWith(file, encode(text, encoding), kRead | storage | kZOMTextEncodingDetect),
                ZOM_SUCCESS);
      ZOMStatus end = 0;
      EXPECT_EQ(file.lines16(256, &end), expected)
          << zomtest::encodingName(encoding) << " " << zomtest::storageName(storage);
      EXPECT_EQ(end, zomtest::kTextEndOfFile);
    }
  }
}

TEST_F(ZOMTextFileReadTest, TheLastLineNeedsNoEnd) {
  TextFile file;
  // The second part is encoded without a mark, since a mark in the middle of the file would be
  // read as a character before c.
  ASSERT_EQ(openWith(file,
                     encode(u"a\rb\n", kZOMTextEncodingUtf16LE) +
                         encode(u"c", kZOMTextEncodingUtf16LE, false),
                     kRead | kZOMTextEncodingDetect),
            ZOM_SUCCESS);
  char16_t buffer[8];
  uint64_t count = 0;
  const std::u16string expected[] = {u"a", u"b", u"c"};
  for (const std::u16string& line : expected) {
    ASSERT_EQ(ZOMTextFile_ReadLine16(file.get(), buffer, 8, &count), ZOM_SUCCESS);
    EXPECT_EQ(std::u16string(buffer, count), line);
  }
  // At the end of the file the reader still sets its outputs: the count becomes 0 and the c left
  // in the buffer is overwritten by a terminator.
  EXPECT_EQ(ZOMTextFile_ReadLine16(file.get(), buffer, 8, &count), zomtest::kTextEndOfFile);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(ZOMTextFileReadTest, LongLinesComeInPiecesThatNeverOverrunTheBuffer) {
  struct Case {
    const char* name;
    ZOMTextEncoding encoding;
    std::u16string text;
    uint64_t capacity;
    std::vector<std::u16string> pieces;
  };
  const std::u16string smile = u"\U0001F600";
  // The capacity includes the terminator, so 4 leaves room for three units. With ab already in the
  // buffer one unit is free, but the emoji needs two, so the piece ends early and the pair opens
  // the next one together with c. A capacity of 3 is the least that holds a pair and its
  // terminator; ReadLine16 refuses 2.
  const Case cases[] = {
      {"ASCII", kZOMTextEncodingUtf8, u"abcdefg\nh", 4, {u"abc", u"def", u"g", u"h"}},
      {"a pair at the edge, UTF-8",
       kZOMTextEncodingUtf8,
       u"ab" + smile + u"c",
       4,
       {u"ab", smile + u"c"}},
      {"a pair at the edge, UTF-16",
       kZOMTextEncodingUtf16LE,
       u"ab" + smile + u"c",
       4,
       {u"ab", smile + u"c"}},
      {"a pair at the edge, UTF-32",
       kZOMTextEncodingUtf32BE,
       u"ab" + smile + u"c",
       4,
       {u"ab", smile + u"c"}},
      {"the smallest buffer", kZOMTextEncodingUtf16BE, smile + smile, 3, {smile, smile}},
  };
  for (const Case& c : cases) {
    TextFile file;
    ASSERT_EQ(openWith(file, encode(c.text, c.encoding), kRead | kZOMTextEncodingDetect),
              ZOM_SUCCESS);
    // One unit of room more than the reader may use, to catch a write at the capacity.
    std::vector<char16_t> buffer(c.capacity + 1, u'#');
    std::vector<std::u16string> pieces;
    uint64_t count = 0;
    // A piece gives no sign of whether its line goes on: def and g both come with success. The
    // loop stops at the first other status, which for these files is the end.
    while (ZOMTextFile_ReadLine16(file.get(), buffer.data(), c.capacity, &count) == ZOM_SUCCESS) {
      pieces.emplace_back(buffer.data(), count);
      EXPECT_EQ(buffer[c.capacity], u'#') << c.name;
    }
    EXPECT_EQ(pieces, c.pieces) << c.name;
  }

  TextFile bytes;
  ASSERT_EQ(openWith(bytes, "0123456789\nx", kRead | kZOMTextEncoding8Bit), ZOM_SUCCESS);
  char buffer[5] = {'#', '#', '#', '#', '#'};
  uint64_t count = 0;
  ASSERT_EQ(ZOMTextFile_ReadLine8(bytes.get(), buffer, 4, &count), ZOM_SUCCESS);
  EXPECT_EQ(count, 3u);
  // Comparing four bytes takes in the terminator, which sits in the last place of the capacity.
  EXPECT_EQ(std::string(buffer, 4), std::string("012\0", 4));
  EXPECT_EQ(buffer[4], '#');
  // The short read stopped inside the line, and the next one goes on from 3. With the larger
  // buffer the rest comes in one piece.
  EXPECT_EQ(bytes.lines8(), (std::vector<std::string>{"3456789", "x"}));
}

TEST_F(ZOMTextFileReadTest, ByteReadersKeepTheBytesAndTheLineEnd) {
  TextFile file;
  ASSERT_EQ(openWith(file, encode(u"\u00E9\r\nb\rc", kZOMTextEncodingUtf8),
                     kRead | kZOMTextEncodingDetect),
            ZOM_SUCCESS);
  char buffer[16];
  uint64_t count = 0;
  // The limit of 15 counts bytes of text and has to be below the capacity of 16, which leaves a
  // place for the terminator.
  ASSERT_EQ(ZOMTextFile_ReadLineWithEnd8(file.get(), buffer, sizeof buffer, 15, &count),
            ZOM_SUCCESS);
  // The mark is skipped and the two bytes of U+00E9 stay unconverted, but CR LF arrives as a
  // single LF. That makes a count of 3, and count + 1 also checks the terminator.
  EXPECT_EQ(std::string(buffer, count + 1), std::string("\xC3\xA9\n\0", 4));
  // Read8 stops after the line end too, otherwise c would follow within the limit of 15. The lone
  // CR comes back as LF.
  ASSERT_EQ(ZOMTextFile_Read8(file.get(), buffer, sizeof buffer, 15, &count), ZOM_SUCCESS);
  EXPECT_EQ(std::string(buffer, count), "b\n");
  // With a limit of 1 the read is full after c. The last line has no end in the file, and none is
  // added.
  ASSERT_EQ(ZOMTextFile_ReadLineWithEnd8(file.get(), buffer, sizeof buffer, 1, &count),
            ZOM_SUCCESS);
  EXPECT_EQ(std::string(buffer, count), "c");
  EXPECT_EQ(ZOMTextFile_ReadLineWithEnd8(file.get(), buffer, sizeof buffer, 15, &count),
            zomtest::kTextEndOfFile);

  // The bytes of a wide file come as they are.
  ASSERT_EQ(file.close(), ZOM_SUCCESS);
  TextFile wide;
  ASSERT_EQ(openWith(wide, encode(u"ab", kZOMTextEncodingUtf16LE), kRead | kZOMTextEncodingDetect),
            ZOM_SUCCESS);
  // Line ends aside, the byte reader does no decoding: a and b keep their zero high bytes. The
  // strings are built from the count, since a zero would otherwise cut them short.
  EXPECT_EQ(wide.lines8(), std::vector<std::string>{std::string("a\0b\0", 4)});
}

TEST_F(ZOMTextFileReadTest, UndecodableInputEndsTheLineWithAnError) {
  struct Case {
    const char* name;
    std::string bytes;
    ZOMTextEncoding encoding;
    // The reads follow one another on the same open file, so each entry starts where the one
    // before it stopped.
    std::vector<std::pair<ZOMStatus, std::u16string>> reads;
  };
  // An error still delivers the text decoded before it and moves past the bad bytes, so the next
  // read can go on. For a 80 b c that is a with an error, then bc. How much is skipped depends on
  // the sequence: E4 alone before ab, both bytes of E4 B8 before a, all three of ED A0 80 before
  // z. The UTF-32 bytes 00 00 11 00 are 0x110000, one above the highest character. The spare byte
  // of the odd UTF-16 file is dropped without an error. Some literals are split because a
  // following b, c or a would be taken as part of the hex escape.
  const Case cases[] = {
      {"an ill-formed byte is passed over alone",
       "a\x80"
       "bc\n",
       kZOMTextEncodingUtf8,
       {{0xC0180001, u"a"}, {ZOM_SUCCESS, u"bc"}, {zomtest::kTextEndOfFile, u""}}},
      {"a lead byte without its continuation",
       "\xE4"
       "ab",
       kZOMTextEncodingUtf8,
       {{0xC0180001, u""}, {ZOM_SUCCESS, u"ab"}}},
      {"a lead byte with part of its continuation",
       "\xE4\xB8"
       "a",
       kZOMTextEncodingUtf8,
       {{0xC0180001, u""}, {ZOM_SUCCESS, u"a"}}},
      {"a sequence cut by the end of the file",
       "a\xE4\xB8",
       kZOMTextEncodingUtf8,
       {{0xC0180019, u"a"}, {zomtest::kTextEndOfFile, u""}}},
      {"an encoded surrogate",
       "\xED\xA0\x80z",
       kZOMTextEncodingUtf8,
       {{0xC0180001, u""}, {ZOM_SUCCESS, u"z"}}},
      {"a UTF-32 value above U+10FFFF",
       std::string("\x41\0\0\0\0\0\x11\0", 8),
       kZOMTextEncodingUtf32LE,
       {{0xC0180013, u"A"}, {zomtest::kTextEndOfFile, u""}}},
      {"a UTF-16 file of odd size",
       std::string("a\0b", 3),
       kZOMTextEncodingUtf16LE,
       {{ZOM_SUCCESS, u"a"}, {zomtest::kTextEndOfFile, u""}}},
  };
  for (const Case& c : cases) {
    TextFile file;
    // The encoding is named outright, since detection takes ill-formed UTF-8 for 8-bit text and
    // the error would not arise.
    ASSERT_EQ(openWith(file, c.bytes, kRead | c.encoding), ZOM_SUCCESS) << c.name;
    for (const auto& [status, text] : c.reads) {
      char16_t buffer[16];
      uint64_t count = 0;
      EXPECT_EQ(ZOMTextFile_ReadLine16(file.get(), buffer, 16, &count), status) << c.name;
      EXPECT_EQ(std::u16string(buffer, count), text) << c.name;
    }
  }
}

TEST_F(ZOMTextFileReadTest, SeekNeverGoesBeforeTheDataStart) {
  for (uint32_t storage : zomtest::kStorages) {
    TextFile file;
    ASSERT_EQ(openWith(file, encode(u"abcdef", kZOMTextEncodingUtf8),
                       kRead | storage | kZOMTextEncodingDetect),
              ZOM_SUCCESS);
    struct Case {
      uint32_t origin;
      int64_t offset;
      uint64_t position;
    };
    // The file has 9 bytes, 3 of mark and 6 of text, and positions count from the start of the
    // file, so 5 from the beginning is 5 and not 8. Targets inside the mark are moved up to 3:
    // from 4, going back 2 would give 2. The rows build on each other, as the two relative ones
    // start from the 5 and the 4 left by the rows before them.
    const Case cases[] = {
        {kZOMSeekBegin, 0, 3},    {kZOMSeekBegin, -5, 3},   {kZOMSeekBegin, 5, 5},
        {kZOMSeekCurrent, -1, 4}, {kZOMSeekCurrent, -2, 3}, {kZOMSeekEnd, -9, 3},
        {kZOMSeekEnd, -1, 8},     {kZOMSeekEnd, 0, 9},
    };
    for (const Case& c : cases) {
      ASSERT_EQ(ZOMTextFile_Seek(file.get(), c.origin, c.offset), ZOM_SUCCESS)
          << c.origin << " " << c.offset;
      EXPECT_EQ(file.position(), c.position) << c.origin << " " << c.offset;
    }
    // Before 0 and past the end the stream refuses, and the position stays.
    const ZOMStatus refused = storage == kZOMTextBuffered ? 0xC0180004 : 0xC0180005;
    // From the end at 9 these aim at -1 and 10. The last row of the table left the position at 9,
    // which is what the check below expects.
    EXPECT_EQ(ZOMTextFile_Seek(file.get(), kZOMSeekEnd, -10), refused);
    EXPECT_EQ(ZOMTextFile_Seek(file.get(), kZOMSeekEnd, 1), refused);
    EXPECT_EQ(file.position(), 9u);
    EXPECT_EQ(ZOMTextFile_Seek(file.get(), 3, 0), zomtest::kTextInvalid);
  }
}

TEST_F(ZOMTextFileReadTest, ReadsCheckTheirArgumentsAndTheAccess) {
  TextFile file;
  char bytes[8];
  char16_t units[8];
  uint64_t count = 0;
  // A null file has a status of its own, apart from the one for bad arguments.
  EXPECT_EQ(ZOMTextFile_ReadLine16(nullptr, units, 8, &count), 0xC018001Fu);
  // The file exists as an object but has not been opened yet, which is a matter of state and not
  // of arguments.
  EXPECT_EQ(ZOMTextFile_ReadLine16(file.get(), units, 8, &count), zomtest::kTextWrongState);
  ASSERT_EQ(openWith(file, "abc", kRead | kZOMTextEncoding8Bit), ZOM_SUCCESS);
  EXPECT_EQ(ZOMTextFile_ReadLine16(file.get(), nullptr, 8, &count), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_ReadLine16(file.get(), units, 0, &count), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_ReadLine16(file.get(), units, 8, nullptr), zomtest::kTextInvalid);
  // Two units could not hold a surrogate pair and its terminator. The byte reader below refuses 1,
  // which would hold a terminator and no text.
  EXPECT_EQ(ZOMTextFile_ReadLine16(file.get(), units, 2, &count), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_ReadLine8(file.get(), bytes, 1, &count), zomtest::kTextInvalid);
  EXPECT_EQ(ZOMTextFile_ReadLineWithEnd8(file.get(), bytes, 8, 0, &count), zomtest::kTextInvalid);
  // A limit equal to the capacity leaves no place for the terminator.
  EXPECT_EQ(ZOMTextFile_ReadLineWithEnd8(file.get(), bytes, 8, 8, &count), zomtest::kTextInvalid);
  EXPECT_EQ(file.position(), 0u) << "a refused read reads nothing";

  TextFile append;
  ASSERT_EQ(append.open(dir_ / "log.txt", kZOMTextAccessAppend | kZOMTextEncodingUtf8),
            ZOM_SUCCESS);
  EXPECT_EQ(ZOMTextFile_ReadLine8(append.get(), bytes, 8, &count), zomtest::kTextWrongState)
      << "a file opened for appending cannot be read";
}

TEST_F(ZOMTextFileReadTest, DetectEncodingWorksOnAnyStream) {
  ZOMMemoryFile* memory = nullptr;
  ASSERT_EQ(ZOMMemoryFile_Create(&memory, nullptr), ZOM_SUCCESS);
  std::string bytes = encode(u"x", kZOMTextEncodingUtf32BE);
  ASSERT_EQ(ZOMMemoryFile_OpenOnBuffer(memory, kZOMMemoryFileRead, bytes.data(), bytes.size(),
                                       bytes.size()),
            ZOM_SUCCESS);
  ZOMTextEncoding encoding = 0;
  // Starts at 9 so that the 0 checked below must have been written by the call.
  uint32_t noMark = 9;
  // The result is 1 or 0 here, not a ZOMStatus.
  EXPECT_EQ(ZOMTextFile_DetectEncoding(ZOMMemoryFile_AsStream(memory), kZOMTextEncodingDetect,
                                       &encoding, &noMark),
            1);
  EXPECT_EQ(encoding, static_cast<ZOMTextEncoding>(kZOMTextEncodingUtf32BE));
  EXPECT_EQ(noMark, 0u);
  ZOMMemoryFile_Close(memory);
  // Closing ends the stream's content but not the object, so the stream may still be asked. It has
  // to come before Destroy, which ends both.
  EXPECT_EQ(ZOMTextFile_DetectEncoding(ZOMMemoryFile_AsStream(memory), kZOMTextEncodingDetect,
                                       &encoding, &noMark),
            0)
      << "a closed stream has no size";
  ZOMMemoryFile_Destroy(&memory);
}

}  // namespace
