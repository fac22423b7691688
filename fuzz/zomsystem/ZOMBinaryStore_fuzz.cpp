// The binary store on arbitrary bytes, and on stores written by arbitrary writer scripts.
//
// Byte 0 even: the rest is a file to read. Its header is read with payload verification; its
// records are walked, verified and searched, nested ones too. Nothing may crash or read out of
// bounds, every walk must end, and a failed search must leave the stream where it began.
//
// Byte 0 odd: the rest is a script for BinaryStoreWriter (records, nested records, raw and typed
// data, byte order and checksum kinds). The finished store must read back: its header and
// payload verify, and its top-level records come back in order, each verifying.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "zomsystem/zombinarystore.h"
#include "zomsystem/zombinarystorewriter.h"
#include "zomsystem/zommemoryfile.h"

namespace {

constexpr int kMaxNesting = 4;

// A read-only memory file over a copy of the bytes.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : bytes_(data, data + size) {
    bytes_.push_back(0);  // room for a capacity above 0 when there is no data
    CHECK(ZOMMemoryFile_Create(&file_, nullptr) == ZOM_SUCCESS);
    CHECK(ZOMMemoryFile_OpenOnBuffer(file_, kZOMMemoryFileRead, bytes_.data(), size,
                                     bytes_.size()) == ZOM_SUCCESS);
  }
  ~Input() { ZOMMemoryFile_Destroy(&file_); }
  ZOMBinaryStream* stream() { return ZOMMemoryFile_AsStream(file_); }
  uint64_t position() const { return file_->position; }
  uint64_t size() const { return file_->size; }

 private:
  std::vector<uint8_t> bytes_;
  ZOMMemoryFile* file_ = nullptr;
};

// Walks the records from the current position up to the end of enclosing (or of the stream).
void walk(Input& input, const ZOMBinaryStoreRecord* enclosing, int depth) {
  const uint64_t limit =
      enclosing != nullptr ? ZOMBinaryStore_AlignEnd(enclosing->dataPosition, enclosing->dataLength)
                           : input.size();
  for (int steps = 0;; ++steps) {
    CHECK(steps <= static_cast<int>(input.size() / kZOMRecordHeaderSize) + 1);
    if (input.position() + kZOMRecordHeaderSize > limit) return;
    ZOMBinaryStoreRecord record{};
    if (ZOMBinaryStore_ReadRecordHeader(input.stream(), &record) != ZOM_SUCCESS) return;
    ZOMBinaryStore_VerifyRecord(input.stream(), &record, 1);
    if (depth < kMaxNesting && record.dataLength >= kZOMRecordHeaderSize)
      walk(input, &record, depth + 1);
    if (ZOMBinaryStore_EndRecord(input.stream(), &record) != ZOM_SUCCESS) return;
    CHECK(input.position() >= record.dataPosition);
  }
}

void readArbitrary(const uint8_t* data, size_t size) {
  Input input(data, size);
  ZOMBinaryStoreHeader header{};
  uint64_t start = 0;
  if (ZOMBinaryStore_ReadHeader(input.stream(), &header, 1) == ZOM_SUCCESS) {
    start = input.position();
    CHECK(start >= kZOMFileHeaderSize && start <= input.size());
    CHECK(ZOMFileHeader_Verify(&header) == ZOM_SUCCESS);
  }
  CHECK(ZOMBinaryStream_Seek(input.stream(), kZOMSeekBegin, static_cast<int64_t>(start)) ==
        ZOM_SUCCESS);
  walk(input, nullptr, 0);

  // Searches for ids found in the input.
  for (size_t i = 0; i + 4 <= size && i < 64; i += 4) {
    CHECK(ZOMBinaryStream_Seek(input.stream(), kZOMSeekBegin, static_cast<int64_t>(start)) ==
          ZOM_SUCCESS);
    ZOMBinaryStoreRecord wanted{};
    std::memcpy(&wanted.id, data + i, 4);
    if (ZOMBinaryStore_FindRecord(input.stream(), &wanted, nullptr) == ZOM_SUCCESS) {
      CHECK(input.position() == wanted.dataPosition);
    } else {
      CHECK(input.position() == start);
    }
  }
}

// Runs a writer script: each byte an operation, some followed by their arguments.
void writeAndReadBack(const uint8_t* script, size_t size) {
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? script[at++] : 0; };
  BinaryStoreWriter writer;
  CHECK(writer.begin(next() % 2 == 0 ? kZOMByteOrderLittleEndian : kZOMByteOrderBigEndian) ==
        ZOM_SUCCESS);
  std::vector<uint32_t> topLevel;
  int depth = 0;
  while (at < size) {
    const uint8_t operation = next();
    switch (operation % 5) {
      case 0: {  // a record, at most kMaxNesting deep
        if (depth == kMaxNesting) break;
        const uint32_t id = next();
        const uint32_t kind = next() % 3;
        const uint8_t info0 = next();
        const uint8_t info1 = next();
        CHECK(writer.beginRecord(id, kind, info0, info1) == ZOM_SUCCESS);
        if (depth++ == 0) topLevel.push_back(id);
        break;
      }
      case 1:
        if (depth > 0) {
          CHECK(writer.endRecord() == ZOM_SUCCESS);
          --depth;
        }
        break;
      case 2: {  // raw bytes, only inside a record so that the top level stays records
        const size_t length = next() % 9;
        if (depth > 0 && at + length <= size && length > 0) {
          CHECK(writer.write(script + at, length) == ZOM_SUCCESS);
        }
        at += length;
        break;
      }
      case 3:
        if (depth > 0) {
          const uint16_t value = static_cast<uint16_t>(operation << 8 | next());
          CHECK(writer.writeU16(&value, 1) == ZOM_SUCCESS);
        }
        break;
      default:
        if (depth > 0) {
          const uint32_t value = 0x01000000u * operation + next();
          CHECK(writer.writeU32(&value, 1) == ZOM_SUCCESS);
        }
        break;
    }
  }
  for (; depth > 0; --depth) CHECK(writer.endRecord() == ZOM_SUCCESS);
  const uint8_t kinds = next();
  CHECK(writer.finish(kinds % 3, kinds / 3 % 3) == ZOM_SUCCESS);

  Input input(writer.data(), writer.size());
  ZOMBinaryStoreHeader header{};
  CHECK(ZOMBinaryStore_ReadHeader(input.stream(), &header, 1) == ZOM_SUCCESS);
  for (uint32_t id : topLevel) {
    ZOMBinaryStoreRecord record{};
    CHECK(ZOMBinaryStore_ReadRecordHeader(input.stream(), &record) == ZOM_SUCCESS);
    CHECK(record.id == id);
    CHECK(ZOMBinaryStore_VerifyRecord(input.stream(), &record, 1) == ZOM_SUCCESS);
    CHECK(ZOMBinaryStore_EndRecord(input.stream(), &record) == ZOM_SUCCESS);
  }
  CHECK(input.position() == input.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    readArbitrary(data + 1, size - 1);
  } else {
    writeAndReadBack(data + 1, size - 1);
  }
  return 0;
}
