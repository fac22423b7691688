// The user's word store and its user dictionary: use stamps, the data version that says the
// stamps are stored, forgetting stale words and entering the dictionary's words into the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/ZOMPalTestSupport.h"
#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheTesting.h"

namespace {

using namespace contexttest;

// Each test gets an empty word store tied to userWords_, which owns the use counter that the
// stamps are drawn from. The file path is set beforehand so that the store can be saved.
class UserDictionaryStoreTest : public ContextCacheTest {
 protected:
  void SetUp() override {
    cache_ = userCache();
    cache_->setDictionary(&userWords_);
    ASSERT_EQ(cache_->setFilePath(path("User_0.vqc").c_str()), 1);
  }

  std::vector<uint16_t> stamps() const {
    std::vector<uint16_t> stamps;
    // stampAt counts positions from 0, unlike countAtPosition, which starts at 1.
    for (uint32_t p = 0; p < cache_->numberOfWords(); ++p) stamps.push_back(cache_->stampAt(p));
    return stamps;
  }

  CachePtr cache_;
};

TEST_F(UserDictionaryStoreTest, EveryLearningEventTakesTheNextStamp) {
  ASSERT_EQ(cache_->setWordCount(user(7), 1), 1);
  ASSERT_EQ(cache_->incrementWordCount(user(3), 0), 1);
  ASSERT_EQ(cache_->incrementWordCount(user(7), 0), 1);
  ASSERT_EQ(cache_->setWordCount(user(3), 9), 1) << "setting a known word's count is no event";
  // Stamps come in WordId order, not in order of use: user(3) took stamp 2, and user(7) took 1 and
  // later 3.
  EXPECT_EQ(stamps(), (std::vector<uint16_t>{2, 3}));
  EXPECT_EQ(userWords_.useCounter(), 3);
}

TEST_F(UserDictionaryStoreTest, AFullCounterCompressesTheStamps) {
  ASSERT_EQ(cache_->setWordCount(user(1), 1), 1);
  ASSERT_EQ(cache_->setWordCount(user(2), 1), 1);
  // One stamp is left before the 16-bit limit. The next event takes 0xFFFF, and the one after it
  // finds the counter full and forces the compression.
  userWords_.setUseCounter(0xFFFE);
  ASSERT_EQ(cache_->incrementWordCount(user(2), 0), 1);
  EXPECT_EQ(stamps(), (std::vector<uint16_t>{1, 0xFFFF}));
  ASSERT_EQ(cache_->incrementWordCount(user(1), 0), 1);
  // floor(100 ln(s + 1)): 1 -> 69, 65535 -> 1109; the counter goes on from the largest.
  EXPECT_EQ(stamps(), (std::vector<uint16_t>{1110, 1109}));
  EXPECT_EQ(userWords_.useCounter(), 1110);
}

TEST_F(UserDictionaryStoreTest, LoadRestoresTheCounterAndSaveRaisesTheDataVersion) {
  userWords_.setDataVersion(4);
  const std::string file = path("User_0.vqc");
  WordFile old = userWords(0, {{user(1), 5, 0, 0}, {user(2), 6, 0, 0}});
  old.stamps = false;
  ASSERT_TRUE(writeScrambled(file, wordFileImage(old)));
  CachePtr cache = loadedCache(file, &userWords_);
  EXPECT_EQ(countsOf(*cache), (std::vector<uint32_t>{5, 6})) << "no stamps in an old file";
  ASSERT_EQ(cache->incrementWordCount(user(2), 0), 1);
  {
    // The rename fails inside this scope only, so the save after it can succeed. The data version
    // may rise only once the new file is in place; otherwise it would promise stamps that the old
    // file lacks.
    paltest::FaultInjector injector({ZOMPalStep::kRenameIntoPlace});
    EXPECT_NE(cache->save(0), 1);
  }
  uint32_t version = 0;
  ASSERT_EQ(userWords_.getDataVersion(&version), 1);
  EXPECT_EQ(version, 4u) << "the file on disk still has no stamps";
  ASSERT_EQ(cache->save(0), 1);
  ASSERT_EQ(userWords_.getDataVersion(&version), 1);
  EXPECT_EQ(version, 6u);

  // Clearing the counter makes sure that the 1 checked below comes from the file and not from the
  // earlier increment.
  userWords_.setUseCounter(0);
  CachePtr again = loadedCache(file, &userWords_);
  EXPECT_EQ(countsOf(*again), (std::vector<uint32_t>{5, 7}));
  EXPECT_EQ(again->stampAt(1), 1);
  EXPECT_EQ(userWords_.useCounter(), 1) << "the largest stamp read";
}

TEST_F(UserDictionaryStoreTest, StaleWordsAreForgottenByTheUserDictionary) {
  std::vector<WordId> ids;
  for (const char16_t* word : {u"one", u"two", u"three", u"four"}) {
    ids.push_back(addUserWord(word));
    ASSERT_EQ(cache_->incrementWordCount(ids.back(), 0), 1);
  }
  std::vector<StaleUserWord> stale;
  ASSERT_EQ(cache_->collectStaleUserWords(&stale), 1);
  // The increments gave the four words stamps 1 to 4, so "one" and "two" are the older half.
  ASSERT_EQ(stale.size(), 2u) << "the older half";
  ASSERT_EQ(cache_->forgetUserWords(stale), 1);
  EXPECT_EQ(userWords_.wordCount(), 2u);
  WordId found = 0;
  EXPECT_EQ(userWords_.findWord(u"one", &found), 3);
  EXPECT_EQ(userWords_.findWord(u"four", &found), 1);
}

TEST_F(UserDictionaryStoreTest, TheUserDictionaryEntersItsWordsIntoTheStore) {
  const WordId known = addUserWord(u"known");
  const WordId fresh = addUserWord(u"fresh");
  ASSERT_EQ(cache_->setWordCount(known, 8), 1);
  // Adding a word to the user dictionary doesn't enter it into the store; the one item is the
  // count set for known.
  EXPECT_EQ(cache_->itemCount(), 1u);
  // The sync adds missing words with count 1 and leaves existing counts alone, so known keeps its
  // 8.
  ASSERT_EQ(userWords_.syncContextStore(cache_.get()), 1);
  EXPECT_EQ(cache_->itemCount(), 2u);
  uint32_t count = 0;
  ASSERT_EQ(cache_->wordCount(known, &count), 1);
  EXPECT_EQ(count, 8u);
  ASSERT_EQ(cache_->wordCount(fresh, &count), 1);
  EXPECT_EQ(count, 1u);

  CachePtr pairs = userCache(kContextKindPairs);
  // A pair store is answered with 0 and stays empty, since the dictionary's single words belong in
  // a word store.
  EXPECT_EQ(userWords_.syncContextStore(pairs.get()), 0);
  EXPECT_EQ(pairs->itemCount(), 0u);
}

}  // namespace
