// Sentence conversion in Pinyin sentence input over phrase readings of the test's own: a reading
// prefix and the greedy phrases after it into the out text, the record's segments and the
// sentence list; the confirmed segments of a record through the Chinese converter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ConversionFixtures.h"
#include "EngineAllocation.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreSentenceConverter.h"

namespace conversiontest {
namespace {

// A phrase reading is found when it spans the rest of the input exactly (with singleKeys also
// any one key, as the converter's one-key road finds them); every sentence reading scores 1 as
// whole syllables.
struct PhraseSet : SentenceWordSource {
  // The reading looked up is the slice of the key buffer from prefixLength to keyCount, so the
  // converter chooses a span by moving those two fields on the record. A miss also returns
  // success, and just the number of matches tells it from a hit.
  EngineResult findWords(InputRecord* work, uint64_t maximum, SentenceMatchArray* matches,
                         uint8_t) override {
    // A start at or past the key count is read as 0, which keeps the subtraction below from
    // wrapping. With prefixLength 7 and keyCount 7 the whole input is looked up, and the span
    // noted is (0, 7).
    const uint64_t s = work->prefixLength < work->keyCount ? work->prefixLength : 0;
    const std::u16string rest(work->keyBuffer + s, work->keyCount - s);
    // Noted before the lookup, so spans that hold no phrase are in the list too.
    spans.push_back({s, work->keyCount});
    const bool found = phrases.count(rest) != 0 || (singleKeys && rest.size() == 1);
    if (found && static_cast<uint64_t>(matches->count) < maximum)
      matches->append(rest.data(), rest.size(), 1.0, kNoPhraseKey);
    return kResultSuccess;
  }
  EngineResult scoreReading(const char16_t*, uint64_t, uint8_t, const SegmentArray*, uint8_t,
                            ReadingScore* out) override {
    *out = ReadingScore();
    // With the same score for every reading, no split is preferred because of its sentence score.
    out->score = 1.0;
    out->kind = 1;
    return kResultSuccess;
  }
  // No phrase has a syllable string here, so the lengths the tests expect are those of the pieces
  // themselves, such as {4, 3} for xian and zai.
  const uint8_t* phraseAttributes(const SentencePhraseMatch&) override { return nullptr; }
  std::set<std::u16string> phrases;
  bool singleKeys = false;
  std::vector<std::pair<uint64_t, uint64_t>> spans;  // (start, end) of every lookup
};

// The empty literal stands in for null data, so the string constructor is never given a null
// pointer.
std::u16string textOf(const WideString& text) {
  return std::u16string(text.data() != nullptr ? text.data() : u"", text.length());
}

// Pinyin sentence input with a lattice that is still empty. A test that needs lattice paths has to
// call typeIntoLattice first; with keys alone, convert has just the reading and the phrases of
// words_ to work from.
class SentenceConversionTest : public ConversionCore {
 protected:
  // The base class goes first because it prepares the bridge and the folder used here. A failed
  // ASSERT in SetUp keeps the test body from running, so the tests can rely on the converter and
  // the lattice being there.
  void SetUp() override {
    ConversionCore::SetUp();
    ASSERT_EQ(bridge_.selectConverter(kInputTypePinyinSentence), kResultSuccess);
    ASSERT_EQ(bridge_.setUp(kInputTypePinyinSentence, NarrowString(folder_.path().c_str()),
                            kLanguageSimplifiedChinese),
              kResultSuccess);
    // ConfirmedSegmentsConvertOneFewerEachCall hands no word source to the converter, so the
    // Chinese phrases it expects have to come from the data loaded here and not from words_.
    ASSERT_EQ(bridge_.reloadData(), kResultSuccess);
    core_.setCjkBridge(&bridge_);
    ASSERT_EQ(core_.conversionWorkingState().createSentenceLattice(), kResultSuccess);
  }
  // Makes the record look as if the text had just been typed: key buffer, counts, cursor and
  // composition all agree. The text must fit the key buffer, since the copy has no bound of its
  // own.
  void keys(const std::u16string& typed) {
    // The whole buffer is cleared because the rows of a test share one record; after xianzai, a
    // shorter input would otherwise be followed by old keys.
    std::fill(std::begin(input_->keyBuffer), std::end(input_->keyBuffer), u'\0');
    std::copy(typed.begin(), typed.end(), input_->keyBuffer);
    input_->keyCount = input_->keyCursor = typed.size();
    ASSERT_TRUE(input_->compositionText.assign(typed.data(), typed.size()));
    input_->compositionLength = typed.size();
  }
  // Types the keys one by one into the lattice.
  void typeIntoLattice(const std::u16string& typed) {
    // xi is typed as x and then xi. Each step writes the buffer again from the plain text, so
    // capitals that an extension wrote back do not reach the next one.
    for (size_t n = 1; n <= typed.size(); ++n) {
      keys(typed.substr(0, n));
      ASSERT_EQ(
          CoreSentenceConverter(core_).extendSentenceLattice(input_.get(), &firstPhrases_, words_),
          kResultSuccess);
    }
  }
  EngineResult convert(const std::u16string& reading, uint8_t apply) {
    // The mark shows up in the comparison if a conversion succeeds without writing its out text.
    out_[0] = u'?';
    return CoreSentenceConverter(core_).convertReadingToSentence(input_.get(), reading.c_str(),
                                                                 out_, apply, words_);
  }
  std::vector<std::u16string> segmentTexts() {
    std::vector<std::u16string> texts;
    for (uint64_t j = 0; j < input_->segments.segmentCount; ++j)
      texts.push_back(textOf(input_->segments.segment[j].text));
    return texts;
  }
  // A wrong count is reported without ending the test, and an empty list gives null, so callers
  // check the pointer before they use it.
  const SentenceCandidate* onlySentence() {
    const SentenceCandidateList& list = core_.sentenceList();
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? nullptr : list.front();
  }

  PhraseSet words_;
  std::unique_ptr<InputRecord> input_ = std::make_unique<InputRecord>();
  SentenceCandidateList firstPhrases_;
  char16_t out_[kInputBufferUnits] = {};
};

// Nothing is typed into the lattice, so what follows the reading can come just from the greedy
// split. In the xianzai row, xi is a phrase too, but the longer xian is taken and zai is left. The
// rows share one fixture, so finding a single sentence after each also shows that the sentence of
// the row before was replaced.
TEST_F(SentenceConversionTest, AppliedConversionsOverAnEmptyLattice) {
  const struct {
    const char* shows;
    std::u16string keys;
    std::u16string reading;
    std::set<std::u16string> phrases;
    std::u16string out;
    std::vector<std::u16string> segments;
    std::vector<uint8_t> flags;
    std::u16string sentence;
    std::basic_string<uint8_t> syllables;
    uint32_t kind;
    uint32_t acceptFlag;
  } cases[] = {
      {"an unfinished initial is one partial segment of kind 2",
       u"zh",
       u"zh",
       {},
       u"Zh",
       {u"zh"},
       {0},
       u"zh",
       {2},
       2,
       0},
      {"three keys are one whole segment of kind 1",
       u"zho",
       u"zho",
       {},
       u"Zho",
       {u"zho"},
       {1},
       u"zho",
       {3},
       1,
       0},
      {"one key is one partial segment and never accepted",
       u"x",
       u"x",
       {},
       u"X",
       {u"x"},
       {0},
       u"x",
       {1},
       2,
       0},
      {"the rest splits into the longest spans that hold a phrase",
       u"xianzai",
       u"",
       {u"xi", u"xian", u"an", u"zai"},
       u"XianZai",
       {u"xian", u"zai"},
       {1, 1},
       u"xianzai",
       {4, 3},
       4,
       1},
      {"a separator key is a separator, never a segment, and never upper-cased",
       u"ni'hao",
       u"ni",
       {u"hao"},
       u"Ni'Hao",
       {u"ni", u"hao"},
       {1, 1},
       u"nihao",
       {2, 3},
       4,
       1},
      {"a key where no phrase starts becomes a segment of its own",
       u"qxi",
       u"",
       {u"xi"},
       u"QXi",
       {u"q", u"xi"},
       {0, 1},
       u"qxi",
       {1, 2},
       4,
       1},
      {"a tone mark found as a one-key phrase joins the text, never the segments",
       u"ㄋㄧˇ",
       u"",
       {u"ㄋㄧ", u"ˇ"},
       u"ㄋㄧˇ",
       {u"ㄋㄧ"},
       {1},
       u"ㄋㄧˇ",
       {2},
       2,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    keys(c.keys);
    words_.phrases = c.phrases;
    // No row has more than 7 keys, so 7 is never a start inside the input. The conversion must set
    // starts of its own for its lookups and put this value back afterwards.
    input_->prefixLength = 7;
    ASSERT_EQ(convert(c.reading, 1), kResultSuccess);
    EXPECT_EQ(std::u16string(out_), c.out);
    EXPECT_EQ(segmentTexts(), c.segments);
    // A flag of 1 marks a whole segment and 0 a partial one: in qxi the lone q has 0 and xi has 1.
    for (size_t j = 0; j < c.flags.size(); ++j)
      EXPECT_EQ(input_->segments.segment[j].flag, c.flags[j]);
    EXPECT_EQ(input_->segments.secondCount, c.segments.size());
    EXPECT_EQ(input_->prefixLength, 7u) << "the word start is restored";
    EXPECT_EQ(input_->keyCount, c.keys.size()) << "the key count is restored";
    // This is the length of the reading passed in, not of the finished sentence: 2 for ni'hao with
    // the reading ni, and 0 where the reading is empty.
    EXPECT_EQ(input_->sentenceReadingLength, c.reading.size());
    const SentenceCandidate* s = onlySentence();
    ASSERT_NE(s, nullptr);
    // The sentence drops a separator but keeps a tone mark, so ni'hao gives nihao, while ㄋㄧˇ stays
    // three units long although its only segment has two.
    EXPECT_EQ(textOf(s->text), c.sentence);
    // The lengths are a zero-terminated byte string, so this comparison also checks how many there
    // are.
    EXPECT_EQ(std::basic_string<uint8_t>(s->syllableLengths), c.syllables);
    EXPECT_EQ(s->kind, c.kind);
    // Just the rows with two segments expect 1 here, and they are also the rows of kind 4.
    EXPECT_EQ(s->acceptFlag, c.acceptFlag);
    EXPECT_EQ(s->wholeFlag, 1u);
  }
}

// Neither q starts a phrase, so the split has to step over both, one key at a time, before it
// finds xi. The pieces q, q and xi each get their capital, which gives QQXi.
TEST_F(SentenceConversionTest, EveryKeyIsLookedUpFromItsOwnPosition) {
  keys(u"qqxi");
  words_.phrases = {u"xi"};
  ASSERT_EQ(convert(u"", 0), kResultSuccess);
  EXPECT_EQ(std::u16string(out_), u"QQXi");
  for (const auto& [start, end] : words_.spans)
    EXPECT_LT(start, end) << "no span re-reads the start";
}

TEST_F(SentenceConversionTest, WithoutApplyOnlyTheOutTextChanges) {
  keys(u"xianzai");
  words_.phrases = {u"xian", u"zai"};
  // Starting from zero segments, any segment that the call stored would show in the count below.
  input_->segments.segmentCount = 0;
  ASSERT_EQ(convert(u"", 0), kResultSuccess);
  EXPECT_EQ(std::u16string(out_), u"XianZai");
  EXPECT_EQ(input_->segments.segmentCount, 0u);
  EXPECT_TRUE(core_.sentenceList().empty());
}

// Memory that runs out while the phrases after the prefix are taken ends the conversion with the
// record's key count and word start as they were.
TEST_F(SentenceConversionTest, RunningOutOfMemoryLeavesTheKeyCountAndWordStart) {
  keys(u"xianzai");
  words_.phrases = {u"xian", u"zai"};
  // The empty reading makes the conversion start at key 0, so a start of 2 that is still there
  // afterwards was either put back or never changed.
  input_->prefixLength = 2;
  // The hook refuses every engine allocation. It goes in after the record and the phrases are
  // ready, so that the refusal falls inside the conversion.
  setEngineAllocationHook([](std::size_t, void*) { return false; }, nullptr);
  const EngineResult result = convert(u"", 1);
  // The hook outlives the test unless it is removed. It is cleared before the first check, so that
  // neither the checks nor later tests run with allocation refused.
  setEngineAllocationHook(nullptr, nullptr);
  EXPECT_EQ(result, kResultOutOfMemory);
  EXPECT_EQ(input_->keyCount, 7u);
  EXPECT_EQ(input_->prefixLength, 2u);
}

TEST_F(SentenceConversionTest, TheLatticeSentenceThatSpellsTheReadingComesFirst) {
  words_.phrases = {u"xi", u"an", u"xian", u"zai"};
  // Typing passes through inputs such as x and xianza that are no phrases. One-key matches let
  // these be covered as well, for example as xian, z and a, so that paths can carry on to the last
  // key.
  words_.singleKeys = true;
  typeIntoLattice(u"xianzai");
  ASSERT_EQ(convert(u"xi", 1), kResultSuccess);
  const std::u16string out(out_);
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(0, 2), u"Xi");
  // Past the prefix just the length is fixed, not the capitals, so the test does not depend on
  // which split of anzai the lattice prefers.
  EXPECT_EQ(out.size(), 7u) << "the sentence and the greedy rest cover every key once";
  ASSERT_GE(input_->segments.segmentCount, 2u);
  // The given reading stays a segment of its own, although xian is a longer phrase at the same
  // place.
  EXPECT_EQ(textOf(input_->segments.segment[0].text), u"xi");
  EXPECT_EQ(input_->segments.segment[0].value, 1u);
  ASSERT_NE(onlySentence(), nullptr);
}

// The converter is called directly because the convert helper takes a string and always passes
// out_, so it could pass neither null.
TEST_F(SentenceConversionTest, ARefusedConversionLeavesNoSentence) {
  keys(u"ni");
  const struct {
    const char* shows;
    const char16_t* reading;
    bool out;
    EngineResult result;
  } cases[] = {
      {"a null reading", nullptr, true, kResultNullText},
      {"a null out buffer", u"ni", false, kResultNullText},
      {"a reading longer than the input", u"nihao", true, kResultFalse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    EXPECT_EQ(CoreSentenceConverter(core_).convertReadingToSentence(
                  input_.get(), c.reading, c.out ? out_ : nullptr, 1, words_),
              c.result);
    EXPECT_TRUE(core_.sentenceList().empty());
  }
  // The reading has more units than the input buffer, so a scan for its end that stops at the
  // buffer size finds no terminator. The answer is the same as for nihao against the two keys of
  // ni.
  std::u16string unmeasured(kInputBufferUnits + 5, u'a');
  EXPECT_EQ(CoreSentenceConverter(core_).convertReadingToSentence(input_.get(), unmeasured.data(),
                                                                  out_, 1, words_),
            kResultFalse);
}

// A flag byte above 1 converts one segment fewer than its value: 3 takes xi and an, 4 keys, and 2
// takes xi, 2 keys. The byte then drops to 2 after 3, but from 2 it goes straight to 0.
TEST_F(SentenceConversionTest, ConfirmedSegmentsConvertOneFewerEachCall) {
  words_.phrases = {u"xi", u"an", u"xian", u"zai"};
  words_.singleKeys = true;
  typeIntoLattice(u"xianzai");
  const struct {
    const char* shows;
    uint8_t flagByte;
    EngineResult result;
    uint8_t length;
    uint8_t flagAfter;
    std::u16string phrase;
  } cases[] = {
      {"flag byte 3 converts two segments and leaves 2", 3, kResultSuccess, 4, 2, u"西安"},
      {"flag byte 2 converts one segment and leaves 0", 2, kResultSuccess, 2, 0, u"西"},
      {"flag byte 1 converts nothing", 1, kResultNotFound, 0, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    cjktest::setSegments(&input_->segments, {{u"xi"}, {u"an"}, {u"zai"}});
    // Each row sets the byte itself instead of using what the call before left, so the rows do not
    // depend on their order.
    input_->segments.flag = c.flagByte;
    WordCandidateList exact;
    WordCandidateList completions;
    uint8_t phrase = 0;
    uint8_t segmented = 0;
    uint8_t extra = 0;
    uint8_t length = 0;
    EXPECT_EQ(
        CoreSentenceConverter(core_).convertSegmentPrefix(
            &exact, &completions, input_.get(), kChinese, &phrase, &segmented, &extra, &length),
        c.result);
    EXPECT_EQ(input_->segments.flag, c.flagAfter);
    EXPECT_EQ(length, c.length);
    // Extending the lattice fills this list as well, so it must be emptied even by the call that
    // finds nothing.
    EXPECT_TRUE(core_.sentenceList().empty());
    if (c.result != kResultSuccess) continue;
    const std::vector<std::u16string> phrases = cjktest::phrasesOf(exact);
    const std::vector<std::u16string> more = cjktest::phrasesOf(completions);
    // The phrase may arrive as an exact match or as a completion; the test accepts either list.
    EXPECT_TRUE(std::find(phrases.begin(), phrases.end(), c.phrase) != phrases.end() ||
                std::find(more.begin(), more.end(), c.phrase) != more.end());
    const uint16_t flags = core_.conversionState().conversionFlags;
    // Exactly one of the two flags is set, and the segmented output decides which.
    EXPECT_EQ((flags & kConversionFlagKana) != 0, segmented == 0);
    EXPECT_EQ((flags & kConversionFlagRomaji) != 0, segmented != 0);
  }
}

}  // namespace
}  // namespace conversiontest
