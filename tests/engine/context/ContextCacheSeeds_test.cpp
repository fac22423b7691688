// The seed corpus of the context_cache_file fuzz target, loaded as the harness loads it: every
// seed but those damaged on purpose is accepted, and the follower seeds reach the lists and the
// key counts that stay in the mapped file until they are asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheTesting.h"

namespace contextcacheseedstest {
namespace {

using namespace contexttest;
using Followers = std::vector<std::vector<uint32_t>>;

const std::filesystem::path kSeeds =
    std::filesystem::path(IME_SOURCE_DIR) / "fuzz/corpus/context_cache_file";

std::vector<uint8_t> seedBytes(const std::string& name) {
  std::ifstream in(kSeeds / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Followers followersOf(ContextCache& cache, WordId first, uint32_t context) {
  FollowerRecord records[kMaxFollowers];
  uint16_t count = 0;
  cache.collectFollowers(first, context, records, &count, 1);
  Followers out;
  for (uint16_t i = 0; i < count; ++i) {
    out.push_back({records[i].word1, records[i].word2, records[i].count});
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ContextCacheSeedsTest : public ContextCacheTest {
 protected:
  CachePtr loadSeed(const std::string& name, EngineResult* result) {
    const std::string file = path(name + ".vqc");
    EXPECT_TRUE(writeScrambled(file, seedBytes(name))) << name;
    CachePtr cache(ContextCache::create(&owner_, 0, 0, 0));
    uint16_t kind = 0;
    *result = cache->load(file.c_str(), file.c_str(), &userWords_, &kind);
    return cache;
  }
};

TEST_F(ContextCacheSeedsTest, EverySeedButTheDamagedOnesLoads) {
  // Refused on purpose: more records than bytes, a changed count under its check value, a word
  // file's records under a pair file's kind, a user file without the use stamps that the user
  // dictionary's version asks for, and a dictionary store short of its special records.
  const std::set<std::string> damaged = {"user-count-beyond", "user-v4-check-mismatch", "pairs",
                                         "user-without-stamps", "dictionary-282"};
  bool any = false;
  for (const auto& seed : std::filesystem::directory_iterator(kSeeds)) {
    const std::string name = seed.path().filename().string();
    EngineResult result = kResultSuccess;
    CachePtr cache = loadSeed(name, &result);
    if (damaged.count(name) != 0) {
      EXPECT_NE(result, kResultSuccess) << name;
    } else {
      EXPECT_EQ(result, kResultSuccess) << name;
    }
    any = true;
  }
  EXPECT_TRUE(any) << "no seeds in " << kSeeds;
}

// The lists of a version-4 file are read from the mapped file as they are asked for.
TEST_F(ContextCacheSeedsTest, FollowerSeedsGiveTheirLists) {
  const struct {
    const char* seed;
    WordId first;
    uint32_t context;
    Followers followers;  // {word, second word, count}, sorted
  } cases[] = {
      {"pairs-user", makeWordId(7, 255), 1, {{0xFF000002u, 0, 40}, {0xFF000009u, 0, 2}}},
      {"pairs-user", makeWordId(1, 255), 4, {{0xFF000007u, 0, 33000}}},
      {"pairs-dictionary", entry(4), 1, {{entry(4), 0, 12}, {0xFF000001u, 0, 3}}},
      {"pairs-dictionary", entry(5), 1, {{entry(5), 0, 12}, {0xFF000001u, 0, 3}}},
      {"pairs-v2", entry(4), 1, {{entry(12), 0, 65535}}},
      {"triples", entry(5), 3, {{entry(1), entry(4), 5}, {entry(3), 0xFF000001u, 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    EngineResult result = kResultSuccess;
    CachePtr cache = loadSeed(c.seed, &result);
    ASSERT_EQ(result, kResultSuccess);
    EXPECT_EQ(followersOf(*cache, c.first, c.context), c.followers);
  }
}

// The three-word seed's key trie loads, and its counts, one per key in key-id order, are read
// where the file holds them.
TEST_F(ContextCacheSeedsTest, TheThreeWordSeedCarriesAKeyTrie) {
  EngineResult result = kResultSuccess;
  CachePtr cache = loadSeed("triples", &result);
  ASSERT_EQ(result, kResultSuccess);
  EXPECT_TRUE(cache->hasKeyTrie());
  const Followers followers = followersOf(*cache, entry(5), 1);
  ASSERT_EQ(followers.size(), 3u);
  // The writer gives key id i the count 10 (i + 1); three of its four keys begin with entry 5.
  std::set<uint32_t> counts;
  for (const auto& f : followers) {
    EXPECT_EQ(f[2] % 10, 0u) << f[2];
    EXPECT_LE(f[2], 40u);
    counts.insert(f[2]);
  }
  EXPECT_EQ(counts.size(), 3u);
}

}  // namespace
}  // namespace contextcacheseedstest
