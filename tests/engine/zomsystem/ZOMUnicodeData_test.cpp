// The loader of "ZOMUnicodeData.bin": the file the build generates loads, and damaged files
// (checksum, empty or disordered tables, cut payloads, no memory) are refused without leaving a
// table behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "UnicodeDataFile.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomunicodebinarydata.h"

namespace {

// The path as the loader's error entries record it, compared as text with sourceFile below, so
// moving the loader's source file means changing this string too.
constexpr const char* kLoaderFile = "../../../source/zomsystem/zomunicodebinarydata.c";
constexpr ZOMStatus kNullRecord = 0xC0140005;
constexpr ZOMStatus kNoMemory = 0xC014000A;
constexpr ZOMStatus kMalformedTable = 0xC0140004;
constexpr ZOMStatus kPayloadChecksum = 0xC01C0025;
constexpr ZOMStatus kHeaderChecksum = 0xC00D0026;
constexpr ZOMStatus kEndOfFile = 0xC0190020;
constexpr ZOMStatus kNoFile = 0xC0190002;
constexpr size_t kHeaderSize = 32;

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const std::string& path) {
  const std::string text = zomtest::readFile(path);
  return Bytes(text.begin(), text.end());
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  zomtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// The payload of the generated file, table by table, each with its count.
std::vector<Bytes> generatedTables() {
  // The image starts with the 32-byte header, then the tables follow in id order without gaps.
  // Each is a 16-bit count, low byte first, and then its entries. A table of three units per entry
  // with 5 entries takes 2 + 5 * 3 * 2 = 32 bytes. Reading counts through at() throws on a short
  // file instead of reading past it.
  const Bytes image = readBytes(zomtest::generatedUnicodeDataFile());
  std::vector<Bytes> tables;
  size_t at = kHeaderSize;
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    const size_t count = image.at(at) | (image.at(at + 1) << 8);
    const size_t size = 2 + count * ZOMUnicode_UnitsPerEntry(id) * 2;
    tables.emplace_back(image.begin() + at, image.begin() + at + size);
    at += size;
  }
  // The walk has to end exactly at the end of the file. A wrong entry width would shift later
  // counts and show up here. EXPECT is needed because ASSERT cannot be used in a function that
  // returns a value.
  EXPECT_EQ(at, image.size());
  return tables;
}

Bytes joined(const std::vector<Bytes>& tables) {
  Bytes payload;
  for (const Bytes& table : tables) payload.insert(payload.end(), table.begin(), table.end());
  return payload;
}

// Both fields are checked because lastIndex 0 alone is also what a table with a single entry has.
bool noTables(const ZOMUnicodeData& data) {
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    if (data.tables[id] != nullptr || data.lastIndex[id] != 0) return false;
  }
  return true;
}

// A context whose working directory is a fresh directory that tests put data files into.
class UnicodeDataTest : public ::testing::Test {
 protected:
  UnicodeDataTest() { useDirectory(dir_.path()); }
  // Frees with the default allocator, so a test that loads through its own allocator has to free
  // the record itself before it ends.
  ~UnicodeDataTest() override { ZOMUnicodeData_Free(&data_, nullptr); }

  void useDirectory(const std::string& directory) {
    ZOMStrings_Copy8(context_.get()->workingDirectory, kZOMSystemPathCapacity, directory.c_str());
  }
  void putFile(const Bytes& image) { writeBytes(dir_ / ZOM_UNICODE_DATA_FILE_NAME, image); }
  // Builds a header whose checksums match the given payload, so that a bad payload gets past the
  // checksum tests and reaches the checks on the tables themselves. ASSERT_EQ leaves this helper
  // only; the calling test goes on.
  void putPayload(const Bytes& payload) {
    Bytes image;
    ASSERT_EQ(unicodedata::makeDataFileImage(payload, &image), ZOM_SUCCESS);
    putFile(image);
  }
  ZOMStatus load(ZOMAllocator* allocator = nullptr) {
    return ZOMUnicodeData_Load(&data_, allocator);
  }

  zomtest::TempDir dir_;
  zomtest::ScopedSystemContext context_;
  // Built from context_, which therefore has to be declared first.
  zomtest::RecordingErrorStack errors_{context_.get()};
  ZOMUnicodeData data_{};
};

TEST_F(UnicodeDataTest, GeneratedFileLoadsEveryTable) {
  useDirectory(std::filesystem::path(zomtest::generatedUnicodeDataFile()).parent_path());
  ASSERT_EQ(load(), ZOM_SUCCESS);
  const std::vector<Bytes> tables = generatedTables();
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    SCOPED_TRACE(id);
    const uint32_t units = ZOMUnicode_UnitsPerEntry(id);
    ASSERT_NE(data_.tables[id], nullptr);
    // lastIndex is the index of the last entry, not the count. With lastIndex 4 and two units per
    // entry the table holds 5 * 2 * 2 = 20 bytes, plus 2 for the count.
    EXPECT_EQ((data_.lastIndex[id] + 1) * units * 2 + 2, tables[id].size());
    EXPECT_EQ(data_.tables[id][0], tables[id][2] | (tables[id][3] << 8));
    EXPECT_EQ(ZOMUnicode_IsTableOrdered(id, data_.tables[id], data_.lastIndex[id] + 1), 1);
  }
  EXPECT_TRUE(errors_.entries().empty());
  EXPECT_EQ(ZOMUnicodeData_Free(&data_, nullptr), ZOM_SUCCESS);
  EXPECT_TRUE(noTables(data_));
  // Freeing a record that is already empty succeeds, which the fixture's destructor also relies on
  // after this test.
  EXPECT_EQ(ZOMUnicodeData_Free(&data_, nullptr), ZOM_SUCCESS);
}

TEST_F(UnicodeDataTest, FlippedByteIsRefusedAndLeavesNoTables) {
  const Bytes original = readBytes(zomtest::generatedUnicodeDataFile());
  struct Case {
    size_t offset;
    ZOMStatus status;
  } cases[] = {
      {20, kHeaderChecksum},  // a reserved header word
      {24, kHeaderChecksum},  // the payload checksum itself
      {kHeaderSize, kPayloadChecksum},
      {original.size() / 2, kPayloadChecksum},
      {original.size() - 1, kPayloadChecksum},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Starts from the undamaged file each time, so one flipped bit is the sole difference. Damage
    // to the stored payload checksum is reported as a header error, because the header's own
    // checksum covers that word and is tested first.
    Bytes damaged = original;
    damaged[c.offset] ^= 0x01;
    putFile(damaged);
    EXPECT_EQ(load(), c.status);
    EXPECT_TRUE(noTables(data_));
  }
}

TEST_F(UnicodeDataTest, EmptyOrDisorderedTableIsRefused) {
  const std::vector<Bytes> tables = generatedTables();
  for (uint32_t id = 0; id < kZOMUnicodeTableCount; ++id) {
    SCOPED_TRACE(id);
    std::vector<Bytes> empty = tables;
    empty[id] = {0, 0};
    putPayload(joined(empty));
    EXPECT_EQ(load(), kMalformedTable);
    EXPECT_TRUE(noTables(data_));

    const size_t entryBytes = ZOMUnicode_UnitsPerEntry(id) * 2;
    // A table with one entry cannot be out of order. For pairs, two entries need at least 2 + 2 *
    // 4 = 10 bytes.
    if (tables[id].size() < 2 + 2 * entryBytes) continue;
    std::vector<Bytes> swapped = tables;
    // Exchanges the first two entries and steps over the two count bytes, so the count stays right
    // and order is the one thing broken.
    std::swap_ranges(swapped[id].begin() + 2, swapped[id].begin() + 2 + entryBytes,
                     swapped[id].begin() + 2 + entryBytes);
    putPayload(joined(swapped));
    EXPECT_EQ(load(), kMalformedTable);
    EXPECT_TRUE(noTables(data_));
  }
  ASSERT_FALSE(errors_.entries().empty());
  EXPECT_EQ(errors_.entries().back().code, kMalformedTable);
  EXPECT_EQ(errors_.entries().back().sourceFile, kLoaderFile);
}

TEST_F(UnicodeDataTest, CutPayloadIsRefused) {
  const Bytes payload = joined(generatedTables());
  // Lengths 0 and 1 cut the first count, 2 leaves a count without entries, 7 ends inside a unit,
  // and the last two cut the final table. A cut is reported as end of file, not as a malformed
  // table.
  for (size_t length : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, payload.size() / 2,
                        payload.size() - 2, payload.size() - 1}) {
    SCOPED_TRACE(length);
    putPayload(Bytes(payload.begin(), payload.begin() + length));
    EXPECT_EQ(load(), kEndOfFile);
    EXPECT_TRUE(noTables(data_));
  }
}

TEST_F(UnicodeDataTest, TablesStayLittleEndianBehindABigEndianHeader) {
  const Bytes payload = joined(generatedTables());
  Bytes image;
  ASSERT_EQ(unicodedata::makeDataFileImage(payload, &image, kZOMByteOrderBigEndian), ZOM_SUCCESS);
  ASSERT_EQ(image[0], 0x12);
  putFile(image);
  ASSERT_EQ(load(), ZOM_SUCCESS);
  // The header's byte order has no effect on the payload: units are still read low byte first.
  // Bytes 2 and 3 belong to the first table of the payload, so this holds as long as
  // kZOMUnicodeLowerUpper is table 0.
  EXPECT_EQ(data_.tables[kZOMUnicodeLowerUpper][0], payload[2] | (payload[3] << 8));
}

TEST_F(UnicodeDataTest, RunningOutOfMemoryLeavesNothingBehind) {
  putPayload(joined(generatedTables()));
  zomtest::CountingAllocator counter;
  // A full load first counts the allocations. The loop then lets 0, 1, ... needed - 1 of them
  // through, so each allocation is the failing one once.
  ASSERT_EQ(load(counter.get()), ZOM_SUCCESS);
  const uint64_t needed = counter.allocations;
  ZOMUnicodeData_Free(&data_, counter.get());
  for (uint64_t allowed = 0; allowed < needed; ++allowed) {
    SCOPED_TRACE(allowed);
    zomtest::CountingAllocator allocator;
    allocator.refuseAfter(allowed);
    EXPECT_TRUE(ZOM_STATUS_FAILED(load(allocator.get())));
    EXPECT_TRUE(noTables(data_));
    // Tables that were allocated before the refusal must have been given back, not just dropped
    // from the record.
    EXPECT_EQ(allocator.live(), 0u);
  }
  EXPECT_EQ(errors_.entries().back().code, kNoMemory);
}

TEST_F(UnicodeDataTest, MissingFileOrDirectoryIsPassedOn) {
  // The fixture's directory is new and empty, so the file is missing; an empty directory name
  // gives a different status.
  EXPECT_EQ(load(), kNoFile);
  useDirectory("");
  EXPECT_EQ(load(), 0xC00E000Fu);
  EXPECT_TRUE(noTables(data_));
}

TEST_F(UnicodeDataTest, NullRecordIsRefused) {
  EXPECT_EQ(ZOMUnicodeData_Load(nullptr, nullptr), kNullRecord);
  EXPECT_EQ(ZOMUnicodeData_Free(nullptr, nullptr), kNullRecord);
  // ASSERT, because the next line indexes the entries.
  ASSERT_EQ(errors_.entries().size(), 2u);
  EXPECT_EQ(errors_.entries()[0].sourceFile, kLoaderFile);
}

}  // namespace
