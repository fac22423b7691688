// Fuzzy Pinyin: the swap table, the expansion of a reading into its variants with both bounds,
// and the fuzzy road of candidate building over a small Pinyin set.
#include "engine/cjk/ChineseFuzzyPinyin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ChineseFixtures.h"
#include "engine/core/ConvertedWindows.h"

namespace chinesefuzzypinyintest {
namespace {

using namespace cjktest;

using Variants = std::vector<std::pair<std::u16string, uint64_t>>;

// Time enough for any expansion: the count bound alone decides.
constexpr uint64_t kUntimed = 60ull * 1000 * 1000;

// Asks for the swaps that start exactly at the position. Each pair holds the replacement and the
// number of typed units it takes the place of: for jiang at 1, {iang to ian} is written {ian, 4},
// which yields jian. The count starts at 9, so a call that returns false without writing it fails
// the check below.
Variants swapsAt(const std::u16string& text, uint64_t position, uint32_t mask) {
  FuzzyVariant variants[2];
  uint64_t count = 9;
  const bool any = fuzzySyllableVariants(text.c_str(), position, variants, &count, mask);
  EXPECT_EQ(any, count != 0) << std::string(text.begin(), text.end());
  Variants out;
  for (uint64_t i = 0; i < count; ++i)
    out.emplace_back(variants[i].replacement, variants[i].consumed);
  return out;
}

// Runs an expansion that has to finish within both bounds and returns only the texts of its
// variants. The copy writes no terminator, so the end of the text rests on the zeros a new
// FuzzyReading starts with. The position must end at the text's length, which shows that the whole
// reading was walked.
std::set<std::u16string> expansionOf(const std::u16string& text, uint32_t mask) {
  FuzzyReading reading;
  text.copy(reading.text, text.size());
  ReadingVariantSet set;
  EXPECT_TRUE(expandFuzzyReadings(&reading, &set, mask, kUntimed));
  EXPECT_EQ(reading.position, text.size());
  std::set<std::u16string> out;
  for (const auto& entry : set) out.insert(entry.first);
  return out;
}

// A swap depends on the position as well as on the letters. At 0 the sh of shi is taken as one
// unit pair and becomes s, while at 1 the h alone becomes f under its own bit. A final is taken
// from its first vowel, so the ang of jiang is left to the swap that starts at i. Where two bits
// apply to one letter, as for l, r comes before n, and the comparison holds that order.
TEST(ChineseFuzzyPinyin, SwapTable) {
  struct Case {
    const char16_t* text;
    uint64_t position;
    uint32_t mask;
    Variants expected;
  };
  const Case cases[] = {
      {u"si", 0, kFuzzyS, {{u"sh", 1}}},
      {u"shi", 0, kFuzzyS, {{u"s", 2}}},
      {u"s", 0, kFuzzyS, {{u"sh", 1}}},
      {u"zi", 0, kFuzzyZ, {{u"zh", 1}}},
      {u"zhi", 0, kFuzzyZ, {{u"z", 2}}},
      {u"ci", 0, kFuzzyC, {{u"ch", 1}}},
      {u"chi", 0, kFuzzyC, {{u"c", 2}}},
      {u"fa", 0, kFuzzyFH, {{u"h", 1}}},
      {u"ha", 0, kFuzzyFH, {{u"f", 1}}},
      {u"shi", 1, kFuzzyFH, {{u"f", 1}}},
      {u"ri", 0, kFuzzyLR, {{u"l", 1}}},
      {u"lu", 0, kFuzzyLR, {{u"r", 1}}},
      {u"lu", 0, kFuzzyLN, {{u"n", 1}}},
      {u"lu", 0, kFuzzyLR | kFuzzyLN, {{u"r", 1}, {u"n", 1}}},
      {u"nu", 0, kFuzzyLN, {{u"l", 1}}},
      {u"ge", 0, kFuzzyGK, {{u"k", 1}}},
      {u"ke", 0, kFuzzyGK, {{u"g", 1}}},
      {u"san", 1, kFuzzyAn, {{u"ang", 2}}},
      {u"sang", 1, kFuzzyAn, {{u"an", 3}}},
      {u"yang", 1, kFuzzyAn, {{u"an", 3}}},
      {u"jiang", 2, kFuzzyAn, {}},  // a after i
      {u"guan", 2, kFuzzyAn, {}},   // a after u
      {u"ma", 1, kFuzzyAn, {}},     // no n after it
      {u"men", 1, kFuzzyEn, {{u"eng", 2}}},
      {u"meng", 1, kFuzzyEn, {{u"en", 3}}},
      {u"me", 1, kFuzzyEn, {}},
      {u"lin", 1, kFuzzyIn, {{u"ing", 2}}},
      {u"ling", 1, kFuzzyIn, {{u"in", 3}}},
      {u"lin", 1, kFuzzyIan, {}},
      {u"jian", 1, kFuzzyIan, {{u"iang", 3}}},
      {u"jiang", 1, kFuzzyIan, {{u"ian", 4}}},
      {u"jiang", 1, kFuzzyIn | kFuzzyIan, {{u"ian", 4}}},
      {u"huan", 1, kFuzzyUan, {{u"uang", 3}}},
      {u"huang", 1, kFuzzyUan, {{u"uan", 4}}},
      {u"si", 0, kFuzzyAll & ~kFuzzyS, {}},
      {u"bo", 0, kFuzzyAll, {}},
      {u"Si", 0, kFuzzyAll, {}},
      {u"'", 0, kFuzzyAll, {}},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(swapsAt(text, c.position, c.mask), c.expected)
        << std::string(text.begin(), text.end()) << " at " << c.position << " mask " << c.mask;
  }
  // The letters that never swap.
  for (const char16_t c : std::u16string(u"bdjmopqtvwxy")) {
    // Only position 0 is asked about, so the ang after the letter, which could swap by itself,
    // does not disturb the check.
    EXPECT_TRUE(swapsAt(std::u16string(1, c) + u"ang", 0, kFuzzyAll).empty()) << char(c);
  }
}

// Swaps at different positions combine: san has s to sh and an to ang, which gives two readings of
// one swap and shang with both. The typed text is not among the variants, so a caller that wants
// it converted must add it.
TEST(ChineseFuzzyPinyin, ExpansionsOfReadings) {
  struct Case {
    const char16_t* text;
    uint32_t mask;
    std::set<std::u16string> expected;
  };
  const Case cases[] = {
      {u"si", kFuzzyS, {u"shi"}},
      {u"shi", kFuzzyS, {u"si"}},
      {u"san", kFuzzyS | kFuzzyAn, {u"shan", u"sang", u"shang"}},
      {u"lu", kFuzzyLR | kFuzzyLN, {u"ru", u"nu"}},
      {u"yang", kFuzzyAn, {u"yan"}},
      {u"jiang", kFuzzyAn, {}},
      {u"jiang", kFuzzyIan, {u"jian"}},
      {u"xian", kFuzzyGK, {}},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text;
    EXPECT_EQ(expansionOf(text, c.mask), c.expected) << std::string(text.begin(), text.end());
  }
}

// The longest reading that fits has 255 units. Growing s to sh turns 255 into 256, which is
// dropped whole and not cut short; 254 becomes 255 and stays, and shrinking sh to s always leaves
// room.
TEST(ChineseFuzzyPinyin, AVariantPastTheReadingBufferIsDropped) {
  struct Case {
    const char* name;
    std::u16string text;
    uint64_t expectedCount;
    uint64_t expectedLength;
  };
  const Case cases[] = {
      {"s to sh at 255 units", u"s" + std::u16string(254, u'a'), 0, 0},
      {"s to sh at 254 units", u"s" + std::u16string(253, u'a'), 1, 255},
      {"sh to s at 255 units", u"sh" + std::u16string(253, u'a'), 1, 254},
  };
  for (const Case& c : cases) {
    FuzzyReading reading;
    c.text.copy(reading.text, c.text.size());
    FuzzyReading out[2];
    // Starts at a wrong value, so that the case without variants passes only if the call writes
    // the zero itself.
    uint64_t count = 9;
    EXPECT_EQ(makeFuzzyReadings(reading, out, &count, kFuzzyS), c.expectedCount != 0 ? 1 : 0)
        << c.name;
    ASSERT_EQ(count, c.expectedCount) << c.name;
    if (count != 0) {
      // Reached only when the count matched, because the assertion above ends the test before an
      // entry that was not filled could be read.
      EXPECT_EQ(std::char_traits<char16_t>::length(out[0].text), c.expectedLength) << c.name;
      EXPECT_EQ(out[0].text[kFuzzyReadingUnits], 0) << c.name;
    }
  }
}

// The readings of one swap of the text.
std::vector<std::u16string> singleSwaps(const std::u16string& text, uint32_t mask) {
  // Each position gets a fresh copy of the text, so swaps never add up: makeFuzzyReadings works at
  // reading.position and leaves the rest as typed. Positions where nothing swaps add no reading.
  std::vector<std::u16string> out;
  for (uint64_t p = 0; p < text.size(); ++p) {
    FuzzyReading reading;
    text.copy(reading.text, text.size());
    reading.position = p;
    FuzzyReading made[2];
    uint64_t count = 0;
    makeFuzzyReadings(reading, made, &count, mask);
    for (uint64_t i = 0; i < count; ++i) out.emplace_back(made[i].text);
  }
  return out;
}

// When the count bound ends the expansion, the order of filling decides what is kept. Following
// the first swaps to their end could fill the set with combinations before the last syllable had
// its turn, so the readings with one swap have to go in first.
TEST(ChineseFuzzyPinyin, TheExpansionStopsAtTheReadingBoundKeepingTheNearestReadings) {
  struct Case {
    const char* name;
    std::u16string text;
  };
  const Case cases[] = {
      {"ten syllables with every bit", u"jintianwanshangwomenqukandianying"},
      {"shuang three times", u"shuangshuangshuang"},
      {"the long reading of a keystroke that ran for seconds", u"shuangshualgalgsh\u1068galgsh"},
  };
  for (const Case& c : cases) {
    FuzzyReading reading;
    c.text.copy(reading.text, c.text.size());
    ReadingVariantSet set;
    EXPECT_FALSE(expandFuzzyReadings(&reading, &set, kFuzzyAll, kUntimed)) << c.name;
    EXPECT_EQ(set.size(), kMaxFuzzyReadings) << c.name;
    // The position reaches the end although the set is full, and also when a unit that is no Latin
    // letter stands in the middle.
    EXPECT_EQ(reading.position, c.text.size()) << c.name;
    // Every reading of one swap, the last syllable's too, is kept before any of more swaps.
    for (const std::u16string& near : singleSwaps(c.text, kFuzzyAll)) {
      EXPECT_EQ(set.count(near), 1u) << c.name << ": " << std::string(near.begin(), near.end());
    }
  }
}

// With a time budget of 0 no variant is stored, and the false result tells this apart from a
// reading in which nothing swaps. The position still ends at the text's length, as in a completed
// expansion.
TEST(ChineseFuzzyPinyin, TheExpansionStopsWhenItsTimeIsSpent) {
  const std::u16string text = u"shangnian";
  FuzzyReading reading;
  text.copy(reading.text, text.size());
  ReadingVariantSet set;
  EXPECT_FALSE(expandFuzzyReadings(&reading, &set, kFuzzyAll, 0));
  EXPECT_TRUE(set.empty());
  EXPECT_EQ(reading.position, text.size());
}

TEST(ChineseFuzzyPinyin, OrderedReadingsByKeyIdOrByTextOrder) {
  ReadingVariantSet set;
  // The last value is the key id the reading was found under, and -1 means that none was found. So
  // qq is missing from the list by key id but present in the list by text.
  set[u"qq"] = {0, 0, -1};
  set[u"xian"] = {1, 0, 5};
  set[u"xiang"] = {0, 0, 5};
  set[u"zhong"] = {1, 0, 2};
  // Neither setUp nor loadData is called, so the ordering has to work from the given set alone.
  ChineseConverter converter;
  ReadingList byKey;
  ASSERT_EQ(converter.orderReadingVariants(set, &byKey, 1), kResultSuccess);
  ASSERT_EQ(byKey.size(), 2u);
  EXPECT_EQ(byKey[2].text, u"zhong");
  EXPECT_EQ(byKey[5].text, u"xian");  // the first reading of key id 5 in text order
  ReadingList byText;
  ASSERT_EQ(converter.orderReadingVariants(set, &byText, 0), kResultSuccess);
  std::vector<std::u16string> texts;
  for (const auto& [key, entry] : byText) texts.push_back(entry.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"qq", u"xian", u"xiang", u"zhong"}));
}

// The converter's outputs for one reading.
using Build = ConvertedWindow;

// The segments come from the caller and are not split from the reading here, so the two must
// agree. An apostrophe stands in the reading but in no segment: fan'gan goes with fan and gan. The
// result code is only stored, and checking it is left to the tests.
Build build(ChineseConverter& converter, const std::u16string& reading,
            const std::vector<Piece>& pieces) {
  auto record = typedRecord(reading, pieces);
  Build b;
  b.result =
      converter.buildChineseCandidates(record.get(), &b.completions, &b.exact, &b.phraseFlag, 0,
                                       &b.segmentedFlag, 68, 0, &b.extraFlag, &b.moreFlag, 0);
  return b;
}

// shang is there so that s and sh find the same key, and fanggan is the partner of fangan under
// the an and ang swap. Another key beginning with s could change the case that expects 上 alone.
std::vector<Row> fuzzyRows() {
  std::vector<Row> rows = pinyinConversionRows();
  rows.push_back({"shang", {5}, u"上", 10});
  rows.push_back({"fanggan", {4, 3}, u"放赶", 10});
  return rows;
}

// Exact matches come before completions, and duplicates stay. Tests rely on both: 方 is expected
// twice for fan, and the front of the list is taken as the best answer of the typed reading.
std::vector<std::u16string> allPhrases(const Build& b) {
  std::vector<std::u16string> out = phrasesOf(b.exact);
  for (const std::u16string& p : phrasesOf(b.completions)) out.push_back(p);
  return out;
}

TEST(ChineseFuzzyPinyin, CandidateBuildingTakesTheFuzzyRoad) {
  struct Case {
    const char* name;
    uint32_t mask;
    std::u16string reading;
    std::vector<Piece> pieces;
    std::vector<std::u16string> phrases;
  };
  const Case cases[] = {
      // Nothing swaps: the ordinary passes answer.
      {"no swap applies", kFuzzyGK, u"xian", {{u"xian"}}, {u"先", u"西安"}},
      // s and sh both begin shang only, so both are found under its key id: converted once.
      {"two readings under one key id", kFuzzyS, u"sh", {{u"sh", 0}}, {u"上"}},
      // The typed reading itself is converted beside its variant: fan gives 反 and completes to
      // 方, fang gives 方.
      {"the typed reading stays", kFuzzyAn, u"fan", {{u"fan"}}, {u"反", u"方", u"方"}},
      // With an apostrophe nothing is looked up: every variant is converted in text order
      // (fan'gan before fang'gan).
      {"apostrophe readings in text order",
       kFuzzyAn,
       u"fan'gan",
       {{u"fan"}, {u"gan"}},
       {u"反感", u"放赶"}},
  };
  for (const Case& c : cases) {
    auto set = pinyinSet(fuzzyRows());
    // The mask must be set before building, since it decides whether variants are looked for; the
    // fresh set of each case keeps masks from carrying over.
    set->converter.setFuzzyMask(c.mask);
    const Build b = build(set->converter, c.reading, c.pieces);
    EXPECT_EQ(b.result, kResultSuccess) << c.name;
    EXPECT_EQ(allPhrases(b), c.phrases) << c.name;
    // The variants belong to one build and must be gone when it returns, or the next reading could
    // meet those of this one.
    EXPECT_TRUE(set->converter.readingVariants().empty()) << c.name;
  }
}

// A candidate found through a variant stands for the keys typed, not for the variant's spelling:
// sn is converted as shn (s and sh begin the same phrases, and shn comes first in text order), and
// its candidates cover the two typed units, so that taking one consumes exactly sn.
TEST(ChineseFuzzyPinyin, AVariantsCandidateCoversTheTypedUnits) {
  // These rows give both typed letters something to begin: shi and si for s, nian for n, and lan
  // once n may become l. Thus the second case, with all bits set, has variants at both positions.
  std::vector<Row> rows = fuzzyRows();
  rows.push_back({"shangnian", {5, 4}, u"上年", 5});
  rows.push_back({"shi", {3}, u"是", 100});
  rows.push_back({"si", {2}, u"四", 50});
  rows.push_back({"nian", {4}, u"年", 30});
  rows.push_back({"lan", {3}, u"藍", 30});
  struct Case {
    const char* name;
    uint32_t mask;
    std::u16string reading;
  };
  const Case cases[] = {
      {"s to sh", kFuzzyS, u"sn"},
      {"every bit", kFuzzyAll, u"sn"},
  };
  for (const Case& c : cases) {
    auto set = pinyinSet(rows);
    set->converter.setFuzzyMask(c.mask);
    const Build b = build(set->converter, c.reading, {{u"s", 0}, {u"n", 0}});
    ASSERT_EQ(b.result, kResultSuccess) << c.name;
    ASSERT_FALSE(allPhrases(b).empty()) << c.name;
    for (const WordCandidateList* list : {&b.exact, &b.completions}) {
      for (const WordCandidate& candidate : *list) {
        EXPECT_EQ(candidate.inputLength, c.reading.size()) << c.name;
        EXPECT_EQ(std::u16string(candidate.text), c.reading) << c.name;
        // The segment lengths must add up to the typed keys: 1 + 1 = 2 for sn. Lengths taken over
        // from shn would give 3, and choosing the candidate would consume a key that was never
        // typed.
        uint64_t keys = 0;
        for (uint8_t l : candidate.segmentLengths) keys += l;
        EXPECT_EQ(keys, c.reading.size()) << c.name;
      }
    }
  }
}

// Past the bound on the reading set the typed reading is still converted, and first; a short
// reading still gives the candidates of its variants.
TEST(ChineseFuzzyPinyin, ABoundedExpansionStillConvertsTheTypedReadingFirst) {
  // With all bits set, the three syllables have more variants than the set may hold, so this input
  // runs into the count bound. The added row gives the typed reading an exact phrase, whose place
  // at the front can then be checked.
  std::vector<Row> rows = fuzzyRows();
  rows.push_back({"shuangshuangshuang", {6, 6, 6}, u"雙雙雙", 5});
  auto set = pinyinSet(rows);
  set->converter.setFuzzyMask(kFuzzyAll);
  const Build typed =
      build(set->converter, u"shuangshuangshuang", {{u"shuang"}, {u"shuang"}, {u"shuang"}});
  ASSERT_EQ(typed.result, kResultSuccess);
  ASSERT_FALSE(allPhrases(typed).empty());
  EXPECT_EQ(allPhrases(typed).front(), u"雙雙雙");
  EXPECT_TRUE(set->converter.readingVariants().empty());
  // One swap away from the phrase's reading: its variant finds it.
  const Build near =
      build(set->converter, u"shuangshuangsuang", {{u"shuang"}, {u"shuang"}, {u"suang", 0}});
  ASSERT_EQ(near.result, kResultSuccess);
  const std::vector<std::u16string> phrases = allPhrases(near);
  // Only presence is asked for here, because the typed reading is converted first and its own
  // candidates may stand ahead of the variant's.
  EXPECT_NE(std::find(phrases.begin(), phrases.end(), u"雙雙雙"), phrases.end());
}

// xian has neither g nor k, so this mask yields no variant. The call reports that with a result
// code of its own and leaves both lists empty, which lets the ordinary passes answer, as in the
// case where no swap applies.
TEST(ChineseFuzzyPinyin, NoVariantAnswers118) {
  auto set = pinyinSet(fuzzyRows());
  set->converter.setFuzzyMask(kFuzzyGK);
  auto record = typedRecord(u"xian", {{u"xian"}});
  WordCandidateList exact, completions;
  uint8_t phrase = 0, segmented = 0, extra = 0;
  int32_t more = 0;
  ChinesePassArgs pass;
  pass.reading = u"xian";
  // The length counts the UTF-16 units of the reading, four for xian, and has to be changed
  // together with the text.
  pass.length = 4;
  pass.exact = &exact;
  pass.completions = &completions;
  pass.phraseFlag = &phrase;
  pass.segmentedFlag = &segmented;
  pass.extraFlag = &extra;
  pass.moreFlag = &more;
  // This points into the record, so the record has to outlive the pass.
  pass.segments = &record->segments;
  EXPECT_EQ(set->converter.buildFuzzyPinyinCandidates(pass, record.get(), 0),
            kResultNoFuzzyReading);
  EXPECT_TRUE(exact.empty());
  EXPECT_TRUE(completions.empty());
  // A null record is refused with a different code, so it cannot be mistaken for a reading without
  // variants.
  EXPECT_EQ(set->converter.buildFuzzyPinyinCandidates(pass, nullptr, 0), kResultNotServed);
}

}  // namespace
}  // namespace chinesefuzzypinyintest
