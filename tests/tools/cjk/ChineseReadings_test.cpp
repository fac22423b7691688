#include "cjk/ChineseReadings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cjkdata {
namespace {

TEST(ChineseReadings, MarkedAndNumberedPinyin) {
  struct Case {
    const char* marked;
    const char* numbered;
    Syllable syllable;
  };
  const Case cases[] = {
      {"zhōng", "zhong1", {"zhong", 1}}, {"guó", "guo2", {"guo", 2}}, {"lǚ", "lv3", {"lv", 3}},
      {"lüè", "lüe4", {"lve", 4}},       {"ma", "ma5", {"ma", 5}},    {"nǜ", "nü4", {"nv", 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    EXPECT_EQ(parseMarkedPinyin(c.marked), c.syllable);
    EXPECT_EQ(parseNumberedPinyin(c.numbered), c.syllable);
  }
  EXPECT_EQ(parseNumberedPinyin("ma"), (Syllable{"ma", 5}));
  // Two tone marks, capitals, digits inside and empty texts are no syllable.
  for (const char* bad : {"zhōngguó", "Zhong", "zh1ong", "", "ê̄"}) {
    EXPECT_FALSE(parseMarkedPinyin(bad)) << bad;
  }
  EXPECT_FALSE(parseNumberedPinyin("6"));
}

TEST(ChineseReadings, ZhuyinOfSyllables) {
  struct Case {
    const char* letters;
    uint8_t tone;
    std::u16string key;
  };
  const Case cases[] = {
      {"zhong", 1, u"ㄓㄨㄥ"},  {"guo", 2, u"ㄍㄨㄛˊ"}, {"zhi", 4, u"ㄓˋ"},
      {"si", 1, u"ㄙ"},         {"ju", 3, u"ㄐㄩˇ"},    {"xue", 2, u"ㄒㄩㄝˊ"},
      {"qiong", 2, u"ㄑㄩㄥˊ"}, {"lv", 4, u"ㄌㄩˋ"},    {"lve", 4, u"ㄌㄩㄝˋ"},
      {"yi", 1, u"ㄧ"},         {"yong", 3, u"ㄩㄥˇ"},  {"wei", 4, u"ㄨㄟˋ"},
      {"er", 2, u"ㄦˊ"},        {"ma", 5, u"ㄇㄚ˙"},    {"liu", 2, u"ㄌㄧㄡˊ"},
      {"dui", 4, u"ㄉㄨㄟˋ"},   {"lun", 2, u"ㄌㄨㄣˊ"}, {"jun", 1, u"ㄐㄩㄣ"},
      {"a", 1, u"ㄚ"},          {"ang", 2, u"ㄤˊ"},     {"shuang", 1, u"ㄕㄨㄤ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    EXPECT_EQ(zhuyinKey({c.letters, c.tone}), c.key);
  }
  // Interjections and letter runs that are no Mandarin syllable have no Zhuyin.
  for (const char* none : {"m", "hng", "xyz", "zhix"}) EXPECT_FALSE(zhuyinLetters(none)) << none;
  EXPECT_FALSE(zhuyinKey({"ma", 0}));
}

TEST(ChineseReadings, CangjieAndStrokeKeys) {
  EXPECT_EQ(cangjieRadicals("WIRM"), u"田戈口一");
  EXPECT_EQ(cangjieRadicals("X"), u"難");
  EXPECT_EQ(cangjieRadicals("AY"), u"日卜");
  EXPECT_FALSE(cangjieRadicals("Z"));
  EXPECT_FALSE(cangjieRadicals("wirm"));
  EXPECT_FALSE(cangjieRadicals(""));
  EXPECT_EQ(quickCangjieKey(u"田戈口一"), u"田一");
  EXPECT_EQ(quickCangjieKey(u"中"), u"中");
  EXPECT_EQ(strokeKey("hspnz"), u"一丨丿丶乛");
  EXPECT_FALSE(strokeKey("hx"));
  EXPECT_FALSE(strokeKey(""));
}

// 一 and 不 are spoken by the tone of the syllable after them, taken in its full tone where the
// reading has a light one (個 ge5 is ge4); ending a word or read lightly they keep their tone.
TEST(ChineseReadings, YiAndBuInTheirSpokenAndCitationTones) {
  struct Case {
    const char16_t* word;
    const char* reading;    // numbered Pinyin, a space between syllables
    const char* fullTones;  // the reading with light tones made full; empty: the reading
    const char* spoken;
    const char* citation;
  };
  const Case cases[] = {
      {u"不對", "bu4 dui4", "", "bu2 dui4", "bu4 dui4"},
      {u"不會", "bu2 hui4", "", "bu2 hui4", "bu4 hui4"},
      {u"不好", "bu4 hao3", "", "bu4 hao3", "bu4 hao3"},
      {u"一樣", "yi1 yang4", "", "yi2 yang4", "yi1 yang4"},
      {u"一起", "yi1 qi3", "", "yi4 qi3", "yi1 qi3"},
      {u"一天", "yi4 tian1", "", "yi4 tian1", "yi1 tian1"},
      {u"一個", "yi2 ge5", "yi2 ge4", "yi2 ge5", "yi1 ge5"},
      {u"統一", "tong3 yi1", "", "tong3 yi1", "tong3 yi1"},
      {u"不一樣", "bu4 yi1 yang4", "", "bu4 yi2 yang4", "bu4 yi1 yang4"},
      {u"一不小心", "yi1 bu4 xiao3 xin1", "", "yi2 bu4 xiao3 xin1", "yi1 bu4 xiao3 xin1"},
      {u"對不起", "dui4 bu5 qi3", "dui4 bu4 qi3", "dui4 bu5 qi3", "dui4 bu5 qi3"},
      {u"衣服", "yi1 fu2", "", "yi1 fu2", "yi1 fu2"},
  };
  const auto parse = [](const std::string& text) {
    std::vector<Syllable> reading;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = std::min(text.find(' ', at), text.size());
      reading.push_back(*parseNumberedPinyin(text.substr(at, end - at)));
      at = end + 1;
    }
    return reading;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reading);
    const auto reading = parse(c.reading);
    const auto full = *c.fullTones ? parse(c.fullTones) : reading;
    EXPECT_EQ(yiBuReading(c.word, reading, full, YiBuTones::kSpoken), parse(c.spoken));
    EXPECT_EQ(yiBuReading(c.word, reading, full, YiBuTones::kCitation), parse(c.citation));
  }
}

}  // namespace
}  // namespace cjkdata
