#include "cjk/KanjiEvalScore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kanjievalscoretest {
namespace {

using kanjieval::Item;

std::vector<Item> readAll(const std::string& text) {
  std::istringstream in(text);
  std::vector<Item> items;
  std::string error;
  EXPECT_TRUE(kanjieval::readSet(in, &items, error)) << error;
  return items;
}

TEST(KanjiEvalSet, ReadsReadingsAndSurfacesSkippingBlankLines) {
  const std::vector<Item> items = readAll(
      "きょうはいいてんきですね\t今日はいい天気ですね\r\n\nこーひーをのむ\tコーヒーを飲む\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].reading, "きょうはいいてんきですね");
  EXPECT_EQ(items[0].surface, "今日はいい天気ですね");
  EXPECT_TRUE(items[0].kana == u"きょうはいいてんきですね");
  EXPECT_TRUE(items[0].surface16 == u"今日はいい天気ですね");
  EXPECT_TRUE(items[1].kana == u"こーひーをのむ");
}

// Marks typed among the kana (punctuation, a digit, a space, Latin letters) are read with the
// reading, each kept in the surface where it was typed.
TEST(KanjiEvalSet, ReadsMarksTypedAmongTheKana) {
  const std::vector<Item> items =
      readAll("ありがとう、3じにね！\tありがとう、3時にね！\nLINEでおくる　ね\tLINEで送る　ね\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].kana == u"ありがとう、3じにね！");
  EXPECT_TRUE(items[1].kana == u"LINEでおくる　ね");
}

TEST(KanjiEvalSet, RefusesABadLineNamingIt) {
  struct Case {
    const char* name;
    std::string line;
  };
  const Case cases[] = {
      {"no tab", "おんがく音楽"},
      {"three fields", "おんがく\t音楽\tおまけ"},
      {"no surface", "おんがく\t"},
      {"no reading", "\t音楽"},
      {"a katakana reading", "オンガク\t音楽"},
      {"a reading with letters the surface lacks", "おんがくa\t音楽"},
      {"a reading with kanji", "音がく\t音楽"},
      {"marks out of their order", "はい、そう。\tはい。そう、"},
      {"bytes that are not UTF-8", "おんがく\t\xE9\x9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in("かんじ\t漢字\n" + c.line + "\n");
    std::vector<Item> items;
    std::string error;
    EXPECT_FALSE(kanjieval::readSet(in, &items, error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  }
}

TEST(KanjiEvalScore, EditDistanceCountsUtf16Units) {
  struct Case {
    std::u16string a;
    std::u16string b;
    size_t distance;
  };
  const Case cases[] = {
      {u"", u"", 0},
      {u"", u"設定", 2},
      {u"設定を変更", u"", 5},
      {u"設定ヲ変更", u"設定を変更", 1},                // one substitution
      {u"設定を変更し", u"設定を変更", 1},              // one deletion
      {u"ファイル見つかり", u"ファイルが見つかり", 1},  // one insertion
      {u"kitten", u"sitting", 3},
      {u"𠮟る", u"叱る", 2},  // a character beyond the BMP is two units
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kanjieval::editDistance(c.a, c.b), c.distance);
    EXPECT_EQ(kanjieval::editDistance(c.b, c.a), c.distance);
  }
}

TEST(KanjiEvalScore, TopOneTopFiveAndCharacterAccuracyByLength) {
  const std::vector<Item> items = readAll(
      "きょうはいいてんきですね\t今日はいい天気ですね\n"  // 12 kana
      "せっていをへんこうする\t設定を変更する\n"          // 11 kana
      "おんがくをさいせい\t音楽を再生\n"                  // 9 kana
      "ふぁいるをひらく\tファイルを開く\n"                // 8 kana
      "かんじ\t漢字\n");                                  // 3 kana: in no bucket
  kanjieval::Score score;
  EXPECT_TRUE(score.add(items[0], {"今日はいい天気ですね", "今日は"}));
  // Fifth on the page: top-5 only; the first candidate is 1 edit from the 7 units.
  EXPECT_FALSE(score.add(items[1], {"設定ヲ変更する", "a", "b", "c", "設定を変更する"}));
  // Sixth is not top-5; a first candidate further away than the surface is long scores 0.
  EXPECT_FALSE(score.add(items[2], {"おんがくをさいせいする", "a", "b", "c", "d", "音楽を再生"}));
  EXPECT_FALSE(score.add(items[3], {}));  // no candidate: nothing matched
  EXPECT_TRUE(score.add(items[4], {"漢字"}));

  const kanjieval::Tally& all = score.overall();
  EXPECT_EQ(all.items, 5u);
  EXPECT_EQ(all.top1, 2u);
  EXPECT_EQ(all.top5, 3u);
  EXPECT_EQ(all.top10, 4u);
  EXPECT_EQ(all.surfaceUnits, 10u + 7u + 5u + 7u + 2u);
  EXPECT_EQ(all.matchedUnits, 10u + 6u + 0u + 0u + 2u);
  EXPECT_DOUBLE_EQ(all.top1Rate(), 0.4);
  EXPECT_DOUBLE_EQ(all.characterAccuracy(), 18.0 / 31.0);

  EXPECT_EQ(score.outsideBuckets(), 1u);
  const kanjieval::Tally& short5to9 = score.bucket(0);
  EXPECT_EQ(short5to9.items, 2u);
  EXPECT_EQ(short5to9.top1, 0u);
  EXPECT_EQ(short5to9.top5, 0u);
  EXPECT_EQ(short5to9.top10, 1u);
  EXPECT_EQ(short5to9.matchedUnits, 0u);
  const kanjieval::Tally& tenTo14 = score.bucket(1);
  EXPECT_EQ(tenTo14.items, 2u);
  EXPECT_EQ(tenTo14.top1, 1u);
  EXPECT_EQ(tenTo14.top5, 2u);
  EXPECT_DOUBLE_EQ(tenTo14.characterAccuracy(), 16.0 / 17.0);
  EXPECT_EQ(score.bucket(2).items, 0u);
  EXPECT_EQ(score.bucket(3).items, 0u);
  EXPECT_DOUBLE_EQ(score.bucket(3).characterAccuracy(), 0.0);
}

// A refusal is counted apart, overall and in the item's bucket, and the item is scored by what
// it gave all the same.
TEST(KanjiEvalScore, CountsRefusalsApart) {
  const std::vector<Item> items = readAll("きょうはいいてんきですね\t今日はいい天気ですね\n");
  kanjieval::Score score;
  EXPECT_FALSE(score.add(items[0], {}, true));
  EXPECT_TRUE(score.add(items[0], {"今日はいい天気ですね"}, true));
  EXPECT_TRUE(score.add(items[0], {"今日はいい天気ですね"}));
  EXPECT_EQ(score.overall().refused, 2u);
  EXPECT_EQ(score.overall().top1, 2u);
  EXPECT_EQ(score.bucket(1).refused, 2u);
}

// The everyday sentences written for the evaluation (with their marks, in the marks sets) read
// whole, and none is both in dev and test.
TEST(KanjiEvalSet, TheEverydaySetsRead) {
  for (const std::string set : {"japanese_everyday_", "japanese_marks_"}) {
    SCOPED_TRACE(set);
    std::vector<std::string> surfaces[2];
    const char* parts[] = {"dev", "test"};
    for (size_t p = 0; p < 2; ++p) {
      SCOPED_TRACE(parts[p]);
      std::ifstream in(std::string(IME_EVAL_SET_DIR) + "/" + set + parts[p] + ".tsv");
      std::vector<Item> items;
      std::string error;
      ASSERT_TRUE(kanjieval::readSet(in, &items, error)) << error;
      EXPECT_FALSE(items.empty());
      for (const Item& item : items) surfaces[p].push_back(item.surface);
      std::sort(surfaces[p].begin(), surfaces[p].end());
    }
    std::vector<std::string> both;
    std::set_intersection(surfaces[0].begin(), surfaces[0].end(), surfaces[1].begin(),
                          surfaces[1].end(), std::back_inserter(both));
    EXPECT_TRUE(both.empty()) << both.front();
  }
}

}  // namespace
}  // namespace kanjievalscoretest
