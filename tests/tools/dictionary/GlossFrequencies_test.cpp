// Word counts weighed by how often WordNet's glosses use each word, on small data files laid out
// as Debian's.
#include "dictionary/GlossFrequencies.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dictionary/DefaultDictionary.h"
#include "support/TempDir.h"

namespace dictionaryfile {
namespace {

TEST(GlossFrequenciesTest, CountsTheGlossWordsOnly) {
  const std::string text =
      "  1 This software and database is provided as is\n"
      "00001740 03 n 01 entity 0 003 ~ 00001930 n 0000 | that which is perceived; \"the dog's "
      "bone\"\n"
      "00001930 03 n 01 physical_entity 0 | The THE 'quoted' don't x2 o'clock cats'\n"
      "00002000 03 n 01 no_gloss 0 003\n";
  WordFrequencies counts;
  countGlossWords(text, &counts);
  const struct {
    std::u16string word;
    uint32_t count;
  } cases[] = {
      {u"the", 3},        {u"that", 1},  {u"dog", 1},  {u"bone", 1},    {u"quoted", 1},
      {u"don't", 1},      {u"x", 1},     {u"cats", 1}, {u"o'clock", 1}, {u"entity", 0},
      {u"software", 0},   {u"dog's", 0}, {u"is", 1},   {u"no", 0},      {u"physical", 0},
  };
  for (const auto& c : cases) {
    const auto found = counts.find(c.word);
    EXPECT_EQ(found == counts.end() ? 0 : found->second, c.count)
        << encodeUtf8(c.word) << " (words before \" | \" and licence lines are not counted)";
  }
}

TEST(GlossFrequenciesTest, WeighsTheLevelByTheLogarithmOfTheOccurrences) {
  const struct {
    uint32_t weight;
    uint32_t occurrences;
    uint32_t count;
  } cases[] = {
      {64, 0, 64},            // unused: the weight alone
      {3, 0, 3},    {1, 0, 1},
      {3, 1, 5},              // 3 x (1 + ln 2) = 5.08
      {64, 84172, 790},       // 64 x (1 + ln 84173) = 789.8
      {60000, 1000, 65535},   // beyond what a word cache keeps
  };
  for (const auto& c : cases) {
    EXPECT_EQ(weightedCount(c.weight, c.occurrences), c.count) << c.weight << " " << c.occurrences;
  }
  EXPECT_LT(weightedCount(1, 100000), weightedCount(64, 0))
      << "the level outweighs any frequency of a rare word";
}

TEST(GlossFrequenciesTest, TheCountTableRanksByUseThenByLevel) {
  test::TempDir scowl;
  scowl.write("english-words.10", "the\nhello\n");
  scowl.write("english-words.50", "genus\nzorilla\nzori\n");
  test::TempDir wordnet;
  wordnet.write("data.noun", "1 n | the genus of the zorilla\n2 n | the Genus\n");
  for (const char* empty : {"data.verb", "data.adj", "data.adv"}) wordnet.write(empty, "");
  DictionaryDescription description;
  std::string error;
  ASSERT_TRUE(parseDictionaryDescription("id 2\nlanguage engUS\nsource scowl " +
                                             scowl.path().string() +
                                             "\nlist english-words\nlevel 10 64\nlevel 50 3\n"
                                             "frequencies wordnet " +
                                             wordnet.path().string() + "\n",
                                         description, error))
      << error;
  DefaultDictionary made;
  ASSERT_TRUE(makeDefaultDictionary(description, "", &made, error)) << error;
  EXPECT_EQ(made.countTable,
            "1\tgenus\t6\n"     // level 50, used twice: 3 x (1 + ln 3)
            "2\thello\t64\n"    // level 10, unused
            "3\tthe\t153\n"     // 64 x (1 + ln 4)
            "4\tzori\t3\n"      // level 50, unused
            "5\tzorilla\t5\n");  // 3 x (1 + ln 2)
  EXPECT_EQ(std::count(made.inputs.begin(), made.inputs.end(),
                       wordnet.path().string() + "/data.adv"),
            1)
      << "a changed data file makes the dictionary again";

  description.frequencyFolder = wordnet.path().string() + "/missing";
  EXPECT_FALSE(makeDefaultDictionary(description, "", &made, error));
  EXPECT_NE(error.find("missing/data.noun"), std::string::npos) << error;
}

}  // namespace
}  // namespace dictionaryfile
