// The kept searches of the key tries: found again by text and options, dropped least recently
// used first, and narrowed to the keys of a longer text in the order they were kept.
#include "engine/cjk/KeySearchCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A found search of the given keys, ids counting from 1, stopped in `trie`.
KeySearchCache::Found foundOf(const std::vector<std::u16string>& keys, int32_t trie = 1) {
  KeySearchCache::Found found;
  found.found = true;
  found.trie = trie;
  // The batch size starts out equal to the number of keys, which lets the narrowing test see that
  // it is counted anew for a smaller result.
  found.batchSize = keys.size();
  uint32_t id = 1;
  // EXPECT_TRUE inside this non-void helper reports a key that could not be added and lets the
  // loop go on; an ASSERT would not compile in a function that returns a value.
  for (const std::u16string& key : keys) EXPECT_TRUE(found.add(id++, key.data(), key.size()));
  return found;
}

// Rebuilds the keys from the pointer and length of each one, so comparing the result checks both
// the units and the order in which they are held.
std::vector<std::u16string> keysOf(const KeySearchCache::Found& found) {
  std::vector<std::u16string> keys;
  for (uint64_t k = 0; k < found.size(); ++k) keys.emplace_back(found.text(k), found.length(k));
  return keys;
}

// Takes the search by value: store works through a pointer to this copy, so nothing it does
// reaches the caller's object. A failed ASSERT_NE returns from this helper only, and the calling
// test carries on.
void keep(KeySearchCache& cache, const std::u16string& text, uint8_t exactOnly, int32_t startLength,
          KeySearchCache::Found found, uint32_t variant = 0) {
  ASSERT_NE(cache.store(text.data(), text.size(), exactOnly, startLength, &found, variant),
            nullptr);
}

TEST(KeySearchCache, SearchesAreFoundByTextAndOptions) {
  KeySearchCache cache;
  keep(cache, u"ab", 0, 2, foundOf({u"abc", u"abd"}));
  const KeySearchCache::Found* kept = cache.find(u"ab", 2, 0, 2);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(keysOf(*kept), (std::vector<std::u16string>{u"abc", u"abd"}));
  EXPECT_EQ(kept->ids, (std::vector<uint32_t>{1, 2}));
  // Each probe differs from the kept search in exactly one part of its identity, so a part left
  // out of the comparison makes one of these finds succeed.
  EXPECT_EQ(cache.find(u"ab", 2, 1, 2), nullptr) << "other exactOnly";
  EXPECT_EQ(cache.find(u"ab", 2, 0, 3), nullptr) << "other start length";
  EXPECT_EQ(cache.find(u"a", 1, 0, 2), nullptr) << "other text";
  EXPECT_EQ(cache.find(u"ab", 2, 0, 2, 7), nullptr) << "a variant is not the search";
  keep(cache, u"ab", 0, 2, foundOf({u"abd"}), 7);
  ASSERT_NE(cache.find(u"ab", 2, 0, 2, 7), nullptr);
  EXPECT_EQ(keysOf(*cache.find(u"ab", 2, 0, 2, 7)), std::vector<std::u16string>{u"abd"});
  EXPECT_EQ(keysOf(*cache.find(u"ab", 2, 0, 2)), (std::vector<std::u16string>{u"abc", u"abd"}))
      << "the search itself stays apart from its variant";
  cache.clear();
  EXPECT_EQ(cache.find(u"ab", 2, 0, 2), nullptr);
}

TEST(KeySearchCache, TheLeastRecentlyUsedSearchGoesFirst) {
  KeySearchCache cache;
  // Fills the cache to its number of searches with one text, told apart by start length 1 to
  // kSearches, so the next store has to drop one.
  for (int32_t s = 1; s <= static_cast<int32_t>(KeySearchCache::kSearches); ++s) {
    keep(cache, u"a", 0, s, foundOf({u"ab"}));
  }
  // This find is itself a use: it moves start length 1 away from the end of the order, which
  // leaves start length 2 as the oldest when "b" is stored.
  ASSERT_NE(cache.find(u"a", 1, 0, 1), nullptr);  // the oldest, used again
  keep(cache, u"b", 0, 1, foundOf({u"bc"}));
  EXPECT_NE(cache.find(u"a", 1, 0, 1), nullptr);
  EXPECT_EQ(cache.find(u"a", 1, 0, 2), nullptr) << "the least recently used was dropped";
  EXPECT_NE(cache.find(u"b", 1, 0, 1), nullptr);

  // A search larger than the whole room is not kept and stays with the caller.
  KeySearchCache::Found large;
  const std::u16string key(1024, u'x');
  // Each key brings 1024 units, or 2048 bytes, and the loop ends once the key text alone takes
  // more bytes than kRoomBytes.
  for (uint64_t units = 0; units * sizeof(char16_t) <= KeySearchCache::kRoomBytes;
       units += key.size()) {
    ASSERT_TRUE(large.add(1, key.data(), key.size()));
  }
  // Taken before the call, because store gets a pointer and could empty the search; a refusal has
  // to leave all its keys in place.
  const uint64_t size = large.size();
  EXPECT_EQ(cache.store(u"x", 1, 0, 1, &large), nullptr);
  EXPECT_EQ(large.size(), size);
  EXPECT_EQ(cache.find(u"x", 1, 0, 1), nullptr);
}

TEST(KeySearchCache, NarrowingKeepsTheKeysOfTheLongerTextInOrder) {
  KeySearchCache cache;
  keep(cache, u"a", 0, 2, foundOf({u"ab", u"abc", u"ax", u"abd"}));
  KeySearchCache::Found incomplete = foundOf({u"zz"});
  incomplete.complete = false;
  keep(cache, u"z", 0, 2, incomplete);
  keep(cache, u"m", 1, 2, foundOf({u"mn"}));
  keep(cache, u"q", 0, 2, foundOf({u"qr"}, 2));
  keep(cache, u"s", 0, 2, foundOf({u"st"}), 3);

  struct Case {
    const char* name;
    std::u16string text;
    uint8_t exactOnly;
    int32_t startLength;
    std::vector<std::u16string> keys;  // empty: not narrowed
  };
  const Case cases[] = {
      {"the keys that begin with the text", u"ab", 0, 2, {u"ab", u"abc", u"abd"}},
      {"a key equal to the text alone when exact", u"ab", 1, 2, {u"ab"}},
      {"a longer text keeps fewer keys", u"abc", 0, 2, {u"abc"}},
      {"exact without an equal key keeps every beginning key",
       u"a",
       1,
       2,
       {u"ab", u"abc", u"ax", u"abd"}},
      {"no kept key begins with the text", u"ay", 0, 2, {}},
      {"another start length", u"ab", 0, 3, {}},
      {"a search whose keys did not all decode", u"zz", 0, 2, {}},
      {"an exact-only search covers nothing", u"mn", 0, 2, {}},
      {"a search that stopped in a later trie", u"qr", 0, 2, {}},
      {"a variant (a subset of a search's keys) covers nothing", u"st", 0, 2, {}},
  };
  for (const Case& c : cases) {
    // Starts with a key that belongs to no case, so a narrowing that fails must also empty the
    // output, not just return false.
    KeySearchCache::Found out = foundOf({u"stale"});
    const bool narrowed =
        cache.narrow(c.text.data(), c.text.size(), c.exactOnly, c.startLength, 1, &out);
    EXPECT_EQ(narrowed, !c.keys.empty()) << c.name;
    EXPECT_EQ(keysOf(out), c.keys) << c.name;
    if (narrowed) {
      EXPECT_EQ(out.trie, 1) << c.name;
      // The batch size is that of the narrowed keys: for "ab" it is 3, although the kept search of
      // "a" held 4.
      EXPECT_EQ(out.batchSize, c.keys.size()) << c.name;
    }
  }
}

}  // namespace
