/*
 * Checks how a slot and an index pack into one word id, and how packed big-endian dictionary
 * records become host structs. Loading a record takes two calls in a fixed order: an unpack call
 * copies the packed bytes into the struct fields unchanged, then the matching FromFile call swaps
 * the numeric fields in place. Byte arrays built by hand stand in for the file, so each expected
 * value can be traced to its offsets. The expected values are those of a little-endian host.
 */
#include "ByteOrderConverter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "WordId.h"
#include "support/ZOMTestContext.h"

namespace {

TEST(WordId, PacksIndexAndSlot) {
  constexpr WordId id = makeWordId(5, 2);
  // The slot fills the top byte and the index the lower 24 bits, so slot 2 with index 5 is
  // 0x02000005.
  static_assert(id == 5 + (2u << 24));
  EXPECT_EQ(wordIdSlot(id), 2u);
  EXPECT_EQ(wordIdIndex(id), 5u);
  EXPECT_TRUE(wordIdInSlot(id, 2));
  EXPECT_TRUE(wordIdInSlot(id, 0x102)) << "only the low byte of the slot counts";
  EXPECT_FALSE(wordIdInSlot(id, 3));
  EXPECT_FALSE(wordIdIsNone(id));

  // Slot 0xFF alone marks an id as none. The index is still stored and read back whole, and
  // 0x123456 needs more than 16 bits to show that.
  constexpr WordId none = makeWordId(0x123456, 0xFF);
  EXPECT_EQ(wordIdSlotByte(none), 0xFF);
  EXPECT_TRUE(wordIdIsNone(none));
  EXPECT_TRUE(isNoneSlot(0xFF));
  EXPECT_FALSE(isNoneSlot(0xFE));
  EXPECT_EQ(wordIdIndex(none), 0x123456u);
}

// The converter swaps through the system context's flag, which initialisation always sets.
class ByteOrderConverterTest : public ::testing::Test {
 protected:
  // Declared before the converter, so the context exists before the converter is built and
  // outlives it.
  zomtest::ScopedSystemContext context_;
  ByteOrderConverter converter_;
};

// Lays the fields out without padding: two 32-bit versions at 0 and 4, the id at 8, the name from
// 9, the language from 43, the entry count at 55, the block count at 59, the flag at 61 and two
// more 32-bit values at 62 and 66.
std::array<uint8_t, kPackedDictionaryHeaderSize> packedHeader(uint32_t entries, uint16_t blocks) {
  std::array<uint8_t, kPackedDictionaryHeaderSize> bytes{};
  const auto putBig32 = [&bytes](size_t at, uint32_t value) {
    // Writes the highest byte first: 1000 is 0x000003E8 and becomes 00 00 03 E8.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  putBig32(0, 3);
  putBig32(4, 0x00070002);
  bytes[8] = 'E';
  const std::u16string name = u"English";
  // Text is stored low byte first, unlike the numbers. The high bytes and the terminator come from
  // the zero-filled array.
  for (size_t i = 0; i < name.size(); ++i) bytes[9 + 2 * i] = static_cast<uint8_t>(name[i]);
  const std::u16string language = u"en-US";
  for (size_t i = 0; i < language.size(); ++i)
    bytes[43 + 2 * i] = static_cast<uint8_t>(language[i]);
  putBig32(55, entries);
  bytes[59] = static_cast<uint8_t>(blocks >> 8);
  bytes[60] = static_cast<uint8_t>(blocks);
  bytes[61] = 1;
  putBig32(62, 0xDEADBEEF);
  putBig32(66, 0x01020304);
  return bytes;
}

TEST_F(ByteOrderConverterTest, UnpacksAndConvertsTheDictionaryHeader) {
  const auto bytes = packedHeader(1000, 26);
  DictionaryHeader header{};
  ASSERT_EQ(converter_.unpackDictionaryHeader(bytes.data(), &header), 1);
  // The bytes 00 00 03 E8 read on a little-endian host give 0xE8030000. Only the next call turns
  // this into 1000.
  EXPECT_EQ(header.entryCount, 0xE8030000u) << "copied as the bytes lie";
  EXPECT_EQ(converter_.dictionaryHeaderFromFile(&header), 1);
  EXPECT_EQ(header.formatVersion, 3u);
  EXPECT_EQ(header.dataVersion, 0x00070002u);
  EXPECT_EQ(header.dictionaryId, 'E');
  EXPECT_EQ(std::u16string(header.displayName), u"English");
  EXPECT_EQ(std::u16string(header.languageCode), u"en-US");
  EXPECT_EQ(header.entryCount, 1000u);
  EXPECT_EQ(header.blockCount, 26u);
  EXPECT_EQ(header.specialSectionFlag, 1u);
  EXPECT_EQ(header.reserved, 0xDEADBEEFu);
  EXPECT_EQ(header.specialSectionOffset, 0x01020304u);
}

TEST_F(ByteOrderConverterTest, HeaderWithAZeroCountConvertsButIsInvalid) {
  const struct {
    uint32_t entries;
    uint16_t blocks;
  } cases[] = {{0, 26}, {1000, 0}};
  // Either count being zero is enough for the result 0, yet the fields are already swapped by
  // then, so a caller can't take 0 to mean an untouched header.
  for (const auto& c : cases) {
    const auto bytes = packedHeader(c.entries, c.blocks);
    DictionaryHeader header{};
    converter_.unpackDictionaryHeader(bytes.data(), &header);
    EXPECT_EQ(converter_.dictionaryHeaderFromFile(&header), 0);
    EXPECT_EQ(header.entryCount, c.entries);
    EXPECT_EQ(header.blockCount, c.blocks);
  }
}

TEST_F(ByteOrderConverterTest, UnpacksIndexEntries) {
  // Ten bytes per entry: a character with its low byte first, then two big-endian numbers. The
  // first entry splits into 41 00, 00 00 00 01 and 00 00 01 00.
  const uint8_t packed[2 * kPackedIndexEntrySize] = {0x41, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,
                                                     0x00, 0x01, 0x00, 0x42, 0x00, 0x00, 0x00,
                                                     0x00, 0x05, 0x00, 0x00, 0x02, 0x10};
  DictionaryIndexEntry entries[2]{};
  ASSERT_EQ(converter_.unpackIndexEntries(packed, entries, 2), 1);
  ASSERT_EQ(converter_.indexEntriesFromFile(entries, 2), 1);
  EXPECT_EQ(entries[0].unit, u'A') << "characters stay as they lie";
  EXPECT_EQ(entries[0].first, 1u);
  EXPECT_EQ(entries[0].second, 0x100u);
  EXPECT_EQ(entries[1].unit, u'B');
  EXPECT_EQ(entries[1].first, 5u);
  EXPECT_EQ(entries[1].second, 0x210u);

  DictionaryIndexEntry pairs[2]{};
  ASSERT_EQ(converter_.unpackEntryPairs(packed, pairs, 2), 1);
  ASSERT_EQ(converter_.entryPairsFromFile(pairs, 2), 1);
  EXPECT_EQ(pairs[1].second, 0x210u);
}

TEST_F(ByteOrderConverterTest, UnpacksTheTableRecordInItsOwnOrder) {
  // The 16-bit b lies between a and c in the packed form, at the odd offset 1.
  uint8_t packed[kPackedTableRecordSize] = {0x01, 0x12, 0x34, 0x02};
  // The two fills give bytes D4 to F5 and 06 to 11, with no value repeated, so a copy that is off
  // by one shows at the ends of d and e.
  for (size_t i = 4; i < 38; ++i) packed[i] = static_cast<uint8_t>(0xD0 + i);
  for (size_t i = 38; i < 50; ++i) packed[i] = static_cast<uint8_t>(0xE0 + i);
  TableRecord record{};
  ASSERT_EQ(converter_.unpackTableRecord(packed, &record), 1);
  EXPECT_EQ(record.a, 0x01);
  EXPECT_EQ(record.c, 0x02);
  EXPECT_EQ(record.b, 0x1234) << "big-endian in the file";
  EXPECT_EQ(record.d[0], packed[4]);
  EXPECT_EQ(record.d[33], packed[37]);
  EXPECT_EQ(record.e[0], packed[38]);
  EXPECT_EQ(record.e[11], packed[49]);

  // Only the 16-bit count is swapped here: 0x0300 becomes 3.
  DictionaryBlockHeader block{0x08, 1, 0x0300};
  ASSERT_EQ(converter_.record16FromFile(&block), 1);
  EXPECT_EQ(block.subBlockCount, 3u);
}

TEST_F(ByteOrderConverterTest, NullRecordsGive13) {
  const uint8_t packed[kPackedDictionaryHeaderSize] = {};
  EXPECT_EQ(converter_.unpackDictionaryHeader(packed, nullptr), 13);
  EXPECT_EQ(converter_.dictionaryHeaderFromFile(nullptr), 13);
  EXPECT_EQ(converter_.unpackIndexEntries(nullptr, nullptr, 1), 13);
  EXPECT_EQ(converter_.indexEntriesFromFile(nullptr, 1), 13);
  EXPECT_EQ(converter_.unpackTableRecord(packed, nullptr), 13);
  EXPECT_EQ(converter_.record16FromFile(nullptr), 13);
}

TEST_F(ByteOrderConverterTest, SingleValues) {
  EXPECT_EQ(converter_.fileToHost32(0x11223344), 0x44332211u);
  EXPECT_EQ(converter_.hostToFile16(0x1122), 0x2211u);
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(ByteOrderConverter::readLE16(bytes), 0x0201u);
  EXPECT_EQ(ByteOrderConverter::readLE32(bytes), 0x04030201u);
  const uint16_t halves[] = {0x5678, 0x1234};
  // The low half comes first: 0x5678, then 0x1234 shifted up by 16 bits.
  EXPECT_EQ(ByteOrderConverter::readSplit32(halves), 0x12345678u);
}

TEST_F(ByteOrderConverterTest, AsciiToWideHoldsAt254Bytes) {
  char16_t out[256];
  const std::string fits(254, 'a');
  // A sentinel just past the 254 characters and their terminator, which fill out[0] to out[254].
  out[255] = u'x';
  EXPECT_EQ(converter_.asciiToWide(out, fits.c_str()), 1);
  EXPECT_EQ(std::u16string(out), std::u16string(254, u'a'));
  EXPECT_EQ(out[255], u'x') << "255 units written";
  const std::string tooLong(255, 'b');
  EXPECT_EQ(converter_.asciiToWide(out, tooLong.c_str()), 13);
  EXPECT_EQ(out[0], u'a') << "nothing written";
  EXPECT_EQ(converter_.asciiToWide(nullptr, "a"), 13);
}

}  // namespace
