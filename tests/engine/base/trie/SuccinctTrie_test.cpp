/*
 * Tests the trie against a plain model that maps each distinct key to its id. The parameterized
 * test generates a key set, builds a trie and its model, and puts the same queries to the trie as
 * built, as read from its image and as mapped from memory. Exact lookup, lookup by id,
 * common-prefix search and predictive search must agree with the model, including the order of
 * results. A cursor carries the query, the search state and the current result between calls, so
 * repeated calls step through a search and setting the query restarts it. The smaller tests cover
 * empty tries, refused batches and cursor rules.
 */
#include "trie/SuccinctTrie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/trie/TrieTestSupport.h"

namespace {

using trie_test::AlignedImage;
using trie_test::KeySetSpec;
using trie_test::keyText;
using trie_test::Model;
using trie_test::WeightedKey;

// One row of the property test: the keys to generate and the config number handed to build, which
// TrieConfig::parse can decode.
struct PropertyCase {
  KeySetSpec keys;
  int32_t config;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.keys.name; }

// The result has 296 characters, 41 of them 0 bytes, so a uniform draw gives a 0 byte about once
// in seven.
const std::string kBinaryAlphabet = [] {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  return all + std::string(40, '\0');  // 0 bytes often, to put them inside shared runs
}();

// Queries worth asking of a key set: every key, prefixes and extensions of keys, and random
// texts from the same alphabet.
std::vector<std::string> makeQueries(const PropertyCase& c, const Model& model) {
  // The generator is seeded from the case, so a failing query comes up again on the next run.
  std::mt19937 random(c.keys.seed + 1);
  std::vector<std::string> queries = {std::string()};
  std::vector<std::string> texts;
  for (const auto& entry : model.weights) texts.push_back(entry.first);
  // Samples about 300 keys, spread evenly over byte order: 3000 distinct keys give a step of 10.
  // Below 300 keys the division yields 0, and the maximum with 1 keeps the loop advancing.
  const size_t step = std::max<size_t>(1, texts.size() / 300);
  for (size_t i = 0; i < texts.size(); i += step) {
    const std::string& text = texts[i];
    queries.push_back(text);
    // The + 1 lets the prefix be the whole key, and avoids a remainder by zero for the empty key.
    queries.push_back(text.substr(0, random() % (text.size() + 1)));
    queries.push_back(text + c.keys.alphabet[random() % c.keys.alphabet.size()]);
  }
  for (int i = 0; i < 100; ++i) {
    std::string text;
    // Lengths run from 0 to maxLength + 1, so some texts are longer than maxLength allows.
    const size_t length = random() % (c.keys.maxLength + 2);
    for (size_t j = 0; j < length; ++j) {
      text.push_back(c.keys.alphabet[random() % c.keys.alphabet.size()]);
    }
    queries.push_back(text);
  }
  return queries;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// Weight order puts, at every branching, the subtree of larger total weight first (equal
// weights in byte order); label order is byte order. In both a key comes before its extensions.
bool inSearchOrder(const std::string& earlier, const std::string& later, const Model& model,
                   bool weightOrder) {
  // Equal texts also pass here, so a result repeated in a row is not caught by this function but
  // by the comparison of the sorted list with the model.
  if (startsWith(later, earlier)) return true;
  if (startsWith(earlier, later)) return false;
  // Neither text is a prefix of the other at this point, so the loop meets a difference before
  // either one ends.
  size_t common = 0;
  while (earlier[common] == later[common]) ++common;
  // Bytes are compared unsigned; where char is signed, 0x80 and above would otherwise sort before
  // the letters.
  const auto first = static_cast<uint8_t>(earlier[common]);
  const auto second = static_cast<uint8_t>(later[common]);
  if (!weightOrder) return first < second;
  // Adds up the weights of the model's keys that start with prefix, which lie next to each other
  // in byte order. The sum is rounded to float at the end, so totals that differ only below that
  // precision count as equal and fall back to byte order.
  auto subtreeWeight = [&model](std::string_view prefix) {
    double sum = 0;
    for (auto it = model.weights.lower_bound(prefix);
         it != model.weights.end() && startsWith(it->first, prefix); ++it) {
      sum += it->second;
    }
    return static_cast<float>(sum);
  };
  // The prefixes include the first differing byte. For "abx" and "acy" one byte is shared, so the
  // weight of the keys under "ab" is compared with that of the keys under "ac".
  const float a = subtreeWeight(std::string_view(earlier).substr(0, common + 1));
  const float b = subtreeWeight(std::string_view(later).substr(0, common + 1));
  return a > b || (a == b && first < second);
}

// Everything a trie must answer for the model.
void expectAnswers(const SuccinctTrie& trie, const Model& model,
                   const std::vector<std::string>& queries, bool weightOrder) {
  ASSERT_EQ(trie.numKeys(), model.ids.size());
  EXPECT_EQ(trie.empty(), model.ids.empty());
  std::set<uint32_t> ids;
  TrieCursor cursor;
  // Goes from text to id and back again, so two keys sharing an id would fail: the reverse lookup
  // could return only one of the texts.
  for (const auto& [text, id] : model.ids) {
    ids.insert(id);
    ASSERT_TRUE(cursor.setQuery(text.data(), text.size()));
    ASSERT_TRUE(trie.lookup(cursor)) << "key not found";
    EXPECT_EQ(cursor.key().id(), id);
    cursor.setQueryId(static_cast<int32_t>(id));
    ASSERT_TRUE(trie.reverseLookup(cursor));
    EXPECT_EQ(keyText(cursor), text);
    EXPECT_EQ(cursor.key().id(), id);
  }
  // A set of n distinct numbers that starts at 0 and ends at n - 1 has no gaps.
  EXPECT_TRUE(ids.empty() || (*ids.begin() == 0 && *ids.rbegin() == ids.size() - 1))
      << "ids must be dense from 0";
  // The number of keys is the first id past the dense range, so it must not be found.
  cursor.setQueryId(static_cast<int32_t>(model.ids.size()));
  EXPECT_FALSE(trie.reverseLookup(cursor));

  for (const std::string& query : queries) {
    ASSERT_TRUE(cursor.setQuery(query.data(), query.size()));
    EXPECT_EQ(trie.lookup(cursor), model.ids.count(query) == 1);

    std::vector<std::string> expected;
    // Length 0 and the full length both count: the empty key and the query itself are common
    // prefixes when they are in the set. For keys "a" and "abc", the query "abc" expects "a", then
    // "abc".
    for (size_t length = 0; length <= query.size(); ++length) {
      const std::string_view prefix = std::string_view(query).substr(0, length);
      if (model.ids.count(prefix) == 1) expected.emplace_back(prefix);
    }
    std::vector<std::string> found;
    // The lookup above has used the cursor, so the query is set again to begin a new search.
    ASSERT_TRUE(cursor.setQuery(query.data(), query.size()));
    while (trie.commonPrefixSearch(cursor)) {
      found.push_back(keyText(cursor));
      EXPECT_EQ(cursor.key().id(), model.ids.at(found.back()));
    }
    EXPECT_EQ(found, expected) << "common-prefix search, by increasing length";
    // Asking again after the end must not start the search over.
    EXPECT_FALSE(trie.commonPrefixSearch(cursor));

    // The model's keys are unique and in byte order, so each completion found once is the same
    // list as the model's once the found ones are sorted.
    std::vector<std::string> completions;
    for (auto it = model.ids.lower_bound(query);
         it != model.ids.end() && startsWith(it->first, query); ++it) {
      completions.push_back(it->first);
    }
    found.clear();
    ASSERT_TRUE(cursor.setQuery(query.data(), query.size()));
    while (trie.predictiveSearch(cursor)) {
      found.push_back(keyText(cursor));
      ASSERT_EQ(model.ids.count(found.back()), 1u);
      EXPECT_EQ(cursor.key().id(), model.ids.at(found.back()));
    }
    EXPECT_FALSE(trie.predictiveSearch(cursor)) << "an ended search stays ended";
    // Checks neighbours before the sort below discards the order in which the results arrived.
    for (size_t i = 1; i < found.size(); ++i) {
      EXPECT_TRUE(inSearchOrder(found[i - 1], found[i], model, weightOrder))
          << "predictive search out of order at result " << i;
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, completions) << "each completion once";
  }
}

class SuccinctTrieProperty : public testing::TestWithParam<PropertyCase> {};

// Runs one set of expectations over three ways to obtain the trie, so a difference between
// building, reading and mapping shows up under the trace name of the trie at fault.
TEST_P(SuccinctTrieProperty, BuiltReadAndMappedTriesAnswerLikeTheModel) {
  const PropertyCase& c = GetParam();
  const std::vector<WeightedKey> keys = trie_test::makeKeys(c.keys);
  SuccinctTrie built;
  Model model;
  // A fatal assertion inside the helper returns only from the helper; this wrapper ends the test
  // as well, before a half-built trie is queried.
  ASSERT_NO_FATAL_FAILURE(trie_test::buildTrie(keys, c.config, built, model));
  const std::vector<std::string> queries = makeQueries(c, model);
  // The expected order comes from the config itself, so a row cannot disagree with the trie it
  // builds.
  const bool weightOrder = TrieConfig::parse(c.config).nodeOrder == kTrieWeightOrder;
  {
    SCOPED_TRACE("built");
    expectAnswers(built, model, queries, weightOrder);
  }

  const std::string image = trie_test::imageOf(built);
  EXPECT_EQ(image.size(), built.ioSize());
  SuccinctTrie read;
  ASSERT_EQ(trie_test::readImage(image, read), kTrieSuccess);
  {
    SCOPED_TRACE("read");
    expectAnswers(read, model, queries, weightOrder);
  }
  EXPECT_EQ(trie_test::imageOf(read), image) << "a read trie writes the same image";

  // Declared before the mapped trie and therefore destroyed after it, so the bytes outlive their
  // user.
  const AlignedImage aligned(image);
  SuccinctTrie mapped;
  ASSERT_EQ(mapped.mapMemory(aligned.data(), aligned.size), kTrieSuccess);
  {
    SCOPED_TRACE("mapped");
    expectAnswers(mapped, model, queries, weightOrder);
  }
  EXPECT_EQ(mapped.numTries(), built.numTries());
  EXPECT_EQ(mapped.numNodes(), built.numNodes());
  EXPECT_EQ(mapped.tailMode(), built.tailMode());
  EXPECT_EQ(mapped.nodeOrder(), built.nodeOrder());
  EXPECT_EQ(mapped.ioSize(), built.ioSize());
}

const std::string kLetters = "abcdefghijklmnopqrstuvwxyz";

// The number after each name is the seed, and the value after the inner braces is the config. The
// rows vary key length, alphabet and config separately, so a failing row hints at the feature
// involved.
INSTANTIATE_TEST_SUITE_P(
    KeySets, SuccinctTrieProperty,
    testing::Values(
        PropertyCase{{"empty_set", 1, 0, "ab", 0, 0, 0}, 0},
        PropertyCase{{"only_the_empty_key", 2, 3, "a", 0, 0, 0}, 0},
        PropertyCase{{"two_letters_shared_prefixes", 3, 3000, "ab", 0, 14, 0}, 0},
        PropertyCase{{"three_letters_with_duplicates", 4, 3000, "abc", 1, 10, 3}, 0},
        PropertyCase{{"letters_label_order", 5, 3000, kLetters, 1, 12, 0}, 0x10000},
        PropertyCase{{"letters_one_layer", 6, 3000, kLetters, 1, 12, 0}, 1},
        PropertyCase{{"letters_two_layers_binary_tail", 7, 3000, kLetters, 1, 12, 0}, 0x2002},
        PropertyCase{{"letters_five_layers_small_cache", 8, 3000, "abcd", 4, 24, 0}, 0x85},
        PropertyCase{{"letters_large_cache_level", 9, 3000, kLetters, 1, 12, 0}, 0x800},
        PropertyCase{{"binary_keys_with_zero_bytes", 10, 2000, kBinaryAlphabet, 0, 12, 7}, 0},
        PropertyCase{{"binary_keys_label_order", 11, 2000, kBinaryAlphabet, 0, 12, 0}, 0x10000},
        PropertyCase{{"long_keys", 12, 60, "ab", 1000, 6000, 5}, 0},
        PropertyCase{{"long_keys_one_layer", 13, 60, "xyz", 1000, 3000, 0}, 1},
        PropertyCase{{"many_duplicates", 14, 2000, "ab", 1, 6, 2}, 0}));

TEST(SuccinctTrie, EmptyTrieHasNoKeysAndFindsNothing) {
  SuccinctTrie none;
  TrieKeyBatch batch;
  SuccinctTrie built;
  ASSERT_EQ(built.build(batch, 0), kTrieSuccess);
  // A trie that was never built and one built from no keys must answer alike.
  for (const SuccinctTrie* trie : {&none, &built}) {
    TrieCursor cursor;
    EXPECT_TRUE(trie->empty());
    EXPECT_EQ(trie->numKeys(), 0u);
    ASSERT_TRUE(cursor.setQuery(""));
    EXPECT_FALSE(trie->lookup(cursor));
    EXPECT_FALSE(trie->commonPrefixSearch(cursor));
    EXPECT_FALSE(trie->predictiveSearch(cursor));
    cursor.setQueryId(0);
    EXPECT_FALSE(trie->reverseLookup(cursor));
  }
  // Even without keys, a built trie has one layer with a single node.
  EXPECT_EQ(built.numTries(), 1u);
  EXPECT_EQ(built.numNodes(), 1u);
}

TEST(SuccinctTrie, EmptyKeyIsFoundFirstByEverySearch) {
  TrieKeyBatch batch;
  ASSERT_TRUE(batch.push("", 0, 1.0f));
  ASSERT_TRUE(batch.push("ab"));
  SuccinctTrie trie;
  ASSERT_EQ(trie.build(batch, 0), kTrieSuccess);
  // The build has written the id into the batch entry.
  const uint32_t emptyId = batch[0].id();
  TrieCursor cursor;
  ASSERT_TRUE(cursor.setQuery(""));
  ASSERT_TRUE(trie.lookup(cursor));
  EXPECT_EQ(cursor.key().id(), emptyId);
  cursor.setQueryId(static_cast<int32_t>(emptyId));
  ASSERT_TRUE(trie.reverseLookup(cursor));
  EXPECT_EQ(cursor.key().length(), 0u);
  // "x" begins no stored key, yet the empty key is still a prefix of it.
  for (const char* query : {"", "x", "abc"}) {
    ASSERT_TRUE(cursor.setQuery(query));
    ASSERT_TRUE(trie.commonPrefixSearch(cursor)) << query;
    EXPECT_EQ(cursor.key().length(), 0u);
  }
  ASSERT_TRUE(cursor.setQuery(""));
  ASSERT_TRUE(trie.predictiveSearch(cursor));
  EXPECT_EQ(cursor.key().length(), 0u);
}

TEST(SuccinctTrie, BuildWritesIdsIntoTheBatchAndEqualKeysShareOne) {
  TrieKeyBatch batch;
  ASSERT_TRUE(batch.push("same"));
  ASSERT_TRUE(batch.push("other"));
  ASSERT_TRUE(batch.push("same"));
  SuccinctTrie trie;
  ASSERT_EQ(trie.build(batch, 0), kTrieSuccess);
  EXPECT_EQ(trie.numKeys(), 2u);
  EXPECT_EQ(batch[0].id(), batch[2].id());
  EXPECT_NE(batch[0].id(), batch[1].id());
}

TEST(SuccinctTrie, FailedBatchIsRefusedAndTheOldTrieKept) {
  TrieKeyBatch good;
  ASSERT_TRUE(good.push("kept"));
  SuccinctTrie trie;
  ASSERT_EQ(trie.build(good, 0), kTrieSuccess);
  TrieKeyBatch bad;
  ASSERT_TRUE(bad.push("fine"));
  // The failed push marks the whole batch, so build refuses it although "fine" was accepted
  // before.
  EXPECT_FALSE(bad.push(nullptr, 3, 1.0f));
  EXPECT_EQ(trie.build(bad, 0), kTrieFalse);
  EXPECT_EQ(bad[0].weight(), 1.0f) << "a refused build leaves the batch as it was";
  TrieCursor cursor;
  ASSERT_TRUE(cursor.setQuery("kept"));
  EXPECT_TRUE(trie.lookup(cursor));
}

TEST(SuccinctTrie, CursorQueryRules) {
  TrieCursor cursor;
  EXPECT_FALSE(cursor.setQuery(nullptr));
  EXPECT_FALSE(cursor.setQuery(nullptr, 2));
  // A null pointer is allowed only with an explicit length of 0, which makes an empty query.
  EXPECT_TRUE(cursor.setQuery(nullptr, 0));
  cursor.setQueryId(5);
  cursor.setQueryId(-1);
  EXPECT_EQ(cursor.query().id, 5u) << "a negative id leaves the previous one";
  ASSERT_TRUE(cursor.setQuery("abc"));
  EXPECT_EQ(cursor.query().length, 3u);
}

TEST(SuccinctTrie, SettingTheQueryRestartsAnEndedSearch) {
  TrieKeyBatch batch;
  for (const char* key : {"a", "ab", "abc"}) ASSERT_TRUE(batch.push(key));
  SuccinctTrie trie;
  ASSERT_EQ(trie.build(batch, 0), kTrieSuccess);
  TrieCursor cursor;
  ASSERT_TRUE(cursor.setQuery("a"));
  int results = 0;
  while (trie.predictiveSearch(cursor)) ++results;
  // The query "a" is itself a key and counts as its own first completion, followed by "ab" and
  // "abc".
  EXPECT_EQ(results, 3);
  EXPECT_FALSE(trie.predictiveSearch(cursor));
  ASSERT_TRUE(cursor.setQuery("ab"));
  EXPECT_TRUE(trie.predictiveSearch(cursor));
  EXPECT_EQ(keyText(cursor), "ab");
  // A lookup in between starts the next search over.
  ASSERT_TRUE(trie.lookup(cursor));
  // Begins with the shortest prefix "a" instead of continuing the predictive search, which stood
  // at "ab".
  ASSERT_TRUE(trie.commonPrefixSearch(cursor));
  EXPECT_EQ(keyText(cursor), "a");
}

TEST(SuccinctTrie, ClearAndSwap) {
  TrieKeyBatch batch;
  ASSERT_TRUE(batch.push("x"));
  SuccinctTrie trie;
  ASSERT_EQ(trie.build(batch, 0), kTrieSuccess);
  SuccinctTrie other;
  other.swap(trie);
  // The swap hands over the empty state of the other trie as well.
  EXPECT_EQ(trie.numKeys(), 0u);
  EXPECT_EQ(other.numKeys(), 1u);
  other.clear();
  EXPECT_EQ(other.firstLayer(), nullptr);
}

}  // namespace
