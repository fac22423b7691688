/*
 * Exercises the converter as the keeper of its table files: what a load accepts, what it refuses,
 * and when counts raised in memory reach the disk. Each test builds its own data set, and those
 * about damage patch the files on disk before loading, since a load is what reads and checks them.
 * Results are then read back through lookups, counts, status reports and raw file bytes. The
 * counting tests share one phrase of three words, whose usage index leads to its count. Raised
 * counts stay in memory until the converter is closed in kana mode; closing in romaji mode leaves
 * the file as it was.
 */
#include "engine/cjk/JapaneseConverter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "EngineStatus.h"
#include "JapaneseConverterFixtures.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ZOMReplaceFaults.h"

namespace {

namespace fs = std::filesystem;
using japanesetest::DataSet;

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The old content is dropped first, so a shortened image leaves no tail of the previous file
// behind.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Writes the highest byte first, the order of the KN file: 0x00070005 becomes 00 07 00 05. There
// is no bounds check, so four bytes must exist at the offset.
void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Ids are unsigned 32-bit numbers, so the wider signed return type leaves -1 free to mean that the
// reading was not found.
int64_t knKey(JapaneseConverter& converter, const std::u16string& reading, int32_t* trie) {
  uint32_t id = 0;
  uint8_t flag = 0;
  if (converter.findPhraseId(reading.c_str(), &id, &flag, trie) != kResultSuccess) return -1;
  return id;
}

// The usage index of the one three-word phrase of the fixture.
uint32_t threeWordUsage(JapaneseConverter& converter) {
  int32_t trie = -1;
  const int64_t key = knKey(converter, u"とうきょうとち", &trie);
  EXPECT_EQ(trie, 3);
  // Trie numbers count from 1 and table indexes from 0, so trie 3 belongs to table 2.
  const JapanesePhraseTable* table = converter.phraseTable(kKanaSet, 2);
  EXPECT_NE(table, nullptr);
  if (table == nullptr || key < 0) return 0;
  const JapanesePhraseEntry& entry = (*table)[static_cast<size_t>(key)];
  EXPECT_NE(entry.usageIndexes, nullptr);
  return entry.usageIndexes != nullptr ? entry.usageIndexes[0] : 0;
}

TEST(JapaneseConverter, FullAndSmallSetsRoundTrip) {
  struct Case {
    uint16_t version;
    uint16_t tables, sections, countTables, tries;
  };
  // The numbers depend on each other: there is one table more than tries, and the sections are the
  // tables plus the count tables, 6 + 3 = 9 for version 2 and 5 + 2 = 7 for version 1. The trie
  // count is also part of the file name checked below.
  for (const Case& c : {Case{2, 6, 9, 3, 5}, Case{1, 5, 7, 2, 4}}) {
    SCOPED_TRACE(c.version);
    DataSet data(c.version);
    JapaneseConverter converter;
    ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
    EXPECT_EQ(converter.tableCount(), c.tables);
    EXPECT_EQ(converter.sectionCount(), c.sections);
    EXPECT_EQ(converter.countTableCount(), c.countTables);
    EXPECT_EQ(converter.trieCount(), c.tries);
    EXPECT_EQ(converter.isLoadedFor(kInputTypeJapaneseKana), 1);
    EXPECT_EQ(converter.isLoadedFor(kInputTypeJapanese), 0);
    EXPECT_TRUE(fs::exists(data.folder() / "Dictionaries" /
                           ("jpnjp_KN" + std::to_string(c.tries) + ".dic")));
    int32_t trie = -1;
    const int64_t key = knKey(converter, u"とうきょう", &trie);
    ASSERT_GE(key, 0);
    EXPECT_EQ(trie, 1);
    const JapanesePhraseEntry& entry = (*converter.phraseTable(kKanaSet, 0))[key];
    ASSERT_EQ(entry.count, 2);
    EXPECT_EQ(entry.codes[0], data.indexOf(u"東京"));
    EXPECT_EQ(entry.codes[1], data.indexOf(u"当協"));
    EXPECT_EQ(entry.attributes[0], 5);
    char16_t text[kPhraseTextCapacity];
    uint64_t length = 0;
    // The way back: the key id found from the reading has to give the same reading again.
    ASSERT_EQ(converter.keyText(key, 0, text, kPhraseTextCapacity, &length, 0, kKanaSet),
              kResultSuccess);
    EXPECT_EQ(std::u16string(text, length), u"とうきょう");
    ASSERT_NE(converter.usageCounts(0), nullptr);
    // Two entries for a single three-word phrase, because entry 0 is not used for any phrase.
    EXPECT_EQ(converter.usageCounts(0)->size(), 2u);
    EXPECT_EQ(converter.usageCounts(0)->at(threeWordUsage(converter)), 70u);
  }
}

TEST(JapaneseConverter, LanguageAndModeSwitches) {
  DataSet data;
  JapaneseConverter converter;
  // Setting up records the mode but reads no tables, so the converter still counts as not loaded.
  EXPECT_EQ(converter.setUp(kInputTypeJapaneseKana, NarrowString(data.folder().c_str()), 68),
            kResultSuccess);
  EXPECT_EQ(converter.inputMode(), 1u);
  EXPECT_FALSE(converter.loaded());

  ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
  const uint32_t usage = threeWordUsage(converter);
  // Raises the count from 70 to 71, so there is an unsaved change that a mode switch could wrongly
  // write or lose.
  ASSERT_EQ(converter.incrementPhraseCount(usage, 3), kResultSuccess);
  const std::vector<uint8_t> before = readBytes(data.knTable());
  // 256 to 512 and back keeps the tables and writes nothing.
  for (uint32_t mode : {kInputTypeJapanese, kInputTypeJapaneseKana, kInputTypeJapanese}) {
    EXPECT_EQ(converter.loadLanguage(mode, kLanguageJapanese), kResultSuccess);
    EXPECT_EQ(converter.isLoadedFor(mode), 1);
    uint32_t count = 0;
    EXPECT_EQ(converter.phraseCount(usage, &count, 3), kResultSuccess);
    EXPECT_EQ(count, 71u);
  }
  EXPECT_EQ(readBytes(data.knTable()), before);
  // Closing in 512 never writes either.
  converter.close();
  EXPECT_FALSE(converter.loaded());
  EXPECT_EQ(readBytes(data.knTable()), before);
}

// Closing in kana mode is what saves; the test loads the same converter again to read the counts
// back from disk.
TEST(JapaneseConverter, CountsAreSavedOnCloseIn256AndSaturate) {
  DataSet data;
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
  const uint32_t usage = threeWordUsage(converter);
  const size_t size = readBytes(data.knTable()).size();
  // Brings the count to 70 + 70000 = 70070, above the 65535 that 16 bits can hold. Cut to 16 bits
  // it would come back as 4534.
  for (int i = 0; i < 70000; ++i) converter.incrementPhraseCount(usage, 3);
  converter.close();
  // Saving replaces counts in place and must not change the layout, so the file keeps its size.
  EXPECT_EQ(readBytes(data.knTable()).size(), size);
  ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
  uint32_t count = 0;
  ASSERT_EQ(converter.phraseCount(usage, &count, 3), kResultSuccess);
  // Above 16 bits the saved count stays at its largest, never wraps to a small one.
  EXPECT_EQ(count, 0xFFFFu);
}

TEST(JapaneseConverter, UsageCountRanges) {
  DataSet data;
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
  const uint32_t usage = threeWordUsage(converter);
  // Used below as an index, this is the first one past the end.
  const uint32_t size = static_cast<uint32_t>(converter.usageCounts(0)->size());
  struct Case {
    uint32_t index;
    uint8_t words;
    EngineResult expected;
  };
  // Word counts 3 .. 19 are accepted, but only 3 .. 5 have tables, and those of 4 and 5 words
  // hold only their unused entry 0.
  for (const Case& c :
       {Case{0, 3, 117}, Case{size, 3, 117}, Case{usage, 2, 117}, Case{usage, 20, 117},
        Case{usage, 6, 117}, Case{usage, 19, 117}, Case{1, 4, 117}, Case{usage, 3, 1}}) {
    SCOPED_TRACE(testing::Message() << c.index << " " << int{c.words});
    // Raising and reading a count have to accept exactly the same range, so both run against the
    // same expectation.
    EXPECT_EQ(converter.incrementPhraseCount(c.index, c.words), c.expected);
    uint32_t count = 0;
    EXPECT_EQ(converter.phraseCount(c.index, &count, c.words), c.expected);
  }
  uint32_t count = 0;
  // The index and word count are valid here; the missing output pointer alone causes the refusal.
  EXPECT_EQ(converter.phraseCount(usage, nullptr, 3), kResultNotServed);
  EXPECT_EQ(converter.phraseCount(usage, &count, 3), kResultSuccess);
}

TEST(JapaneseConverter, CountsSurviveAFailedWriteAtEachStep) {
  // The steps of replacing a file, from opening the new one to renaming it into place. A failure
  // at any of them must leave the old table complete.
  for (ZOMReplaceStep step : {ZOMReplaceStep::kOpenHandle, ZOMReplaceStep::kWriteImage,
                              ZOMReplaceStep::kCloseHandle, ZOMReplaceStep::kRenameIntoPlace}) {
    SCOPED_TRACE(static_cast<int>(step));
    DataSet data;
    JapaneseConverter converter;
    ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
    // Gives the close below a change to save.
    converter.incrementPhraseCount(threeWordUsage(converter), 3);
    const std::vector<uint8_t> before = readBytes(data.knTable());
    {
      // The inner block limits the injected fault to the close, so the checks after it use the
      // file system undisturbed.
      zomtest::FaultInjector faults({step});
      converter.close();
    }
    EXPECT_EQ(readBytes(data.knTable()), before);
    // An abandoned replacement must not leave its temporary file in the folder either.
    for (const auto& entry : fs::directory_iterator(data.folder() / "Dictionaries")) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    }
  }
}

// A missing kana table is no load error, in contrast to a damaged one, which makes the whole load
// fail.
TEST(JapaneseConverter, MissingKanaTableLeavesTheRomajiSetAlone) {
  DataSet data;
  fs::remove(data.knTable());
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
  EXPECT_TRUE(converter.loaded());
  // Being loaded does not imply that kana tables exist, so code that needs them has to ask for
  // them separately.
  EXPECT_FALSE(converter.hasKanaTables());
  uint32_t count = 0;
  EXPECT_EQ(converter.phraseCount(1, &count, 3), kResultCountOutOfRange);
  EXPECT_EQ(converter.incrementPhraseCount(1, 3), kResultCountOutOfRange);
  // Callers must be ready for a null pointer here.
  EXPECT_EQ(converter.phraseAttributes(0, 0, 0), nullptr);
  uint8_t found = 0;
  const uint32_t words[1] = {data.indexOf(u"東京")};
  // The literal is the list 5, 0: the string's own terminator serves as the closing zero.
  EXPECT_EQ(converter.containsPhrase(u"とうきょう", 5, reinterpret_cast<const uint8_t*>("\x05"),
                                     words, &found),
            kResultNotFound);
  InputRecord record;
  // The record is filled by hand, and without a key count buildCandidates would answer with a bad
  // argument instead.
  record.keyCount = 1;
  record.segments.segment[0].text.assign(u"ka", 2);
  record.segments.segmentCount = 1;
  WordCandidateList predictions, conversions;
  uint8_t more = 0, longMatch = 0;
  EXPECT_EQ(converter.buildCandidates(&record, &predictions, &conversions, nullptr, &more, 1, 0,
                                      kLanguageJapanese, 0, &longMatch, 0, 0, 0, 0, 1, 10),
            kResultNotFound);
  // Type 256 keeps the typed segment as its reading.
  EXPECT_EQ(std::u16string(record.kanaReading), u"ka");
  converter.close();  // nothing to save, nothing touched
}

TEST(JapaneseConverter, DamagedTablesAreRefused) {
  struct Case {
    const char* what;
    size_t (*offset)(const std::vector<uint32_t>& ends);
    uint32_t value;
    EngineResult expected;
  };
  // Offsets inside the KN file: the first phrase section starts behind 9 ends and the record.
  constexpr size_t kFirstSection = 9 * 4 + kTableRecordBytes;
  // A section opens with a trie number of two bytes and an entry count of four, which puts the
  // first entry at offset 6.
  const Case cases[] = {
      {"trie number 0", [](const std::vector<uint32_t>&) { return kFirstSection; }, 0x00000000,
       kResultTrieOutOfRange},
      {"entry count above the keys", [](const std::vector<uint32_t>&) { return kFirstSection + 2; },
       0x7FFFFFFF, kResultBadFileHeader},
      {"seven attribute values", [](const std::vector<uint32_t>&) { return kFirstSection + 6; },
       0x00070005, kResultBadFileHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataSet data;
    std::vector<uint8_t> bytes = readBytes(data.knTable());
    // The trie number is only two bytes wide; a four-byte write would also overwrite half of the
    // entry count behind it.
    if (std::string(c.what) == "trie number 0") {
      bytes[kFirstSection] = 0;
      bytes[kFirstSection + 1] = 0;
    } else {
      put32(bytes, c.offset(data.knSectionEnds()), c.value);
    }
    writeBytes(data.knTable(), bytes);
    JapaneseConverter converter;
    EXPECT_EQ(data.load(converter, kInputTypeJapaneseKana), c.expected);
    // A refused file leaves no half-loaded state behind: no table remains available.
    EXPECT_FALSE(converter.loaded());
    EXPECT_FALSE(converter.hasTables());
  }
}

// A cost table that cannot serve the data set is refused and reported with its path and reason;
// the kana set loads all the same and is ranked by its counts, as without a table.
TEST(JapaneseConverter, ACostTableThatDoesNotFitTheDataSetIsRefusedAndTheKanaSetServes) {
  cjktable::ConnectionMatrix matrix;
  // Two by two, so the matrix needs exactly four costs.
  matrix.rights = matrix.lefts = 2;
  matrix.costs = {0, 10, 10, 20};
  struct Case {
    const char* what;
    size_t offset;  // of the u32 changed, 0 for none
    uint32_t value;
    size_t keep;  // bytes kept, 0 for all
    const char* why;
  };
  // The first row changes nothing and shows that the table is accepted as written; the others each
  // spoil one thing.
  const Case cases[] = {
      {"the data set's own", 0, 0, 0, nullptr},
      {"costs of another weight", 8, kJapaneseRecordedCountCost * 2, 0,
       "costs baked with another count weight"},
      {"words of another dictionary", 12, 0x12345678, 0, "words indexed by another dictionary"},
      {"cut short", 0, 0, 40, "sizes the file cannot hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataSet data;
    data.writeCosts(matrix, {{u"とうきょう", u"東京", 1, 1, 3000}});
    // The cost table lies beside the KN file under the same name with another extension.
    const fs::path path = data.knTable().replace_extension(".cost");
    std::vector<uint8_t> bytes = readBytes(path);
    if (c.offset != 0) {
      // The cost file stores its numbers lowest byte first, the opposite of the KN file, so put32
      // cannot be used.
      for (size_t i = 0; i < 4; ++i) bytes[c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
    }
    if (c.keep != 0) bytes.resize(c.keep);
    writeBytes(path, bytes);
    // The queue outlives a single converter, so reports left from earlier rows or tests would
    // otherwise be counted here.
    clearStatusQueue();
    JapaneseConverter converter;
    ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
    EXPECT_TRUE(converter.hasKanaTables());
    int32_t trie = -1;
    EXPECT_GE(knKey(converter, u"とうきょう", &trie), 0);
    EXPECT_EQ(converter.costs().loaded(), c.why == nullptr);
    if (c.why == nullptr) {
      EXPECT_EQ(statusQueueSize(), 0u);
      continue;
    }
    EngineStatusRecord status{};
    lastStatusReport(&status);
    EXPECT_EQ(status.statusCode, static_cast<uint32_t>(kResultBadFileHeader));
    EXPECT_EQ(status.text1, path.string());
    EXPECT_STREQ(status.text2, c.why);
  }
}

TEST(JapaneseConverter, ASectionStopsAtItsEndOffset) {
  DataSet data;
  // The extra section holds no entry; one that promises an entry ends at its end offset before
  // any is read, and the promised entry stays empty.
  std::vector<uint8_t> bytes = readBytes(data.knTable());
  // The end of the fifth section is where the extra section begins.
  const size_t extraSection = data.knSectionEnds()[4];
  // Offset 2 is the entry count, as in the first section; it now promises one entry without any
  // bytes for it.
  put32(bytes, extraSection + 2, 1);
  writeBytes(data.knTable(), bytes);
  JapaneseConverter converter;
  ASSERT_EQ(data.load(converter, kInputTypeJapaneseKana), kResultSuccess);
  const JapanesePhraseTable& extra = converter.extraTable(kKanaSet);
  // The table is sized by the promised count, so code walking it must accept an entry with a count
  // of 0 and null codes.
  ASSERT_EQ(extra.size(), 1u);
  EXPECT_EQ(extra[0].count, 0);
  EXPECT_EQ(extra[0].codes, nullptr);
}

}  // namespace
