// The dictionary manager: state table, registration and links, context-file recovery, the
// broadcasts over the caches, sums over application contexts, saving and the dumps of the caches
// (compared with the checked-in files of dumps/).
#include "engine/dictionary/DictionaryManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineAllocation.h"
#include "UserDictionaryFixtures.h"
#include "ZOMPalFaultHook.h"
#include "engine/dictionary/DictionaryDumps.h"
#include "support/ContextFileImages.h"
#include "support/MemoryDictionary.h"
#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;

// Every word id built with makeWordId(n, kEnglish) belongs to the memory dictionary. Its caches,
// links and enable state are all looked up under this number.
constexpr uint8_t kEnglish = 2;

// --- State table ---

struct StateCase {
  const char* name;
  // A plain function pointer is enough because none of the lambdas captures anything. The table
  // under test arrives as the argument.
  void (*apply)(DictionaryStateTable& table);
  uint16_t id;
  bool enabled;
};

// Ids 0 to 255 exist and start enabled; 256 is the first one outside and reads as disabled. Bits
// 0x22 and 0x10 each disable an id. When one call both sets and clears 0x10 the id ends up
// enabled, so the clear wins over the set.
const StateCase kStateCases[] = {
    {"fresh id 0", [](DictionaryStateTable&) {}, 0, true},
    {"fresh id 255", [](DictionaryStateTable&) {}, 255, true},
    {"id 256 out of range", [](DictionaryStateTable&) {}, 256, false},
    {"0x22 on all, cleared for 255: 255",
     [](DictionaryStateTable& t) {
       t.setAndClearAll(0x22, 0);
       t.setAndClear(255, 0, 0x22);
     },
     255, true},
    {"0x22 on all, cleared for 255: 7",
     [](DictionaryStateTable& t) {
       t.setAndClearAll(0x22, 0);
       t.setAndClear(255, 0, 0x22);
     },
     7, false},
    {"set and clear 0x10 at once", [](DictionaryStateTable& t) { t.setAndClear(9, 0x10, 0x10); }, 9,
     true},
    {"fill 0x10 then reset",
     [](DictionaryStateTable& t) {
       t.fill(0x10);
       t.reset();
     },
     40, true},
    {"fill 0x10", [](DictionaryStateTable& t) { t.fill(0x10); }, 40, false},
};

TEST(DictionaryStateTableTest, CasesAsOneTable) {
  for (const StateCase& c : kStateCases) {
    // Each case gets its own table, so the bits one case sets cannot decide the next.
    DictionaryStateTable table;
    c.apply(table);
    EXPECT_EQ(table.isEnabled(c.id), c.enabled) << c.name;
    EXPECT_EQ(table.isDisabled(c.id), !c.enabled) << c.name;
  }
  DictionaryStateTable table;
  // 77 is a marker: an id outside the table must give the error and leave the caller's variable as
  // it was.
  uint16_t out = 77;
  EXPECT_EQ(table.get(300, &out), kResultIdOutOfRange);
  EXPECT_EQ(out, 77);
  EXPECT_EQ(table.setAndClear(300, 1, 0), kResultIdOutOfRange);
  // Only id 5 is disabled here. The pair (1, 5) therefore answers true and (1, 2, 3) false, while
  // (1, 2, 256) answers true purely because 256 lies outside the table.
  table.setAndClear(5, 0x02, 0);
  EXPECT_TRUE(table.isAnyDisabled(1, 5));
  EXPECT_FALSE(table.isAnyDisabled(1, 2, 3));
  EXPECT_TRUE(table.isAnyDisabled(1, 2, 256));
}

// --- Fixture: a user dictionary, a memory dictionary of id 2 and a manager ---

class ManagerTest : public testing::Test {
 protected:
  // The cache registry is one instance shared by the process, so it is emptied before the manager
  // exists and again after it is gone. Otherwise the caches of one test could show up in the next.
  ManagerTest() : english_(kEnglish) {
    ContextCacheRegistry::instance().reset();
    user_ = files_.open();
    // The texts repeat after 26 words: i = 0 gives "wa", i = 25 "wz" and i = 26 "wa" again. The
    // 300 additions match the size that writeDictionaryFile gives to the word store.
    for (int i = 0; i < 300; ++i) english_.add(u"w" + std::u16string(1, u'a' + i % 26));
    manager_.reset(DictionaryManager::create(nullptr));
  }
  ~ManagerTest() override {
    // The manager goes first, while the registry and both dictionaries still exist; the members
    // are destroyed only after this body has run.
    manager_.reset();
    ContextCacheRegistry::instance().reset();
  }

  std::string path(const std::string& name) const {
    return (fs::path(dir_.path()) / name).string();
  }

  // The user's three caches, registered with links.
  void addUserCaches() {
    // The file number is one below the kind: kind 1 (words) is User_0.vqc, kind 2 (pairs)
    // User_1.vqc and kind 3 (triples) User_2.vqc.
    for (uint16_t kind = 1; kind <= 3; ++kind) {
      // A failing ASSERT leaves only this helper, not the calling test, which then goes on with
      // fewer caches.
      ASSERT_EQ(manager_->addUserContextCache(
                    kind, path("User_" + std::to_string(kind - 1) + ".vqc").c_str(), user_.get()),
                kResultSuccess);
    }
  }

  // A pair or word file of the memory dictionary, written by a cache of its own.
  void writeDictionaryFile(const std::string& file, uint16_t kind) {
    // This cache belongs to no manager and is destroyed on return, so the file is all that
    // remains. Nothing is learned into it, which makes the file valid but without counts.
    ContextCache cache(nullptr, kEnglish, 0, kind);
    if (kind == kContextKindWords) {
      ASSERT_EQ(cache.initDictionaryStore(&english_, 300, 0), kResultSuccess);
    } else {
      // Pairs and triples share this store. Only the kind given to the constructor tells their
      // files apart.
      ASSERT_EQ(cache.initFollowerStore(&english_, 0), kResultSuccess);
    }
    ASSERT_EQ(cache.saveAs(file.c_str(), 0), kResultSuccess);
  }

  EngineResult open(const std::string& file, DictionaryBase* dictionary) {
    return openIn(*manager_, file, dictionary);
  }
  // Static, so that a test can open files in a manager of its own, as the recovery tests do to
  // start without registered caches. The four output values are required by the call and dropped
  // here.
  static EngineResult openIn(DictionaryManager& manager, const std::string& file,
                             DictionaryBase* dictionary) {
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    return manager.openContextFile(file.c_str(), dictionary, &first, &second, &third, &status);
  }

  // Adds the text to the user dictionary and returns its id. A function that returns a value
  // cannot use ASSERT, so a failed addition is reported and the test continues with whatever id
  // holds, 0 if it was not written.
  WordId userWord(const char16_t* text) {
    WordId id = 0;
    EXPECT_EQ(user_->addWordText(text, &id, 1), kResultSuccess);
    return id;
  }

  // The order of these members matters: they are destroyed from the bottom up, so the manager goes
  // before the dictionaries it points to, and the user dictionary before the files it was opened
  // from.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  usertest::UserFiles files_;
  std::unique_ptr<UserDictionary> user_;
  test::MemoryDictionary english_;
  std::unique_ptr<DictionaryManager> manager_;
};

TEST_F(ManagerTest, ListsEachDictionaryOnceAndKeepsTheFirstLink) {
  ASSERT_EQ(manager_->addDictionary(&english_), kResultSuccess);
  // The twin has the same id 2. Adding it succeeds, but the lookup by id must still give the
  // dictionary that was added first.
  test::MemoryDictionary twin(kEnglish);
  ASSERT_EQ(manager_->addDictionary(&twin), kResultSuccess);
  EXPECT_EQ(manager_->findDictionary(kEnglish), &english_);

  addUserCaches();
  ContextCache* first = manager_->findWordCache(kDictionaryUser);
  ASSERT_NE(first, nullptr);
  // A second word cache for the user dictionary is registered, so the count rises to 2, yet the
  // link from the dictionary to its word cache stays with the first one.
  ASSERT_EQ(manager_->addUserContextCache(1, path("Second_0.vqc").c_str(), user_.get()),
            kResultSuccess);
  EXPECT_EQ(manager_->cacheCount(kContextKindWords), 2u);
  EXPECT_EQ(manager_->findWordCache(kDictionaryUser), first);
  // The file was registered as User_0.vqc: the lookup by path ignores the case of the file name.
  EXPECT_EQ(manager_->findCacheByPath(path("USER_0.VQC").c_str()), first);
  EXPECT_EQ(manager_->userDictionary(), user_.get());
}

TEST_F(ManagerTest, AClosedWordCacheIsNeverReachedAgain) {
  writeDictionaryFile(path("eng_0.vqc"), kContextKindWords);
  writeDictionaryFile(path("eng_1.vqc"), kContextKindPairs);
  // The pair file is opened before the word file, so both caches of the dictionary are registered
  // when the word cache is closed below.
  ASSERT_EQ(open(path("eng_1.vqc"), &english_), kResultSuccess);
  ASSERT_EQ(open(path("eng_0.vqc"), &english_), kResultSuccess);
  ASSERT_NE(manager_->findWordCache(kEnglish), nullptr);

  // Closing the word file also takes the dictionary off the list, although its pair file is still
  // open. The pair cache stays registered and must go on accepting updates by itself.
  ASSERT_EQ(manager_->closeContextFile(path("eng_0.vqc").c_str()), kResultSuccess);
  EXPECT_EQ(manager_->findWordCache(kEnglish), nullptr);
  EXPECT_EQ(manager_->findDictionary(kEnglish), nullptr);
  // The pair cache sized its lists by the word cache; it must not reach the freed one (ASan).
  const WordId a = makeWordId(5, kEnglish);
  const WordId b = makeWordId(6, kEnglish);
  EXPECT_EQ(manager_->updatePairCount(a, b, 1, kContextKindPairs, 2, 1), kResultSuccess);
  uint32_t count = 0;
  EXPECT_EQ(manager_->getWordCount(a, &count), kResultNotFound);  // no word cache left
}

// --- Recovery of damaged context files ---

struct RecoveryCase {
  const char* name;
  std::string file;
  // Chooses the dictionary the file is opened with, and with it the kind of recovery: a user file
  // is only set aside, a dictionary file may be replaced by its default.
  bool user;
  bool defaultCopy;
  EngineResult expected;
};

TEST_F(ManagerTest, RecoversDamagedContextFiles) {
  // The three spellings of the user file name must behave alike. Without a default copy, the user
  // file still opens with success, while the dictionary file answers kResultBadData.
  const RecoveryCase cases[] = {
      {"user file", "User_1.vqc", true, false, kResultSuccess},
      {"user file in capitals", "USER_1.VQC", true, false, kResultSuccess},
      {"user file in mixed case", "uSeR_1.vQc", true, false, kResultSuccess},
      {"dictionary file with its default", "eng_1.vqc", false, true, kResultSuccess},
      {"dictionary file without a default", "eng_1.vqc", false, false, kResultBadData},
  };
  contexttest::WordFile damaged;
  damaged.recordCount = 500;  // more records than the file holds
  for (const RecoveryCase& c : cases) {
    zomtest::TempDir data;
    const fs::path target = fs::path(data.path()) / c.file;
    ASSERT_TRUE(contexttest::writeScrambled(target, contexttest::wordFileImage(damaged)));
    if (c.defaultCopy) fs::create_directories(fs::path(data.path()) / "restore" / "Context");
    if (c.defaultCopy)
      writeDictionaryFile((fs::path(data.path()) / "restore" / "Context" / c.file).string(), 2);
    // A manager per case: no cache registered by an earlier case can be found by path or counted
    // below.
    DictionaryManager manager(nullptr, kDefaultCacheCapacity);
    // The manager is given the parent folder and looks in its Context subfolder for a file of the
    // same name, which is why the default is written to restore/Context. In the cases without a
    // default that folder does not exist.
    manager.setRestoreSourceFolder((fs::path(data.path()) / "restore").c_str());
    const uint8_t* first = nullptr;
    const uint8_t* third = nullptr;
    uint16_t second = 0;
    uint8_t status = 0;
    // The two arms have different pointer types, so one is cast to the common base and the other
    // converts by itself.
    DictionaryBase* dictionary = c.user ? static_cast<DictionaryBase*>(user_.get()) : &english_;
    EXPECT_EQ(manager.openContextFile(target.c_str(), dictionary, &first, &second, &third, &status),
              c.expected)
        << c.name;
    EXPECT_TRUE(fs::exists(target.string() + ".damaged")) << c.name;
    if (c.user) {
      // For a user file, success means that the damaged bytes were moved away. No cache is
      // registered and no empty file takes the old one's place.
      EXPECT_FALSE(fs::exists(target)) << c.name;
      EXPECT_EQ(manager.cacheCount(kContextKindPairs), 0u) << c.name;
    } else {
      // A dictionary file gets its cache even when the open fails. isLoaded() tells a cache filled
      // from the default from one that starts empty.
      ContextCache* cache = manager.findCacheByPath(target.c_str());
      ASSERT_NE(cache, nullptr) << c.name;
      EXPECT_EQ(cache->isLoaded(), c.defaultCopy) << c.name;
    }
  }
}

// However a dictionary's context file is damaged, or if it is gone, the open costs at most what the
// file held: the damaged bytes are kept aside, the default comes back when there is one, and the
// cache starts empty (11) when there is none; the open never fails the dictionary.
TEST_F(ManagerTest, EveryKindOfDamageCostsAtMostTheFile) {
  struct Damage {
    const char* name;
    // Changes the plain image, before it is scrambled again. It is null for the case in which the
    // file is deleted instead.
    void (*apply)(std::vector<uint8_t>& image);
    bool fileLeft;  // a damaged file to keep aside
  };
  // XOR with 0xFF inverts every bit, so each byte it touches is sure to change. For the unknown
  // kind both bytes become 9, which reads as 0x0909 = 2313 in either byte order.
  const Damage damages[] = {
      {"cut to nothing", [](std::vector<uint8_t>& image) { image.clear(); }, true},
      {"cut to half", [](std::vector<uint8_t>& image) { image.resize(image.size() / 2); }, true},
      {"header changed",
       [](std::vector<uint8_t>& image) {
         for (size_t i = 0; i < 8; ++i) image[i] ^= 0xFF;
       },
       true},
      {"no known kind", [](std::vector<uint8_t>& image) { image[10] = image[11] = 9; }, true},
      {"middle changed",
       [](std::vector<uint8_t>& image) {
         for (size_t i = 0; i < 8; ++i) image[image.size() / 2 + i] ^= 0xFF;
       },
       true},
      {"random bytes",
       [](std::vector<uint8_t>& image) {
         // A fixed seed makes the "random" bytes the same in every run, so a failure can be
         // repeated. Unsigned arithmetic wraps by definition, and the byte is taken from bits 16
         // to 23 because the low bits of such a generator repeat quickly. The first byte comes out
         // as 0xDC.
         uint32_t state = 12345;
         for (uint8_t& byte : image) {
           state = state * 1103515245u + 12345u;
           byte = static_cast<uint8_t>(state >> 16);
         }
       },
       true},
      {"gone", nullptr, false},
  };
  for (const Damage& damage : damages) {
    // Seven kinds of damage, each with and without a default copy, make 14 rounds. Each has its
    // own folder and manager.
    for (const bool defaultCopy : {true, false}) {
      SCOPED_TRACE(std::string(damage.name) + (defaultCopy ? ", with a default" : ", no default"));
      zomtest::TempDir data;
      const fs::path target = fs::path(data.path()) / "eng_1.vqc";
      writeDictionaryFile(target.string(), kContextKindPairs);
      // The damage is done to the unscrambled content and the result is scrambled again. The
      // loader therefore gets exactly the change described, not one spread by the scrambling.
      std::vector<uint8_t> image = contexttest::readUnscrambled(target);
      if (damage.apply != nullptr) {
        damage.apply(image);
        ASSERT_TRUE(contexttest::writeScrambled(target, image));
      } else {
        fs::remove(target);
      }
      const fs::path restore = fs::path(data.path()) / "restore";
      if (defaultCopy) {
        fs::create_directories(restore / "Context");
        writeDictionaryFile((restore / "Context" / "eng_1.vqc").string(), kContextKindPairs);
      }
      DictionaryManager manager(nullptr, kDefaultCacheCapacity);
      manager.setRestoreSourceFolder(restore.c_str());
      // The kind of damage has no influence on the answer; only the default copy has. Even a file
      // that is gone opens with success when its default can be copied.
      EXPECT_EQ(openIn(manager, target.string(), &english_),
                defaultCopy ? kResultSuccess : kResultBadData);
      ContextCache* cache = manager.findCacheByPath(target.c_str());
      ASSERT_NE(cache, nullptr);
      EXPECT_EQ(cache->isLoaded(), defaultCopy);
      EXPECT_EQ(manager.findDictionary(kEnglish), &english_) << "the dictionary stays listed";
      // A missing file leaves nothing to set aside, but a file cut to nothing does: its .damaged
      // copy exists and is empty.
      EXPECT_EQ(fs::exists(target.string() + ".damaged"), damage.fileLeft);
      if (damage.fileLeft)
        EXPECT_EQ(contexttest::readUnscrambled(target.string() + ".damaged"), image);
      // Without a default the cache is empty in memory only. The open does not write a new file
      // for it.
      EXPECT_EQ(fs::exists(target), defaultCopy);
    }
  }
}

// A file the engine wrote whose one changed byte still reads as counts is damaged all the same:
// the manager recovers it as it recovers a file that does not read, from the default copy when
// there is one.
TEST_F(ManagerTest, RecoversAContextFileWhoseCheckValueFails) {
  for (const bool defaultCopy : {true, false}) {
    SCOPED_TRACE(defaultCopy ? "with its default" : "without a default");
    zomtest::TempDir data;
    const fs::path target = fs::path(data.path()) / "eng_0.vqc";
    writeDictionaryFile(target.string(), kContextKindWords);
    std::vector<uint8_t> image = contexttest::readUnscrambled(target);
    // Guards the next step: the image must be large enough for its middle byte to lie among the
    // records and not in the header.
    ASSERT_GT(image.size(), 300u);
    // One bit flips, so a byte of 0 becomes 64. That is still a believable count, and only the
    // check value can give the change away.
    image[image.size() / 2] ^= 0x40;  // a count in the middle of the records
    ASSERT_TRUE(contexttest::writeScrambled(target, image));
    if (defaultCopy) {
      fs::create_directories(fs::path(data.path()) / "restore" / "Context");
      writeDictionaryFile((fs::path(data.path()) / "restore" / "Context" / "eng_0.vqc").string(),
                          kContextKindWords);
    }
    DictionaryManager manager(nullptr, kDefaultCacheCapacity);
    manager.setRestoreSourceFolder((fs::path(data.path()) / "restore").c_str());
    EXPECT_EQ(openIn(manager, target.string(), &english_),
              defaultCopy ? kResultSuccess : kResultBadData);
    ContextCache* cache = manager.findCacheByPath(target.c_str());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->isLoaded(), defaultCopy) << "never the changed counts";
  }
}

// A damaged user file, changed or cut short, is set aside; the user's other files and words stay.
TEST_F(ManagerTest, ADamagedUserContextFileLeavesTheOtherUserDataWhole) {
  addUserCaches();
  const WordId a = userWord(u"alpha");
  const WordId b = userWord(u"beta");
  ASSERT_EQ(manager_->learnWord(a, 5, 0), kResultSuccess);
  ASSERT_EQ(manager_->updatePairCount(a, b, 1, kContextKindPairs, 3, 0), kResultSuccess);
  // Writes all three files, including the triples, for which nothing was learned. The test needs
  // an image of each to compare with later.
  ASSERT_EQ(manager_->forceSaveCaches(), kResultSuccess);
  const std::vector<uint8_t> words = contexttest::readUnscrambled(path("User_0.vqc"));
  const std::vector<uint8_t> pairs = contexttest::readUnscrambled(path("User_1.vqc"));
  const std::vector<uint8_t> triples = contexttest::readUnscrambled(path("User_2.vqc"));
  // Each case carries both images and damages exactly one of them, so the other must come through
  // whole.
  struct Case {
    const char* name;
    std::vector<uint8_t> words, pairs;
  } cases[] = {
      {"a changed word count", words, pairs},
      {"a pair file cut short", words, {pairs.begin(), pairs.end() - 11}},
  };
  cases[0].words[words.size() - 11] ^= 0x01;  // the count of the user's word, before its stamp
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three files are written again in each round, because the recovery of the round before
    // moved one of them away.
    ASSERT_TRUE(contexttest::writeScrambled(path("User_0.vqc"), c.words));
    ASSERT_TRUE(contexttest::writeScrambled(path("User_1.vqc"), c.pairs));
    ASSERT_TRUE(contexttest::writeScrambled(path("User_2.vqc"), triples));
    {
      // The file is first loaded directly, which proves that the damage is noticed. This must come
      // before the manager opens it and moves it aside, and the block ends this cache before that.
      ContextCache damaged(nullptr, 0, 0, 0);
      uint16_t kind = 0;
      const std::string file = path(c.words != words ? "User_0.vqc" : "User_1.vqc");
      EXPECT_EQ(damaged.load(file.c_str(), file.c_str(), user_.get(), &kind), kResultBadData);
    }
    DictionaryManager reopened(nullptr, kDefaultCacheCapacity);
    for (const char* name : {"User_0.vqc", "User_1.vqc", "User_2.vqc"}) {
      // The damaged file answers success as well, since a user file that was set aside does not
      // count as a failed open.
      EXPECT_EQ(openIn(reopened, path(name), user_.get()), kResultSuccess) << name;
    }
    // Both expectations hang on this flag, since one file is damaged in each case: when the words
    // are whole the pairs are not, and the other way round.
    const bool wordsWhole = c.words == words;
    EXPECT_EQ(fs::exists(path("User_0.vqc.damaged")), !wordsWhole);
    EXPECT_EQ(fs::exists(path("User_1.vqc.damaged")), wordsWhole);
    uint32_t count = 0;
    // Lookup and value are joined in one truth value. With the word file set aside it must be
    // false, and with the pair file cut it must be true with the learned 5. The pair check below
    // expects the opposite.
    EXPECT_EQ(reopened.getWordCount(a, &count) == kResultSuccess && count == 5, wordsWhole);
    uint16_t pairCount = 0;
    EXPECT_EQ(reopened.getPairCount(a, b, 1, kContextKindPairs, 0, &pairCount) == kResultSuccess &&
                  pairCount == 3,
              !wordsWhole);
    EXPECT_EQ(contexttest::readUnscrambled(path("User_2.vqc")), triples);
    // The first case leaves User_0.vqc.damaged behind, and the second expects that there is none.
    // Removing a file that does not exist is no error here.
    fs::remove(path("User_0.vqc.damaged"));
    fs::remove(path("User_1.vqc.damaged"));
  }
}

// A step of the recovery that fails never costs the damaged bytes (whole aside, or in place when
// they could not be moved) and never leaves half a default in the file's place.
TEST_F(ManagerTest, AFailingRecoveryStepKeepsTheDamagedBytesWhole) {
  // Each of these steps is made to fail once in a folder of its own. Which of them still lets the
  // open succeed is left open, so both outcomes are checked below.
  const ZOMReplaceStep steps[] = {ZOMReplaceStep::kLockTarget, ZOMReplaceStep::kOpenHandle,
                                  ZOMReplaceStep::kCloseHandle, ZOMReplaceStep::kRenameIntoPlace};
  contexttest::WordFile damaged;
  damaged.recordCount = 500;
  const std::vector<uint8_t> image = contexttest::wordFileImage(damaged);
  for (const ZOMReplaceStep step : steps) {
    SCOPED_TRACE(zomtest::stepName(step));
    zomtest::TempDir data;
    const fs::path target = fs::path(data.path()) / "eng_1.vqc";
    const fs::path aside = target.string() + ".damaged";
    ASSERT_TRUE(contexttest::writeScrambled(target, image));
    const fs::path defaultFile = fs::path(data.path()) / "Context" / "eng_1.vqc";
    fs::create_directories(defaultFile.parent_path());
    writeDictionaryFile(defaultFile.string(), kContextKindPairs);
    DictionaryManager manager(nullptr, kDefaultCacheCapacity);
    // Here the data folder is also the restore folder, so the default lies in its Context
    // subfolder.
    manager.setRestoreSourceFolder(data.path().c_str());
    EngineResult result = 0;
    {
      // The faults cover the open alone. The block ends them before the checks read the files.
      zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook> faults({step});
      result = openIn(manager, target.string(), &english_);
    }
    // The damaged bytes must be found complete in one of two places. The original is read only if
    // the copy set aside is missing or differs.
    const bool keptAside = fs::exists(aside) && contexttest::readUnscrambled(aside) == image;
    EXPECT_TRUE(keptAside || contexttest::readUnscrambled(target) == image);
    // After success the file must equal the default in full. After a failure it is either absent
    // or still the damaged original, so a partly copied default fails in both branches.
    if (result == kResultSuccess) {
      EXPECT_EQ(contexttest::readUnscrambled(target), contexttest::readUnscrambled(defaultFile));
    } else {
      EXPECT_TRUE(!fs::exists(target) || contexttest::readUnscrambled(target) == image);
    }
  }
}

// --- Broadcasts ---

TEST_F(ManagerTest, BroadcastSkeleton) {
  BestNList best;
  ASSERT_EQ(best.init(10), kResultSuccess);
  // No list of the kind.
  EXPECT_EQ(manager_->exportBestWords(&best, nullptr), kResultFalse);
  EXPECT_EQ(manager_->learnWord(makeWordId(1, kDictionaryUser), 1, 0), kResultFalse);
  uint16_t pair = 0;
  EXPECT_EQ(manager_->findPairCount(1, 2, 1, kContextKindPairs, &pair), kResultFalse);
  uint16_t untouched = 9;
  EXPECT_EQ(manager_->getPairCount(1, 2, 1, kContextKindTriples, 0, &untouched),
            kResultNotInitialised);
  EXPECT_EQ(untouched, 9);

  // A dictionary word cache first: it answers 3 for a user word, which passes on.
  writeDictionaryFile(path("eng_0.vqc"), kContextKindWords);
  // Registration order is the order of the walk: the English cache is asked first, so a user word
  // has to get past it to reach its own cache.
  ASSERT_EQ(open(path("eng_0.vqc"), &english_), kResultSuccess);
  addUserCaches();
  const WordId word = userWord(u"zebra");
  struct Case {
    const char* name;
    EngineResult (*run)(DictionaryManager&, WordId);
    EngineResult expected;
    uint64_t learnCount;
  };
  // The cases share one manager and run in this order, so learnCount is the running total. The
  // first case raises it to 1 and none of the later ones adds to it. Dictionary id 9 in the second
  // case has no cache at all.
  const Case cases[] = {
      {"first: 3 passes on to the user cache",
       [](DictionaryManager& m, WordId w) { return m.learnWord(w, 2, 0); }, kResultSuccess, 1},
      {"first: a word no cache takes",
       [](DictionaryManager& m, WordId) { return m.learnWord(makeWordId(7, 9), 1, 0); },
       kResultNotFound, 1},
      {"first: a disabled dictionary stops the walk",
       [](DictionaryManager& m, WordId) {
         // The table belongs to the shared manager, so it is reset before returning. Otherwise
         // English would stay disabled for the cases that follow.
         m.stateTable()->setAndClear(kEnglish, 0x10, 0);
         const EngineResult r = m.learnWord(makeWordId(3, kEnglish), 1, 0);
         m.stateTable()->reset();
         return r;
       },
       kResultRefused, 1},
      {"all: every cache answers",
       [](DictionaryManager& m, WordId) { return m.selectAppContextTables(1); }, kResultSuccess, 1},
      {"all: a cache's failure stops the walk",
       [](DictionaryManager& m, WordId) {
         // The list is released by hand on the way out, which is why the result is kept in a
         // variable first.
         BestNList list;
         list.init(10);
         // The memory dictionary is no compressed dictionary: its cache cannot export.
         const EngineResult r = m.exportBestWords(&list, nullptr);
         list.release();
         return r;
       },
       kResultDictionaryMissing, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(*manager_, word), c.expected) << c.name;
    EXPECT_EQ(manager_->wordCacheUpdateCount(), c.learnCount) << c.name;
  }
  uint32_t count = 0;
  // The word's count is 2, the amount that was learned, while the update count above rose by only
  // 1: it counts calls, not amounts.
  EXPECT_EQ(manager_->getWordCount(word, &count), kResultSuccess);
  EXPECT_EQ(count, 2u);
  best.release();
}

// Every sequence goes to the cache of its first word's dictionary, however the caches were
// registered: the English caches come first here and take none of the user's sequences.
TEST_F(ManagerTest, SequencesGoToTheCacheOfTheirFirstWord) {
  writeDictionaryFile(path("eng_1.vqc"), kContextKindPairs);
  writeDictionaryFile(path("eng_2.vqc"), kContextKindTriples);
  ASSERT_EQ(open(path("eng_1.vqc"), &english_), kResultSuccess);
  ASSERT_EQ(open(path("eng_2.vqc"), &english_), kResultSuccess);
  addUserCaches();
  const WordId a = userWord(u"alpha");
  const WordId b = userWord(u"beta");
  const WordId e = makeWordId(4, kEnglish);
  // All four sequences begin with the user word alpha but mix in an English word in different
  // places. Only the first word may decide where they go.
  const struct {
    const char* name;
    EngineResult (*run)(DictionaryManager&, WordId, WordId, WordId);
  } cases[] = {
      {"update a pair", [](DictionaryManager& m, WordId x, WordId y,
                           WordId) { return m.updatePairCount(x, y, 1, kContextKindPairs, 2, 0); }},
      {"insert a pair", [](DictionaryManager& m, WordId x, WordId,
                           WordId z) { return m.insertPair(x, z, 1, kContextKindPairs, 2); }},
      {"update a triple",
       [](DictionaryManager& m, WordId x, WordId y, WordId z) {
         return m.updateTripleCount(x, y, z, 1, kContextKindTriples, 2, 0);
       }},
      {"insert a triple",
       [](DictionaryManager& m, WordId x, WordId y, WordId z) {
         return m.insertTriple(x, z, y, 1, kContextKindTriples, 2);
       }},
  };
  for (const auto& c : cases) EXPECT_EQ(c.run(*manager_, a, b, e), kResultSuccess) << c.name;
  for (const char* file : {"eng_1.vqc", "eng_2.vqc"}) {
    EXPECT_EQ(manager_->findCacheByPath(path(file).c_str())->entryCount(), 0u) << file;
  }
  for (const char* file : {"User_1.vqc", "User_2.vqc"}) {
    // Each user cache took two sequences, for example alpha-beta and alpha-English among the
    // pairs, yet has one entry: sequences with the same first word share it.
    EXPECT_EQ(manager_->findCacheByPath(path(file).c_str())->entryCount(), 1u) << file;
  }
  EXPECT_EQ(manager_->updatePairCount(makeWordId(1, 9), a, 1, kContextKindPairs, 1, 0),
            kResultNotFound)
      << "no cache of the first word's dictionary";
}

TEST_F(ManagerTest, SumsOverApplicationContextsSaturate) {
  addUserCaches();
  const WordId a = userWord(u"alpha");
  const WordId b = userWord(u"beta");
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, int32_t>> counts;  // context, count
    // 0 reads only the context asked for, 1 adds up all contexts.
    uint8_t all;
    uint16_t expected;
  };
  // Every case asks for context 2. With {2: 4, 5: 6} that gives 4 alone and 4 + 6 = 10 over all.
  // Three times 30000 is 90000, which would wrap to 24464 in 16 bits and must stop at 65535
  // instead.
  const Case cases[] = {
      {"4 in context 2 alone", {{2, 4}, {5, 6}}, 0, 4},
      {"4 + 6 over all contexts", {{2, 4}, {5, 6}}, 1, 10},
      {"saturates instead of wrapping", {{2, 30000}, {3, 30000}, {5, 30000}}, 1, 65535},
  };
  for (const Case& c : cases) {
    DictionaryManager manager(nullptr, kDefaultCacheCapacity);
    ASSERT_EQ(manager.addUserContextCache(2, path("pairs.vqc").c_str(), user_.get()),
              kResultSuccess);
    for (const auto& [context, count] : c.counts) {
      ASSERT_EQ(manager.updatePairCount(a, b, context, kContextKindPairs, count, 1),
                kResultSuccess);
    }
    // Each call counts as one update whatever its amount, so the number equals the entries of the
    // case: 2, 2 and 3. It starts from zero because the manager is new.
    EXPECT_EQ(manager.contextUpdateCount(), c.counts.size()) << c.name;
    uint16_t sum = 0;
    EXPECT_EQ(manager.getPairCount(a, b, 2, kContextKindPairs, c.all, &sum), kResultSuccess);
    EXPECT_EQ(sum, c.expected) << c.name;
  }
}

TEST_F(ManagerTest, SavingZeroesTheLearnCounts) {
  addUserCaches();
  const WordId a = userWord(u"alpha");
  const WordId b = userWord(u"beta");
  ASSERT_EQ(manager_->learnWord(a, 1, 0), kResultSuccess);
  ASSERT_EQ(manager_->updatePairCount(a, b, 1, kContextKindPairs, 1, 0), kResultSuccess);
  // Words and sequences are counted separately: one learned word and one pair give 1 and 1, not 2
  // in either.
  EXPECT_EQ(manager_->wordCacheUpdateCount(), 1u);
  EXPECT_EQ(manager_->contextUpdateCount(), 1u);
  ASSERT_EQ(manager_->saveCaches(), kResultSuccess);
  EXPECT_EQ(manager_->wordCacheUpdateCount(), 0u);
  EXPECT_EQ(manager_->contextUpdateCount(), 0u);
  EXPECT_TRUE(fs::exists(path("User_0.vqc")));
}

TEST_F(ManagerTest, ASaveFailingAtAnyStepKeepsItsFileAndSavesTheOthers) {
  const ZOMReplaceStep steps[] = {ZOMReplaceStep::kOpenHandle, ZOMReplaceStep::kWriteImage,
                                  ZOMReplaceStep::kCloseHandle, ZOMReplaceStep::kRenameIntoPlace};
  addUserCaches();
  const WordId a = userWord(u"alpha");
  const WordId b = userWord(u"beta");
  // Puts files on disk first, so that every round has an earlier version to compare with.
  ASSERT_EQ(manager_->forceSaveCaches(), kResultSuccess);
  for (const ZOMReplaceStep step : steps) {
    const std::vector<uint8_t> before = contexttest::readUnscrambled(path("User_0.vqc"));
    // Both caches must have changes in every round. Without the pair update, the pair file would
    // not show whether the save went on past the failing word file.
    ASSERT_EQ(manager_->learnWord(a, 1, 0), kResultSuccess);
    ASSERT_EQ(manager_->updatePairCount(a, b, 1, kContextKindPairs, 1, 0), kResultSuccess);
    const std::vector<uint8_t> pairsBefore = contexttest::readUnscrambled(path("User_1.vqc"));
    // Makes the fault a single one: the hook clears the flag at its first hit, so the same step
    // succeeds for the caches saved afterwards.
    bool armed = true;
    EngineResult result = 0;
    {
      // Only the first commit (the word cache, kind 1) fails at the step.
      struct Once {
        ZOMReplaceStep step;
        bool* armed;
      } once{step, &armed};
      ZOMPal_SetFaultHook(
          [](ZOMReplaceStep s, void* user) {
            auto* o = static_cast<Once*>(user);
            // False lets the step go ahead, true makes it fail. Other steps and every later pass
            // through the chosen step are let through.
            if (s != o->step || !*o->armed) return false;
            *o->armed = false;
            return true;
          },
          &once);
      result = manager_->saveCaches();
      // The hook holds a pointer to once, which ends with this block, so it has to be removed
      // here. The retry below also needs to run without it.
      ZOMPal_SetFaultHook(nullptr, nullptr);
    }
    const char* name = zomtest::stepName(step);
    EXPECT_NE(result, kResultSuccess) << name;
    EXPECT_EQ(contexttest::readUnscrambled(path("User_0.vqc")), before) << name;
    // The pair file must have changed although the word file before it failed: the walk goes on
    // and still reports the failure in its result.
    EXPECT_NE(contexttest::readUnscrambled(path("User_1.vqc")), pairsBefore) << name;
    // The learn count is kept after a failed save, so the unsaved words are still known as such
    // and the next save writes them.
    EXPECT_NE(manager_->wordCacheUpdateCount(), 0u) << name;
    // The retry also brings the files up to date, so that the next round starts from a saved
    // state.
    ASSERT_EQ(manager_->saveCaches(), kResultSuccess) << name;
  }
}

// --- Usage lists and replacement texts ---

TEST_F(ManagerTest, LeastUsedUserWordsAscendByCount) {
  addUserCaches();
  const WordId five = userWord(u"five");
  // This word never gets a count and must be listed as 0. Its id is not kept, so the result is
  // recognised by its text.
  userWord(u"none");
  const WordId three = userWord(u"three");
  ASSERT_EQ(manager_->setWordCount(five, 5), kResultSuccess);
  ASSERT_EQ(manager_->setWordCount(three, 3), kResultSuccess);
  std::vector<UserWordUsage> least;
  // With counts 5, 0 and 3 and a limit of 2, the list is "none" (0) and then "three" (3); "five"
  // falls off the end.
  ASSERT_EQ(manager_->collectLeastUsedUserWords(&least, 2), kResultSuccess);
  ASSERT_EQ(least.size(), 2u);
  EXPECT_EQ(std::u16string(least[0].text), u"none");
  EXPECT_EQ(least[0].count, 0u);
  EXPECT_EQ(least[1].id, three);
  EXPECT_EQ(least[1].count, 3u);
}

TEST_F(ManagerTest, ReplacementTexts) {
  WideString out(u"kept");
  // An unknown text also answers success and leaves the output as it was, so the result alone does
  // not tell whether a replacement was found.
  EXPECT_EQ(manager_->findReplacementText(u"btw", &out), kResultSuccess);
  EXPECT_EQ(std::u16string(out.data()), u"kept");
  manager_->setReplacementText(u"btw", u"by the way");
  // An empty replacement is ignored: it neither deletes nor overwrites the one stored just before.
  manager_->setReplacementText(u"btw", u"");
  EXPECT_EQ(manager_->findReplacementText(u"btw", &out), kResultSuccess);
  EXPECT_EQ(std::u16string(out.data()), u"by the way");
}

// The list of a kind comes from the engine's factory: without memory for it the cache is not
// registered, 16 is answered, and a later registration succeeds.
TEST_F(ManagerTest, ACacheListThatCannotBeMadeRefusesTheCache) {
  // Refuses only requests of exactly the size of a cache list and lets every other size through,
  // so the failure comes from making the list and not from the cache itself.
  const auto refuseLists = [](std::size_t size, void*) {
    return size != sizeof(std::vector<ContextCache*>);
  };
  setEngineAllocationHook(refuseLists, nullptr);
  const EngineResult refused =
      manager_->addUserContextCache(kContextKindPairs, path("pairs.vqc").c_str(), user_.get());
  // The hook is removed before anything is checked, since it applies to all engine allocations and
  // the second registration needs its list.
  setEngineAllocationHook(nullptr, nullptr);
  EXPECT_EQ(refused, kResultOutOfMemory);
  EXPECT_EQ(manager_->cacheCount(kContextKindPairs), 0u);
  EXPECT_EQ(
      manager_->addUserContextCache(kContextKindPairs, path("pairs.vqc").c_str(), user_.get()),
      kResultSuccess);
  EXPECT_EQ(manager_->cacheCount(kContextKindPairs), 1u);
}

TEST_F(ManagerTest, CapacityReachesLaterWordCaches) {
  // The capacity is set while no cache exists. The word cache has to pick it up when it is
  // registered.
  EXPECT_EQ(manager_->setCacheCapacity(50), kResultSuccess);
  addUserCaches();
  EXPECT_EQ(manager_->cacheCapacity(), 50);
  EXPECT_EQ(manager_->findWordCache(kDictionaryUser)->bestList().capacity, 50);
}

// --- Dumps of the context caches ---

// Caches learned through the manager's broadcasts, dumped per dictionary id: only the caches linked
// to the id, each in the file of the kind it is linked as.
TEST_F(ManagerTest, DumpsTheCachesLinkedToOneDictionary) {
  writeDictionaryFile(path("eng_1.vqc"), kContextKindPairs);
  ASSERT_EQ(open(path("eng_1.vqc"), &english_), kResultSuccess);
  addUserCaches();
  const WordId alpha = userWord(u"alpha");
  const WordId beta = userWord(u"beta");
  ASSERT_EQ(manager_->setWordCount(alpha, 4), kResultSuccess);
  ASSERT_EQ(manager_->setWordCount(beta, 9), kResultSuccess);
  ASSERT_EQ(manager_->updatePairCount(alpha, beta, 1, kContextKindPairs, 3, 0), kResultSuccess);
  // Both words are English, so this pair goes to the cache of eng_1.vqc, while the pair before it
  // goes to the user's.
  ASSERT_EQ(manager_->updatePairCount(makeWordId(1, kEnglish), makeWordId(2, kEnglish), 2,
                                      kContextKindPairs, 5, 0),
            kResultSuccess);
  // The third word is English, but the sequence begins with alpha and so appears in the user's
  // dump.
  ASSERT_EQ(manager_->updateTripleCount(alpha, beta, makeWordId(3, kEnglish), 1,
                                        kContextKindTriples, 2, 0),
            kResultSuccess);

  const std::string out = path("out");
  fs::create_directories(out);
  ASSERT_EQ(manager_->dumpContextStores(out.c_str(), "engUS", kEnglish), kResultSuccess);
  ASSERT_EQ(manager_->dumpContextStores(out.c_str(), "User", kDictionaryUser), kResultSuccess);
  for (const char* file :
       {"engUS_context_1.tab", "User_context_0.tab", "User_context_1.tab", "User_context_2.tab"}) {
    // The dumps must match the checked-in files exactly. The number in the name is the kind less
    // one, so pairs are written to _context_1.tab for either dictionary.
    EXPECT_EQ(zomtest::readFile(out + "/" + file),
              zomtest::readFile(std::string(IME_DUMP_GOLDEN_DIR) + "/" + file))
        << file;
  }
  EXPECT_FALSE(fs::exists(out + "/engUS_context_0.tab")) << "no word cache linked to English";

  EXPECT_EQ(manager_->dumpContextStores(out.c_str(), "none", 9), kResultSuccess);
  ASSERT_EQ(manager_->closeContextFile(path("eng_1.vqc").c_str()), kResultSuccess);
  // The earlier dump is deleted so that it would be noticed if the closed cache were written
  // again. Four files less this one leaves the three of the user.
  fs::remove(out + "/engUS_context_1.tab");
  EXPECT_EQ(manager_->dumpContextStores(out.c_str(), "engUS", kEnglish), kResultSuccess);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3)
      << "an id without links and a closed cache write nothing";
}

TEST_F(ManagerTest, ContextDumpFailuresEndTheWalk) {
  addUserCaches();
  const std::string out = path("out");
  fs::create_directories(out);
  // Names with a separator of either style, a lone ".." and the empty name are all refused. A
  // missing folder argument gets the same answer.
  for (const char* name : {"../User", "sub/User", "sub\\User", "..", ""}) {
    EXPECT_EQ(manager_->dumpContextStores(out.c_str(), name, kDictionaryUser), kDumpBadName)
        << name;
  }
  EXPECT_EQ(manager_->dumpContextStores(nullptr, "User", kDictionaryUser), kDumpBadName);
  // This is where "../User" would have landed, one level above the output folder.
  EXPECT_FALSE(fs::exists(path("User_context_0.tab"))) << "nothing lands outside the folder";
  EXPECT_TRUE(fs::is_empty(out));

  EXPECT_NE(manager_->dumpContextStores((out + "/missing").c_str(), "User", kDictionaryUser),
            kResultSuccess)
      << "a file that cannot be opened ends the walk";
  // A folder where the second file is a directory: the first file stays, the walk ends there.
  fs::create_directories(out + "/User_context_1.tab");
  EXPECT_NE(manager_->dumpContextStores(out.c_str(), "User", kDictionaryUser), kResultSuccess);
  EXPECT_TRUE(fs::exists(out + "/User_context_0.tab"));
  EXPECT_FALSE(fs::exists(out + "/User_context_2.tab"));
}

}  // namespace
