// Stroke input with "?": the leading-wildcard road over the stroke index, the inner-wildcard road
// over the key tries, their stop rules and failures, and the pattern helpers.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "ChineseFixtures.h"

namespace {

using namespace cjktest;

// Stroke rows whose keys are kept alive for the writer.
class StrokeRows {
 public:
  // Without explicit lengths the whole key counts as one syllable: 一丨 gets {2}. A phrase needs its
  // own split, such as {3, 2} for the five strokes of 土人.
  void add(const std::u16string& strokes, const std::u16string& phrase,
           std::vector<uint8_t> syllables = {}) {
    keys_.push_back(utf8(strokes));
    if (syllables.empty()) syllables = {static_cast<uint8_t>(strokes.size())};
    rows_.push_back({keys_.back().c_str(), syllables, phrase, 10});
  }
  const std::vector<Row>& rows() const { return rows_; }

 private:
  // Handles one-byte and three-byte forms only, which is enough for the strokes used here: 一 is
  // U+4E00 and becomes E4 B8 80. A unit from 0x80 to 0x7FF or a surrogate would need another
  // branch.
  static std::string utf8(const std::u16string& text) {
    std::string out;
    for (const char16_t c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  }
  // push_back on a deque leaves the existing strings in place, so the c_str() pointers in rows_
  // stay valid. A vector could move short strings and leave earlier rows dangling. A copied
  // StrokeRows would still point into the keys of its source.
  std::deque<std::string> keys_;
  std::vector<Row> rows_;
};

// The keys must stay alive while the set is built. A temporary passed as the argument does, since
// it lasts until the end of the full expression.
std::unique_ptr<LoadedSet> strokeSet(const StrokeRows& rows) {
  return std::make_unique<LoadedSet>("chitw_BH", kLanguageTraditionalChinese, kInputTypeStroke,
                                     rows.rows());
}

StrokeRows smallStrokes() {
  StrokeRows rows;
  rows.add(u"一", u"一");
  rows.add(u"乛", u"乙");
  rows.add(u"一丨", u"十");
  rows.add(u"丿丨", u"仆");
  rows.add(u"丿丶", u"人");
  rows.add(u"一丨一", u"土");
  rows.add(u"一丨丿", u"才");
  rows.add(u"一丶丿", u"义");
  rows.add(u"一丨一丿丶", u"土人", {3, 2});
  return rows;
}

// phraseFlag and found start at 9, a value the tests expect only where the converter leaves the
// flag alone.
struct Built {
  EngineResult result = -1;
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t phraseFlag = 9;
  int32_t found = 9;
};

// Passes the reading as one unsplit segment. The segmented, extra and more flags are given
// somewhere to land but are not reported.
Built wildcards(ChineseConverter& converter, const std::u16string& reading, uint8_t keepReading) {
  Built b;
  uint8_t segmented = 0, extra = 0;
  int32_t more = 0;
  SegmentArray segments;
  setSegments(&segments, {{reading}});
  ChinesePassArgs pass;
  pass.reading = reading.c_str();
  pass.length = reading.size();
  pass.exact = &b.exact;
  pass.completions = &b.completions;
  pass.phraseFlag = &b.phraseFlag;
  pass.segmentedFlag = &segmented;
  pass.extraFlag = &extra;
  pass.moreFlag = &more;
  pass.segments = &segments;
  pass.keepReading = keepReading;
  pass.dictionaryId = 69;
  b.result =
      converter.buildStrokeWildcardCandidates(reading.c_str(), reading.size(), pass, &b.found);
  return b;
}

// Takes order out of the comparison but keeps duplicates, so a phrase offered twice still fails.
std::vector<std::u16string> sorted(std::vector<std::u16string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ChineseStrokeWildcards, ReadingsWithWildcards) {
  struct Case {
    const char* name;
    std::u16string reading;
    uint8_t keepReading;
    EngineResult result;
    std::vector<std::u16string> exact;
    std::vector<std::u16string> completions;
    uint8_t phraseFlag;
  };
  // For ?丨 the keys 一丨 and 丿丨 fit exactly and give 十 and 仆; 一丨一 and 一丨丿 are one stroke longer and
  // give the completions 土 and 才. The five-stroke phrase 土人 also begins with 一丨 but is not
  // expected.
  const Case cases[] = {
      {"one wildcard: the one-stroke characters", u"?", 0, kResultSuccess, {u"一", u"乙"}, {}, 0},
      {"one wildcard kept: two and three strokes too",
       u"?",
       1,
       kResultSuccess,
       {u"一", u"乙"},
       {u"人", u"仆", u"十", u"义", u"土", u"才"},
       0},
      {"wildcard then 丨: the second stroke is known",
       u"?丨",
       0,
       kResultSuccess,
       {u"仆", u"十"},
       {u"土", u"才"},
       0},
      // Only phrase completions touch the phrase flag on this road.
      {"一 ? 丿: the third stroke is known", u"一?丿", 0, kResultSuccess, {u"义", u"才"}, {}, 9},
      {"an inner wildcard that fits no key", u"乛?", 0, kResultNotFound, {}, {}, 0},
      {"no wildcard: nothing to do", u"一丨", 0, kResultSuccess, {}, {}, 9},
  };
  for (const Case& c : cases) {
    auto set = strokeSet(smallStrokes());
    const Built b = wildcards(set->converter, c.reading, c.keepReading);
    EXPECT_EQ(b.result, c.result) << c.name;
    EXPECT_EQ(sorted(phrasesOf(b.exact)), sorted(c.exact)) << c.name;
    EXPECT_EQ(sorted(phrasesOf(b.completions)), sorted(c.completions)) << c.name;
    EXPECT_EQ(b.phraseFlag, c.phraseFlag) << c.name;
    // The reading without a wildcard is left out because found is not checked when there is
    // nothing to do.
    if (c.reading != u"一丨") {
      EXPECT_EQ(b.found, b.exact.empty() && b.completions.empty() ? 0 : 1) << c.name;
    }
    for (const WordCandidate& w : b.exact) {
      EXPECT_EQ(w.dictionaryId, 69) << c.name;
      // Candidates carry no reading text, even in the case that sets keepReading.
      EXPECT_EQ(w.text[0], 0) << c.name;
    }
  }
}

TEST(ChineseStrokeWildcards, APhraseCompletionSetsThePhraseFlag) {
  StrokeRows rows;
  rows.add(u"一丨一丿丶", u"土人", {3, 2});
  auto set = strokeSet(rows);
  // The wildcard stands for the third stroke of 一丨一丿丶, and the fifth stroke is still untyped, so
  // the two-character phrase is a completion.
  const Built b = wildcards(set->converter, u"一丨?丿", 0);
  EXPECT_EQ(b.result, kResultSuccess);
  EXPECT_EQ(phrasesOf(b.completions), std::vector<std::u16string>{u"土人"});
  EXPECT_EQ(b.phraseFlag, 1);
}

TEST(ChineseStrokeWildcards, TheLeadingRoadStopsPast255Candidates) {
  StrokeRows rows;
  // These 200 fit ?丨 exactly and stay under the limit, so three-stroke keys are still examined.
  // The next 100 bring the total to 300, and 王 with its four strokes would be completion 101. The
  // batch that crosses the limit is kept whole.
  for (char16_t i = 0; i < 200; ++i) rows.add(u"一丨", std::u16string(1, 0x5000 + i));
  for (char16_t i = 0; i < 100; ++i) rows.add(u"丿丨一", std::u16string(1, 0x6000 + i));
  rows.add(u"一丨一一", u"王");
  auto set = strokeSet(rows);
  const Built b = wildcards(set->converter, u"?丨", 0);
  EXPECT_EQ(b.result, kResultSuccess);
  EXPECT_EQ(b.exact.count(), 200u);
  // 300 candidates after three strokes: four strokes are not examined.
  EXPECT_EQ(b.completions.count(), 100u);
}

TEST(ChineseStrokeWildcards, Failures) {
  auto strokes = strokeSet(smallStrokes());
  EXPECT_EQ(wildcards(strokes->converter, u"", 0).result, kResultNotServed);
  // Stroke data only comes with stroke input: elsewhere the index is absent.
  auto pinyin = pinyinSet();
  EXPECT_EQ(wildcards(pinyin->converter, u"?", 0).result, kResultMissingObject);
}

TEST(ChineseStrokeWildcards, PatternHelpers) {
  const std::u16string pattern = u"一?丿";
  uint64_t mismatch = 99;
  // The key may be longer than the pattern: comparison starts at unit 1, where ? takes 丨 and 丿
  // meets 丿, and the fourth stroke is ignored.
  EXPECT_TRUE(ChineseConverter::matchesWildcardPattern(pattern.c_str(), 3, u"一丨丿丶", 4, u'?', 1,
                                                       &mismatch));
  EXPECT_FALSE(ChineseConverter::matchesWildcardPattern(pattern.c_str(), 3, u"一丨一", 3, u'?', 1,
                                                        &mismatch));
  // The strokes differ at index 2 of the key, yet 1 is reported, so the value must not be read as
  // an index from the key's start.
  EXPECT_EQ(mismatch, 1u);
  EXPECT_FALSE(
      ChineseConverter::matchesWildcardPattern(pattern.c_str(), 3, u"一丨", 2, u'?', 1, nullptr));
  // A start equal to the pattern length leaves nothing to compare and counts as no match, although
  // the texts agree.
  EXPECT_FALSE(
      ChineseConverter::matchesWildcardPattern(pattern.c_str(), 3, u"一丨丿", 3, u'?', 3, nullptr));
  EXPECT_TRUE(ChineseConverter::matchesWildcardPattern(u"一?", 2, u"一丨", 2, u'?', 1, nullptr));
  EXPECT_TRUE(ChineseConverter::matchesPatternFrom(u"??丿", u"一丨丿", 0, 3, u'?'));
  EXPECT_FALSE(ChineseConverter::matchesPatternFrom(nullptr, u"一", 0, 1, u'?'));

  char16_t out[kPhraseTextCapacity + 1];
  EXPECT_EQ(ChineseConverter::copyUntil(u"一丨?丿", 4, u'?', out), 2u);
  EXPECT_EQ(std::u16string(out), u"一丨");
  // No ? lies within the first two units, so the result is 2, but the buffer holds all four.
  // Callers must not take the buffer as cut to the returned length.
  EXPECT_EQ(ChineseConverter::copyUntil(u"一丨?丿", 2, u'?', out), 2u);
  EXPECT_EQ(std::u16string(out), u"一丨?丿");
  EXPECT_EQ(ChineseConverter::copyUntil(nullptr, 2, u'?', out), 0u);

  uint64_t position = 0;
  uint8_t found = 9;
  EXPECT_EQ(ChineseConverter::findLastOtherUnit(u"?丨??", 4, &position, u'?', &found),
            kResultSuccess);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(position, 1u);
  // A pattern of wildcards alone is still a success; only found tells that position has no
  // meaning.
  EXPECT_EQ(ChineseConverter::findLastOtherUnit(u"??", 2, &position, u'?', &found), kResultSuccess);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(ChineseConverter::findLastOtherUnit(nullptr, 2, &position, u'?', &found),
            kResultMissingObject);
}

}  // namespace
