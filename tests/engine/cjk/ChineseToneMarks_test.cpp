// The Zhuyin tone-mark key: the mark cycle, the reading comparison that lets typed readings leave
// key tone marks out, and the mark the converter offers after a reading of a small set.
#include <gtest/gtest.h>

#include <string>

#include "ChineseFixtures.h"

namespace {

using namespace cjktest;

TEST(ChineseToneMarks, CycleRestartsAboveFourAndDefaultsToTheLightTone) {
  struct Case {
    uint8_t counter;
    char16_t mark;
    uint8_t left;
  };
  const Case cases[] = {
      {0, kToneLight, 1},  {1, kToneSecond, 2}, {2, kToneThird, 3},
      {3, kToneFourth, 4}, {4, kToneLight, 5},  {5, kToneSecond, 2},
  };
  for (const Case& c : cases) {
    uint8_t counter = c.counter;
    EXPECT_EQ(nextToneInCycle(&counter), c.mark) << int{c.counter};
    EXPECT_EQ(counter, c.left) << int{c.counter};
  }
}

TEST(ChineseToneMarks, TypedReadingsMayLeaveKeyToneMarksOut) {
  struct Case {
    const char* name;
    std::u16string typed;
    std::u16string key;
    uint8_t sentence;
    bool result;
    uint8_t exact, full, prefix;
  };
  const Case cases[] = {
      {"equal texts", u"ㄓㄨ", u"ㄓㄨ", 0, true, 1, 0, 0},
      {"an inner key mark left out", u"ㄓㄨ", u"ㄓˊㄨ", 0, true, 0, 1, 0},
      {"a final key mark left out", u"ㄇㄚ", u"ㄇㄚˇ", 0, true, 0, 1, 0},
      {"a prefix of a longer key", u"ㄓㄨ", u"ㄓㄨㄥ", 0, true, 0, 0, 1},
      {"an apostrophe where the key has a mark", u"ㄓ'ㄨ", u"ㄓˊㄨ", 0, false, 0, 0, 0},
      {"the same with the sentence flag", u"ㄓ'ㄨ", u"ㄓˊㄨ", 1, false, 0, 0, 0},
      {"a typed mark the key lacks", u"ㄓˊ", u"ㄓㄨ", 0, false, 0, 0, 0},
      {"a key shorter than the reading", u"ㄓㄨㄥ", u"ㄓㄨ", 0, false, 0, 0, 0},
      {"a light tone past a shorter key in sentences", u"ㄇㄚ˙", u"ㄇㄚ", 1, true, 0, 1, 0},
      {"an empty reading", u"", u"ㄓ", 0, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint8_t exact = 9, full = 9, prefix = 9;
    const bool result = compareZhuyinReading(c.typed.c_str(), c.typed.size(), c.key.c_str(),
                                             c.key.size(), &exact, &full, &prefix, c.sentence);
    EXPECT_EQ(result, c.result) << c.name;
    if (!result) continue;
    EXPECT_EQ(exact, c.exact) << c.name;
    EXPECT_EQ(full, c.full) << c.name;
    EXPECT_EQ(prefix, c.prefix) << c.name;
  }
}

TEST(ChineseToneMarks, OnlyMarksThatMakeAKnownReadingAreOffered) {
  struct Case {
    const char* name;
    uint32_t inputType;
    std::u16string reading;
    uint8_t counter;
    EngineResult result;
    char16_t mark;
  };
  const Case cases[] = {
      // Two candidates under the reading: the light tone stays.
      {"two candidates", kInputTypeZhuyin, u"ㄓㄨㄥ", 0, kResultSuccess, kToneLight},
      // The only character also stands under ㄇㄚˇ; no phrase begins with ㄇㄚ.
      {"a single candidate's own tone", kInputTypeZhuyin, u"ㄇㄚ", 0, kResultNotFound, kToneThird},
      // The sentence type tries the cycle: ˙ makes nothing, ˊ makes ㄍㄨㄛˊ.
      {"the first mark of the cycle that makes a key", kInputTypeZhuyinSentence, u"ㄍㄨㄛ", 0,
       kResultSuccess, kToneSecond},
      {"a cycle started further on", kInputTypeZhuyinSentence, u"ㄇㄚ", 2, kResultSuccess,
       kToneThird},
  };
  for (const Case& c : cases) {
    auto set = zhuyinSet(c.inputType);
    uint16_t mark = 0xFFFF;
    EXPECT_EQ(set->converter.nextToneMark(c.reading.c_str(), c.reading.size(), c.counter, &mark),
              c.result)
        << c.name;
    EXPECT_EQ(mark, c.mark) << c.name;
  }
}

TEST(ChineseToneMarks, PhraseKeysAreJudgedByTheEntriesOfTheirOwnTrie) {
  // ㄇㄚㄇㄚ is typed without marks. In the second trie ㄇㄚˇㄇㄚ matches it fully, and its one
  // phrase also stands under ㄇㄚˇㄇㄚ˙: no mark is chosen there. The third trie's keys only
  // continue the reading; their entries have two phrases each, and must not be taken for the
  // entry of a second-trie key of the same id.
  std::vector<Row> rows = zhuyinConversionRows();
  rows.push_back({"ㄇㄚˇㄇㄚ", {3, 2}, u"馬媽", 10});
  rows.push_back({"ㄇㄚˇㄇㄚ˙", {3, 3}, u"馬媽", 10});
  const std::pair<const char*, std::vector<uint8_t>> longer[] = {{"ㄇㄚˇㄇㄚˇㄇㄚ", {3, 3, 2}},
                                                                 {"ㄇㄚˇㄇㄚˇㄇㄚˇ", {3, 3, 3}}};
  for (const auto& [key, syllables] : longer) {
    rows.push_back({key, syllables, u"馬馬媽", 10});
    rows.push_back({key, syllables, u"媽馬馬", 5});
  }
  LoadedSet set("chitw_ZY", kLanguageTraditionalChinese, kInputTypeZhuyin, rows);
  uint16_t mark = 0;
  EXPECT_EQ(set.converter.nextToneMark(u"ㄇㄚㄇㄚ", 4, 0, &mark), kResultNotFound);
  EXPECT_EQ(mark, kToneLight);
}

TEST(ChineseToneMarks, CandidateCodesListAndCompareAnEntrysPhrases) {
  auto set = zhuyinSet();
  ChineseConverter& converter = set->converter;
  int64_t id = -1;
  uint32_t flag = 0;
  int32_t trie = -1;
  ASSERT_EQ(converter.findPhraseId(u"ㄓㄨㄥ", &id, &flag, &trie), kResultSuccess);
  std::vector<CodeSequence> list;
  EXPECT_EQ(converter.candidateCodes(trie, id, &list, nullptr, 0), kResultNotFound);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].codes[0], u'鐘');
  EXPECT_EQ(converter.candidateCodes(trie, id, nullptr, &list[1], 1), kResultSuccess);
  CodeSequence other;
  other.length = 1;
  other.codes[0] = u'國';
  EXPECT_EQ(converter.candidateCodes(trie, id, nullptr, &other, 1), kResultNotFound);
  other.length = 2;
  EXPECT_EQ(converter.candidateCodes(trie, id, nullptr, &other, 1), kResultNotFound);
  EXPECT_EQ(converter.candidateCodes(trie, 9999, &list, nullptr, 0), kResultNotFound);
  uint16_t mark = 0;
  EXPECT_EQ(converter.toneOfSingleCandidate(nullptr, 0, &mark, id, 0, 0), kResultMissingObject);
  EXPECT_EQ(converter.toneOfSingleCandidate(u"ㄓㄨㄥ", 3, &mark, id, 0, 7), kResultMissingObject);
}

}  // namespace
