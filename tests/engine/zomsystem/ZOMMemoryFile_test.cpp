/*
 * Drives the in-memory file through its own calls and the binary-stream calls, and compares status
 * codes, counts, positions and buffers with exact values. A small owner class creates one memory
 * file and destroys it at the end of the scope, so a test only has to open it: on an owned buffer
 * that can grow, or on a caller's fixed one. Bytes then go in and out through the stream, while
 * size, capacity, position and buffer are read straight from the object's fields. The fixture's
 * context records reported errors, so a test that checks them clears the list just before the
 * calls in question.
 */
#include "zomsystem/zommemoryfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/ZOMFileTesting.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"
#include "zomsystem/zombinaryfile.h"

namespace zommemoryfiletest {
namespace {

constexpr ZOMStatus kEndOfData = 0xC01A0020;
constexpr ZOMStatus kInvalid = 0xC01A0005;
constexpr ZOMStatus kBadPosition = 0xC01A0004;
constexpr ZOMStatus kNotOpen = 0xC01A0023;
// Differs from kNotOpen in bit 30 alone, so the tests compare whole status values; a check on the
// low half could not tell the two apart.
constexpr ZOMStatus kNotOpenWarning = 0x801A0023;
constexpr uint32_t kReadWrite = kZOMMemoryFileRead | kZOMMemoryFileWrite;
// Serves as both first capacity and granularity in openPaged, so capacities there are expected in
// multiples of 4096.
constexpr uint64_t kPage = 4096;

// Owns a memory file object for one test.
class MemoryFile {
 public:
  // ASSERT macros return from the enclosing function and cannot be used in a constructor, hence
  // EXPECT: a failed create is reported, but the test body still runs.
  explicit MemoryFile(ZOMAllocator* allocator = nullptr) {
    EXPECT_EQ(ZOMMemoryFile_Create(&file_, allocator), ZOM_SUCCESS);
  }
  // Also runs when a failed ASSERT leaves the test early, so a test needs no cleanup of its own
  // and may leave the file open. The null check covers a create that delivered no object.
  ~MemoryFile() {
    if (file_ != nullptr) ZOMMemoryFile_Destroy(&file_);
  }
  // Two copies would hold the same pointer and destroy the object twice.
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ZOMMemoryFile* get() { return file_; }
  // Gives tests the raw fields, to read and also to set, as the seek test does with position.
  ZOMMemoryFile* operator->() { return file_; }
  ZOMBinaryStream* stream() { return ZOMMemoryFile_AsStream(file_); }
  // Owned, growing page by page, as the text files open it.
  ZOMStatus openPaged(uint32_t flags = kReadWrite) {
    return ZOMMemoryFile_Open(file_, flags, nullptr, 0, kPage, kPage);
  }
  // The count is handed out whatever the status is, because a write that runs out of room returns
  // a failure and still stores some bytes. It starts at 0, so a call that sets nothing reads as
  // nothing written.
  ZOMStatus write(const std::string& bytes, uint64_t* written = nullptr) {
    uint64_t count = 0;
    const ZOMStatus status = ZOMBinaryStream_Write(stream(), bytes.data(), bytes.size(), &count);
    if (written != nullptr) *written = count;
    return status;
  }
  // Copies size bytes from the start of the buffer, whatever the position and capacity are. The
  // explicit length keeps zero bytes inside the data, which a plain C string conversion would cut
  // off.
  std::string contents() {
    return std::string(reinterpret_cast<const char*>(file_->buffer), file_->size);
  }

 private:
  ZOMMemoryFile* file_ = nullptr;
};

using zomtest::pattern;

// gtest builds a new fixture object for each test, so errors recorded in one test do not show up
// in the next one's list.
class ZOMMemoryFileTest : public ::testing::Test {
 protected:
  zomtest::RecordingContext context_;
  zomtest::TempDir dir_;
};

TEST_F(ZOMMemoryFileTest, OwnedBufferGrowsToWhatIsNeededRoundedToTheGranularity) {
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  uint64_t capacity = 0;
  EXPECT_EQ(ZOMMemoryFile_GetCapacity(file.get(), &capacity), ZOM_SUCCESS);
  EXPECT_EQ(capacity, kPage);
  // 5000 bytes need two pages, 2 * 4096 = 8192.
  ASSERT_EQ(file.write(pattern(5000)), ZOM_SUCCESS);
  EXPECT_EQ(file->capacity, 8192u);
  uint64_t size = 0;
  EXPECT_EQ(ZOMBinaryStream_GetSize(file.stream(), &size), ZOM_SUCCESS);
  EXPECT_EQ(size, 5000u);

  // Small pieces up to 10,000 bytes: one more page, never a doubling.
  std::vector<uint64_t> capacities;
  // The 32nd piece takes the size past two pages, 5000 + 3200 = 8200, and the final 10,000 bytes
  // still fit three, 12288. A capacity is noted only when it changes, so the list holds the
  // starting value and then one entry for each growth.
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(file.write(pattern(100)), ZOM_SUCCESS);
    if (capacities.empty() || capacities.back() != file->capacity) {
      capacities.push_back(file->capacity);
    }
  }
  EXPECT_EQ(capacities, (std::vector<uint64_t>{8192, 12288}));
  // The growth to a third page must carry the old bytes along: the first small piece still begins
  // right behind the 5000 bytes.
  EXPECT_EQ(file.contents().substr(5000, 100), pattern(100));

  // A granularity of 0 grows to the exact need; a capacity equal to the granularity stays.
  MemoryFile exact;
  ASSERT_EQ(ZOMMemoryFile_Open(exact.get(), kReadWrite, nullptr, 0, 10, 0), ZOM_SUCCESS);
  ASSERT_EQ(exact.write(pattern(13)), ZOM_SUCCESS);
  EXPECT_EQ(exact->capacity, 13u);
  MemoryFile rounded;
  // Rounding applies at opening too, before any write: 100 is no multiple of 64 and becomes 2 * 64
  // = 128.
  ASSERT_EQ(ZOMMemoryFile_Open(rounded.get(), kReadWrite, nullptr, 0, 100, 64), ZOM_SUCCESS);
  EXPECT_EQ(rounded->capacity, 128u);
}

TEST_F(ZOMMemoryFileTest, OpenChecksItsArguments) {
  struct Case {
    const char* name;
    uint32_t flags;
    uint64_t length;
    uint64_t capacity;
    uint64_t granularity;
    ZOMStatus expected;
  };
  const Case cases[] = {
      {"no capacity and no granularity", kReadWrite, 0, 0, 0, kInvalid},
      {"length above the capacity", kReadWrite, 10, 5, 0, kInvalid},
      {"neither read nor write", kZOMMemoryFileCreate | kZOMMemoryFileSwap, 0, 16, 0, kInvalid},
      {"read only", kZOMMemoryFileRead, 0, 16, 0, ZOM_SUCCESS},
      {"no capacity yet, a granularity", kZOMMemoryFileWrite, 0, 0, 64, ZOM_SUCCESS},
      {"length within the capacity", kReadWrite, 16, 16, 0, ZOM_SUCCESS},
  };
  for (const Case& c : cases) {
    // Each case needs its own object, since a successful open makes the next open on the same
    // object fail.
    MemoryFile file;
    EXPECT_EQ(ZOMMemoryFile_Open(file.get(), c.flags, nullptr, c.length, c.capacity, c.granularity),
              c.expected)
        << c.name;
    if (c.expected == ZOM_SUCCESS) {
      EXPECT_EQ(file->size, c.length) << c.name;
      EXPECT_EQ(file.contents(), std::string(c.length, '\0')) << "data from the start is zeroed";
      // These arguments would do for a closed file, so the refusal can only come from the file
      // being open already.
      EXPECT_EQ(ZOMMemoryFile_Open(file.get(), c.flags, nullptr, 0, 8, 0), 0xC01A001Cu) << c.name;
    }
  }
  // A null file object and a null place for the result have different codes, 0xC01A001F and
  // 0xC01A000F.
  EXPECT_EQ(ZOMMemoryFile_Open(nullptr, kReadWrite, nullptr, 0, 8, 0), 0xC01A001Fu);
  EXPECT_EQ(ZOMMemoryFile_Create(nullptr, nullptr), 0xC01A000Fu);

  MemoryFile onBuffer;
  char bytes[4];
  // Four refusals in turn: no buffer, capacity 0, length 5 above capacity 4, and no access flag.
  // They share one object, so each must leave it closed or the valid open at the end would fail.
  // That one has length equal to capacity, the largest length allowed.
  EXPECT_EQ(ZOMMemoryFile_OpenOnBuffer(onBuffer.get(), kReadWrite, nullptr, 0, 4), kInvalid);
  EXPECT_EQ(ZOMMemoryFile_OpenOnBuffer(onBuffer.get(), kReadWrite, bytes, 0, 0), kInvalid);
  EXPECT_EQ(ZOMMemoryFile_OpenOnBuffer(onBuffer.get(), kReadWrite, bytes, 5, 4), kInvalid);
  EXPECT_EQ(ZOMMemoryFile_OpenOnBuffer(onBuffer.get(), 0, bytes, 0, 4), kInvalid);
  EXPECT_EQ(ZOMMemoryFile_OpenOnBuffer(onBuffer.get(), kReadWrite, bytes, 4, 4), ZOM_SUCCESS);
  EXPECT_EQ(onBuffer->kind, static_cast<uint32_t>(kZOMMemoryFileCallerBuffer));

  MemoryFile shared;
  // The shared open is expected to be refused here, and the refusal must leave the object in its
  // closed state.
  EXPECT_EQ(ZOMMemoryFile_OpenShared(shared.get(), kReadWrite, "region", 0, 64), 0xC01D0006u);
  EXPECT_EQ(shared->kind, static_cast<uint32_t>(kZOMMemoryFileClosed));
}

TEST_F(ZOMMemoryFileTest, CallersBufferTakesWhatFitsAndNeverGrows) {
  char bytes[16] = {};
  MemoryFile file;
  ASSERT_EQ(ZOMMemoryFile_OpenOnBuffer(file.get(), kReadWrite, bytes, 0, sizeof bytes),
            ZOM_SUCCESS);
  uint64_t written = 99;
  context_.errors().clear();
  // Only 16 of the 20 bytes fit. They are stored and counted, and the status tells of the
  // shortfall, so a caller has to look at both.
  EXPECT_EQ(file.write(pattern(20), &written), kEndOfData);
  EXPECT_EQ(written, 16u);
  EXPECT_EQ(std::string(bytes, 16), pattern(16));
  EXPECT_EQ(file->buffer, reinterpret_cast<uint8_t*>(bytes));
  // A short write does put its end-of-data code on the error list, unlike the short reads of the
  // next test, which leave the list empty.
  EXPECT_EQ(context_.errors().onlyCode(), kEndOfData) << "the refused growth is no error";

  // With the buffer full the status is the same as for a partial write; only the count of 0 tells
  // them apart.
  EXPECT_EQ(file.write("abc", &written), kEndOfData);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(ZOMMemoryFile_Reserve(file.get(), 64), 0x801A0007u);
  EXPECT_EQ(file->capacity, 16u);
  ASSERT_EQ(ZOMMemoryFile_Close(file.get()), ZOM_SUCCESS);
  EXPECT_EQ(std::string(bytes, 16), pattern(16)) << "the caller's buffer is never freed or changed";
}

TEST_F(ZOMMemoryFileTest, ElementReadsAtTheEndDeliverWhatIsThere) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  MemoryFile file;
  uint8_t copy[sizeof data];
  std::memcpy(copy, data, sizeof data);
  ASSERT_EQ(ZOMMemoryFile_OpenOnBuffer(file.get(), kZOMMemoryFileRead, copy, 10, 10), ZOM_SUCCESS);
  context_.errors().clear();
  uint32_t values[4] = {};
  uint64_t read = 0;
  // Counts are in elements, not bytes. Ten bytes hold two whole 32-bit values, so 2 of the 4
  // arrive and the position stops at 8: the two bytes left over are not consumed and stay
  // readable.
  EXPECT_EQ(ZOMBinaryStream_ReadU32Array(file.stream(), values, 4, &read), kEndOfData);
  EXPECT_EQ(read, 2u);
  EXPECT_EQ(values[0], 0x04030201u);
  EXPECT_EQ(values[1], 0x08070605u);
  uint64_t position = 0;
  uint64_t remaining = 0;
  EXPECT_EQ(ZOMBinaryStream_GetPosition(file.stream(), &position, &remaining), ZOM_SUCCESS);
  EXPECT_EQ(position, 8u);
  EXPECT_EQ(remaining, 2u);
  uint16_t last[2] = {};
  // The two bytes left, 9 and 10, make one 16-bit value with the low byte first, 0x0A09. After
  // that the position is 10 and the next read delivers nothing.
  EXPECT_EQ(ZOMBinaryStream_ReadU16Array(file.stream(), last, 2, &read), kEndOfData);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(last[0], 0x0A09u);
  EXPECT_EQ(ZOMBinaryStream_Read(file.stream(), copy, 1, &read), kEndOfData);
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(context_.errors().entries().empty()) << "the end of the data goes unrecorded";

  // A length of 0 is an invalid argument, not an empty success. These refusals come after the
  // check of the error list, so whatever they record cannot upset it. The write fails because the
  // file was opened for reading only.
  EXPECT_EQ(ZOMBinaryStream_Read(file.stream(), copy, 0, &read), kInvalid);
  EXPECT_EQ(ZOMBinaryStream_Read(file.stream(), nullptr, 1, &read), 0xC01A000Fu);
  EXPECT_EQ(ZOMBinaryStream_Write(file.stream(), copy, 1, &read), 0xC01A001Bu);
}

TEST_F(ZOMMemoryFileTest, SwapFlagReversesEveryValueUntilTheByteOrderChanges) {
  uint8_t bytes[8] = {0x12, 0x34, 0x56, 0x78, 0, 0, 0, 0};
  MemoryFile file;
  // A binary-file flag word: 8 there means update, here it sets the swap flag.
  ASSERT_EQ(ZOMMemoryFile_OpenOnBuffer(file.get(), 11, bytes, 4, sizeof bytes), ZOM_SUCCESS);
  uint16_t values[2] = {};
  uint64_t count = 0;
  // The length of 4 given at opening makes exactly two 16-bit values readable. Bytes 12 34 would
  // read as 0x3412 on a little-endian machine; the swap turns them into 0x1234.
  ASSERT_EQ(ZOMBinaryStream_ReadU16Array(file.stream(), values, 2, &count), ZOM_SUCCESS);
  EXPECT_EQ(values[0], 0x1234u);
  EXPECT_EQ(values[1], 0x5678u);
  const uint32_t word = 0xA1B2C3D4;
  // The reads left the position at 4, the end of the data, so the word goes into bytes 4 to 7
  // within the capacity of 8. Swapped, its high byte A1 comes first; unswapped, D4 would.
  ASSERT_EQ(ZOMBinaryStream_WriteU32Array(file.stream(), &word, 1, &count), ZOM_SUCCESS);
  EXPECT_EQ(bytes[4], 0xA1);
  EXPECT_EQ(bytes[7], 0xD4);

  // Setting little-endian turns the swap off, and the same two bytes now read as 0x3412.
  ASSERT_EQ(ZOMBinaryStream_SetByteOrder(file.stream(), kZOMByteOrderLittleEndian), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_Seek(file.stream(), kZOMSeekBegin, 0), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_ReadU16Array(file.stream(), values, 1, &count), ZOM_SUCCESS);
  EXPECT_EQ(values[0], 0x3412u);
  EXPECT_EQ(ZOMBinaryStream_SetByteOrder(file.stream(), 4), kInvalid);
  // Starts at 9 so that the 0 must have been stored by the call. It also shows that the refused
  // byte order 4 changed nothing.
  uint32_t swap = 9;
  EXPECT_EQ(ZOMBinaryStream_GetSwap(file.stream(), &swap), ZOM_SUCCESS);
  EXPECT_EQ(swap, 0u);
}

TEST_F(ZOMMemoryFileTest, SeekStaysWithinTheData) {
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write(pattern(10)), ZOM_SUCCESS);
  struct Case {
    uint32_t origin;
    int64_t offset;
    ZOMStatus expected;
    uint64_t position;  // afterwards; starts at 4 each time
  };
  // With 10 bytes of data and the position at 4, targets from 0 to 10 are accepted: 10, just
  // behind the last byte, is valid, while 11 and -1 are not. INT64_MIN has no positive counterpart
  // in int64_t, so a range check that negated the offset would overflow on it. Origin 3 is not a
  // known one.
  const Case cases[] = {
      {kZOMSeekBegin, 0, ZOM_SUCCESS, 0},
      {kZOMSeekBegin, 10, ZOM_SUCCESS, 10},
      {kZOMSeekBegin, 11, kBadPosition, 4},
      {kZOMSeekBegin, -1, kBadPosition, 4},
      {kZOMSeekCurrent, -4, ZOM_SUCCESS, 0},
      {kZOMSeekCurrent, -5, kBadPosition, 4},
      {kZOMSeekCurrent, 6, ZOM_SUCCESS, 10},
      {kZOMSeekEnd, 0, ZOM_SUCCESS, 10},
      {kZOMSeekEnd, 1, kBadPosition, 4},
      {kZOMSeekEnd, -10, ZOM_SUCCESS, 0},
      {kZOMSeekEnd, INT64_MIN, kBadPosition, 4},
      {kZOMSeekBegin, INT64_MAX, kBadPosition, 4},
      {3, 0, kInvalid, 4},
  };
  for (const Case& c : cases) {
    // Set directly and not by a seek, so one failing case cannot shift the start of the next. A
    // refused seek must leave the 4 in place.
    file->position = 4;
    EXPECT_EQ(ZOMBinaryStream_Seek(file.stream(), c.origin, c.offset), c.expected)
        << c.origin << " " << c.offset;
    EXPECT_EQ(file->position, c.position) << c.origin << " " << c.offset;
  }
  ASSERT_EQ(ZOMBinaryStream_Seek(file.stream(), kZOMSeekEnd, 0), ZOM_SUCCESS);
  char byte = 0;
  // Starts at 9 to show that the count is set to 0 even when there is nothing to read.
  uint64_t read = 9;
  EXPECT_EQ(ZOMBinaryStream_Read(file.stream(), &byte, 1, &read), kEndOfData);
  EXPECT_EQ(read, 0u);
}

TEST_F(ZOMMemoryFileTest, SetSizeShrinksOrExtendsWithinTheCapacity) {
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write(pattern(100)), ZOM_SUCCESS);
  // Setting the size never grows the buffer: 4097 is one byte past the capacity of 4096 and is
  // refused, with the old size kept.
  EXPECT_EQ(ZOMMemoryFile_SetSize(file.get(), kPage + 1), 0xC01A0011u);
  EXPECT_EQ(file->size, 100u);
  ASSERT_EQ(ZOMMemoryFile_SetSize(file.get(), 40), ZOM_SUCCESS);
  EXPECT_EQ(file->position, 40u) << "the position follows a size below it";
  // Bytes 40 to 59 held pattern data before the cut to 40. Extending must zero them, or the
  // dropped data would come back into view. The position follows a shrink but not an extension, so
  // it stays at 40.
  ASSERT_EQ(ZOMMemoryFile_SetSize(file.get(), 60), ZOM_SUCCESS);
  EXPECT_EQ(file.contents(), pattern(40) + std::string(20, '\0'));
  EXPECT_EQ(file->position, 40u);

  // An owned file opened without memory gets its first page here.
  MemoryFile empty;
  ASSERT_EQ(ZOMMemoryFile_Open(empty.get(), kReadWrite, nullptr, 0, 0, 64), ZOM_SUCCESS);
  EXPECT_EQ(empty->buffer, nullptr);
  // Without a buffer, a size of 1 gets the same code as a size above the capacity, while 0 is
  // accepted.
  EXPECT_EQ(ZOMMemoryFile_SetSize(empty.get(), 1), 0xC01A0011u);
  EXPECT_EQ(ZOMMemoryFile_SetSize(empty.get(), 0), ZOM_SUCCESS);
}

TEST_F(ZOMMemoryFileTest, CopyToWritesTheRestInOneWrite) {
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write(pattern(100)), ZOM_SUCCESS);
  ASSERT_EQ(ZOMBinaryStream_Seek(file.stream(), kZOMSeekBegin, 60), ZOM_SUCCESS);
  zomtest::WriteRecorder destination;
  uint64_t copied = 0;
  context_.errors().clear();
  // Asks for 100 bytes with 40 left behind position 60. Unlike a short read this is a success, so
  // only the copied count shows that less was moved. The recorder notes the length of each write,
  // and a single entry of 40 proves the data was not split up.
  EXPECT_EQ(ZOMBinaryStream_CopyTo(file.stream(), &destination.header, 100, &copied), ZOM_SUCCESS);
  EXPECT_TRUE(context_.errors().entries().empty()) << "the short range is no failure";
  EXPECT_EQ(copied, 40u);
  EXPECT_EQ(destination.writes, (std::vector<uint64_t>{40}));
  EXPECT_EQ(destination.data, pattern(100).substr(60));
  EXPECT_EQ(file->position, 100u);

  // Into another memory file through the dispatchers.
  MemoryFile other;
  ASSERT_EQ(other.openPaged(), ZOM_SUCCESS);
  // The first copy left the position at 100, the end, so without this seek there would be nothing
  // to copy.
  ASSERT_EQ(ZOMBinaryStream_Seek(file.stream(), kZOMSeekBegin, 0), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryStream_CopyTo(file.stream(), other.stream(), 100, &copied), ZOM_SUCCESS);
  EXPECT_EQ(other.contents(), pattern(100));
  EXPECT_EQ(ZOMBinaryStream_CopyTo(file.stream(), nullptr, 1, &copied), 0xC01A001Fu);
}

TEST_F(ZOMMemoryFileTest, ProcessRangeHandsOutTheFilesOwnMemory) {
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write(pattern(10000)), ZOM_SUCCESS);
  struct Seen {
    std::vector<uint64_t> lengths;
    std::vector<uint32_t> more;
    std::vector<const uint8_t*> data;
  } seen;
  // A lambda without captures converts to a plain function pointer, so it can reach the record
  // only through the context argument.
  auto callback = [](uint8_t* data, uint64_t length, uint32_t moreBlocks, void* context,
                     uint32_t* writeBack) -> ZOMStatus {
    auto* s = static_cast<Seen*>(context);
    s->lengths.push_back(length);
    s->more.push_back(moreBlocks);
    s->data.push_back(data);
    data[0] = '#';  // seen by later reads without any write-back
    *writeBack = 1;
    return ZOM_SUCCESS;
  };
  // 10000 bytes in blocks of 4096 give 4096, 4096 and 1808, and moreBlocks is 0 only for the last
  // one.
  ASSERT_EQ(ZOMBinaryStream_ProcessRange(file.stream(), 0, 10000, 4096, callback, &seen),
            ZOM_SUCCESS);
  EXPECT_EQ(seen.lengths, (std::vector<uint64_t>{4096, 4096, 1808}));
  EXPECT_EQ(seen.more, (std::vector<uint32_t>{1, 1, 0}));
  // The pointers equal the buffer's own addresses, so the callback works on the file's memory and
  // not on a copy.
  EXPECT_EQ(seen.data[0], file->buffer);
  EXPECT_EQ(seen.data[2], file->buffer + 8192);
  // Offset 4096 is the first byte of the second block, where the callback put its mark.
  ASSERT_EQ(ZOMBinaryStream_Seek(file.stream(), kZOMSeekBegin, 4096), ZOM_SUCCESS);
  char byte = 0;
  uint64_t read = 0;
  ASSERT_EQ(ZOMBinaryStream_Read(file.stream(), &byte, 1, &read), ZOM_SUCCESS);
  EXPECT_EQ(byte, '#');

  // The callback's failure ends the range and is its result; length 0 calls nothing.
  auto refuse = [](uint8_t*, uint64_t, uint32_t, void*, uint32_t*) -> ZOMStatus {
    return 0xC0990001;
  };
  EXPECT_EQ(ZOMBinaryStream_ProcessRange(file.stream(), 0, 10000, 4096, refuse, nullptr),
            0xC0990001u);
  // The same refusing callback shows that it was not called: a single call would have made its
  // code the result. A start of 10001, one past the end of the data, fails with a position error
  // before the callback can answer.
  EXPECT_EQ(ZOMBinaryStream_ProcessRange(file.stream(), 0, 0, 4096, refuse, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryStream_ProcessRange(file.stream(), 10001, 5, 4096, refuse, nullptr),
            kBadPosition);
}

TEST_F(ZOMMemoryFileTest, ReservingNothingNeverLeavesAFreedBuffer) {
  // Declared outside the inner block so that it outlives the files using it; its count is checked
  // after they are gone.
  zomtest::CountingAllocator allocator;
  {
    MemoryFile file(allocator.get());
    ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
    // Reallocating to 0 bytes may free the block, which would leave the file with a dangling or
    // null buffer. Reserving 0 must therefore keep the existing page.
    EXPECT_EQ(ZOMMemoryFile_Reserve(file.get(), 0), ZOM_SUCCESS);
    ASSERT_NE(file->buffer, nullptr);
    // Under the address sanitizer a freed buffer would fail here.
    ASSERT_EQ(file.write("still usable"), ZOM_SUCCESS);
    EXPECT_EQ(file.contents(), "still usable");

    // A reservation below the data keeps the data.
    ASSERT_EQ(file.write(pattern(5000)), ZOM_SUCCESS);
    EXPECT_EQ(ZOMMemoryFile_Reserve(file.get(), 100), ZOM_SUCCESS);
    EXPECT_EQ(file->capacity, 8192u);
    EXPECT_EQ(file.contents(), "still usable" + pattern(5000));

    // Loading an empty file asks for nothing and leaves an empty, usable file.
    const std::string empty = dir_ / "empty";
    zomtest::writeFile(empty, "");
    EXPECT_EQ(ZOMMemoryFile_LoadFile(file.get(), empty.c_str()), ZOM_SUCCESS);
    EXPECT_EQ(file->size, 0u);
    ASSERT_EQ(file.write("again"), ZOM_SUCCESS);
    EXPECT_EQ(file.contents(), "again");

    // An owned file without memory loading an empty file holds none and stays usable.
    MemoryFile bare(allocator.get());
    ASSERT_EQ(ZOMMemoryFile_Open(bare.get(), kReadWrite, nullptr, 0, 0, 64), ZOM_SUCCESS);
    EXPECT_EQ(ZOMMemoryFile_LoadFile(bare.get(), empty.c_str()), ZOM_SUCCESS);
    EXPECT_EQ(bare->buffer, nullptr);
    // The first write gets the memory: 1 byte rounds up to the granularity of 64. Starting from no
    // buffer, this is the second growth counted below.
    ASSERT_EQ(bare.write("x"), ZOM_SUCCESS);
    EXPECT_EQ(bare->capacity, 64u);
  }
  EXPECT_EQ(allocator.reallocs, 2u) << "no reallocation to 0 bytes: only the two growths";
}

TEST_F(ZOMMemoryFileTest, RefusedGrowthKeepsTheOldBuffer) {
  zomtest::CountingAllocator allocator;
  MemoryFile file(allocator.get());
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write(pattern(4000)), ZOM_SUCCESS);
  // Swapped in after the open, so the first page is already there and only growing it fails.
  allocator.get()->Realloc = [](ZOMAllocator*, void*, uint64_t) -> void* { return nullptr; };
  uint64_t written = 0;
  // 4000 + 200 bytes would need a second page. With growth refused the write fills the 96 bytes
  // left and reports end of data, just as on a full caller's buffer. Reserve, which has nothing to
  // write, returns the memory failure itself.
  EXPECT_EQ(file.write(pattern(200), &written), kEndOfData);
  EXPECT_EQ(written, 96u) << "what fits the page is written";
  EXPECT_EQ(file.contents(), pattern(4000) + pattern(96));
  EXPECT_EQ(ZOMMemoryFile_Reserve(file.get(), 10000), 0xC01A000Au);
  EXPECT_EQ(file->capacity, kPage);

  MemoryFile refused(allocator.get());
  // Now the first allocation fails, inside the open, which must then leave the object closed and
  // not half opened.
  allocator.refuseAfter(0);
  EXPECT_EQ(refused.openPaged(), 0xC01A000Au);
  EXPECT_EQ(refused->kind, static_cast<uint32_t>(kZOMMemoryFileClosed));
}

TEST_F(ZOMMemoryFileTest, LoadReplacesTheContentsWithTheFile) {
  const std::string path = dir_ / "data";
  zomtest::writeFile(path, pattern(9000));
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write(pattern(20000)), ZOM_SUCCESS);
  // Loading also cuts the memory down: 20000 bytes took five pages, 9000 need three, 12288. The
  // position returns to 0, so reading starts with the loaded data.
  ASSERT_EQ(ZOMMemoryFile_LoadFile(file.get(), path.c_str()), ZOM_SUCCESS);
  EXPECT_EQ(file.contents(), pattern(9000));
  EXPECT_EQ(file->position, 0u);
  EXPECT_EQ(file->capacity, 12288u);

  // The code is in the 0xC019 range, not the memory file's own 0xC01A, and the contents loaded
  // before must survive.
  EXPECT_EQ(ZOMMemoryFile_LoadFile(file.get(), (dir_ / "missing").c_str()), 0xC0190002u);
  EXPECT_EQ(file.contents(), pattern(9000)) << "a file that cannot be opened replaces nothing";

  char bytes[8];
  MemoryFile onBuffer;
  ASSERT_EQ(ZOMMemoryFile_OpenOnBuffer(onBuffer.get(), kReadWrite, bytes, 0, 8), ZOM_SUCCESS);
  // A caller's buffer cannot be resized to the file, so loading gets the same code as Reserve does
  // on such a buffer.
  EXPECT_EQ(ZOMMemoryFile_LoadFile(onBuffer.get(), path.c_str()), 0x801A0007u);
  MemoryFile readOnly;
  ASSERT_EQ(readOnly.openPaged(kZOMMemoryFileRead), ZOM_SUCCESS);
  // Loading changes the contents and so needs the write flag.
  EXPECT_EQ(ZOMMemoryFile_LoadFile(readOnly.get(), path.c_str()), 0xC01A001Bu);
}

TEST_F(ZOMMemoryFileTest, SaveReplacesTheFileOnlyWhenComplete) {
  const std::string path = dir_ / "saved";
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write(pattern(3000)), ZOM_SUCCESS);
  // The position is at the end after the write, yet all 3000 bytes are saved: saving starts at the
  // beginning of the data and not at the position.
  ASSERT_EQ(ZOMMemoryFile_SaveFile(file.get(), path.c_str()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path), pattern(3000));

  // Replacing keeps the old file's permission bits.
  chmod(path.c_str(), 0640);
  // Lands behind the 3000 bytes, which shows that the save did not move the position.
  ASSERT_EQ(file.write("+"), ZOM_SUCCESS);
  ASSERT_EQ(ZOMMemoryFile_SaveFile(file.get(), path.c_str()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path), pattern(3000) + "+");
  struct stat info {};
  stat(path.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // A write that fails part-way (a full disk) leaves the old file whole and no stray file.
  ASSERT_EQ(file.write(pattern(5000)), ZOM_SUCCESS);
  {
    // The memory file now holds 3001 + 5000 = 8001 bytes, well over the limit of 1000. The block
    // keeps the limit to this one save, so the later ones are not affected.
    zomtest::FileSizeLimit limit(1000);
    EXPECT_EQ(ZOMMemoryFile_SaveFile(file.get(), path.c_str()), 0xC019001Au);
  }
  EXPECT_EQ(zomtest::readFile(path), pattern(3000) + "+");
  // Listing the directory would reveal a temporary file left behind by the failed save.
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), std::set<std::string>{"saved"});

  // The last step fails: a directory stands where the file is to go.
  std::filesystem::create_directory(dir_ / "occupied");
  EXPECT_EQ(ZOMMemoryFile_SaveFile(file.get(), (dir_ / "occupied").c_str()), 0xC01A0022u);
  EXPECT_EQ(zomtest::entriesOf(dir_.path()), (std::set<std::string>{"saved", "occupied"}));

  // An empty memory file gives an empty file.
  MemoryFile empty;
  ASSERT_EQ(empty.openPaged(), ZOM_SUCCESS);
  // The target still holds 3001 bytes from before, so an empty result proves that it was replaced
  // and not skipped for want of data.
  ASSERT_EQ(ZOMMemoryFile_SaveFile(empty.get(), path.c_str()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path), "");

  MemoryFile readOnly;
  ASSERT_EQ(readOnly.openPaged(kZOMMemoryFileRead), ZOM_SUCCESS);
  // Saving needs the write flag too, although it only reads the memory.
  EXPECT_EQ(ZOMMemoryFile_SaveFile(readOnly.get(), path.c_str()), 0xC01A001Bu);
}

TEST_F(ZOMMemoryFileTest, SaveRefusesAFileLockedByAnotherHolder) {
  const std::string path = dir_ / "locked";
  zomtest::writeFile(path, "held");
  ZOMBinaryFile* holder = nullptr;
  // Opened for reading only, and that is already enough to make the save refuse.
  ASSERT_EQ(ZOMBinaryFile_CreateAndOpen(&holder, nullptr, path.c_str(), kZOMBinaryFileRead),
            ZOM_SUCCESS);
  MemoryFile file;
  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  ASSERT_EQ(file.write("new"), ZOM_SUCCESS);
  EXPECT_EQ(ZOMMemoryFile_SaveFile(file.get(), path.c_str()), 0xC01A0022u);
  EXPECT_EQ(zomtest::readFile(path), "held");
  ZOMBinaryFile_Destroy(&holder);
  // Destroying the holder frees the file. The refused save left the memory contents alone, so the
  // same call now succeeds with no new write.
  EXPECT_EQ(ZOMMemoryFile_SaveFile(file.get(), path.c_str()), ZOM_SUCCESS);
  EXPECT_EQ(zomtest::readFile(path), "new");
}

TEST_F(ZOMMemoryFileTest, ClosedFileWarnsWhereItLooksAndFailsWhereDataWouldMove) {
  MemoryFile file;
  uint64_t value = 0;
  char byte = 0;
  ZOMStreamBlock block{};
  // Never opened, the object behaves just like a closed one. The calls down to GetCapacity, the
  // plain read among them, give the warning code.
  EXPECT_EQ(ZOMMemoryFile_Close(file.get()), kNotOpenWarning);
  EXPECT_EQ(ZOMBinaryStream_GetSize(file.stream(), &value), kNotOpenWarning);
  EXPECT_EQ(ZOMBinaryStream_GetPosition(file.stream(), &value, nullptr), kNotOpenWarning);
  EXPECT_EQ(ZOMBinaryStream_Seek(file.stream(), kZOMSeekBegin, 0), kNotOpenWarning);
  EXPECT_EQ(ZOMBinaryStream_Flush(file.stream()), kNotOpenWarning);
  EXPECT_EQ(ZOMBinaryStream_Read(file.stream(), &byte, 1, &value), kNotOpenWarning);
  EXPECT_EQ(ZOMMemoryFile_Reserve(file.get(), 1), kNotOpenWarning);
  EXPECT_EQ(ZOMMemoryFile_SetSize(file.get(), 0), kNotOpenWarning);
  EXPECT_EQ(ZOMMemoryFile_GetCapacity(file.get(), &value), kNotOpenWarning);
  // From here the failure code is expected: writing, block access and saving must not pass for a
  // mere warning, since the caller's data would go nowhere.
  EXPECT_EQ(ZOMBinaryStream_Write(file.stream(), &byte, 1, &value), kNotOpen);
  EXPECT_EQ(ZOMBinaryStream_ReadBlock(file.stream(), &block), kNotOpen);
  EXPECT_EQ(ZOMBinaryStream_WriteBlock(file.stream(), &block, 1), kNotOpen);
  EXPECT_EQ(ZOMMemoryFile_SaveFile(file.get(), (dir_ / "x").c_str()), kNotOpen);
  EXPECT_EQ(ZOMBinaryStream_GetState(file.stream()), 0u);

  ASSERT_EQ(file.openPaged(), ZOM_SUCCESS);
  // The state word is 0 while closed; open for reading and writing it has its five lowest bits
  // set, 31 in total.
  EXPECT_EQ(ZOMBinaryStream_GetState(file.stream()), 1u | 2u | 4u | 8u | 16u);
  EXPECT_EQ(ZOMMemoryFile_Close(file.get()), ZOM_SUCCESS);
  // Closing clears the pointer, so no stale address stays in the object before it is opened again.
  EXPECT_EQ(file->buffer, nullptr);
  EXPECT_EQ(ZOMMemoryFile_Open(file.get(), kZOMMemoryFileRead, nullptr, 0, 8, 0), ZOM_SUCCESS)
      << "a closed memory file opens again";
  EXPECT_EQ(ZOMBinaryStream_GetState(nullptr), 0u);
  EXPECT_EQ(ZOMMemoryFile_Destroy(nullptr), 0xC01A000Fu);
}

}  // namespace
}  // namespace zommemoryfiletest
