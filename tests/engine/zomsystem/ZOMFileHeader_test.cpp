/*
 * Checks the 32-byte file header, held as eight 32-bit words: setup, verification, checksum
 * update, byte-order repair and access to single flag bytes. Most tests start from initialised(),
 * change a word or a flag byte, and compare the returned status with the one expected for that
 * damage. The fixture's recording context supplies the error list, because some functions record
 * their failures there and others only return them.
 */
#include <gtest/gtest.h>

#include "support/ZOMTestContext.h"
#include "zomcode/zomcrc32.h"
#include "zomcode/zomfletcher16.h"
#include "zomsystem/zomfilehdr.h"

extern "C" int zomFileFormatHeadersWorkFromC(void);

namespace {

TEST(FileFormatHeaders, WorkFromC) { EXPECT_EQ(zomFileFormatHeadersWorkFromC(), 1); }

constexpr ZOMStatus kNull = 0xC00D000F;
constexpr ZOMStatus kBadMark = 0xC00D0008;
constexpr ZOMStatus kUnsupported = 0xC00D0006;

// Uses EXPECT because ASSERT macros return without a value and do not compile in a function that
// returns one.
ZOMBinaryStoreHeader initialised() {
  ZOMBinaryStoreHeader header{};
  EXPECT_EQ(ZOMFileHeader_Init(&header), ZOM_SUCCESS);
  return header;
}

class ZOMFileHeaderTest : public ::testing::Test {
 protected:
  zomtest::RecordingContext context_;
};

TEST_F(ZOMFileHeaderTest, InitGivesAHeaderThatVerifiesAsItIs) {
  const ZOMBinaryStoreHeader header = initialised();
  // Word 3 holds the flags and starts as 32, that is 0x20 in its lowest byte; word 7 is the
  // checksum.
  const uint32_t expected[8] = {0x12345678, 0x5A4F4D46, 1, 32, 0, 0, 0x7A7A7A7A, 0x8B8B8B8B};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(header.words[i], expected[i]) << "word " << i;
  EXPECT_EQ(ZOMFileHeader_Verify(&header), ZOM_SUCCESS);
  EXPECT_EQ(ZOMFileHeader_Init(nullptr), kNull);
  EXPECT_EQ(context_.errors().onlyCode(), kNull);
}

TEST_F(ZOMFileHeaderTest, HeaderChecksumKindsCoverTheFirst28BytesLittleEndian) {
  ZOMBinaryStoreHeader header = initialised();
  header.words[6] = 0xDEADBEEF;
  uint8_t bytes[28];
  for (int i = 0; i < 7; ++i) {
    // Lowest byte first on any host: 0xDEADBEEF in word 6 becomes EF BE AD DE at bytes 24 to 27.
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(header.words[i] >> (8 * b));
  }
  struct Case {
    uint8_t kind;
    uint32_t expected;
  };
  const Case cases[] = {
      {kZOMChecksumNone, 0x8B8B8B8B},
      {kZOMChecksumCrc32, 0},  // filled below: the flags byte is part of the bytes
      {kZOMChecksumFletcher16, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ZOMFileHeader_SetByte(&header, kZOMFileHeaderByteHeaderKind, c.kind), ZOM_SUCCESS);
    // The flags are word 3, so they begin at byte 12. The mirror must follow each change of kind,
    // or the expected checksum would cover old bytes.
    bytes[12 + kZOMFileHeaderByteHeaderKind] = c.kind;
    uint32_t expected = c.expected;
    if (c.kind == kZOMChecksumCrc32) expected = ZOMCrc32_ComputeDefault(bytes, sizeof bytes);
    if (c.kind == kZOMChecksumFletcher16) expected = ZOMFletcher16_Compute(bytes, sizeof bytes);
    uint32_t value = 0;
    ASSERT_EQ(ZOMFileHeader_ComputeChecksum(&header, &value), ZOM_SUCCESS);
    EXPECT_EQ(value, expected) << int{c.kind};
    ASSERT_EQ(ZOMFileHeader_UpdateChecksum(&header), ZOM_SUCCESS);
    EXPECT_EQ(header.words[7], expected);
    EXPECT_EQ(ZOMFileHeader_Verify(&header), ZOM_SUCCESS);
  }
  // Kind 3 is outside the table above, so neither checking nor updating can choose an algorithm.
  ZOMFileHeader_SetByte(&header, kZOMFileHeaderByteHeaderKind, 3);
  EXPECT_EQ(ZOMFileHeader_Verify(&header), kUnsupported);
  EXPECT_EQ(ZOMFileHeader_UpdateChecksum(&header), kUnsupported);
}

TEST_F(ZOMFileHeaderTest, VerifyRefusesAWrongMarkTagOrChecksum) {
  ZOMBinaryStoreHeader header = initialised();
  // With no checksum kind the expected value is a constant, and changes to words 2, 4 and 6 would
  // not alter it.
  ZOMFileHeader_SetByte(&header, kZOMFileHeaderByteHeaderKind, kZOMChecksumCrc32);
  ASSERT_EQ(ZOMFileHeader_UpdateChecksum(&header), ZOM_SUCCESS);
  struct Case {
    int word;
    uint32_t value;
    ZOMStatus expected;
  };
  // Words 0 and 1 are also under the checksum, yet the mark error is expected, so marks are
  // checked first. The value for word 0 is the byte-swapped mark: Verify does not accept a swapped
  // header.
  const Case cases[] = {
      {0, 0x78563412, kBadMark}, {1, 0x5A4F4D47, kBadMark}, {2, 2, 0xC00D0026},
      {4, 1, 0xC00D0026},        {6, 0, 0xC00D0026},        {7, 0, 0xC00D0026},
  };
  for (const Case& c : cases) {
    ZOMBinaryStoreHeader changed = header;
    changed.words[c.word] = c.value;
    EXPECT_EQ(ZOMFileHeader_Verify(&changed), c.expected) << "word " << c.word;
  }
  EXPECT_EQ(ZOMFileHeader_Verify(nullptr), kNull);
}

TEST_F(ZOMFileHeaderTest, FixByteOrderTurnsASwappedHeader) {
  ZOMBinaryStoreHeader header = initialised();
  ZOMBinaryStoreHeader swapped = header;
  for (uint32_t& word : swapped.words) word = __builtin_bswap32(word);
  // Neither possible answer, so the check shows that the flag was written.
  uint32_t flag = 9;
  ASSERT_EQ(ZOMFileHeader_FixByteOrder(&swapped, &flag), ZOM_SUCCESS);
  EXPECT_EQ(flag, 1u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(swapped.words[i], header.words[i]);
  ASSERT_EQ(ZOMFileHeader_FixByteOrder(&header, &flag), ZOM_SUCCESS);
  EXPECT_EQ(flag, 0u);

  context_.errors().clear();
  EXPECT_EQ(ZOMFileHeader_FixByteOrder(nullptr, &flag), kNull);
  EXPECT_EQ(ZOMFileHeader_FixByteOrder(&header, nullptr), kNull);
  EXPECT_TRUE(context_.errors().entries().empty()) << "null arguments go unrecorded";
  // Reads the same in both byte orders, so swapping cannot turn it into the mark.
  header.words[0] = 0x11111111;
  EXPECT_EQ(ZOMFileHeader_FixByteOrder(&header, &flag), kBadMark);
  EXPECT_EQ(context_.errors().onlyCode(), kBadMark);
}

TEST_F(ZOMFileHeaderTest, FlagsBytesAreAddressedFromTheLeastSignificant) {
  ZOMBinaryStoreHeader header = initialised();
  ASSERT_EQ(ZOMFileHeader_SetByte(&header, 1, 0xAB), ZOM_SUCCESS);
  ASSERT_EQ(ZOMFileHeader_SetByte(&header, 3, 0xCD), ZOM_SUCCESS);
  // Bytes 1 and 3 change, while byte 0 keeps the 0x20 from Init and byte 2 stays 0.
  EXPECT_EQ(header.words[3], 0xCD00AB20u);
  uint8_t value = 0;
  ASSERT_EQ(ZOMFileHeader_GetByte(&header, 1, &value), ZOM_SUCCESS);
  EXPECT_EQ(value, 0xAB);

  context_.errors().clear();
  EXPECT_EQ(ZOMFileHeader_SetByte(&header, 4, 1), 0xC00D0005u);
  EXPECT_EQ(ZOMFileHeader_SetByte(nullptr, 0, 1), kNull);
  EXPECT_TRUE(context_.errors().entries().empty()) << "the setter records nothing";
  EXPECT_EQ(ZOMFileHeader_GetByte(&header, 4, &value), 0xC00D0005u);
  EXPECT_EQ(ZOMFileHeader_GetByte(nullptr, 0, &value), kNull);
  EXPECT_EQ(context_.errors().entries().size(), 2u) << "the getter records its failures";
}

}  // namespace
