/*
 * Checks how KeyMap reads text key map files, one value per line, and answers queries about their
 * keys: code lookups, merges with a second file and the nearness of two keys. The tests write a
 * small file into a temporary folder, load it and compare what the map returns; the reason for a
 * refusal comes from lastFailure(). The header grows with the version: from 3 on a layout text and
 * a hexadecimal id follow the version line, from 4 on a variant count and the first variant's
 * number precede the keys, and version 5 adds a position line to each key.
 */
#include "KeyMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/keyboard/KeyMapTestSupport.h"
#include "support/ZOMTempDir.h"

namespace {

using keymaptest::lines;
using keymaptest::writeKeyMap;

// Turns null into an empty text, because building a std::u16string from a null pointer is
// undefined.
std::u16string textOf(const char16_t* text) { return text != nullptr ? text : u""; }

// Copies by codeCount, so comparing the result checks the count as well as the codes.
std::vector<char16_t> codesOf(const KeyRecord& key) {
  return std::vector<char16_t>(key.codes, key.codes + key.codeCount);
}

class KeyMapTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, std::initializer_list<std::string> items) {
    return writeKeyMap(dir_, name, items);
  }

  zomtest::TempDir dir_;
};

// Every version that the reader takes, with the header lines each one has.
struct VersionCase {
  const char* name;
  std::string text;
  // The text from the file, or the file name without its last extension if the version has no text
  // line or the line is empty or not valid UTF-8.
  std::u16string layoutText;
  // 0 below version 3, which has no id line.
  uint32_t layoutId;
  // 0 below version 4, which has no variant lines.
  int32_t variantCount;
  bool positions;
};

class KeyMapVersionTest : public KeyMapTest, public ::testing::WithParamInterface<VersionCase> {};

// The keys are the same for every version, so a header line read too many or too few shifts the
// numbers after it and shows up in the keys. The file name has two dots to show that only the last
// extension is cut.
TEST_P(KeyMapVersionTest, ReadsTheHeaderAndTheKeysOfItsVersion) {
  const VersionCase& c = GetParam();
  const std::string path = dir_ / "layout.name.vqm";
  zomtest::writeFile(path, c.text);
  KeyMap map;
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull)) << static_cast<int>(map.lastFailure());
  EXPECT_TRUE(map.isLoaded());
  EXPECT_EQ(std::string(map.layoutName()), "layout.name");
  EXPECT_EQ(textOf(map.layoutText()), c.layoutText);
  EXPECT_EQ(map.layoutId(), c.layoutId);
  EXPECT_EQ(map.layoutNumber(), 7);
  EXPECT_EQ(map.keyboardType(), 3);
  EXPECT_EQ(map.variantCount(), c.variantCount);
  EXPECT_EQ(map.hasKeyPositions(), c.positions);
  ASSERT_EQ(map.keyCount(), 2);
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  ASSERT_EQ(map.keys(&keys, &count), 1);
  EXPECT_EQ(codesOf(keys[0]), (std::vector<char16_t>{u'a', u'b'}));
  EXPECT_EQ(codesOf(keys[1]), (std::vector<char16_t>{u'c'}));
  EXPECT_EQ(map.maxCodesPerKey(), 2);
}

// Key 10 with the codes a and b, then key 11 with c. The first line is the number of keys; each
// key then gives its id, its number of codes and one hexadecimal line per code.
const std::string kTwoKeys = lines({"2", "10", "2", "0x61", "0x62", "11", "1", "0x63"});
const std::string kTwoKeysWithPositions =
    lines({"2", "10", "0,0", "2", "0x61", "0x62", "11", "0,1", "1", "0x63"});

// The id is hexadecimal with or without its prefix: 0x1f and 1f both give 31. In v3TextNotUtf8 the
// byte C3 opens a two-byte sequence that the bracket after it does not complete, so the text falls
// back to the file name. v5Crlf holds the values of v5 with CR LF line ends, and the carriage
// return must not stay in the text.
INSTANTIATE_TEST_SUITE_P(
    Versions, KeyMapVersionTest,
    ::testing::Values(
        VersionCase{"v0", lines({"0", "7", "-", "3"}) + kTwoKeys, u"layout.name", 0, 0, false},
        VersionCase{"v2", lines({"2", "7", "-", "3"}) + kTwoKeys, u"layout.name", 0, 0, false},
        VersionCase{"v3", lines({"3", "Zhuy\xC3\xAFn", "0x1f", "7", "-", "3"}) + kTwoKeys,
                    u"Zhuy\u00EFn", 0x1F, 0, false},
        VersionCase{"v3EmptyText", lines({"3", "", "0x1f", "7", "-", "3"}) + kTwoKeys,
                    u"layout.name", 0x1F, 0, false},
        VersionCase{"v3TextNotUtf8", lines({"3", "\xC3(", "1f", "7", "-", "3"}) + kTwoKeys,
                    u"layout.name", 0x1F, 0, false},
        VersionCase{"v4", lines({"4", "Four", "0x2", "7", "-", "3", "1", "5"}) + kTwoKeys, u"Four",
                    2, 1, false},
        VersionCase{"v5",
                    lines({"5", "Five", "0x3", "7", "-", "3", "1", "5"}) + kTwoKeysWithPositions,
                    u"Five", 3, 1, true},
        VersionCase{"v5Crlf",
                    "5\r\nFive\r\n0x3\r\n7\r\n-\r\n3\r\n1\r\n5\r\n2\r\n10\r\n0,0\r\n2\r\n0x61\r\n"
                    "0x62\r\n11\r\n0,1\r\n1\r\n0x63\r\n",
                    u"Five", 3, 1, true}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// Files the reader refuses, and why.
struct RefusalCase {
  const char* name;
  std::string text;
  KeyMapFailure failure;
};

class KeyMapRefusalTest : public KeyMapTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refused file leaves nothing half loaded: keys read before the bad line, as in CutInAKey, are
// not kept, and the queries answer as for an empty map.
TEST_P(KeyMapRefusalTest, RefusesTheFileAndLeavesTheMapEmpty) {
  const RefusalCase& c = GetParam();
  const std::string path = dir_ / "bad.vqm";
  zomtest::writeFile(path, c.text);
  KeyMap map;
  EXPECT_FALSE(map.load(path.c_str(), KeyMap::kLoadFull));
  EXPECT_EQ(map.lastFailure(), c.failure);
  EXPECT_FALSE(map.isLoaded());
  EXPECT_EQ(map.keyCount(), 0);
  uint8_t keyId = 0;
  EXPECT_EQ(map.findKeyOfCode(u'a', &keyId), 0);
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  EXPECT_EQ(map.keys(&keys, &count), 0);
}

// Some values would pass if they were merely cut to the size of their field: 0x100000061 becomes
// 0x61, the letter a, in 32 bits, and the key ids -1 and 256 become 255 and 0 in a uint8_t. A key
// count of 256 would not fit the uint8_t count of keys() either. Variant number 0 is refused
// because a request for 0 means the first variant in the file.
INSTANTIATE_TEST_SUITE_P(
    Refusals, KeyMapRefusalTest,
    ::testing::Values(
        RefusalCase{"Version6", lines({"6", "T", "0x0", "0", "-", "0", "1", "1"}) + kTwoKeys,
                    KeyMapFailure::kVersion},
        RefusalCase{"NegativeVersion", lines({"-1", "0", "-", "0"}) + kTwoKeys,
                    KeyMapFailure::kVersion},
        RefusalCase{"KeyCount0", lines({"2", "0", "-", "0", "0"}), KeyMapFailure::kZeroCount},
        RefusalCase{"KeyCount256", lines({"2", "0", "-", "0", "256"}), KeyMapFailure::kLimits},
        RefusalCase{"VariantCount0", lines({"4", "T", "0x0", "0", "-", "0", "0", "1"}) + kTwoKeys,
                    KeyMapFailure::kZeroCount},
        RefusalCase{"FirstVariant0", lines({"4", "T", "0x0", "0", "-", "0", "1", "0"}) + kTwoKeys,
                    KeyMapFailure::kZeroCount},
        RefusalCase{"Empty", "", KeyMapFailure::kMissingLine},
        RefusalCase{"CutInAKey", lines({"2", "0", "-", "0", "2", "10", "2", "0x61"}),
                    KeyMapFailure::kMissingLine},
        RefusalCase{"NoNumber", lines({"2", "0", "-", "0", "two"}), KeyMapFailure::kBadLine},
        RefusalCase{"HexBeyond32Bits", lines({"2", "0", "-", "0", "1", "1", "1", "0x100000061"}),
                    KeyMapFailure::kBadLine},
        RefusalCase{"KeyId256", lines({"2", "0", "-", "0", "1", "256", "1", "0x61"}),
                    KeyMapFailure::kLimits},
        RefusalCase{"NegativeKeyId", lines({"2", "0", "-", "0", "1", "-1", "1", "0x61"}),
                    KeyMapFailure::kLimits},
        RefusalCase{"CodeCount257", lines({"2", "0", "-", "0", "1", "1", "257"}),
                    KeyMapFailure::kLimits},
        RefusalCase{"PositionWithoutComma",
                    lines({"5", "T", "0x0", "0", "-", "0", "1", "1", "1", "1", "0 1", "1", "0x61"}),
                    KeyMapFailure::kBadLine},
        RefusalCase{"LayoutNumber256", lines({"2", "256", "-", "0"}) + kTwoKeys,
                    KeyMapFailure::kLimits}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(KeyMapTest, AMissingFileDoesNotLoad) {
  KeyMap map;
  EXPECT_FALSE(map.load((dir_ / "missing.vqm").c_str(), KeyMap::kLoadFull));
  // A file that cannot be opened is kOpen, while an empty one is kMissingLine.
  EXPECT_EQ(map.lastFailure(), KeyMapFailure::kOpen);
}

TEST_F(KeyMapTest, ALineOf70BytesIsReadAsTwoLines) {
  // The layout text line holds 59 letters and then, in the same line, what becomes the id line.
  const std::string letters(59, 'K');
  // The long line has 59 letters, 10 characters of number and a carriage return, 70 bytes before
  // its line feed. The reader splits it after 59 bytes, so the rest serves as the id line of
  // version 3 and the 9 as the layout number. If the rest were dropped, the 9 would be taken for
  // the id.
  const std::string path = write("long.vqm", {"3", letters + "0x00C0FFEE\r", "9", "-", "3"});
  zomtest::writeFile(path, zomtest::readFile(path) + kTwoKeys);
  KeyMap map;
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  EXPECT_EQ(textOf(map.layoutText()), std::u16string(59, u'K'));
  EXPECT_EQ(map.layoutId(), 0xC0FFEEu);
  EXPECT_EQ(map.layoutNumber(), 9);
  EXPECT_EQ(map.keyboardType(), 3);
}

TEST_F(KeyMapTest, ASpecialCodeLineGivesTheKeyItsSpecialCodeAndIsNoCode) {
  const std::string path =
      write("special.vqm", {"2", "0", "-", "0", "1", "4", "3", "0x80041", "0x20061", "0x62"});
  KeyMap map;
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  ASSERT_EQ(map.keys(&keys, &count), 1);
  // A code line holds the code in its low 16 bits and the attributes above them. In 0x80041 the
  // attribute 0x8 makes 0x41 the special code of the key; 0x20061 is the code 0x61 with the
  // attribute 0x2, and 0x62 has no attributes.
  EXPECT_EQ(keys[0].specialCode, 0x41);
  EXPECT_EQ(codesOf(keys[0]), (std::vector<char16_t>{u'a', u'b'}));
  EXPECT_EQ(keys[0].codeAttributes[0], 0x2);
  EXPECT_EQ(keys[0].codeAttributes[1], 0x0);
  // The maximum counts the 3 code lines that the key announces, the special one included, although
  // only 2 of them become codes.
  EXPECT_EQ(map.maxCodesPerKey(), 3);
  uint16_t total = 0;
  EXPECT_EQ(map.codeCount(&total), 1);
  EXPECT_EQ(total, 2);
  uint8_t keyId = 0;
  EXPECT_EQ(map.findKeyOfCode(0x41, &keyId), 0) << "a special code is not indexed";
}

TEST_F(KeyMapTest, HeaderOnlyLoadStopsAfterTheLayoutNumber) {
  const std::string path = write("header.vqm", {"3", "Head", "0xAB", "12"});
  KeyMap map;
  // The file ends after the layout number, where a full load would miss its next line. This load
  // succeeds but does not mark the map as loaded, since it has read no keys.
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadHeaderOnly));
  EXPECT_FALSE(map.isLoaded());
  EXPECT_EQ(map.layoutId(), 0xABu);
  EXPECT_EQ(map.layoutNumber(), 12);
  EXPECT_EQ(textOf(map.layoutText()), u"Head");
}

// A version 4 file with the variants 7 (key 1: a) and 9 (key 2: x, y).
const std::string kTwoVariants = lines({"4", "V", "0x0", "0", "-", "0", "2", "7", "1", "1", "1",
                                        "0x61", "9", "1", "2", "2", "0x78", "0x79"});

struct VariantCase {
  // 0 asks for the first variant in the file, here 7.
  int32_t requested;
  bool loads;
  // 0 if no variant was loaded.
  int32_t loadedVariant;
  std::vector<char16_t> codes;
};

class KeyMapVariantTest : public KeyMapTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(KeyMapVariantTest, TakesTheRequestedVariantOrReportsItMissing) {
  const VariantCase& c = GetParam();
  const std::string path = dir_ / "variants.vqm";
  zomtest::writeFile(path, kTwoVariants);
  KeyMap map(c.requested);
  EXPECT_EQ(map.load(path.c_str(), KeyMap::kLoadFull), c.loads);
  EXPECT_EQ(map.loadedVariant(), c.loadedVariant);
  // Holds for the failed load too, because the count stands in the header, ahead of the variants
  // that are searched.
  EXPECT_EQ(map.variantCount(), 2);
  if (!c.loads) {
    EXPECT_EQ(map.lastFailure(), KeyMapFailure::kVariantMissing);
    EXPECT_FALSE(map.isLoaded());
    return;
  }
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  ASSERT_EQ(map.keys(&keys, &count), 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(codesOf(keys[0]), c.codes);
}

// For 9 the reader has to pass over variant 7 and its key first; for 8 it finds no match in the
// whole file.
INSTANTIATE_TEST_SUITE_P(Variants, KeyMapVariantTest,
                         ::testing::Values(VariantCase{0, true, 7, {u'a'}},
                                           VariantCase{7, true, 7, {u'a'}},
                                           VariantCase{9, true, 9, {u'x', u'y'}},
                                           VariantCase{8, false, 0, {}}));

TEST_F(KeyMapTest, AMissingVariantAfterALoadedOneIsNotMarkedLoaded) {
  const std::string path = dir_ / "variants.vqm";
  zomtest::writeFile(path, kTwoVariants);
  KeyMap map(9);
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  map.setRequestedVariant(3);
  EXPECT_FALSE(map.load(path.c_str(), KeyMap::kLoadFull));
  // The second load clears the 9 left by the first one, so a caller cannot take the old variant
  // for the result.
  EXPECT_EQ(map.loadedVariant(), 0);
  EXPECT_EQ(map.requestedVariant(), 3);
}

TEST_F(KeyMapTest, SkippingAVersion5VariantReadsItsPositionLines) {
  const std::string path =
      write("v5variants.vqm", {"5", "V", "0x0", "0", "-", "0", "2", "1", "1", "1", "0,0", "1",
                               "0x61", "2", "1", "4", "2,3", "1", "0x7A"});
  KeyMap map(2);
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  ASSERT_EQ(map.keys(&keys, &count), 1);
  EXPECT_EQ(keys[0].keyId, 4);
  EXPECT_EQ(keys[0].row, 2);
  EXPECT_EQ(keys[0].column, 3);
}

TEST_F(KeyMapTest, CodeIndexIsOrderedByCodeAndAnswersLookups) {
  // Key 3 carries 0xFF01 (above every other code as an unsigned number) and 'b', which key 1
  // also carries.
  const std::string path = write("index.vqm", {"2", "0", "-", "0", "3", "1", "2", "0x63", "0x62",
                                               "2", "1", "0x61", "3", "2", "0xFF01", "0x62"});
  KeyMap map;
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  // One entry per code of every key, ascending by code; the two entries of 'b' in key order.
  const KeyCodeIndexEntry* first = map.findCodeEntry(u'a');
  // The letter a is the lowest code in the file, so its entry starts the index and first[0] to
  // first[4] cover all five entries: two from key 1, one from key 2 and two from key 3.
  ASSERT_NE(first, nullptr);
  const std::vector<std::pair<char16_t, uint8_t>> expected = {
      {u'a', 2}, {u'b', 1}, {u'b', 3}, {u'c', 1}, {char16_t{0xFF01}, 3}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(first[i].code, expected[i].first) << i;
    EXPECT_EQ(first[i].keyId, expected[i].second) << i;
  }
  // The result is the difference of the codes as unsigned numbers: 65281 - 97 = 65184. As a signed
  // 16-bit number 0xFF01 would be -255 and sort before a. Entries with equal codes compare as 0
  // even if their keys differ.
  EXPECT_EQ(compareCodeUnits(first[4], first[0]), 0xFF01 - u'a');
  EXPECT_EQ(compareCodeUnits(first[0], first[4]), u'a' - 0xFF01);
  EXPECT_EQ(compareCodeUnits(first[1], first[2]), 0);
  uint8_t keyId = 0;
  EXPECT_EQ(map.findKeyOfCode(u'b', &keyId), 1);
  EXPECT_EQ(keyId, 1) << "the first key carrying the code";
  EXPECT_EQ(map.findKeyOfCode(0xFF01, &keyId), 1);
  EXPECT_EQ(keyId, 3);
  EXPECT_EQ(map.findKeyOfCode(u'z', &keyId), 0);
  uint32_t count = 0;
  const char16_t* codes = nullptr;
  ASSERT_TRUE(map.codesOfKeyWithCode(u'a', &count, &codes));
  EXPECT_EQ(std::u16string(codes, count), u"a");
  EXPECT_FALSE(map.codesOfKeyWithCode(u'z', &count, &codes));
  // A null count is refused even though the code exists.
  EXPECT_FALSE(map.codesOfKeyWithCode(u'a', nullptr, &codes));
}

class KeyMapMergeTest : public KeyMapTest {
 protected:
  // Key 1 carries a and b, key 2 carries c; there are no attributes, special codes or positions.
  void SetUp() override {
    base_ =
        write("base.vqm", {"2", "0", "-", "0", "2", "1", "2", "0x61", "0x62", "2", "1", "0x63"});
  }

  std::string base_;
};

TEST_F(KeyMapMergeTest, AddsNewCodesAndJoinsAttributesOfKnownOnes) {
  const std::string extra =
      write("extra.vqm", {"3", "Other", "0x9", "5", "-", "8", "1", "1", "2", "0x10062", "0x64"});
  KeyMap map;
  ASSERT_TRUE(map.load(base_.c_str(), KeyMap::kLoadFull));
  ASSERT_TRUE(map.loadOrMerge(extra.c_str(), KeyMap::kLoadFull));
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  ASSERT_EQ(map.keys(&keys, &count), 1);
  // The b of the second file is not added again; only its attribute 0x1 is joined to the 0 it had.
  // The new d goes behind the existing codes and into the index.
  EXPECT_EQ(codesOf(keys[0]), (std::vector<char16_t>{u'a', u'b', u'd'}));
  EXPECT_EQ(keys[0].codeAttributes[1], 0x1);
  uint8_t keyId = 0;
  EXPECT_EQ(map.findKeyOfCode(u'd', &keyId), 1);
  EXPECT_EQ(keyId, 1);
  EXPECT_EQ(textOf(map.layoutText()), u"base") << "the header stays";
  EXPECT_EQ(map.layoutId(), 0u);
  EXPECT_EQ(std::string(map.layoutName()), "base");
  // Key 1 now has 3 codes, so after a merge this maximum is no upper bound for the codes of a key.
  EXPECT_EQ(map.maxCodesPerKey(), 2) << "a merge leaves the maximum";
}

// The refusal comes before any key changed: the loaded map stays as it was.
TEST_F(KeyMapMergeTest, AKeyTheMapLacksRefusesTheWholeMerge) {
  // Key 1 is known and comes before the unknown key 9. If keys were merged one by one as they are
  // read, x would already be on key 1 when key 9 is refused.
  const std::string extra =
      write("extra.vqm", {"2", "0", "-", "0", "2", "1", "1", "0x78", "9", "1", "0x79"});
  KeyMap map;
  ASSERT_TRUE(map.load(base_.c_str(), KeyMap::kLoadFull));
  EXPECT_FALSE(map.mergeFile(extra.c_str(), KeyMap::kLoadFull));
  EXPECT_EQ(map.lastFailure(), KeyMapFailure::kUnknownKey);
  uint32_t count = 0;
  const char16_t* codes = nullptr;
  ASSERT_TRUE(map.codesOfKeyWithCode(u'a', &count, &codes));
  EXPECT_EQ(std::u16string(codes, count), u"ab");
  EXPECT_TRUE(map.isLoaded());
}

TEST_F(KeyMapMergeTest, ACodeOnAnotherKeyIsAddedToTheKeyWithoutASecondIndexEntry) {
  const std::string extra = write("extra.vqm", {"2", "0", "-", "0", "1", "2", "1", "0x61"});
  KeyMap map;
  ASSERT_TRUE(map.load(base_.c_str(), KeyMap::kLoadFull));
  ASSERT_TRUE(map.mergeFile(extra.c_str(), KeyMap::kLoadFull));
  uint16_t total = 0;
  map.codeCount(&total);
  // The keys now hold four codes, a and b on key 1 and c and a on key 2, but the total stays 3
  // because a already had an entry. A lookup of a therefore still leads to key 1.
  EXPECT_EQ(total, 3);
  uint8_t keyId = 0;
  EXPECT_EQ(map.findKeyOfCode(u'a', &keyId), 1);
  EXPECT_EQ(keyId, 1);
  uint32_t count = 0;
  const char16_t* codes = nullptr;
  ASSERT_TRUE(map.codesOfKeyWithCode(u'c', &count, &codes));
  EXPECT_EQ(std::u16string(codes, count), u"ca");
}

TEST_F(KeyMapMergeTest, MatchingBySpecialCodeNeedsTheSameSpecialCode) {
  const std::string special =
      write("special.vqm", {"2", "0", "-", "0", "1", "1", "2", "0x80051", "0x71"});
  KeyMap byId;
  ASSERT_TRUE(byId.load(base_.c_str(), KeyMap::kLoadFull));
  EXPECT_TRUE(byId.mergeFile(special.c_str(), KeyMap::kLoadFull));
  // Key 1 has the special code 0x51 in the second file and none in the base. The ids are equal,
  // which is enough for the default matching, but in this mode the key finds no partner and the
  // merge is refused.
  KeyMap bySpecialCode(0, KeyMap::kMatchSpecialCode);
  ASSERT_TRUE(bySpecialCode.load(base_.c_str(), KeyMap::kLoadFull));
  EXPECT_FALSE(bySpecialCode.mergeFile(special.c_str(), KeyMap::kLoadFull));
}

TEST_F(KeyMapMergeTest, WithoutALoadedTableMergingFailsAndLoadOrMergeLoads) {
  KeyMap map;
  EXPECT_FALSE(map.mergeFile(base_.c_str(), KeyMap::kLoadFull));
  EXPECT_EQ(map.lastFailure(), KeyMapFailure::kNotLoaded);
  // Whether a table is loaded decides what loadOrMerge does: here it loads the file, while in the
  // tests with a loaded base it merges.
  EXPECT_TRUE(map.loadOrMerge(base_.c_str(), KeyMap::kLoadFull));
  EXPECT_EQ(std::string(map.layoutName()), "base");
}

// Four keys of a version 5 layout: a at (0,0), b at (0,10), c at (1,15), d at (0,30); column
// step 10 (reach 15), row step 1.
class KeyMapNeighbourTest : public KeyMapTest {
 protected:
  void SetUp() override {
    const std::string path =
        write("near.vqm", {"5", "N",    "0x0", "0",    "-",    "0",    "1",    "1",   "4",
                           "1", "0,0",  "2",   "0x61", "0x41", "2",    "0,10", "1",   "0x62",
                           "3", "1,15", "1",   "0x63", "4",    "0,30", "1",    "0x64"});
    // When an ASSERT fails in SetUp, googletest skips the test body, so no test runs on a map that
    // did not load.
    ASSERT_TRUE(map_.load(path.c_str(), KeyMap::kLoadFull));
  }

  KeyMap map_;
};

TEST_F(KeyMapNeighbourTest, StepsComeFromTheFirstKeysThatDiffer) {
  // Keys 1 and 2 lie 10 columns apart in one row, and key 3 is the first in another row. The reach
  // of 15 is one and a half column steps.
  EXPECT_EQ(map_.keySteps().column, 10);
  EXPECT_EQ(map_.keySteps().row, 1);
}

TEST_F(KeyMapNeighbourTest, WeightsFollowTheDistanceOfTheKeys) {
  struct Case {
    char16_t a;
    char16_t b;
    int near;
    float weight;
  };
  // a and c lie exactly 15 columns and one row apart, so the reach itself still counts as near. b
  // and c are 5 columns apart in neighbouring rows and weigh more, 1.5. a and d share a row, but
  // their 30 columns are twice the reach.
  const Case cases[] = {
      {u'a', u'A', 1, 2.5f},  // one key
      {u'a', u'b', 1, 2.0f},  // one column step in a row
      {u'a', u'c', 1, 1.2f},  // a row step and the reach
      {u'b', u'c', 1, 1.5f},  // within the reach otherwise
      {u'a', u'd', 0, 0.0f},  // beyond the reach
      {u'a', u'z', 0, 0.0f},  // no key
  };
  for (const Case& c : cases) {
    // Starts at a value that no case expects, so a weight of 0 shows that the function wrote it.
    float weight = -1.0f;
    EXPECT_EQ(map_.keyProximityWeight(c.a, c.b, &weight), c.near) << char(c.a) << char(c.b);
    EXPECT_EQ(weight, c.weight) << char(c.a) << char(c.b);
    EXPECT_EQ(map_.keysAreNear(c.a, c.b), c.near) << char(c.a) << char(c.b);
    EXPECT_EQ(map_.entryIsNear(map_.findCodeEntry(c.a), c.b), c.near);
  }
  // A null entry, which findCodeEntry returns for a cleared map, counts as not near.
  EXPECT_EQ(map_.entryIsNear(nullptr, u'a'), 0);
}

TEST_F(KeyMapTest, WithoutPositionsNoCodesAreNear) {
  const std::string path = write("flat.vqm", {"2", "0", "-", "0", "1", "1", "2", "0x61", "0x62"});
  KeyMap map;
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  float weight = -1.0f;
  // Both codes sit on key 1, which would weigh 2.5 in a map with positions; without them not even
  // codes of the same key are near.
  EXPECT_EQ(map.keyProximityWeight(u'a', u'b', &weight), 0);
  EXPECT_EQ(weight, 0.0f);
  EXPECT_EQ(map.keysAreNear(u'a', u'b'), 0);
}

TEST_F(KeyMapTest, ClearEmptiesTheMap) {
  const std::string path = write("flat.vqm", {"2", "0", "-", "0", "1", "1", "1", "0x61"});
  KeyMap map;
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  map.clear();
  EXPECT_FALSE(map.isLoaded());
  // The name becomes an empty string and not null, so it can still be turned into a std::string.
  EXPECT_EQ(std::string(map.layoutName()), "");
  EXPECT_EQ(map.findCodeEntry(u'a'), nullptr);
}

}  // namespace
