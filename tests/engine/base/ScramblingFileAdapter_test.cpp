/*
 * Checks that files are kept scrambled on disk while callers see only plain bytes in memory, first
 * for the cipher alone, then for the adapter on top of it, and last for a session record that owns
 * an adapter and one open file. The cipher tests run over zero bytes, so the buffer afterwards
 * shows the key stream itself. The adapter tests work on real files in a temporary folder and
 * compare three views: the result code, the plain image in file->buffer and the raw bytes on disk.
 * Injected faults show that a commit which fails leaves the old file as it was. The ZOMPal calls
 * on a file take the context of the adapter that handles it.
 */
#include "ScramblingFileAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FileScrambler.h"
#include "ScramblerKeys.h"
#include "SessionFileRecord.h"
#include "engine/base/ZOMPalTestSupport.h"
#include "support/ZOMTempDir.h"

namespace {

using paltest::entries;
using paltest::FaultInjector;
using zomtest::pathExists;
using zomtest::readFile;
using zomtest::writeFile;
namespace keys = scrambler_keys;

// Deterministic bytes of every value.
std::string sampleBytes(size_t length) {
  // The seed is fixed, so each run gets the same bytes and a shorter sample is a prefix of a
  // longer one. The unsigned state wraps on overflow, which is well defined, and bits 16 to 23
  // give the byte.
  std::string bytes(length, '\0');
  uint32_t state = 12345;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 16);
  }
  return bytes;
}

std::vector<uint8_t> zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

TEST(FileScramblerTest, SchemeZeroRunsGrowByOneWithEdgeKeys) {
  FileScrambler scrambler;
  // Three runs of 3, 4 and 5 bytes. XOR with zero leaves the key, so the expected list reads as
  // edge, inner, edge, then edge, two inner, edge, then edge, three inner, edge.
  std::vector<uint8_t> stream = zeros(3 + 4 + 5);
  scrambler.rollingXor(stream.data(), stream.size());
  const uint8_t a = keys::kRunEdgeKey;
  const uint8_t b = keys::kRunInnerKey;
  EXPECT_EQ(stream, (std::vector<uint8_t>{a, b, a, a, b, b, a, a, b, b, b, a}));
}

TEST(FileScramblerTest, SchemeZeroTwiceRestoresTheData) {
  const std::string plain = sampleBytes(5000);
  std::vector<uint8_t> data(plain.begin(), plain.end());
  FileScrambler scrambler;
  scrambler.rollingXor(data.data(), data.size());
  EXPECT_NE(std::string(data.begin(), data.end()), plain);
  // XOR undoes itself only when the same keys meet the same bytes. The scrambler remembers how far
  // its runs have come, so without the reset the second pass would go on from byte 5000 instead of
  // starting over.
  scrambler.reset();
  scrambler.rollingXor(data.data(), data.size());
  EXPECT_EQ(std::string(data.begin(), data.end()), plain);
}

TEST(FileScramblerTest, SchemeOneUsesTheWordForWholeGroupsOnly) {
  const uint32_t word = keys::kWordKeys[0];
  // The word is applied with its highest byte first, whatever the byte order of the machine, so
  // the expected bytes are taken out by shifting.
  const uint8_t w[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                        static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
  const uint8_t t0 = keys::kByteKeys[0];
  const uint8_t t1 = keys::kByteKeys[1];

  // Three bytes do not fill a group of four, so the word is not used at all and the two byte keys
  // alternate.
  std::vector<uint8_t> three = zeros(3);
  FileScrambler::xorWords(three.data(), three.size(), 0, 0);
  EXPECT_EQ(three, (std::vector<uint8_t>{t0, t1, t0}));

  // One whole group takes the word and the three bytes left over take the byte keys, starting
  // again with t0.
  std::vector<uint8_t> seven = zeros(7);
  FileScrambler::xorWords(seven.data(), seven.size(), 0, 0);
  EXPECT_EQ(seven, (std::vector<uint8_t>{w[0], w[1], w[2], w[3], t0, t1, t0}));

  std::vector<uint8_t> eight = zeros(8);
  FileScrambler::xorWords(eight.data(), eight.size(), 0, 0);
  EXPECT_EQ(eight, (std::vector<uint8_t>{w[0], w[1], w[2], w[3], w[0], w[1], w[2], w[3]}));

  // Starting at index 1 leaves the first byte alone. The byte at index 1 gets t1 and the one at
  // index 2 gets t0.
  std::vector<uint8_t> shifted = zeros(3);
  FileScrambler::xorBytes(shifted.data(), shifted.size(), 1, 1);
  EXPECT_EQ(shifted, (std::vector<uint8_t>{0, t1, t0}));
}

// Every slice of a file, taken at run edges, inside long runs and in a short file's tail, reads
// as the same slice of the whole file descrambled at once.
TEST(FileScramblerTest, ASliceDescrambledAtItsOffsetMatchesTheWholeFile) {
  std::vector<uint8_t> plain(40000);
  // The multiple of 7 alone would repeat every 256 bytes, and the i / 251 term breaks that
  // repetition, so a slice taken from a wrong offset is less likely to match by chance.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + i / 251);
  // The size decides the tail of scheme one: 3 is all tail, 7 is one group and a tail of three,
  // 40000 has no tail, and 39999 again ends with three bytes.
  for (const size_t fileSize : {size_t{3}, size_t{7}, size_t{40000}, size_t{39999}}) {
    // Scheme 2 stands for an unknown scheme. Neither branch below touches the whole file for it,
    // so applyAt has to leave the slice plain too.
    for (const int32_t scheme : {0, 1, 2}) {
      std::vector<uint8_t> whole(plain.begin(), plain.begin() + static_cast<long>(fileSize));
      FileScrambler scrambler;
      scrambler.reset();
      if (scheme == 0) scrambler.rollingXor(whole.data(), whole.size());
      if (scheme == 1) FileScrambler::xorWords(whole.data(), whole.size(), 0, 0);
      // The first runs cover bytes 0-2, 3-6 and 7-11. So {3, 4} is exactly the second run, {2, 5}
      // adds the last byte of the first, {6, 1} is a single closing edge, and {5, 9} crosses two
      // borders.
      const size_t cuts[][2] = {{0, 3},  {1, 2},     {2, 5},       {3, 4},     {5, 9},    {6, 1},
                                {7, 10}, {1000, 61}, {19999, 300}, {39990, 9}, {0, 39999}};
      for (const auto& [offset, wanted] : cuts) {
        // This has to come before the subtraction below, which is unsigned and would wrap to a
        // huge length for an offset past the end.
        if (offset >= fileSize) continue;
        // Cuts are shortened to the file: {5, 9} in the file of 7 bytes becomes 2 bytes.
        const size_t length = std::min(wanted, fileSize - offset);
        std::vector<uint8_t> slice(plain.begin() + static_cast<long>(offset),
                                   plain.begin() + static_cast<long>(offset + length));
        // The offset alone is not enough for scheme one. Bytes 4 to 6 take the byte keys in a file
        // of 7 bytes but the word in a file of 8, so the whole file's size is passed as well.
        FileScrambler::applyAt(scheme, slice.data(), slice.size(), offset, fileSize);
        EXPECT_EQ(0, std::memcmp(slice.data(), whole.data() + offset, length))
            << "scheme " << scheme << ", file " << fileSize << ", at " << offset;
      }
    }
  }
}

// Gives each test its own adapter and an empty folder. create and plainOf are the two halves of a
// round trip, and tests that need to see the stored form read path_ directly between them.
class ScramblingFileAdapterTest : public ::testing::Test {
 protected:
  // Writes plain bytes to path scrambled with the scheme; the close's result.
  EngineResult create(const std::string& path, const std::string& plain, int32_t scheme) {
    ZOMPalFile* file = ZOMPal_CreateFile(adapter_.context(), path.c_str());
    // No result code expected in these tests is -1, so a file that could not be created fails the
    // caller's check.
    if (file == nullptr) return -1;
    if (!plain.empty()) {
      EXPECT_EQ(
          ZOMPal_Write(adapter_.context(), file, static_cast<uint32_t>(plain.size()), plain.data()),
          1);
    }
    // The bytes were written plain. The scheme is first named here, so scrambling is part of the
    // commit and not of ZOMPal_Write.
    return adapter_.closeFileWithScheme(file, scheme);
  }

  // The plain image of a file opened for reading with the scheme.
  std::string plainOf(const std::string& path, int32_t scheme) {
    ZOMPalFile* file = adapter_.openForReading(path.c_str(), scheme);
    if (file == nullptr) return "<not opened>";
    // The mark is set although the buffer already holds plain bytes: it tells that the file went
    // through the adapter, not that the image is scrambled at this moment.
    EXPECT_EQ(file->scrambled, 1);
    // The image belongs to the file, so it is copied out before the close. The size is passed
    // because the bytes may contain zeros.
    std::string plain(reinterpret_cast<char*>(file->buffer), file->size);
    ZOMPal_CloseFileNoCommit(adapter_.context(), file);
    return plain;
  }

  ScramblingFileAdapter adapter_;
  zomtest::TempDir dir_;
  // Built from dir_, so it has to be declared after it: members are initialised in the order of
  // declaration.
  std::string path_ = dir_ / "User.vqu";
};

TEST_F(ScramblingFileAdapterTest, BothSchemesRoundTripThroughTheDisk) {
  for (int32_t scheme : {0, 1}) {
    // The lengths lie around the group of four: less than one, exactly one, one and a tail, and
    // 4099, which is 1024 groups and a tail of three.
    for (size_t length : {1, 3, 4, 7, 4099}) {
      SCOPED_TRACE(testing::Message() << "scheme " << scheme << ", " << length << " bytes");
      const std::string plain = sampleBytes(length);
      ASSERT_EQ(create(path_, plain, scheme), 1);
      EXPECT_NE(readFile(path_), plain) << "stored scrambled";
      EXPECT_EQ(plainOf(path_, scheme), plain);
    }
  }
}

TEST_F(ScramblingFileAdapterTest, OtherSchemesStoreThePlainBytes) {
  // Scheme 7 is neither 0 nor 1, so the commit succeeds and the bytes reach the disk unchanged.
  ASSERT_EQ(create(path_, "plain", 7), 1);
  EXPECT_EQ(readFile(path_), "plain");
}

TEST_F(ScramblingFileAdapterTest, ClosingAnUnchangedFileWritesTheSameBytes) {
  for (int32_t scheme : {0, 1}) {
    // The stored bytes were never scrambled by anyone. That does not matter, since opening and
    // closing apply the same XOR and any content comes back to itself.
    const std::string stored = sampleBytes(1001);
    writeFile(path_, stored);
    ZOMPalFile* file = adapter_.openForUpdate(path_.c_str(), scheme);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(adapter_.closeFileWithScheme(file, scheme), 1);
    EXPECT_EQ(readFile(path_), stored) << "scheme " << scheme;
    // A single entry shows that the commit left no temporary file beside the real one.
    EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"User.vqu"});
  }
}

TEST_F(ScramblingFileAdapterTest, ZeroLengthFileOpensWithoutAnImage) {
  writeFile(path_, "");
  ZOMPalFile* file = adapter_.openForUpdate(path_.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->buffer, nullptr);
  // Refused, and freed all the same (the leak checker would see it otherwise).
  EXPECT_EQ(adapter_.closeFile(file), 15);
  EXPECT_EQ(readFile(path_), "");
}

TEST_F(ScramblingFileAdapterTest, FileOpenedForReadingCannotBeCommitted) {
  ASSERT_EQ(create(path_, "content", 0), 1);
  const std::string stored = readFile(path_);
  ZOMPalFile* file = adapter_.openForReading(path_.c_str());
  ASSERT_NE(file, nullptr);
  // The refusal comes from how the file was opened, not from its content, which was never changed
  // here.
  EXPECT_EQ(adapter_.closeFile(file), 12);
  EXPECT_EQ(readFile(path_), stored);
}

TEST_F(ScramblingFileAdapterTest, FailedCloseWithoutReleaseKeepsThePlainImage) {
  ASSERT_EQ(create(path_, "content", 0), 1);
  ZOMPalFile* file = adapter_.openForUpdate(path_.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ZOMPal_WriteAt(adapter_.context(), file, 0, 3, "CON"), 1);
  const std::string stored = readFile(path_);
  {
    // The inner block confines the fault to this one close, so the checks after it run with normal
    // file operations.
    FaultInjector injector({ZOMPalStep::kRenameIntoPlace});
    // The 0 asks the adapter not to release the file when the close fails, which is why file may
    // still be used below.
    EXPECT_EQ(adapter_.closeFile(file, 0), 62);
  }
  EXPECT_EQ(readFile(path_), stored);
  // The image includes the change and is plain, so a caller could still rescue the edited data
  // after the failure.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->buffer), file->size), "CONtent");
  EXPECT_EQ(file->scrambled, 1);
  // A file kept after a failed close still has to be given back through this call, even though it
  // can only answer 13 by now.
  EXPECT_EQ(ZOMPal_CloseFileNoCommit(adapter_.context(), file), 13) << "its handle is gone";
}

TEST_F(ScramblingFileAdapterTest, FlushWritesScrambledAndKeepsThePlainImageOpen) {
  ASSERT_EQ(create(path_, "version one", 1), 1);
  ZOMPalFile* file = adapter_.openForUpdate(path_.c_str(), 1);
  ASSERT_NE(file, nullptr);
  // The text has 11 bytes, two groups of four and a tail of three. The change at offset 8 is just
  // that tail, the part scrambled with the byte keys.
  ASSERT_EQ(ZOMPal_WriteAt(adapter_.context(), file, 8, 3, "two"), 1);
  EXPECT_EQ(adapter_.flushFile(file, 1), 1);
  EXPECT_EQ(file->dirty, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->buffer), file->size), "version two");
  // This opens the path a second time while the first file is still open, so the text has to come
  // from the disk and not from the open image.
  EXPECT_EQ(plainOf(path_, 1), "version two");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"User.vqu"});
  // The file stays usable: another change, another commit.
  ASSERT_EQ(ZOMPal_WriteAt(adapter_.context(), file, 0, 1, "V"), 1);
  EXPECT_EQ(adapter_.closeFileWithScheme(file, 1), 1);
  EXPECT_EQ(plainOf(path_, 1), "Version two");
}

TEST_F(ScramblingFileAdapterTest, FailedFlushIsReportedAndLeavesTheDiskAsItWas) {
  ASSERT_EQ(create(path_, "version one", 0), 1);
  const std::string stored = readFile(path_);
  ZOMPalFile* file = adapter_.openForUpdate(path_.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ZOMPal_WriteAt(adapter_.context(), file, 8, 3, "two"), 1);
  {
    // The fault hits the writing of the image, an earlier step than the rename, and is reported as
    // 12 instead of 62.
    FaultInjector injector({ZOMPalStep::kWriteImage});
    EXPECT_EQ(adapter_.flushFile(file), 12);
  }
  EXPECT_EQ(readFile(path_), stored);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->buffer), file->size), "version two");
  // The fault is gone by now, yet the close still refuses: a failed flush marks the file for good,
  // and the change lives only in memory.
  EXPECT_EQ(adapter_.closeFile(file), 0) << "a failed file is not committed";
  EXPECT_EQ(readFile(path_), stored);
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"User.vqu"});
}

TEST_F(ScramblingFileAdapterTest, CreatedFileFlushedThenClosed) {
  writeFile(path_, "old");
  ZOMPalFile* file = ZOMPal_CreateFile(adapter_.context(), path_.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ZOMPal_Write(adapter_.context(), file, 5, "first"), 1);
  EXPECT_EQ(adapter_.flushFile(file), 1);
  // For a created file a flush succeeds without touching the path. Only the close puts the new
  // content in place of the old.
  EXPECT_EQ(readFile(path_), "old") << "the old file stays until the close";
  // Writing goes on after the flushed bytes, so the flush must keep the write position at 5.
  ASSERT_EQ(ZOMPal_Write(adapter_.context(), file, 6, "second"), 1);
  EXPECT_EQ(adapter_.closeFile(file), 1);
  // Neither flushFile nor closeFile was given a scheme, and reading with scheme 0 gives the text
  // back, so 0 is their default.
  EXPECT_EQ(plainOf(path_, 0), "firstsecond");
  EXPECT_EQ(entries(dir_.path()), std::vector<std::string>{"User.vqu"});
}

TEST_F(ScramblingFileAdapterTest, AFailedFlushOfANewFileLeavesNoFileBehind) {
  ZOMPalFile* file = ZOMPal_CreateFile(adapter_.context(), path_.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(ZOMPal_Write(adapter_.context(), file, 5, "first"), 1);
  {
    FaultInjector injector({ZOMPalStep::kWriteImage});
    EXPECT_EQ(adapter_.flushFile(file), kResultWriteFailed);
  }
  // The partial file has to vanish in the flush itself, as this check runs before the close.
  EXPECT_TRUE(entries(dir_.path()).empty()) << "no half-written file";
  EXPECT_EQ(adapter_.closeFile(file), 0) << "a failed file is not committed";
  EXPECT_TRUE(entries(dir_.path()).empty());
}

TEST_F(ScramblingFileAdapterTest, FlushAndCloseRefuseWhatTheyCannotWrite) {
  // A null file is an error for a flush but gives 0 for a close, the same answer a failed file
  // gets.
  EXPECT_EQ(adapter_.flushFile(nullptr), 13);
  EXPECT_EQ(adapter_.closeFile(nullptr), 0);
  ZOMPalFile* file = ZOMPal_CreateFile(adapter_.context(), path_.c_str());
  ASSERT_NE(file, nullptr);
  // Set by hand to stand for an earlier failure. Both calls then return 0, and the path is never
  // created.
  file->failed = 1;
  EXPECT_EQ(adapter_.flushFile(file), 0);
  EXPECT_EQ(adapter_.closeFile(file), 0);
  EXPECT_FALSE(pathExists(path_));
}

TEST_F(ScramblingFileAdapterTest, ExtractionCopiesAPlainRange) {
  const std::string plain = sampleBytes(300);
  ASSERT_EQ(create(path_, plain, 0), 1);
  ZOMPalFile* file = adapter_.openForReading(path_.c_str());
  ASSERT_NE(file, nullptr);
  const std::string out = dir_ / "part.bin";
  // The range is given as offset and length, so this copies bytes 100 to 249.
  EXPECT_EQ(adapter_.extractToFile(file, out.c_str(), 100, 150, 64), 1);
  EXPECT_EQ(readFile(out), plain.substr(100, 150));
  writeFile(out, "older");
  EXPECT_EQ(adapter_.extractToFile(file, out.c_str(), 0, 300, 64), 1) << "replaces a file";
  EXPECT_EQ(readFile(out), plain);
  // An offset equal to the size is allowed with length 0, and the result is an empty file, not an
  // error.
  EXPECT_EQ(adapter_.extractToFile(file, out.c_str(), 300, 0, 64), 1);
  EXPECT_EQ(readFile(out), "");

  const std::string past = dir_ / "past.bin";
  // 200 + 101 is 301, one byte past the 300 of the file.
  EXPECT_EQ(adapter_.extractToFile(file, past.c_str(), 200, 101, 64), 13);
  // In 32 bits this sum wraps around to 1, which would look like a valid end. The range check must
  // not be fooled by it.
  EXPECT_EQ(adapter_.extractToFile(file, past.c_str(), 0xFFFFFFFFu, 2, 64), 13);
  // The range is refused before the target is created, so no empty file is left.
  EXPECT_FALSE(pathExists(past));
  EXPECT_EQ(adapter_.extractToFile(nullptr, past.c_str(), 0, 1, 64), 18);
  EXPECT_EQ(adapter_.extractToFile(file, nullptr, 0, 1, 64), 18);
  EXPECT_EQ(adapter_.extractToFile(file, (dir_ / "no/dir/x").c_str(), 0, 1, 64), 12);
  ZOMPal_CloseFileNoCommit(adapter_.context(), file);
}

TEST(SessionFileRecordTest, StartsEmptyAndResetClosesItsFile) {
  zomtest::TempDir dir;
  const std::string path = dir / "session.dat";
  SessionFileRecord record;
  EXPECT_EQ(record.isOpen, 0);
  EXPECT_EQ(record.flags, 0);
  EXPECT_EQ(record.firstCount, 0);
  EXPECT_EQ(record.secondCount, 0);
  EXPECT_EQ(record.firstIndex, -1);
  EXPECT_EQ(record.secondIndex, -1);
  EXPECT_STREQ(record.path, "");
  // Resetting a record without a file counts as success, so callers need not look at isOpen first.
  EXPECT_EQ(record.reset(), 1) << "nothing open";

  record.initWithPath(path.c_str());
  EXPECT_EQ(record.path, path);
  // The test opens the file itself, through the record's own adapter, and then fills in the
  // fields. The reset below has to close it through the same context.
  record.file = ZOMPal_CreateFile(record.adapter.context(), record.path);
  ASSERT_NE(record.file, nullptr);
  record.isOpen = 1;
  record.flags = 3;
  record.firstCount = 4;
  record.secondCount = 5;
  ASSERT_EQ(ZOMPal_Write(record.adapter.context(), record.file, 4, "data"), 1);
  // The reset commits the file instead of dropping it: the four bytes are read back further down.
  EXPECT_EQ(record.reset(), 1);
  EXPECT_EQ(record.isOpen, 0);
  EXPECT_EQ(record.file, nullptr);
  EXPECT_EQ(record.flags, 0);
  EXPECT_EQ(record.firstCount, 0);
  EXPECT_EQ(record.secondCount, 5) << "the second count is the session's";
  EXPECT_STREQ(record.path, "");

  // The local path is needed here, because the reset has emptied record.path.
  ZOMPalFile* file = record.adapter.openForReading(path.c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file->buffer), file->size), "data");
  ZOMPal_CloseFileNoCommit(record.adapter.context(), file);

  // As many characters as the capacity leave no room for the closing zero, so this path is too
  // long by exactly one.
  SessionFileRecord named(std::string(kZOMPalPathCapacity, 'p').c_str());
  EXPECT_STREQ(named.path, "") << "a path that does not fit is not cut";
}

TEST(SessionFileRecordTest, DestructionClosesAnOpenFile) {
  zomtest::TempDir dir;
  const std::string path = dir / "session.dat";
  {
    SessionFileRecord record(path.c_str());
    record.file = ZOMPal_CreateFile(record.adapter.context(), path.c_str());
    ASSERT_NE(record.file, nullptr);
    // Leaving the block destroys the record, with no reset or close called by the test.
    record.isOpen = 1;
  }
  EXPECT_TRUE(pathExists(path)) << "committed on the way out";
}

}  // namespace
