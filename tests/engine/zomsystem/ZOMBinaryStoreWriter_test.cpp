/*
 * Builds stores with the writer, saves one to disk and reads it back through the file and stream
 * functions, so writer and reader check each other. A store is begun, filled with raw data and
 * nested records, finished and then saved. The second test calls these steps in the wrong order,
 * expects a refusal and then uses the same writer for a new store.
 */
#include "zomsystem/zombinarystorewriter.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"
#include "zomsystem/zombinaryfile.h"

namespace {

// One status covers the calls made in the wrong state; nesting too deep has its own code.
constexpr ZOMStatus kOutOfOrder = 0xC01C0007;

class ZOMBinaryStoreWriterTest : public ::testing::Test {
 protected:
  zomtest::RecordingContext context_;
  zomtest::TempDir dir_;
};

TEST_F(ZOMBinaryStoreWriterTest, WrittenStoreReadsBackFromDisk) {
  const std::string path = dir_ / "data.bin";
  {
    // The writer's scope ends before the reading starts, so what is read can come from the saved
    // file alone.
    BinaryStoreWriter writer;
    ASSERT_EQ(writer.begin(kZOMByteOrderBigEndian), ZOM_SUCCESS);
    ASSERT_EQ(writer.write("raw", 3), ZOM_SUCCESS);
    ASSERT_EQ(writer.beginRecord(1, kZOMChecksumCrc32, 0xAA, 0xBB), ZOM_SUCCESS);
    const uint16_t units[] = {0x0102, 0x0304};
    ASSERT_EQ(writer.writeU16(units, 2), ZOM_SUCCESS);
    // Opened while record 1 is still open, so it lies inside that record, behind its two 16-bit
    // values. The first endRecord below closes this inner one.
    ASSERT_EQ(writer.beginRecord(2, kZOMChecksumFletcher16), ZOM_SUCCESS);
    const uint32_t value = 0x05060708;
    ASSERT_EQ(writer.writeU32(&value, 1), ZOM_SUCCESS);
    ASSERT_EQ(writer.endRecord(), ZOM_SUCCESS);
    ASSERT_EQ(writer.endRecord(), ZOM_SUCCESS);
    EXPECT_EQ(writer.data(), nullptr) << "nothing to hand out before the store is finished";
    ASSERT_EQ(writer.finish(kZOMChecksumCrc32, kZOMChecksumCrc32), ZOM_SUCCESS);
    ASSERT_EQ(writer.save(path.c_str()), ZOM_SUCCESS);
    EXPECT_EQ(zomtest::readFile(path),
              std::string(reinterpret_cast<const char*>(writer.data()), writer.size()));
  }

  ZOMBinaryFile* file = nullptr;
  ASSERT_EQ(ZOMBinaryFile_CreateAndOpen(&file, nullptr, path.c_str(), kZOMBinaryFileRead),
            ZOM_SUCCESS);
  ZOMBinaryStream* stream = ZOMBinaryFile_AsStream(file);
  ZOMBinaryStoreHeader header{};
  // Leaves the stream at the start of the payload, where "raw" was written. It also has to take
  // over the store's byte order, since nothing here sets swapping before the values are read.
  ASSERT_EQ(ZOMBinaryStore_ReadHeader(stream, &header, 1), ZOM_SUCCESS);
  char raw[3];
  uint64_t count = 0;
  ASSERT_EQ(ZOMBinaryStream_Read(stream, raw, 3, &count), ZOM_SUCCESS);
  EXPECT_EQ(std::string(raw, 3), "raw");
  // The writer's data after "raw" is not aligned: records begin where the payload stands.
  ZOMBinaryStoreRecord outer{};
  outer.id = 1;
  ASSERT_EQ(ZOMBinaryStore_FindRecord(stream, &outer, nullptr), ZOM_SUCCESS);
  // Verification has to leave the position at the record's data, because the values are read right
  // after it without a seek.
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(stream, &outer, 1), ZOM_SUCCESS);
  uint8_t info = 0;
  // Index 1 picks the second of the two bytes given to beginRecord, 0xBB after 0xAA.
  ZOMBinaryStore_GetRecordByte(&outer, 1, &info);
  EXPECT_EQ(info, 0xBB);
  uint16_t units[2] = {};
  ASSERT_EQ(ZOMBinaryStream_ReadU16Array(stream, units, 2, &count), ZOM_SUCCESS);
  EXPECT_EQ(units[1], 0x0304);
  ZOMBinaryStoreRecord inner{};
  inner.id = 2;
  // Passing the outer record limits the search to its contents. It continues behind the two values
  // just read, which is where the inner record begins.
  ASSERT_EQ(ZOMBinaryStore_FindRecord(stream, &inner, &outer), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(stream, &inner, 1), ZOM_SUCCESS);
  uint32_t value = 0;
  ASSERT_EQ(ZOMBinaryStream_ReadU32Array(stream, &value, 1, &count), ZOM_SUCCESS);
  EXPECT_EQ(value, 0x05060708u);
  ZOMBinaryFile_Destroy(&file);
}

TEST_F(ZOMBinaryStoreWriterTest, StepsOutOfOrderAreRefused) {
  BinaryStoreWriter writer;
  const uint32_t value = 1;
  EXPECT_EQ(writer.write("x", 1), kOutOfOrder);
  EXPECT_EQ(writer.writeU32(&value, 1), kOutOfOrder);
  EXPECT_EQ(writer.finish(1, 1), kOutOfOrder);
  ASSERT_EQ(writer.begin(kZOMByteOrderLittleEndian), ZOM_SUCCESS);
  EXPECT_EQ(writer.endRecord(), kOutOfOrder);
  EXPECT_EQ(writer.save((dir_ / "early.bin").c_str()), kOutOfOrder);
  // Fills the nesting to its limit, so the next beginRecord is refused. That refusal must not
  // count as an open record: exactly kMaxDepth calls to endRecord bring the writer back to a state
  // it can finish.
  for (int depth = 0; depth < BinaryStoreWriter::kMaxDepth; ++depth) {
    ASSERT_EQ(writer.beginRecord(depth, kZOMChecksumNone), ZOM_SUCCESS);
  }
  EXPECT_EQ(writer.beginRecord(99, kZOMChecksumNone), 0xC01C0003u);
  EXPECT_EQ(writer.finish(1, 1), kOutOfOrder) << "records are still open";
  for (int depth = 0; depth < BinaryStoreWriter::kMaxDepth; ++depth) {
    ASSERT_EQ(writer.endRecord(), ZOM_SUCCESS);
  }
  ASSERT_EQ(writer.finish(kZOMChecksumFletcher16, kZOMChecksumNone), ZOM_SUCCESS);
  EXPECT_EQ(writer.write("x", 1), kOutOfOrder) << "a finished store takes nothing more";
  // The refused save must not have created an empty file on its way out.
  EXPECT_FALSE(zomtest::pathExists(dir_ / "early.bin"));

  // Beginning again starts a new store.
  ASSERT_EQ(writer.begin(kZOMByteOrderLittleEndian), ZOM_SUCCESS);
  ASSERT_EQ(writer.finish(kZOMChecksumCrc32, kZOMChecksumCrc32), ZOM_SUCCESS);
  // An empty store with these checksums takes 32 bytes, so nothing of the earlier records is left.
  EXPECT_EQ(writer.size(), 32u);
}

}  // namespace
