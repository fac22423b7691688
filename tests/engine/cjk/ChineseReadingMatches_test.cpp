// Reading matches in the key tries: which keys fit a typed reading and into which of the four
// match lists they go; and the two phrase trie queries that stop at the shortest trie answering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "EngineAllocation.h"

namespace {

using namespace cjktest;

struct ListedMatch {
  std::u16string key;
  int32_t trie;
  uint8_t toneComplete;
  bool operator==(const ListedMatch&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ListedMatch& m) {
  return out << std::string(m.key.begin(), m.key.end()) << "@" << m.trie << "/"
             << int{m.toneComplete};
}

// The four lists in their order: single completions, phrase completions, single exact, phrase
// exact.
using Lists = std::vector<std::vector<ListedMatch>>;

Lists listsOf(const ConversionWorkBuffer& buffer) {
  Lists lists(4);
  for (uint32_t l = 0; l < 4; ++l) {
    for (uint64_t i = 0; i < buffer.lists[l]->count; ++i) {
      const ReadingMatch& m = buffer.lists[l]->items[i];
      lists[l].push_back(
          {std::u16string(buffer.textOf(m), m.textLength), m.trieIndex, m.toneComplete});
    }
  }
  return lists;
}

// The search: fromShorter, exactOnly, startLength, allLengths, spaceTone.
struct Search {
  uint8_t fromShorter, exactOnly;
  int32_t startLength;
  uint8_t allLengths, spaceTone;
};

struct MatchCase {
  const char* name;
  bool pinyin;
  std::u16string reading;
  Search search;
  uint8_t result;
  Lists expected;
};

TEST(ChineseReadingMatches, KeysAreSortedIntoTheFourLists) {
  // clang-format off
  const MatchCase cases[] = {
      {"zh collects the one-syllable keys it begins", true, u"zh", {0, 0, 1, 0, 0}, 1,
       {{{u"zhang", 0, 0}, {u"zhong", 0, 0}}, {}, {}, {}}},
      {"exact only walks up to the first trie holding the reading", true, u"zhongguo",
       {0, 1, 1, 0, 0}, 1, {{}, {}, {}, {{u"zhongguo", 1, 0}}}},
      {"exact only stops at the shortest trie", true, u"xian", {0, 1, 1, 0, 0}, 1,
       {{}, {}, {{u"xian", 0, 0}}, {}}},
      // All lengths goes on trie after trie; the fourth trie has no key, which ends the walk
      // with the matches of the shorter lengths found.
      {"all lengths from the second trie up", true, u"zhongguo", {0, 0, 2, 1, 0}, 1,
       {{}, {{u"zhongguoren", 2, 0}}, {}, {{u"zhongguo", 1, 0}}}},
      {"a key with its tone mark is exact and tone-complete", false, u"ㄇㄚ", {0, 0, 1, 0, 0}, 1,
       {{}, {}, {{u"ㄇㄚ", 0, 0}, {u"ㄇㄚˇ", 0, 1}}, {}}},
      {"the space tone takes no key that needs a mark", false, u"ㄇㄚ", {0, 0, 1, 0, 5}, 1,
       {{}, {}, {{u"ㄇㄚ", 0, 0}}, {}}},
      {"the space tone takes no completion", false, u"ㄓㄨ", {0, 0, 1, 0, 5}, 0,
       {{}, {}, {}, {}}},
      {"a Zhuyin prefix is a completion", false, u"ㄓㄨ", {0, 0, 1, 0, 0}, 1,
       {{{u"ㄓㄨㄥ", 0, 0}}, {}, {}, {}}},
      {"a typed reading without its last mark matches the phrase", false, u"ㄓㄨㄥㄍㄨㄛ",
       {0, 0, 2, 0, 0}, 1, {{}, {}, {}, {{u"ㄓㄨㄥㄍㄨㄛˊ", 1, 1}}}},
  };
  // clang-format on
  auto pinyin = pinyinSet();
  auto zhuyin = zhuyinSet();
  for (const MatchCase& c : cases) {
    ChineseConverter& converter = c.pinyin ? pinyin->converter : zhuyin->converter;
    ConversionWorkBuffer& buffer = converter.workBuffer(1);
    ASSERT_EQ(buffer.init(), kResultSuccess);
    // The Zhuyin road searches by the first syllable of the reading.
    const std::u16string segment =
        c.reading.size() > 3 && !c.pinyin ? c.reading.substr(0, 3) : c.reading;
    int32_t trie = -7;
    EXPECT_EQ(converter.findReadingMatches(c.reading.c_str(), c.reading.size(), &buffer,
                                           c.search.fromShorter, c.search.exactOnly,
                                           c.search.startLength, &trie, segment.c_str(),
                                           c.search.allLengths, c.search.spaceTone, 1, 0),
              c.result)
        << c.name;
    EXPECT_EQ(listsOf(buffer), c.expected) << c.name;
  }
}

// The Zhuyin road keeps the keys it searched, and answers a later search of the same or a longer
// segment text from them: the matches must be those a search of the tries gives, in its order.
TEST(ChineseReadingMatches, ZhuyinSearchesAnswerAlikeFromKeptKeys) {
  std::vector<Row> rows = zhuyinConversionRows();
  rows.push_back({"ㄓㄨㄥㄨㄣˊ", {3, 3}, u"中文", 10});
  rows.push_back({"ㄓㄣㄕˊ", {2, 2}, u"真實", 10});
  rows.push_back({"ㄓㄨˇㄧㄠˋ", {3, 3}, u"主要", 10});
  rows.push_back({"ㄓㄨㄥˋㄧㄠˋ", {4, 3}, u"重要", 10});
  rows.push_back({"ㄓㄨ", {2}, u"豬", 10});
  struct Query {
    std::u16string reading;
    std::u16string segment;
    uint8_t fromShorter, exactOnly;
    int32_t startLength;
  };
  // Broad searches first, so that the later ones are narrowed from them.
  const std::vector<Query> queries = {
      {u"ㄓㄨㄥㄨ", u"ㄓ", 1, 0, 2},
      {u"ㄓㄨㄥㄨ", u"ㄓㄨ", 1, 0, 2},
      {u"ㄓㄨㄥㄨㄣˊ", u"ㄓㄨㄥ", 1, 0, 2},
      {u"ㄓㄨㄥㄨㄣˊ", u"ㄓㄨㄥ", 0, 1, 2},
      {u"ㄓㄣ", u"ㄓ", 1, 0, 2},
      {u"ㄓㄣㄕˊ", u"ㄓㄣ", 0, 1, 2},
      {u"ㄓㄨ", u"ㄓ", 1, 0, 1},
      {u"ㄓㄨ", u"ㄓㄨ", 0, 1, 1},
      {u"ㄓㄨㄍ", u"ㄓㄨ", 1, 0, 2},
      {u"ㄓㄨㄥㄍㄨㄛˊㄖ", u"ㄓ", 1, 0, 3},
      {u"ㄓㄨㄥㄍㄨㄛˊㄖ", u"ㄓㄨㄥ", 1, 0, 3},
      {u"ㄓㄚ", u"ㄓㄚ", 1, 0, 2},
  };
  const auto search = [](ChineseConverter& converter, const Query& q) {
    ConversionWorkBuffer& buffer = converter.workBuffer(1);
    EXPECT_EQ(buffer.init(), kResultSuccess);
    int32_t trie = -7;
    const uint8_t result = converter.findReadingMatches(
        q.reading.c_str(), q.reading.size(), &buffer, q.fromShorter, q.exactOnly, q.startLength,
        &trie, q.segment.c_str(), 0, 0, 1, 0);
    return std::make_pair(result, listsOf(buffer));
  };
  LoadedSet warm("chitw_ZY", kLanguageTraditionalChinese, kInputTypeZhuyinSentence, rows);
  for (size_t i = 0; i < queries.size(); ++i) {
    LoadedSet fresh("chitw_ZY", kLanguageTraditionalChinese, kInputTypeZhuyinSentence, rows);
    const auto expected = search(fresh.converter, queries[i]);
    EXPECT_EQ(search(warm.converter, queries[i]), expected) << "query " << i;
  }
}

bool refuseAllocation(size_t, void*) { return false; }

TEST(ChineseReadingMatches, AListThatCannotGrowEndsTheSearchKeepingWhatItHas) {
  // 1001 one-syllable keys zaaa, zaab, ...: one more than the completion list holds.
  std::vector<std::string> keys;
  for (int i = 0; i < 1001; ++i) {
    keys.push_back({'z', static_cast<char>('a' + i / 676), static_cast<char>('a' + i / 26 % 26),
                    static_cast<char>('a' + i % 26)});
  }
  std::vector<Row> rows;
  for (const std::string& key : keys) rows.push_back({key.c_str(), {4}, u"字", 1});
  auto set = pinyinSet(rows);
  ConversionWorkBuffer& buffer = set->converter.workBuffer(1);
  ASSERT_EQ(buffer.init(), kResultSuccess);
  int32_t trie = -7;
  setEngineAllocationHook(refuseAllocation, nullptr);
  const uint8_t found =
      set->converter.findReadingMatches(u"z", 1, &buffer, 0, 0, 1, &trie, u"z", 0, 0, 1, 0);
  setEngineAllocationHook(nullptr, nullptr);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(set->converter.matchListResult(), kResultOutOfMemory);
  EXPECT_EQ(buffer.lists[ConversionWorkBuffer::kSingleCompletions]->count, 1000u);
  // Given memory, the list grows and takes every key.
  EXPECT_EQ(set->converter.findReadingMatches(u"z", 1, &buffer, 0, 0, 1, &trie, u"z", 0, 0, 1, 0),
            1);
  EXPECT_EQ(buffer.lists[ConversionWorkBuffer::kSingleCompletions]->count, 1001u);
}

TEST(ChineseReadingMatches, StrokeSearchesSkipKeysBelowTheMinimum) {
  LoadedSet set("chitw_BH", kLanguageTraditionalChinese, kInputTypeStroke, kStrokeRows);
  for (const auto& [minimum, keys] :
       std::vector<std::pair<uint64_t, uint64_t>>{{0, 3}, {6, 2}, {9, 1}}) {
    TrieKeyBatch batch;
    int32_t trie = -7;
    EXPECT_TRUE(set.converter.searchKeyTries(u"一", 1, &batch, 0, 1, &trie, 1, minimum));
    EXPECT_EQ(batch.size(), keys) << minimum;
    EXPECT_EQ(trie, 0);
  }
}

TEST(ChineseReadingMatches, SearchesFindNothingForEmptyOrUnstartedReadings) {
  auto set = pinyinSet();
  TrieKeyBatch batch;
  int32_t trie = 7;
  EXPECT_FALSE(set->converter.searchKeyTries(u"", 0, &batch, 0, 1, &trie, 0, 0));
  EXPECT_EQ(trie, -1);
  EXPECT_FALSE(set->converter.searchKeyTries(u"xian", 4, &batch, 0, 0, &trie, 1, 0));
  EXPECT_FALSE(set->converter.searchKeyTries(u"q", 1, &batch, 0, 1, &trie, 0, 0));
  ConversionWorkBuffer& buffer = set->converter.workBuffer(1);
  ASSERT_EQ(buffer.init(), kResultSuccess);
  EXPECT_EQ(set->converter.findReadingMatches(u"", 0, &buffer, 0, 0, 1, &trie, u"", 0, 0, 1, 0), 0);
}

TEST(ChineseReadingMatches, PhraseLookupsAnswerFromTheShortestTrie) {
  // fangang: a one-syllable key that the two-syllable fangan begins.
  std::vector<Row> rows = pinyinConversionRows();
  rows.push_back({"fangang", {7}, u"甲", 1});
  auto set = pinyinSet(rows);
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t result;
    int32_t trie;
    uint8_t flag;
  };
  const Case cases[] = {
      {"an exact key of the first trie", u"xian", 1, 0, 0},
      {"a prefix in the first trie", u"xia", 0, 0, 0},
      // fangan is a key of the second trie, but fangang of the first begins with it.
      {"a key of a longer trie that a shorter key begins", u"fangan", 0, 0, 0},
      {"an exact key of the second trie", u"zhongguo", 1, 1, 1},
      {"a prefix in the third trie", u"zhongguor", 0, 2, 1},
  };
  for (const Case& c : cases) {
    uint8_t flag = 9;
    uint64_t id = 12345;
    int32_t trie = -7;
    EXPECT_EQ(set->converter.lookupPhrase(c.text.c_str(), c.text.size(), &flag, &id, &trie),
              c.result)
        << c.name;
    EXPECT_EQ(trie, c.trie) << c.name;
    EXPECT_EQ(flag, c.flag) << c.name;
    EXPECT_NE(id, UINT64_MAX) << c.name;
  }
  uint8_t flag = 9;
  uint64_t id = 12345;
  int32_t trie = -7;
  EXPECT_EQ(set->converter.lookupPhrase(u"q", 1, &flag, &id, &trie), 0);
  EXPECT_EQ(id, UINT64_MAX);
  EXPECT_EQ(trie, -7);
  id = 12345;
  EXPECT_EQ(set->converter.lookupPhrase(u"", 0, &flag, &id, &trie), 0);
  EXPECT_EQ(id, 12345u);

  TrieKeyBatch batch;
  ASSERT_TRUE(set->converter.prefixInTries(u"zhong", 5, &batch, &trie));
  EXPECT_EQ(trie, 0);
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(std::string(batch[0].bytes(), batch[0].length()), "zhong");
  batch.reset();
  ASSERT_TRUE(set->converter.prefixInTries(u"zhongg", 6, &batch, &trie));
  EXPECT_EQ(trie, 1);
  EXPECT_EQ(batch.size(), 1u);
}

}  // namespace
