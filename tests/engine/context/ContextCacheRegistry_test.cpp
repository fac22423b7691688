/*
 * Checks how word caches and the shared ContextCacheRegistry exchange frequency data. A scrambled
 * store file is written to a temporary folder and loaded into a cache; loading publishes
 * thresholds, while setFrequencyPercentile turns the cache's histogram into a limit and registers
 * the cache under its dictionary id. The admission checks then read that limit back through the
 * registry. The registry is a single shared instance, so these tests rely on the base fixture
 * resetting it around each of them. Follower capacities and stale user words are checked alongside
 * without asking the registry.
 */
#include "engine/context/ContextCacheRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/context/ContextCacheTesting.h"

namespace {

using namespace contexttest;

class RegistryTest : public ContextCacheTest {
 protected:
  ContextCacheRegistry& registry() { return ContextCacheRegistry::instance(); }

  // A store of dictionary 2 with the counts given, one record each.
  CachePtr store(const std::vector<uint32_t>& counts) {
    // The second argument keeps the file as long as counts; left out, dictionaryFile would pad
    // with zero counts up to 300 records. A second call within a test overwrites the same path.
    WordFile file = dictionaryFile(counts, static_cast<uint32_t>(counts.size()));
    const std::string name = path("store_0.vqc");
    EXPECT_TRUE(writeScrambled(name, wordFileImage(file)));
    return loadedCache(name, &userWords_);
  }

  // 300 words: a tenth of them counted once, the rest 60 times, as the histogram 10, 0, 0, 0, 0,
  // 0, 90 of a hundred words scaled up to the 300 a dictionary store holds at least.
  CachePtr tenthRare() {
    std::vector<uint32_t> counts(300, 60);
    std::fill(counts.begin(), counts.begin() + 30, 1);
    return store(counts);
  }
};

// The last bucket takes both extremes: 0 and 100001 land in bucket 6. Counts 5 and 6 sit on either
// side of the edge between buckets 2 and 3.
TEST_F(RegistryTest, HistogramBucketsAndThePercentileLimit) {
  EXPECT_EQ(frequencyBucketOf(0), 6u);
  EXPECT_EQ(frequencyBucketOf(5), 2u);
  EXPECT_EQ(frequencyBucketOf(6), 3u);
  EXPECT_EQ(frequencyBucketOf(100001), 6u);
  CachePtr cache = tenthRare();
  const uint32_t* histogram = cache->histogram();
  EXPECT_EQ(std::vector<uint32_t>(histogram, histogram + 7),
            (std::vector<uint32_t>{30, 0, 0, 0, 0, 0, 270}));
  // 10% of 300 words is 30, which the 30 words counted once just cover, so the limit is 1; 11% is
  // 33 words and reaches into the last bucket, whose limit is 51. The rows share one cache and
  // depend on their order: 0 and 101 are refused with 13 and still read the 51 of the row before.
  struct Case {
    uint32_t percent;
    EngineResult expected;
    int32_t limit;
  } cases[] = {{50, 1, 51}, {10, 1, 1}, {11, 1, 51}, {100, 1, 51}, {0, 13, 51}, {101, 13, 51}};
  for (const Case& c : cases) {
    EXPECT_EQ(cache->setFrequencyPercentile(c.percent), c.expected) << c.percent;
    int32_t limit = 0;
    ASSERT_EQ(cache->frequencyLimit(&limit), 1);
    EXPECT_EQ(limit, c.limit) << c.percent;
    EXPECT_EQ(registry().cacheFor(kTestDictionaryId), cache.get());
  }
  // Dictionary id 0 answers -1, which sets it apart from the 0 of a dictionary that has no limit
  // registered.
  EXPECT_EQ(registry().limit(0), -1);
}

TEST_F(RegistryTest, PercentileNeedsALoadedDictionaryStoreOfAHundredWords) {
  CachePtr cache = tenthRare();
  // Taking a word moves the later counts down one position, so entry(1) exists on each pass; 201
  // takes bring 300 words to 99.
  uint32_t count = 0;
  while (cache->numberOfWords() > 99) ASSERT_EQ(cache->takeWordCount(entry(1), &count), 1);
  // The call succeeds although nothing is registered, so the result alone doesn't tell a caller
  // that a limit is in force.
  EXPECT_EQ(cache->setFrequencyPercentile(50), 1);
  EXPECT_EQ(registry().limit(kTestDictionaryId), 0) << "99 words register nothing";
  CachePtr users = userCache();
  EXPECT_EQ(users->setFrequencyPercentile(50), 1);
  EXPECT_EQ(registry().limit(255), 0);
  EXPECT_EQ(userCache(kContextKindPairs)->setFrequencyPercentile(50), 15);
  CachePtr notLoaded(ContextCache::create(&owner_, 2, 0, 1));
  EXPECT_EQ(notLoaded->setFrequencyPercentile(50), 15);
}

TEST_F(RegistryTest, AdmissionAgainstTheLimit) {
  CachePtr cache = tenthRare();
  EXPECT_TRUE(registry().passesFrequencyLimit(0)) << "inactive: every word passes";
  ASSERT_EQ(cache->setFrequencyPercentile(50), 1);
  ASSERT_TRUE(registry().isActive());
  // The limit is 51: entry(200) has count 60 and passes, entry(1) has count 1 and fails, and
  // entry(301) is one past the 300 words. The remaining rows pass because no limit applies to
  // their dictionaries.
  struct Case {
    const char* name;
    WordId id;
    bool passes;
  } cases[] = {
      {"WordId 0", 0, false},
      {"a count above the limit", entry(200), true},
      {"a count below the limit", entry(1), false},
      {"a word the cache does not hold", entry(301), false},
      {"the SMS dictionary", makeWordId(1, 3), true},
      {"a phrase dictionary", makeWordId(1, 11), true},
      {"a dictionary without a registered cache", makeWordId(1, 5), true},
      {"a user word", user(1), true},
      {"slot 0", 7, true},
  };
  for (const Case& c : cases) EXPECT_EQ(registry().passesFrequencyLimit(c.id), c.passes) << c.name;
  // entry(200) passed in the table above, so the disabled dictionary alone turns the answer.
  owner_.disabled.insert(kTestDictionaryId);
  EXPECT_FALSE(registry().passesFrequencyLimit(entry(200))) << "a disabled dictionary's word";
  // A limit of 0 for an unrelated dictionary switches the whole check off, which lets entry(1)
  // through although its count is below 51.
  registry().setLimit(9, nullptr, 0);
  EXPECT_FALSE(registry().isActive()) << "the last limit set decides";
  EXPECT_TRUE(registry().passesFrequencyLimit(entry(1)));
}

TEST_F(RegistryTest, ACacheThatGoesTakesOnlyItsOwnLimits) {
  CachePtr live = tenthRare();
  ASSERT_EQ(live->setFrequencyPercentile(50), 1);
  // Another cache of the same dictionary, as a working set of the installer holds one.
  CachePtr other = tenthRare();
  // This cache was loaded but never registered, so its destruction must not take the entry that
  // live holds under the same dictionary id.
  other.reset();
  EXPECT_EQ(registry().limit(kTestDictionaryId), 51);
  EXPECT_EQ(registry().cacheFor(kTestDictionaryId), live.get());

  // A cache that registered and then loaded another dictionary's file leaves nothing behind.
  WordFile korean = dictionaryFile({}, 300);
  korean.dictionaryId = 66;
  const std::string name = path("korKR_0.vqc");
  ASSERT_TRUE(writeScrambled(name, wordFileImage(korean)));
  uint16_t kind = 0;
  // The load changes the cache's dictionary from 2 to 66. Cleaning up under the current id alone
  // would leave a dangling pointer registered for dictionary 2.
  ASSERT_EQ(live->load(name.c_str(), name.c_str(), &userWords_, &kind), 1);
  live.reset();
  EXPECT_EQ(registry().cacheFor(kTestDictionaryId), nullptr);
  EXPECT_EQ(registry().limit(kTestDictionaryId), 0);
}

TEST_F(RegistryTest, ThresholdsOfTheLargestCounts) {
  std::vector<uint32_t> counts(300);
  // 7919 and 300 share no factor, so the remainders are a permutation of 0 to 299; i = 1 gives 119
  // + 2 = 121.
  for (uint32_t i = 0; i < 300; ++i) counts[i] = (i * 7919) % 300 + 2;  // 2 to 301, shuffled
  CachePtr cache = store(counts);
  uint32_t top = 0;
  uint32_t smallest = 0;
  // No percentile has been set here: loading the store is enough to publish both thresholds.
  registry().thresholds(kTestDictionaryId, &top, &smallest);
  EXPECT_EQ(top, 296u) << "the sixth largest: 2% of 300 counts";
  EXPECT_EQ(smallest, 2u);

  registry().thresholds(0, &top, &smallest);
  EXPECT_EQ(top, 100u);
  EXPECT_EQ(smallest, 1u);
  registry().thresholds(7, &top, &smallest);
  EXPECT_EQ(top, 100u);
  EXPECT_EQ(smallest, 1u);

  // Loading a second store of dictionary 2 replaces the 296 and 2 published by the first.
  CachePtr zeros = store(std::vector<uint32_t>(300, 0));
  registry().thresholds(kTestDictionaryId, &top, &smallest);
  EXPECT_EQ(top, 100u) << "a top count of 0 reads as the default";
  EXPECT_EQ(smallest, 100u) << "no smallest count publishes 100";

  const std::string file = path("User_0.vqc");
  ASSERT_TRUE(writeScrambled(file, wordFileImage(userWords(0, {{user(1), 9, 0, 1}}))));
  CachePtr few = loadedCache(file, &userWords_);
  registry().thresholds(255, &top, &smallest);
  EXPECT_EQ(top, 1u) << "too few words for a top count";
  EXPECT_EQ(smallest, 100u) << "nor for the smallest";

  cache.reset();
  registry().thresholds(kTestDictionaryId, &top, &smallest);
  EXPECT_EQ(top, 100u) << "thresholds outlive the cache";
  EXPECT_EQ(registry().cacheFor(kTestDictionaryId), nullptr);
}

TEST_F(RegistryTest, FollowerCapacities) {
  // A rule lists maximum, minimum, high count and low count. Between the two counts the capacity
  // is interpolated: for {201, 1, 110, 10} and count 60 it is 1 + 200 * 50 / 100 = 101.
  struct Case {
    const char* name;
    FollowerCapacityRule rule;
    std::optional<uint32_t> count;
    uint16_t capacity;
  } cases[] = {
      {"no reference count", {300, 1, 100, 10}, std::nullopt, 300},
      {"the low count", {300, 1, 100, 10}, 10, 1},
      {"the high count", {300, 1, 100, 10}, 100, 300},
      {"half way", {201, 1, 110, 10}, 60, 101},
      {"below the low count takes the minimum", {300, 20, 100, 10}, 3, 20},
      {"above the high count takes the maximum", {300, 1, 100, 10}, 5000, 300},
      {"high equal to low", {250, 1, 10, 10}, 10, 250},
      {"high below low gives the maximum", {250, 1, 5, 10}, 7, 250},
      {"maximum 0 still holds one follower", {0, 0, 100, 10}, 50, 1},
      {"maximum 0 without a reference", {0, 0, 0, 0}, std::nullopt, 1},
      {"minimum above maximum stays at the maximum", {10, 40, 100, 0}, 0, 10},
  };
  for (const Case& c : cases) {
    // A missing reference count is passed as a null pointer, which is different from a count of 0.
    const uint32_t count = c.count.value_or(0);
    EXPECT_EQ(followerCapacity(c.rule, c.count ? &count : nullptr), c.capacity) << c.name;
  }
}

TEST_F(RegistryTest, StaleUserWordsAreTheRarestOfTheOldestHalf) {
  WordFile file;
  // 25 words: stamps 1 to 25 (oldest first); counts fall with age except for two old words.
  for (uint32_t i = 1; i <= 25; ++i) {
    // The count falls as the stamp rises, so without the two raised counts below the oldest words
    // would also be the most used.
    file.records.push_back({user(i), 100 - i, 0, static_cast<uint16_t>(i)});
  }
  file.records[0].count = 500;
  file.records[1].count = 400;
  // Words of the second word set are never chosen, however old.
  file.records.push_back({user(0x800001), 1, 0, 0});
  const std::string name = path("User_0.vqc");
  ASSERT_TRUE(writeScrambled(name, wordFileImage(file)));
  CachePtr cache = loadedCache(name, &userWords_);
  std::vector<StaleUserWord> stale;
  ASSERT_EQ(cache->collectStaleUserWords(&stale), 1);
  ASSERT_EQ(stale.size(), 10u);
  std::vector<WordId> ids;
  for (const StaleUserWord& word : stale) ids.push_back(word.id);
  // The order of the collected words isn't part of the check, so the ids are sorted before
  // comparing.
  std::sort(ids.begin(), ids.end());
  // Of the 12 oldest (stamps 1 to 12) the two most used are kept.
  std::vector<WordId> expected;
  for (uint32_t i = 3; i <= 12; ++i) expected.push_back(user(i));
  EXPECT_EQ(ids, expected);

  WordFile three;
  // Stamps are 9, 8 and 7 with equal counts, so age alone decides; half of three rounds down to
  // one word.
  for (uint32_t i = 1; i <= 3; ++i) three.records.push_back({user(i), 5, 0, uint16_t(10 - i)});
  ASSERT_TRUE(writeScrambled(name, wordFileImage(three)));
  cache = loadedCache(name, &userWords_);
  ASSERT_EQ(cache->collectStaleUserWords(&stale), 1);
  ASSERT_EQ(stale.size(), 1u);
  EXPECT_EQ(stale[0].id, user(3)) << "the oldest";
  EXPECT_EQ(stale[0].stamp, 7);

  CachePtr dictionaryStore = tenthRare();
  // The vector still holds a word from the previous call, so finding it empty shows that the call
  // clears its output even for a store without user words.
  EXPECT_EQ(dictionaryStore->collectStaleUserWords(&stale), 1);
  EXPECT_TRUE(stale.empty());
}

}  // namespace
