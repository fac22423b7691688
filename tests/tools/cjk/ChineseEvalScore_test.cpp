/*
 * Checks how evaluation sets are read, which keys an item is typed with, and how results are
 * scored. A set line has four tab-separated fields: kind, Zhuyin, Pinyin and text. Nearly every
 * test passes such lines through readSet, so an item's syllables, Pinyin and text already match
 * one to one when keysFrom, citationTyping, withoutMarks or Score::add receive it. The last two
 * tests read the set files themselves and compare the dev and test parts by text.
 */
#include "cjk/ChineseEvalScore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace chineseevalscoretest {
namespace {

using chineseeval::Item;

TEST(ChineseEvalSet, ReadsKindsSyllablesAndTexts) {
  // The first line ends in CRLF and an empty line follows: the carriage return must not stay on
  // 修改, and the empty line must give neither an item nor an error.
  std::istringstream in(
      "phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\r\n\nsentence\tㄓㄨㄤˋ ㄊㄞˋ ㄧˇ\tzhuang tai "
      "yi\t狀態已\n");
  std::vector<Item> items;
  std::string error;
  // ASSERT rather than EXPECT, since the checks below index items and would read past the end of
  // an empty vector.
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
  // Each line breaks the format in one way. Two spaces in a row make an empty syllable between
  // them, and \xE9\x9F is a three-byte UTF-8 sequence cut after its second byte. Pinyin is
  // lowercase letters without tone digits; only the Zhuyin field carries tones.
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
    // A good line goes first, so the error has to name the line that failed and not merely the
    // start of the set.
    std::istringstream in("phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改\n" + c.line + "\n");
    std::vector<Item> items;
    std::string error;
    EXPECT_FALSE(chineseeval::readSet(in, &items, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  }
}

// As on a Dachen keyboard: the letters, then the tone key; a space ends a first-tone syllable.
TEST(ChineseEvalSet, ASyllableIsTypedWithItsToneKeyOrASpace) {
  const struct {
    std::u16string syllable;
    std::u16string keys;
  } cases[] = {
      {u"ㄒㄧㄡ", u"ㄒㄧㄡ "}, {u"ㄇㄚˊ", u"ㄇㄚˊ"}, {u"ㄍㄞˇ", u"ㄍㄞˇ"},
      {u"ㄅㄨˋ", u"ㄅㄨˋ"},    {u"ㄉㄜ˙", u"ㄉㄜ˙"}, {u"ㄧ", u"ㄧ "},
  };
  for (const auto& c : cases) EXPECT_EQ(chineseeval::keysOf(c.syllable), c.keys);
}

// Reads a set of one line. ASSERT_TRUE can't be used in a function that returns a value, so a
// refused line is reported by EXPECT_TRUE and an empty Item is returned, which keeps items[0] from
// being read out of an empty vector.
Item readOne(const std::string& line) {
  std::istringstream in(line + "\n");
  std::vector<Item> items;
  std::string error;
  EXPECT_TRUE(chineseeval::readSet(in, &items, error)) << error;
  return items.empty() ? Item{} : items[0];
}

// 一 and 不 read in the tone they take before the next syllable, or light, are typed in their
// citation tones the second time; any other character, and 一 or 不 read otherwise, stay.
TEST(ChineseEvalKeys, CitationTypingRewritesOnlyOneAndNot) {
  // The citation tone of 一 is the first, so its key is a space: ㄧˊ ㄧㄤˋ becomes "ㄧ " and then ㄧㄤˋ.
  // The rewrite must look at both character and letters: 意 read ㄧˋ stays because it isn't 一, and
  // in 一一 the ㄧㄠ stays while the ㄧˊ after it changes.
  const struct {
    const char* name;
    std::string line;
    std::u16string keys;
  } cases[] = {
      {"不 before a fourth tone", "phrase\tㄅㄨˊ ㄉㄨㄟˋ\tbu dui\t不對", u"ㄅㄨˋㄉㄨㄟˋ"},
      {"一 before a fourth tone", "phrase\tㄧˊ ㄧㄤˋ\tyi yang\t一樣", u"ㄧ ㄧㄤˋ"},
      {"一 before a third tone", "phrase\tㄧˋ ㄑㄧˇ\tyi qi\t一起", u"ㄧ ㄑㄧˇ"},
      {"light 不 inside a word", "phrase\tㄉㄨㄟˋ ㄅㄨ˙ ㄑㄧˇ\tdui bu qi\t對不起",
       u"ㄉㄨㄟˋㄅㄨˋㄑㄧˇ"},
      {"both in one sentence", "sentence\tㄧˊ ㄉㄧㄥˋ ㄅㄨˊ ㄏㄨㄟˋ\tyi ding bu hui\t一定不會",
       u"ㄧ ㄉㄧㄥˋㄅㄨˋㄏㄨㄟˋ"},
      {"citation tones stay", "phrase\tㄉㄧˋ ㄧ ㄅㄨˋ ㄏㄠˇ\tdi yi bu hao\t第一不好",
       u"ㄉㄧˋㄧ ㄅㄨˋㄏㄠˇ"},
      {"another character read ㄧˋ", "phrase\tㄊㄨㄥˊ ㄧˋ\ttong yi\t同意", u"ㄊㄨㄥˊㄧˋ"},
      {"another character read ㄅㄨˊ", "phrase\tㄅㄨˊ ㄅㄨˊ\tbu bu\t醭醭", u"ㄅㄨˊㄅㄨˊ"},
      {"一 read with other letters", "phrase\tㄧㄠ ㄧˊ\tyao yi\t一一", u"ㄧㄠ ㄧ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = readOne(c.line);
    const Item citation = chineseeval::citationTyping(item);
    EXPECT_EQ(chineseeval::keysFrom(citation, chineseeval::Method::zhuyin, 0), c.keys);
    // Pinyin has no tones to rewrite, and the text must stay the same because it is what a result
    // is scored against.
    EXPECT_EQ(citation.pinyin, item.pinyin);
    EXPECT_EQ(citation.text, item.text);
  }
}

// Pinyin keys: an apostrophe only where the letters would be split otherwise, never before the
// first syllable typed, also when the greedy rule retypes the rest of an item.
TEST(ChineseEvalKeys, PinyinRunsOnButForAVowelStart) {
  const struct {
    const char* pinyin;
    // Index of the first syllable to type. "xi an" from 1 gives "an" without an apostrophe, as
    // nothing stands before it; an index equal to the number of syllables gives no keys.
    size_t from;
    std::u16string keys;
  } cases[] = {
      {"xiu gai", 0, u"xiugai"},        {"fan gan", 0, u"fangan"}, {"fang an", 0, u"fang'an"},
      {"xi an", 0, u"xi'an"},           {"ji e", 0, u"ji'e"},      {"pi ao", 0, u"pi'ao"},
      {"tian er", 0, u"tian'er"},       {"lv se", 0, u"lvse"},     {"xi an", 1, u"an"},
      {"an quan xing", 1, u"quanxing"}, {"e ai", 0, u"e'ai"},      {"xiu gai", 2, u""},
  };
  for (const auto& c : cases) {
    // The index belongs in the trace because "xi an" occurs twice in the table.
    SCOPED_TRACE(std::string(c.pinyin) + " from " + std::to_string(c.from));
    std::string zhuyin;
    std::string text;
    // readSet refuses fields of different lengths, so each space adds a filler syllable and
    // character, and the line built below adds the last of each: "an quan xing" has two spaces and
    // gets three ㄚ and three 字.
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
  // Starting at 1 drops ㄒㄧㄡ together with the space that ended it.
  EXPECT_EQ(chineseeval::keysFrom(items[0], chineseeval::Method::zhuyin, 1), u"ㄍㄞˇㄉㄜ˙");
}

// A message's marks, digits and Latin letters stand as themselves in both readings and are typed
// as they are, with no space after them and no apostrophe before the Pinyin syllable after them.
TEST(ChineseEvalSet, MarksDigitsAndLettersAreTypedAsThemselves) {
  // Every mark, digit and Latin letter is an entry of its own, so OK is written "O K" and each
  // field has eight entries for the eight characters of the text.
  const Item item =
      readOne("sentence\tㄏㄠˇ ， O K 3 ㄉㄧㄢˇ ㄢ 。\thao ， O K 3 dian an 。\t好，OK3點安。");
  EXPECT_TRUE(item.marked);
  // Only ㄢ, a first-tone syllable, is followed by a space. Marks count in the start index too, so
  // typing from 1 begins at the comma.
  EXPECT_EQ(chineseeval::keysFrom(item, chineseeval::Method::zhuyin, 0), u"ㄏㄠˇ，OK3ㄉㄧㄢˇㄢ 。");
  EXPECT_EQ(chineseeval::keysFrom(item, chineseeval::Method::zhuyin, 1), u"，OK3ㄉㄧㄢˇㄢ 。");
  EXPECT_EQ(chineseeval::keysFrom(item, chineseeval::Method::pinyin, 0), u"hao，OK3dian'an。");
  EXPECT_FALSE(readOne("phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改").marked);

  // The three fields and the UTF-16 text must lose the same entries, digits and Latin letters
  // included, to stay aligned: eight entries become three.
  const Item bare = chineseeval::withoutMarks(item);
  EXPECT_FALSE(bare.marked);
  EXPECT_EQ(bare.text, "好點安");
  EXPECT_EQ(bare.text16, u"好點安");
  EXPECT_EQ(bare.syllables, (std::vector<std::u16string>{u"ㄏㄠˇ", u"ㄉㄧㄢˇ", u"ㄢ"}));
  EXPECT_EQ(bare.pinyin, (std::vector<std::u16string>{u"hao", u"dian", u"an"}));
}

TEST(ChineseEvalSet, RefusesAMarkThatDiffersBetweenItsFields) {
  // In turn: an ASCII comma in the Pinyin against a full-width one elsewhere, another mark in the
  // text, and a doubled mark in one Pinyin entry.
  const char* lines[] = {
      "sentence\tㄏㄠˇ ，\thao ,\t好，",
      "sentence\tㄏㄠˇ ，\thao ，\t好。",
      "sentence\tㄏㄠˇ ，\thao ，，\t好，",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    std::istringstream in(line);
    std::vector<Item> items;
    std::string error;
    EXPECT_FALSE(chineseeval::readSet(in, &items, error));
  }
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
  // The accuracy is taken from the last argument: 撞態已 has one wrong character of the three in 狀態已,
  // which leaves 2/3.
  EXPECT_NEAR(score.sentences().characterAccuracy(), 2.0 / 3.0, 1e-12);
  // A tally without items gives 0 rather than the NaN of 0/0.
  EXPECT_DOUBLE_EQ(chineseeval::Tally{}.greedyRate(), 0.0);
  EXPECT_EQ(score.overall().items, 2u);
  EXPECT_EQ(score.overall().greedy, 1u);
  // Two characters of the phrase and three of the sentence.
  EXPECT_EQ(score.overall().textUnits, 5u);
}

// A refusal is counted apart, and the item is scored by what it gave all the same.
TEST(ChineseEvalScore, CountsRefusalsApart) {
  const Item item = readOne("phrase\tㄒㄧㄡ ㄍㄞˇ\txiu gai\t修改");
  chineseeval::Score score;
  // Refused with no output: it counts as an item and as refused, but not as greedy. The next call
  // is refused too, yet its right text still counts, hence two refused and two greedy of three.
  EXPECT_FALSE(score.add(item, "", "", true));
  EXPECT_TRUE(score.add(item, "修改", "修改", true));
  EXPECT_TRUE(score.add(item, "修改", "修改"));
  EXPECT_EQ(score.phrases().items, 3u);
  EXPECT_EQ(score.phrases().refused, 2u);
  EXPECT_EQ(score.phrases().greedy, 2u);
  EXPECT_EQ(score.overall().refused, 2u);
}

// The everyday sets written for the evaluation read whole; each holds phrases and sentences
// that type 一 or 不 otherwise in citation tones, and no item is both in dev and test.
TEST(ChineseEvalSet, TheEverydaySetsRead) {
  std::vector<std::string> texts[2];
  const char* parts[] = {"dev", "test"};
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(parts[p]);
    std::ifstream in(std::string(IME_EVAL_SET_DIR) + "/chinese_everyday_" + parts[p] + ".tsv");
    std::vector<Item> items;
    std::string error;
    ASSERT_TRUE(chineseeval::readSet(in, &items, error)) << error;
    size_t sentences = 0;
    size_t retyped = 0;
    for (const Item& item : items) {
      sentences += item.sentence ? 1 : 0;
      // citationTyping leaves the syllables equal when there is nothing to rewrite, so a
      // difference marks an item that is typed otherwise.
      retyped += chineseeval::citationTyping(item).syllables != item.syllables ? 1 : 0;
      texts[p].push_back(item.text);
    }
    // Also catches a file that is missing or empty, which would leave the count at 0. The next
    // check requires at least one phrase.
    EXPECT_GT(sentences, 0u);
    EXPECT_LT(sentences, items.size());
    EXPECT_GT(retyped, 0u);
    // std::set_intersection below needs both ranges sorted.
    std::sort(texts[p].begin(), texts[p].end());
  }
  std::vector<std::string> both;
  std::set_intersection(texts[0].begin(), texts[0].end(), texts[1].begin(), texts[1].end(),
                        std::back_inserter(both));
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(both.empty()) << both.front();
}

// The everyday messages with marks read whole, every one holds a mark, and none is in both parts.
TEST(ChineseEvalSet, TheMarkedSetsRead) {
  std::vector<std::string> texts[2];
  const char* parts[] = {"dev", "test"};
  for (size_t p = 0; p < 2; ++p) {
    SCOPED_TRACE(parts[p]);
    std::ifstream in(std::string(IME_EVAL_SET_DIR) + "/chinese_marks_" + parts[p] + ".tsv");
    std::vector<Item> items;
    std::string error;
    ASSERT_TRUE(chineseeval::readSet(in, &items, error)) << error;
    // Without this a missing or empty file would pass, since the loop below would check nothing.
    EXPECT_FALSE(items.empty());
    for (const Item& item : items) {
      EXPECT_TRUE(item.marked) << item.text;
      texts[p].push_back(item.text);
    }
    std::sort(texts[p].begin(), texts[p].end());
  }
  std::vector<std::string> both;
  std::set_intersection(texts[0].begin(), texts[0].end(), texts[1].begin(), texts[1].end(),
                        std::back_inserter(both));
  EXPECT_TRUE(both.empty()) << both.front();
}

}  // namespace
}  // namespace chineseevalscoretest
