// The counts of the default Japanese data: text counts blended with IPADIC's word costs, the
// scale that keeps learning inside 16 bits, and the refusal of bad count tables.
#include "cjk/JapaneseCounts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/ZOMTempDir.h"

namespace japanesecountstest {
namespace {

using cjktable::IpadicEntry;
using cjktable::JapaneseCountModel;
using cjktable::JapaneseTextCounts;

std::vector<IpadicEntry> entries() {
  return {{u"私", u"わたし", 3480}, {u"渡し", u"わたし", 5631}, {u"渡し", u"わたし", 6374},
          {u"は", u"は", 3865},     {u"嫁", u"よめ", 4469},     {u"嫁", u"か", 7163},
          {u"か", u"か", 5360}};
}

TEST(JapaneseCountsTest, TextCountsOnOneScaleWithTheCostPrior) {
  JapaneseTextCounts text;
  text.words[{u"は", u"は"}] = 2000;
  text.words[{u"渡し", u"わたし"}] = 1;
  text.pairs[{u"渡し", u"は"}] = 1;
  const JapaneseCountModel model(entries(), text);
  // The most frequent word of the text takes the top of the scale, its prior on top.
  EXPECT_GE(model.wordCount(u"は"), cjktable::kMostCountedWord);
  EXPECT_LE(model.wordCount(u"は"), 2 * cjktable::kMostCountedWord);
  // A cheaper word outweighs a dearer homophone the text met once.
  EXPECT_GT(model.wordCount(u"私"), model.wordCount(u"渡し"));
  // A surface's count sums its readings; a reading's count is that reading's own.
  EXPECT_LT(model.readingCount(u"嫁", u"か"), model.readingCount(u"嫁", u"よめ"));
  EXPECT_EQ(model.readingCount(u"知らない", u"しらない"), 1u);
  const auto pairs = model.pairCounts();
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].second, cjktable::kMostCountedWord / 2000);
}

TEST(JapaneseCountsTest, WithoutTextThePriorAloneRanks) {
  const JapaneseCountModel model(entries(), JapaneseTextCounts{});
  EXPECT_GT(model.wordCount(u"私"), model.wordCount(u"嫁"));
  EXPECT_GT(model.wordCount(u"嫁"), model.wordCount(u"か"));
  EXPECT_GE(model.wordCount(u"か"), 1u);
}

TEST(JapaneseCountsTest, BadTablesAreRefusedWithTheirLine) {
  zomtest::TempDir dir;
  const auto write = [&](const char* name, const char* text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  const std::string words = write("words.tsv", "は\tは\t20\n私\tわたし\t3\n");
  const std::string pairs = write("pairs.tsv", "私\tわたし\tは\tは\t2\n");
  JapaneseTextCounts counts;
  std::string error;
  ASSERT_TRUE(cjktable::readJapaneseTextCounts(words, pairs, &counts, error)) << error;
  EXPECT_EQ((counts.words[{u"私", u"わたし"}]), 3u);
  EXPECT_EQ((counts.pairs[{u"私", u"は"}]), 2u);

  const struct {
    const char* words;
    const char* pairs;
    const char* where;
  } bad[] = {
      {"は\tは\n", "", "words.tsv:1"},
      {"は\tは\t20\n私\tわたし\tmany\n", "", "words.tsv:2"},
      {"は\tは\t0\n", "", "words.tsv:1"},
      {"は\t\t20\n", "", "words.tsv:1"},
      {"は\tは\t20\n", "私\tわたし\tは\t2\n", "pairs.tsv:1"},
      {"\xff\tは\t20\n", "", "words.tsv:1"},
  };
  for (const auto& c : bad) {
    JapaneseTextCounts refused;
    error.clear();
    EXPECT_FALSE(cjktable::readJapaneseTextCounts(write("words.tsv", c.words),
                                                  write("pairs.tsv", c.pairs), &refused, error))
        << c.words;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  EXPECT_FALSE(cjktable::readJapaneseTextCounts(dir / "none.tsv", pairs, &counts, error));
}

}  // namespace
}  // namespace japanesecountstest
