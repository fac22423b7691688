/*
 * Drives the binary file object through its C interface against real files in a temporary
 * directory and compares status codes, state bits, counts and the bytes left on disk. A small
 * wrapper owns the object under test, and the fixture supplies the path and the list of recorded
 * errors. Contents are checked from outside the object, mostly after a close, so that buffered
 * data has reached the disk. Later tests repeat the operations through the stream view and hand
 * blocks to a callback whose replies are set in a shared log. The expected byte orders assume a
 * little-endian host.
 */
#include "zomsystem/zombinaryfile.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/ZOMFileTesting.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

namespace {

// The error recorder is expected to report exactly this relative path, so moving the
// implementation or changing how its path is passed to the build breaks the comparison.
constexpr const char* kBinaryFileSource = "../../../source/zomsystem/zombinaryfile_std.c";
constexpr ZOMStatus kEndOfFile = 0xC0190020;
constexpr ZOMStatus kInvalid = 0xC0190005;
constexpr ZOMStatus kNotOpen = 0xC0190023;
// Differs from kNotOpen in its leading digit alone. On a closed object Close, Seek, GetPosition
// and Flush return this value, while Read, Write, GetSize, SetBuffer and ProcessRange return
// kNotOpen.
constexpr ZOMStatus kNotOpenWarning = 0x80190023;
constexpr ZOMStatus kSystemCall = 0xC0190022;

// Owns a binary file object for one test.
class File {
 public:
  // A constructor cannot use ASSERT_EQ, which returns from the function, so a failed creation is
  // reported here and file_ stays null for the destructor to skip.
  explicit File(ZOMAllocator* allocator = nullptr) {
    EXPECT_EQ(ZOMBinaryFile_Create(&file_, allocator), ZOM_SUCCESS);
  }
  // Destroy also closes a file that is still open, so a test may leave early through a failed
  // ASSERT without closing first.
  ~File() {
    if (file_ != nullptr) ZOMBinaryFile_Destroy(&file_);
  }
  // A copy would hold the same pointer, and the second destructor would destroy the object again.
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ZOMBinaryFile* get() { return file_; }
  // The stream is a view of the same object, not a second one, and must not be used once this File
  // is gone.
  ZOMBinaryStream* stream() { return ZOMBinaryFile_AsStream(file_); }
  ZOMStatus open(const std::string& path, uint32_t flags) {
    return ZOMBinaryFile_Open(file_, path.c_str(), flags);
  }

 private:
  ZOMBinaryFile* file_ = nullptr;
};

using zomtest::pattern;

class ZOMBinaryFileTest : public ::testing::Test {
 protected:
  zomtest::RecordingContext context_;
  zomtest::TempDir dir_;
  // Must stay below dir_: members are initialised in order of declaration, and this path is built
  // from the directory.
  std::string path_ = dir_ / "data.bin";
};

// Flag 1 asks for reading, 2 for writing, 4 insists that the file exists and 8 keeps its contents.
// A write open without 8 empties the file, as flags 3 do, while flags 15 (1 + 2 + 4 + 8) leave
// "old" in place.
TEST_F(ZOMBinaryFileTest, OpenModesCreateKeepOrEmptyTheFile) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool fileExists;
    ZOMStatus expected;
    const char* contentsAfter;  // null: no file afterwards
    // Bit 1 is set even after a refused open, 2 means open, 8 readable and 16 writable. Bit 4
    // comes with a successful open. Flags 3 thus give 1 + 2 + 4 + 8 + 16 = 31.
    uint32_t state;
  };
  const Case cases[] = {
      {"read of a missing file", 1, false, 0xC0190002, nullptr, 1},
      {"read, must exist, no lock on a missing file", 101, false, 0xC0190002, nullptr, 1},
      {"write creates a missing file", 2, false, 0, "", 1 | 2 | 4 | 16},
      {"write must-exist refuses a missing file", 2 | 4, false, 0xC0190002, nullptr, 1},
      {"read keeps the file", 1, true, 0, "old", 1 | 2 | 4 | 8},
      {"write empties the file", 2, true, 0, "", 1 | 2 | 4 | 16},
      {"read-write empties the file", 3, true, 0, "", 1 | 2 | 4 | 8 | 16},
      {"write with update keeps the file", 2 | 8, true, 0, "old", 1 | 2 | 4 | 16},
      {"flags 15 keep the file", 15, true, 0, "old", 1 | 2 | 4 | 8 | 16},
      {"flags 111 keep the file", 111, true, 0, "old", 1 | 2 | 4 | 8 | 16},
      {"flags 15 refuse a missing file", 15, false, 0xC0190002, nullptr, 1},
      {"write with update creates a missing file", 2 | 8, false, 0, "", 1 | 2 | 4 | 16},
      {"flags without read or write", 4 | 8, true, kInvalid, "old", 1},
  };
  for (const Case& c : cases) {
    // Removes what the previous case left, so that fileExists alone decides the starting point.
    // The call fails harmlessly when there is no file.
    unlink(path_.c_str());
    if (c.fileExists) zomtest::writeFile(path_, "old");
    File file;
    EXPECT_EQ(file.open(path_, c.flags), c.expected) << c.name;
    EXPECT_EQ(ZOMBinaryFile_GetState(file.get()), c.state) << c.name;
    // The result is not checked because the refused opens in the table leave nothing to close.
    ZOMBinaryFile_Close(file.get());
    if (c.contentsAfter == nullptr) {
      EXPECT_FALSE(zomtest::pathExists(path_)) << c.name;
    } else {
      EXPECT_EQ(zomtest::readFile(path_), c.contentsAfter) << c.name;
    }
  }
}

// When several arguments are wrong, the first check decides the code: the object, then the flags,
// then the path. The first call breaks all three rules and reports the null object. With flags 0
// and a null path the flags win, and the path's own code appears once the flags are 1.
TEST_F(ZOMBinaryFileTest, OpenChecksItsArgumentsInOrder) {
  File file;
  EXPECT_EQ(ZOMBinaryFile_Open(nullptr, nullptr, 0), 0xC019001Fu);
  EXPECT_EQ(ZOMBinaryFile_Open(file.get(), nullptr, 0), kInvalid);
  EXPECT_EQ(ZOMBinaryFile_Open(file.get(), nullptr, 1), 0xC019000Fu);
  ASSERT_EQ(file.open(path_, 2), ZOM_SUCCESS);
  EXPECT_EQ(file.open(path_, 1), 0xC019001Cu);
  // Emptied here so that the two entries counted below come from the second Close and from
  // GetSize, not from the refused opens above.
  context_.errors().clear();
  EXPECT_EQ(ZOMBinaryFile_Close(file.get()), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryFile_GetState(file.get()), 1u | 4u | 16u) << "close clears only the open bit";
  EXPECT_EQ(ZOMBinaryFile_Close(file.get()), kNotOpenWarning);
  // Starts at a value that GetSize must overwrite: a failing call still sets its output to 0.
  uint64_t size = 99;
  EXPECT_EQ(ZOMBinaryFile_GetSize(file.get(), &size), kNotOpen);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(context_.errors().entries().size(), 2u);
  EXPECT_EQ(context_.errors().entries()[0].sourceFile, kBinaryFileSource);
  EXPECT_EQ(file.open(path_, 1), ZOM_SUCCESS) << "a closed object opens again";
}

// Both opens are in one process and still conflict, so the lock has to belong to the open file and
// not to the process.
TEST_F(ZOMBinaryFileTest, SecondLockedOpenFailsWithoutTouchingTheFile) {
  zomtest::writeFile(path_, "held");
  File first;
  ASSERT_EQ(first.open(path_, 1), ZOM_SUCCESS);
  struct Case {
    uint32_t flags;
    ZOMStatus expected;
  };
  // Flags 1, 2 and 3 ask for an exclusive lock and 0x21 (32 + 1) for a shared one, and the first
  // open blocks them. Adding 64 skips locking: 97 is 64 + 32 + 1 and 101 adds must-exist. The last
  // case needs its 8, since a successful write open without it would empty the file and fail the
  // "held" check.
  const Case cases[] = {{1, kSystemCall},     {2, kSystemCall},  {3, kSystemCall},
                        {0x21, kSystemCall},  {97, ZOM_SUCCESS}, {101, ZOM_SUCCESS},
                        {98 | 8, ZOM_SUCCESS}};
  for (const Case& c : cases) {
    context_.errors().clear();
    File second;
    EXPECT_EQ(second.open(path_, c.flags), c.expected) << "flags " << c.flags;
    if (c.expected == kSystemCall) {
      ASSERT_EQ(context_.errors().onlyCode(), kSystemCall);
      // The recorded extra value is the system's errno. EWOULDBLOCK shows that a taken lock is
      // refused at once instead of being waited for.
      EXPECT_EQ(context_.errors().entries()[0].extra, static_cast<uint32_t>(EWOULDBLOCK));
      EXPECT_EQ(ZOMBinaryFile_GetState(second.get()), 1u);
    }
    // Guards the order inside Open: the lock has to be won before the file is emptied. Truncating
    // first would destroy the data of the holder even though the open is refused.
    EXPECT_EQ(zomtest::readFile(path_), "held") << "a refused write open emptied the file";
  }
  char buffer[4];
  uint64_t count = 0;
  EXPECT_EQ(ZOMBinaryFile_Read(first.get(), buffer, 4, &count), ZOM_SUCCESS)
      << "the first open stays usable";
  ASSERT_EQ(ZOMBinaryFile_Close(first.get()), ZOM_SUCCESS);
  File third;
  EXPECT_EQ(third.open(path_, 1), ZOM_SUCCESS) << "the lock goes with the close";
}

// The three objects live until the end of the test, so two shared locks are held when the plain
// read open, which wants an exclusive one, is refused.
TEST_F(ZOMBinaryFileTest, SharedLocksKeepOnlyExclusiveOnesOut) {
  zomtest::writeFile(path_, "x");
  File first;
  File second;
  File third;
  ASSERT_EQ(first.open(path_, 0x21), ZOM_SUCCESS);
  EXPECT_EQ(second.open(path_, 0x21), ZOM_SUCCESS);
  EXPECT_EQ(third.open(path_, 1), kSystemCall);
}

TEST_F(ZOMBinaryFileTest, ShortReadsReportWhatWasReadWithoutRecording) {
  zomtest::writeFile(path_, pattern(16));
  File file;
  ASSERT_EQ(file.open(path_, 1), ZOM_SUCCESS);
  // Six bytes before the end of 16 is position 10, so a request for 10 bytes can deliver 6, those
  // at positions 10 to 15.
  ASSERT_EQ(ZOMBinaryFile_Seek(file.get(), kZOMSeekEnd, -6), ZOM_SUCCESS);
  char buffer[10] = {};
  uint64_t count = 0;
  EXPECT_EQ(ZOMBinaryFile_Read(file.get(), buffer, 10, &count), kEndOfFile);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(std::string(buffer, 6), pattern(16).substr(10));
  // A length of 0 is an error for Read, unlike WriteU16Array, which accepts an empty array and
  // reports 0 written.
  EXPECT_EQ(ZOMBinaryFile_Read(file.get(), buffer, 0, &count), kInvalid);
  EXPECT_TRUE(context_.errors().entries().empty()) << "end of file and length 0 go unrecorded";

  // Five bytes remain and three 16-bit values need six. The count is 5 / 2 = 2, and the odd byte
  // is not reported.
  ASSERT_EQ(ZOMBinaryFile_Seek(file.get(), kZOMSeekEnd, -5), ZOM_SUCCESS);
  uint16_t values[3] = {};
  EXPECT_EQ(ZOMBinaryFile_ReadU16Array(file.get(), values, 3, &count), kEndOfFile);
  EXPECT_EQ(count, 2u) << "whole values only";
  uint32_t wide[2] = {};
  ASSERT_EQ(ZOMBinaryFile_Seek(file.get(), kZOMSeekBegin, 0), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryFile_ReadU32Array(file.get(), wide, 2, &count), ZOM_SUCCESS);
  EXPECT_EQ(count, 2u);
}

// Access is fixed by the open flags: writing to a reader and reading from a writer give the same
// code. A null buffer and a null count pointer share another code, and a closed object reports
// kNotOpen.
TEST_F(ZOMBinaryFileTest, TransfersNeedTheirAccess) {
  zomtest::writeFile(path_, "abc");
  File reader;
  File writer;
  ASSERT_EQ(reader.open(path_, 97), ZOM_SUCCESS);
  ASSERT_EQ(writer.open(dir_ / "out.bin", 2), ZOM_SUCCESS);
  char byte = 'x';
  uint64_t count = 0;
  EXPECT_EQ(ZOMBinaryFile_Write(reader.get(), &byte, 1, &count), 0xC019001Bu);
  EXPECT_EQ(ZOMBinaryFile_Read(writer.get(), &byte, 1, &count), 0xC019001Bu);
  EXPECT_EQ(ZOMBinaryFile_Read(reader.get(), nullptr, 1, &count), 0xC019000Fu);
  EXPECT_EQ(ZOMBinaryFile_Write(writer.get(), &byte, 1, nullptr), 0xC019000Fu);
  File closed;
  EXPECT_EQ(ZOMBinaryFile_Read(closed.get(), &byte, 1, &count), kNotOpen);
  EXPECT_EQ(ZOMBinaryFile_Write(closed.get(), &byte, 1, &count), kNotOpen);
}

TEST_F(ZOMBinaryFileTest, SwappedArraysLeaveTheCallersArrayAlone) {
  File file;
  ASSERT_EQ(file.open(path_, 3 | kZOMBinaryFileSwap), ZOM_SUCCESS);
  // 300 values make 1200 bytes, more than two of the 512-byte chunks in which swapped data is
  // written, so the joins between chunks are covered. Values that count upwards would show a chunk
  // that was repeated or misplaced.
  std::vector<uint32_t> values(300);
  for (uint32_t i = 0; i < values.size(); ++i) values[i] = 0x01020300u + i;
  const std::vector<uint32_t> original = values;
  uint64_t written = 0;
  ASSERT_EQ(ZOMBinaryFile_WriteU32Array(file.get(), values.data(), values.size(), &written),
            ZOM_SUCCESS);
  EXPECT_EQ(written, 300u);
  // The swapping has to happen in a separate buffer, because the caller's array must hold the same
  // values after the write.
  EXPECT_EQ(values, original);
  const uint16_t shorts[2] = {0x1234, 0xABCD};
  ASSERT_EQ(ZOMBinaryFile_WriteU16Array(file.get(), shorts, 2, &written), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryFile_WriteU16Array(file.get(), shorts, 0, &written), ZOM_SUCCESS);
  EXPECT_EQ(written, 0u);
  ASSERT_EQ(ZOMBinaryFile_Close(file.get()), ZOM_SUCCESS);

  const std::string bytes = zomtest::readFile(path_);
  ASSERT_EQ(bytes.size(), 1204u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x02\x03\x00", 4)) << "big-endian on disk";
  // The last value has index 299, or 0x12B, and 0x01020300 + 0x12B is 0x0102042B. The explicit
  // length of 4 in these strings matters where a byte is zero, as in the first value.
  EXPECT_EQ(bytes.substr(1196, 4), std::string("\x01\x02\x04\x2B", 4));
  EXPECT_EQ(bytes.substr(1200), std::string("\x12\x34\xAB\xCD", 4));

  ASSERT_EQ(file.open(path_, 1 | kZOMBinaryFileSwap), ZOM_SUCCESS);
  std::vector<uint32_t> back(300);
  uint64_t count = 0;
  ASSERT_EQ(ZOMBinaryFile_ReadU32Array(file.get(), back.data(), back.size(), &count), ZOM_SUCCESS);
  EXPECT_EQ(back, original) << "reads swap in the destination";
  uint16_t shortsBack[2] = {};
  // Swapping can be changed while the file is open and applies from the next transfer. The bytes
  // 12 34 now read as 0x3412 on a little-endian host.
  ASSERT_EQ(ZOMBinaryFile_SetSwap(file.get(), 0), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryFile_ReadU16Array(file.get(), shortsBack, 2, &count), ZOM_SUCCESS);
  EXPECT_EQ(shortsBack[0], 0x3412u);
}

TEST_F(ZOMBinaryFileTest, SwappedWriteCountsWholeValuesOfAShortWrite) {
  File file;
  ASSERT_EQ(file.open(path_, 2 | kZOMBinaryFileSwap), ZOM_SUCCESS);
  // The write itself has to run into the size limit. Data held back in a buffer would fail at a
  // later flush, when the count has already been returned.
  ASSERT_EQ(ZOMBinaryFile_SetBuffer(file.get(), nullptr, 0, 0), ZOM_SUCCESS);
  std::vector<uint32_t> values(300, 0x11223344u);
  uint64_t written = 0;
  ZOMStatus status = 0;
  {
    // The first 512-byte chunk fits, the second is cut at byte 600 (22 whole values).
    zomtest::FileSizeLimit limit(600);
    // The limit covers this call alone. The status is kept and checked after the scope ends, so
    // that the test's own output is not subject to it.
    status = ZOMBinaryFile_WriteU32Array(file.get(), values.data(), values.size(), &written);
  }
  EXPECT_EQ(status, 0xC019001Au);
  // The first chunk holds 512 / 4 = 128 values. Of the second, 600 - 512 = 88 bytes fit, which is
  // 22 values, for a total of 150.
  EXPECT_EQ(written, 128u + 22u);
}

TEST_F(ZOMBinaryFileTest, SeekStaysInsideTheFile) {
  zomtest::writeFile(path_, pattern(10));
  File file;
  ASSERT_EQ(file.open(path_, 1), ZOM_SUCCESS);
  struct Case {
    uint32_t origin;
    int64_t offset;
    ZOMStatus expected;
    uint64_t position;  // afterwards, starting from 4
  };
  // Positions 0 to 10 are valid, the end included. From 4, an offset of -4 reaches 0 and -5 is
  // refused. Origin 3 is unknown, and the two extreme offsets check that the range test does not
  // overflow: 10 + INT64_MAX has no 64-bit signed result.
  const Case cases[] = {
      {kZOMSeekEnd, 0, ZOM_SUCCESS, 10},       {kZOMSeekEnd, 1, kInvalid, 4},
      {kZOMSeekBegin, -1, kInvalid, 4},        {kZOMSeekBegin, 10, ZOM_SUCCESS, 10},
      {kZOMSeekBegin, 11, kInvalid, 4},        {kZOMSeekCurrent, -4, ZOM_SUCCESS, 0},
      {kZOMSeekCurrent, -5, kInvalid, 4},      {kZOMSeekCurrent, 6, ZOM_SUCCESS, 10},
      {kZOMSeekEnd, -10, ZOM_SUCCESS, 0},      {3, 0, kInvalid, 4},
      {kZOMSeekBegin, INT64_MIN, kInvalid, 4}, {kZOMSeekEnd, INT64_MAX, kInvalid, 4},
  };
  for (const Case& c : cases) {
    // Each case starts again from 4, so an unchanged 4 afterwards proves that a refused seek did
    // not move the position.
    ASSERT_EQ(ZOMBinaryFile_Seek(file.get(), kZOMSeekBegin, 4), ZOM_SUCCESS);
    EXPECT_EQ(ZOMBinaryFile_Seek(file.get(), c.origin, c.offset), c.expected)
        << c.origin << " " << c.offset;
    uint64_t position = 0;
    uint64_t remaining = 0;
    ASSERT_EQ(ZOMBinaryFile_GetPosition(file.get(), &position, &remaining), ZOM_SUCCESS);
    EXPECT_EQ(position, c.position) << c.origin << " " << c.offset;
    EXPECT_EQ(remaining, 10 - c.position);
  }
  File closed;
  EXPECT_EQ(ZOMBinaryFile_Seek(closed.get(), kZOMSeekBegin, 0), kNotOpenWarning);
  EXPECT_EQ(ZOMBinaryFile_GetPosition(closed.get(), nullptr, nullptr), kNotOpenWarning);
  EXPECT_EQ(ZOMBinaryFile_Flush(closed.get()), kNotOpenWarning);
}

TEST_F(ZOMBinaryFileTest, ByteOrderSetsTheSwapFlag) {
  File file;
  // Orders 1 and 3 turn swapping on, 0 and 2 turn it off. Order 2 follows 1, so the flag must be
  // cleared as well as set. The object is never opened: the setting does not depend on a file.
  const std::pair<uint32_t, uint32_t> orders[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  for (const auto& [order, swap] : orders) {
    ASSERT_EQ(ZOMBinaryFile_SetByteOrder(file.get(), order), ZOM_SUCCESS);
    uint32_t flag = 99;
    ASSERT_EQ(ZOMBinaryFile_GetSwap(file.get(), &flag), ZOM_SUCCESS);
    EXPECT_EQ(flag, swap) << "order " << order;
  }
  EXPECT_EQ(ZOMBinaryFile_SetByteOrder(file.get(), 4), kInvalid);
  EXPECT_TRUE(context_.errors().entries().empty());
}

TEST_F(ZOMBinaryFileTest, WriteThenReadAfterFlush) {
  File file;
  ASSERT_EQ(file.open(path_, 3), ZOM_SUCCESS);
  uint64_t count = 0;
  ASSERT_EQ(ZOMBinaryFile_Write(file.get(), "abcdef", 6, &count), ZOM_SUCCESS);
  // Flushing before the size is asked for and before the switch to reading moves the six bytes out
  // of the write buffer.
  ASSERT_EQ(ZOMBinaryFile_Flush(file.get()), ZOM_SUCCESS);
  uint64_t size = 0;
  ASSERT_EQ(ZOMBinaryFile_GetSize(file.get(), &size), ZOM_SUCCESS);
  EXPECT_EQ(size, 6u);
  ASSERT_EQ(ZOMBinaryFile_Seek(file.get(), kZOMSeekBegin, 2), ZOM_SUCCESS);
  char buffer[4] = {};
  ASSERT_EQ(ZOMBinaryFile_Read(file.get(), buffer, 4, &count), ZOM_SUCCESS);
  EXPECT_EQ(std::string(buffer, 4), "cdef");
}

TEST_F(ZOMBinaryFileTest, CopyToGoesInStepsOf8KiB) {
  const std::string contents = pattern(20000);
  zomtest::writeFile(path_, contents);
  File file;
  ASSERT_EQ(file.open(path_, 1), ZOM_SUCCESS);
  zomtest::WriteRecorder destination;
  uint64_t copied = 0;
  ASSERT_EQ(ZOMBinaryFile_CopyTo(file.get(), &destination.header, 20000, &copied), ZOM_SUCCESS);
  EXPECT_EQ(copied, 20000u);
  // 20000 bytes are two full steps of 8192 and a last one of 20000 - 16384 = 3616.
  EXPECT_EQ(destination.writes, (std::vector<uint64_t>{8192, 8192, 3616}));
  EXPECT_EQ(destination.data, contents);

  // Copying starts at the current position, with 1000 bytes left. Asking for 5000 succeeds with a
  // smaller count, where Read would return kEndOfFile.
  ASSERT_EQ(ZOMBinaryFile_Seek(file.get(), kZOMSeekBegin, 19000), ZOM_SUCCESS);
  zomtest::WriteRecorder rest;
  ASSERT_EQ(ZOMBinaryFile_CopyTo(file.get(), &rest.header, 5000, &copied), ZOM_SUCCESS);
  EXPECT_EQ(copied, 1000u) << "a count past the end copies what there is";
  EXPECT_EQ(rest.data, contents.substr(19000));
  uint64_t position = 0;
  ASSERT_EQ(ZOMBinaryFile_GetPosition(file.get(), &position, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(position, 20000u);

  EXPECT_EQ(ZOMBinaryFile_CopyTo(file.get(), nullptr, 1, &copied), 0xC019001Fu);
}

TEST_F(ZOMBinaryFileTest, CopyToAnotherBinaryFileThroughTheStream) {
  const std::string contents = pattern(9000);
  zomtest::writeFile(path_, contents);
  File source;
  File target;
  ASSERT_EQ(source.open(path_, 1), ZOM_SUCCESS);
  ASSERT_EQ(target.open(dir_ / "copy.bin", 2), ZOM_SUCCESS);
  uint64_t copied = 0;
  // UINT64_MAX serves as "up to the end". With 9000 bytes the copy takes more than one 8 KiB step.
  ASSERT_EQ(ZOMBinaryStream_CopyTo(source.stream(), target.stream(), UINT64_MAX, &copied),
            ZOM_SUCCESS);
  EXPECT_EQ(copied, 9000u);
  // The target has to be closed before its contents are compared, since the tail of the copy may
  // still be buffered.
  ASSERT_EQ(ZOMBinaryFile_Close(target.get()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(dir_ / "copy.bin"), contents);
}

// Carries data both ways: the callback appends to lengths and moreFlags, and the test sets
// writeBack and result beforehand to choose its replies. The vectors keep growing if one log
// serves several runs.
struct RangeLog {
  std::vector<uint64_t> lengths;
  std::vector<uint32_t> moreFlags;
  uint32_t writeBack = 1;
  ZOMStatus result = ZOM_SUCCESS;
};

// Changes the block in place and expects lower case letters; an 'A' would turn into '!'. The
// write-back reply is set even when a failing result is returned, so the two can be combined.
ZOMStatus upperCaseBlock(uint8_t* data, uint64_t length, uint32_t more, void* context,
                         uint32_t* writeBack) {
  auto* log = static_cast<RangeLog*>(context);
  log->lengths.push_back(length);
  log->moreFlags.push_back(more);
  for (uint64_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(data[i] - 'a' + 'A');
  *writeBack = log->writeBack;
  return log->result;
}

TEST_F(ZOMBinaryFileTest, ProcessRangeWritesBlocksBackInPlace) {
  zomtest::writeFile(path_, pattern(100));
  File file;
  ASSERT_EQ(file.open(path_, 15), ZOM_SUCCESS);
  RangeLog log;
  // 50 bytes in blocks of 16 give three full blocks and one of 2. The more flag falls to 0 with
  // the last, and the bytes at 10 to 59 change while their neighbours stay.
  ASSERT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 10, 50, 16, upperCaseBlock, &log), ZOM_SUCCESS);
  EXPECT_EQ(log.lengths, (std::vector<uint64_t>{16, 16, 16, 2}));
  EXPECT_EQ(log.moreFlags, (std::vector<uint32_t>{1, 1, 1, 0}));
  ASSERT_EQ(ZOMBinaryFile_Close(file.get()), ZOM_SUCCESS);
  std::string expected = pattern(100);
  for (size_t i = 10; i < 60; ++i) expected[i] = static_cast<char>(expected[i] - 'a' + 'A');
  EXPECT_EQ(zomtest::readFile(path_), expected);
}

TEST_F(ZOMBinaryFileTest, ProcessRangeEndsAtTheEndOfTheFile) {
  // The file ends exactly at a block boundary: the empty read that follows must neither reach
  // the callback nor write anything back.
  zomtest::writeFile(path_, pattern(32));
  File file;
  ASSERT_EQ(file.open(path_, 15), ZOM_SUCCESS);
  RangeLog log;
  ASSERT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 0, 64, 16, upperCaseBlock, &log), ZOM_SUCCESS);
  EXPECT_EQ(log.lengths, (std::vector<uint64_t>{16, 16}));
  // Half of the 64 bytes asked for are still outstanding after the second block, so its more flag
  // is 1 although nothing follows. A callback cannot rely on seeing a final 0.
  EXPECT_EQ(log.moreFlags, (std::vector<uint32_t>{1, 1}));
  ASSERT_EQ(ZOMBinaryFile_Close(file.get()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path_), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF");
}

TEST_F(ZOMBinaryFileTest, ProcessRangeStopsAtACallbackFailure) {
  zomtest::writeFile(path_, pattern(64));
  File file;
  ASSERT_EQ(file.open(path_, 15), ZOM_SUCCESS);
  RangeLog log;
  log.result = 0xC0AA0001;
  // The callback's own status comes back unchanged and ends the loop after one of four possible
  // blocks.
  EXPECT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 0, 64, 16, upperCaseBlock, &log), 0xC0AA0001u);
  EXPECT_EQ(log.lengths.size(), 1u);
  EXPECT_EQ(context_.errors().onlyCode(), 0xC0AA0001u);
  ASSERT_EQ(ZOMBinaryFile_Close(file.get()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path_).substr(0, 16), "ABCDEFGHIJKLMNOP")
      << "the failing block is still written back as asked";
}

TEST_F(ZOMBinaryFileTest, ProcessRangeChecksAndAllocatesOneBuffer) {
  zomtest::writeFile(path_, pattern(64));
  zomtest::CountingAllocator allocator;
  File file(allocator.get());
  RangeLog log;
  EXPECT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 0, 8, 4, upperCaseBlock, &log), kNotOpen);
  ASSERT_EQ(file.open(path_, 1), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 0, 8, 4, nullptr, &log), 0xC019000Fu);
  EXPECT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 0, 0, 4, upperCaseBlock, &log), ZOM_SUCCESS);
  const uint64_t before = allocator.allocations;
  // The file is open for reading alone, so the callback must not ask for its blocks to be written
  // back.
  log.writeBack = 0;
  ASSERT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 0, 64, 8, upperCaseBlock, &log), ZOM_SUCCESS);
  // Eight blocks of 8 bytes share one buffer, which is released before the call returns.
  EXPECT_EQ(allocator.allocations - before, 1u);
  EXPECT_EQ(allocator.live(), 1u) << "only the file object stays allocated";
  // The next allocation is refused, which makes the block buffer the one that fails.
  allocator.refuseAfter(0);
  EXPECT_EQ(ZOMBinaryFile_ProcessRange(file.get(), 0, 64, 8, upperCaseBlock, &log), 0xC019000Au);
}

TEST_F(ZOMBinaryFileTest, BlockRecordsAreChecked) {
  zomtest::writeFile(path_, pattern(10));
  File file;
  ASSERT_EQ(file.open(path_, 1), ZOM_SUCCESS);
  uint8_t buffer[8];
  struct Case {
    const char* name;
    ZOMStreamBlock block;
    ZOMStatus expected;
    uint64_t length;
  };
  // A read takes the smallest of buffer size, remaining count and block size: 8, 20 and 6 give 6.
  // The file has 10 bytes, so 8 bytes from offset 7 yield 3 and kEndOfFile, while offset 11 is
  // refused outright.
  const Case cases[] = {
      {"nothing remaining", {buffer, 8, 0, 0, 8, nullptr, 0}, kInvalid, 0},
      {"no buffer", {nullptr, 8, 0, 4, 8, nullptr, 0}, 0xC0190011, 0},
      {"no block size", {buffer, 8, 0, 4, 0, nullptr, 0}, 0xC0190011, 0},
      {"smallest of the three", {buffer, 8, 0, 20, 6, nullptr, 0}, ZOM_SUCCESS, 6},
      {"cut by the buffer", {buffer, 3, 2, 20, 6, nullptr, 0}, ZOM_SUCCESS, 3},
      {"cut by the end", {buffer, 8, 7, 20, 8, nullptr, 0}, kEndOfFile, 3},
      {"offset past the end", {buffer, 8, 11, 20, 8, nullptr, 0}, kInvalid, 0},
  };
  // Taken by value because ReadBlock fills in the block's data pointer and length, and the table
  // is const.
  for (Case c : cases) {
    EXPECT_EQ(ZOMBinaryFile_ReadBlock(file.get(), &c.block), c.expected) << c.name;
    EXPECT_EQ(c.block.blockLength, c.length) << c.name;
    if (c.expected == ZOM_SUCCESS) {
      EXPECT_EQ(c.block.blockData, c.block.buffer) << c.name;
    }
  }
  // A length of 5 in a buffer of 4 is refused when writing is requested. With 0 as the last
  // argument the call succeeds without writing, even though the record is bad and the file is open
  // for reading.
  ZOMStreamBlock tooLong{buffer, 4, 0, 4, 4, buffer, 5};
  EXPECT_EQ(ZOMBinaryFile_WriteBlock(file.get(), &tooLong, 1), 0xC0190011u);
  EXPECT_EQ(ZOMBinaryFile_WriteBlock(file.get(), &tooLong, 0), ZOM_SUCCESS);
}

TEST_F(ZOMBinaryFileTest, EveryStreamSlotReachesTheFile) {
  File file;
  ASSERT_EQ(file.open(path_, 3), ZOM_SUCCESS);
  ZOMBinaryStream* stream = file.stream();
  // The stream has to sit at the very start of the file object, so that one address serves as
  // both.
  ASSERT_EQ(static_cast<void*>(stream), static_cast<void*>(file.get()));
  EXPECT_EQ(stream->self, file.get());
  uint64_t count = 0;
  ASSERT_EQ(ZOMBinaryStream_Write(stream, "ab", 2, &count), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_WriteBytes(stream, "cd", 2, &count), ZOM_SUCCESS);
  // Set after four plain bytes are written and before the two arrays, so it affects the values
  // alone. The total is 2 + 2 + 2 + 4 = 10 bytes.
  ASSERT_EQ(ZOMBinaryStream_SetByteOrder(stream, kZOMByteOrderBigEndian), ZOM_SUCCESS);
  uint32_t swap = 0;
  ASSERT_EQ(ZOMBinaryStream_GetSwap(stream, &swap), ZOM_SUCCESS);
  EXPECT_EQ(swap, 1u);
  const uint16_t u16 = 0x0102;
  const uint32_t u32 = 0x03040506;
  ASSERT_EQ(ZOMBinaryStream_WriteU16Array(stream, &u16, 1, &count), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_WriteU32Array(stream, &u32, 1, &count), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_Flush(stream), ZOM_SUCCESS);
  uint64_t size = 0;
  ASSERT_EQ(ZOMBinaryStream_GetSize(stream, &size), ZOM_SUCCESS);
  EXPECT_EQ(size, 10u);
  ASSERT_EQ(ZOMBinaryStream_Seek(stream, kZOMSeekBegin, 0), ZOM_SUCCESS);
  char bytes[2];
  ASSERT_EQ(ZOMBinaryStream_Read(stream, bytes, 2, &count), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_ReadBytes(stream, bytes, 2, &count), ZOM_SUCCESS);
  EXPECT_EQ(std::string(bytes, 2), "cd");
  uint16_t u16Back = 0;
  uint32_t u32Back = 0;
  ASSERT_EQ(ZOMBinaryStream_ReadU16Array(stream, &u16Back, 1, &count), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_ReadU32Array(stream, &u32Back, 1, &count), ZOM_SUCCESS);
  EXPECT_EQ(u16Back, u16);
  EXPECT_EQ(u32Back, u32);
  uint64_t position = 0;
  uint64_t remaining = 9;
  ASSERT_EQ(ZOMBinaryStream_GetPosition(stream, &position, &remaining), ZOM_SUCCESS);
  EXPECT_EQ(position, 10u);
  EXPECT_EQ(remaining, 0u);
  ASSERT_EQ(ZOMBinaryStream_SetSwap(stream, 0), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryStream_GetState(stream), 1u | 2u | 4u | 8u | 16u);
  uint8_t buffer[4];
  ZOMStreamBlock block{buffer, 4, 0, 4, 4, nullptr, 0};
  // Blocks use the offset in their record: this reads "abcd" from 0 although the position stands
  // at the end. The changed first letter then goes back to the same place.
  ASSERT_EQ(ZOMBinaryStream_ReadBlock(stream, &block), ZOM_SUCCESS);
  buffer[0] = 'A';
  ASSERT_EQ(ZOMBinaryStream_WriteBlock(stream, &block, 1), ZOM_SUCCESS);
  RangeLog log;
  // Keeps the callback's changes out of the file, which must still read "Abcd" in the copy below.
  log.writeBack = 0;
  ASSERT_EQ(ZOMBinaryStream_ProcessRange(stream, 0, 4, 4, upperCaseBlock, &log), ZOM_SUCCESS);
  EXPECT_EQ(log.lengths, (std::vector<uint64_t>{4}));
  zomtest::WriteRecorder destination;
  ASSERT_EQ(ZOMBinaryStream_Seek(stream, kZOMSeekBegin, 0), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_CopyTo(stream, &destination.header, 4, &count), ZOM_SUCCESS);
  EXPECT_EQ(destination.data, "Abcd");

  // Releasing clears the caller's pointer, while the File wrapper still owns the object and
  // destroys it at the end of the test.
  ZOMBinaryFile_ReleaseStream(&stream);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(ZOMBinaryFile_AsStream(nullptr), nullptr);
}

TEST_F(ZOMBinaryFileTest, ObjectsComeFromAndGoBackToTheirAllocator) {
  zomtest::CountingAllocator allocator;
  ZOMBinaryFile* file = nullptr;
  EXPECT_EQ(ZOMBinaryFile_CreateAndOpen(&file, allocator.get(), path_.c_str(), 1), 0xC0190002u);
  ASSERT_NE(file, nullptr) << "a failed open leaves the object to the caller";
  EXPECT_EQ(ZOMBinaryFile_GetState(file), 1u);
  // The object left by the failed open is still usable: opening it again for writing creates the
  // file that was missing.
  ASSERT_EQ(ZOMBinaryFile_Open(file, path_.c_str(), 2), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryFile_Destroy(&file), ZOM_SUCCESS) << "an open file is closed first";
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(allocator.live(), 0u);
  // A pointer to a null object and a null pointer argument are told apart by their codes.
  EXPECT_EQ(ZOMBinaryFile_Destroy(&file), 0xC019001Fu);
  EXPECT_EQ(ZOMBinaryFile_Destroy(nullptr), 0xC019000Fu);
  EXPECT_EQ(ZOMBinaryFile_Create(nullptr, nullptr), 0xC019000Fu);
  allocator.refuseAfter(0);
  EXPECT_EQ(ZOMBinaryFile_Create(&file, allocator.get()), 0xC019000Au);
  EXPECT_EQ(file, nullptr);
}

TEST_F(ZOMBinaryFileTest, SetBufferNeedsAnOpenFileAndRoom) {
  File file;
  char buffer[16];
  EXPECT_EQ(ZOMBinaryFile_SetBuffer(file.get(), buffer, sizeof buffer, 0), kNotOpen);
  ASSERT_EQ(file.open(path_, 2), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryFile_SetBuffer(file.get(), buffer, 3, 0), kInvalid);
  // A null buffer with a size is accepted, and another call may replace it before the first
  // transfer. Three bytes were too few for the call above.
  EXPECT_EQ(ZOMBinaryFile_SetBuffer(file.get(), nullptr, 100, 64), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryFile_SetBuffer(file.get(), buffer, sizeof buffer, 0), ZOM_SUCCESS);
  uint64_t count = 0;
  ASSERT_EQ(ZOMBinaryFile_Write(file.get(), "xyz", 3, &count), ZOM_SUCCESS);
  // Closing here brings the data to disk while the array still exists. It is declared after the
  // file object and would otherwise go out of scope first.
  ASSERT_EQ(ZOMBinaryFile_Close(file.get()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path_), "xyz");
}

TEST_F(ZOMBinaryFileTest, SwapCopyMayWorkInPlace) {
  uint16_t shorts[2] = {0x0102, 0x0304};
  // Source and destination are the same array, so each value must be read whole before it is
  // overwritten. 0x0304 becomes 0x0403.
  ZOMBinaryFile_SwapCopy16(shorts, shorts, 2);
  EXPECT_EQ(shorts[1], 0x0403);
  const uint32_t wide[1] = {0x01020304};
  uint32_t out[1] = {};
  ZOMBinaryFile_SwapCopy32(out, wide, 1);
  EXPECT_EQ(out[0], 0x04030201u);
}

}  // namespace
