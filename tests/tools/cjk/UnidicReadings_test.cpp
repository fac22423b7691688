// The reading shares of UniDic's kanji spellings, from a small lexicon in its format, the readings
// they keep out of the kana set, and the refusal of malformed lexicon lines.
#include "cjk/UnidicReadings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>

#include "cjk/JapaneseCounts.h"
#include "support/ZOMTempDir.h"

namespace unidicreadingstest {
namespace {

using cjktable::ReadingShares;

// A lexicon line of 33 fields: the surface, context ids, the cost, the part of speech with its
// third level (人名 among proper nouns), and the kana form in its column (feature 20); a quoted
// field holds commas, as the lexicon's do.
std::string lexLine(const std::string& surface, const std::string& cost, const std::string& pos,
                    const std::string& detail, const std::string& kana) {
  return surface + ",5,6," + cost + "," + pos + ",普通名詞," + detail + ",*,*,*,*," + surface +
         "," + surface + "," + kana + "," + surface + "," + kana + ",漢,*,*,*,*,*,\"B1,B2\",体," +
         kana + "," + kana + "," + kana + "," + kana + ",0,C1,*,1,2";
}

class UnidicReadingsTest : public ::testing::Test {
 protected:
  std::string write(const std::string& text) {
    const std::string path = dir_ / "lex.csv";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  zomtest::TempDir dir_;
};

TEST_F(UnidicReadingsTest, ReadingsShareTheirSpellingsUsesByCost) {
  const std::string lexicon = lexLine("役", "2858", "名詞", "一般", "ヤク") + "\n" +
                              lexLine("役", "7893", "名詞", "一般", "エキ") + "\n" +
                              lexLine("駅", "634", "名詞", "一般", "エキ") + "\n" +
                              // A noun and a verb stem of one spelling and reading add up.
                              lexLine("行き", "7105", "名詞", "一般", "ユキ") + "\n" +
                              lexLine("行き", "8400", "動詞", "*", "ユキ") + "\n" +
                              lexLine("行き", "2687", "動詞", "*", "イキ") + "\n" +
                              // Below zero counts as zero.
                              lexLine("後", "-3000", "名詞", "一般", "アト") + "\n" +
                              lexLine("後", "3000", "名詞", "一般", "ゴ") + "\n" +
                              // Left out: a name, a particle, a kana spelling, an empty surface.
                              lexLine("八角", "4827", "名詞", "人名", "ヤスミ") + "\n" +
                              lexLine("八角", "5135", "名詞", "一般", "ハッカク") + "\n" +
                              lexLine("方", "3000", "助詞", "*", "カタ") + "\n" +
                              lexLine("かけ", "4448", "動詞", "*", "カケ") + "\n" +
                              lexLine("", "-1092", "補助記号", "一般", "*") + "\n" +
                              lexLine("\",\"", "-5463", "補助記号", "読点", "*") + "\n";
  ReadingShares shares;
  std::string error;
  ASSERT_TRUE(cjktable::readUnidicReadings(write(lexicon), &shares, error)) << error;

  // The share per million of the reading's costs among all the spelling's costs.
  const auto share = [](std::initializer_list<double> reading, std::initializer_list<double> rest) {
    double weight = 0.0;
    double all = 0.0;
    for (const double cost : reading) weight += std::exp(-cost / cjktable::kUnidicCostFactor);
    for (const double cost : rest) all += std::exp(-cost / cjktable::kUnidicCostFactor);
    return static_cast<uint64_t>(std::round(weight / (weight + all) * 1e6));
  };
  const struct {
    std::u16string surface;
    std::u16string reading;
    uint64_t share;  // 0: not read
    const char* note;
  } cases[] = {
      {u"役", u"やく", share({2858}, {7893}), "the common reading"},
      {u"役", u"えき", share({7893}, {2858}), "1 in 1,300 of 役's uses"},
      {u"駅", u"えき", 1000000, "a spelling of one reading"},
      {u"行き", u"ゆき", share({7105, 8400}, {2687}), "a noun and a verb stem add up"},
      {u"後", u"あと", share({0}, {3000}), "a cost below zero counts as zero"},
      {u"八角", u"はっかく", 1000000, "a common noun"},
      {u"八角", u"やすみ", 0, "a name"},
      {u"方", u"かた", 0, "a particle"},
      {u"かけ", u"かけ", 0, "a kana spelling"},
  };
  for (const auto& c : cases) {
    const auto found = shares.find({c.surface, c.reading});
    EXPECT_EQ(found != shares.end() ? found->second : 0u, c.share) << c.note;
  }
  EXPECT_EQ(shares.size(), 8u);
}

TEST_F(UnidicReadingsTest, ARareReadingLeavesTheKanaSetUnlessTheTextUsesIt) {
  const ReadingShares shares = {{{u"役", u"やく"}, 999249},  {{u"役", u"えき"}, 751},
                                {{u"駅", u"えき"}, 1000000}, {{u"後", u"あと"}, 832624},
                                {{u"後", u"うしろ"}, 594},   {{u"明後日", u"あさって"}, 8962}};
  cjktable::JapaneseTextCounts text;
  text.words[{u"後", u"うしろ"}] = 2;
  const std::set<std::pair<std::u16string, std::u16string>> readings = {
      {u"えき", u"役"}, {u"やく", u"役"},         {u"えき", u"駅"},    {u"うしろ", u"後"},
      {u"あと", u"後"}, {u"あさって", u"明後日"}, {u"なんじ", u"何時"}};
  const auto rare = cjktable::rareReadings(shares, text, readings);
  // Only 役 read えき: 後 read うしろ is in the text, 明後日 read あさって is above the least
  // share, and the shares lack 何時 read なんじ.
  EXPECT_EQ(rare, (std::set<std::pair<std::u16string, std::u16string>>{{u"役", u"えき"}}));
}

TEST_F(UnidicReadingsTest, MalformedLinesAreRefusedWithTheirLine) {
  const std::string good = lexLine("駅", "634", "名詞", "一般", "エキ") + "\n";
  const struct {
    std::string line;
    const char* what;
  } bad[] = {
      {"駅,5,6,634,名詞,普通名詞,一般,*,*,*,*,駅,駅,エキ", "too few fields"},
      {"\"駅,5,6,634,名詞,普通名詞,一般,*,*,*,*,駅,駅,エキ,駅,エキ,漢,*,*,*,*,*,*,体,エキ,エキ,"
       "エキ,"
       "エキ,0,C1,*,1,2",
       "a quote not closed"},
      {lexLine("駅", "63x", "名詞", "一般", "エキ"), "a cost that is no number"},
      {lexLine("駅", "", "名詞", "一般", "エキ"), "no cost"},
      {lexLine("\xff", "634", "名詞", "一般", "エキ"), "a surface that is not UTF-8"},
      {lexLine("駅", "634", "名詞", "一般", "\xe3\x82"), "a kana form cut short"},
  };
  for (const auto& c : bad) {
    ReadingShares shares;
    std::string error;
    EXPECT_FALSE(cjktable::readUnidicReadings(write(good + c.line + "\n" + good), &shares, error))
        << c.what;
    EXPECT_NE(error.find("lex.csv:2: bad line"), std::string::npos) << c.what << ": " << error;
  }
  ReadingShares shares;
  std::string error;
  EXPECT_FALSE(cjktable::readUnidicReadings(dir_ / "none.csv", &shares, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  EXPECT_FALSE(
      cjktable::readUnidicReadings(write(lexLine("方", "1", "助詞", "*", "カタ")), &shares, error));
  EXPECT_NE(error.find("no content word"), std::string::npos) << error;
}

}  // namespace
}  // namespace unidicreadingstest
