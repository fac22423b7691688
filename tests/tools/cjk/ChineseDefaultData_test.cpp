#include "cjk/ChineseDefaultData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "context/FollowerList.h"

namespace cjkdata {
namespace {

const char kWords[] =
    "中国 100 ns\n中 50 n\n行 30 v\n银行 80 n\n銀行 80 n\nAT&T 3 nz\n六个字的词语 5 n\n";
const char kReadings[] =
    "# comment\nU+4E2D\tkMandarin\tzhōng\nU+56FD\tkMandarin\tguó\nU+884C\tkMandarin\txíng\n"
    "U+94F6\tkMandarin\tyín\nU+9280\tkMandarin\tyín\nU+20000\tkMandarin\thē\n"
    "U+4E2D\tkDefinition\tcentral\n";
const char kCangjie[] = "U+884C\tkCangjie\tHONN\nU+4E2D\tkCangjie\tL\n";
const char kTerra[] =
    "---\nname: terra_pinyin\n...\n\n# a comment\n行\thang2\t10%\n行\txing2\t90%\n"
    "行\txing4\t0%\n銀行\tyin2 hang2\n";
const char kStrokes[] = "---\n...\n中\tszhs\n中\tszhs\n";

// count is the source's count; a row holds it on the caches' logarithmic scale.
bool hasRow(const MethodRows& method, const std::string& key, std::vector<uint8_t> syllables,
            const std::u16string& phrase, uint32_t count) {
  const uint32_t usage = std::max<uint32_t>(1, logarithmicCount(count));
  return std::any_of(method.rows.begin(), method.rows.end(), [&](const cjktable::PhraseRow& row) {
    return row.key == key && row.syllables == syllables && row.phrase == phrase &&
           row.count == usage;
  });
}

TEST(ChineseSources, SimplifiedPinyinFromWordsAndUnihan) {
  ChineseSources sources(Script::kSimplified);
  std::string error;
  ASSERT_TRUE(sources.readWords(kWords, &error)) << error;
  sources.readUnihanReadings(kReadings);
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_EQ(methods.size(), 1u);
  const MethodRows& pinyin = methods[0];
  EXPECT_EQ(pinyin.suffix, "_PY");
  EXPECT_TRUE(hasRow(pinyin, "zhongguo", {5, 3}, u"中国", 100));
  EXPECT_TRUE(hasRow(pinyin, "yinxing", {3, 4}, u"银行", 80));
  EXPECT_TRUE(hasRow(pinyin, "zhong", {5}, u"中", 50));
  // A character of a word that jieba does not list alone counts 1.
  EXPECT_TRUE(hasRow(pinyin, "guo", {3}, u"国", 1));
  // Not Chinese, too long, or beyond the Basic Multilingual Plane: left out.
  for (const auto& row : pinyin.rows) {
    EXPECT_LE(row.phrase.size(), kMaxWordLength);
    EXPECT_NE(row.key, "he");
  }
  EXPECT_EQ(sources.characterCount(u'中'), 50u);
  EXPECT_EQ(sources.characterCount(u'国'), 1u);
}

TEST(ChineseSources, TraditionalMethodsUseRimeReadingsAndCodes) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords(kWords, &error)) << error;
  sources.readUnihanReadings(kReadings);
  sources.readUnihanCangjie(kCangjie);
  sources.readTerraPinyin(kTerra);
  sources.readStrokes(kStrokes);
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_EQ(methods.size(), 5u);
  const MethodRows& zhuyin = methods[0];
  EXPECT_EQ(zhuyin.suffix, "_ZY");
  // rime's word reading, not the characters' first readings; the shares of 行's readings.
  EXPECT_TRUE(hasRow(zhuyin, "ㄧㄣˊㄏㄤˊ", {3, 3}, u"銀行", 80));
  EXPECT_TRUE(hasRow(zhuyin, "ㄏㄤˊ", {3}, u"行", 3));
  EXPECT_TRUE(hasRow(zhuyin, "ㄒㄧㄥˊ", {4}, u"行", 27));
  EXPECT_FALSE(hasRow(zhuyin, "ㄒㄧㄥˋ", {4}, u"行", 1));
  EXPECT_TRUE(hasRow(methods[1], "yinhang", {3, 4}, u"銀行", 80));
  EXPECT_EQ(methods[2].suffix, "_CJ");
  EXPECT_TRUE(hasRow(methods[2], "竹人弓弓", {4}, u"行", 30));
  EXPECT_EQ(methods[3].suffix, "_QCJ");
  EXPECT_TRUE(hasRow(methods[3], "竹弓", {2}, u"行", 30));
  EXPECT_EQ(methods[4].suffix, "_BH");
  // A stroke order listed twice is one row.
  EXPECT_EQ(std::count_if(methods[4].rows.begin(), methods[4].rows.end(),
                          [](const auto& row) { return row.phrase == u"中"; }),
            1);
  EXPECT_TRUE(hasRow(methods[4], "丨乛一丨", {4}, u"中", 50));
}

// A word rime does not list reads as rime reads its characters: 檔案 is ㄉㄤˇ ㄢˋ as in Taiwan,
// though Unihan reads 檔 dàng, and ㄉㄤˋ ㄢˋ too, as rime gives 檔 both; 案, which rime lacks,
// takes Unihan's reading. 垃圾 reads la1 ji1 and Taiwan's le4 se4, but never 垃 by its 10 %
// reading. 咖啡 reads 咖 by Unihan's customary kā as well, which rime shares little.
TEST(ChineseSources, AnUnlistedWordTakesRimesCommonCharacterReadings) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("檔案 10 n\n垃圾 20 n\n咖啡 30 n\n", &error)) << error;
  sources.readUnihanReadings(
      "U+6A94\tkMandarin\tdàng\nU+6848\tkMandarin\tàn\nU+5496\tkMandarin\tkā\n");
  sources.readTerraPinyin(
      "---\n...\n檔\tdang3\n檔\tdang4\n圾\tji1\n圾\tse4\n垃\tla1\t45%\n垃\tle4\t45%\n"
      "垃\tla3\t10%\n咖\tga1\t50%\n咖\tjia1\t35%\n咖\tka1\t15%\n啡\tfei1\n");
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_FALSE(methods.empty());
  const MethodRows& zhuyin = methods[0];
  EXPECT_TRUE(hasRow(zhuyin, "ㄉㄤˇㄢˋ", {3, 2}, u"檔案", 10));
  EXPECT_TRUE(hasRow(zhuyin, "ㄉㄤˋㄢˋ", {3, 2}, u"檔案", 10));
  EXPECT_TRUE(hasRow(zhuyin, "ㄌㄚㄐㄧ", {2, 2}, u"垃圾", 20));
  EXPECT_TRUE(hasRow(zhuyin, "ㄌㄜˋㄙㄜˋ", {3, 3}, u"垃圾", 20));
  EXPECT_FALSE(hasRow(zhuyin, "ㄌㄚˇㄐㄧ", {3, 2}, u"垃圾", 20));
  EXPECT_TRUE(hasRow(zhuyin, "ㄎㄚㄈㄟ", {2, 2}, u"咖啡", 30));
  EXPECT_TRUE(hasRow(zhuyin, "ㄍㄚㄈㄟ", {2, 2}, u"咖啡", 30));
}

// rime lists some words more than once: each reading finds the word (什麼 by Taiwan's shen2 as
// well as she2), the first kept first, and toneless Pinyin holds each spelling once (東西). A
// reading rime gives a word rarely does not (那些 na3 xie1, 0 %).
TEST(ChineseSources, EveryReadingRimeListsForAWordFindsIt) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("什麼 50 r\n東西 40 n\n那些 30 r\n", &error)) << error;
  sources.readTerraPinyin(
      "---\n...\n什\tshi2\t99%\n什\tshen2\t1%\n麼\tme5\n東\tdong1\n西\txi1\n"
      "什麼\tshe2 me5\n什麼\tshen2 me5\n什麼\tshe2 me5\n東西\tdong1 xi1\n東西\tdong1 xi5\n"
      "那\tna4\t99%\n那\tna3\t1%\n些\txie1\n那些\tna3 xie1\t0%\n那些\tna4 xie1\n");
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_EQ(methods.size(), 5u);
  const MethodRows& zhuyin = methods[0];
  EXPECT_TRUE(hasRow(zhuyin, "ㄕㄜˊㄇㄜ˙", {3, 3}, u"什麼", 50));
  EXPECT_TRUE(hasRow(zhuyin, "ㄕㄣˊㄇㄜ˙", {3, 3}, u"什麼", 50));
  EXPECT_TRUE(hasRow(zhuyin, "ㄉㄨㄥㄒㄧ", {3, 2}, u"東西", 40));
  EXPECT_TRUE(hasRow(zhuyin, "ㄉㄨㄥㄒㄧ˙", {3, 3}, u"東西", 40));
  const auto rowsOf = [](const MethodRows& method, const std::u16string& phrase) {
    return std::count_if(method.rows.begin(), method.rows.end(),
                         [&](const auto& row) { return row.phrase == phrase; });
  };
  EXPECT_EQ(rowsOf(zhuyin, u"什麼"), 2);
  EXPECT_EQ(rowsOf(methods[1], u"什麼"), 2);  // sheme, shenme
  EXPECT_EQ(rowsOf(methods[1], u"東西"), 1);
  EXPECT_TRUE(hasRow(zhuyin, "ㄋㄚˋㄒㄧㄝ", {3, 3}, u"那些", 30));
  EXPECT_EQ(rowsOf(zhuyin, u"那些"), 1);
}

// 這個 reads 個 in the neutral tone, a Zhuyin syllable rime shares to no character: 個 stands
// under it too, with the count of the words that read it so, and the segmentation finds the
// syllable. 和 is not put under huo4, which 或 holds, nor is any reading added to toneless Pinyin.
// 這個 is also found as many type it, in 個's own tone, and once in Pinyin.
TEST(ChineseSources, ASyllableOnlyWordsReadIsGivenToItsCharacters) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("這個 40 r\n個 90 q\n和 80 c\n或 20 c\n和麵 5 v\n", &error));
  sources.readTerraPinyin(
      "---\n...\n這\tzhe4\n個\tge4\t100%\n個\tge5\t0%\n和\the2\n或\thuo4\n這個\tzhe4 ge5\n"
      "和麵\thuo4 mian4\n");
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_EQ(methods.size(), 5u);
  EXPECT_TRUE(hasRow(methods[0], "ㄍㄜ˙", {3}, u"個", 40));
  EXPECT_TRUE(hasRow(methods[0], "ㄍㄜˋ", {3}, u"個", 90));
  for (const MethodRows* method : {&methods[0], &methods[1]}) {
    const size_t count = std::count_if(method->rows.begin(), method->rows.end(),
                                       [](const auto& row) { return row.phrase == u"和"; });
    EXPECT_EQ(count, 1u) << method->suffix;
  }
  EXPECT_EQ(std::count_if(methods[1].rows.begin(), methods[1].rows.end(),
                          [](const auto& row) { return row.phrase == u"個"; }),
            1);
  EXPECT_TRUE(hasRow(methods[0], "ㄓㄜˋㄍㄜ˙", {3, 3}, u"這個", 40));
  EXPECT_TRUE(hasRow(methods[0], "ㄓㄜˋㄍㄜˋ", {3, 3}, u"這個", 40));
  EXPECT_EQ(std::count_if(methods[1].rows.begin(), methods[1].rows.end(),
                          [](const auto& row) { return row.phrase == u"這個"; }),
            1);
}

// 一 and 不 are found in the tones they are spoken in and in their citation tones, whichever rime
// writes (不對 in its citation tone, 不會 and 一樣 spoken), and the single characters under their
// spoken tones as often as the words speak them so: 不 before a fourth tone in 不對 and 不會 (20
// of 50 uses), 一 before a fourth tone in 一樣 (30 of 40) and before a first in 一天 (10 of 40).
TEST(ChineseSources, YiAndBuAreFoundInTheirSpokenAndCitationTones) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(
      sources.readWords("不 200 d\n一 400 m\n不對 10 a\n不會 10 v\n不好 30 a\n"
                        "一樣 30 a\n一天 10 m\n",
                        &error))
      << error;
  sources.readTerraPinyin(
      "---\n...\n不\tbu4\t99%\n不\tbu2\t1%\n一\tyi1\t98%\n一\tyi2\t1%\n對\tdui4\n"
      "會\thui4\n好\thao3\n樣\tyang4\n天\ttian1\n不會\tbu2 hui4\n一樣\tyi2 yang4\n");
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_FALSE(methods.empty());
  const MethodRows& zhuyin = methods[0];
  for (const auto& [key, lengths, word] :
       std::vector<std::tuple<std::string, std::vector<uint8_t>, std::u16string>>{
           {"ㄅㄨˊㄉㄨㄟˋ", {3, 4}, u"不對"},
           {"ㄅㄨˋㄉㄨㄟˋ", {3, 4}, u"不對"},
           {"ㄅㄨˊㄏㄨㄟˋ", {3, 4}, u"不會"},
           {"ㄅㄨˋㄏㄨㄟˋ", {3, 4}, u"不會"},
           {"ㄧˊㄧㄤˋ", {2, 3}, u"一樣"},
           {"ㄧㄧㄤˋ", {1, 3}, u"一樣"},
           {"ㄧˋㄊㄧㄢ", {2, 3}, u"一天"},
           {"ㄧㄊㄧㄢ", {1, 3}, u"一天"},
       }) {
    EXPECT_TRUE(hasRow(zhuyin, key, lengths, word, 10 * (word == u"一樣" ? 3 : 1))) << key;
  }
  EXPECT_TRUE(hasRow(zhuyin, "ㄅㄨˊ", {3}, u"不", 200 * 20 / 50));
  EXPECT_TRUE(hasRow(zhuyin, "ㄧˊ", {2}, u"一", 400 * 30 / 40));
  EXPECT_TRUE(hasRow(zhuyin, "ㄧˋ", {2}, u"一", 400 * 10 / 40));
  EXPECT_FALSE(hasRow(zhuyin, "ㄅㄨˊㄏㄠˇ", {3, 3}, u"不好", 30));
}

// jieba lists rare and mis-decoded characters alone with the counts of common words (孴 437,
// 紝 11651): a character no longer word and no running text uses counts 1, and ranks below 妳,
// which 妳們 uses, or 您, which the running text uses.
// A word's count among the kept words; 0 when it is not kept.
uint32_t keptCount(const ChineseSources& sources, const std::u16string& word) {
  const auto kept = sources.keptWords();
  const auto found = std::find_if(kept.begin(), kept.end(),
                                  [&](const auto& entry) { return entry.first == word; });
  return found == kept.end() ? 0 : found->second;
}

bool offers(const MethodRows& method, const std::u16string& phrase) {
  return std::any_of(method.rows.begin(), method.rows.end(),
                     [&](const cjktable::PhraseRow& row) { return row.phrase == phrase; });
}

TEST(ChineseSources, ACharacterNoWordUsesCountsOne) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("孴 437 zg\n妳 29 zg\n妳們 5 r\n您 300 zg\n", &error)) << error;
  sources.readRunningText("您\t好\n");
  EXPECT_EQ(sources.characterCount(u'孴'), 1u);
  EXPECT_EQ(sources.characterCount(u'妳'), 29u);
  EXPECT_GE(sources.characterCount(u'您'), 300u);
}

TEST(ChineseSources, TraditionalTakesTheSecondMandarinValue) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("誰 10 r\n誰的 1 r\n", &error));
  sources.readUnihanReadings("U+8AB0\tkMandarin\tshéi shuí\n");
  EXPECT_TRUE(hasRow(sources.makeRows()[1], "shui", {4}, u"誰", 10));
  ChineseSources simplified(Script::kSimplified);
  ASSERT_TRUE(simplified.readWords("誰 10 r\n誰的 1 r\n", &error));
  simplified.readUnihanReadings("U+8AB0\tkMandarin\tshéi shuí\n");
  EXPECT_TRUE(hasRow(simplified.makeRows()[0], "shei", {4}, u"誰", 10));
}

// Running text weighs kRunningTextWeight of the whole list: its 8 words against the list's 320
// counts scale each of its words by 40 times that. A word the list lacks joins it from its second
// time on; a lone character never does.
TEST(ChineseSources, RunningTextCountsJoinTheListsAndKeepItsWords) {
  ChineseSources sources(Script::kSimplified);
  std::string error;
  ASSERT_TRUE(sources.readWords("中国 100 ns\n中 50 n\n银行 90 n\n行 80 v\n", &error)) << error;
  sources.readRunningText(
      "中\t银行\t银行\n中国银行\t中国银行\t\t国中\t国\t国\nAT&T\t六个字的词语\n");
  sources.readUnihanReadings(kReadings);
  const auto each = static_cast<uint32_t>(40 * kRunningTextWeight);
  EXPECT_EQ(sources.characterCount(u'中'), 50u + each);
  EXPECT_EQ(sources.characterCount(u'国'), 1u);
  const auto countOf = [&](const std::u16string& word) { return keptCount(sources, word); };
  EXPECT_EQ(countOf(u"银行"), 90u + 2u * each);
  EXPECT_EQ(countOf(u"中国"), 100u);
  EXPECT_EQ(countOf(u"中国银行"), 2u * each);
  EXPECT_EQ(countOf(u"国中"), 0u);
  // Characters that follow one another across words count as pairs and triples, on the same
  // scale; a word that is not Han breaks the run.
  const auto& sequences = sources.runningSequences();
  EXPECT_EQ(sequences.at(u"中银"), each);
  EXPECT_EQ(sequences.at(u"银行"), 4u * each);
  EXPECT_EQ(sequences.at(u"行中"), each);
  EXPECT_EQ(sequences.at(u"中银行"), each);
  EXPECT_EQ(sequences.count(u"行国"), 0u);
}

// The phrases of a Traditional set of 銀行, 中 and 行 (160 counts in all) whose running text is
// each line repeated the times given.
std::vector<MethodRows> runningTextRows(
    const std::vector<std::pair<const char*, uint64_t>>& lines) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  EXPECT_TRUE(sources.readWords("銀行 80 n\n中 50 n\n行 30 v\n", &error)) << error;
  sources.readUnihanReadings(kReadings);
  sources.readTerraPinyin(kTerra);
  std::string text;
  for (const auto& [line, times] : lines) {
    for (uint64_t i = 0; i < times; ++i) text += line;
  }
  sources.readRunningText(text);
  return sources.makeRows();
}

// Two words that follow one another often enough in the running text are a phrase, read as its
// words are (銀行's hang, not 行's common xing) and counted on the running text's scale; once less
// is not enough (行中銀). Two single characters are a phrase only when they follow one another
// more often still (行中, not 中行).
TEST(ChineseSources, FrequentWordPairsOfRunningTextArePhrases) {
  const std::vector<MethodRows> methods =
      runningTextRows({{"中\t銀行\n", kLeastWordPairCount},
                       {"行\t中銀\n", kLeastWordPairCount - 1},
                       {"行\t中\n", kLeastCharacterPairCount},
                       {"中\t行\n", kLeastCharacterPairCount - 1}});
  // The running text weighs kRunningTextWeight of the word list's 160.
  const double scale =
      kRunningTextWeight * 160.0 / (4 * kLeastWordPairCount + 4 * kLeastCharacterPairCount - 4);
  const MethodRows& pinyin = methods[1];
  EXPECT_TRUE(hasRow(pinyin, "zhongyinhang", {5, 3, 4}, u"中銀行",
                     static_cast<uint32_t>(scale * kLeastWordPairCount)));
  EXPECT_TRUE(hasRow(pinyin, "xingzhong", {4, 5}, u"行中",
                     static_cast<uint32_t>(scale * kLeastCharacterPairCount)));
  EXPECT_FALSE(offers(pinyin, u"行中銀"));
  EXPECT_FALSE(offers(pinyin, u"中行"));
}

// Three words that follow one another often enough are a phrase too, read as its words are, when
// they are short enough together: 行中銀行 is, 銀行中銀行 (five characters) is not, and 中行中,
// once too few, is not.
TEST(ChineseSources, FrequentShortWordTriplesOfRunningTextArePhrases) {
  const std::vector<MethodRows> methods =
      runningTextRows({{"行\t中\t銀行\n", kLeastWordPairCount},
                       {"銀行\t中\t銀行\n", kLeastWordPairCount},
                       {"中\t行\t中\n", kLeastWordPairCount - 1}});
  // The running text's words against the word list's 160.
  const double scale = kRunningTextWeight * 160.0 / (3 * kLeastWordPairCount * 3 - 3);
  const MethodRows& pinyin = methods[1];
  EXPECT_TRUE(hasRow(pinyin, "xingzhongyinhang", {4, 5, 3, 4}, u"行中銀行",
                     static_cast<uint32_t>(scale * kLeastWordPairCount)));
  EXPECT_FALSE(offers(pinyin, u"銀行中銀行"));
  EXPECT_FALSE(offers(pinyin, u"中行中"));
}

// Traditional Chinese offers no character whose traditional forms are other characters (扪 is
// 捫's simplified form), but one that is its own traditional form as well (台). A character's
// cache count is its count in its common reading: 浜 is read bāng only half the time.
// Big5's frequently used characters are those of common use: one outside them (婐, which jieba
// counts more than 我 here) counts 1 and one of them at least kLeastCommonCount (沃, which nothing
// uses), so that it comes after every common character; alone it is left out of the syllables
// and Pinyin letters a common character has, but stays under those none has (轐 bu2) and in the
// shape methods.
TEST(ChineseSources, ACharacterOutsideCommonUseNeverComesBeforeACommonOne) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("我 50 r\n婐 90 n\n我們 10 r\n婐婐 10 n\n", &error)) << error;
  sources.readUnihanReadings(
      "U+6211\tkMandarin\twǒ\nU+5A50\tkMandarin\twǒ\nU+6C83\tkMandarin\twò\n"
      "U+8F50\tkMandarin\tbú\n");
  sources.readUnihanCangjie("U+5A50\tkCangjie\tVWD\n");
  sources.readUnihanBigFive(
      "U+6211\tkBigFive\tA7DA\nU+5A50\tkBigFive\tD4D6\nU+6C83\tkBigFive\tA87C\n"
      "U+8F50\tkBigFive\tF359\n");
  EXPECT_EQ(sources.characterCount(u'我'), 50u);
  EXPECT_EQ(sources.characterCount(u'婐'), 1u);
  EXPECT_EQ(sources.characterCount(u'沃'), kLeastCommonCount);
  EXPECT_EQ(sources.commonReadingCount(u'沃'), kLeastCommonCount);
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_EQ(methods.size(), 5u);
  EXPECT_TRUE(hasRow(methods[0], "ㄨㄛˇ", {3}, u"我", 50));
  EXPECT_TRUE(hasRow(methods[0], "ㄨㄛˋ", {3}, u"沃", kLeastCommonCount));
  EXPECT_FALSE(offers(methods[0], u"婐"));
  EXPECT_FALSE(offers(methods[1], u"婐"));
  EXPECT_TRUE(hasRow(methods[0], "ㄅㄨˊ", {3}, u"轐", 1));
  EXPECT_TRUE(hasRow(methods[1], "bu", {2}, u"轐", 1));
  EXPECT_TRUE(hasRow(methods[0], "ㄨㄛˇㄨㄛˇ", {3, 3}, u"婐婐", 10));
  EXPECT_TRUE(hasRow(methods[2], "女田木", {3}, u"婐", 1));
}

TEST(ChineseSources, TraditionalOffersNoSimplifiedFormAndCountsTheCommonReading) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("浜 100 nz\n幫 80 v\n扪 5 v\n台 7 n\n浜幫台 1 n\n", &error))
      << error;
  sources.readUnihanReadings(
      "U+6D5C\tkMandarin\tbāng\nU+5E6B\tkMandarin\tbāng\nU+626A\tkMandarin\tmén\n"
      "U+53F0\tkMandarin\ttái\n");
  sources.readUnihanVariants(
      "U+626A\tkTraditionalVariant\tU+636B\nU+53F0\tkTraditionalVariant\tU+53F0 U+81FA\n");
  sources.readTerraPinyin("---\n...\n浜\tbang1\t50%\n浜\tbin1\t50%\n幫\tbang1\n");
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_FALSE(methods.empty());
  EXPECT_TRUE(offers(methods[0], u"台"));
  EXPECT_TRUE(offers(methods[0], u"浜"));
  EXPECT_FALSE(offers(methods[0], u"扪"));
  EXPECT_EQ(sources.commonReadingCount(u'浜'), 50u);
  EXPECT_EQ(sources.commonReadingCount(u'幫'), 80u);
  EXPECT_EQ(sources.commonReadingCount(u'台'), 7u);
}

// Taiwan's character set decides what the simplified forms are, and the essay's weights give the
// characters of Big5 their counts. The list's 1,000 counts against the essay's 2,000 weights halve
// them: 台 (kept as 臺 by the list's conversion) rises from 1 to 500, 臺 takes 300 in place of the
// list's 850, and 乐, which is its own traditional form as well but outside Big5, is not offered.
// A character outside Big5 takes no weight (楽, a Japanese form).
TEST(ChineseSources, BigFiveAndTheEssayGiveTaiwansCharactersTheirCounts) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("臺 850 q\n臺北 50 ns\n平台 100 n\n", &error)) << error;
  sources.readUnihanReadings(
      "U+53F0\tkMandarin\ttái\nU+81FA\tkMandarin\ttái\nU+4E50\tkMandarin\tlè\n"
      "U+6A02\tkMandarin\tlè\nU+697D\tkMandarin\tlè\n");
  sources.readUnihanVariants(
      "U+53F0\tkTraditionalVariant\tU+53F0 U+81FA\nU+4E50\tkTraditionalVariant\tU+4E50 U+6A02\n");
  sources.readUnihanBigFive(
      "U+53F0\tkBigFive\tA578\nU+81FA\tkBigFive\tBB4F\nU+6A02\tkBigFive\tBCD6\n");
  sources.readCharacterCounts("台\t1000\n臺\t600\n乐\t200\n楽\t100\n平台\t100\n");
  EXPECT_EQ(sources.characterCount(u'台'), 500u);
  EXPECT_EQ(sources.characterCount(u'臺'), 300u);
  EXPECT_EQ(sources.characterCount(u'楽'), 1u);
  const std::vector<MethodRows> methods = sources.makeRows();
  ASSERT_FALSE(methods.empty());
  EXPECT_TRUE(offers(methods[0], u"台"));
  EXPECT_FALSE(offers(methods[0], u"乐"));
}

// The conversions to Taiwan's characters write 臺 where Taiwan's everyday words write 台: each
// word with 臺 gets a 台 spelling holding both spellings' counts (平台 and 平臺 add up), and the
// 臺 spelling stays as the formal choice, counted 1.
TEST(ChineseSources, TaiwansEverydayWordsAreWrittenWithTai) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  ASSERT_TRUE(sources.readWords("臺 850 q\n臺北 50 ns\n電臺 30 n\n平台 100 n\n平臺 20 n\n", &error))
      << error;
  sources.preferEverydayTai();
  const std::pair<std::u16string, uint32_t> expected[] = {
      {u"台北", 50}, {u"臺北", 1}, {u"電台", 30}, {u"電臺", 1}, {u"平台", 120}, {u"平臺", 1}};
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(keptCount(sources, expected[i].first), expected[i].second) << "row " << i;
  }
}

// The essay's phrases the list lacks join it when they weigh enough, scaled as its characters
// are: the list's 166 counts against the essay's 24,000 weights. Lines that read alike add up
// (中銀); a listed word takes its weight as its count (銀行, 中行), a word with a character
// outside Big5 is left out (中国), and so is a word of the list the essay lacks that the list
// counts kMostUnweighedWordCount or less (行銀, not 銀中).
TEST(ChineseSources, TheEssaysFrequentPhrasesJoinTheList) {
  ChineseSources sources(Script::kTraditional);
  std::string error;
  const std::string unweighed = std::to_string(kMostUnweighedWordCount);
  ASSERT_TRUE(sources.readWords("銀行 80 n\n中 50 n\n行 30 v\n中行 1 n\n行銀 " + unweighed +
                                    " n\n銀中 " + std::to_string(kMostUnweighedWordCount + 1) +
                                    " n\n",
                                &error))
      << error;
  sources.readUnihanBigFive(
      "U+4E2D\tkBigFive\tA4A4\nU+884C\tkBigFive\tA6E6\nU+9280\tkBigFive\tBBC8\n");
  const uint64_t least = kLeastPhraseWeight;
  const uint64_t whole = 24000;
  const uint64_t half = least / 2 + 1;
  const uint64_t rest = whole - least - (least - 1) - 2 * half - least;
  sources.readPhraseCounts("中行\t" + std::to_string(least) + "\n行中\t" +
                           std::to_string(least - 1) + "\n中銀\t" + std::to_string(half) +
                           "\n中銀\t" + std::to_string(half) + "\n中国\t" + std::to_string(least) +
                           "\n銀行\t" + std::to_string(rest) + "\n");
  const auto countOf = [&](const std::u16string& word) { return keptCount(sources, word); };
  const double scale = (162.0 + 2 * kMostUnweighedWordCount) / static_cast<double>(whole);
  EXPECT_EQ(countOf(u"中行"), static_cast<uint32_t>(scale * static_cast<double>(least)));
  EXPECT_EQ(countOf(u"中銀"), static_cast<uint32_t>(scale * static_cast<double>(2 * half)));
  EXPECT_EQ(countOf(u"行中"), 0u);
  EXPECT_EQ(countOf(u"中国"), 0u);
  EXPECT_EQ(countOf(u"銀行"), static_cast<uint32_t>(scale * static_cast<double>(rest)));
  EXPECT_EQ(countOf(u"行銀"), 0u);
  EXPECT_EQ(countOf(u"銀中"), kMostUnweighedWordCount + 1);
}

// Spoken usage orders the homophones it knows: the words of one reading that the spoken counts
// hold take the counts the group holds, ranked by count^(1 - kSpokenOrderShare) x spoken
// count^kSpokenOrderShare. A homophone they lack keeps its count, unless they count another word
// of its reading kOftenSpokenCount times or more; a word with a character outside Big5's common
// part (mis-decoded text in the spoken counts) keeps its count always.
TEST(ChineseSources, SpokenUsageOrdersTheHomophonesItKnows) {
  const struct {
    const char* shows;
    std::string spoken;
    std::vector<std::pair<std::u16string, uint32_t>> counts;
  } cases[] = {
      {"the word said far more often takes the larger count",
       "再見 9000\n在建 10\n",
       {{u"再見", 900}, {u"在建", 300}}},
      {"the words of two spellings that become one add up",
       "再見 1000\n再見 1000\n在建 20\n",
       {{u"再見", 900}, {u"在建", 300}}},
      {"a word said a little more often keeps to the lists' order",
       "再見 200\n在建 100\n",
       {{u"再見", 300}, {u"在建", 900}}},
      {"a homophone the spoken counts lack keeps its count",
       "聚集 400\n",
       {{u"巨集", 5000}, {u"聚集", 50}}},
      {"a homophone the spoken counts lack gives way to one said often",
       "再見 9000\n",
       {{u"再見", 900}, {u"在建", 300}, {u"在鍵", 900}}},
      {"but not to one said less often", "再見 400\n", {{u"再見", 300}, {u"在建", 900}}},
      {"a word with a character outside common use is not spoken usage",
       "再見 400\n在鍵 10\n",
       {{u"再見", 300}, {u"在鍵", 900}}},
  };
  for (const auto& c : cases) {
    ChineseSources sources(Script::kTraditional);
    std::string error;
    ASSERT_TRUE(
        sources.readWords("再見 300 v\n在建 900 v\n在鍵 900 n\n巨集 5000 n\n聚集 50 v\n", &error))
        << error;
    // 鍵 is of Big5 but not of its frequently used characters.
    sources.readUnihanBigFive(
        "U+518D\tkBigFive\tA641\nU+5728\tkBigFive\tA662\nU+898B\tkBigFive\tA8A3\n"
        "U+5EFA\tkBigFive\tABD8\nU+5DE8\tkBigFive\tA5A8\nU+96C6\tkBigFive\tB6B0\n"
        "U+805A\tkBigFive\tBBE2\nU+9375\tkBigFive\tC8E4\n");
    sources.readTerraPinyin(
        "---\n...\n再見\tzai4 jian4\n在建\tzai4 jian4\n在鍵\tzai4 jian4\n巨集\tju4 ji2\n"
        "聚集\tju4 ji2\n");
    sources.readSpokenCounts(c.spoken);
    for (const auto& [word, count] : c.counts) {
      EXPECT_EQ(keptCount(sources, word), count) << c.shows;
    }
  }
}

// A homophone never said is ranked beside one said often by what the lists count of it: the
// running text (a manual, which names 巨集 a thousand times) does not lift it above the said word,
// which takes the group's larger count. Said less often, the homophone keeps its count.
TEST(ChineseSources, TheRunningTextDoesNotLiftAWordNeverSaidAboveOneSaidOften) {
  const struct {
    const char* spoken;
    uint32_t said;
    uint32_t neverSaid;
  } cases[] = {{"聚集 600\n", 1085, 50}, {"聚集 400\n", 50, 1085}};
  for (const auto& c : cases) {
    ChineseSources sources(Script::kTraditional);
    std::string error;
    ASSERT_TRUE(sources.readWords("巨集 40 n\n聚集 50 v\n中 2000 n\n", &error)) << error;
    sources.readUnihanBigFive(
        "U+5DE8\tkBigFive\tA5A8\nU+96C6\tkBigFive\tB6B0\nU+805A\tkBigFive\tBBE2\n"
        "U+4E2D\tkBigFive\tA4A4\n");
    sources.readTerraPinyin("---\n...\n巨集\tju4 ji2\n聚集\tju4 ji2\n");
    // Half the list's whole (2,090) joins 巨集, the running text's only word.
    sources.readRunningText("巨集\t巨集\n巨集\n");
    sources.readSpokenCounts(c.spoken);
    EXPECT_EQ(keptCount(sources, u"聚集"), c.said) << c.spoken;
    EXPECT_EQ(keptCount(sources, u"巨集"), c.neverSaid) << c.spoken;
  }
}

// Single characters of one reading are ranked as the words are: the running text (a manual, which
// names the key 鍵 on its own) does not keep a character above a homophone spoken far more often
// (見), which takes the larger count. Spoken alike, the two keep their counts.
TEST(ChineseSources, SpokenUsageOrdersTheCharactersOfAReading) {
  const struct {
    const char* spoken;
    uint32_t jian;  // 見
    uint32_t key;   // 鍵
  } cases[] = {{"見 33059\n鍵 89\n", 116, 108}, {"見 89\n鍵 89\n", 108, 116}};
  for (const auto& c : cases) {
    ChineseSources sources(Script::kTraditional);
    std::string error;
    ASSERT_TRUE(sources.readWords("見 100 v\n鍵 50 n\n", &error)) << error;
    sources.readUnihanBigFive("U+898B\tkBigFive\tA8A3\nU+9375\tkBigFive\tC1E4\n");
    sources.readTerraPinyin("---\n...\n見\tjian4\n鍵\tjian4\n");
    // A twelfth of the list's whole (150) joins each word of the running text: 鍵 116, 見 108.
    sources.readRunningText("鍵\t鍵\t鍵\t鍵\t鍵\t鍵\t鍵\t鍵\t見\n");
    sources.readSpokenCounts(c.spoken);
    EXPECT_EQ(sources.characterCount(u'見'), c.jian) << c.spoken;
    EXPECT_EQ(sources.characterCount(u'鍵'), c.key) << c.spoken;
  }
}

TEST(ChineseSources, RefusesAWordLineWithoutCount) {
  ChineseSources sources(Script::kSimplified);
  std::string error;
  EXPECT_FALSE(sources.readWords("中国 1\n中\n", &error));
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

}  // namespace
}  // namespace cjkdata
