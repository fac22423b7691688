#include "cjk/ChineseReadings.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace cjkdata
