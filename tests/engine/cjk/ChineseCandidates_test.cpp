// Chinese candidate building over small sets: which candidates each pass emits, in which order
// and with which fields, and the rules that skip a pass, hold a phrase back or leave links out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ChineseUserReadings.h"

namespace {

using namespace cjktest;

struct Build {
  EngineResult result = -1;
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t phraseFlag = 9;
  uint8_t segmentedFlag = 0;
  uint8_t extraFlag = 0;
  int32_t moreFlag = 0;
};

Build build(ChineseConverter& converter, InputRecord* record, uint8_t incremental = 0,
            uint8_t exactReading = 0, uint8_t keepReading = 0) {
  Build b;
  b.result = converter.buildChineseCandidates(record, &b.completions, &b.exact, &b.phraseFlag,
                                              keepReading, &b.segmentedFlag, 69, exactReading,
                                              &b.extraFlag, &b.moreFlag, incremental);
  return b;
}

TEST(ChineseCandidates, EveryFieldOfAWholeReadingCandidate) {
  auto set = zhuyinSet();
  auto record = typedRecord(u"ㄓㄨㄥ", {{u"ㄓㄨㄥ"}});
  const Build b = build(set->converter, record.get());
  ASSERT_EQ(b.result, kResultSuccess);
  EXPECT_EQ(phrasesOf(b.exact), (std::vector<std::u16string>{u"中", u"鐘"}));
  EXPECT_TRUE(b.completions.empty());
  EXPECT_EQ(b.phraseFlag, 0);
  int64_t id = -1;
  uint32_t flag = 0;
  int32_t trie = -1;
  ASSERT_EQ(set->converter.findPhraseId(u"ㄓㄨㄥ", &id, &flag, &trie), kResultSuccess);
  for (const WordCandidate& c : b.exact) {
    EXPECT_EQ(c.wordId, static_cast<uint64_t>(id));
    EXPECT_EQ(c.value, 0u);
    EXPECT_EQ(c.unitCount, 1);
    EXPECT_EQ(c.dictionaryId, 69);
    EXPECT_EQ(c.readingBacked, 0);
    EXPECT_EQ(c.coversWholeReading, 0);
    EXPECT_EQ(c.inputLength, 3u);
    EXPECT_EQ(std::u16string(c.text), u"ㄓㄨㄥ");
    EXPECT_EQ(c.segmentLengths[0], 3);
    EXPECT_EQ(c.segmentLengths[1], 0);
  }
}

TEST(ChineseCandidates, PhrasesOfAReadingWithoutItsLastMarkAreExactAndToneComplete) {
  auto set = zhuyinSet();
  auto record = typedRecord(u"ㄓㄨㄥㄍㄨㄛ", {{u"ㄓㄨㄥ"}, {u"ㄍㄨㄛ", 0}});
  const Build b = build(set->converter, record.get());
  ASSERT_EQ(b.result, kResultSuccess);
  ASSERT_EQ(phrasesOf(b.exact), std::vector<std::u16string>{u"中國"});
  const WordCandidate& c = b.exact[0];
  EXPECT_EQ(c.coversWholeReading, 1);
  EXPECT_EQ(c.unitCount, 2);
  EXPECT_EQ(c.inputLength, 6u);
  EXPECT_EQ(c.segmentLengths[0], 3);
  EXPECT_EQ(c.segmentLengths[1], 3);
  EXPECT_EQ(b.phraseFlag, 1);
  EXPECT_EQ(b.segmentedFlag, 0);

  // Phrases of three characters and more carry their usage index.
  auto longer = typedRecord(u"ㄓㄨㄥㄍㄨㄛˊㄖㄣˊ", {{u"ㄓㄨㄥ"}, {u"ㄍㄨㄛˊ"}, {u"ㄖㄣˊ"}});
  const Build l = build(set->converter, longer.get());
  ASSERT_EQ(phrasesOf(l.exact), std::vector<std::u16string>{u"中國人"});
  EXPECT_NE(l.exact[0].value, 0u);
}

TEST(ChineseCandidates, EmissionOrderAndExtraLinks) {
  auto set = pinyinSet();
  struct Case {
    const char* name;
    std::u16string reading;
    std::vector<Piece> segments;
    int32_t source;
    std::vector<std::u16string> exact;
    std::vector<std::u16string> completions;
    uint8_t extraFlag;
    uint8_t phraseFlag;
  };
  // clang-format off
  const Case cases[] = {
      // 先 links to the two-syllable 西安 under the same reading.
      {"a single character and its extra phrase", u"xian", {{u"xian"}}, 1,
       {u"先", u"西安"}, {}, 1, 0},
      {"converted text takes no extra link", u"xian", {{u"xian"}}, 6, {u"先"}, {}, 0, 0},
      // fang'an links to its second split fan'gan; the key's own entry differs from it.
      {"a phrase and its second split", u"fangan", {{u"fang"}, {u"an"}}, 1,
       {u"方案", u"反感", u"方案"}, {}, 1, 1},
      {"phrases complete a reading before single characters", u"zhongguo",
       {{u"zhong"}, {u"guo"}}, 1, {u"中國"}, {}, 0, 1},
      {"completions of the first trie", u"zh", {{u"zh", 0}}, 1, {}, {u"張", u"中"}, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto record = typedRecord(c.reading, c.segments);
    record->compositionType = c.source;
    const Build b = build(set->converter, record.get());
    EXPECT_EQ(b.result, kResultSuccess) << c.name;
    EXPECT_EQ(phrasesOf(b.exact), c.exact) << c.name;
    EXPECT_EQ(phrasesOf(b.completions), c.completions) << c.name;
    EXPECT_EQ(b.extraFlag, c.extraFlag) << c.name;
    EXPECT_EQ(b.phraseFlag, c.phraseFlag) << c.name;
  }
}

TEST(ChineseCandidates, SkipRulesAndTheSegmentedPass) {
  auto set = pinyinSet();
  // An apostrophe with several segments goes straight to the segmented pass, which searches by
  // the first segment and keeps the phrases whose syllables fit every segment.
  auto separated = typedRecord(u"xi'an", {{u"xi"}, {u"an"}});
  const Build b = build(set->converter, separated.get());
  ASSERT_EQ(b.result, kResultSuccess);
  EXPECT_TRUE(b.exact.empty());
  EXPECT_EQ(phrasesOf(b.completions), std::vector<std::u16string>{u"西安"});
  EXPECT_EQ(b.segmentedFlag, 1);
  EXPECT_EQ(b.phraseFlag, 1);
  EXPECT_EQ(b.completions[0].coversWholeReading, 0);
  EXPECT_EQ(b.completions[0].inputLength, 5u);

  // Partial syllables: z'g fits zhong'guo.
  auto initials = typedRecord(u"z'g", {{u"z", 0}, {u"g", 0}});
  const Build i = build(set->converter, initials.get());
  ASSERT_EQ(i.result, kResultSuccess);
  EXPECT_EQ(phrasesOf(i.completions), std::vector<std::u16string>{u"中國"});

  // More segments than the longest phrase has syllables: nothing to search.
  auto six = typedRecord(u"a'b'c'd'e'f", {{u"a"}, {u"b"}, {u"c"}, {u"d"}, {u"e"}, {u"f"}});
  WordCandidateList exact, completions;
  uint8_t phrase = 0, segmented = 0, extra = 0;
  int32_t more = 0;
  ChinesePassArgs pass;
  pass.reading = u"a'b'c'd'e'f";
  pass.length = 11;
  pass.exact = &exact;
  pass.completions = &completions;
  pass.phraseFlag = &phrase;
  pass.segmentedFlag = &segmented;
  pass.extraFlag = &extra;
  pass.moreFlag = &more;
  pass.segments = &six->segments;
  EXPECT_EQ(set->converter.tableCount(), 6);
  EXPECT_EQ(set->converter.convertBySegments(pass), kResultNotFound);
  EXPECT_EQ(set->converter.convertWholeReading(ChinesePassArgs{}), kResultNotServed);
}

TEST(ChineseCandidates, TheInputTypeAndTheFirstSegmentChooseThePasses) {
  // a is a syllable of its own here.
  std::vector<Row> rows = pinyinConversionRows();
  rows.push_back({"a", {1}, u"啊", 1});
  auto pinyin = pinyinSet(rows);
  LoadedSet stroke("chitw_BH", kLanguageTraditionalChinese, kInputTypeStroke, kStrokeRows);
  struct Case {
    const char* name;
    ChineseConverter* converter;
    std::u16string reading;
    std::vector<Piece> segments;
    uint8_t exactReading;
    EngineResult result;
    std::vector<std::u16string> exact;
    std::vector<std::u16string> completions;
    uint8_t segmentedFlag;
  };
  // clang-format off
  const Case cases[] = {
      // A complete one-letter first syllable in a longer reading skips the whole reading an.
      // The segmented pass finds no two-syllable key beginning with a; it was tried.
      {"a one-letter syllable that goes on", &pinyin->converter, u"an", {{u"a"}, {u"n", 0}}, 0,
       kResultNotFound, {}, {}, 1},
      {"the same reading as one syllable", &pinyin->converter, u"an", {{u"an"}}, 0,
       kResultSuccess, {u"安"}, {}, 0},
      // An exact reading takes no completion, and the segmented pass uses phrases only.
      {"an exact reading that is no key", &pinyin->converter, u"zh", {{u"zh", 0}}, 1,
       kResultNotFound, {}, {}, 0},
      {"the same reading collecting completions", &pinyin->converter, u"zh", {{u"zh", 0}}, 0,
       kResultSuccess, {}, {u"張", u"中"}, 0},
      // A stroke reading that begins with an unknown stroke goes to the wildcard builder.
      // Its first segment, one unknown stroke, stands for the one-stroke characters.
      {"an unknown first stroke", &stroke.converter, u"?丨", {{u"?"}, {u"丨"}}, 0,
       kResultSuccess, {u"一"}, {}, 0},
      {"a stroke reading as a whole", &stroke.converter, u"一丨", {{u"一丨"}}, 0,
       kResultSuccess, {u"十"}, {u"土"}, 0},
      // No key is long enough for the wildcard piece: the split leaves an empty first segment.
      {"an empty first segment", &stroke.converter, u"一丨一?", {{u"", 0}, {u"一丨一?", 0}}, 0,
       kResultNotFound, {}, {}, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto record = typedRecord(c.reading, c.segments);
    const Build b = build(*c.converter, record.get(), 0, c.exactReading);
    EXPECT_EQ(b.result, c.result) << c.name;
    EXPECT_EQ(phrasesOf(b.exact), c.exact) << c.name;
    EXPECT_EQ(phrasesOf(b.completions), c.completions) << c.name;
    EXPECT_EQ(b.segmentedFlag, c.segmentedFlag) << c.name;
  }
}

TEST(ChineseCandidates, APhraseLongerThanTheSegmentsIsHeldBack) {
  auto set = zhuyinSet();
  // ㄒㄧ is the first syllable of ㄒㄧㄢ (西安): with the segment check on it is held back.
  auto record = typedRecord(u"ㄒㄧ", {{u"ㄒㄧ"}});
  const Build checked = build(set->converter, record.get(), 1);
  EXPECT_EQ(checked.result, kResultNotFound);
  EXPECT_EQ(checked.moreFlag, 1);
  EXPECT_TRUE(checked.completions.empty());
  const Build unchecked = build(set->converter, record.get(), 0);
  EXPECT_EQ(unchecked.result, kResultSuccess);
  EXPECT_EQ(phrasesOf(unchecked.completions), std::vector<std::u16string>{u"西安"});
  EXPECT_EQ(unchecked.moreFlag, 0);
}

TEST(ChineseCandidates, ALoneInitialFirstSegmentKeepsThePhrasesItsSecondSegmentFits) {
  // Sentence input: the segmented pass searches every two-syllable key that begins with ㄒ and
  // keeps, for the next readings, those whose second syllable begins with the unit after ㄒ.
  std::vector<Row> rows = zhuyinConversionRows();
  rows.push_back({"ㄒㄧㄤㄍㄤˇ", {3, 3}, u"香港", 30});
  rows.push_back({"ㄒㄧㄚˋㄨˇ", {4, 2}, u"下午", 30});
  rows.push_back({"ㄒㄧㄚˋㄍㄜ˙", {4, 3}, u"下個", 20});
  LoadedSet set("chitw_ZY", kLanguageTraditionalChinese, kInputTypeZhuyinSentence, rows);
  struct Case {
    const char* name;
    std::u16string reading;
    std::vector<Piece> segments;
    std::vector<std::u16string> completions;
  };
  // clang-format off
  const Case cases[] = {
      // In the trie's order: the heavier subtree of ㄒㄧㄚ before ㄒㄧㄤ.
      {"two phrases go on with ㄍ", u"ㄒㄍ", {{u"ㄒ", 0}, {u"ㄍ", 0}}, {u"下個", u"香港"}},
      {"one goes on with ㄨ", u"ㄒㄨ", {{u"ㄒ", 0}, {u"ㄨ", 0}}, {u"下午"}},
      {"one goes on with ㄢ", u"ㄒㄢ", {{u"ㄒ", 0}, {u"ㄢ"}}, {u"西安"}},
      {"none goes on with ㄇ", u"ㄒㄇ", {{u"ㄒ", 0}, {u"ㄇ", 0}}, {}},
      {"the second syllable typed further", u"ㄒㄍㄤ", {{u"ㄒ", 0}, {u"ㄍㄤ", 0}}, {u"香港"}},
  };
  // clang-format on
  // Each reading is converted twice in turn: the second time from what the first one kept.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      auto record = typedRecord(c.reading, c.segments);
      const Build b = build(set.converter, record.get());
      EXPECT_EQ(b.result, c.completions.empty() ? kResultNotFound : kResultSuccess) << c.name;
      EXPECT_TRUE(b.exact.empty()) << c.name;
      EXPECT_EQ(phrasesOf(b.completions), c.completions) << c.name << ", round " << round;
    }
  }
}

TEST(ChineseCandidates, AUserDictionaryHitAloneGivesCandidatesAndPhraseFlag) {
  auto set = zhuyinSet();
  UserReadings user;
  // ㄅㄚ is no key of the set; the user has 八 under it.
  user.add(u"ㄅㄚ", {u'八'}, {2}, kInputTypeZhuyin, 69);
  set->converter.setDictionaryManager(user.manager());
  auto record = typedRecord(u"ㄅㄚ", {{u"ㄅㄚ"}});
  const Build b = build(set->converter, record.get());
  EXPECT_EQ(b.result, kResultSuccess);
  EXPECT_EQ(b.phraseFlag, 1);
  EXPECT_EQ(userCandidates(b.exact) + userCandidates(b.completions), 1u);
  auto unknown = typedRecord(u"ㄆㄚ", {{u"ㄆㄚ"}});
  const Build none = build(set->converter, unknown.get());
  EXPECT_EQ(none.result, kResultNotFound);
  EXPECT_EQ(none.phraseFlag, 0);
}

TEST(ChineseCandidates, BadInputIsRefusedAndKeepReadingKeepsTheReading) {
  auto set = pinyinSet();
  auto empty = typedRecord(u"", {});
  EXPECT_EQ(build(set->converter, empty.get()).result, kResultBadArgument);
  EXPECT_EQ(build(set->converter, nullptr).result, kResultBadArgument);
  ChineseConverter unloaded;
  auto record = typedRecord(u"xian", {{u"xian"}});
  EXPECT_EQ(build(unloaded, record.get()).result, kResultNotInitialised);
  const Build b = build(set->converter, record.get(), 0, 0, 1);
  ASSERT_EQ(b.result, kResultSuccess);
  EXPECT_EQ(std::u16string(set->converter.keptReading()), u"xian");
  EXPECT_EQ(std::u16string(b.exact[0].text), u"xian");
}

TEST(ChineseCandidates, SegmentsAgainstAKeyNeverReadPastIt) {
  auto set = zhuyinSet();
  SegmentArray segments;
  setSegments(&segments, {{u"ㄓㄨㄥ"}, {u"ㄍㄨㄛ", 0}});
  const std::u16string key = u"ㄓㄨㄥㄍㄨㄛˊ";
  struct Case {
    const char* name;
    std::vector<uint8_t> syllables;
    size_t keyLength;
    bool fits;
  };
  const Case cases[] = {
      {"the key's own syllables", {3, 4}, 7, true},
      {"a syllable that runs past the key", {3, 9}, 7, false},
      {"a key cut before its last syllable", {3, 4}, 5, false},
      {"a first syllable shorter than its segment", {2, 5}, 7, false},
      {"too few syllables", {3}, 7, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(set->converter.segmentsMatchKey(u"ㄓㄨㄥㄍㄨㄛ", 6, key.c_str(), c.keyLength,
                                              c.syllables.data(), c.syllables.size(), &segments, 0),
              c.fits)
        << c.name;
  }
  // A syllable followed by a separator (a first-tone space) is in the first tone: ㄓㄨㄥ' reads
  // ㄓㄨㄥ, not ㄓㄨㄥˋ nor a longer syllable.
  const std::u16string fourth = u"ㄓㄨㄥˋㄍㄨㄛˊ";
  const uint8_t marked[] = {4, 4};
  const uint8_t plain[] = {3, 4};
  EXPECT_TRUE(set->converter.segmentsMatchKey(u"ㄓㄨㄥ'ㄍㄨㄛ", 7, key.c_str(), key.size(), plain,
                                              2, &segments, 0));
  EXPECT_FALSE(set->converter.segmentsMatchKey(u"ㄓㄨㄥ'ㄍㄨㄛ", 7, fourth.c_str(), fourth.size(),
                                               marked, 2, &segments, 0));
  EXPECT_TRUE(set->converter.segmentsMatchKey(u"ㄓㄨㄥㄍㄨㄛ", 6, fourth.c_str(), fourth.size(),
                                              marked, 2, &segments, 0));
  // A whole Zhuyin syllable may leave its tone mark out, and "?" stands for any unit.
  EXPECT_TRUE(set->converter.segmentMatchesSyllable(u"ㄍㄨㄛ", 3, u"ㄍㄨㄛˊ", 4, 4, true));
  EXPECT_FALSE(set->converter.segmentMatchesSyllable(u"ㄍㄨ", 2, u"ㄍㄨㄛˊ", 4, 4, true));
  EXPECT_TRUE(set->converter.segmentMatchesSyllable(u"ㄍ?ㄛ", 3, u"ㄍㄨㄛˊ", 4, 4, true));
  EXPECT_FALSE(set->converter.segmentMatchesSyllable(u"", 0, u"ㄍ", 1, 1, false));
  EXPECT_TRUE(containsUnit(u"ab'c", 4, u'\''));
  EXPECT_FALSE(containsUnit(u"ab'c", 2, u'\''));
}

}  // namespace
