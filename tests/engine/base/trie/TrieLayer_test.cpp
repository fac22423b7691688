/*
 * Builds small tries and compares the first layer's bit vectors, labels, links and cache with
 * values worked out by hand. Keys go through a batch into the trie, and the tests then read the
 * layer directly. Where runs of bytes move into nested layers, lookups and searches through a
 * cursor show that the pieces still join up to the whole key.
 */
#include "trie/TrieLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/trie/TrieTestSupport.h"
#include "trie/SuccinctTrie.h"

namespace {

struct Keys {
  std::vector<std::pair<std::string, float>> entries;
};

// Returns void because the ASSERT macros need it. A fatal failure here leaves only this helper,
// and the calling test runs on.
void build(SuccinctTrie& trie, const Keys& keys, int32_t config = 0) {
  TrieKeyBatch batch;
  for (const auto& [text, weight] : keys.entries) {
    ASSERT_TRUE(batch.push(text.data(), text.size(), weight));
  }
  ASSERT_EQ(trie.build(batch, config), kTrieSuccess);
}

std::string bitsOf(const TrieBitVector& bits) {
  std::string text;
  for (uint64_t i = 0; i < bits.size(); ++i) text.push_back(bits.get(i) ? '1' : '0');
  return text;
}

TEST(TrieLayer, ChainOfSingleBytesNeedsNoLinks) {
  SuccinctTrie trie;
  build(trie, {{{"a", 1}, {"ab", 1}, {"abc", 1}}});
  const TrieLayer& layer = *trie.firstLayer();
  // The bits read 10 for the entry above the root, then one 1 per child and a closing 0 for each
  // node: 10 for the root, a and b, 0 for c, and one last 0. Nodes are numbered in that order with
  // the root as 0, so a, b and c are nodes 1 to 3.
  EXPECT_EQ(bitsOf(layer.louds()), "1010101000");
  EXPECT_EQ(bitsOf(layer.terminalFlags()), "01110");
  EXPECT_EQ(bitsOf(layer.linkFlags()), "0000");
  EXPECT_EQ(layer.labels()[1], 'a');
  EXPECT_EQ(layer.labels()[2], 'b');
  EXPECT_EQ(layer.labels()[3], 'c');
  EXPECT_EQ(layer.next(), nullptr);
  EXPECT_TRUE(layer.tail().empty());
  EXPECT_EQ(layer.config().numTries, 1u);
}

TEST(TrieLayer, SharedRunsBecomeLinksIntoNestedLayers) {
  SuccinctTrie trie;
  build(trie, {{{"abcdef", 1}, {"abcxyz", 1}}});
  const TrieLayer& layer = *trie.firstLayer();
  // Node 1 is the shared run abc, with two children for def and xyz: 10, 10, 110, 0, 0 and the
  // last 0. The link flags are set for these three nodes and clear for the root.
  EXPECT_EQ(bitsOf(layer.louds()), "1010110000");
  EXPECT_EQ(bitsOf(layer.linkFlags()), "0111");
  EXPECT_EQ(layer.numL1Nodes(), 1u);
  ASSERT_NE(layer.next(), nullptr);
  const TrieLayer& nested = *layer.next();
  EXPECT_EQ(nested.terminalFlags().size(), 0u) << "only the first layer has terminal flags";
  EXPECT_EQ(nested.numL1Nodes(), 3u) << "the reversed runs cba, fed and zyx start apart";
  EXPECT_EQ(trie.numTries(), 3u);
  // Each link names the nested node where its reversed run ends; that node lies in the nested
  // layer.
  for (uint64_t node = 1; node <= 3; ++node) {
    // Node 0 of the nested layer is its root, which spells no bytes, so a link to a run is at
    // least 1.
    const uint32_t link = layer.linkOf(node);
    EXPECT_GT(link, 0u);
    EXPECT_LT(link, nested.numNodes());
  }
  TrieCursor cursor;
  for (const char* key : {"abcdef", "abcxyz"}) {
    ASSERT_TRUE(cursor.setQuery(key));
    ASSERT_TRUE(trie.lookup(cursor)) << key;
    // The id that lookup found becomes the next query, so the key is rebuilt from its id alone.
    cursor.setQueryId(static_cast<int32_t>(cursor.key().id()));
    ASSERT_TRUE(trie.reverseLookup(cursor));
    EXPECT_EQ(trie_test::keyText(cursor), key);
  }
  for (const char* prefix : {"ab", "abc", "abcd"}) {
    ASSERT_TRUE(cursor.setQuery(prefix));
    EXPECT_FALSE(trie.lookup(cursor)) << "a key ending inside a run is no key: " << prefix;
  }
  // A query that ends inside a run: the first result carries the whole run.
  ASSERT_TRUE(cursor.setQuery("ab"));
  // Both keys weigh the same, so only the length is checked: abc plus either def or xyz gives 6.
  ASSERT_TRUE(trie.predictiveSearch(cursor));
  EXPECT_EQ(trie_test::keyText(cursor).size(), 6u);
}

TEST(TrieLayer, ChildrenComeHeaviestFirstOrInByteOrder) {
  const Keys keys{{{"a", 1}, {"b", 5}, {"c", 3}, {"ca", 1}}};
  // Config 0 must give the same order as 0x20000, by weight, while 0x10000 gives byte order. The
  // weights are chosen so that the two orders differ.
  struct Case {
    int32_t config;
    const char* labels;
  };
  // c weighs 3 + 1 with ca below it, b 5, a 1.
  for (const Case& c : {Case{0, "bca"}, Case{0x20000, "bca"}, Case{0x10000, "abc"}}) {
    SuccinctTrie trie;
    build(trie, keys, c.config);
    const TrieLayer& layer = *trie.firstLayer();
    EXPECT_EQ(layer.numL1Nodes(), 3u);
    std::string labels;
    for (uint64_t node = 1; node <= 3; ++node)
      labels.push_back(static_cast<char>(layer.labels()[node]));
    EXPECT_EQ(labels, c.labels) << c.config;
  }
}

TEST(TrieLayer, EmptyBatchGivesTheRootAloneAndAnUnusedCache) {
  SuccinctTrie trie;
  build(trie, {});
  const TrieLayer& layer = *trie.firstLayer();
  // 10 stands above the root, then comes a 0 for the childless root and the last 0.
  EXPECT_EQ(bitsOf(layer.louds()), "1000");
  ASSERT_EQ(layer.cache().size(), 256u);
  for (uint64_t i = 0; i < 256; ++i) {
    EXPECT_EQ(layer.cache()[i].parent, TrieCacheEntry::kUnused);
    EXPECT_EQ(layer.cache()[i].child, TrieCacheEntry::kUnused);
  }
}

TEST(TrieLayer, CacheHoldsTheHeaviestTransitionsWithTheirLinkWords) {
  SuccinctTrie trie;
  build(trie, {{{"heavy", 100}, {"hx", 1}, {"light", 0}}});
  const TrieLayer& layer = *trie.firstLayer();
  uint64_t used = 0;
  for (uint64_t i = 0; i < layer.cache().size(); ++i) {
    const TrieCacheEntry& entry = layer.cache()[i];
    // An unused slot has no real node in child, so it must be skipped before child is used to
    // index the layer.
    if (entry.child == TrieCacheEntry::kUnused) continue;
    ++used;
    EXPECT_EQ(entry.parent, layer.parentOf(entry.child));
    EXPECT_EQ(entry.hasLink(), layer.linkFlags().get(entry.child));
    if (entry.hasLink()) {
      EXPECT_EQ(entry.link(), layer.linkOf(entry.child));
    }
  }
  // h, then eavy (a run) and x below it; light has weight 0 and never enters.
  EXPECT_EQ(used, 3u);
}

}  // namespace
