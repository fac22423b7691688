// Japanese phrase segmentation: the phrase text filter, the join scoring (seen, unseen and clamped
// pair counts, phrases of several words, counts beyond 32 bits, the counted chances as costs), the
// offer of the best paths of the last slot, and the matches of a window over a small Japanese set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "EngineAllocation.h"
#include "engine/candidates/JapanesePhraseScoring.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreKanaCandidateBuilder.h"

namespace conversiontest {
namespace {

TEST(JapanesePhraseTextTest, ConvertibleTexts) {
  struct Case {
    const char16_t* text;
    bool convertible;
  };
  // Digits alone are turned down in either width, yet one other accepted character lets them
  // through: 第1回 passes, and so does "1 2" with only a space between. A Latin letter or a
  // punctuation mark rejects the whole text, as 東京a and 東京。 show. Half-width katakana passes by
  // itself or with ￥, but not mixed with hiragana (ｶﾀかな).
  const Case cases[] = {
      {u"私の名前", true},  {u"東京", true},    {u"ｶﾀｶﾅ", true},    {u"ｶﾀかな", false},
      {u"123", false},      {u"１２３", false}, {u"第1回", true},   {u"1 2", true},
      {u"ABC", false},      {u"東京a", false},  {u"東京。", false}, {u"東京、", false},
      {u"「東京」", false}, {u"！", false},     {u"Ωメガ", false},  {u"Жの", false},
      {u"─線", false},      {u"", false},       {nullptr, false},   {u"ｶﾀ￥", true},
  };
  for (const Case& c : cases) {
    // This copy serves only the failure message, since a std::u16string cannot be built from a
    // null pointer. The filter gets the raw pointer, so the null case does reach it.
    const std::u16string text = c.text != nullptr ? c.text : u"(null)";
    EXPECT_EQ(isConvertiblePhraseText(c.text), c.convertible)
        << std::string(text.begin(), text.end());
  }
}

// Each expected factor is written out as arithmetic in kSeenPairWeight, so the cases check the
// form of the formula and keep holding if the weight is tuned.
TEST(JapanesePhraseScoringTest, JoinFactors) {
  struct Case {
    const char* name;
    // The count of the match as a whole. For a single word this is the number that gets divided by
    // the normaliser: the last case has a score of 1 beside a huge word count and expects 1 /
    // 1000.
    double matchScore;
    bool matchSingle;
    // In order: the count of the path's last word, the count of the match's first word, the count
    // of the two as a pair, and the number of different words seen after the path word. Where the
    // fourth is left out, the expected values are those for 0.
    JoinCounts counts;
    double factor;
  };
  const double normaliser = 1000;
  const double w = kSeenPairWeight;
  // An unseen pair is scaled by (followers + 1) / (followers + 2): 2 followers give 3/4, 1 gives
  // 2/3, none gives 1/2. So the first case comes to (1 - w) * 0.05 * 0.75. A seen pair drops that
  // scaling and adds w times pair / path count, here 2 / 4, with the ratio held to 1 when the pair
  // count is the larger. A phrase then multiplies by its share of its first word, 10 / 40.
  const Case cases[] = {
      {"unseen pair: the word's share of the counts, by the path word's followers",
       50,
       true,
       {4, 50, 0, 2},
       (1 - w) * 50 / 1000 * 3 / 4},
      {"unseen pair after a word with no followers: half the word's share",
       50,
       true,
       {4, 50, 0},
       (1 - w) * 50 / 1000 / 2},
      {"seen pair: mixed with the pair's share",
       50,
       true,
       {4, 50, 2},
       w * 2 / 4 + (1 - w) * 50 / 1000},
      {"pair above a word count is clamped", 50, true, {4, 50, 10}, w + (1 - w) * 50 / 1000},
      {"an uncounted path word adds no pair share", 50, true, {0, 50, 3}, (1 - w) * 50 / 1000 / 2},
      {"a phrase of several words: its first word's chance times the phrase's share of it",
       10,
       false,
       {4, 40, 2},
       (w * 2 / 4 + (1 - w) * 40 / 1000) * 10 / 40},
      {"a phrase whose first word is uncounted: its own share",
       10,
       false,
       {4, 0, 0, 1},
       (1 - w) * 10 / 1000 * 2 / 3},
      {"counts beyond 32 bits stay finite",
       1,
       true,
       {0xF0000000u, 0xF0000000u, 0xF0000000u},
       w + (1 - w) * 1 / 1000},
  };
  for (const Case& c : cases) {
    const double factor = joinFactor(c.matchScore, c.matchSingle, c.counts, normaliser);
    EXPECT_TRUE(std::isfinite(factor)) << c.name;
    EXPECT_NEAR(factor, c.factor, 1e-12) << c.name;
  }
  // A normaliser of zero has to give exactly 0 and not a division by zero, whose infinity or NaN
  // would spread through the path scores multiplied from it.
  EXPECT_EQ(joinFactor(50, true, {4, 50, 2}, 0.0), 0.0) << "no normaliser";
}

TEST(JapanesePhraseScoringTest, MorePiecesWinOnlyByLikelyJoins) {
  // One phrase of count 30 against two of counts 60 and 60 that were never seen together: the
  // longer path's score is 60 times its second phrase's chance, far below 30.
  const double normaliser = 1000;
  // The pair is unseen and no followers are given, so the factor is (1 - w) * 60 / 1000 / 2 and
  // the path scores 1.8 * (1 - w).
  const double two = 60 * joinFactor(60, true, {60, 60, 0}, normaliser);
  EXPECT_LT(two, 30.0);
  // Seen together often, the two phrases win.
  const double seen = 60 * joinFactor(60, true, {60, 60, 50}, normaliser);
  // The seen path scores 60 * (w * 50 / 60 + (1 - w) * 0.06), which is 3.6 + 46.4 * w. It passes
  // 30 only while kSeenPairWeight is above about 0.57, so lowering the weight past that breaks
  // this expectation.
  EXPECT_GT(seen, 30.0);
}

TEST(JapanesePhraseScoringTest, ARareWordBeforeAFrequentWordLosesToLikelyJoins) {
  // A rare noun (count 16, seen before one word) taken as the start of a reading, then a function
  // word of count 20000 it was never seen before; against a phrase of count 12 followed by the
  // same function word through a pair seen twice after a word of count 1000. The rare noun's
  // guess of the function word weighs the few followers it was seen with.
  const double normaliser = 100000;
  // One follower scales the guess by 2/3: 16 * 0.2 * 2/3 * (1 - w), about 2.13 * (1 - w). Unscaled
  // it would be 3.2 * (1 - w) and could beat the chain.
  const double split = 16 * joinFactor(20000, true, {16, 20000, 0, 1}, normaliser);
  // This comes to 2.4 * (1 - w) + 0.024 * w, nearly all of it from the function word's own share,
  // because a pair seen 2 times in 1000 adds little.
  const double chain = 12 * joinFactor(20000, true, {1000, 20000, 2, 40}, normaliser);
  EXPECT_LT(split, chain);
  // After a word seen before many others, the unseen join keeps nearly its whole share.
  EXPECT_GT(16 * joinFactor(20000, true, {16, 20000, 0, 300}, normaliser), chain);
}

// Tests the offering step apart from the matching: the phrase slots are filled by hand with
// ready-made paths, so scores and order are exactly what a case states.
class JapaneseSegmentationTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    DictionaryBase* dictionaries[] = {&japanese_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 1, 0), kResultSuccess);
    ASSERT_EQ(core_.conversionWorkingState().matchPhraseSlotsToInput(), kResultSuccess);
    // fillSlots writes through this pointer without checking it, so a set-up that left no slots
    // has to stop here.
    ASSERT_NE(core_.conversionWorkingState().japanesePhraseSlots(), nullptr);
  }
  void TearDown() override {
    // The list holds plain pointers that the test owns, so clearing it alone would leak the
    // entries.
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    ConversionCore::TearDown();
  }
  // Slot 0 holds the path "私"; slot 1 the given entries after it, best first.
  void fillSlots(const std::vector<std::pair<std::u16string, double>>& last) {
    PhraseSlot* slots = core_.conversionWorkingState().japanesePhraseSlots();
    for (int s = 0; s < 2; ++s) {
      // The entry arrays stay with the slots from one case to the next, so they are allocated only
      // on first use.
      if (slots[s].entries.japanese == nullptr) {
        slots[s].entries.japanese = static_cast<JapaneseSlotEntry*>(
            engineMalloc(kJapaneseSlotEntriesAllocated * sizeof(JapaneseSlotEntry)));
      }
      // Wiping the full array removes the paths of the previous case. It also supplies the
      // terminators, since the copies below write only the characters, and leaves the first
      // entry's previous pointer null, which marks the start of a path.
      std::memset(static_cast<void*>(slots[s].entries.japanese), 0,
                  kJapaneseSlotEntriesAllocated * sizeof(JapaneseSlotEntry));
    }
    JapaneseSlotEntry& first = slots[0].entries.japanese[0];
    first.score = 1.0;
    std::u16string(u"私").copy(first.text, 1);
    slots[0].entryCount = 1;
    for (size_t e = 0; e < last.size(); ++e) {
      JapaneseSlotEntry& entry = slots[1].entries.japanese[e];
      entry.score = last[e].second;
      // Paths are chained backwards: an entry holds only its own phrase, and the text offered is
      // put together through this pointer, 私 followed by の giving 私の. The target lies in slot 0's
      // array, which must stay in place while slot 1 is in use.
      entry.previous = &first;
      last[e].first.copy(entry.text, last[e].first.size());
    }
    slots[1].entryCount = last.size();
  }
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const SuggestionEntry* entry : list_)
      out.emplace_back(entry->text.data(), entry->text.length());
    return out;
  }

  const uint8_t ids_[1] = {kJapanese};
  SuggestionEntryList list_;
};

TEST_F(JapaneseSegmentationTest, BestPathsOfTheLastSlot) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::u16string, double>> last;
    // Limits how many entries of the slot are looked at, not how many are added: with room 2, の
    // and ABC use it up, and が is not reached although only one path was offered.
    uint16_t room;
    std::vector<std::u16string> before;  // already in the output list
    std::vector<std::u16string> added;
  };
  // The limit of three counts paths really added. Entries that fail the text filter, score 0 or
  // repeat a text already listed are stepped over and the scan goes on, so a later entry can still
  // fill the place.
  const Case cases[] = {
      {"at most three of five",
       {{u"の", 5}, {u"は", 4}, {u"が", 3}, {u"も", 2}, {u"を", 1}},
       10,
       {},
       {u"私の", u"私は", u"私が"}},
      {"Latin and a full stop are passed over",
       {{u"の", 5}, {u"ABC", 4}, {u"。", 3}, {u"も", 2}, {u"を", 1}},
       10,
       {},
       {u"私の", u"私も", u"私を"}},
      {"room 2 looks at the first two", {{u"の", 5}, {u"ABC", 4}, {u"が", 3}}, 2, {}, {u"私の"}},
      {"a path of score 0 is never offered",
       {{u"の", 5}, {u"は", 0}, {u"が", 3}},
       10,
       {},
       {u"私の", u"私が"}},
      {"a path already in the list does not count",
       {{u"の", 5}, {u"は", 4}, {u"が", 3}, {u"も", 2}},
       10,
       {u"私の"},
       {u"私は", u"私が", u"私も"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    for (const std::u16string& text : c.before) {
      list_.push_back(createEngineObject<SuggestionEntry>(1, text.c_str(), text.size(), 0));
    }
    fillSlots(c.last);
    // The record stays blank because the paths come from the slots; the segment count is passed
    // separately as 2, which makes slot 1 the last one.
    auto input = std::make_unique<InputRecord>();
    EXPECT_EQ(CoreKanaCandidateBuilder(core_).phraseSegmentation().offerJapanesePaths(
                  input.get(), 2, &list_, c.room),
              kResultSuccess);
    const std::vector<std::u16string> all = texts();
    // Entries already listed must stay in front, so only what follows them is compared with the
    // expected additions.
    EXPECT_EQ(std::vector<std::u16string>(all.begin() + c.before.size(), all.end()), c.added);
    for (size_t i = c.before.size(); i < list_.size(); ++i) EXPECT_EQ(list_[i]->kind, 11);
    EXPECT_EQ(core_.conversionWorkingState().phraseSlotCount(), 2u);
  }
}

TEST_F(JapaneseSegmentationTest, ReadingsWithoutAPathToOffer) {
  fillSlots({{u"の", 5}});
  auto input = std::make_unique<InputRecord>();
  // Slot 0 does hold a path here, but a reading of one segment has no phrases to join, so nothing
  // is offered.
  EXPECT_EQ(CoreKanaCandidateBuilder(core_).phraseSegmentation().offerJapanesePaths(input.get(), 1,
                                                                                    &list_, 10),
            kResultNotFound)
      << "one segment";
  EXPECT_TRUE(list_.empty());

  // One segment more than there are slots, each with real text, so that the count alone is the
  // reason for the refusal.
  for (uint64_t i = 0; i < kJapanesePhraseSlotCount + 1; ++i) {
    ASSERT_TRUE(input->segments.segment[i].text.assign(u"か", 1));
  }
  input->segments.segmentCount = kJapanesePhraseSlotCount + 1;
  EXPECT_EQ(CoreKanaCandidateBuilder(core_).phraseSegmentation().addJapaneseSegmentationCandidates(
                input.get(), kJapanese, &list_, 10),
            kResultNotFound)
      << "more segments than slots";
  EXPECT_EQ(CoreKanaCandidateBuilder(core_).phraseSegmentation().addJapaneseSegmentationCandidates(
                nullptr, kJapanese, &list_, 10),
            kResultNullText);
  EXPECT_TRUE(list_.empty());
}

// The conversions of one window of kana segments over the small romaji set (とうきょう → 東京,
// 当協; the phrase とうきょうと → 東京都).
class JapaneseWindowTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    // The bridge belongs to this fixture's japanese_, a member destroyed before the base class's
    // core_. TearDown therefore unsets it, so that the core is not left with a dangling pointer.
    core_.setCjkBridge(&japanese_.bridge);
    DictionaryBase* dictionaries[] = {japanese_.data.dictionary()};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 1, 0), kResultSuccess);
  }
  void TearDown() override {
    core_.setCjkBridge(nullptr);
    ConversionCore::TearDown();
  }
  WordId word(const std::u16string& text) const {
    return makeWordId(japanese_.data.indexOf(text), kJapanese);
  }
  // The typed segments of a window, each a kana segment.
  static bool fillSegments(const std::vector<std::u16string>& texts, SegmentArray* segments) {
    for (const std::u16string& text : texts) {
      Segment& segment = segments->segment[segments->segmentCount];
      if (!segment.text.assign(text.data(), text.size())) return false;
      // Set for "ab" and ２ as well, so the cases where a window stands for itself turn on the
      // characters and not on this flag.
      segment.flag = 1;
      // The index entry is the segment's length in characters, so きょ is entered as 2.
      segments->index[segments->segmentCount++] = text.size();
    }
    return true;
  }

  const uint8_t ids_[1] = {kJapanese};
  // Hides the base fixture's member of the same name, which JapaneseSegmentationTest uses; this
  // one brings both a dictionary and the bridge that reads it.
  JapaneseInput japanese_;
};

TEST_F(JapaneseWindowTest, MatchesOfAWindow) {
  struct Match {
    std::u16string text;
    std::u16string first;  // the words whose WordIds the match carries; empty: 0
    std::u16string last;
  };
  struct Case {
    const char* name;
    std::vector<std::u16string> segments;
    // Segment positions, with end exclusive: 2 to 4 of と, う, きょ, う is the window きょう, which gives
    // 今日 and 京.
    uint64_t start;
    uint64_t end;
    EngineResult result;
    std::vector<Match> matches;  // in order
  };
  const Case cases[] = {
      {"a reading of two words",
       {u"と", u"う", u"きょ", u"う"},
       0,
       4,
       kResultSuccess,
       {{u"東京", u"東京", u"東京"}, {u"当協", u"当協", u"当協"}}},
      {"a phrase of two words is one match",
       {u"と", u"う", u"きょ", u"う", u"と"},
       0,
       5,
       kResultSuccess,
       {{u"東京都", u"東京", u"都"}}},
      {"a window inside the reading",
       {u"と", u"う", u"きょ", u"う"},
       2,
       4,
       kResultSuccess,
       {{u"今日", u"今日", u"今日"}, {u"京", u"京", u"京"}}},
      {"a short window that is no kana stands for itself",
       {u"ab"},
       0,
       1,
       kResultSuccess,
       {{u"ab", u"", u""}}},
      {"a window starting with a wide symbol stands for itself",
       {u"２", u"と"},
       0,
       1,
       kResultSuccess,
       {{u"２", u"２", u"２"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SegmentArray segments;
    ASSERT_TRUE(fillSegments(c.segments, &segments));
    SegmentWord matches[kJapaneseWindowMatches];
    uint8_t whole = 0;
    uint64_t count = 99;
    EXPECT_EQ(CoreKanaCandidateBuilder(core_).phraseSegmentation().matchJapaneseWindow(
                  &segments, c.start, c.end, matches, kJapanese, &whole, &count),
              c.result);
    EXPECT_EQ(whole, 0) << "only other dictionaries take the whole input";
    // Only the leading matches are compared, so further ones may follow them without failing the
    // case.
    ASSERT_GE(count, c.matches.size());
    for (size_t m = 0; m < c.matches.size(); ++m) {
      SCOPED_TRACE(m);
      EXPECT_EQ(std::u16string(matches[m].text), c.matches[m].text);
      // A phrase carries the ids of its two outer words, 東京 and 都 for 東京都. A window that stands
      // for itself without being a word, such as "ab", carries 0, while ２ is found as a word and
      // has an id.
      EXPECT_EQ(matches[m].firstWordId, c.matches[m].first.empty() ? 0 : word(c.matches[m].first));
      EXPECT_EQ(matches[m].lastWordId, c.matches[m].last.empty() ? 0 : word(c.matches[m].last));
      // Even a window that stands for itself needs a score above 0, because a path that scores 0
      // is not offered.
      EXPECT_GT(matches[m].score, 0.0);
    }
  }
}

}  // namespace
}  // namespace conversiontest
