// The sentence lattice of Pinyin sentence input over phrase readings and scores of the test's own:
// extension key by key, write-back of the best sentence, separator columns, the path cap, the
// windows of start positions, fallback paths and change detection.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ConversionFixtures.h"
#include "engine/corebuilders/CoreSentenceConverter.h"

namespace conversiontest {
namespace {

// Phrase readings by the rest of the input they span; scores by the whole sentence reading.
struct TableWords : SentenceWordSource {
  // Adds every match for the span from prefixLength to keyCount and pays no heed to the maximum,
  // so the caps seen in these tests are the lattice's own. The start must not lie past the key
  // count, or the subtraction wraps.
  EngineResult findWords(InputRecord* work, uint64_t, SentenceMatchArray* matches,
                         uint8_t) override {
    const uint64_t s = work->prefixLength;
    const std::u16string rest(work->keyBuffer + s, work->keyCount - s);
    // Noted whether or not a phrase is found, so the window tests can see which starts were tried
    // at each input length.
    asked.insert({s, work->keyCount});
    for (const auto& [reading, count] : phrases) {
      if (reading != rest) continue;
      const auto usage = counts.find(reading);
      const double base = usage != counts.end() ? usage->second : 0.0;
      // The copies differ only in their match score, which rises by one from the base: a reading
      // entered with 3 and no usage count gives 0, 1 and 2.
      for (int i = 0; i < count; ++i) {
        matches->append(reading.data(), reading.size(), base + i, kNoPhraseKey);
        // Set on the match just appended, and by the same switch that makes phraseAttributes
        // return its long string, so the two agree.
        matches->match[matches->count - 1].hasEntry = longSyllables ? 1 : 0;
      }
    }
    return kResultSuccess;
  }
  // Scoring fails for everything with failScoring, or for one segmentation through unscorable. The
  // split matters there but not in scores: abcd can be refused as a|b|cd and still score 10 as
  // abc|d. A reading without an entry scores 1.
  EngineResult scoreReading(const char16_t* reading, uint64_t length, uint8_t,
                            const SegmentArray* segments, uint8_t, ReadingScore* out) override {
    *out = ReadingScore();
    if (failScoring || unscorable.count(segmented(reading, length, segments)) != 0)
      return kResultNotFound;
    const auto it = scores.find(std::u16string(reading, length));
    out->score = it != scores.end() ? it->second : 1.0;
    out->kind = 1;
    return kResultSuccess;
  }
  // With long syllable strings every phrase entry lists 200 one-unit syllables.
  const uint8_t* phraseAttributes(const SentencePhraseMatch&) override {
    // Static, so the pointer handed out stays valid after the call returns.
    static const std::basic_string<uint8_t> kLong(200, 1);
    return longSyllables ? kLong.c_str() : nullptr;
  }
  // The reading with "|" between its segments, e.g. "a|b|cd".
  static std::u16string segmented(const char16_t* reading, uint64_t length,
                                  const SegmentArray* segments) {
    // Without segments the reading comes back with no bars, so an entry in unscorable that has
    // none also matches an unsegmented call.
    if (segments == nullptr || segments->segmentCount == 0) return {reading, length};
    std::u16string out;
    for (uint64_t k = 0; k < segments->segmentCount; ++k) {
      const WideString& text = segments->segment[k].text;
      if (k != 0) out += u'|';
      out.append(text.data() != nullptr ? text.data() : u"", text.length());
    }
    return out;
  }
  bool longSyllables = false;
  // The number is how many equal matches the reading gives. Being a multimap, it also keeps a
  // reading that is inserted twice, and findWords then adds the matches of both entries.
  std::multimap<std::u16string, int> phrases;
  std::map<std::u16string, double> counts;  // a phrase's match score; by its position otherwise
  std::map<std::u16string, double> scores;
  std::set<std::u16string> unscorable;            // segmented readings whose scoring fails
  std::set<std::pair<uint64_t, uint64_t>> asked;  // (start, key count)
  bool failScoring = false;
};

// Pinyin sentence input with a fresh lattice. Unlike the conversion fixture it does not call
// reloadData, as the phrases and scores of these tests come from words_.
class SentenceLatticeTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    ASSERT_EQ(bridge_.selectConverter(kInputTypePinyinSentence), kResultSuccess);
    ASSERT_EQ(bridge_.setUp(kInputTypePinyinSentence, NarrowString(folder_.path().c_str()),
                            kLanguageSimplifiedChinese),
              kResultSuccess);
    core_.setCjkBridge(&bridge_);
    // Shows that the type selected on the bridge is the one the core now works with.
    ASSERT_EQ(core_.currentInputType(), kInputTypePinyinSentence);
    ASSERT_EQ(core_.conversionWorkingState().createSentenceLattice(), kResultSuccess);
  }

  // Types the keys one by one, extending the lattice after each: the last result.
  EngineResult type(const std::u16string& keys) {
    // Just the last result is returned; earlier failures go unseen here. The buffer is written
    // from the plain keys at each step, which undoes capitals written back before, and the zero
    // after the last key needs one unit of room. A second call starts again from one key while the
    // lattice keeps its columns.
    EngineResult result = kResultSuccess;
    for (size_t n = 1; n <= keys.size(); ++n) {
      std::copy_n(keys.data(), n, input_->keyBuffer);
      input_->keyBuffer[n] = 0;
      input_->keyCount = input_->keyCursor = n;
      EXPECT_TRUE(input_->compositionText.assign(keys.data(), n));
      input_->compositionLength = n;
      result = CoreSentenceConverter(core_).extendSentenceLattice(input_.get(), &list_, words_);
    }
    return result;
  }
  // Columns count keys from zero: after ni, column 0 ends at n and column 1 at i.
  const LatticeColumn& column(uint64_t i) {
    return core_.conversionWorkingState().sentenceLattice()->columns[i];
  }
  // The first sentence of the list counts as the best; an empty list gives an empty text.
  std::u16string best() {
    const SentenceCandidateList& s = core_.sentenceList();
    return s.empty() ? u"" : std::u16string(s[0]->text.data(), s[0]->text.length());
  }

  TableWords words_;
  std::unique_ptr<InputRecord> input_ = std::make_unique<InputRecord>();
  SentenceCandidateList list_;
};

// Neither i nor o is a phrase, so ni followed by hao is the only way to cover all five keys. The
// syllable lengths 2 and 3 put the capitals at units 0 and 2, in the key buffer and in the
// composition alike.
TEST_F(SentenceLatticeTest, BestSentenceIsWrittenBackWithSyllableCapitals) {
  words_.phrases = {{u"n", 1}, {u"ni", 1}, {u"h", 1}, {u"ha", 1}, {u"hao", 1}};
  words_.scores = {{u"nihao", 10.0}};
  ASSERT_EQ(type(u"nihao"), kResultSuccess);
  ASSERT_FALSE(core_.sentenceList().empty());
  EXPECT_EQ(best(), u"nihao");
  const uint8_t* lengths = core_.sentenceList()[0]->syllableLengths;
  EXPECT_EQ(std::basic_string<uint8_t>(lengths), (std::basic_string<uint8_t>{2, 3}));
  EXPECT_EQ(std::u16string(input_->keyBuffer, 5), u"NiHao");
  EXPECT_EQ(std::u16string(input_->compositionText.data(), 5), u"NiHao");
  EXPECT_EQ(input_->latticeMarker, 1);
}

TEST_F(SentenceLatticeTest, WriteBackStaysInsideAShortComposition) {
  words_.phrases = {{u"n", 1}, {u"ni", 1}};
  std::copy_n(u"ni", 2, input_->keyBuffer);
  input_->keyCount = input_->keyCursor = 2;
  // The composition holds one unit while its recorded length says two, so the write-back has to go
  // by the text itself. The type helper cannot set this up, since it keeps both equal.
  ASSERT_TRUE(input_->compositionText.assign(u"n", 1));
  input_->compositionLength = 2;
  ASSERT_EQ(CoreSentenceConverter(core_).extendSentenceLattice(input_.get(), &list_, words_),
            kResultSuccess);
  EXPECT_EQ(input_->compositionText.length(), 1u);
  EXPECT_EQ(input_->compositionText.data()[0], u'N');
}

// A separator as the first key has no column before it whose paths it could continue. A null
// record and a null list get the same answer.
TEST_F(SentenceLatticeTest, LoneSeparatorAndMissingPartsAnswerThree) {
  EXPECT_EQ(type(u"'"), kResultNotFound);
  EXPECT_EQ(CoreSentenceConverter(core_).extendSentenceLattice(nullptr, &list_, words_),
            kResultNotFound);
  EXPECT_EQ(CoreSentenceConverter(core_).extendSentenceLattice(input_.get(), nullptr, words_),
            kResultNotFound);
}

TEST_F(SentenceLatticeTest, TrailingSeparatorContinuesEveryPathAndMarksSentences) {
  words_.phrases = {{u"n", 1}, {u"ni", 2}};
  ASSERT_EQ(type(u"ni'"), kResultSuccess);
  const LatticeColumn& separator = column(2);
  EXPECT_EQ(separator.keyCode, u'\'');
  // The counts are compared first and end the test if they differ, because the loop pairs the
  // paths of both columns by index.
  ASSERT_EQ(separator.pathCount, column(1).pathCount);
  for (uint64_t i = 0; i < separator.pathCount; ++i) {
    // A separator adds no phrase: each path points to its partner in the column before and keeps
    // that score unchanged.
    EXPECT_EQ(separator.paths[i].previous, &column(1).paths[i]);
    EXPECT_EQ(separator.paths[i].score, column(1).paths[i].score);
  }
  ASSERT_FALSE(core_.sentenceList().empty());
  for (const SentenceCandidate* s : core_.sentenceList()) {
    EXPECT_EQ(s->kind, 4u);
    EXPECT_EQ(s->text.data()[s->text.length() - 1], u'\'');
  }
}

// The second column has far more on offer than it can hold: 10 matches for ab, and 10 for b that
// can each follow any of the 10 paths for a, 110 in all.
TEST_F(SentenceLatticeTest, ColumnHoldsAtMostTwentyPaths) {
  words_.phrases = {{u"a", 10}, {u"ab", 10}, {u"b", 10}};
  ASSERT_EQ(type(u"ab"), kResultSuccess);
  EXPECT_EQ(column(1).pathCount, kLatticePathRoom);
}

TEST_F(SentenceLatticeTest, ExtensionTriesOnlyTheLastSixStarts) {
  const std::u16string keys = u"abcdefgh";
  // Every tail of the input is a phrase, so a start that is left out is left out by the window and
  // not for want of a match. The single keys added below give each earlier column a path as well,
  // since most tails end only at the last key.
  for (size_t s = 0; s < keys.size(); ++s) words_.phrases.insert({keys.substr(s), 1});
  for (size_t s = 0; s < keys.size(); ++s) words_.phrases.insert({keys.substr(s, 1), 1});
  ASSERT_EQ(type(keys), kResultSuccess);
  // With 8 keys the last six starts are 2 to 7. The end is part of each entry, so lookups made
  // while the input was shorter do not count here.
  EXPECT_EQ(words_.asked.count({0, 8}), 0u);
  EXPECT_EQ(words_.asked.count({1, 8}), 0u);
  EXPECT_EQ(words_.asked.count({2, 8}), 1u);
  EXPECT_EQ(words_.asked.count({7, 8}), 1u);
}

// Zhuyin sentence input looks back four starts, not six; a tone mark typed last makes its column
// be built again while the tone key cycles.
TEST_F(SentenceLatticeTest, ZhuyinWindowAndToneMarkRebuild) {
  ASSERT_EQ(bridge_.selectConverter(kInputTypeZhuyinSentence), kResultSuccess);
  ASSERT_EQ(bridge_.setUp(kInputTypeZhuyinSentence, NarrowString(folder_.path().c_str()),
                          kLanguageTraditionalChinese),
            kResultSuccess);
  ASSERT_EQ(core_.currentInputType(), kInputTypeZhuyinSentence);
  // Typing starts over from an empty lattice now that the input type has changed.
  ASSERT_EQ(core_.conversionWorkingState().resetSentenceLattice(0), kResultSuccess);
  const std::u16string keys = u"abcdefgh";
  for (size_t s = 0; s < keys.size(); ++s) words_.phrases.insert({keys.substr(s), 1});
  for (size_t s = 0; s < keys.size(); ++s) words_.phrases.insert({keys.substr(s, 1), 1});
  ASSERT_EQ(type(keys), kResultSuccess);
  for (uint64_t s = 0; s < keys.size(); ++s) {
    // Of the starts 0 to 7, four remain in the window: 4, 5, 6 and 7.
    EXPECT_EQ(words_.asked.count({s, 8}), s >= 4 ? 1u : 0u) << "start " << s;
  }

  ASSERT_EQ(core_.conversionWorkingState().resetSentenceLattice(0), kResultSuccess);
  words_.phrases = {{u"n", 1}, {u"ni", 1}, {u"niˇ", 1}};
  ASSERT_EQ(type(u"niˇ"), kResultSuccess);
  struct Case {
    uint32_t toneState;
    uint8_t changed;
    uint64_t position;
  };
  // The keys are the same in both cases. With tone state 0 all three columns fit and the position
  // is 3; with 1 the position is 2, the column of the tone mark, so that it alone is built again.
  for (const Case& c : {Case{0, 0, 3}, Case{1, 1, 2}}) {
    input_->toneState = c.toneState;
    uint64_t position = 0;
    EXPECT_EQ(CoreSentenceConverter(core_).findLatticeChange(input_.get(), &position), c.changed)
        << c.toneState;
    EXPECT_EQ(position, c.position) << c.toneState;
  }
}

TEST_F(SentenceLatticeTest, UnscoredContinuationsFallBackToTheBestPath) {
  words_.phrases = {{u"n", 1}, {u"i", 2}};
  ASSERT_EQ(type(u"n"), kResultSuccess);
  // Turned on only after n has been typed with scoring at work, so the lattice already has a
  // scored path when the continuations to i start to fail.
  words_.failScoring = true;
  ASSERT_EQ(type(u"ni"), kResultSuccess);
  // Makes sure that the loop met an unscored path at all; without it a column that has none would
  // pass.
  bool fallback = false;
  for (uint64_t i = 0; i < column(1).pathCount; ++i) {
    const LatticePath& p = column(1).paths[i];
    if (p.kind != kLatticeUnscored) continue;
    fallback = true;
    // n has a single match, so path 0 is the only path of that column and therefore its best.
    EXPECT_EQ(p.previous, &column(0).paths[0]);
  }
  EXPECT_TRUE(fallback);
}

// An unscored continuation cannot outrank the reading it continues: a path of more pieces whose
// scoring failed must not be preferred, through the usage counts of its pieces, to a scored path
// of a whole phrase over the same keys.
TEST_F(SentenceLatticeTest, UnscoredPiecesDoNotOutrankAScoredPhrase) {
  words_.phrases = {{u"a", 1}, {u"b", 1}, {u"abc", 1}, {u"cd", 1}, {u"d", 1}, {u"e", 1}};
  // The usage counts favour the wrong path on purpose: a, b and cd add up to 12, while abc and d
  // reach only 6.
  words_.counts = {{u"a", 6.0}, {u"b", 3.0}, {u"abc", 6.0}, {u"cd", 3.0}};
  words_.scores = {{u"abcd", 10.0}};
  // a|b and a|b|cd continue unscored; abc|d is scored; nothing continues to e scored.
  words_.unscorable = {u"a|b", u"a|b|cd", u"a|b|cd|e", u"abc|d|e"};
  ASSERT_EQ(type(u"abcde"), kResultSuccess);
  const LatticeColumn& four = column(3);
  ASSERT_EQ(four.pathCount, 2u);
  EXPECT_EQ(four.paths[0].kind, kLatticeUnscored) << "a|b|cd";
  EXPECT_EQ(four.paths[1].kind, kLatticeWhole) << "abc|d";
  // The unscored path may not score higher than the path it continues, whatever the usage count of
  // cd.
  EXPECT_LE(four.paths[0].score, four.paths[0].previous->score);
  EXPECT_EQ(SentenceConverter::bestLatticePath(
                core_.conversionWorkingState().sentenceLattice()->columns, 3),
            &four.paths[1]);
  ASSERT_FALSE(core_.sentenceList().empty());
  // Both ways of reaching e fail to score, so e is attached to the best path of the column before,
  // abc|d, which gives 3, 1, 1. Continuing a|b|cd would have given 1, 1, 2, 1.
  EXPECT_EQ(std::basic_string<uint8_t>(core_.sentenceList()[0]->syllableLengths),
            (std::basic_string<uint8_t>{3, 1, 1}));
}

TEST_F(SentenceLatticeTest, ChangeDetectionFindsTheFirstChangedKey) {
  words_.phrases = {{u"n", 1}, {u"ni", 1}, {u"h", 1}, {u"ha", 1}, {u"hao", 1}};
  ASSERT_EQ(type(u"nihao"), kResultSuccess);
  std::copy_n(u"nixao", 5, input_->keyBuffer);
  // Set to 4 before each call, a value that none of the checks expects, so an answer that was
  // never written cannot pass.
  uint64_t position = 4;
  EXPECT_EQ(CoreSentenceConverter(core_).findLatticeChange(input_.get(), &position), 1);
  EXPECT_EQ(position, 2u);
  std::copy_n(u"nihao", 5, input_->keyBuffer);
  position = 4;
  EXPECT_EQ(CoreSentenceConverter(core_).findLatticeChange(input_.get(), &position), 0);
  EXPECT_EQ(position, 5u) << "every column still fits; new columns start after them";
  // The write-back leaves syllable capitals in the key buffer; they are the keys typed.
  std::copy_n(u"NiHao", 5, input_->keyBuffer);
  position = 4;
  EXPECT_EQ(CoreSentenceConverter(core_).findLatticeChange(input_.get(), &position), 0);
  EXPECT_EQ(position, 5u);
}

TEST_F(SentenceLatticeTest, ExtractionDropsDuplicatesAndPromotesAScoredSentence) {
  // The three matches for ni have the same text and differ only in their match scores 0, 1 and 2.
  words_.phrases = {{u"n", 1}, {u"ni", 3}};
  ASSERT_EQ(type(u"ni"), kResultSuccess);
  // Three equal readings of one syllable string are one whole sentence and one first phrase;
  // the column before gives the first phrase "n".
  EXPECT_EQ(core_.sentenceList().size(), 1u);
  // This list belongs to the record and holds first phrases, while the core's list above holds
  // whole sentences; ni and n are both kept because their texts differ.
  ASSERT_EQ(input_->sentenceCandidates.size(), 2u);
  EXPECT_EQ(input_->sentenceCandidates[0]->text.length(), 2u) << "longer first";
  EXPECT_EQ(input_->sentenceCandidates[0]->wholeFlag, 0u) << "a one-syllable sentence taken whole";
  EXPECT_EQ(input_->sentenceCandidates[1]->wholeFlag, 1u);
}

// The path a|b joins two strings of 200 syllables, and 400 is cut to 255. The single phrase ab
// stays at 200, so a length of exactly 255 can come only from a chain.
TEST_F(SentenceLatticeTest, ChainSyllableStringsAreCutAt255Bytes) {
  words_.longSyllables = true;
  words_.phrases = {{u"a", 1}, {u"ab", 1}, {u"b", 1}};
  ASSERT_EQ(type(u"ab"), kResultSuccess);
  bool chained = false;
  for (const SentenceCandidate* s : core_.sentenceList()) {
    // The bytes are counted up to the terminating zero, so a string cut without one would not stop
    // at 255 here.
    const size_t length = std::basic_string<uint8_t>(s->syllableLengths).size();
    EXPECT_LE(length, 255u);
    chained |= length == 255u;
  }
  EXPECT_TRUE(chained) << "two phrases of 200 syllables each fill the string";
}

}  // namespace
}  // namespace conversiontest
