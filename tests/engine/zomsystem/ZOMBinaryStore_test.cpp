/*
 * Exercises the binary store calls on in-memory files and checks three things after them: the
 * status, the exact bytes and where the stream stands. A typical test writes a 32-byte header,
 * then payload or records, and calls ZOMBinaryStore_Finish last, because the checksums cover what
 * was written before it. The bytes are then copied into a second, read-only Store, so that reading
 * starts with nothing remembered from writing. Records follow the same pattern on a smaller scale:
 * a 16-byte header, data, then an end call that measures the data from the stream position.
 */
#include "zomsystem/zombinarystore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/ZOMTestContext.h"
#include "zomcode/zomcrc32.h"
#include "zomcode/zomfletcher16.h"
#include "zomsystem/zommemoryfile.h"

namespace {

constexpr ZOMStatus kNotFound = 0xC01C0020;
constexpr ZOMStatus kPayloadChecksum = 0xC01C0025;

// A memory file to write and read stores in.
class Store {
 public:
  Store() {
    EXPECT_EQ(ZOMMemoryFile_Create(&file_, nullptr), ZOM_SUCCESS);
    EXPECT_EQ(
        ZOMMemoryFile_Open(file_, kZOMMemoryFileRead | kZOMMemoryFileWrite, nullptr, 0, 256, 256),
        ZOM_SUCCESS);
  }
  // A read-only copy of bytes, with the swap flag clear as a fresh reader has it.
  explicit Store(const std::string& bytes) : bytes_(bytes) {
    // EXPECT is used here because the ASSERT macros return from the function they stand in, which
    // a constructor does not allow.
    EXPECT_EQ(ZOMMemoryFile_Create(&file_, nullptr), ZOM_SUCCESS);
    // The buffer belongs to bytes_, which outlives file_, since a destructor's body runs before
    // the members are destroyed. The last argument is one more than the size and so stays above
    // zero for an empty string, whose data() still has its terminator there.
    EXPECT_EQ(ZOMMemoryFile_OpenOnBuffer(file_, kZOMMemoryFileRead, bytes_.data(), bytes_.size(),
                                         bytes_.size() + 1),
              ZOM_SUCCESS);
  }
  ~Store() { ZOMMemoryFile_Destroy(&file_); }
  // A copy would hold the same file_ pointer, and both destructors would then destroy it.
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  ZOMBinaryStream* stream() { return ZOMMemoryFile_AsStream(file_); }
  // Takes the whole content whatever the position is. The explicit size keeps zero bytes inside
  // the string.
  std::string bytes() const {
    return std::string(reinterpret_cast<const char*>(file_->buffer), file_->size);
  }
  uint64_t position() const { return file_->position; }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on with
  // the old position.
  void seek(uint64_t to) { ASSERT_EQ(ZOMBinaryStream_Seek(stream(), 0, to), ZOM_SUCCESS); }
  void write(const std::string& data) {
    uint64_t written = 0;
    ASSERT_EQ(ZOMBinaryStream_Write(stream(), data.data(), data.size(), &written), ZOM_SUCCESS);
  }
  void writeHeader() {
    ZOMBinaryStoreHeader header{};
    ASSERT_EQ(ZOMFileHeader_Init(&header), ZOM_SUCCESS);
    ASSERT_EQ(ZOMBinaryStore_WriteHeader(stream(), &header), ZOM_SUCCESS);
  }
  // Writes a record with data and ends it; returns its descriptor.
  ZOMBinaryStoreRecord record(uint32_t id, const std::string& data, uint8_t kind) {
    // The kind has to be set before the header is written, because it is part of the info word.
    // The data length is not passed on: EndRecord finds it from where the stream stands, so
    // nothing may move the stream between the write and the end call.
    ZOMBinaryStoreRecord r{};
    r.id = id;
    ZOMBinaryStore_SetRecordByte(&r, kZOMRecordByteDataKind, kind);
    EXPECT_EQ(ZOMBinaryStore_WriteRecordHeader(stream(), &r), ZOM_SUCCESS);
    // An empty record goes from its header straight to its end, without a write of zero bytes.
    if (!data.empty()) write(data);
    EXPECT_EQ(ZOMBinaryStore_EndRecord(stream(), &r), ZOM_SUCCESS);
    return r;
  }

 private:
  std::string bytes_;
  ZOMMemoryFile* file_ = nullptr;
};

// Reads four bytes as a little-endian number, highest address first: 78 56 34 12 gives 0x12345678.
// The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended into the upper bits.
// The caller must leave four bytes from at onwards.
uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int b = 3; b >= 0; --b) value = value << 8 | static_cast<uint8_t>(bytes[at + b]);
  return value;
}

class ZOMBinaryStoreTest : public ::testing::Test {
 protected:
  // Present during every test of the fixture, so that failing calls have somewhere to record their
  // errors; the FindRecord test reads them back.
  zomtest::RecordingContext context_;
};

TEST_F(ZOMBinaryStoreTest, FinishedStoreVerifiesWithEveryChecksumKind) {
  for (uint32_t headerKind : {0u, 1u, 2u}) {
    for (uint32_t payloadKind : {0u, 1u, 2u}) {
      Store store;
      store.writeHeader();
      store.write("payload of the store");
      // The length -1 takes everything after the header up to the end of the stream.
      ASSERT_EQ(ZOMBinaryStore_Finish(store.stream(), 0, headerKind, -1, payloadKind), ZOM_SUCCESS);
      // 32 header bytes and 20 payload bytes make 52.
      EXPECT_EQ(store.position(), 52u) << "finishing returns to where the writer stood";

      Store reader(store.bytes());
      ZOMBinaryStoreHeader header{};
      ASSERT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &header, 1), ZOM_SUCCESS);
      EXPECT_EQ(reader.position(), 32u) << "at the payload";
      const uint32_t payload = header.words[kZOMFileHeaderWordPayloadChecksum];
      const std::string data = "payload of the store";
      // Kind 0 computes nothing and leaves a fixed value, kind 1 is a CRC-32 and kind 2 a
      // Fletcher-16 of the payload alone.
      const uint32_t expected = payloadKind == 0 ? 0x7A7A7A7Au
                                : payloadKind == 1
                                    ? ZOMCrc32_ComputeDefault(data.data(), data.size())
                                    : ZOMFletcher16_Compute(data.data(), data.size());
      EXPECT_EQ(payload, expected) << headerKind << payloadKind;
      // The word packs the header size into its low byte, the payload kind into the next and the
      // header kind into the third. Header kind 1 with payload kind 2 gives 0x20 + 0x200 + 0x10000
      // = 0x10220.
      EXPECT_EQ(header.words[3], 32u | payloadKind << 8 | headerKind << 16);
    }
  }
}

TEST_F(ZOMBinaryStoreTest, AnEmptyPayloadCarriesTheChecksumOfNothing) {
  Store store;
  store.writeHeader();
  // Finishing directly after the header leaves no payload bytes, and the CRC-32 of no bytes is 0.
  ASSERT_EQ(ZOMBinaryStore_Finish(store.stream(), 0, 1, -1, 1), ZOM_SUCCESS);
  Store reader(store.bytes());
  ZOMBinaryStoreHeader header{};
  ASSERT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &header, 1), ZOM_SUCCESS);
  EXPECT_EQ(header.words[kZOMFileHeaderWordPayloadChecksum], 0u);
}

TEST_F(ZOMBinaryStoreTest, AnyChangedHeaderOrPayloadByteIsRefused) {
  // Kind 0 is left out, since it computes no checksum that could notice a change.
  for (uint32_t kind : {1u, 2u}) {
    Store store;
    store.writeHeader();
    store.write("0123456789");
    ASSERT_EQ(ZOMBinaryStore_Finish(store.stream(), 0, kind, -1, kind), ZOM_SUCCESS);
    const std::string good = store.bytes();
    for (size_t i = 0; i < good.size(); ++i) {
      if (i >= 28 && i < 32) continue;  // the header checksum itself
      std::string bad = good;
      // Flipping the lowest bit is the smallest change a byte can have. With 32 header and 10
      // payload bytes, i runs from 0 to 41.
      bad[i] = static_cast<char>(bad[i] ^ 0x01);
      Store reader(bad);
      ZOMBinaryStoreHeader header{};
      const ZOMStatus status = ZOMBinaryStore_ReadHeader(reader.stream(), &header, 1);
      // Mark and tag, then the header checksum, then the payload checksum find the change.
      ZOMStatus expected = i < 8 ? 0xC00D0008 : i < 32 ? 0xC00D0026 : kPayloadChecksum;
      // Byte 14 holds the header kind. From 2 the flip makes 3, an unknown kind that is refused
      // before any checksum is compared; from 1 it makes 0, and the usual header status still
      // comes back. Byte 13, the payload kind, needs no such exception.
      if (i == 14 && kind == 2) expected = 0xC00D0006;  // the header kind 2 became 3
      EXPECT_EQ(status, expected) << "byte " << i << " kind " << kind;
    }
  }
}

TEST_F(ZOMBinaryStoreTest, BigEndianStoreReadsBackThroughTheSwap) {
  std::string headers[2];
  for (int big = 0; big < 2; ++big) {
    Store store;
    const uint32_t order = big != 0 ? kZOMByteOrderBigEndian : kZOMByteOrderLittleEndian;
    // The order must be chosen before the header is written, because it decides how each word is
    // laid out.
    ASSERT_EQ(ZOMBinaryStream_SetByteOrder(store.stream(), order), ZOM_SUCCESS);
    store.writeHeader();
    ASSERT_EQ(ZOMBinaryStore_Finish(store.stream(), 0, 1, -1, 1), ZOM_SUCCESS);
    headers[big] = store.bytes();
  }
  EXPECT_EQ(headers[1].substr(0, 8), std::string("\x12\x34\x56\x78ZOMF", 8));
  // The literal is split because a hex escape takes in all the hex digits that follow it, and the
  // F of the tag would be read as part of \x12.
  EXPECT_EQ(headers[0].substr(0, 8), std::string("\x78\x56\x34\x12"
                                                 "FMOZ",
                                                 8));
  ZOMBinaryStoreHeader read[2];
  for (int big = 0; big < 2; ++big) {
    Store reader(headers[big]);
    ASSERT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &read[big], 1), ZOM_SUCCESS);
    // 9 is neither of the expected results, so a call that left swap untouched would be noticed.
    uint32_t swap = 9;
    ASSERT_EQ(ZOMBinaryStream_GetSwap(reader.stream(), &swap), ZOM_SUCCESS);
    // The reader starts with its swap flag clear, so a 1 for the big-endian store can only come
    // from ReadHeader, which recognises the order from the bytes.
    EXPECT_EQ(swap, static_cast<uint32_t>(big));
  }
  // All eight words agree, checksum included, so a header's checksum does not depend on the byte
  // order it is stored in.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(read[0].words[i], read[1].words[i]) << "word " << i;

  // Record headers follow the store's byte order, and read back through the reader's swap.
  Store big;
  ASSERT_EQ(ZOMBinaryStream_SetByteOrder(big.stream(), kZOMByteOrderBigEndian), ZOM_SUCCESS);
  big.writeHeader();
  // The four bytes of this id all differ, which makes their order visible in the stored bytes.
  const ZOMBinaryStoreRecord written = big.record(0x01020304, "abcde", kZOMChecksumCrc32);
  ASSERT_EQ(ZOMBinaryStore_Finish(big.stream(), 0, 1, -1, 1), ZOM_SUCCESS);
  EXPECT_EQ(big.bytes().substr(32, 4), std::string("\x01\x02\x03\x04", 4));
  Store reader(big.bytes());
  ZOMBinaryStoreHeader header{};
  ASSERT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &header, 1), ZOM_SUCCESS);
  ZOMBinaryStoreRecord found{};
  // The id is the input of the search; the other fields are filled in from the header that is
  // found.
  found.id = 0x01020304;
  ASSERT_EQ(ZOMBinaryStore_FindRecord(reader.stream(), &found, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(found.dataLength, 5u);
  EXPECT_EQ(found.info, written.info);
  EXPECT_EQ(found.dataChecksum, ZOMCrc32_ComputeDefault("abcde", 5));
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(reader.stream(), &found, 1), ZOM_SUCCESS);
}

TEST_F(ZOMBinaryStoreTest, StoreAfterOtherDataVerifies) {
  Store store;
  store.write("leading bytes");
  store.writeHeader();
  store.write("payload");
  // "leading bytes" is 13 bytes long, so the header stands at 13 and the payload at 13 + 32 = 45.
  // Neither checksum may take in the leading bytes.
  ASSERT_EQ(ZOMBinaryStore_Finish(store.stream(), 13, 2, -1, 1), ZOM_SUCCESS);
  Store reader(store.bytes());
  reader.seek(13);
  ZOMBinaryStoreHeader header{};
  ASSERT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &header, 1), ZOM_SUCCESS);
  EXPECT_EQ(reader.position(), 45u);
}

TEST_F(ZOMBinaryStoreTest, RecordsArePaddedAndCarryTheirCheckByte) {
  struct Case {
    std::string data;
    uint8_t kind;
    std::string padding;
    uint32_t checksum;
  };
  // Padding fills the data up to a multiple of four with bytes counting up from 0. Five bytes need
  // three, two need two, and four or none need no padding. It counts neither in the length nor in
  // the checksum.
  const Case cases[] = {
      {"hello", kZOMChecksumCrc32, std::string("\x00\x01\x02", 3),
       ZOMCrc32_ComputeDefault("hello", 5)},
      {"hell", kZOMChecksumFletcher16, "", ZOMFletcher16_Compute("hell", 4)},
      {"he", kZOMChecksumNone, std::string("\x00\x01", 2), 0x9C9C9C9C},
      {"", kZOMChecksumCrc32, "", 0},
  };
  for (const Case& c : cases) {
    Store store;
    const ZOMBinaryStoreRecord record = store.record(7, c.data, c.kind);
    // A second record shows where the padding of the first one ends.
    const ZOMBinaryStoreRecord next = store.record(8, "x", kZOMChecksumNone);
    const std::string bytes = store.bytes();
    EXPECT_EQ(record.dataPosition, 16u);
    EXPECT_EQ(record.dataLength, c.data.size());
    EXPECT_EQ(record.dataChecksum, c.checksum);
    // The unfinished mark that writing the header sets is gone once the record has ended.
    EXPECT_EQ(record.state, 0u);
    EXPECT_EQ(bytes.substr(16 + c.data.size(), c.padding.size()), c.padding);
    // For "hello" this is 16 + 5 + 3 + 16 = 40: header, data, padding and the next header.
    EXPECT_EQ(next.dataPosition, 16 + c.data.size() + c.padding.size() + 16);
    // The header on disk: id, info with the check byte, checksum, length.
    EXPECT_EQ(le32(bytes, 0), 7u);
    EXPECT_EQ(le32(bytes, 4), record.info);
    EXPECT_EQ(le32(bytes, 8), c.checksum);
    EXPECT_EQ(le32(bytes, 12), c.data.size());
    uint8_t check = 0;
    ASSERT_EQ(ZOMBinaryStore_GetRecordByte(&record, kZOMRecordByteCheck, &check), ZOM_SUCCESS);
    // 255 minus the byte sum, modulo 255, of the other fifteen header bytes.
    uint32_t sum = 0;
    // Byte 7 is the check byte itself, the high byte of the little-endian info word at 4 to 7.
    for (int i = 0; i < 16; ++i) {
      if (i != 7) sum += static_cast<uint8_t>(bytes[i]);
    }
    // A sum of 600 leaves 90 and gives a check byte of 165, so all sixteen bytes together add up
    // to a multiple of 255. The result is never 0: a remainder of 0 gives 255.
    EXPECT_EQ(check, 255 - sum % 255);
    EXPECT_EQ(ZOMBinaryStore_VerifyRecord(store.stream(), &record, 1), ZOM_SUCCESS);
  }
  // 16 + 5 = 21 is rounded up to 24, while 16 + 4 = 20 is a multiple of four already.
  EXPECT_EQ(ZOMBinaryStore_AlignEnd(16, 5), 24u);
  EXPECT_EQ(ZOMBinaryStore_AlignEnd(16, 4), 20u);
}

TEST_F(ZOMBinaryStoreTest, VerifyRecordFindsChangedHeadersAndData) {
  Store store;
  const ZOMBinaryStoreRecord record = store.record(3, "some data", kZOMChecksumCrc32);
  ZOMBinaryStoreRecord changed = record;
  changed.id = 4;
  // The check byte no longer fits the changed id, so this is found even with the data check off.
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(store.stream(), &changed, 0), 0xC01C0026u);

  std::string bytes = store.bytes();
  // Byte 18 is the third data byte, after the 16 of the header. The header stays valid, so only
  // the call that also checks the data can find the change.
  bytes[18] ^= 0x20;
  Store reader(bytes);
  ZOMBinaryStoreRecord read{};
  ASSERT_EQ(ZOMBinaryStore_ReadRecordHeader(reader.stream(), &read), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(reader.stream(), &read, 0), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(reader.stream(), &read, 1), kPayloadChecksum);

  // A record whose data would run past the end of the stream.
  Store cut(store.bytes().substr(0, 20));
  ASSERT_EQ(ZOMBinaryStore_ReadRecordHeader(cut.stream(), &read), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(cut.stream(), &read, 1), 0xC01C0004u);
  EXPECT_EQ(ZOMBinaryStore_EndRecord(cut.stream(), &read), 0xC01A0004u);
}

TEST_F(ZOMBinaryStoreTest, FindRecordSearchesWithinItsLimitAndRestoresThePosition) {
  Store store;
  ZOMBinaryStoreRecord outer{};
  outer.id = 1;
  // The outer record stays open while the inner ones are written, and its end call then takes
  // everything after its header as data. The nesting needs no other marking.
  ASSERT_EQ(ZOMBinaryStore_WriteRecordHeader(store.stream(), &outer), ZOM_SUCCESS);
  store.record(10, "inner one", kZOMChecksumCrc32);
  store.record(11, "inner two", kZOMChecksumFletcher16);
  ASSERT_EQ(ZOMBinaryStore_EndRecord(store.stream(), &outer), ZOM_SUCCESS);
  store.record(2, "after", kZOMChecksumNone);
  // Two inner headers of 16 bytes and two data parts of 9 bytes, each padded to 12, make 56. An
  // inner record's padding therefore counts as data of the outer one.
  EXPECT_EQ(outer.dataLength, 2u * 16 + 12 + 12);
  EXPECT_EQ(ZOMBinaryStore_VerifyRecord(store.stream(), &outer, 1), ZOM_SUCCESS);

  store.seek(0);
  ZOMBinaryStoreRecord found{};
  found.id = 2;
  // The outer record covers 16 + 56 bytes, so the header of record 2 starts at 72 and its data at
  // 88.
  ASSERT_EQ(ZOMBinaryStore_FindRecord(store.stream(), &found, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(store.position(), found.dataPosition) << "the stream stands at the record's data";
  char data[5];
  uint64_t read = 0;
  ASSERT_EQ(ZOMBinaryStream_Read(store.stream(), data, 5, &read), ZOM_SUCCESS);
  EXPECT_EQ(std::string(data, 5), "after");

  // Inside the outer record: 11 is there, 2 lies beyond it.
  store.seek(outer.dataPosition);
  found.id = 11;
  ASSERT_EQ(ZOMBinaryStore_FindRecord(store.stream(), &found, &outer), ZOM_SUCCESS);
  EXPECT_EQ(found.dataLength, 9u);
  // Id 2 exists but starts at 72, just where the outer record ends; id 99 exists nowhere. Both
  // must look the same to the caller.
  for (uint32_t absent : {2u, 99u}) {
    store.seek(outer.dataPosition);
    // Clearing first makes sure that the last entry comes from this search.
    context_.errors().clear();
    found = ZOMBinaryStoreRecord{};
    found.id = absent;
    EXPECT_EQ(ZOMBinaryStore_FindRecord(store.stream(), &found, &outer), kNotFound);
    EXPECT_EQ(store.position(), outer.dataPosition) << "the search leaves the stream where it was";
    EXPECT_EQ(context_.errors().entries().back().code, kNotFound);
  }
  store.seek(0);
  found.id = 99;
  EXPECT_EQ(ZOMBinaryStore_FindRecord(store.stream(), &found, nullptr), kNotFound);
  EXPECT_EQ(store.position(), 0u);

  // A header cut by the end of the stream ends the search as well.
  Store cut(store.bytes().substr(0, 10));
  EXPECT_EQ(ZOMBinaryStore_FindRecord(cut.stream(), &found, nullptr), kNotFound);
  EXPECT_EQ(cut.position(), 0u);
}

// Counts the typed 32-bit writes that reach a memory file, to see a record header rewritten.
int gHeaderWrites = 0;

TEST_F(ZOMBinaryStoreTest, FinishRecordRewritesTheHeaderOnlyWhenItChanged) {
  Store store;
  // The copy has its own function table but the same self pointer, so writes through it and
  // through store move one shared position.
  ZOMBinaryStream counting = *store.stream();
  // A lambda without captures converts to a plain function pointer but cannot carry state, hence
  // the global count. It passes the call on, so the header really is written.
  counting.WriteU32Array = [](void* self, const uint32_t* values, uint64_t count,
                              uint64_t* written) {
    ++gHeaderWrites;
    return ZOMMemoryFile_WriteU32Array(static_cast<ZOMMemoryFile*>(self), values, count, written);
  };
  ZOMBinaryStoreRecord record{};
  record.id = 5;
  gHeaderWrites = 0;
  ASSERT_EQ(ZOMBinaryStore_WriteRecordHeader(&counting, &record), ZOM_SUCCESS);
  EXPECT_EQ(record.state, static_cast<uint32_t>(kZOMRecordUnfinished));
  store.write("12345678");
  // The stream stands at 24 and the data began at 16, which gives a length of 8. The header is
  // rewritten at the start, and the position then returns to 24.
  ASSERT_EQ(ZOMBinaryStore_FinishRecord(&counting, &record), ZOM_SUCCESS);
  EXPECT_EQ(gHeaderWrites, 2) << "written, then rewritten with length and checksum";
  EXPECT_EQ(store.position(), 24u);

  store.seek(24);
  ASSERT_EQ(ZOMBinaryStore_FinishRecord(&counting, &record), ZOM_SUCCESS);
  EXPECT_EQ(gHeaderWrites, 2) << "nothing changed, nothing rewritten";

  // Position 20 ends the record after 4 data bytes, so both length and checksum differ from the
  // stored ones.
  store.seek(20);
  EXPECT_EQ(ZOMBinaryStore_FinishRecord(&counting, &record), ZOM_SUCCESS);
  EXPECT_EQ(gHeaderWrites, 3) << "a shorter record is rewritten";
  EXPECT_EQ(record.dataLength, 4u);

  // Position 8 lies before the data start at 16, which leaves no valid length.
  store.seek(8);
  EXPECT_EQ(ZOMBinaryStore_FinishRecord(&counting, &record), 0xC01C0004u);
}

TEST_F(ZOMBinaryStoreTest, FinishKeepsTheStoreWhenItCannotComplete) {
  Store store;
  store.writeHeader();
  store.write("payload");
  const std::string before = store.bytes();
  struct Case {
    const char* name;
    uint64_t position;
    uint32_t headerKind;
    int64_t length;
    uint32_t payloadKind;
    ZOMStatus expected;
  };
  // The store is 39 bytes long, 32 of header and 7 of payload. A length of 8 is thus one too many,
  // and position 100 lies beyond the end.
  const Case cases[] = {
      {"unknown payload kind", 0, 1, -1, 3, 0xC01C0005},
      {"unknown header kind", 0, 3, -1, 1, 0xC00D0006},
      {"a length past the end", 0, 1, 8, 1, 0xC01C0004},
      {"no header there", 4, 1, -1, 1, 0xC00D0008},
      {"past the end", 100, 1, -1, 1, 0xC01A0004},
  };
  for (const Case& c : cases) {
    // 20 is neither the start nor the end of the store, so a position that was not restored would
    // show.
    store.seek(20);
    EXPECT_EQ(
        ZOMBinaryStore_Finish(store.stream(), c.position, c.headerKind, c.length, c.payloadKind),
        c.expected)
        << c.name;
    EXPECT_EQ(store.position(), 20u) << c.name;
    EXPECT_EQ(store.bytes(), before) << c.name;
  }
  // A payload length shorter than the rest leaves the tail outside the checksum.
  ASSERT_EQ(ZOMBinaryStore_Finish(store.stream(), 0, 1, 3, 1), ZOM_SUCCESS);
  Store reader(store.bytes());
  ZOMBinaryStoreHeader header{};
  // The payload check is off here, because the checksum covers "pay" and not the "load" after it.
  ASSERT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &header, 0), ZOM_SUCCESS);
  EXPECT_EQ(header.words[6], ZOMCrc32_ComputeDefault("pay", 3));
}

TEST_F(ZOMBinaryStoreTest, ReadHeaderRefusesWhatIsNoStore) {
  struct Case {
    const char* name;
    std::string bytes;
    ZOMStatus expected;
  };
  // The first two are shorter than a 32-byte header and fail in the read. The 40 letters are long
  // enough and fail on the mark.
  const Case cases[] = {
      {"empty", "", 0xC01A0020},
      {"cut", "\x78\x56\x34\x12ZOMF", 0xC01A0020},
      {"text", std::string(40, 'a'), 0xC00D0008},
  };
  for (const Case& c : cases) {
    Store reader(c.bytes);
    ZOMBinaryStoreHeader header{};
    EXPECT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &header, 1), c.expected) << c.name;
  }
  // A header size below 32 would let the payload overlap the header.
  ZOMBinaryStoreHeader header{};
  ZOMFileHeader_Init(&header);
  ZOMFileHeader_SetByte(&header, kZOMFileHeaderByteSize, 16);
  Store store;
  ASSERT_EQ(ZOMBinaryStore_WriteHeader(store.stream(), &header), ZOM_SUCCESS);
  Store reader(store.bytes());
  EXPECT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), &header, 1), 0xC01C0004u);
  EXPECT_EQ(ZOMBinaryStore_ReadHeader(nullptr, &header, 1), 0xC01C001Fu);
  EXPECT_EQ(ZOMBinaryStore_ReadHeader(reader.stream(), nullptr, 1), 0xC01C000Fu);
}

TEST_F(ZOMBinaryStoreTest, ComputeChecksumRestoresThePosition) {
  Store store;
  store.write("abcdefgh");
  store.seek(5);
  uint32_t value = 0;
  // Four bytes from position 2 of "abcdefgh" are "cdef", and the 1 selects CRC-32.
  ASSERT_EQ(ZOMBinaryStore_ComputeChecksum(store.stream(), 2, 4, 3, 1, 0, &value), ZOM_SUCCESS);
  EXPECT_EQ(value, ZOMCrc32_ComputeDefault("cdef", 4));
  EXPECT_EQ(store.position(), 5u);
  // Kind 0 reads nothing into the result: the value passed just before the output comes back
  // unchanged.
  ASSERT_EQ(ZOMBinaryStore_ComputeChecksum(store.stream(), 0, 8, 8192, 0, 0x12345, &value),
            ZOM_SUCCESS);
  EXPECT_EQ(value, 0x12345u);
  EXPECT_EQ(ZOMBinaryStore_ComputeChecksum(store.stream(), 0, 8, 8192, 7, 0, &value), 0xC01C0005u);
  EXPECT_EQ(ZOMBinaryStore_ComputeChecksum(store.stream(), 0, 8, 8192, 1, 0, nullptr), 0xC01C000Fu);

  ZOMBinaryStoreRecord record{};
  // The info word has four bytes, so 3 is the last valid index.
  EXPECT_EQ(ZOMBinaryStore_SetRecordByte(&record, 4, 1), 0xC00D0005u);
  EXPECT_EQ(ZOMBinaryStore_SetRecordByte(nullptr, 0, 1), 0xC00D000Fu);
  EXPECT_EQ(ZOMBinaryStore_EndRecord(nullptr, &record), 0xC01C001Fu);
  EXPECT_EQ(ZOMBinaryStore_EndRecord(store.stream(), nullptr), 0xC01C000Fu);
}

}  // namespace
