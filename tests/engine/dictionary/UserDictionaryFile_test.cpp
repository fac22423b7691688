// The user's word file: everything it keeps comes back, every old layout reads, a damaged file
// never loses the user's words, and a save that fails at any step leaves the old file whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "UserDictionaryFixtures.h"
#include "ZOMPalFaultHook.h"
#include "support/ZOMReplaceFaults.h"

namespace usertest {
namespace {

using userwordfile::Bitmap;
using userwordfile::SpecialRow;

std::vector<std::string> folderEntries(const zomtest::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<uint8_t> rawFile(const std::string& path) {
  const std::string bytes = zomtest::readFile(path);
  return {bytes.begin(), bytes.end()};
}

// A version-7 file with every field the format keeps.
Contents fullContents() {
  Contents c;
  c.wordLimit = 500;
  c.wordLimitEnabled = 1;
  c.lastWordId = 12;
  c.lastSecondWordId = 0x800002;
  c.first = {
      {.id = 1, .text = u"alpha", .flags = 0x02, .learned = 1, .readingIndex = 0},
      {.id = 4, .text = u"iphone", .flags = 0x06},
      {.id = 7 | 0x200000, .text = u"harbour", .flags = 0x04, .readingIndex = 2},
      {.id = 12, .text = u"nasa", .flags = 0x92},
  };
  c.second = {{.id = 0x800001, .text = u"intent", .flags = 0x02, .learned = 1},
              {.id = 0x800002, .text = u"goon", .flags = 0x06}};
  c.bitmaps = {{4, {0x02}}, {0x800002, {0x04}}};
  c.rows = {{u'a', u"\u00E0\u00E1"}, {u'e', u"\u00E9"}};
  return c;
}

// Records for the reading indexes 0 to 2 of fullContents.
userreadingfile::Contents threeRecords() {
  userreadingfile::Contents readings;
  for (int32_t r = 0; r < 3; ++r) {
    readings.records.push_back({.codeLengths = {1},
                                .dictionaryId = 67,
                                .readings = {{0x100 + r}},
                                .valueIndexes = {static_cast<uint32_t>(r)}});
  }
  readings.counters = {1, 2, 3};
  return readings;
}

class UserFileTest : public testing::Test {
 protected:
  UserFiles files_;
};

TEST_F(UserFileTest, ASavedFileIsTheLayoutAndReadsBackEveryField) {
  const Contents contents = fullContents();
  auto dictionary = files_.load(contents, threeRecords());
  EXPECT_EQ(dictionary->fileVersion(), 7u);
  EXPECT_EQ(dictionary->capsBitmapMapSize(), 2u);
  EXPECT_EQ(dictionary->readingRecordCount(), 3u);
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  // The engine writes exactly the independent writer's layout.
  EXPECT_EQ(userwordfile::readFile(files_.word()), userwordfile::image(contents));

  // Words added, learned and carried over come back with every field.
  WordId id = 0;
  ASSERT_EQ(dictionary->addWordText(u"McDonald", &id, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWord(u"Learned", 7, &id, 0, kUserWordKindLearned), kResultSuccess);
  dictionary->setNavigationMode(1);
  ASSERT_EQ(dictionary->addWordText(u"abcdefghIj", &id, 0), kResultSuccess);
  ASSERT_EQ(dictionary->addWord(u"More", 4, &id, 0, kUserWordKindSecondSet), kResultSuccess);
  ASSERT_EQ(
      dictionary->mergeSpecialCharacters(
          std::array<SpecialCharacterRow, 1>{{{u'c', 1, const_cast<char16_t*>(u"\u00E7")}}}.data(),
          1),
      kResultSuccess);
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  EXPECT_FALSE(dictionary->dirty());
  auto reloaded = files_.open();
  EXPECT_EQ(snapshot(*reloaded), snapshot(*dictionary));
  EXPECT_EQ(reloaded->wordCount(), 7u);
  EXPECT_EQ(reloaded->lastWordId(), 15u);
  ASSERT_NE(reloaded->capsBitmap(15 | kUserWordNavigation), nullptr);
  EXPECT_EQ(*reloaded->capsBitmap(15 | kUserWordNavigation), (std::vector<uint8_t>{0x00, 0x01}));
}

// Version 7 always writes the reading index; it keeps it while the reading file holds the record.
TEST_F(UserFileTest, AVersion7RecordKeepsItsReadingIndexWhileTheRecordIsThere) {
  const Contents contents = fullContents();
  auto dictionary = files_.load(contents, threeRecords());
  EXPECT_EQ(dictionary->wordsById()[2]->readingIndex, 2);
  // Without a reading file, or with one that holds no record, the index names no record.
  auto without = files_.load(contents, false);
  EXPECT_EQ(snapshot(*without), snapshot(*files_.load(contents, true)));
  EXPECT_EQ(without->wordsById()[2]->readingIndex, -1);
}

// The writer measures a text up to its first NUL, so that is what a record holds.
TEST_F(UserFileTest, ARecordTextEndsAtItsFirstNul) {
  Contents contents;
  contents.first = {{.id = 1, .text = std::u16string(u"ab\0cd", 5)}, {.id = 2, .text = u"next"}};
  auto dictionary = files_.load(contents);
  EXPECT_EQ(texts(dictionary->wordsById()), (std::vector<std::u16string>{u"ab", u"next"}));
  EXPECT_EQ(dictionary->wordsById()[0]->length, 2);
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  EXPECT_EQ(snapshot(*files_.open()), snapshot(*dictionary));
}

// Records stand in id order; every version's second set is searched in text order all the same.
TEST_F(UserFileTest, EveryVersionsSecondSetIsFoundByText) {
  for (uint32_t version : {4u, 5u, 6u, 7u}) {
    SCOPED_TRACE(version);
    Contents contents;
    contents.version = version;
    contents.lastSecondWordId = 0x800003;
    contents.second = {{.id = 0x800001, .text = u"zulu"},
                       {.id = 0x800002, .text = u"alpha"},
                       {.id = 0x800003, .text = u"mike"}};
    auto dictionary = files_.load(contents);
    for (const char16_t* word : {u"zulu", u"alpha", u"mike"}) {
      WordId id = 0;
      EXPECT_EQ(dictionary->findWord(word, &id), kResultSuccess);
    }
    EXPECT_EQ(texts(dictionary->secondWordsByText()),
              (std::vector<std::u16string>{u"alpha", u"mike", u"zulu"}));
  }
}

TEST_F(UserFileTest, AReadingIndexThatIsNoRowReadsAsNone) {
  Contents contents;
  contents.first = {{.id = 1, .text = u"word", .readingIndex = 0x8001}};
  auto dictionary = files_.load(contents);
  EXPECT_EQ(dictionary->wordsById()[0]->readingIndex, -1);
  EXPECT_EQ(dictionary->readingRecordOf(*dictionary->wordsById()[0]), nullptr);
}

class OldVersionTest : public testing::TestWithParam<std::tuple<uint32_t, bool>> {
 protected:
  UserFiles files_;
};

TEST_P(OldVersionTest, Reads) {
  const auto [version, readingFile] = GetParam();
  Contents contents;
  contents.version = version;
  contents.readingIndexes = readingFile;
  contents.lastWordId = 3;
  contents.lastSecondWordId = 0x800001;
  contents.first = {{.id = 1, .text = u"alpha", .learned = 1, .readingIndex = 0},
                    {.id = 2, .text = u"iphone", .flags = 0x06},
                    {.id = 3, .text = u"zulu", .flags = 0x80}};
  contents.second = {{.id = 0x800001, .text = u"second"}};
  contents.bitmaps = {{2, {0x02}}};
  contents.rows = {{u'a', u"\u00E0"}};
  files_.write(contents);
  // A reading file that a rewrite would shorten to its five-byte header.
  if (readingFile) zomtest::writeFile(files_.reading(), std::string("\x02\0\0\0\0\0", 6));
  auto dictionary = files_.open();

  EXPECT_EQ(dictionary->fileVersion(), std::max(version, 2u));
  EXPECT_EQ(dictionary->dirty(), version == 1);
  EXPECT_EQ(texts(dictionary->wordsById()),
            (std::vector<std::u16string>{u"alpha", u"iphone", u"zulu"}));
  EXPECT_EQ(texts(dictionary->secondWordsById()), (std::vector<std::u16string>{u"second"}));
  EXPECT_EQ(dictionary->wordsById()[2]->flags, 0x80);
  // Only version 7 keeps the learned mark. Older records carry the index beside a reading file
  // (the records after it read right); it names no record, as the reading file holds none.
  EXPECT_EQ(dictionary->wordsById()[0]->learnedFromText, version >= 7 ? 1 : 0);
  EXPECT_EQ(dictionary->wordsById()[0]->readingIndex, -1);
  EXPECT_EQ(dictionary->capsBitmap(2) != nullptr, version >= 3);
  const SpecialCharacterRow* rows = nullptr;
  EXPECT_EQ(dictionary->specialCharacterTable(&rows), version >= 2 ? 1u : 0u);
  EXPECT_EQ(dictionary->lastSecondWordId(), version >= 4 ? 0x800001u : kUserWordSecondSet);
  // Versions before 6 and files without a reading file get a new, empty one.
  const bool kept = readingFile && version > 5;
  EXPECT_EQ(std::filesystem::file_size(files_.reading()), kept ? 6u : 5u);
  EXPECT_TRUE(files_.exists(files_.imv()));

  ASSERT_EQ(dictionary->save(), kResultSuccess);
  auto reloaded = files_.open();
  EXPECT_EQ(reloaded->fileVersion(), 7u);
  EXPECT_EQ(snapshot(*reloaded), snapshot(*dictionary));
}

INSTANTIATE_TEST_SUITE_P(Versions, OldVersionTest,
                         testing::Combine(testing::Range(1u, 8u), testing::Bool()));

TEST_F(UserFileTest, AMissingFileOpensANewDictionaryAndCreatesNothing) {
  EngineResult result = 0;
  auto dictionary = files_.open(&result);
  EXPECT_EQ(result, kResultSuccess);
  EXPECT_TRUE(dictionary->isLoaded());
  EXPECT_TRUE(dictionary->importSpecialCharsPending());
  EXPECT_EQ(dictionary->wordCount(), 0u);
  EXPECT_TRUE(folderEntries(files_.dir()).empty());
  EXPECT_EQ(dictionary->openUserFiles(files_.word().c_str(), files_.reading().c_str(),
                                      files_.imv().c_str()),
            kResultFalse);
  WordId id = 0;
  ASSERT_EQ(dictionary->addWordText(u"first", &id, 0), kResultSuccess);
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  EXPECT_EQ(texts(files_.open()->wordsById()), (std::vector<std::u16string>{u"first"}));
}

TEST_F(UserFileTest, OpeningWithoutPathsIsRefused) {
  UserDictionary dictionary;
  EXPECT_EQ(dictionary.openUserFiles(nullptr, "r", "i"), kUserResultNoPath);
  EXPECT_EQ(dictionary.openUserFiles("w", "", "i"), kUserResultNoPath);
  const std::string longPath(kDictionaryPathCapacity, 'x');
  EXPECT_EQ(dictionary.openUserFiles(longPath.c_str(), "r", "i"), kResultBadArgument);
  EXPECT_FALSE(dictionary.isLoaded());
}

TEST_F(UserFileTest, AFileThatCannotBeReadIsNeitherLoadedNorReplaced) {
  if (!zomtest::permissionBitsBindUs(files_.dir())) GTEST_SKIP() << "permission bits ignored";
  files_.write(fullContents());
  const std::vector<uint8_t> original = rawFile(files_.word());
  chmod(files_.word().c_str(), 0);
  EngineResult result = 0;
  auto dictionary = files_.open(&result);
  EXPECT_EQ(result, kResultFileOpenFailed);
  EXPECT_FALSE(dictionary->isLoaded());
  EXPECT_EQ(dictionary->save(), kResultSuccess);
  chmod(files_.word().c_str(), 0600);
  EXPECT_EQ(rawFile(files_.word()), original);
}

TEST_F(UserFileTest, Saving) {
  UserDictionary unloaded;
  EXPECT_EQ(unloaded.save(), kResultSuccess);
  EXPECT_EQ(unloaded.saveAs(files_.word().c_str()), kResultSuccess);
  EXPECT_FALSE(files_.exists(files_.word()));
  // Loaded by its first word, but opened from no file: nowhere to save to.
  WordId id = 0;
  ASSERT_EQ(unloaded.addWordText(u"word", &id, 0), kResultSuccess);
  EXPECT_EQ(unloaded.save(), kResultFalse);

  auto dictionary = files_.open();
  ASSERT_EQ(dictionary->addWordText(u"word", &id, 0), kResultSuccess);
  const std::string longPath(kDictionaryPathCapacity, 'x');
  EXPECT_EQ(dictionary->saveAs(longPath.c_str()), kResultFalse);
  const std::string other = files_.dir() / "Other.vqu";
  ASSERT_EQ(dictionary->saveAs(other.c_str()), kResultSuccess);
  EXPECT_STREQ(dictionary->filePath(), other.c_str());
  ASSERT_EQ(dictionary->addWordText(u"later", &id, 0), kResultSuccess);
  ASSERT_EQ(dictionary->save(), kResultSuccess);
  UserDictionary fromOther;
  ASSERT_EQ(fromOther.openUserFiles(other.c_str(), files_.reading().c_str(), files_.imv().c_str()),
            kResultSuccess);
  EXPECT_EQ(fromOther.wordCount(), 2u);
}

// The words of a damaged file: the layout's offsets of a file of three words and one bitmap.
struct DamageCase {
  const char* name;
  std::function<void(Contents*)> damage;
  EngineResult result;
  std::vector<std::u16string> kept;  // the words the dictionary keeps
};

Contents threeWords() {
  Contents c;
  c.lastWordId = 3;
  c.first = {{.id = 1, .text = u"one"}, {.id = 2, .text = u"two"}, {.id = 3, .text = u"three"}};
  c.bitmaps = {{1, {0x01}}};
  c.rows = {{u'a', u"\u00E0"}};
  return c;
}

// A damaged file is never lost: either it is still the word file, or it lies beside it as
// "User.vqu.damaged". A file that failed after its header keeps the words read before the damage
// and the paths, so the next save writes them with the new ones.
void expectSalvaged(UserFiles& files, const std::vector<uint8_t>& original, EngineResult result,
                    UserDictionary& dictionary, const std::vector<std::u16string>& kept) {
  const bool untouched = files.exists(files.word()) && rawFile(files.word()) == original;
  const bool movedAside = files.exists(files.damaged()) && rawFile(files.damaged()) == original;
  ASSERT_TRUE(untouched != movedAside);
  EXPECT_EQ(texts(dictionary.wordsById()), kept);
  EXPECT_TRUE(dictionary.isLoaded());
  EXPECT_FALSE(dictionary.importSpecialCharsPending());
  if (untouched) return;
  EXPECT_EQ(dictionary.dirty(), result != kResultSuccess);
  std::vector<std::u16string> expected = kept;
  WordId id = 0;
  // A file of more words than its limit keeps the limit, and the set stays full.
  if (dictionary.addWordText(u"new", &id, 0) == kResultSuccess) expected.push_back(u"new");
  ASSERT_EQ(dictionary.save(), kResultSuccess);
  EXPECT_EQ(texts(files.open()->wordsById()), expected);
  EXPECT_EQ(rawFile(files.damaged()), original);
}

TEST(UserFileDamageTest, DamagedFiles) {
  const std::vector<DamageCase> cases = {
      // No word can be read: the file is set aside and the dictionary starts empty.
      {"bad magic", [](Contents* c) { c->magic = 0x23565156; }, kResultSuccess, {}},
      {"version 0", [](Contents* c) { c->version = 0; }, kResultSuccess, {}},
      {"version 8", [](Contents* c) { c->version = 8; }, kResultSuccess, {}},
      {"a record without text",
       [](Contents* c) { c->first[1].length = 0; },
       kResultBadArgument,
       {u"one"}},
      {"a record whose text is a NUL",
       [](Contents* c) { c->first[1].text = std::u16string(3, 0); },
       kResultBadArgument,
       {u"one"}},
      {"a record of 255 units",
       [](Contents* c) { c->first[2].length = 255; },
       kUserResultTextTooLong,
       {u"one", u"two"}},
      {"more words than the limit",
       [](Contents* c) { c->wordLimit = 2; },
       kUserResultFirstSetFull,
       {u"one", u"two"}},
      // The bitmap and special-character bytes after the records read as a record without text.
      {"a word count beyond the records",
       [](Contents* c) { c->firstCount = 0xFFFFFFFF; },
       kResultBadArgument,
       {u"one", u"two", u"three"}},
      {"a bitmap count beyond the file",
       [](Contents* c) { c->bitmapCount = 0xFFFFFF; },
       kResultBadData,
       {u"one", u"two", u"three"}},
      {"a row count beyond the file",
       [](Contents* c) { c->rowCount = 0xFFFFFFFF; },
       kResultSuccess,
       {u"one", u"two", u"three"}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    UserFiles files;
    Contents contents = threeWords();
    c.damage(&contents);
    files.write(contents);
    const std::vector<uint8_t> original = rawFile(files.word());
    EngineResult result = 0;
    auto dictionary = files.open(&result);
    EXPECT_EQ(result, c.result);
    expectSalvaged(files, original, result, *dictionary, c.kept);
  }
}

// Every truncation of a file: no read outside it, and the rule above for each.
TEST(UserFileDamageTest, EveryTruncation) {
  const std::vector<uint8_t> whole = userwordfile::image(threeWords());
  const size_t header = userwordfile::headerBytes(7);
  // Each record takes 4 + 1 + 2 + 1 + 2L + 2 bytes.
  std::vector<size_t> recordEnds;
  size_t end = header;
  for (const Record& r : threeWords().first) {
    end += 10 + 2 * r.text.size();
    recordEnds.push_back(end);
  }
  const size_t bitmapsEnd = end + 4 + 1 + 1;
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    UserFiles files;
    files.writePlain({whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)});
    const std::vector<uint8_t> original = rawFile(files.word());
    EngineResult result = 0;
    auto dictionary = files.open(&result);
    std::vector<std::u16string> kept;
    const std::u16string words[] = {u"one", u"two", u"three"};
    for (size_t i = 0; i < recordEnds.size() && recordEnds[i] <= length; ++i) {
      kept.push_back(words[i]);
    }
    if (length < header) {
      EXPECT_EQ(result, kResultSuccess);
    } else if (length < bitmapsEnd) {
      EXPECT_EQ(result, kResultBadData);
    } else {
      EXPECT_EQ(result, kResultSuccess);
    }
    expectSalvaged(files, original, result, *dictionary, kept);
  }
}

// Fails the n-th step that any writer asks the fault hook about.
class NthStepFault {
 public:
  explicit NthStepFault(int target) : target_(target) { ZOMPal_SetFaultHook(&hook, this); }
  ~NthStepFault() { ZOMPal_SetFaultHook(nullptr, nullptr); }
  NthStepFault(const NthStepFault&) = delete;
  NthStepFault& operator=(const NthStepFault&) = delete;
  bool injected() const { return seen_ > target_; }
  ZOMPalStep failedStep() const { return failed_; }

 private:
  static bool hook(ZOMPalStep step, void* user) {
    auto* self = static_cast<NthStepFault*>(user);
    const bool fail = self->seen_++ == self->target_;
    if (fail) self->failed_ = step;
    return fail;
  }
  int target_;
  int seen_ = 0;
  ZOMPalStep failed_ = ZOMPalStep::kGrowBuffer;
};

TEST(UserFileFaultTest, AFailureAtAnyStepOfASaveLeavesTheOldFileLoading) {
  std::set<std::string> failedSaves;
  for (int target = 0;; ++target) {
    SCOPED_TRACE(target);
    UserFiles files;
    files.write(threeWords());
    auto dictionary = files.open();
    const Snapshot old = snapshot(*dictionary);
    WordId id = 0;
    ASSERT_EQ(dictionary->addWordText(u"new", &id, 0), kResultSuccess);
    EngineResult result = 0;
    bool injected = false;
    ZOMPalStep step = ZOMPalStep::kGrowBuffer;
    {
      NthStepFault fault(target);
      result = dictionary->save();
      injected = fault.injected();
      step = fault.failedStep();
    }
    if (!injected) {
      EXPECT_EQ(result, kResultSuccess);
      break;
    }
    SCOPED_TRACE(zomtest::stepName(step));
    for (const std::string& name : folderEntries(files.dir())) {
      EXPECT_EQ(name.rfind("QVR", 0), std::string::npos) << name;
    }
    if (result == kResultSuccess) {
      EXPECT_EQ(files.open()->wordCount(), 4u);
      continue;
    }
    failedSaves.insert(zomtest::stepName(step));
    EXPECT_TRUE(dictionary->dirty());
    const Snapshot now = snapshot(*files.open());
    if (step == ZOMPalStep::kDeleteBackup) {
      // Only a backup could not be removed: the reading file's (the word file is still the old
      // one) or the word file's (the new one is in place).
      EXPECT_TRUE(now == old || now == snapshot(*dictionary));
    } else {
      EXPECT_EQ(now, old);
    }
    ASSERT_EQ(dictionary->save(), kResultSuccess);
    EXPECT_FALSE(dictionary->dirty());
    EXPECT_EQ(files.open()->wordCount(), 4u);
  }
  for (const char* step : {"OpenHandle", "WriteImage", "CloseHandle", "RenameIntoPlace"}) {
    EXPECT_EQ(failedSaves.count(step), 1u) << step;
  }
}

}  // namespace
}  // namespace usertest
