/*
 * Drives the binary store functions over a growable memory file and refuses calls that come out of
 * order. The state is file_, finished_ and depth_: begin makes the file and clears the other two,
 * the write calls append while writing() holds, and the record calls keep a stack of open records
 * in open_. A successful finish ends writing and opens up data, size and save; only another begin
 * makes the writer writable again.
 */
#include "zomsystem/zombinarystorewriter.h"

#include "zomsystem/zomreport.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleBinaryStore, ZOM_SOURCE_FILE("zomsystem/zombinarystore")};

// The store grows in steps of this size while it is written.
constexpr uint64_t kGrowth = 64 * 1024;

}  // namespace

BinaryStoreWriter::~BinaryStoreWriter() {
  if (file_ != nullptr) ZOMMemoryFile_Destroy(&file_);
}

// The caller passes its own __LINE__, so the report points at the method that refused and not at
// this helper.
ZOMStatus BinaryStoreWriter::outOfOrder(int line) const {
  return kReport.fail(kReport.error(kZOMReasonWrongState), line);
}

ZOMStatus BinaryStoreWriter::begin(uint32_t byteOrder) {
  if (file_ != nullptr) ZOMMemoryFile_Destroy(&file_);
  // Cleared before anything can fail, so after a failed begin data() gives null and save()
  // refuses.
  finished_ = false;
  depth_ = 0;
  ZOMStatus status = ZOMMemoryFile_Create(&file_, allocator_);
  if (status != ZOM_SUCCESS) return status;
  status = ZOMMemoryFile_Open(file_, kZOMMemoryFileRead | kZOMMemoryFileWrite, nullptr, 0, kGrowth,
                              kGrowth);
  // The byte order has to be set before the header is written, because the header itself is stored
  // in that order.
  if (status == ZOM_SUCCESS) status = ZOMBinaryStream_SetByteOrder(stream(), byteOrder);
  ZOMBinaryStoreHeader header{};
  if (status == ZOM_SUCCESS) status = ZOMFileHeader_Init(&header);
  if (status == ZOM_SUCCESS) status = ZOMBinaryStore_WriteHeader(stream(), &header);
  if (status != ZOM_SUCCESS) ZOMMemoryFile_Destroy(&file_);
  return status;
}

ZOMStatus BinaryStoreWriter::write(const void* data, uint64_t length) {
  if (!writing()) return outOfOrder(__LINE__);
  uint64_t written = 0;
  return ZOMBinaryStream_Write(stream(), data, length, &written);
}

ZOMStatus BinaryStoreWriter::writeU16(const uint16_t* values, uint64_t count) {
  if (!writing()) return outOfOrder(__LINE__);
  uint64_t written = 0;
  return ZOMBinaryStream_WriteU16Array(stream(), values, count, &written);
}

ZOMStatus BinaryStoreWriter::writeU32(const uint32_t* values, uint64_t count) {
  if (!writing()) return outOfOrder(__LINE__);
  uint64_t written = 0;
  return ZOMBinaryStream_WriteU32Array(stream(), values, count, &written);
}

ZOMStatus BinaryStoreWriter::beginRecord(uint32_t id, uint32_t dataChecksumKind, uint8_t info0,
                                         uint8_t info1) {
  if (!writing()) return outOfOrder(__LINE__);
  // open_ has slots 0 to 15, so the 17th nested record is refused before anything reaches the
  // stream.
  if (depth_ == kMaxDepth) {
    return kReport.fail(kReport.error(kZOMReasonOutOfRange), __LINE__);
  }
  // The kind is stored in a single byte; without this check 0x100 would be cut to 0 by the cast
  // below and name another kind.
  if (dataChecksumKind > 0xFF) {
    return kReport.fail(kReport.error(kZOMReasonInvalidArgument), __LINE__);
  }
  ZOMBinaryStoreRecord record{};
  record.id = id;
  ZOMBinaryStore_SetRecordByte(&record, 0, info0);
  ZOMBinaryStore_SetRecordByte(&record, 1, info1);
  ZOMBinaryStore_SetRecordByte(&record, kZOMRecordByteDataKind,
                               static_cast<uint8_t>(dataChecksumKind));
  const ZOMStatus status = ZOMBinaryStore_WriteRecordHeader(stream(), &record);
  // Pushed only once the header is written, so a failed call leaves the nesting as it was;
  // endRecord hands this copy back to the store.
  if (status == ZOM_SUCCESS) open_[depth_++] = record;
  return status;
}

ZOMStatus BinaryStoreWriter::endRecord() {
  if (!writing() || depth_ == 0) return outOfOrder(__LINE__);
  const ZOMStatus status = ZOMBinaryStore_EndRecord(stream(), &open_[depth_ - 1]);
  // After a failure the record stays open, and finish keeps refusing while depth_ is not 0.
  if (status == ZOM_SUCCESS) --depth_;
  return status;
}

ZOMStatus BinaryStoreWriter::finish(uint32_t headerChecksumKind, uint32_t payloadChecksumKind) {
  if (!writing() || depth_ != 0) return outOfOrder(__LINE__);
  const ZOMStatus status =
      ZOMBinaryStore_Finish(stream(), 0, headerChecksumKind, -1, payloadChecksumKind);
  finished_ = status == ZOM_SUCCESS;
  return status;
}

// The pointer leads into the memory file's own buffer, so it must not be used after the next begin
// or the writer's destruction.
const uint8_t* BinaryStoreWriter::data() const { return finished_ ? file_->buffer : nullptr; }

uint64_t BinaryStoreWriter::size() const { return finished_ ? file_->size : 0; }

ZOMStatus BinaryStoreWriter::save(const char* path) {
  if (!finished_) return outOfOrder(__LINE__);
  return ZOMMemoryFile_SaveFile(file_, path);
}
