/*
 * Tests a table that maps one to three typed keys to word prefixes and to ranges of word ids. The
 * first fixture turns an Image into bytes, writes them to a temporary file and loads it, to check
 * headers, lookups, id ranges and damaged input. The second derives the image from a short word
 * list and runs typed text through an edit distance matrix into a ranked list of words and costs.
 * There the word list, the dictionary and the image must agree in order and slot, because ranked
 * ids are turned back into words by index.
 */
#include "KeyPrefixTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "support/CorrectionFakes.h"
#include "support/KeyMapFiles.h"
#include "support/KeyPrefixFiles.h"
#include "support/ZOMTestContext.h"

namespace keyprefixtabletest {
namespace {

using correctiontest::FakeDictionary;
using correctiontest::WordCountTable;
using keyprefixfiles::Entry;
using keyprefixfiles::Image;
using keyprefixfiles::Row;
using Bytes = std::vector<uint8_t>;

// Lets a unique_ptr own a matrix that is released through a static function. destroy() wants the
// address of a pointer, so it gets that of the local parameter, not of the one inside the
// unique_ptr.
struct MatrixDeleter {
  void operator()(EditDistanceMatrix* matrix) const { EditDistanceMatrix::destroy(&matrix); }
};

class KeyPrefixTableTest : public ::testing::Test {
 protected:
  // Sends the bytes through a real file, so the table reads them by the platform's file calls. The
  // open file is handed over to load() and not closed here. The check is an EXPECT because ASSERT
  // macros need a function that returns void.
  EngineResult load(KeyPrefixTable& table, const Bytes& bytes) {
    const std::string path = dir_ / "table.vqn";
    zomtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
    ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path.c_str());
    EXPECT_NE(file, nullptr);
    return table.load(&context_, file);
  }

  // A small valid image. Section k - 1 holds the rows of k keys, and their entries have k
  // characters. Rows stand in ascending key order, which load() insists on. Key 7 carries two
  // entries, u and its umlaut, and the second has ids 11..12 without the slot bits 0x02000000 of
  // the others, for the span and range checks.
  static Image sample() {
    Image image;
    image.sections[0] = {{{5}, {{u"e", 0x83, 0x02000001, 0x02000009}}},
                         {{7}, {{u"u", 0x00, 0x0200000A, 0x0200000A}, {u"\u00FC", 0x05, 11, 12}}}};
    image.sections[1] = {{{5, 7}, {{u"eu", 0x41, 0x02000003, 0x02000004}}}};
    image.sections[2] = {{{5, 7, 9}, {{u"eux", 0xBF, 0x02000003, 0x02000003}}}};
    return image;
  }

  // Members are destroyed in reverse order, so the system context outlives the temporary directory
  // and the file context.
  zomtest::ScopedSystemContext system_;
  zomtest::TempDir dir_;
  ZOMPalContext context_{};
};

TEST_F(KeyPrefixTableTest, ReadsEveryEntryBackInBothHeaderForms) {
  for (bool shortHeader : {false, true}) {
    Image image = sample();
    image.shortHeader = shortHeader;
    image.dictionaryId = 7;
    image.dataVersion = 0x00030002;
    image.keyboardType = 0x1234;
    KeyPrefixTable table;
    ASSERT_EQ(load(table, keyprefixfiles::bytes(image)), kResultSuccess);
    EXPECT_EQ(table.formatVersion(), 1u);
    uint16_t keyboardType = 0;
    uint8_t id = 0;
    uint32_t version = 0;
    ASSERT_EQ(table.headerValues(&keyboardType, &id, &version), kResultSuccess);
    EXPECT_EQ(keyboardType, 0x1234);
    EXPECT_EQ(id, 7);
    EXPECT_EQ(version, 0x00030002u);
    for (uint32_t k = 1; k <= 3; ++k) {
      ASSERT_EQ(table.rowCount(k), image.sections[k - 1].size());
      for (size_t r = 0; r < image.sections[k - 1].size(); ++r) {
        const Row& expected = image.sections[k - 1][r];
        const KeyPrefixRow& row = table.rows(k)[r];
        // The expected key puts the first typed key in the highest byte used: 5, 7, 9 gives
        // 0x050709, and the single key 5 gives 0x05.
        uint32_t packed = 0;
        for (uint8_t key : expected.keys) packed = (packed << 8) | key;
        EXPECT_EQ(row.packedKey, packed);
        ASSERT_EQ(row.entryCount, expected.entries.size());
        for (size_t e = 0; e < expected.entries.size(); ++e) {
          const Entry& want = expected.entries[e];
          const KeyPrefixEntry& got = row.entries[e];
          EXPECT_EQ(std::u16string(got.characters, k), want.characters);
          // One flag byte carries three values: bit 7 for a word, bit 6 for a prefix that is a
          // word, and the low six bits for the budget. 0x83 reads as word, no prefix word, budget
          // 3; 0xBF as word, no prefix word, budget 63.
          EXPECT_EQ(got.isWord, want.flags >> 7);
          EXPECT_EQ(got.prefixIsWord, (want.flags >> 6) & 1);
          EXPECT_EQ(got.budget, want.flags & 0x3F);
          EXPECT_EQ(got.firstWordId, want.first);
          EXPECT_EQ(got.lastWordId, want.last);
        }
      }
    }
  }
}

TEST_F(KeyPrefixTableTest, RefusesAFileOfAnotherKeyboardDictionaryOrVersion) {
  // The first case matches the default header values of an Image; the others each change a single
  // value, so a refusal can be traced to that field. A mismatch gives kResultBadFileHeader, unlike
  // the kResultBadData of a damaged file.
  struct Case {
    const char* name;
    uint16_t keyboardType;
    uint8_t id;
    uint32_t version;
    EngineResult result;
  } cases[] = {{"same", 1, 2, 1, kResultSuccess},
               {"keyboard", 2, 2, 1, kResultBadFileHeader},
               {"dictionary", 1, 3, 1, kResultBadFileHeader},
               {"version", 1, 2, 2, kResultBadFileHeader}};
  for (const Case& c : cases) {
    KeyPrefixTable table;
    const std::string path = dir_ / "verify.vqn";
    const Bytes bytes = keyprefixfiles::bytes(sample());
    zomtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
    ZOMPalFile* file = ZOMPal_OpenFileForRead(&context_, path.c_str());
    EXPECT_EQ(table.loadAndVerify(&context_, file, c.keyboardType, c.id, c.version), c.result)
        << c.name;
  }
}

TEST_F(KeyPrefixTableTest, EmptySectionsAndEmptyRowsFindNothing) {
  Image image;
  // Two of the three rows have no entries. After loading just the row for keys 1, 3 is left, so a
  // lookup of 1, 2 gives the same result as an unknown key.
  image.sections[1] = {{{1, 2}, {}}, {{1, 3}, {{u"ab", 0x80, 5, 5}}}, {{1, 4}, {}}};
  KeyPrefixTable table;
  ASSERT_EQ(load(table, keyprefixfiles::bytes(image)), kResultSuccess);
  EXPECT_EQ(table.rowCount(1), 0);
  EXPECT_EQ(table.rowCount(2), 1) << "rows without entries are dropped";
  std::vector<const KeyPrefixEntry*> found;
  const uint8_t empty[] = {1, 2};
  EXPECT_EQ(table.findEntries(2, empty, &found), kResultNotFound);
  const uint8_t full[] = {1, 3};
  EXPECT_EQ(table.findEntries(2, full, &found), kResultSuccess);
  EXPECT_EQ(found.size(), 1u);
  const uint8_t one[] = {1};
  EXPECT_EQ(table.findEntries(1, one, &found), kResultNotFound);
  // The outputs start at 9 so that the zeros must have been written by the call. The entry 5..5 in
  // the two-key section does not count: the span stays empty when the one-key section is empty.
  uint32_t first = 9;
  uint32_t last = 9;
  uint32_t span = 9;
  table.wordIdSpan(&first, &last, &span);
  EXPECT_EQ(first + last + span, 0u);

  KeyPrefixTable nothing;
  ASSERT_EQ(load(nothing, keyprefixfiles::bytes(Image{})), kResultSuccess);
  for (uint32_t k = 1; k <= 3; ++k) {
    const uint8_t keys[] = {1, 1, 1};
    EXPECT_EQ(nothing.findEntries(k, keys, &found), kResultNotFound);
  }
}

TEST_F(KeyPrefixTableTest, LookupArgumentsAndASecondLoad) {
  KeyPrefixTable table;
  std::vector<const KeyPrefixEntry*> found;
  // One array serves all lengths, as the first argument of findEntries() says how many keys are
  // used. Lengths 0 and 4 lie just outside the valid range of 1 to 3.
  const uint8_t keys[] = {5, 7, 9};
  EXPECT_EQ(table.findEntries(1, keys, &found), kResultNotInitialised);
  EXPECT_EQ(table.headerValues(nullptr, nullptr, nullptr), kResultNotInitialised);
  ASSERT_EQ(load(table, keyprefixfiles::bytes(sample())), kResultSuccess);
  EXPECT_EQ(table.findEntries(0, keys, &found), kResultBadArgument);
  EXPECT_EQ(table.findEntries(4, keys, &found), kResultBadArgument);
  EXPECT_EQ(table.findEntries(1, nullptr, &found), kResultBadArgument);
  EXPECT_EQ(table.findEntries(3, keys, &found), kResultSuccess);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->characters[2], u'x');
  // The file is closed also when the load is refused (a leak would show under ASan).
  EXPECT_EQ(load(table, keyprefixfiles::bytes(sample())), kResultNotInitialised);
  // A loaded table refuses another load until release() has emptied it; after that the same object
  // can be used again.
  table.release();
  EXPECT_FALSE(table.isLoaded());
  EXPECT_EQ(load(table, keyprefixfiles::bytes(sample())), kResultSuccess);
}

TEST_F(KeyPrefixTableTest, SpanAndRangeChecksCoverEveryEntry) {
  KeyPrefixTable table;
  ASSERT_EQ(load(table, keyprefixfiles::bytes(sample())), kResultSuccess);
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t span = 0;
  table.wordIdSpan(&first, &last, &span);
  // The smallest first id and the largest last id may come from different entries. Here 11 is from
  // the umlaut entry and 0x0200000A from its neighbour u, and the span counts both ends, hence the
  // + 1.
  EXPECT_EQ(first, 11u);
  EXPECT_EQ(last, 0x0200000Au);
  EXPECT_EQ(span, 0x0200000Au - 11 + 1);
  // The entry 11..12 of another slot lies outside a dictionary of slot 2.
  EXPECT_EQ(table.checkWordRanges(0x02000001, 20), kResultBadFileHeader);

  // Moves the stray entry into slot 2, so the highest id is 0x0200000C. Starting at 0x02000001, a
  // dictionary of 12 words ends exactly there, and one of 11 words ends one short.
  Image inside = sample();
  inside.sections[0][1].entries[1] = {u"\u00FC", 0x05, 0x0200000B, 0x0200000C};
  KeyPrefixTable good;
  ASSERT_EQ(load(good, keyprefixfiles::bytes(inside)), kResultSuccess);
  EXPECT_EQ(good.checkWordRanges(0x02000001, 12), kResultSuccess);
  EXPECT_EQ(good.checkWordRanges(0x02000001, 11), kResultBadFileHeader) << "past the last word";
  EXPECT_EQ(good.checkWordRanges(0x02000002, 20), kResultBadFileHeader) << "before the first";

  // Both ids lie inside the dictionary, so the order of the two is all that can fail. load()
  // accepts such a range; it is checkWordRanges() that finds it, here in the three-key section.
  Image reversed = inside;
  reversed.sections[2][0].entries[0] = {u"eux", 0x80, 0x02000004, 0x02000003};
  KeyPrefixTable bad;
  ASSERT_EQ(load(bad, keyprefixfiles::bytes(reversed)), kResultSuccess);
  EXPECT_EQ(bad.checkWordRanges(0x02000001, 12), kResultBadFileHeader) << "first above last";
}

// Damaged files: refused with 11 and nothing of them loaded.
TEST_F(KeyPrefixTableTest, RefusesDamagedFiles) {
  const Bytes good = keyprefixfiles::bytes(sample());
  std::vector<std::pair<std::string, Bytes>> cases;
  // Each proper prefix of the valid file is a case, from 0 bytes to one byte short, so a cut
  // inside any field has to be noticed.
  for (size_t size = 0; size < good.size(); ++size) {
    cases.emplace_back("cut at " + std::to_string(size), Bytes(good.begin(), good.begin() + size));
  }
  Image lengths = sample();
  lengths.lengths[1] = 3;
  lengths.lengths[2] = 2;
  cases.emplace_back("key lengths out of order", keyprefixfiles::bytes(lengths));
  Image unsorted = sample();
  std::swap(unsorted.sections[0][0], unsorted.sections[0][1]);
  cases.emplace_back("rows out of order", keyprefixfiles::bytes(unsorted));
  Image twice = sample();
  twice.sections[0][1].keys = {5};
  cases.emplace_back("one key twice", keyprefixfiles::bytes(twice));
  // Counts far beyond the bytes that follow.
  Bytes rows = good;
  // The offsets here and in the next case are fixed positions in the bytes of sample() with its
  // default header. If the header or the layout changes, they must move too, or another field gets
  // damaged instead.
  rows[13] = 0xFF;
  rows[14] = 0xFF;
  cases.emplace_back("row count", rows);
  Bytes entries = good;
  entries[16] = 0xFF;
  entries[17] = 0xFF;
  cases.emplace_back("entry count", entries);
  for (const auto& [name, bytes] : cases) {
    KeyPrefixTable table;
    if (bytes.empty()) {
      const std::string path = dir_ / "empty.vqn";
      zomtest::writeFile(path, "");
      EXPECT_EQ(table.load(&context_, ZOMPal_OpenFileForRead(&context_, path.c_str())),
                kResultBadData);
    } else {
      EXPECT_EQ(load(table, bytes), kResultBadData) << name;
    }
    EXPECT_FALSE(table.isLoaded()) << name;
    EXPECT_EQ(table.rowCount(1) + table.rowCount(2) + table.rowCount(3), 0) << name;
  }
}

// A small English-like dictionary on a QWERTY layout with the digit and full stop on a key of
// their own, its prefix file, usage counts and a matrix.
class KeyPrefixCollectionTest : public KeyPrefixTableTest {
 protected:
  // The order matters: the key map must be loaded before the matrix and the image use it, and the
  // words sorted before ids, counts and ranges are taken from their positions.
  void SetUp() override {
    std::vector<keymapfiles::Key> keys =
        keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"});
    keys.push_back({40, 3, 0, u"1."});
    ASSERT_TRUE(keyMap_.load(keymapfiles::writeKeyMapFile(dir_, "qwerty.vqm", 1, keys).c_str(),
                             KeyMap::kLoadFull));
    words_ = {u".com", u"1st", u"a",  u"ab",  u"abc", u"abd", u"abdo", u"abe",
              u"bdo",  u"op",  u"qp", u"qpa", u"s",   u"sat", u"vat"};
    std::sort(words_.begin(), words_.end());
    dictionary_ = FakeDictionary(2, words_);
    // Counts follow the sorted position: a at index 2 gets 102, s at index 12 gets 112, and the
    // last of the 15 words gets 114.
    for (size_t i = 0; i < words_.size(); ++i) counts_.set(dictionary_.idOf(i), 100 + i);
    EditDistanceMatrix* matrix = nullptr;
    ASSERT_EQ(EditDistanceMatrix::create(&matrix), kResultSuccess);
    matrix_.reset(matrix);
    // The key map is passed by address; it is declared ahead of matrix_, so it is destroyed after
    // it.
    matrix_->setKeyMap(&keyMap_);
    ASSERT_EQ(ranked_.create(64), kResultSuccess);
    // The slot 2 must be the one given to the dictionary above, or the ids in the ranges would not
    // be the dictionary's.
    image_ = keyprefixfiles::fromWords(words_, keyMap_, 2);
  }

  // Finds the entry for a prefix of one to three characters and returns a reference into image_,
  // so a test can change its flags before collect() writes the image out. A missing prefix is
  // reported as a failure, and the first one-key entry is returned just to have something valid to
  // refer to.
  Entry& entryOf(const std::u16string& prefix) {
    for (Row& row : image_.sections[prefix.size() - 1]) {
      for (Entry& entry : row.entries) {
        if (entry.characters == prefix) return entry;
      }
    }
    ADD_FAILURE() << "no entry";
    return image_.sections[0][0].entries[0];
  }

  // The word must be in words_; for a missing one the search ends at end(), and the index would be
  // one past the last word.
  WordId idOf(const std::u16string& word) const {
    return dictionary_.idOf(std::find(words_.begin(), words_.end(), word) - words_.begin());
  }

  // Loads the image, collects the corrections of the typed keys and returns the ranked words
  // with their costs.
  std::map<std::u16string, uint64_t> collect(const std::u16string& typed,
                                             EngineResult expected = kResultSuccess) {
    KeyPrefixTable table;
    EXPECT_EQ(load(table, keyprefixfiles::bytes(image_)), kResultSuccess);
    table.setLocaleRecord(&minimumCounts_);
    EXPECT_EQ(matrix_->setInput(typed.data(), static_cast<uint32_t>(typed.size()), &dictionary_),
              kResultSuccess);
    // The list and the records belong to the fixture, so they are emptied here; a test may call
    // collect() twice and must not see the words of the first call again.
    ranked_.clear();
    records_.clear();
    EXPECT_EQ(table.collectCorrections(static_cast<uint32_t>(typed.size()), 0, matrix_.get(),
                                       &records_, &dictionary_, &ranked_, &counts_),
              expected);
    std::map<std::u16string, uint64_t> found;
    RankedListNode* node = ranked_.head;
    for (uint16_t i = 0; i < ranked_.count; ++i, node = node->next) {
      // Ids count from 1 and words_ from 0, hence the - 1.
      const uint32_t index = wordIdIndex(static_cast<WordId>(node->item));
      found[words_[index - 1]] = node->primaryKey;
    }
    return found;
  }

  std::vector<std::u16string> words_;
  FakeDictionary dictionary_;
  WordCountTable counts_;
  KeyMap keyMap_;
  std::unique_ptr<EditDistanceMatrix, MatrixDeleter> matrix_;
  RankedList ranked_;
  Image image_;
  LocaleCodePairs minimumCounts_{nullptr, 0};
  std::vector<PhraseKeyRecord> records_;
};

TEST_F(KeyPrefixCollectionTest, OneKeyCorrectionsSkipDigitsAndPunctuationAndHonourMinimumCounts) {
  // The minimum of 150 is above all counts in the list, so whatever is still found has passed for
  // another reason. The array must live as long as minimumCounts_ points to it, and the pointer is
  // reset below to show that s, with count 112, then appears at cost 1000.
  LocaleCodePair pairs[] = {{1, 150}};
  minimumCounts_ = {pairs, 1};
  const auto found = collect(u"a");
  EXPECT_EQ(found.at(u"a"), 0u) << "an exact word is offered below the minimum count";
  EXPECT_EQ(found.at(u"ab"), 1000u) << "the completion through the entry's budget";
  EXPECT_EQ(found.count(u"s"), 0u) << "a corrected word below the minimum count";
  EXPECT_EQ(found.count(u"1st"), 0u);
  EXPECT_EQ(found.count(u".com"), 0u);
  for (const PhraseKeyRecord& record : records_) {
    EXPECT_LE(record.firstId, record.lastId);
    EXPECT_EQ(record.reserved, 0u);
  }
  minimumCounts_ = {nullptr, 0};
  EXPECT_EQ(collect(u"a").at(u"s"), 1000u);
}

TEST_F(KeyPrefixCollectionTest, SwappedPairFailingTheTestComesLastWhenItHasABudget) {
  // "qp" and "op" fail against typed p z, but their second key is the first typed one.
  ASSERT_EQ(entryOf(u"qp").flags & 0x3F, 1);
  ASSERT_EQ(entryOf(u"op").flags & 0x3F, 0);
  // The call reports kResultNotFound, yet the swapped pair is in the ranked list, so the result
  // code alone does not tell whether the list is empty.
  const auto found = collect(u"pz", kResultNotFound);
  EXPECT_EQ(found.at(u"qp"), KeyPrefixTable::kSwappedPairCost);
  EXPECT_EQ(found.count(u"op"), 0u) << "budget 0";
}

TEST_F(KeyPrefixCollectionTest, BudgetLimitsTheExtensionsLookedAt) {
  entryOf(u"ab").flags = 0x80;  // a word, budget 0
  auto found = collect(u"ab");
  EXPECT_EQ(found.at(u"ab"), 0u);
  for (const char16_t* word : {u"abc", u"abd", u"abe"}) EXPECT_EQ(found.count(word), 0u);

  // Budget 2: the rows of the three-key table in key order (e, d, c) until it is spent.
  entryOf(u"ab").flags = 0x80 | 2;
  // Three words extend ab by one letter. abe and abd use up the budget of 2, and abc is left out
  // although it comes first in the alphabet.
  found = collect(u"ab");
  EXPECT_EQ(found.at(u"abe"), 1000u);
  EXPECT_EQ(found.at(u"abd"), 1000u);
  EXPECT_EQ(found.count(u"abc"), 0u);
}

TEST_F(KeyPrefixCollectionTest, ThreeKeysAddFourCharacterWordsOfTheRangeAndTheWordBefore) {
  // Prefixes in the table end at three characters, so abdo can be reached just through the id
  // range of abd. That works because the two words are neighbours in the sorted list.
  const auto found = collect(u"abd");
  EXPECT_EQ(found.at(u"abd"), 0u);
  EXPECT_EQ(found.at(u"abdo"), 1000u) << "four characters, from the entry's range";
  EXPECT_EQ(found.at(u"ab"), 1000u) << "the first two characters are a word";
}

TEST_F(KeyPrefixCollectionTest, ThreeKeyMatchesMarkRangesThatPassOnlyByDistance) {
  KeyPrefixTable table;
  ASSERT_EQ(load(table, keyprefixfiles::bytes(image_)), kResultSuccess);
  const std::u16string typed = u"abd";
  ASSERT_EQ(matrix_->setInput(typed.data(), 3, &dictionary_), kResultSuccess);
  std::vector<PhraseKeyRecord> out;
  ASSERT_EQ(table.collectThreeKeyMatches(matrix_.get(), &out, &dictionary_), kResultSuccess);
  std::map<WordId, uint32_t> flags;
  // Keyed by the first id of the range; a later record with the same first id would replace the
  // flags of an earlier one.
  for (const PhraseKeyRecord& record : out) flags[record.firstId] = record.flags;
  EXPECT_EQ(flags.at(idOf(u"abd")), 0u);
  EXPECT_EQ(flags.at(idOf(u"abc")), 0u) << "c is next to d";
  EXPECT_EQ(flags.at(idOf(u"bdo")), kPhraseKeyByDistance);
  EXPECT_EQ(flags.count(idOf(u"sat")), 0u);
  EXPECT_EQ(table.collectThreeKeyMatches(nullptr, &out, &dictionary_), kResultBadArgument);
}

// A converter's phrases for a Chinese dictionary: every phrase that begins with a text.
class FakePhrases : public CjkPhraseLookup {
 public:
  explicit FakePhrases(std::vector<std::u16string> phrases) : phrases_(std::move(phrases)) {}
  EngineResult predictPhrases(const char16_t* text, uint64_t length,
                              std::vector<PhraseKeyRecord>* list, uint32_t) override {
    const std::u16string prefix(text, length);
    for (size_t i = 0; i < phrases_.size(); ++i) {
      if (phrases_[i].compare(0, length, prefix) != 0) continue;
      PhraseKeyRecord record{};
      record.firstId = record.lastId = static_cast<uint32_t>(i);
      record.trieIndex = 7;
      // copy() adds no terminator; the zeros of the value-initialised record supply it.
      phrases_[i].copy(record.text, 257);
      record.textLength = phrases_[i].size();
      list->push_back(record);
    }
    return list->empty() ? kResultNotFound : kResultSuccess;
  }
  // Exact match on a zero-terminated text. If there is none, the flag is still set to 0, but the
  // id and the trie index stay untouched.
  EngineResult findPhraseId(const char16_t* text, uint32_t* id, uint32_t* flag, int32_t* trieIndex,
                            uint32_t) override {
    *flag = 0;
    const auto found = std::find(phrases_.begin(), phrases_.end(), std::u16string(text));
    if (found == phrases_.end()) return kResultNotFound;
    *id = static_cast<uint32_t>(found - phrases_.begin());
    *trieIndex = 3;
    return kResultSuccess;
  }

 private:
  std::vector<std::u16string> phrases_;
};

TEST_F(KeyPrefixCollectionTest, ChinesePhrasesComeFromTheBridge) {
  // The converter's phrases stand in the dictionary's place, in the same order.
  words_ = {u"a", u"ab", u"v"};
  FakePhrases phrases(words_);
  // Replaces the whole dictionary object, so the bridge has to be set after this point. The matrix
  // input is also set later, from the new dictionary.
  dictionary_ = FakeDictionary('D', words_);
  image_ = keyprefixfiles::fromWords(words_, keyMap_, 'D');
  KeyPrefixTable table;
  ASSERT_EQ(load(table, keyprefixfiles::bytes(image_)), kResultSuccess);
  const std::u16string typed = u"a";
  ASSERT_EQ(matrix_->setInput(typed.data(), 1, &dictionary_), kResultSuccess);
  std::vector<PhraseKeyRecord> out;
  EXPECT_EQ(table.collectCorrections(1, 0, matrix_.get(), &out, &dictionary_, &ranked_, &counts_),
            kResultFalse)
      << "no bridge";
  dictionary_.setPhraseLookup(&phrases);
  ranked_.clear();
  EXPECT_EQ(table.collectCorrections(1, 0, matrix_.get(), &out, &dictionary_, &ranked_, &counts_),
            kResultSuccess);
  std::map<int32_t, uint64_t> found;
  RankedListNode* node = ranked_.head;
  for (uint16_t i = 0; i < ranked_.count; ++i, node = node->next) {
    // The items are the bridge's phrase ids, so 0 is a, 1 is ab and 2 is v, with no - 1 as in
    // collect(). The value 3 expected for a shows that its trie index came from findPhraseId().
    found[node->item] = node->secondaryKey;
  }
  EXPECT_EQ(found.at(0), 3u) << "the phrase a, counted by its trie index";
  EXPECT_EQ(found.count(1), 1u) << "its extension ab";
  EXPECT_EQ(found.count(2), 0u) << "v is no neighbour of a: rejected without a prefix match";
  EXPECT_TRUE(out.empty()) << "no word ranges for a Chinese dictionary";
}

}  // namespace
}  // namespace keyprefixtabletest
