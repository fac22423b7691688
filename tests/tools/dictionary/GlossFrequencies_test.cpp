// Word counts weighed by how often WordNet's glosses use each word, on small data files laid out
// as Debian's.
#include "dictionary/GlossFrequencies.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dictionary/DefaultDictionary.h"
#include "support/TempDir.h"

namespace dictionaryfile {
namespace {

// Only text after " | " counts, so the licence line, the fields before the bar and a line without
// a gloss add nothing. In the glosses, case is ignored, quotes and a possessive ending are cut off
// ("dog's" counts as "dog", "cats'" as "cats"), a digit ends a word ("x2" gives "x"), and an
// apostrophe inside "don't" or "o'clock" stays.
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
  // A word that was never counted has no entry, so a missing key is read as 0.
  for (const auto& c : cases) {
    const auto found = counts.find(c.word);
    EXPECT_EQ(found == counts.end() ? 0 : found->second, c.count)
        << encodeUtf8(c.word) << " (words before \" | \" and licence lines are not counted)";
  }
}

// The count is weight x (1 + ln(1 + occurrences)), rounded to the nearest whole number and capped
// at 65535. The added 1 inside the logarithm keeps an unused word at its plain weight. With 60000
// and 1000 the product is about 474500, so the cap applies.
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
  // Weight 1 with 100000 occurrences gives about 12.5, still far below an unused word of weight
  // 64.
  EXPECT_LT(weightedCount(1, 100000), weightedCount(64, 0))
      << "the level outweighs any frequency of a rare word";
}

TEST(GlossFrequenciesTest, TheCountTableRanksByUseThenByLevel) {
  test::TempDir scowl;
  scowl.write("english-words.10", "the\nhello\n");
  scowl.write("english-words.50", "genus\nzorilla\nzori\n");
  test::TempDir wordnet;
  // "the" appears three times and "genus" twice over both glosses, whatever the case. "of" is used
  // too but is in no word list, so it gets no row: the glosses weigh words and add none.
  wordnet.write("data.noun", "1 n | the genus of the zorilla\n2 n | the Genus\n");
  // All four data files are written, though three are empty, because the whole set is read.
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
  // The first column numbers the words in alphabetical order; the use of a word shows only in the
  // third column.
  EXPECT_EQ(made.countTable,
            "1\tgenus\t6\n"     // level 50, used twice: 3 x (1 + ln 3)
            "2\thello\t64\n"    // level 10, unused
            "3\tthe\t153\n"     // 64 x (1 + ln 4)
            "4\tzori\t3\n"      // level 50, unused
            "5\tzorilla\t5\n");  // 3 x (1 + ln 2)
  // Even a data file that adds no words is listed among the inputs, and only once.
  EXPECT_EQ(std::count(made.inputs.begin(), made.inputs.end(),
                       wordnet.path().string() + "/data.adv"),
            1)
      << "a changed data file makes the dictionary again";

  // The description is parsed already, so the folder is changed directly. The error must name the
  // file that could not be read.
  description.frequencyFolder = wordnet.path().string() + "/missing";
  EXPECT_FALSE(makeDefaultDictionary(description, "", &made, error));
  EXPECT_NE(error.find("missing/data.noun"), std::string::npos) << error;
}

// The unigram section of a language model in ARPA text, as tools/sphinx_lm.py writes it.
constexpr const char* kUnigrams =
    "\\data\\\nngram 1=7\n\n\\1-grams:\n"
    "-1.2262\t</s>\t0.0000\n"
    "-99.0000\t<s>\t-1.3323\n"
    "-3.3\tmade\t-0.5\n"
    "-4.6\tmanner\t-0.2\n"
    "-5.0\tMade\n"
    "-2 many\n"
    "-8.5\tgenus\t0.0\n"
    "\n\\end\\\n";

TEST(ArpaUnigramsTest, ReadsProbabilitiesAsOccurrencesPerBillionWords) {
  WordFrequencies read;
  std::string error;
  // Each value is a base-10 logarithm: -3.3 gives 10^-3.3 x 1e9 = 501187, and -8.5 gives 3.16,
  // rounded to 3. "Made" at -5.0 is worth 10000 and loses to "made"; the two are not added up. The
  // line for "many" has a space instead of a tab and no third field, and is read all the same.
  ASSERT_TRUE(readArpaUnigrams(kUnigrams, &read, error)) << error;
  const WordFrequencies expected = {{u"made", 501187}, {u"manner", 25119}, {u"many", 10000000},
                                    {u"genus", 3}};
  EXPECT_EQ(read, expected) << "sentence marks left out, spellings lowered, the likelier kept";
}

TEST(ArpaUnigramsTest, RefusesASectionThatIsCutShortOrMalformed) {
  const std::string whole = kUnigrams;
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"cut short", whole.substr(0, whole.find("-8.5")), "6 unigrams where the header declares 7"},
      {"no header", whole.substr(whole.find("\\1-grams:")), "no unigram count"},
      {"a line without a word", whole.substr(0, whole.find("-8.5")) + "-8.5\n", "line 11"},
      {"a probability above one", whole.substr(0, whole.find("-8.5")) + "0.5\tx\n", "line 11"},
      {"a value no writer gives", whole.substr(0, whole.find("-8.5")) + "-1.5e25\tx\n", "line 11"},
  };
  for (const auto& c : cases) {
    WordFrequencies read;
    std::string error;
    EXPECT_FALSE(readArpaUnigrams(c.text, &read, error)) << c.what;
    // Only a part of the message is compared, so its wording can change as long as the cause or
    // the line stays in it.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// The language model's probabilities rank the words of one level by use: "made" before
// "manner", and both before a word the model holds as rare.
TEST(ArpaUnigramsTest, TheCountTableRanksByTheModelsProbabilities) {
  test::TempDir scowl;
  scowl.write("english-words.10", "manner\nmade\nmany\nhello\n");
  scowl.write("english-words.50", "genus\n");
  test::TempDir model;
  model.write("unigrams.arpa", kUnigrams);
  DictionaryDescription description;
  std::string error;
  ASSERT_TRUE(parseDictionaryDescription("id 2\nlanguage engUS\nsource scowl " +
                                             scowl.path().string() +
                                             "\nlist english-words\nlevel 10 64\nlevel 50 3\n",
                                         description, error))
      << error;
  // The description text names no frequency source; the model file is set on the parsed
  // description instead.
  description.unigramFile = (model.path() / "unigrams.arpa").string();
  DefaultDictionary made;
  ASSERT_TRUE(makeDefaultDictionary(description, "", &made, error)) << error;
  // The model's figures go through the same formula as the gloss counts, so "made" with 501187
  // occurrences gets 64 x 14.12 = 904. The rows stay in alphabetical order, and the words of level
  // 10 all stay above "genus".
  EXPECT_EQ(made.countTable,
            "1\tgenus\t7\n"     // 3 x (1 + ln 4)
            "2\thello\t64\n"    // not in the model: the level alone
            "3\tmade\t904\n"    // 64 x (1 + ln 501188)
            "4\tmanner\t712\n"  // 64 x (1 + ln 25120)
            "5\tmany\t1096\n");  // 64 x (1 + ln 10000001)
  // The model has to be the last input listed, after the word lists.
  EXPECT_EQ(made.inputs.back(), description.unigramFile) << "a changed model makes it again";

  // The first 60 characters end right after "<s>", so two entries stand under a header that
  // declares 7. The failure must reach the caller with the name of the model file in it.
  model.write("unigrams.arpa", std::string(kUnigrams).substr(0, 60));
  EXPECT_FALSE(makeDefaultDictionary(description, "", &made, error));
  EXPECT_NE(error.find("unigrams.arpa"), std::string::npos) << error;
}

}  // namespace
}  // namespace dictionaryfile
