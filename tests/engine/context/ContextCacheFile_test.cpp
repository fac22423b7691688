/*
 * Tests how a context cache is loaded from and saved to scrambled word files. Expected bytes are
 * built apart from the cache: a WordFile becomes an image through wordFileImage, withCheckValue
 * appends the check bytes, and the result is compared with what readUnscrambled gets from a saved
 * file. User stores carry word ids and stamps, while dictionary stores have an extra byte on their
 * first 283 records. Further tests cover damaged files, bad arguments and saves with a fault
 * injected. Many checks give result codes as numbers, where 1 is kResultSuccess and 11 is
 * kResultBadData.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/ZOMPalTestSupport.h"
#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheTesting.h"

namespace {

using namespace contexttest;
using zomtest::pathExists;
using zomtest::readFile;

class ContextCacheFileTest : public ContextCacheTest {
 protected:
  std::string write(const std::string& name, const WordFile& file) {
    const std::string target = path(name);
    // The image goes out without a check value, so caches loaded from these files take the path
    // for files that lack one. Tests that need the check value wrap the image in withCheckValue
    // themselves.
    EXPECT_TRUE(writeScrambled(target, wordFileImage(file)));
    return target;
  }

  // A small user file: three words, stamps and header values set.
  static WordFile userFile() {
    WordFile file;
    file.headerWord = 0x00070002;
    file.flags = 3;
    file.userWord = 0x1234;
    file.userFlag = 1;
    // Each record is word id, count, extra byte and stamp, in ascending id order. The upper half
    // of headerWord is what dataVersion reports: 0x00070002 gives 7.
    file.records = {{user(2), 20, 0, 5}, {user(4), 40, 0, 9}, {user(0x200007), 70, 0, 7}};
    return file;
  }

  // A dictionary store loaded from a file in the scheme.
  CachePtr loadedInScheme(const std::string& name, int32_t scheme) {
    CachePtr cache(ContextCache::create(&owner_, 0, 0, 0));
    const uint8_t* first = nullptr;
    const uint8_t* second = nullptr;
    // The two byte pointers are passed although no caller here reads them, because a dictionary
    // store refuses a load with the first one null (result 13). A failed load only records a test
    // failure, so the cache is returned either way.
    EXPECT_EQ(cache->loadWithInfo(name.c_str(), &userWords_, nullptr, &first, nullptr, &second,
                                  nullptr, scheme),
              kResultSuccess)
        << name;
    return cache;
  }

  std::vector<WordId> userIds(ContextCache& cache) {
    std::vector<WordId> ids;
    OwnedBestList all(100);
    // The range runs up to user(0xFFFFFF) so that ids with high bits set, such as user(0x200007),
    // are listed too.
    cache.addWordRange(user(0), user(0xFFFFFF), &all.list);
    for (uint16_t i = 0; i < all.list.count; ++i) ids.push_back(all.list.entries[i].id);
    return ids;
  }
};

TEST_F(ContextCacheFileTest, UserStoreRoundTrip) {
  const std::string source = write("User_0.vqc", userFile());
  CachePtr cache = loadedCache(source, &userWords_);
  EXPECT_EQ(countsOf(*cache), (std::vector<uint32_t>{20, 40, 70}));
  EXPECT_EQ(userIds(*cache), (std::vector<WordId>{user(2), user(4), user(0x200007)}));
  EXPECT_EQ(cache->stampAt(1), 9);
  EXPECT_FALSE(cache->isChanged());
  uint32_t dataVersion = 0;
  ASSERT_EQ(cache->dataVersion(&dataVersion), 1);
  EXPECT_EQ(dataVersion, 7u);

  ASSERT_EQ(cache->setWordCount(user(3), 30), 1);
  ASSERT_EQ(cache->save(0), 1);
  WordFile saved = userFile();
  // The new word belongs between user(2) and user(4), hence index 1 in the expected records. Its
  // stamp is assigned by the cache, so it is read back from there rather than fixed here; the
  // other three records must keep their old stamps.
  saved.records.insert(saved.records.begin() + 1, {user(3), 30, 0, cache->stampAt(1)});
  EXPECT_EQ(readUnscrambled(source), withCheckValue(wordFileImage(saved)))
      << "every field written back";

  CachePtr again = loadedCache(source, &userWords_);
  EXPECT_EQ(countsOf(*again), (std::vector<uint32_t>{20, 30, 40, 70}));
  uint16_t kind = 0;
  // The outputs start at 9 so that the checks below prove they were written, since 9 is none of
  // the expected values. A user store accepts null for both byte pointers.
  uint8_t userFlag = 9;
  uint16_t zero = 9;
  CachePtr info(ContextCache::create(&owner_, 0, 0, 0));
  ASSERT_EQ(
      info->loadWithInfo(source.c_str(), &userWords_, &kind, nullptr, &zero, nullptr, &userFlag, 0),
      1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(userFlag, 1);
  EXPECT_EQ(zero, 0);
}

TEST_F(ContextCacheFileTest, DictionaryStoreRoundTrip) {
  WordFile file = dictionaryFile({}, 300);
  file.headerWord = 0x00050001;
  for (uint32_t r = 0; r < 300; ++r) {
    file.records[r].count = r * 3;
    // The extra byte wraps at 256: record 254 holds 255, record 255 holds 0 and record 282 holds
    // 283 - 256 = 27. Records from 283 on have none, so theirs stays 0 in the expected image.
    file.records[r].extra = static_cast<uint8_t>(r < 283 ? r + 1 : 0);
  }
  const std::string source = write("engUS_0.vqc", file);
  CachePtr cache = loadedCache(source, &userWords_);
  EXPECT_EQ(cache->specialByte(0), 1);
  EXPECT_EQ(cache->specialByte(26), 27);
  EXPECT_EQ(cache->specialByte(27), 28);
  EXPECT_EQ(cache->specialByte(282), 283 & 0xFF);
  const std::string copy = path("copy_0.vqc");
  // Unlike save, saveAs writes even when nothing has changed since the load, and on success the
  // cache takes the new path as its own.
  ASSERT_EQ(cache->saveAs(copy.c_str(), 0), 1);
  EXPECT_EQ(readUnscrambled(copy), withCheckValue(wordFileImage(file)));
  EXPECT_STREQ(cache->filePath(), copy.c_str());

  uint16_t kind = 0;
  const uint8_t* first = nullptr;
  const uint8_t* second = nullptr;
  uint16_t zero = 9;
  uint8_t userFlag = 9;
  CachePtr info(ContextCache::create(&owner_, 0, 0, 0));
  ASSERT_EQ(
      info->loadWithInfo(copy.c_str(), &userWords_, &kind, &first, &zero, &second, &userFlag, 0),
      1);
  EXPECT_EQ(std::vector<uint8_t>(first, first + 4), std::vector<uint8_t>(4, 0));
  // The second pointer starts at the extra byte of record 27 and covers 256 records, up to 27 +
  // 255 = 282. That is where the figure of 283 special records comes from.
  EXPECT_EQ(second[0], 28) << "record 27";
  EXPECT_EQ(second[255], 283 & 0xFF) << "record 282";
  EXPECT_EQ(userFlag, 0);
  EXPECT_EQ(
      info->loadWithInfo(copy.c_str(), &userWords_, &kind, nullptr, &zero, &second, &userFlag, 0),
      13);
}

// Makes the n-th write of a part fail while it lives.
class FailingPart {
 public:
  // The fault hook is a single global setting that holds this object's address, so the object must
  // not be copied and has to be destroyed before writes can succeed again.
  explicit FailingPart(int n) : left_(n) { ZOMPal_SetFaultHook(&hook, this); }
  ~FailingPart() { ZOMPal_SetFaultHook(nullptr, nullptr); }
  FailingPart(const FailingPart&) = delete;
  FailingPart& operator=(const FailingPart&) = delete;

 private:
  static bool hook(ZOMPalStep step, void* user) {
    // Only image writes count down. With n = 3 the counter goes 2, 1, 0 and the third write fails;
    // later writes take it below zero and go through.
    return step == ZOMPalStep::kWriteImage && --static_cast<FailingPart*>(user)->left_ == 0;
  }
  int left_;
};

// A file of many parts is written a part at a time, whole and in order. A part that cannot be
// written leaves the old file as it was, nothing beside it, and the cache still to be saved; a
// new file is not left behind half written.
TEST_F(ContextCacheFileTest, AFileOfManyPartsIsWrittenWholeOrNotAtAll) {
  // The image takes 307 + 2 * 150000 = 300307 bytes, and with parts of 65536 bytes that is four
  // full ones and a remainder.
  constexpr uint32_t kRecords = 150000;  // five parts
  WordFile file = dictionaryFile({}, kRecords);
  for (uint32_t r = 0; r < kRecords; ++r) file.records[r].count = r % 5000;
  const std::string name = write("engUS_0.vqc", file);
  const std::string before = readFile(name);
  CachePtr cache = loadedCache(name, &userWords_);
  const std::string copy = path("copy_0.vqc");
  ASSERT_EQ(cache->saveAs(copy.c_str(), 0), 1);
  EXPECT_EQ(readUnscrambled(copy), withCheckValue(wordFileImage(file)));

  // This changes record 149998 from 149998 % 5000 = 4998 to 7, so the cache has something to save
  // and the retried file must differ from the old one.
  ASSERT_EQ(cache->setWordCount(entry(kRecords - 1), 7), 1);
  for (const std::string& target : {name, path("new_0.vqc")}) {
    // Each target gets a fresh counter, so both saves fail on the third part, after two have been
    // written. The hook is gone at the end of each pass, which lets the later saveAs succeed.
    FailingPart third(3);
    EXPECT_EQ(cache->saveAs(target.c_str(), 0), kResultWriteFailed) << target;
  }
  EXPECT_EQ(readFile(name), before) << "the old file is whole";
  EXPECT_EQ(paltest::entries(dir_.path()), (std::vector<std::string>{"copy_0.vqc", "engUS_0.vqc"}));
  EXPECT_TRUE(cache->isChanged());
  ASSERT_EQ(cache->saveAs(name.c_str(), 0), 1);
  file.records[kRecords - 2].count = 7;  // record r holds entry r + 1
  EXPECT_EQ(readUnscrambled(name), withCheckValue(wordFileImage(file)));
}

// A saved file is byte for byte the image scrambled whole, in either scheme, whatever its size
// against the parts it is written in and against the groups of four of scheme 1, whose last one
// to three bytes are scrambled by the file's size.
TEST_F(ContextCacheFileTest, ASavedFileIsTheImageScrambledWhole) {
  constexpr uint32_t kPart = 64 * 1024;
  // A dictionary store of n records has an image of 307 + 2n bytes before its check value.
  const auto recordsFor = [](uint32_t dataBytes) { return (dataBytes - 307) / 2; };
  const struct {
    uint32_t records;
    const char* what;
  } cases[] = {
      {300, "one part, size 3 past a group"},
      {301, "one part, size 1 past a group"},
      {recordsFor(kPart - 8), "the check value ends the first part"},
      {recordsFor(kPart - 5), "the check value across the first part's end"},
      {recordsFor(kPart), "the data ends with the first part"},
      {recordsFor(kPart + 3), "a part and a few bytes"},
      {recordsFor(2 * kPart + 1), "three parts"},
  };
  for (const int32_t scheme : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", scheme " << scheme);
      WordFile file = dictionaryFile({}, c.records);
      std::vector<uint32_t> counts;
      for (uint32_t r = 0; r < c.records; ++r) {
        // The remainder keeps each count below 60000 and so within 16 bits, while neighbouring
        // records differ widely, which makes a swapped or repeated part show up.
        file.records[r].count = (r * 7919) % 60000;
        file.records[r].extra = static_cast<uint8_t>(r < 283 ? r * 3 : 0);
        counts.push_back(file.records[r].count);
      }
      const std::string whole = path("whole_0.vqc");
      ASSERT_TRUE(writeScrambled(whole, withCheckValue(wordFileImage(file)), scheme));
      const std::string saved = path("saved_0.vqc");
      // The source is loaded and saved in the same scheme, so the two files can be compared in
      // their scrambled form. Loading the saved file again then shows that it can be read, not
      // only that its bytes match.
      ASSERT_EQ(loadedInScheme(whole, scheme)->saveAs(saved.c_str(), scheme), kResultSuccess);
      EXPECT_EQ(readFile(saved), readFile(whole));
      EXPECT_EQ(countsOf(*loadedInScheme(saved, scheme)), counts);
    }
  }
}

// A dictionary store's counts stay in its file until the first change: they read as loaded after
// the file is replaced under the cache, special records and the others alike, in any order; the
// change takes them all into the heap, and a save writes every count.
TEST_F(ContextCacheFileTest, DictionaryCountsLeftInTheFileReadAsLoaded) {
  for (const int32_t scheme : {0, 1}) {
    WordFile file = dictionaryFile({}, 700);
    for (uint32_t r = 0; r < 700; ++r) {
      file.records[r].count = (r * 37) % 1001;
      file.records[r].extra = static_cast<uint8_t>(r < 283 ? r : 0);
    }
    const std::string source = path("engUS_0.vqc");
    ASSERT_TRUE(writeScrambled(source, withCheckValue(wordFileImage(file)), scheme));
    CachePtr cache = loadedInScheme(source, scheme);
    ASSERT_EQ(cache->numberOfWords(), 700u);
    // The replacement has the same number of records but other counts, so a cache that went back
    // to the path for its counts would return the wrong ones below.
    ASSERT_TRUE(
        writeScrambled(source, withCheckValue(wordFileImage(dictionaryFile({9, 9}, 700))), scheme));

    std::vector<uint32_t> expected;
    for (const WordRecord& record : file.records) expected.push_back(record.count);
    // Positions 282 and 283 lie on either side of the end of the special records, and the order
    // jumps back and forth so that reads cannot depend on going forward. Record r holds entry r +
    // 1.
    for (const uint32_t position : {650u, 3u, 282u, 283u, 129u}) {
      uint32_t count = 0;
      ASSERT_EQ(cache->wordCount(entry(position + 1), &count), kResultSuccess);
      EXPECT_EQ(count, expected[position]) << "position " << position << ", scheme " << scheme;
    }
    EXPECT_EQ(countsOf(*cache), expected) << "scheme " << scheme;
    EXPECT_EQ(cache->specialByte(200), 200);

    // Entry 300 is record 299, whose count goes from (299 * 37) % 1001 = 52 to 57. The other
    // counts must survive the move out of the file that this first change sets off.
    ASSERT_EQ(cache->addWordCount(entry(300), 5, 0, 0), kResultSuccess);
    expected[299] += 5;
    EXPECT_EQ(countsOf(*cache), expected) << "scheme " << scheme;
    const std::string copy = path("copy_0.vqc");
    // The copy is saved in scheme 0 even when the source was loaded in scheme 1, so the scheme of
    // a save does not depend on that of the load.
    ASSERT_EQ(cache->saveAs(copy.c_str(), 0), kResultSuccess);
    file.records[299].count = expected[299];
    EXPECT_EQ(readUnscrambled(copy), withCheckValue(wordFileImage(file))) << "scheme " << scheme;
  }
}

TEST_F(ContextCacheFileTest, EveryVersionIsRead) {
  for (uint32_t version = 0; version <= 4; ++version) {
    SCOPED_TRACE(testing::Message() << "version " << version);
    WordFile dictionary = dictionaryFile({}, 290);
    dictionary.version = version;
    for (uint32_t r = 0; r < 290; ++r) {
      dictionary.records[r] = {entry(r + 1), r, uint8_t(r % 7), 0};
    }
    if (version < 4) {
      // Record 5 is one of the special records and record 285 is not, so the cap is checked on
      // both sides of 283. 0x12345 is 74565 and, like 70000, reads as 65535. Version 4 keeps the
      // plain counts 5 and 285.
      dictionary.records[5].count = 0x12345;  // beyond 16 bits: 65535
      dictionary.records[285].count = 70000;
    }
    CachePtr cache = loadedCache(write("old_0.vqc", dictionary), &userWords_);
    ASSERT_EQ(cache->numberOfWords(), 290u);
    const std::vector<uint32_t> counts = countsOf(*cache);
    EXPECT_EQ(counts[4], 4u);
    EXPECT_EQ(counts[5], version < 4 ? 65535u : 5u);
    EXPECT_EQ(counts[285], version < 4 ? 65535u : 285u);
    EXPECT_EQ(cache->specialByte(5), 5);
    EXPECT_EQ(cache->version(), 4u) << "a loaded cache has the current version";

    WordFile users = userFile();
    users.version = version;
    CachePtr userStore = loadedCache(write("User_0.vqc", users), &userWords_);
    EXPECT_EQ(countsOf(*userStore), (std::vector<uint32_t>{20, 40, 70}));
  }
  WordFile tooNew = userFile();
  tooNew.version = 5;
  // A version above the current 4 is refused with 27 instead of being read as if it were version
  // 4.
  loadedCache(write("User_0.vqc", tooNew), &userWords_, 27);
}

TEST_F(ContextCacheFileTest, SpecialRecordsOfOldFilesKeepTheirExtraByte) {
  WordFile file = dictionaryFile({}, 300);
  file.dictionaryId = 68;
  file.version = 3;
  file.records[5] = {0, 0x10000, 10, 0};
  // Both counts exceed 16 bits and are capped at 65535. Record 5 keeps its extra byte of 10 apart
  // from the count, but record 290 lies past the 283 special records, so the 10 in its top byte is
  // simply part of a large count and no extra byte.
  file.records[290] = {0, (10u << 24) | 0x10000, 0, 0};
  CachePtr cache = loadedCache(write("zh_0.vqc", file), &userWords_);
  EXPECT_EQ(cache->specialByte(5), 10);
  const std::vector<uint32_t> counts = countsOf(*cache);
  EXPECT_EQ(counts[5], 65535u);
  EXPECT_EQ(counts[290], 65535u);
}

TEST_F(ContextCacheFileTest, DictionaryStoresNeed283Records) {
  CachePtr short282 = loadedCache(write("a_0.vqc", dictionaryFile({}, 282)), &userWords_, 23);
  EXPECT_FALSE(short282->isLoaded());
  CachePtr full283 = loadedCache(write("b_0.vqc", dictionaryFile({}, 283)), &userWords_);
  EXPECT_EQ(full283->numberOfWords(), 283u);
}

TEST_F(ContextCacheFileTest, DamagedFilesAreRefusedWithoutWords) {
  const std::vector<uint8_t> users = wordFileImage(userFile());
  const std::vector<uint8_t> dictionary = wordFileImage(dictionaryFile({1, 2, 3}, 283));
  // Every cut of both files is refused: 11 for a file that ends inside a field.
  for (const std::vector<uint8_t>* image : {&users, &dictionary}) {
    for (size_t length = 0; length < image->size(); ++length) {
      const std::string name = path("cut_0.vqc");
      // The cuts start at length 0, so an empty file is covered as well. The images have no check
      // value, which means each refusal comes from the fields running out and not from a failed
      // check.
      ASSERT_TRUE(writeScrambled(name, {image->begin(), image->begin() + length}));
      CachePtr cache(ContextCache::create(&owner_, 0, 0, 0));
      uint16_t kind = 0;
      EXPECT_EQ(cache->load(name.c_str(), name.c_str(), &userWords_, &kind), 11) << length;
      EXPECT_FALSE(cache->isLoaded());
      EXPECT_EQ(cache->numberOfWords(), 0u);
    }
  }
  WordFile huge = userFile();
  // The file still holds three records, so the count has to be measured against the bytes present.
  // The refusal is 11, as for a cut file, whereas a kind that does not fit gives 23.
  huge.recordCount = 0x7FFFFFFF;
  WordFile kindZero = userFile();
  kindZero.kindWord = 0;
  WordFile kindNine = userFile();
  kindNine.kindWord = 9;
  WordFile pairs = userFile();
  pairs.kindWord = 2;
  WordFile triples = userFile();
  triples.kindWord = 0x0103;
  struct Case {
    const char* name;
    WordFile file;
    EngineResult expected;
  } cases[] = {{"a record count beyond the file", huge, 11},
               {"kind 0", kindZero, 23},
               {"kind 9", kindNine, 23},
               // A word section read as follower lists names application context 0.
               {"pairs", pairs, 23},
               {"triples", triples, 23}};
  for (const Case& c : cases) {
    CachePtr cache = loadedCache(write("bad_0.vqc", c.file), &userWords_, c.expected);
    EXPECT_FALSE(cache->isLoaded()) << c.name;
    EXPECT_EQ(cache->numberOfWords(), 0u) << c.name;
  }
}

// Every file the cache writes carries a check value: one changed byte anywhere makes the file
// damaged (11), although its fields would still read, while a file written before the check
// value existed loads as it is.
TEST_F(ContextCacheFileTest, AChangedByteIsDamageAndFilesWithoutCheckValueStillLoad) {
  const std::string written = path("User_0.vqc");
  {
    CachePtr cache = loadedCache(write("Old_0.vqc", userFile()), &userWords_);
    ASSERT_EQ(cache->saveAs(written.c_str(), 0), 1);
  }
  const std::vector<uint8_t> image = readUnscrambled(written);
  ASSERT_EQ(image, withCheckValue(wordFileImage(userFile())));
  // A count, the header word, a stamp, the check value itself and its tag.
  const size_t countOfSecondWord = 15 + 12 + 8 + 4;
  // The last 8 bytes are the check value followed by its tag, so size - 10 falls in the stamps,
  // size - 6 in the value and size - 1 in the tag. Flipping one bit leaves the length and the
  // field layout as they were, so only the check value can reveal the first four changes.
  for (const size_t offset :
       {countOfSecondWord, size_t{5}, image.size() - 10, image.size() - 6, image.size() - 1}) {
    std::vector<uint8_t> changed = image;
    changed[offset] ^= 0x01;
    const std::string damaged = path("Damaged_0.vqc");
    ASSERT_TRUE(writeScrambled(damaged, changed));
    const EngineResult expected = offset == image.size() - 1 ? kResultSuccess : kResultBadData;
    CachePtr cache = loadedCache(damaged, &userWords_, expected);
    if (expected == kResultSuccess) {
      // A changed tag leaves a file without check value, whose fields all stand.
      EXPECT_EQ(countsOf(*cache), (std::vector<uint32_t>{20, 40, 70})) << offset;
      continue;
    }
    EXPECT_FALSE(cache->isLoaded()) << offset;
    EXPECT_EQ(cache->numberOfWords(), 0u) << offset;
  }
  CachePtr old = loadedCache(write("Older_0.vqc", userFile()), &userWords_);
  EXPECT_EQ(countsOf(*old), (std::vector<uint32_t>{20, 40, 70})) << "written without check value";
}

TEST_F(ContextCacheFileTest, AFailedLoadFreesTheWordsOfAnEarlierOne) {
  const std::string good = write("User_0.vqc", userFile());
  CachePtr cache = loadedCache(good, &userWords_);
  ASSERT_EQ(cache->numberOfWords(), 3u);
  const std::string cut = path("cut_0.vqc");
  const std::vector<uint8_t> image = wordFileImage(userFile());
  // Dropping the last byte makes the load fail near its end, after the cache had already held
  // three good words. Neither those nor the partly read ones may remain, because a later save
  // would write them to the kept path.
  ASSERT_TRUE(writeScrambled(cut, {image.begin(), image.end() - 1}));
  uint16_t kind = 0;
  EXPECT_EQ(cache->load(cut.c_str(), good.c_str(), &userWords_, &kind), 11);
  EXPECT_FALSE(cache->isLoaded());
  EXPECT_EQ(cache->numberOfWords(), 0u);
  EXPECT_STREQ(cache->filePath(), good.c_str()) << "the save path is kept";
}

TEST_F(ContextCacheFileTest, ArgumentsAndMissingFiles) {
  CachePtr cache(ContextCache::create(&owner_, 0, 0, 0));
  uint16_t kind = 0;
  const std::string good = write("User_0.vqc", userFile());
  const std::string tooLong(4096, 'p');
  EXPECT_EQ(cache->load(nullptr, good.c_str(), &userWords_, &kind), 13);
  EXPECT_EQ(cache->load("", good.c_str(), &userWords_, &kind), 13);
  EXPECT_EQ(cache->load(good.c_str(), tooLong.c_str(), &userWords_, &kind), 13);
  EXPECT_EQ(cache->load(path("missing_0.vqc").c_str(), good.c_str(), &userWords_, &kind), 12);
  EXPECT_EQ(cache->load(good.c_str(), good.c_str(), nullptr, &kind), 13);
  EXPECT_EQ(cache->saveAs(good.c_str(), 0), 15) << "not loaded";
  EXPECT_EQ(cache->setFilePath(tooLong.c_str()), 13);
  // This path has 4095 characters, the longest accepted; one more gives 13 above.
  EXPECT_EQ(cache->setFilePath(tooLong.substr(1).c_str()), 1);
  uint32_t version = 0;
  EXPECT_EQ(cache->dataVersion(&version), 15);
}

TEST_F(ContextCacheFileTest, UserFilesOutOfOrderAreSorted) {
  WordFile file;
  // Five records become three words. The two for user(5) keep 9 over 2, and user(0x200003) is
  // taken as a repeat of user(3), so 7 wins over 4. In id order that leaves 1, 7 and 9. The
  // lookups by id below would go wrong if the records stayed in file order.
  file.records = {{user(5), 2, 0, 1},
                  {user(3), 7, 0, 2},
                  {user(5), 9, 0, 3},
                  {user(1), 1, 0, 4},
                  {user(0x200003), 4, 0, 5}};
  CachePtr cache = loadedCache(write("User_0.vqc", file), &userWords_);
  EXPECT_EQ(countsOf(*cache), (std::vector<uint32_t>{1, 7, 9})) << "a repeat keeps the larger";
  uint32_t count = 0;
  ASSERT_EQ(cache->wordCount(user(5), &count), 1);
  EXPECT_EQ(count, 9u);
  ASSERT_EQ(cache->wordCount(user(3), &count), 1);
  EXPECT_EQ(count, 7u);
}

TEST_F(ContextCacheFileTest, StampsAreReadOnlyWhenTheUserDictionarySaysSo) {
  WordFile file = userFile();
  file.stamps = false;
  // The version has to be set before the load, since it decides whether stamps are expected in the
  // file. With none stored, the counts still read normally and the stamp is 0.
  userWords_.setDataVersion(4);
  CachePtr cache = loadedCache(write("User_0.vqc", file), &userWords_);
  EXPECT_EQ(countsOf(*cache), (std::vector<uint32_t>{20, 40, 70}));
  EXPECT_EQ(cache->stampAt(0), 0);
}

TEST_F(ContextCacheFileTest, StoredScrambled) {
  const std::string name = path("User_0.vqc");
  CachePtr cache = userCache();
  cache->setDictionary(&userWords_);
  ASSERT_EQ(cache->setFilePath(name.c_str()), 1);
  ASSERT_EQ(cache->setWordCount(user(1), 3), 1);
  ASSERT_EQ(cache->save(0), 1);
  const std::string stored = readFile(name);
  const std::vector<uint8_t> plain = readUnscrambled(name);
  // Scrambling keeps the length, so equal sizes with different bytes show that the content was
  // transformed and nothing was added.
  ASSERT_EQ(stored.size(), plain.size());
  EXPECT_NE(stored, std::string(plain.begin(), plain.end()));
  EXPECT_EQ(plain, withCheckValue(wordFileImage(userWords(3, {{user(1), 3, 0, 1}}))))
      << "with its first stamp";
}

TEST_F(ContextCacheFileTest, SavingWritesOnlyAChangedCache) {
  const std::string name = write("User_0.vqc", userFile());
  CachePtr cache = loadedCache(name, &userWords_);
  // With the file gone, a save that wrote anything would bring it back, so its absence afterwards
  // proves that save did nothing and still reported success.
  std::filesystem::remove(name);
  EXPECT_EQ(cache->save(0), 1);
  EXPECT_FALSE(pathExists(name)) << "an unchanged cache writes nothing";

  CachePtr empty = userCache();
  empty->setDictionary(&userWords_);
  EXPECT_EQ(empty->save(0), 15) << "no path";
  ASSERT_EQ(empty->setFilePath(name.c_str()), 1);
  ASSERT_EQ(empty->save(0), 1);
  EXPECT_EQ(readUnscrambled(name), withCheckValue(wordFileImage(userWords(3, {}))))
      << "a new cache writes 0 words";

  // Loaded from one path to be saved to another: changed, and the save writes the other one.
  const std::string saveTo = path("Saved_0.vqc");
  // The words match the file they came from, yet the cache counts as changed because nothing
  // exists at the save path. Without that, save would succeed and leave no file there.
  CachePtr moved(ContextCache::create(&owner_, 0, 0, 0));
  uint16_t kind = 0;
  ASSERT_EQ(moved->load(write("Old_0.vqc", userFile()).c_str(), saveTo.c_str(), &userWords_, &kind),
            1);
  EXPECT_TRUE(moved->isChanged());
  ASSERT_EQ(moved->save(0), 1);
  EXPECT_EQ(readUnscrambled(saveTo), withCheckValue(wordFileImage(userFile())));
  EXPECT_FALSE(moved->isChanged());
}

TEST_F(ContextCacheFileTest, SaveRenormalisesLargeCounts) {
  const std::string name = path("User_0.vqc");
  CachePtr cache = userCache();
  cache->setDictionary(&userWords_);
  ASSERT_EQ(cache->setFilePath(name.c_str()), 1);
  ASSERT_EQ(cache->setWordCount(user(1), 1), 1);
  ASSERT_EQ(cache->setWordCount(user(2), 2), 1);
  // A count of 32000 does not yet ask for renormalising; the increment to 32001 does. The save
  // then does the work before writing, and memory and file end up with the same counts. The order
  // of the words by count is kept, although the small count 2 rises to 41 while 32001 falls to
  // 969.
  ASSERT_EQ(cache->setWordCount(user(3), 32000), 1);
  EXPECT_FALSE(cache->isRenormaliseRequested());
  ASSERT_EQ(cache->incrementWordCount(user(3), 0), 1);
  EXPECT_TRUE(cache->isRenormaliseRequested());
  ASSERT_EQ(cache->save(0), 1);
  EXPECT_FALSE(cache->isRenormaliseRequested());
  EXPECT_EQ(countsOf(*cache), (std::vector<uint32_t>{1, 41, 969}));
  CachePtr again = loadedCache(name, &userWords_);
  EXPECT_EQ(countsOf(*again), (std::vector<uint32_t>{1, 41, 969}));
}

TEST_F(ContextCacheFileTest, AFailedSaveLeavesTheOldFileAndTheCacheChanged) {
  const std::string name = write("User_0.vqc", userFile());
  const std::string before = readFile(name);
  std::vector<ZOMPalStep> steps;
  {
    CachePtr cache = loadedCache(name, &userWords_);
    ASSERT_EQ(cache->setWordCount(user(9), 90), 1);
    // A successful save is observed first to learn which steps it goes through, and each of these
    // is then made to fail in turn. The list follows the real save, so a step added to it is
    // covered without changing this test.
    paltest::FaultInjector observer;
    ASSERT_EQ(cache->save(0), 1);
    steps = observer.seen();
  }
  ASSERT_FALSE(steps.empty());
  for (ZOMPalStep step : steps) {
    SCOPED_TRACE(paltest::stepName(step));
    // Earlier passes may have replaced the file, so each one starts again from the original bytes.
    zomtest::writeFile(name, before);
    CachePtr cache = loadedCache(name, &userWords_);
    ASSERT_EQ(cache->setWordCount(user(9), 90), 1);
    EngineResult result = 0;
    {
      // The injector lives only for this one save; the reloads and the repeated save below must
      // run without faults.
      paltest::FaultInjector injector({step});
      result = cache->save(0);
    }
    if (result == 1) {
      // A backup that cannot be linked is made by renaming instead.
      EXPECT_EQ(countsOf(*loadedCache(name, &userWords_)).size(), 4u);
      continue;
    }
    EXPECT_TRUE(cache->isChanged());
    if (step == ZOMPalStep::kDeleteBackup) {
      // The new file is in place and the old one kept as the backup; the next save writes again.
      EXPECT_EQ(countsOf(*loadedCache(name, &userWords_)).size(), 4u);
      EXPECT_EQ(cache->save(0), 1);
      EXPECT_EQ(paltest::entries(dir_.path()), std::vector<std::string>{"User_0.vqc"});
      continue;
    }
    EXPECT_EQ(readFile(name), before) << "the old file is whole";
    EXPECT_EQ(paltest::entries(dir_.path()), std::vector<std::string>{"User_0.vqc"});
    ASSERT_EQ(cache->save(0), 1) << "the next save succeeds";
    EXPECT_EQ(countsOf(*loadedCache(name, &userWords_)), (std::vector<uint32_t>{20, 40, 70, 90}));
  }
}

}  // namespace
