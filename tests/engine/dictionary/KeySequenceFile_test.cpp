// The key-sequence file (".vqn") of a word prefix index and a key map: the keys of a character,
// the exact bytes of small files, and the refusal of tables whose counts do not fit 16 bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "PrefixIndexFixtures.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "support/CharacterKeyTable.h"

namespace {

using dictionarytest::Bytes;
using dictionarytest::DictionaryFiles;
using dictionarytest::Source;
using prefixtest::ItnImage;

constexpr uint16_t kKeyboardType = 0x0102;

std::vector<uint32_t> keyRange(uint32_t from, uint32_t count) {
  std::vector<uint32_t> keys;
  for (uint32_t i = 0; i < count; ++i) keys.push_back(from + i);
  return keys;
}

class KeySequenceFileTest : public testing::Test {
 protected:
  ~KeySequenceFileTest() override {
    if (file_ != nullptr) ZOMPal_CloseFileNoCommit(&context_, file_);
  }

  // An index built from the words (and special rows) of a dictionary with id 2 and data version 7.
  void build(const std::vector<std::u16string>& words,
             std::vector<std::pair<char16_t, std::u16string>> rows = {}) {
    Source source;
    source.header = dictionarytest::header();
    for (const std::u16string& word : words) source.words.push_back({word, 0});
    source.rows = std::move(rows);
    dictionary_ = files_.load(dictionarytest::buildImage(source).bytes);
    ASSERT_EQ(index_.build(dictionary_.get()), kResultSuccess);
  }

  // Writes the file and hands back its bytes as they stand in the file's memory image.
  Bytes write(const CharacterKeyLookup& keys) {
    EXPECT_EQ(index_.writeKeySequenceFile(&file_, path().c_str(), &keys, kKeyboardType),
              kResultSuccess);
    if (file_ == nullptr) return {};
    return Bytes(file_->buffer, file_->buffer + file_->size);
  }

  std::string path() const { return files_.dir() / "test.vqn"; }

  std::vector<uint8_t> keysOf(const CharacterKeyLookup& keys, char16_t character,
                              uint32_t maximum = kMaxKeysPerUnit) {
    uint8_t bytes[16] = {};
    uint32_t count = 99;
    const EngineResult result = index_.keysForCharacter(&keys, character, bytes, maximum, &count);
    if (maximum > 0) {
      EXPECT_EQ(result, count > 0 ? kResultSuccess : kResultFalse);
    }
    return std::vector<uint8_t>(bytes, bytes + count);
  }

  DictionaryFiles files_;
  std::unique_ptr<CompressedDictionary> dictionary_;
  WordPrefixIndex index_;
  ZOMPalContext context_{};
  ZOMPalFile* file_ = nullptr;
};

// One prefix entry of a run, and a run: its key bytes and entries.
struct KeyEntry {
  std::u16string units;
  uint8_t flags;
  WordId first;
  WordId last;
};
struct KeyRun {
  std::vector<uint8_t> keys;
  std::vector<KeyEntry> entries;
};

// A key table of the file: its length, its run count and its runs.
Bytes keyTable(uint32_t length, const std::vector<KeyRun>& runs) {
  ItnImage table;
  table.u8(length).u16(static_cast<uint32_t>(runs.size()));
  for (const KeyRun& run : runs) {
    for (uint8_t key : run.keys) table.u8(key);
    table.u16(static_cast<uint32_t>(run.entries.size()));
    for (const KeyEntry& entry : run.entries) {
      for (char16_t unit : entry.units) table.u16(unit);
      table.u8(entry.flags).u32(entry.first).u32(entry.last);
    }
  }
  return table.bytes();
}

// The header (0, the format version 1 in host order, id 2, data version 7, the keyboard type)
// and the three tables.
Bytes keyFile(const Bytes& one, const Bytes& two, const Bytes& three) {
  Bytes file = ItnImage().u8(0).u8(1).u8(0).u8(0).u8(0).u8(2).u32(7).u16(kKeyboardType).bytes();
  for (const Bytes* table : {&one, &two, &three}) {
    file.insert(file.end(), table->begin(), table->end());
  }
  return file;
}

constexpr uint8_t kExact = 0x80;
constexpr uint8_t kFirstChild = 0x40;

TEST_F(KeySequenceFileTest, FindsTheKeysOfACharacterOrOfItsBase) {
  build({u"a"}, {{u'a', u"\u00E0\u00E2"}, {u'o', u"\u00F6"}, {u'u', u"\u00FC\u00E0"}});
  CharacterKeyTable keys{{u'a', {0x103, 0x207}}, {u'\u00E2', {9}}, {u'z', keyRange(1, 12)}};
  EXPECT_EQ(keysOf(keys, u'a'), std::vector<uint8_t>({7, 3})) << "low bytes, last record first";
  EXPECT_EQ(keysOf(keys, u'\u00E2'), std::vector<uint8_t>({9})) << "an alternative on its own key";
  EXPECT_EQ(keysOf(keys, u'\u00E0'), std::vector<uint8_t>({7, 3})) << "typed with its base a";
  EXPECT_TRUE(keysOf(keys, u'\u00F6').empty()) << "its base o has no key";
  EXPECT_TRUE(keysOf(keys, u'q').empty()) << "in no row";
  EXPECT_EQ(keysOf(keys, u'z'), std::vector<uint8_t>({12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
  EXPECT_EQ(keysOf(keys, u'z', 2), std::vector<uint8_t>({12, 11}));
  EXPECT_TRUE(keysOf(keys, u'a', 0).empty());
  uint32_t count = 5;
  EXPECT_EQ(index_.keysForCharacter(&keys, u'a', nullptr, 0, &count), kResultSuccess)
      << "found, though no room to copy";
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(index_.keysForCharacter(nullptr, u'a', nullptr, 0, &count), kResultFalse);
  EXPECT_EQ(count, 0u);
}

TEST_F(KeySequenceFileTest, WritesEachKeyCombinationAsARecordOfItsRun) {
  // a lies on two keys, so a and ab appear in two runs; q has no key, so aq is left out.
  build({u"a", u"ab", u"aq", u"b"});
  const CharacterKeyTable keys{{u'a', {3, 7}}, {u'b', {5}}};
  const WordId a = makeWordId(1, 2);
  const WordId ab = makeWordId(2, 2);
  const WordId aq = makeWordId(3, 2);
  const WordId b = makeWordId(4, 2);
  const KeyEntry entryA{u"a", kExact | 2, a, aq};
  const KeyEntry entryB{u"b", kExact, b, b};
  const KeyEntry entryAB{u"ab", kExact | kFirstChild, ab, ab};
  const Bytes expected =
      keyFile(keyTable(1, {{{3}, {entryA}}, {{5}, {entryB}}, {{7}, {entryA}}}),
              keyTable(2, {{{3, 5}, {entryAB}}, {{7, 5}, {entryAB}}}), keyTable(3, {}));
  EXPECT_EQ(write(keys), expected);
  EXPECT_EQ(file_->scrambled, 0) << "a plain image, not a descrambled one";
  EXPECT_FALSE(std::filesystem::exists(path())) << "nothing on disk before the owner commits";
  ASSERT_EQ(ZOMPal_CloseFile(&context_, file_), kResultSuccess);
  file_ = nullptr;
  const std::string stored = zomtest::readFile(path());
  EXPECT_EQ(Bytes(stored.begin(), stored.end()), expected);
}

TEST_F(KeySequenceFileTest, KeepsEntriesOfOneKeyCodeInTableOrder) {
  // a and e share key 4: the run holds a's entries first, each with its own combinations.
  build({u"ab", u"eb", u"ec"});
  const CharacterKeyTable keys{{u'a', {4}}, {u'e', {4}}, {u'b', {6, 2}}, {u'c', {2}}};
  const Bytes file = write(keys);
  const KeyEntry ab{u"ab", kExact, makeWordId(1, 2), makeWordId(1, 2)};
  const KeyEntry eb{u"eb", kExact, makeWordId(2, 2), makeWordId(2, 2)};
  const KeyEntry ec{u"ec", kExact, makeWordId(3, 2), makeWordId(3, 2)};
  const Bytes expected = keyTable(2, {{{4, 2}, {ab, eb, ec}}, {{4, 6}, {ab, eb}}});
  // After the header: the one-unit table, one run of key 4 with the entries a and e.
  const size_t twoUnitTable = 12 + 3 + (1 + 2) + 2 * (2 + 1 + 8);
  ASSERT_GE(file.size(), twoUnitTable + expected.size());
  EXPECT_EQ(Bytes(file.begin() + twoUnitTable, file.begin() + twoUnitTable + expected.size()),
            expected);
}

TEST_F(KeySequenceFileTest, WritesTheHeaderOfAnEmptyOneUnitTable) {
  build({u"ab"});
  index_.releaseBuildTables();
  const CharacterKeyTable keys{{u'a', {1}}, {u'b', {2}}};
  const Bytes file = write(keys);
  ASSERT_GE(file.size(), 15u);
  EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 15), Bytes({1, 0, 0}));
  EXPECT_EQ(Bytes(file.begin() + 15, file.begin() + 20), Bytes({2, 0, 1, 1, 2}));
}

TEST_F(KeySequenceFileTest, ACharacterOnTwelveKeysKeepsTheLastTen) {
  build({u"a"});
  const CharacterKeyTable keys{{u'a', keyRange(1, 12)}};
  std::vector<KeyRun> runs;
  for (uint8_t key = 3; key <= 12; ++key) {
    runs.push_back({{key}, {{u"a", kExact, makeWordId(1, 2), makeWordId(1, 2)}}});
  }
  EXPECT_EQ(write(keys), keyFile(keyTable(1, runs), keyTable(2, {}), keyTable(3, {})));
}

// Sixty-six three-letter words over the letters a to y, all distinct.
std::vector<std::u16string> threeLetterWords() {
  std::vector<std::u16string> words;
  for (char16_t i = 0; words.size() < 66; ++i) {
    words.push_back(
        {static_cast<char16_t>(u'a' + i % 25), static_cast<char16_t>(u'a' + i / 25), u'z'});
  }
  return words;
}

TEST_F(KeySequenceFileTest, RefusesTablesTheSixteenBitCountsCannotHold) {
  build(threeLetterWords());
  // Ten distinct keys for each letter: 66 three-unit entries of 1,000 key codes each make 66,000
  // runs.
  CharacterKeyTable manyRuns;
  for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
    for (uint32_t key : keyRange(10 * (letter - u'a'), 10)) manyRuns.add(letter, key);
  }
  // Every letter ten times on key 1: 66,000 records of the one key code 0x010101.
  CharacterKeyTable longRun;
  for (char16_t letter = u'a'; letter <= u'z'; ++letter) {
    for (int i = 0; i < 10; ++i) longRun.add(letter, 1);
  }
  for (const CharacterKeyTable* keys : {&manyRuns, &longRun}) {
    ZOMPalFile stale{};
    ZOMPalFile* out = &stale;
    EXPECT_EQ(index_.writeKeySequenceFile(&out, path().c_str(), keys, kKeyboardType), kResultFalse);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path()));
  }
  // One key per letter: 66 records in one run.
  CharacterKeyTable fewKeys;
  for (char16_t letter = u'a'; letter <= u'z'; ++letter) fewKeys.add(letter, 1);
  EXPECT_FALSE(write(fewKeys).empty());
}

TEST_F(KeySequenceFileTest, RefusesMissingArguments) {
  build({u"a"});
  const CharacterKeyTable keys{{u'a', {1}}};
  ZOMPalFile stale{};
  ZOMPalFile* out = &stale;
  EXPECT_EQ(index_.writeKeySequenceFile(&out, nullptr, &keys, 1), kResultBadArgument);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(index_.writeKeySequenceFile(&out, path().c_str(), nullptr, 1), kResultBadArgument);
  EXPECT_EQ(index_.writeKeySequenceFile(nullptr, path().c_str(), &keys, 1), kResultBadArgument);
}

TEST(CompareKeyRecordsTest, OrdersByKeyCodeThenSequenceAsUnsignedNumbers) {
  const KeySequenceRecord low{0x00000001, 7, 0};
  const KeySequenceRecord high{0x00FF0000, 0, 0};
  const KeySequenceRecord highLater{0x00FF0000, 1ull << 40, 0};
  EXPECT_LT(compareKeyRecords(&low, &high), 0);
  EXPECT_GT(compareKeyRecords(&high, &low), 0);
  EXPECT_LT(compareKeyRecords(&high, &highLater), 0);
  EXPECT_EQ(compareKeyRecords(&high, &high), 0);
}

}  // namespace
