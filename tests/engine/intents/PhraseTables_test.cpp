/*
 * Exercises the phrase tables with small maps whose sums can be worked out by hand. Each table is
 * filled by one build call and then queried with runs of word ids. The category table also keeps
 * running scores between calls, so the order of addScores, setThreshold and resetScores decides
 * what its queries answer, and the fixture starts each test with a freshly built table. The word
 * index hands out numbers while words are registered and turns them into word ids after build.
 */
#include "intents/PhraseTables.h"

#include <gtest/gtest.h>

namespace {

// Seven ids give no key rather than a shortened one: length 0 and an empty string, the same answer
// as for no ids.
TEST(SequenceKeyTest, IdsBecomeEightHexDigitsEach) {
  const struct {
    std::vector<uint32_t> ids;
    std::string key;
  } cases[] = {
      {{0x60000001, 0xFFC00002}, "60000001ffc00002"},
      {{1, 0xABCDEF, 0x60000010}, "0000000100abcdef60000010"},
      {{}, ""},
      {{1, 2, 3, 4, 5, 6, 7}, ""},
  };
  for (const auto& c : cases) {
    char key[kSequenceKeyCapacity];
    EXPECT_EQ(sequenceKey(c.ids, key), c.key.size());
    EXPECT_EQ(std::string(key), c.key);
  }
}

class CategoryPhraseTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CategoryPhraseMap map;
    map[{1}] = {{257, 3}, {258, 3}};
    map[{2}] = {{258, 2}};
    map[{1, 2}] = {{0x010101, 4}};
    // The bits from 16 up split these categories into groups: 1 for the first two, 2 for the last.
    map[{3}] = {{0x010101, 4}, {0x010102, 6}, {0x020101, 9}};
    ASSERT_EQ(table_.build(map), 1);
  }
  CategoryPhraseTable table_;
};

TEST_F(CategoryPhraseTableTest, ScoresAddUpPerCategory) {
  const std::vector<uint32_t> one{1};
  const std::vector<uint32_t> two{2};
  const std::vector<uint32_t> oneTwo{1, 2};
  const std::vector<uint32_t> none{9};
  EXPECT_TRUE(table_.addScores(one));
  EXPECT_EQ(table_.bestCategory(), 257U);  // an equal score leaves the earlier best
  EXPECT_TRUE(table_.addScores(two));
  // 258 now has 3 + 2 = 5 against 3 for 257.
  EXPECT_EQ(table_.bestCategory(), 258U);
  EXPECT_FALSE(table_.addScores(none));
  ASSERT_NE(table_.find(oneTwo), nullptr);
  EXPECT_EQ(table_.find(oneTwo)->front().weight, 4);
  table_.resetScores();
  EXPECT_EQ(table_.bestCategory(), 0U);
  EXPECT_EQ(table_.score(258), 0U);
}

TEST_F(CategoryPhraseTableTest, ThresholdIsStrictOnlyForScore) {
  const std::vector<uint32_t> one{1};
  const std::vector<uint32_t> two{2};
  table_.addScores(one);
  table_.addScores(two);  // 257: 3, 258: 5
  const struct {
    uint32_t threshold;
    uint32_t best;
    uint32_t score258;
    std::vector<std::pair<uint32_t, uint32_t>> ranking;
  } cases[] = {
      {5, 258, 0, {{258, 5}}},
      {4, 258, 5, {{258, 5}}},
      {3, 258, 5, {{257, 3}, {258, 5}}},
      {6, 0, 0, {}},
  };
  // The threshold can change after scoring, with no need to add the scores again. At 5,
  // bestCategory still accepts the 5 of category 258 while score wants more than 5 and answers 0.
  // The ranking runs by category id, not by score.
  for (const auto& c : cases) {
    table_.setThreshold(c.threshold);
    EXPECT_EQ(table_.bestCategory(), c.best) << c.threshold;
    EXPECT_EQ(table_.score(258), c.score258) << c.threshold;
    std::vector<std::pair<uint32_t, uint32_t>> ranking;
    EXPECT_EQ(table_.collectAtThreshold(&ranking), 1);
    EXPECT_EQ(ranking, c.ranking) << c.threshold;
  }
}

TEST_F(CategoryPhraseTableTest, BestOfTheLargestFirstLevelGroup) {
  const std::vector<uint32_t> three{3};
  std::vector<std::pair<uint32_t, uint32_t>> out;
  EXPECT_FALSE(table_.bestOfLargestGroup(&out));
  table_.addScores(three);  // group 1: 4 + 6; group 2: 9 alone
  // The threshold is held against the group's sum, 4 + 6 = 10, and not against the 6 of the
  // category returned. The 9 of group 2 is the highest single weight, yet loses to that sum.
  const struct {
    uint32_t threshold;
    bool found;
  } cases[] = {{10, true}, {11, false}};
  for (const auto& c : cases) {
    table_.setThreshold(c.threshold);
    out.clear();
    EXPECT_EQ(table_.bestOfLargestGroup(&out), c.found);
    EXPECT_EQ(out, c.found ? (std::vector<std::pair<uint32_t, uint32_t>>{{0x010102, 6}})
                           : (std::vector<std::pair<uint32_t, uint32_t>>{}));
  }
}

TEST(CategoryPhraseTableEmptyTest, AnEmptyMapBuildsNothingAndKeepsTheThreshold) {
  CategoryPhraseTable table;
  table.setThreshold(4);
  EXPECT_EQ(table.build({}), 1);
  EXPECT_EQ(table.count(), 0U);
  EXPECT_EQ(table.threshold(), 4U);
  const std::vector<uint32_t> one{1};
  EXPECT_FALSE(table.addScores(one));
}

TEST(RuleIdTableTest, FindsOneToThreeWordSequences) {
  RuleIdMap map;
  map[{5}] = {1};
  map[{5, 6}] = {2, 3};
  map[{5, 6, 7}] = {4};
  RuleIdTable table;
  ASSERT_EQ(table.build(map), 1);
  // Both bounds are inclusive positions in this list: 1 to 3 is the sequence 5, 6, 7. Reversed
  // bounds, or a last position past the end, find nothing.
  const std::vector<uint32_t> tokens{9, 5, 6, 7};
  const struct {
    size_t first;
    size_t last;
    std::vector<uint16_t> rules;
  } cases[] = {{1, 1, {1}}, {1, 2, {2, 3}}, {1, 3, {4}}, {0, 0, {}}, {2, 1, {}}, {3, 4, {}}};
  for (const auto& c : cases) {
    const auto* found = table.find(tokens, c.first, c.last);
    EXPECT_EQ(found != nullptr ? *found : std::vector<uint16_t>{}, c.rules)
        << c.first << ".." << c.last;
  }
}

TEST(ModelWordIndexTest, RegistersEachWordOnce) {
  ModelWordIndex index;
  uint32_t first = 0;
  uint32_t again = 0;
  uint32_t other = 0;
  EXPECT_EQ(index.registerWord(u"zorbly", &first), 1);
  EXPECT_EQ(index.registerWord(u"quux", &other), 1);
  EXPECT_EQ(index.registerWord(u"zorbly", &again), 1);
  EXPECT_EQ(first, 1U);
  EXPECT_EQ(other, 2U);
  EXPECT_EQ(again, 1U);
  EXPECT_EQ(index.size(), 2U);
  uint32_t id = 0;
  EXPECT_EQ(index.resolve(1, &id), 0);  // not built yet
  ASSERT_EQ(index.build(), 1);
  ASSERT_EQ(index.resolve(1, &id), 1);
  uint32_t looked = 0;
  EXPECT_EQ(index.lookup(u"zorbly", &looked), 1);
  EXPECT_EQ(looked, id);
  EXPECT_EQ(id & 0xFFC00000, 0xFFC00000);
  // Registration numbers start at 1, so with two words both 0 and 3 are out of range.
  EXPECT_EQ(index.resolve(3, &id), 0);
  EXPECT_EQ(index.resolve(0, &id), 0);
  looked = 7;
  EXPECT_EQ(index.lookup(u"absent", &looked), 1);
  // A word that is not found still returns 1 and leaves the output as it was, so callers must set
  // it beforehand.
  EXPECT_EQ(looked, 7U);
  EXPECT_EQ(index.registerWord(std::u16string(255, u'a'), &id), 23);
  EXPECT_EQ(index.registerWord(std::u16string(254, u'a'), &id), 1);
}

}  // namespace
