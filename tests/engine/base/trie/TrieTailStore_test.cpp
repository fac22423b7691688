/*
 * Checks how suffixes are packed into one byte store and read back from it. A build takes the
 * suffixes and returns one offset for each, in input order, and a suffix that ends another one
 * points into the longer one's bytes. Text mode ends a string with a zero byte, binary mode with a
 * flag on its last byte, and matching and restoring must give the same results in both.
 */
#include "trie/TrieTailStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Built {
  TrieTailStore tail;
  std::vector<uint32_t> offsets;
};

// Copies the offsets into a std::vector, so that tests can compare them with a plain list.
void buildTail(const std::vector<std::string>& suffixes, uint32_t mode, Built& built) {
  TrieVector<TrieTailEntry> entries;
  EXPECT_TRUE(entries.resize(suffixes.size()));
  for (size_t i = 0; i < suffixes.size(); ++i) {
    entries[i].set(suffixes[i].data(), static_cast<uint32_t>(suffixes[i].size()));
  }
  TrieVector<uint32_t> offsets;
  EXPECT_TRUE(built.tail.build(entries, offsets, mode));
  for (uint64_t i = 0; i < offsets.size(); ++i) built.offsets.push_back(offsets[i]);
}

std::string stored(const TrieTailStore& tail) {
  return std::string(tail.bytes().data(), tail.bytes().size());
}

TEST(TrieTailStore, SharedSuffixesAreStoredOnce) {
  const std::vector<std::string> suffixes = {"ab", "b", "cab"};
  Built text;
  buildTail(suffixes, kTrieTextTail, text);
  EXPECT_EQ(stored(text.tail), std::string("cab\0", 4));
  // cab is stored at 0, so ab starts at 1 and b at 2.
  EXPECT_EQ(text.offsets, (std::vector<uint32_t>{1, 2, 0}));
  EXPECT_EQ(text.tail.mode(), kTrieTextTail);

  Built binary;
  buildTail(suffixes, kTrieBinaryTail, binary);
  EXPECT_EQ(stored(binary.tail), "cab");
  EXPECT_EQ(binary.tail.mode(), kTrieBinaryTail);
  ASSERT_EQ(binary.tail.endFlags().size(), 3u);
  EXPECT_FALSE(binary.tail.endFlags().get(0));
  EXPECT_FALSE(binary.tail.endFlags().get(1));
  EXPECT_TRUE(binary.tail.endFlags().get(2));

  Built equal;
  buildTail({"xyz", "xyz"}, kTrieTextTail, equal);
  EXPECT_EQ(stored(equal.tail), std::string("xyz\0", 4));
  EXPECT_EQ(equal.offsets, (std::vector<uint32_t>{0, 0}));
}

TEST(TrieTailStore, ZeroByteSwitchesTextModeToBinary) {
  Built built;
  buildTail({std::string("a\0b", 3), "cd"}, kTrieTextTail, built);
  EXPECT_EQ(built.tail.mode(), kTrieBinaryTail);
  // The zero inside the first suffix would read as its end in text mode. Binary mode adds no end
  // bytes, so the size is 3 + 2.
  EXPECT_EQ(built.tail.size(), 5u);
}

TEST(TrieTailStore, EmptyEntryListGivesAnEmptyStore) {
  Built built;
  buildTail({}, kTrieTextTail, built);
  EXPECT_TRUE(built.tail.empty());
  EXPECT_TRUE(built.offsets.empty());
}

TEST(TrieTailStore, MatchAndPrefixMatchInBothModes) {
  for (uint32_t mode : {kTrieTextTail, kTrieBinaryTail}) {
    Built built;
    // lo shares the end of hello, so its offset lies inside the longer string.
    buildTail({"hello", "lo"}, mode, built);
    const uint32_t hello = built.offsets[0];
    struct Case {
      const char* query;
      uint32_t startAt;
      bool match;
      bool prefixMatch;
      uint32_t matchedTo;    // queryPos after match
      const char* restored;  // key buffer after prefixMatch
    };
    // A match needs the whole suffix in the query, while a prefix match also succeeds when the
    // query runs out first, as hel does, and then fills in the rest. A failed match does not
    // rewind: help stops at position 3, where p meets l. Starting at 1, xhello ends at 1 + 5 = 6,
    // and the x stays out of the key buffer.
    const Case cases[] = {
        {"hello", 0, true, true, 5, "hello"},  {"helloworld", 0, true, true, 5, "hello"},
        {"hel", 0, false, true, 3, "hello"},   {"help", 0, false, false, 3, ""},
        {"xhello", 1, true, true, 6, "hello"},
    };
    for (const Case& c : cases) {
      TrieQuery query{c.query, std::strlen(c.query), 0};
      TrieCursorState state;
      state.queryPos = c.startAt;
      EXPECT_EQ(built.tail.match(query, state, hello), c.match) << c.query;
      EXPECT_EQ(state.queryPos, c.matchedTo) << c.query;
      // A fresh state is needed, since match has already moved queryPos in the first one.
      TrieCursorState prefixState;
      prefixState.queryPos = c.startAt;
      EXPECT_EQ(built.tail.prefixMatch(query, prefixState, hello), c.prefixMatch) << c.query;
      if (c.prefixMatch) {
        EXPECT_EQ(std::string(prefixState.keyBuffer.data(), prefixState.keyBuffer.size()),
                  c.restored)
            << c.query;
      }
    }
    TrieCursorState restored;
    ASSERT_TRUE(built.tail.restore(restored, built.offsets[1]));
    EXPECT_EQ(std::string(restored.keyBuffer.data(), restored.keyBuffer.size()), "lo");
  }
}

}  // namespace
