#include "corpus/ChineseText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zhcorpus {
namespace {

// Cut after 。！？； and at line ends; kept with 4 to 40 Han characters, no more Latin letters
// and digits than half of them, and no menu path.
TEST(ChineseSentences, CutsAndFiltersSentences) {
  const std::string longSentence = std::string("這是") + [] {
    std::string s;
    for (int i = 0; i < 20; ++i) s += "很長";
    return s;
  }() + "。";  // 42 Han characters
  const std::string text =
      "開啟新的文件。您要儲存嗎？請按確定！選取儲存格；然後輸入數值。\n"
      "短句。\n"
      "插入圖片的方法\n"
      "在 LibreOffice Writer 中開啟檔案。\n"
      "請按 F5 鍵開始放映。\n"
      "選擇「檔案」-「開啟」。\n"
      "工具 - 選項 - 一般設定\n" +
      longSentence + "\n  前後有空白的句子  \n";
  const std::vector<std::string> expected = {
      "開啟新的文件。", "您要儲存嗎？", "請按確定！", "選取儲存格；", "然後輸入數值。",
      "插入圖片的方法", "請按 F5 鍵開始放映。", "前後有空白的句子",
  };
  EXPECT_EQ(chineseSentences(text), expected);
}

TEST(ChineseSentences, ReadsTheDisplayAreaOfAHelpPage) {
  const std::string html =
      "<html><body><p>頁首的文字不算。</p><div id=\"DisplayArea\"><h1>設定段落格式</h1>"
      "<p>選取段落，然後按&nbsp;<span class=\"keycode\">確定</span>。</p>"
      "<pre>程式碼中的句子不算。</pre></div><div id=\"SearchFrame\"></div></body></html>";
  EXPECT_EQ(helpPageChineseSentences(html),
            (std::vector<std::string>{"設定段落格式", "選取段落，然後按 確定。"}));
}

// A message of the interface reads without the marks of its mnemonics.
TEST(ChineseSentences, ReadsAnInterfaceMessageWithoutItsMnemonics) {
  EXPECT_EQ(interfaceChineseSentences("選取全部的儲存格(~A)"),
            std::vector<std::string>{"選取全部的儲存格"});
  EXPECT_EQ(interfaceChineseSentences("~儲存文件的副本。(~S)並關閉"),
            (std::vector<std::string>{"儲存文件的副本。"}));
  EXPECT_TRUE(interfaceChineseSentences("(~F)").empty());
}

// A small terra_pinyin table: word readings, a polyphone with its shares, ü, er and a neutral
// tone; 鑫 has no reading and "hm" no Zhuyin.
constexpr const char* kTerra =
    "---\nname: terra_pinyin\n...\n"
    "銀行\tyin2 hang2\n了解\tliao3 jie3\n綠色\tlv4 se4\n"
    "行\thang2\t10%\n行\txing2\t90%\n了\tliao3\t30%\n了\tle5\t70%\n"
    "銀\tyin2\n解\tjie3\n綠\tlv4\n色\tse4\n女\tnv3\n兒\ter2\n的\tde5\n我\two3\n"
    "去\tqu4\n在\tzai4\n呣\thm\n目的\tmu4 di4\n條\ttiao2\n目\tmu4\n的\tdi4\t5%\n"
    "中的\tzhong4 di4\n中\tzhong1\t97%\n中\tzhong4\t3%\n";

WordReadings readings() {
  return WordReadings(cjkdata::parseTerraPinyin(kTerra, kMaxPhraseHan), kMaxPhraseHan);
}

std::vector<std::string> lines(const std::vector<EvaluationItem>& items) {
  std::vector<std::string> out;
  for (const EvaluationItem& item : items) {
    out.push_back(item.kind + "|" + item.zhuyin + "|" + item.pinyin + "|" + item.text);
  }
  return out;
}

TEST(ChineseEvaluationItems, ReadsWordsThenCharacters) {
  const WordReadings table = readings();
  const struct {
    std::vector<std::string> words;
    const char* line;
  } cases[] = {
      // The listed word's reading, not the character's most shared one.
      {{"銀行", "行"}, "phrase|ㄧㄣˊ ㄏㄤˊ ㄒㄧㄥˊ|yin hang xing|銀行行"},
      // Single characters in a row are read by the listed word they make up; a longer word
      // is read within itself.
      {{"我", "了", "解"}, "phrase|ㄨㄛˇ ㄌㄧㄠˇ ㄐㄧㄝˇ|wo liao jie|我了解"},
      {{"條目", "的"}, "phrase|ㄊㄧㄠˊ ㄇㄨˋ ㄉㄜ˙|tiao mu de|條目的"},
      // ... but not by one that reads a character by a rare reading (中 zhong4, 3 %).
      {{"在", "中", "的"}, "phrase|ㄗㄞˋ ㄓㄨㄥ ㄉㄜ˙|zai zhong de|在中的"},
      // ü, er and the neutral tone; the first tone has no mark.
      {{"綠色", "女兒"}, "phrase|ㄌㄩˋ ㄙㄜˋ ㄋㄩˇ ㄦˊ|lv se nv er|綠色女兒"},
      {{"我", "的", "了"}, "phrase|ㄨㄛˇ ㄉㄜ˙ ㄌㄜ˙|wo de le|我的了"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines(evaluationItems(c.words, table)), std::vector<std::string>{c.line});
  }
  // A character without a reading, or a syllable without Zhuyin, leaves the item out.
  EXPECT_TRUE(evaluationItems({"銀行", "鑫"}, table).empty());
  EXPECT_TRUE(evaluationItems({"我", "呣"}, table).empty());
}

TEST(ChineseEvaluationItems, TakesPhrasesAlongRunsAndShortSentencesWhole) {
  const WordReadings table = readings();
  // At most four words and eight characters a phrase; a word that fits in none is passed over;
  // a non-Han word ends a run and keeps the sentence from being an item.
  EXPECT_EQ(lines(evaluationItems({"銀行", "銀行", "銀行", "銀行", "銀行", "我", "F5", "了解",
                                   "去", "。"},
                                  table)),
            (std::vector<std::string>{
                "phrase|ㄧㄣˊ ㄏㄤˊ ㄧㄣˊ ㄏㄤˊ ㄧㄣˊ ㄏㄤˊ ㄧㄣˊ ㄏㄤˊ|yin hang yin hang yin hang "
                "yin hang|銀行銀行銀行銀行",
                "phrase|ㄧㄣˊ ㄏㄤˊ ㄨㄛˇ|yin hang wo|銀行我",
                "phrase|ㄌㄧㄠˇ ㄐㄧㄝˇ ㄑㄩˋ|liao jie qu|了解去",
            }));
  // A sentence of 5 to 16 Han characters (its closing mark aside) is one sentence item, and not
  // a phrase as well; phrases inside a longer one are still taken.
  EXPECT_EQ(lines(evaluationItems({"我", "了解", "銀行", "。"}, table)),
            std::vector<std::string>{
                "sentence|ㄨㄛˇ ㄌㄧㄠˇ ㄐㄧㄝˇ ㄧㄣˊ ㄏㄤˊ|wo liao jie yin hang|我了解銀行"});
  EXPECT_EQ(lines(evaluationItems({"了解", "銀行", "去", "綠色", "的", "我"}, table)),
            (std::vector<std::string>{
                "phrase|ㄌㄧㄠˇ ㄐㄧㄝˇ ㄧㄣˊ ㄏㄤˊ ㄑㄩˋ ㄌㄩˋ ㄙㄜˋ|liao jie yin hang qu lv se|了解銀行去綠色",
                "phrase|ㄉㄜ˙ ㄨㄛˇ|de wo|的我",
                "sentence|ㄌㄧㄠˇ ㄐㄧㄝˇ ㄧㄣˊ ㄏㄤˊ ㄑㄩˋ ㄌㄩˋ ㄙㄜˋ ㄉㄜ˙ ㄨㄛˇ|"
                "liao jie yin hang qu lv se de wo|了解銀行去綠色的我",
            }));
  EXPECT_EQ(lines(evaluationItems({"我", "了解", "的"}, table)),  // four Han: a phrase only
            std::vector<std::string>{"phrase|ㄨㄛˇ ㄌㄧㄠˇ ㄐㄧㄝˇ ㄉㄜ˙|wo liao jie de|我了解的"});
}

}  // namespace
}  // namespace zhcorpus
