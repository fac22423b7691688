// Whole-sentence conversion over small Pinyin and Zhuyin sets: which sentence candidates convert
// and through which pass, the flags they leave, the segments a syllable string makes, and the
// fuzzy road that converts every candidate.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ChineseFixtures.h"

namespace chinesesentencecandidatestest {
namespace {

using namespace cjktest;

// Runs small Pinyin and Zhuyin sets through the converter's sentence calls and checks which
// phrases come back and how the flags are left. Each Proposal is a plain value that Proposals
// copies into a heap SentenceCandidate. convert() then ties that list, a record of the typed text
// and a fresh set of outputs into SentenceConversionArgs and returns the outputs as a Converted.
// The segment tests go round convert() and call sentenceSegments and copySegmentArray directly.
struct Proposal {
  std::u16string text;
  std::basic_string<uint8_t> syllables;
  uint32_t kind = 1;
  uint32_t acceptFlag = 0;
  uint32_t candidateFlag = 0;
  uint32_t wholeFlag = 1;
};

// Owns the sentence candidates it lends to the converter.
struct Proposals {
  // The list takes bare pointers, so this object has to outlive the converter call that reads
  // them; convert() keeps it as a local for that reason.
  explicit Proposals(const std::vector<Proposal>& proposals) {
    for (const Proposal& p : proposals) {
      auto* s = new SentenceCandidate();
      EXPECT_TRUE(s->text.assign(p.text.data(), p.text.size()));
      // Only the given lengths are written: {2, 2} fills entries 0 and 1, and later entries stay
      // as SentenceCandidate() left them.
      std::copy(p.syllables.begin(), p.syllables.end(), s->syllableLengths);
      s->kind = p.kind;
      s->acceptFlag = p.acceptFlag;
      s->candidateFlag = p.candidateFlag;
      s->wholeFlag = p.wholeFlag;
      list.push_back(s);
    }
  }
  ~Proposals() {
    for (SentenceCandidate* s : list) delete s;
  }
  SentenceCandidateList list;
};

// The starting values make a write visible. The segmented and extra flags start at 7, so a 0
// afterwards was put there by the converter, while fullReading starts at 1 because a conversion of
// the whole reading clears it to 0.
struct Converted {
  EngineResult result = -1;
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t phraseFlag = 0;
  uint8_t segmentedFlag = 7;
  uint8_t extraFlag = 7;
  uint8_t fullReading = 1;
};

// The typed text and the proposals are separate inputs, so a proposal may cover only part of what
// was typed. Outputs are new on each call, and nothing found by one call can satisfy the checks of
// the next.
Converted convert(ChineseConverter& converter, const std::vector<Proposal>& proposals,
                  const std::u16string& typed, uint8_t exactReading = 0, bool fuzzy = false) {
  Proposals owned(proposals);
  auto record = typedRecord(typed, {{typed}});
  Converted c;
  SentenceConversionArgs args;
  args.sentences = &owned.list;
  args.completions = &c.completions;
  args.exact = &c.exact;
  args.dictionaryId = 68;
  args.phraseFlag = &c.phraseFlag;
  args.segmentedFlag = &c.segmentedFlag;
  args.exactReading = exactReading;
  args.extraFlag = &c.extraFlag;
  args.record = record.get();
  args.fullReadingFlag = &c.fullReading;
  // Both roads take the same arguments, so a difference in results comes from the road or the
  // converter's fuzzy mask.
  c.result = fuzzy ? converter.buildFuzzySentenceCandidates(args)
                   : converter.buildSentenceCandidates(args);
  return c;
}

// Looks for a whole phrase and ignores its rank, so the tests do not depend on candidate order.
bool holds(const WordCandidateList& list, const std::u16string& phrase) {
  const std::vector<std::u16string> phrases = phrasesOf(list);
  return std::find(phrases.begin(), phrases.end(), phrase) != phrases.end();
}

std::unique_ptr<LoadedSet> pinyinSentenceSet() {
  return std::make_unique<LoadedSet>("chicn_PY", kLanguageSimplifiedChinese,
                                     kInputTypePinyinSentence, pinyinConversionRows());
}

TEST(ChineseSentenceCandidates, WhichCandidatesConvertAndThroughWhichPass) {
  auto set = pinyinSentenceSet();
  const struct {
    const char* shows;
    // The braces fill Proposal in field order: in {u"xian", {4}, 1, 0, 1} the last 1 is
    // candidateFlag, and a sixth value would be wholeFlag. Fields left out keep their defaults,
    // which is 1 for wholeFlag.
    Proposal proposal;
    uint8_t exactReading;
    EngineResult result;
    std::vector<std::u16string> present;
    // The same letters serve both ways: "xian" with {4} is one key and gives 先, while {2, 2} cuts
    // it into "xi" and "an" and gives 西安. Listing the other phrase here shows that the wrong pass
    // did not run.
    std::vector<std::u16string> absent;
    uint8_t segmentedFlag;
  } cases[] = {
      // clang-format off
      {"kind 1 converts as one key", {u"xian", {4}, 1}, 0, kResultSuccess, {u"先"}, {}, 0},
      {"kind 2 converts as one key and takes completions", {u"xi", {2}, 2}, 0, kResultSuccess,
       {u"西"}, {}, 0},
      {"kind 4 converts only by segments", {u"xian", {2, 2}, 4}, 0, kResultSuccess, {u"西安"},
       {u"先"}, 1},
      {"kind 4 with a separator sets the segmented flag", {u"xi'an", {2, 2}, 4}, 0,
       kResultSuccess, {u"西安"}, {}, 1},
      {"a trailing separator stays out of the segments", {u"xi'an'", {2, 2}, 4}, 0,
       kResultSuccess, {u"西安"}, {}, 1},
      {"kind 4 with the exact-reading byte gets no segmented pass", {u"xian", {2, 2}, 4}, 1,
       kResultNotFound, {}, {u"西安"}, 0},
      {"an accepted candidate is passed over", {u"xian", {4}, 1, 1}, 0, kResultNotFound, {},
       {u"先"}, 0},
      {"kind 5 is passed over", {u"xian", {4}, 5}, 0, kResultNotFound, {}, {u"先"}, 0},
      {"a first phrase also taken whole is passed over", {u"xian", {4}, 1, 0, 0, 0}, 0,
       kResultNotFound, {}, {u"先"}, 0},
      {"a candidate flag leaves only the user dictionary", {u"xian", {4}, 1, 0, 1}, 0,
       kResultNotFound, {}, {u"先"}, 0},
      {"syllable lengths that run past the reading skip the candidate", {u"xian", {4, 4}, 4}, 0,
       kResultNotFound, {}, {u"先", u"西安"}, 0},
      // clang-format on
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    // The proposal's own text is also the typed text, so every row covers the whole reading.
    const Converted r = convert(set->converter, {c.proposal}, c.proposal.text, c.exactReading);
    EXPECT_EQ(r.result, c.result);
    // A phrase may arrive in either vector, but an absent one must be missing from both.
    for (const std::u16string& p : c.present)
      EXPECT_TRUE(holds(r.exact, p) || holds(r.completions, p));
    for (const std::u16string& p : c.absent) {
      EXPECT_FALSE(holds(r.exact, p));
      EXPECT_FALSE(holds(r.completions, p));
    }
    EXPECT_EQ(r.segmentedFlag, c.segmentedFlag);
    // A call that finds nothing must still reset extraFlag from 7 to 0 and leave fullReading at 1.
    if (c.result == kResultNotFound) {
      EXPECT_EQ(r.phraseFlag, 0);
      EXPECT_EQ(r.extraFlag, 0);
      EXPECT_EQ(r.fullReading, 1) << "nothing converted the whole reading";
    }
  }
}

TEST(ChineseSentenceCandidates, EveryCandidateAddsToTheSameVectors) {
  auto set = pinyinSentenceSet();
  // Two candidates share the letters but not the lengths. Converting the second must not clear
  // what the first one added.
  const Converted r = convert(set->converter, {{u"xian", {4}, 1}, {u"xian", {2, 2}, 4}}, u"xian");
  ASSERT_EQ(r.result, kResultSuccess);
  EXPECT_TRUE(holds(r.exact, u"先")) << "from the whole reading";
  EXPECT_TRUE(holds(r.completions, u"西安")) << "from the segments";
}

TEST(ChineseSentenceCandidates, OnlyAReadingAsLongAsTheTypedOneClearsTheFullReadingFlag) {
  auto set = pinyinSentenceSet();
  EXPECT_EQ(convert(set->converter, {{u"xian", {4}, 1}}, u"xian").fullReading, 0);
  // The candidate covers four of the seven typed letters. It still converts, so success alone does
  // not mean that the whole reading was used.
  const Converted shorter = convert(set->converter, {{u"xian", {4}, 1}}, u"xiangan");
  EXPECT_EQ(shorter.result, kResultSuccess);
  EXPECT_EQ(shorter.fullReading, 1);
}

TEST(ChineseSentenceCandidates, ANullEntryOrMissingVectorAnswers18) {
  auto set = pinyinSentenceSet();
  SentenceCandidateList list{nullptr};
  auto record = typedRecord(u"xian", {{u"xian"}});
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t flags[3] = {};
  SentenceConversionArgs args;
  args.sentences = &list;
  args.completions = &completions;
  args.exact = &exact;
  args.phraseFlag = &flags[0];
  args.segmentedFlag = &flags[1];
  args.extraFlag = &flags[2];
  args.record = record.get();
  EXPECT_EQ(set->converter.buildSentenceCandidates(args), kResultMissingObject);
  EXPECT_EQ(set->converter.buildFuzzySentenceCandidates(args), kResultMissingObject);
  args.exact = nullptr;
  // Removing the null entry leaves the missing exact vector as the only missing object, so this
  // call tests that check by itself.
  list.clear();
  EXPECT_EQ(set->converter.buildSentenceCandidates(args), kResultMissingObject);
}

TEST(ChineseSentenceCandidates, SegmentsOfASyllableStringByInputType) {
  auto pinyin = pinyinSentenceSet();
  auto zhuyin = zhuyinSet(kInputTypeZhuyinSentence);
  const struct {
    const char* shows;
    ChineseConverter* converter;
    std::u16string reading;
    std::basic_string<uint8_t> syllables;
    // The expected return value. Lengths {3, 2} add up to 5 against the four letters of "xian", so
    // the call answers false and its output is not examined.
    bool fits;
    std::vector<Piece> segments;
  } cases[] = {
      {"Pinyin: three units and more are complete",
       &pinyin->converter,
       u"xian",
       {4},
       true,
       {{u"xian", 1}}},
      {"Pinyin: two units are complete unless an unfinished initial",
       &pinyin->converter,
       u"zhan",
       {2, 2},
       true,
       {{u"zh", 0}, {u"an", 1}}},
      {"Pinyin: one unit is not complete",
       &pinyin->converter,
       u"xa",
       {1, 1},
       true,
       {{u"x", 0}, {u"a", 0}}},
      {"one separator is skipped after a segment, a trailing one left out",
       &pinyin->converter,
       u"xi'an'",
       {2, 2},
       true,
       {{u"xi", 1}, {u"an", 1}}},
      {"Zhuyin: longer than one unit is complete",
       &zhuyin->converter,
       u"ㄓㄨㄥㄇ",
       {3, 1},
       true,
       {{u"ㄓㄨㄥ", 1}, {u"ㄇ", 0}}},
      {"lengths past the reading do not fit", &pinyin->converter, u"xian", {3, 2}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    auto out = std::make_unique<SegmentArray>();
    // No count of lengths is passed; c_str() supplies a zero after the last one.
    ASSERT_EQ(c.converter->sentenceSegments(c.reading.data(), c.reading.size(), c.syllables.c_str(),
                                            out.get()),
              c.fits);
    if (!c.fits) continue;
    ASSERT_EQ(out->segmentCount, c.segments.size());
    EXPECT_EQ(out->secondCount, c.segments.size());
    for (size_t j = 0; j < c.segments.size(); ++j) {
      const WideString& text = out->segment[j].text;
      EXPECT_EQ(std::u16string(text.data(), text.length()), c.segments[j].text);
      EXPECT_EQ(out->segment[j].flag, c.segments[j].complete);
      // index holds each segment's length, not its offset: "xi'an'" gives 2 and 2.
      EXPECT_EQ(out->index[j], c.segments[j].text.size());
    }
    // The array's text keeps the full reading, including the separators that the segments leave
    // out.
    EXPECT_EQ(std::u16string(out->text), c.reading);
  }
}

TEST(ChineseSentenceCandidates, CopyingASegmentArrayTakesEveryField) {
  auto from = std::make_unique<SegmentArray>();
  setSegments(from.get(), {{u"xi", 1}, {u"a", 0}});
  from->segment[1].value = 9;
  // Differs from the two segments on purpose, so a copy that recomputed this count from
  // segmentCount would fail.
  from->secondCount = 5;
  from->flag = 3;
  // Copies three units and no terminator; the later comparison of to->text needs a zero after
  // them.
  std::copy_n(u"xia", 3, from->text);
  auto to = std::make_unique<SegmentArray>();
  // Three old segments against two new ones leave segment[2] stale unless the copy clears it.
  setSegments(to.get(), {{u"old"}, {u"old"}, {u"old"}});
  ASSERT_TRUE(copySegmentArray(*from, to.get()));
  EXPECT_EQ(to->segmentCount, 2u);
  EXPECT_EQ(to->secondCount, 5u);
  EXPECT_EQ(to->flag, 3);
  EXPECT_EQ(std::u16string(to->text), u"xia");
  EXPECT_EQ(std::u16string(to->segment[1].text.data(), 1), u"a");
  EXPECT_EQ(to->segment[1].value, 9u);
  EXPECT_EQ(to->index[0], 2u);
  EXPECT_EQ(to->segment[2].text.length(), 0u) << "segments beyond the count are emptied";
}

TEST(ChineseSentenceCandidates, TheFuzzyRoadConvertsEveryCandidateEvenAfterAFailure) {
  auto set = pinyinSentenceSet();
  set->converter.setFuzzyMask(1);
  auto record = typedRecord(u"xian", {{u"xian"}});
  EXPECT_TRUE(set->converter.usesFuzzySentences(*record));
  // The first candidate is the one that fails, so success proves that the loop went on to the
  // second. That one has kind 5, which the ordinary road passes over.
  const Converted r =
      convert(set->converter, {{u"qqqq", {4}, 1}, {u"xian", {4}, 5}}, u"xian", 0, true);
  ASSERT_EQ(r.result, kResultSuccess) << "kind 5 candidates convert here too";
  EXPECT_FALSE(r.exact.empty() && r.completions.empty());
  EXPECT_EQ(r.fullReading, 0);

  set->converter.setFuzzyMask(0);
  EXPECT_FALSE(set->converter.usesFuzzySentences(*record));
}

}  // namespace
}  // namespace chinesesentencecandidatestest
