#include "cjk/ChineseEvalScore.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace chineseevalscoretest {
namespace {

using chineseeval::Item;

TEST(ChineseEvalSet, ReadsKindsSyllablesAndTexts) {
  std::istringstream in(
      "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\r\n\nsentence\tㄓㄨㄤˋ ㄊㄞˋ ㄧˇ\tzhuang tai "
      "yi\t狀態已\n");
  std::vector<Item> items;
  std::string error;
  ASSERT_TRUE(chineseeval::readSet(in, &items, error)) << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0].sentence);
  EXPECT_EQ(items[0].syllables, (std::vector<std::u16string>{u"ㄒㄧㄡ", u"ㄍㄞˇ"}));
  EXPECT_EQ(items[0].pinyin, (std::vector<std::u16string>{u"xiu", u"gai"}));
  EXPECT_EQ(items[0].text, "修改");
  EXPECT_TRUE(items[1].sentence);
  EXPECT_EQ(items[1].text16, u"狀態已");
}

TEST(ChineseEvalSet, RefusesABadLineNamingIt) {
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
      {"a Pinyin syllable per character", "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu\t修改"},
      {"an empty Pinyin syllable", "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu  gai\t修改"},
      {"a Pinyin syllable with a tone", "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai3\t修改"},
      {"a Pinyin syllable in capitals", "phrase\tㄒㄧㄡ ㄍㄞˇ\tXiu gai\t修改"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in("phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\n" + c.line + "\n");
    std::vector<Item> items;
    std::string error;
    EXPECT_FALSE(chineseeval::readSet(in, &items, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

TEST(ChineseEvalSet, AFirstToneSyllableIsTypedWithASpace) {
  EXPECT_EQ(chineseeval::keysOf(u"ㄒㄧㄡ"), u"ㄒㄧㄡ ");
  EXPECT_EQ(chineseeval::keysOf(u"ㄍㄞˇ"), u"ㄍㄞˇ");
  EXPECT_EQ(chineseeval::keysOf(u"ㄉㄜ˙"), u"ㄉㄜ˙");
}

// Pinyin keys: an apostrophe only where the letters would be split otherwise, never before the
// first syllable typed, also when the greedy rule retypes the rest of an item.
TEST(ChineseEvalKeys, PinyinRunsOnButForAVowelStart) {
  const struct {
    const char* pinyin;
    size_t from;
    std::u16string keys;
  } cases[] = {
      {"xiu gai", 0, u"xiugai"},        {"fan gan", 0, u"fangan"}, {"fang an", 0, u"fang'an"},
      {"xi an", 0, u"xi'an"},           {"ji e", 0, u"ji'e"},      {"pi ao", 0, u"pi'ao"},
      {"tian er", 0, u"tian'er"},       {"lv se", 0, u"lvse"},     {"xi an", 1, u"an"},
      {"an quan xing", 1, u"quanxing"}, {"e ai", 0, u"e'ai"},      {"xiu gai", 2, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pinyin) + " from " + std::to_string(c.from));
    std::string zhuyin;
    std::string text;
    for (const char* p = c.pinyin; *p != '\0'; ++p) {
      if (*p != ' ') continue;
      zhuyin += "ㄚ ";
      text += "字";
    }
    std::istringstream in("phrase\t" + zhuyin + "ㄚ\t" + c.pinyin + "\t" + text + "字\n");
    std::vector<Item> items;
    std::string error;
    ASSERT_TRUE(chineseeval::readSet(in, &items, error)) << error;
    EXPECT_EQ(chineseeval::keysFrom(items[0], chineseeval::Method::pinyin, c.from), c.keys);
  }
}

TEST(ChineseEvalKeys, ZhuyinTypesEachSyllableFromTheStart) {
  std::istringstream in("phrase\tㄒㄧㄡ ㄍㄞˇ ㄉㄜ˙\txiu gai de\t修改的\n");
  std::vector<Item> items;
  std::string error;
  ASSERT_TRUE(chineseeval::readSet(in, &items, error)) << error;
  EXPECT_EQ(chineseeval::keysFrom(items[0], chineseeval::Method::zhuyin, 0), u"ㄒㄧㄡ ㄍㄞˇㄉㄜ˙");
  EXPECT_EQ(chineseeval::keysFrom(items[0], chineseeval::Method::zhuyin, 1), u"ㄍㄞˇㄉㄜ˙");
}

TEST(ChineseEvalScore, WholeGreedyAndCharactersByKind) {
  std::istringstream in(
      "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\nsentence\tㄓㄨㄤˋ ㄊㄞˋ ㄧˇ\tzhuang tai yi\t狀態已\n");
  std::vector<Item> items;
  std::string error;
  ASSERT_TRUE(chineseeval::readSet(in, &items, error)) << error;
  chineseeval::Score score;
  EXPECT_TRUE(score.add(items[0], "修改", "修改"));
  EXPECT_FALSE(score.add(items[1], "撞", "撞態已"));
  EXPECT_EQ(score.phrases().whole, 1u);
  EXPECT_EQ(score.phrases().greedy, 1u);
  EXPECT_EQ(score.sentences().items, 1u);
  EXPECT_EQ(score.sentences().whole, 0u);
  EXPECT_EQ(score.sentences().greedy, 0u);
  EXPECT_NEAR(score.sentences().characterAccuracy(), 2.0 / 3.0, 1e-12);
  EXPECT_DOUBLE_EQ(chineseeval::Tally{}.greedyRate(), 0.0);
}

}  // namespace
}  // namespace chineseevalscoretest
