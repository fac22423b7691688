/*
 * Checks the reading of a tab-separated set of phrases and sentences with their zhuyin syllables,
 * the keys that type a syllable, and the scoring of answers against the expected texts. The items
 * that readSet fills in are what Score::add takes, and the score keeps phrases and sentences in
 * separate tallies.
 */
#include "cjk/ZhuyinEvalScore.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zhuyinevalscoretest {
namespace {

using zhuyineval::Item;

TEST(ZhuyinEvalSet, ReadsKindsSyllablesAndTexts) {
  // The first line ends in CR LF and an empty line follows it: the carriage return must not stay
  // in the text, and the empty line makes no item.
  std::istringstream in(
      "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\r\n\nsentence\tㄓㄨㄤˋ ㄊㄞˋ ㄧˇ\tzhuang tai "
      "yi\t狀態已\n");
  std::vector<Item> items;
  std::string error;
  ASSERT_TRUE(zhuyineval::readSet(in, &items, error)) << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].sentence);
  EXPECT_EQ(items[0].syllables, (std::vector<std::u16string>{u"ㄒㄧㄡ", u"ㄍㄞˇ"}));
  EXPECT_EQ(items[0].text, "修改");
  EXPECT_TRUE(items[1].sentence);
  EXPECT_EQ(items[1].text16, u"狀態已");
}

TEST(ZhuyinEvalSet, RefusesABadLineNamingIt) {
  const struct {
    const char* name;
    std::string line;
  } cases[] = {
      {"three fields", "phrase\tㄒㄧㄡ ㄍㄞˇ\t修改"},
      {"an unknown kind", "word\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改"},
      {"an empty syllable", "phrase\tㄒㄧㄡ  ㄍㄞˇ\txiu gai\t修改"},
      {"a syllable per character", "phrase\tㄒㄧㄡ\txiu\t修改"},
      {"no text", "phrase\tㄒㄧㄡ\txiu\t"},
      {"bytes that are not UTF-8", "phrase\tㄒㄧㄡ\txiu\t\xE9\x9F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in("phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\n" + c.line + "\n");
    std::vector<Item> items;
    std::string error;
    EXPECT_FALSE(zhuyineval::readSet(in, &items, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

TEST(ZhuyinEvalSet, AFirstToneSyllableIsTypedWithASpace) {
  // ㄒㄧㄡ carries no tone mark, so a space ends it; a syllable ending in ˇ or ˙ gets nothing added.
  EXPECT_EQ(zhuyineval::keysOf(u"ㄒㄧㄡ"), u"ㄒㄧㄡ ");
  EXPECT_EQ(zhuyineval::keysOf(u"ㄍㄞˇ"), u"ㄍㄞˇ");
  EXPECT_EQ(zhuyineval::keysOf(u"ㄉㄜ˙"), u"ㄉㄜ˙");
}

TEST(ZhuyinEvalScore, WholeGreedyAndCharactersByKind) {
  std::istringstream in(
      "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\nsentence\tㄓㄨㄤˋ ㄊㄞˋ ㄧˇ\tzhuang tai yi\t狀態已\n");
  std::vector<Item> items;
  std::string error;
  ASSERT_TRUE(zhuyineval::readSet(in, &items, error)) << error;
  zhuyineval::Score score;
  EXPECT_TRUE(score.add(items[0], "修改", "修改"));
  EXPECT_FALSE(score.add(items[1], "撞", "撞態已"));
  EXPECT_EQ(score.phrases().whole, 1u);
  EXPECT_EQ(score.phrases().greedy, 1u);
  EXPECT_EQ(score.sentences().items, 1u);
  EXPECT_EQ(score.sentences().whole, 0u);
  EXPECT_EQ(score.sentences().greedy, 0u);
  // 撞態已 differs from 狀態已 in its first character only, so 2 of 3 characters are right although the
  // sentence counts as neither whole nor greedy.
  EXPECT_NEAR(score.sentences().characterAccuracy(), 2.0 / 3.0, 1e-12);
  // A tally without items gives 0, where a plain 0/0 would give NaN.
  EXPECT_DOUBLE_EQ(zhuyineval::Tally{}.greedyRate(), 0.0);
}

}  // namespace
}  // namespace zhuyinevalscoretest
