// The companion file of the word prefix index (".itn"): the writer's exact bytes, the round trip,
// the reader's refusal of every damaged or hostile file, the safe replacement of an old file, and
// the dictionary's set-up that rebuilds and rewrites a file it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DictionaryFixtures.h"
#include "PrefixIndexFixtures.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using dictionarytest::Bytes;
using dictionarytest::DictionaryFiles;
using dictionarytest::Source;
using prefixtest::ItnImage;
using prefixtest::rows;

// Small word list shared by several tests. Its words give prefixes of one, two and three letters,
// and its rows hold two alternatives for one base letter and one for the other. Changing it shifts
// the counts those tests expect.
Source englishSource() {
  Source source;
  source.header = dictionarytest::header();
  for (const char16_t* word : {u"a", u"ab", u"abc", u"abcd", u"abd", u"b", u"\u00E0la"}) {
    source.words.push_back({word, 0});
  }
  source.rows = {{u'a', u"\u00E0\u00E2"}, {u'e', u"\u00E9"}};
  return source;
}

class WordPrefixIndexFileTest : public testing::Test {
 protected:
  // Writes the source as a dictionary file in the test's folder and opens it. A test that needs
  // two dictionaries must give the second another name, or both would be written to the same file.
  // The result is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::unique_ptr<CompressedDictionary> load(const Source& source,
                                             const std::string& name = "test.vqd") {
    EngineResult result = 0;
    auto dictionary =
        files_.open(files_.write(dictionarytest::buildImage(source).bytes, name), &result);
    EXPECT_EQ(result, kResultSuccess);
    return dictionary;
  }

  // The default name pairs with the dictionary's default name and with the base name "test" that
  // the set-up tests pass to loadPrefixIndex.
  std::string path(const std::string& name = "test.itn") const { return files_.dir() / name; }

  // The file as the index wrote it, descrambled.
  Bytes plainFile(const std::string& file) const {
    const std::string stored = zomtest::readFile(file);
    // Scrambling the stored bytes again gives the plain ones, so tests can compare and edit the
    // plain layout. writeItn takes such plain bytes back.
    return dictionaryfile::scrambleImage(Bytes(stored.begin(), stored.end()), 0);
  }

  EngineResult loadImage(const Bytes& plain, WordPrefixIndex* index) {
    prefixtest::writeItn(path("image.itn"), plain);
    return index->loadFile(path("image.itn").c_str());
  }

  // GoogleTest makes a new fixture for each test, so this folder is shared by the dictionaries and
  // index files of one test only.
  DictionaryFiles files_;
};

TEST_F(WordPrefixIndexFileTest, WritesTheHeaderRowsAndRecordsBigEndian) {
  Source source;
  source.header = dictionarytest::header();
  source.words = {{u"a", 0}, {u"ab", 0}};
  source.rows = {{u'a', u"\u00E0"}};
  auto dictionary = load(source);
  WordPrefixIndex index;
  ASSERT_EQ(index.build(dictionary.get()), kResultSuccess);
  ASSERT_EQ(index.saveFile(path().c_str()), kResultSuccess);
  // The header takes nine bytes: one byte and two four-byte numbers, the second being the row
  // count. The row gives its base letter, a four-byte count and the alternatives. The record for
  // "a" spans words 1 to 2 because both words begin with it, and the one for "ab" covers word 2
  // alone.
  const Bytes expected = ItnImage()
                             .header(2, 7, 1)
                             .u16(u'a')
                             .u32(1)
                             .u16(0x00E0)
                             .record(u"a", makeWordId(1, 2), makeWordId(2, 2), 1, 1, 0)
                             .record(u"ab", makeWordId(2, 2), makeWordId(2, 2), 1, 0, 1)
                             .end()
                             .bytes();
  EXPECT_EQ(plainFile(path()), expected);
}

TEST_F(WordPrefixIndexFileTest, ASavedIndexLoadsBackEqual) {
  auto dictionary = load(englishSource());
  WordPrefixIndex built;
  ASSERT_EQ(built.build(dictionary.get()), kResultSuccess);
  ASSERT_EQ(built.saveFile(path().c_str()), kResultSuccess);

  WordPrefixIndex loaded;
  ASSERT_EQ(loaded.loadFile(path().c_str()), kResultSuccess);
  EXPECT_TRUE(loaded.isLoaded());
  EXPECT_EQ(loaded.dictionaryId(), built.dictionaryId());
  EXPECT_EQ(loaded.dataVersion(), built.dataVersion());
  // Three is the longest prefix a record may hold, so these lengths cover all the tables.
  for (uint32_t length = 1; length <= 3; ++length) {
    EXPECT_FALSE(built.table(length).empty());
    EXPECT_EQ(rows(loaded, length, false), rows(built, length, false)) << "length " << length;
  }
  ASSERT_EQ(loaded.specialRowCount(), built.specialRowCount());
  for (uint32_t r = 0; r < built.specialRowCount(); ++r) {
    const PrefixIndexRow& expected = built.specialRow(r);
    const PrefixIndexRow& row = loaded.specialRow(r);
    EXPECT_EQ(row.base, expected.base);
    // The strings are built from pointer and count, so the comparison does not rely on a
    // terminator after the alternatives.
    EXPECT_EQ(std::u16string(row.alternatives.get(), row.alternativeCount),
              std::u16string(expected.alternatives.get(), expected.alternativeCount));
  }
  EXPECT_EQ(loaded.checkAgainstDictionary(dictionary.get()), kResultSuccess);
}

TEST_F(WordPrefixIndexFileTest, KeepsOnlyTheBitsAFlagFieldHolds) {
  WordPrefixIndex index;
  // The last three fields are filled with more bits than they may hold. 0xFF in the word count is
  // cut to its low six bits, giving 63, and 0xFE in the last flag reads as false because its
  // lowest bit is clear.
  ASSERT_EQ(loadImage(ItnImage().header(2, 7, 0).record(u"a", 1, 2, 0xFF, 0xFF, 0xFE).end().bytes(),
                      &index),
            kResultSuccess);
  ASSERT_EQ(index.table(1).size(), 1u);
  const PrefixEntry& entry = index.table(1)[0];
  EXPECT_TRUE(entry.exactWord());
  EXPECT_FALSE(entry.firstChildAfterWord());
  EXPECT_EQ(entry.childWords(), 63);
}

TEST_F(WordPrefixIndexFileTest, RefusesMalformedAndHostileFiles) {
  struct Case {
    const char* name;
    ItnImage image;
  };
  // The images fail at different depths: in the header, in the row table, inside a record and at
  // the missing end byte. A row takes at least six bytes, so three claimed rows cannot fit in a
  // file holding one row and the end byte. Likewise four alternatives need eight bytes where one
  // alternative and the end byte remain.
  const Case cases[] = {
      {"a record of length 4",
       ItnImage().header(2, 7, 0).record(u"a", 1, 1).u8(4).u16('a').u16('b').u16('c').u16('d')},
      {"a record of length 255", ItnImage().header(2, 7, 0).u8(255)},
      {"a record whose first is above its last", ItnImage().header(2, 7, 0).record(u"a", 5, 4)},
      {"records without the end byte", ItnImage().header(2, 7, 0).record(u"a", 1, 1)},
      {"a record cut short", ItnImage().header(2, 7, 0).u8(2).u16('a').u16('b').u32(1).u32(2)},
      {"a row count of 2^32 - 1", ItnImage().header(2, 7, 0xFFFFFFFF).u16('a').u32(0).end()},
      {"more rows than bytes", ItnImage().header(2, 7, 3).u16('a').u32(0).end()},
      {"an alternative count of 2^32 - 1",
       ItnImage().header(2, 7, 1).u16('a').u32(0xFFFFFFFF).u16(0xE0).end()},
      {"more alternatives than bytes", ItnImage().header(2, 7, 1).u16('a').u32(4).u16(0xE0).end()},
      {"a header cut short", ItnImage().u8(2).u32(7).u16(0)},
      {"an empty file", ItnImage()},
  };
  for (const Case& c : cases) {
    WordPrefixIndex index;
    EXPECT_EQ(loadImage(c.image.bytes(), &index), kResultFalse) << c.name;
    // A refused file must leave the index as empty as a new one, even when a good record was read
    // before the fault, as in the image that lacks only its end byte.
    EXPECT_FALSE(index.isLoaded()) << c.name;
    EXPECT_TRUE(index.table(1).empty()) << c.name;
    EXPECT_EQ(index.specialRowCount(), 0u) << c.name;
  }
}

TEST_F(WordPrefixIndexFileTest, RefusesEveryTruncationOfAGoodFile) {
  auto dictionary = load(englishSource());
  WordPrefixIndex built;
  ASSERT_EQ(built.build(dictionary.get()), kResultSuccess);
  ASSERT_EQ(built.saveFile(path().c_str()), kResultSuccess);
  const Bytes whole = plainFile(path());
  // Tries each length from zero up to one byte short. The last cut removes only the end byte,
  // which is what tells a whole file from one that stops neatly between two records.
  for (size_t size = 0; size < whole.size(); ++size) {
    WordPrefixIndex index;
    EXPECT_EQ(loadImage(Bytes(whole.begin(), whole.begin() + size), &index), kResultFalse)
        << size << " of " << whole.size() << " bytes";
  }
}

TEST_F(WordPrefixIndexFileTest, ReportsMissingFilesAndArguments) {
  WordPrefixIndex index;
  EXPECT_EQ(index.loadFile(nullptr), kResultBadArgument);
  // A file that is absent has its own result, distinct from the kResultFalse given for one that
  // exists but cannot be used.
  EXPECT_EQ(index.loadFile(path("absent.itn").c_str()), 9);
  EXPECT_EQ(index.saveFile(nullptr), kResultBadArgument);
  EXPECT_NE(index.saveFile(path("no/such/folder/test.itn").c_str()), kResultSuccess);
  // The failed save must not create the folders of its path.
  EXPECT_FALSE(std::filesystem::exists(path("no")));
}

TEST_F(WordPrefixIndexFileTest, AFailedSaveLeavesAWholeFile) {
  auto first = load(englishSource());
  Source other = englishSource();
  // A different dictionary id makes the two index files differ, so the stored bytes tell which one
  // survived a failed save.
  other.header.dictionaryId = 5;
  auto second = load(other, "other.vqd");
  WordPrefixIndex oldIndex;
  WordPrefixIndex newIndex;
  ASSERT_EQ(oldIndex.build(first.get()), kResultSuccess);
  ASSERT_EQ(newIndex.build(second.get()), kResultSuccess);
  ASSERT_EQ(newIndex.saveFile(path("new.itn").c_str()), kResultSuccess);
  const std::string newFile = zomtest::readFile(path("new.itn"));
  // Only the bytes are needed from here on. The file itself must go, because the folder's contents
  // are compared exactly below.
  std::filesystem::remove(path("new.itn"));
  const std::vector<ZOMReplaceStep> steps = {
      ZOMReplaceStep::kGrowBuffer,    ZOMReplaceStep::kLockTarget,
      ZOMReplaceStep::kOpenHandle,    ZOMReplaceStep::kWriteImage,
      ZOMReplaceStep::kCloseHandle,   ZOMReplaceStep::kRenameToBackup,
      ZOMReplaceStep::kLinkBackup,    ZOMReplaceStep::kRenameIntoPlace,
      ZOMReplaceStep::kRestoreBackup, ZOMReplaceStep::kDeleteBackup};
  int keptOld = 0;
  for (ZOMReplaceStep step : steps) {
    // Each round starts with the old index in place, since the round before may have left the new
    // one there. This save runs before the fault is set.
    ASSERT_EQ(oldIndex.saveFile(path().c_str()), kResultSuccess);
    // Clears the backup that a failed delete leaves under this name, so it cannot count against a
    // later step.
    std::filesystem::remove(path("testbitn"));
    const std::string oldFile = zomtest::readFile(path());
    EngineResult result = 0;
    {
      // The injector lives only in this block, so the fault is gone before the file is read back
      // and before the next round saves again.
      zomtest::FaultInjector faults({step});
      result = newIndex.saveFile(path().c_str());
    }
    const std::string stored = zomtest::readFile(path());
    // A step whose failure the save can get over, or that it does not reach, still ends in success
    // and must leave the new bytes. For a reported failure, the old bytes must remain unless only
    // the backup's deletion failed.
    if (result == kResultSuccess) {
      EXPECT_EQ(stored, newFile) << zomtest::stepName(step);
    } else if (step == ZOMReplaceStep::kDeleteBackup) {
      // The new file took its place; only the old one's backup could not go.
      EXPECT_EQ(stored, newFile);
    } else {
      ++keptOld;
      EXPECT_EQ(stored, oldFile) << zomtest::stepName(step);
    }
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(files_.dir().path())) {
      names.insert(entry.path().filename().string());
    }
    // The backup is allowed to stay only when its deletion was the step that failed. In the other
    // rounds the empty name matches no entry, so nothing is erased and a stray backup fails the
    // comparison.
    names.erase(step == ZOMReplaceStep::kDeleteBackup ? "testbitn" : "");
    EXPECT_EQ(names, std::set<std::string>({"other.vqd", "test.itn", "test.vqd"}))
        << zomtest::stepName(step) << ": no file left beside the index";
  }
  // Guards the loop itself: if the faults had no effect and every save succeeded, the checks above
  // would pass without testing a failure.
  EXPECT_GE(keptOld, 3) << "writing, closing and renaming the new file can fail";
}

TEST_F(WordPrefixIndexFileTest, TheSetUpRebuildsAndRewritesAFileItCannotUse) {
  auto dictionary = load(englishSource());
  WordPrefixIndex built;
  ASSERT_EQ(built.build(dictionary.get()), kResultSuccess);
  ASSERT_EQ(built.saveFile(path().c_str()), kResultSuccess);
  const Bytes good = plainFile(path());
  // The first record's length byte follows the header and the rows.
  size_t firstRecord = 9;
  for (uint32_t r = 0; r < built.specialRowCount(); ++r) {
    // A row takes two bytes for the base, four for the count and two for each alternative. The
    // rows of englishSource take 10 and 8 bytes, so the first record starts at 9 + 18 = 27.
    firstRecord += 6 + 2 * size_t{built.specialRow(r).alternativeCount};
  }
  ASSERT_EQ(good[firstRecord], 1);
  Bytes damaged = good;
  // The length byte becomes 4, which the loader refuses, while the rest of the file stays intact.
  damaged[firstRecord] = 4;

  Source other = englishSource();
  other.header.dictionaryId = 5;
  auto otherDictionary = load(other, "other.vqd");
  WordPrefixIndex foreign;
  ASSERT_EQ(foreign.build(otherDictionary.get()), kResultSuccess);
  ASSERT_EQ(foreign.saveFile(path("foreign.itn").c_str()), kResultSuccess);
  const Bytes foreignBytes = plainFile(path("foreign.itn"));

  // The two files are unusable for different reasons: the first is malformed, while the second is
  // well formed but was built for the dictionary with id 5.
  for (const Bytes* unusable : std::vector<const Bytes*>{&damaged, &foreignBytes}) {
    prefixtest::writeItn(path(), *unusable);
    ASSERT_EQ(dictionary->loadPrefixIndex(files_.dir().path().c_str(), "test"), kResultSuccess);
    // The rewritten file must equal the one saved from a direct build, byte for byte.
    EXPECT_EQ(plainFile(path()), good) << "the file was written again";
    const WordPrefixIndex* index = dictionary->prefixIndex();
    ASSERT_NE(index, nullptr);
    // After the set-up only the tables for two and three letters can be read from the dictionary's
    // index; length 1 is filled only in an index built or loaded directly.
    EXPECT_TRUE(index->table(1).empty()) << "the build tables are released";
    EXPECT_EQ(rows(*index, 2, false), rows(built, 2, false));
    EXPECT_EQ(rows(*index, 3, false), rows(built, 3, false));
  }
}

TEST_F(WordPrefixIndexFileTest, TheSetUpLoadsAGoodFileWithoutWritingIt) {
  auto dictionary = load(englishSource());
  // There is no index file yet, so this first call builds the index and writes it; the second call
  // below finds it and has only to load it.
  ASSERT_EQ(dictionary->loadPrefixIndex(files_.dir().path().c_str(), "test"), kResultSuccess);
  ASSERT_TRUE(std::filesystem::exists(path())) << "made at the first set-up";
  const auto written = std::filesystem::last_write_time(path());
  // Moving the time back an hour makes a rewrite visible even where file times are coarse. The
  // time is read back afterwards because the file system may round what was set.
  std::filesystem::last_write_time(path(), written - std::chrono::hours(1));
  const auto aged = std::filesystem::last_write_time(path());
  ASSERT_EQ(dictionary->loadPrefixIndex(files_.dir().path().c_str(), "test"), kResultSuccess);
  EXPECT_EQ(std::filesystem::last_write_time(path()), aged);
  EXPECT_NE(dictionary->prefixIndex(), nullptr);
  // The two entries are "ab", shared by four of the words, and the start of the accented word; "a"
  // and "b" are too short to add one.
  EXPECT_EQ(dictionary->prefixIndex()->table(2).size(), 2u);

  EXPECT_EQ(dictionary->loadPrefixIndex(nullptr, "test"), kResultMissingObject);
  EXPECT_EQ(dictionary->loadPrefixIndex(files_.dir().path().c_str(), nullptr),
            kResultMissingObject);
  // A name as long as the whole path capacity leaves no room for the folder, the extension or the
  // terminator, so the call must report failure instead of cutting the path short.
  const std::string longName(kDictionaryPathCapacity, 'n');
  EXPECT_EQ(dictionary->loadPrefixIndex(files_.dir().path().c_str(), longName.c_str()),
            kResultOutOfMemory);
}

}  // namespace
