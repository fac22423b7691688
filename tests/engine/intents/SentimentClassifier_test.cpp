/*
 * Checks the sentiment classifier from its text sources through the compiled file to the score.
 * The fixture's compile writes a unigram and a bigram list and loads them with 1 as the second
 * argument, which also produces the compiled file; loading with 0 reads a compiled file that a
 * test has laid out byte by byte. Scores are probabilities of the first class: the weights, in
 * thousandths, are summed for each class and the two sums are compared through exponentials. With
 * nothing loaded, or nothing known in the text, the answer is the neutral 0.5.
 */
#include "intents/SentimentClassifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "IntentTestModel.h"
#include "input/Token.h"
#include "support/MemoryDictionary.h"
#include "support/TempDir.h"

namespace {

using intentstest::Lines;
using intentstest::rulesBytes;

// Little-endian bytes of a compiled file, field by field.
class AsdBytes {
 public:
  AsdBytes& u8(uint8_t v) {
    bytes_ += static_cast<char>(v);
    return *this;
  }
  // Low byte first, so 0x0102 is written as 02 01; u32 builds on this in the same order.
  AsdBytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  AsdBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // The length goes first as a 32-bit count of UTF-16 units, not bytes, and no terminator follows.
  AsdBytes& text(const std::u16string& t) {
    u32(static_cast<uint32_t>(t.size()));
    for (char16_t unit : t) u16(unit);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

class SentimentTest : public ::testing::Test {
 protected:
  SentimentTest() {
    for (const char16_t* word : {u"good", u"bad", u"but", u"not", u"very", u"trip", u"great"})
      dictionary_.add(word);
    classifier_.setDictionary(&dictionary_);
  }

  WordId id(const char16_t* word) {
    WordId found = 0;
    dictionary_.findWord(word, &found);
    return found;
  }
  Lines header() const {
    return {u"#version 1", u"#dict_version 1", u"#file_version 7", u"#CONJUNCTIONS", u"but",
            u"#end"};
  }
  // Both lists are rewritten on each call, so an empty bigram list replaces the pairs of an
  // earlier compile in the same test.
  EngineResult compile(Lines unigrams, const Lines& bigrams) {
    dir_.write(kSentimentUnigramFile, rulesBytes(unigrams));
    dir_.write(kSentimentBigramFile, rulesBytes(bigrams));
    return classifier_.load(dir_.path().c_str(), 1, nullptr, nullptr);
  }
  double score(const std::vector<uint32_t>& ids) {
    // No probability is negative, so -1 shows up if the call leaves the output unset.
    double value = -1;
    EXPECT_EQ(classifier_.score(ids, &value, &dictionary_), kResultSuccess);
    return value;
  }
  std::string asdPath() const { return (dir_.path() / kSentimentCompiledFile).string(); }

  test::TempDir dir_;
  test::MemoryLanguageDictionary dictionary_{96};
  SentimentClassifier classifier_;
};

TEST_F(SentimentTest, UnloadedOrForeignDictionaryScoresHalf) {
  EXPECT_DOUBLE_EQ(score({id(u"good")}), 0.5);
  Lines words = header();
  words.push_back(u"good 2000 1000");
  ASSERT_EQ(compile(words, {}), kResultSuccess);
  // The data was compiled against dictionary 96; word ids from dictionary 2 would not mean the
  // same words.
  test::MemoryLanguageDictionary other{2};
  double value = -1;
  classifier_.score({id(u"good")}, &value, &other);
  EXPECT_DOUBLE_EQ(value, 0.5);
  classifier_.score({}, &value, &dictionary_);
  EXPECT_DOUBLE_EQ(value, 0.5);
}

TEST_F(SentimentTest, WeightsGiveTheFirstClassProbability) {
  Lines words = header();
  // The zero weights of "but" keep it from shifting any sum in the cases below.
  words.insert(words.end(), {u"good 2000 1000", u"bad 1000 2000", u"trip 1500 1500",
                             u"very 1000 1000", u"not 1000 1000", u"but 0 0"});
  ASSERT_EQ(
      compile(words, {u"very x good x 900 100", u"not x good x 0 3000", u"not x bad x 1200 1200"}),
      kResultSuccess);
  // One word, "good", gives sums of 2 and 1, hence e^2 / (e^2 + e^1), about 0.731.
  const double e = std::exp(2.0) / (std::exp(2.0) + std::exp(1.0));
  const struct {
    const char* what;
    std::vector<uint32_t> ids;
    double value;
  } cases[] = {
      {"one word 2000/1000", {id(u"good")}, e},
      {"equal sums", {id(u"good"), id(u"bad")}, 0.5},
      {"words before the conjunction do not count", {id(u"bad"), id(u"but"), id(u"good")}, e},
      {"unknown word", {0x60FFFFFF}, 0.5},
      {"pair adds its weights",
       {id(u"very"), id(u"good")},
       1 / (1 + std::exp((1 + 1 + 0.1) - (1 + 2 + 0.9)))},
      {"negating pair", {id(u"not"), id(u"good")}, 1 / (1 + std::exp((1 + 1 + 3) - (1 + 2)))},
      {"pair with equal weights dropped", {id(u"not"), id(u"bad")}, 1 / (1 + std::exp(1.0))},
  };
  // The pair "very good" gives 1 + 2 + 0.9 = 3.9 against 1 + 1 + 0.1 = 2.1, about 0.858. "not
  // good" gives 3 against 5, about 0.119, so a pair can outweigh its own words. Equal pair weights
  // move both sums alike, which leaves "not bad" at 2 against 3, about 0.269.
  for (const auto& c : cases) EXPECT_NEAR(score(c.ids), c.value, 1e-9) << c.what;
  EXPECT_NEAR(score({id(u"good")}), 0.731, 0.001);
}

TEST_F(SentimentTest, ConjunctionPairWithTheNextWordStillCounts) {
  Lines words = header();
  words.insert(words.end(), {u"but 1000 1000", u"good 1000 1000"});
  ASSERT_EQ(compile(words, {u"but x good x 3000 1000"}), kResultSuccess);
  // The conjunction cuts off what stands before it but still forms a pair with its successor. The
  // single words weigh the same on both sides, so the pair's 3 against 1 decides: 1 / (1 + e^-2),
  // about 0.881.
  EXPECT_NEAR(score({id(u"bad"), id(u"but"), id(u"good")}), 1 / (1 + std::exp(-2.0)), 1e-9);
}

TEST_F(SentimentTest, ExtremeSumsStayFinite) {
  Lines words = header();
  words.insert(words.end(), {u"good 65535 0", u"bad 0 65535"});
  ASSERT_EQ(compile(words, {}), kResultSuccess);
  // Twenty times 65.535 is about 1311, and exp of a double overflows near 709, so dividing plain
  // exponentials would give infinity over infinity. The list is also scored beyond six ids here:
  // six alone would leave the low score near 1e-171, above the bound below.
  const std::vector<uint32_t> many(20, id(u"good"));
  const double high = score(many);
  EXPECT_TRUE(std::isfinite(high));
  EXPECT_DOUBLE_EQ(high, 1.0);
  const std::vector<uint32_t> low(20, id(u"bad"));
  EXPECT_TRUE(std::isfinite(score(low)));
  EXPECT_LT(score(low), 1e-300);
}

TEST_F(SentimentTest, OnlyTheLastSixTokensOfCommittedTextCount) {
  Lines words = header();
  words.push_back(u"bad 0 9000");
  ASSERT_EQ(compile(words, {}), kResultSuccess);
  // One token more than the window holds. "trip" has no weights in this model, so a single "bad"
  // decides the result.
  std::vector<Token> tokens(7);
  std::vector<const Token*> list;
  for (Token& token : tokens) {
    token.setWordId(id(u"trip"));
    list.push_back(&token);
  }
  // The first token is the one that falls out of the window, so its weight must not show.
  tokens[0].setWordId(id(u"bad"));
  double value = -1;
  classifier_.scoreTokens(list, &value, &dictionary_);
  EXPECT_DOUBLE_EQ(value, 0.5);
  // The second token is the oldest one still inside; with 0 against 9 the score is about 0.0001.
  tokens[1].setWordId(id(u"bad"));
  classifier_.scoreTokens(list, &value, &dictionary_);
  EXPECT_LT(value, 0.01);
}

TEST_F(SentimentTest, TextFilesAreCheckedAndLinesWithMissingFieldsSkipped) {
  Lines words = header();
  // "good 2000" lacks its second weight and is dropped, while the extra field after the weights of
  // "great" is ignored.
  words.insert(words.end(), {u"good 2000", u"; comment", u"", u"great 3000 1000 extra"});
  // Of the pairs, the first has no weights and "zzz" is not in the dictionary, so one pair
  // remains, stored under its first word.
  ASSERT_EQ(compile(words, {u"great x good", u"zzz x good x 1 2", u"great x good x 5 4"}),
            kResultSuccess);
  ASSERT_EQ(classifier_.unigrams().size(), 1u);
  EXPECT_EQ(classifier_.unigrams()[0].wordId, id(u"great"));
  ASSERT_EQ(classifier_.unigrams()[0].bigrams.size(), 1u);
  EXPECT_EQ(classifier_.unigrams()[0].bigrams[0].firstWeight, 5);
  EXPECT_EQ(classifier_.conjunctions(), std::vector<uint32_t>{id(u"but")});
  EXPECT_EQ(classifier_.fileVersionText(), u"7");

  const struct {
    const char* what;
    Lines lines;
    EngineResult result;
  } refused[] = {
      {"no version line", {u"#dict_version 1", u"#file_version 1", u"#CONJUNCTIONS", u"#end"}, 23},
      {"version 2",
       {u"#version 2", u"#dict_version 1", u"#file_version 1", u"#CONJUNCTIONS", u"#end"},
       23},
      {"other dictionary version",
       {u"#version 1", u"#dict_version 3", u"#file_version 1", u"#CONJUNCTIONS", u"#end"},
       23},
      {"no conjunction section",
       {u"#version 1", u"#dict_version 1", u"#file_version 1", u"good 1 2"},
       0},
  };
  // The loop starts with the data compiled above still loaded. A refused load has to drop it,
  // otherwise "great" would go on scoring by the old weights. A missing conjunction section gives
  // result 0, not the 23 of a version mismatch.
  for (const auto& c : refused) {
    EXPECT_EQ(compile(c.lines, {}), c.result) << c.what;
    EXPECT_FALSE(classifier_.isLoaded()) << c.what;
    EXPECT_DOUBLE_EQ(score({id(u"great")}), 0.5) << c.what;
  }
}

TEST_F(SentimentTest, CompiledFileKeepsAtMost255PairsPerWord) {
  test::MemoryLanguageDictionary many{96};
  Lines words = header();
  many.add(u"but");
  Lines pairs;
  for (int i = 0; i < 300; ++i) {
    // The two letters are i modulo 26 and i divided by 26, which makes 300 different words: 0
    // gives "waa", 26 gives "wab".
    const std::u16string word = u"w" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                std::u16string(1, static_cast<char16_t>(u'a' + i / 26));
    many.add(word);
    // The weights differ because a pair with equal weights is dropped and would not count towards
    // the limit.
    pairs.push_back(u"w0 x " + word + u" x 2 1");
  }
  many.add(u"w0");
  words.push_back(u"w0 1 1");
  classifier_.setDictionary(&many);
  ASSERT_EQ(compile(words, pairs), kResultSuccess);
  ASSERT_EQ(classifier_.unigrams().size(), 1u);
  EXPECT_EQ(classifier_.unigrams()[0].bigrams.size(), 255u);
  // In bytes: the format, two version texts of one unit (4 + 2 each), the conjunction count and
  // one id, the unigram count, one unigram (id 4, weights 2 + 2, pair count 1), then 8 for each
  // pair. The pair count is a single byte, hence the limit of 255.
  EXPECT_EQ(test::readFile(asdPath()).size(), 4 + 6 + 6 + 8 + 4 + 9 + 255 * 8u);
}

TEST_F(SentimentTest, CompiledReaderRefusesBadFiles) {
  const uint32_t good = id(u"good");
  // Writes the part shared by the cases; each case appends conjunctions, then unigrams with their
  // pairs. A file too short for its counts gives 11, and contents that break a rule give 23. The
  // count 0x40000000 times 4 bytes is 2^32, which a 32-bit product would turn into 0, so the size
  // check must not wrap.
  auto base = [&](uint32_t format, const std::u16string& dictionaryVersion) {
    AsdBytes b;
    b.u32(format).text(dictionaryVersion).text(u"1");
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
    EngineResult result;
  } cases[] = {
      {"valid", base(1, u"1").u32(1).u32(id(u"but")).u32(1).u32(good).u16(2).u16(1).u8(0).bytes(),
       1},
      {"format 0", base(0, u"1").u32(0).u32(0).bytes(), 23},
      {"other dictionary version", base(1, u"2").u32(0).u32(0).bytes(), 23},
      {"version text of 255 units", base(1, std::u16string(255, u'1')).u32(0).u32(0).bytes(), 23},
      {"conjunction count beyond the file", base(1, u"1").u32(0x40000000).bytes(), 11},
      {"unigram count beyond the file", base(1, u"1").u32(0).u32(0x10000000).bytes(), 11},
      {"pair count beyond the file",
       base(1, u"1").u32(0).u32(1).u32(good).u16(2).u16(1).u8(200).bytes(), 11},
      {"file ends early", base(1, u"1").u32(0).u32(1).u32(good).bytes(), 11},
      {"unigrams out of order",
       base(1, u"1")
           .u32(0)
           .u32(2)
           .u32(good)
           .u16(2)
           .u16(1)
           .u8(0)
           .u32(good - 1)
           .u16(1)
           .u16(1)
           .u8(0)
           .bytes(),
       23},
      {"pairs out of order",
       base(1, u"1")
           .u32(0)
           .u32(1)
           .u32(good)
           .u16(2)
           .u16(1)
           .u8(2)
           .u32(9)
           .u16(1)
           .u16(0)
           .u32(8)
           .u16(1)
           .u16(0)
           .bytes(),
       23},
      {"conjunctions out of order", base(1, u"1").u32(2).u32(9).u32(8).u32(0).bytes(), 23},
  };
  for (const auto& c : cases) {
    dir_.write(kSentimentCompiledFile, c.bytes);
    EXPECT_EQ(classifier_.load(dir_.path().c_str(), 0, nullptr, nullptr), c.result) << c.what;
    // A case loaded after the valid one must also clear what that one left behind.
    EXPECT_EQ(classifier_.isLoaded(), c.result == 1) << c.what;
  }
  EXPECT_EQ(classifier_.load((dir_.path() / "none").c_str(), 0, nullptr, nullptr),
            kResultNothingFound);
  SentimentClassifier orphan;
  EXPECT_EQ(orphan.load(dir_.path().c_str(), 0, nullptr, nullptr), kResultMissingObject);
}

TEST_F(SentimentTest, EmptyVersionTextIsNotWritten) {
  Lines words = {u"#version 1", u"#dict_version 1", u"; no file version", u"#CONJUNCTIONS",
                 u"#end"};
  // Stands in for an earlier compiled file, to show that the refusal comes before the file is
  // opened for writing.
  dir_.write(kSentimentCompiledFile, "old");
  EXPECT_EQ(compile(words, {}), kResultBadArgument);
  EXPECT_EQ(test::readFile(asdPath()), "old");
}

}  // namespace
