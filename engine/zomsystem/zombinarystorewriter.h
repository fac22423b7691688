// BinaryStoreWriter: builds a checksummed binary store (zombinarystore.h) in memory and writes it
// to a file in one safe step; the project's data tools make their files with it, through the same
// store functions the engine reads them with.
//
//   BinaryStoreWriter writer;
//   writer.begin(kZOMByteOrderLittleEndian);
//   writer.write(table, tableBytes);                 // payload bytes as they are
//   writer.beginRecord(7, kZOMChecksumCrc32);         // or tagged records, nested as needed
//   writer.writeU32(values, count);                  //   typed values in the store's byte order
//   writer.endRecord();
//   writer.finish(kZOMChecksumCrc32, kZOMChecksumCrc32);
//   writer.save("ZOMUnicodeData.bin");               // new file beside the old, then renamed
//
// Every call returns the ZOMStatus of the step that failed, 0 on success; a call out of order gives
// 0xC01C0007. Nothing throws. One writer belongs to one thread.
#ifndef ZOMSYSTEM_ZOMBINARYSTOREWRITER_H
#define ZOMSYSTEM_ZOMBINARYSTOREWRITER_H

#include <cstdint>

#include "zomsysmem/zommemory.h"
#include "zomsystem/zombinarystore.h"
#include "zomsystem/zommemoryfile.h"

class BinaryStoreWriter {
 public:
  // Records may be opened inside one another to this depth.
  static constexpr int kMaxDepth = 16;

  explicit BinaryStoreWriter(ZOMAllocator* allocator = nullptr) : allocator_(allocator) {}
  ~BinaryStoreWriter();
  BinaryStoreWriter(const BinaryStoreWriter&) = delete;
  BinaryStoreWriter& operator=(const BinaryStoreWriter&) = delete;

  // Starts a new, empty store (dropping one begun before) with its header at offset 0, in
  // byteOrder (kZOMByteOrder...): the order of the header, the record headers and typed values.
  ZOMStatus begin(uint32_t byteOrder);
  // Payload bytes as they are, and 16-bit or 32-bit values in the store's byte order, at the end
  // of the payload (inside the record opened last, if any).
  ZOMStatus write(const void* data, uint64_t length);
  ZOMStatus writeU16(const uint16_t* values, uint64_t count);
  ZOMStatus writeU32(const uint32_t* values, uint64_t count);
  // Opens a record whose data checksum has the kind given (kZOMChecksum...); info0 and info1 are
  // the info bytes the store leaves to the writer. Deeper than kMaxDepth: 0xC01C0003.
  ZOMStatus beginRecord(uint32_t id, uint32_t dataChecksumKind, uint8_t info0 = 0,
                        uint8_t info1 = 0);
  // Ends the record opened last: its length, padding, checksum and check byte.
  ZOMStatus endRecord();
  // Ends the payload once every record is ended: the header gets its checksum kinds and values.
  ZOMStatus finish(uint32_t headerChecksumKind, uint32_t payloadChecksumKind);
  // The finished store's bytes (null and 0 before finish).
  const uint8_t* data() const;
  uint64_t size() const;
  // Writes the finished store to path; a failure leaves an existing file there as it was.
  ZOMStatus save(const char* path);

 private:
  ZOMStatus outOfOrder(int line) const;
  ZOMBinaryStream* stream() { return ZOMMemoryFile_AsStream(file_); }
  bool writing() const { return file_ != nullptr && !finished_; }

  ZOMAllocator* allocator_;
  ZOMMemoryFile* file_ = nullptr;
  bool finished_ = false;
  int depth_ = 0;
  ZOMBinaryStoreRecord open_[kMaxDepth] = {};
};

#endif  // ZOMSYSTEM_ZOMBINARYSTOREWRITER_H
