// Japanese phrase segmentation: the phrase text filter, the two join scorings (whole and averaged
// paths, unseen and clamped pair counts, counts beyond 32 bits), the offer of the best paths of
// the last slot, and the matches of a window over a small Japanese set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ConversionFixtures.h"
#include "EngineAllocation.h"
#include "engine/candidates/JapanesePhraseScoring.h"

namespace conversiontest {
namespace {

TEST(JapanesePhraseTextTest, ConvertibleTexts) {
  struct Case {
    const char16_t* text;
    bool convertible;
  };
  const Case cases[] = {
      {u"私の名前", true},  {u"東京", true},    {u"ｶﾀｶﾅ", true},    {u"ｶﾀかな", false},
      {u"123", false},      {u"１２３", false}, {u"第1回", true},   {u"1 2", true},
      {u"ABC", false},      {u"東京a", false},  {u"東京。", false}, {u"東京、", false},
      {u"「東京」", false}, {u"！", false},     {u"Ωメガ", false},  {u"Жの", false},
      {u"─線", false},      {u"", false},       {nullptr, false},   {u"ｶﾀ￥", true},
  };
  for (const Case& c : cases) {
    const std::u16string text = c.text != nullptr ? c.text : u"(null)";
    EXPECT_EQ(PredictionCore::isConvertiblePhraseText(c.text), c.convertible)
        << std::string(text.begin(), text.end());
  }
}

TEST(JapanesePhraseScoringTest, PathsThroughTheLastPosition) {
  struct Case {
    const char* name;
    double matchScore;
    uint64_t length;
    bool countedAsScored;
    JoinCounts counts;
    double pathSum;
    uint64_t phrases;
    double score;
  };
  const Case cases[] = {
      {"one unit, unseen pair: averaged", 2.0, 1, false, {4, 6, 0}, 3.0, 2, (2.0 + 0.05 + 3.0) / 2},
      {"seen pair: whole", 2.0, 1, false, {4, 6, 7}, 3.0, 3, 2.0 + 7 + 0.05 + 3.0},
      {"longer text: whole", 2.0, 2, false, {4, 6, 0}, 3.0, 5, 2.0 + 0.1 + 3.0},
      {"a long path with a pair count scores 0", 2.0, 1, false, {4, 6, 7}, 3.0, 6, 0.0},
      {"a long path with a longer text scores 0", 2.0, 3, false, {4, 6, 0}, 3.0, 6, 0.0},
      {"a long averaged path keeps its score", 2.0, 1, false, {4, 6, 0}, 3.0, 6, 5.05 / 6},
      {"a word counted as scored by its length", 50.0, 2, true, {0, 0, 0}, 0.0, 2, 1.0},
      {"counts beyond 32 bits are summed whole",
       0.0,
       1,
       false,
       {0xF0000000u, 0xF0000000u, 0},
       0.0,
       1,
       static_cast<double>(0xF0000000u) * 0.01},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(
        joinedPathScore(c.matchScore, c.length, c.countedAsScored, c.counts, c.pathSum, c.phrases),
        c.score, 1e-9)
        << c.name;
  }
}

TEST(JapanesePhraseScoringTest, FillerFactors) {
  struct Case {
    const char* name;
    bool pathSingle;
    bool matchSingle;
    JoinCounts counts;
    bool outputHasEntries;
    bool anyPair;
    bool joins;
    double factor;
  };
  const double score = 0.5;
  const double normaliser = 400000;
  const Case cases[] = {
      {"unseen pair with entries out", true, true, {4, 6, 0}, true, true, true, 0.0},
      {"unseen pair while another was seen", true, true, {4, 6, 0}, false, true, false, 0.0},
      {"unseen pair, none seen: the phrase's share of the dictionary",
       true,
       true,
       {4, 6, 0},
       false,
       false,
       true,
       score / normaliser},
      {"single words", true, true, {4, 6, 2}, false, true, true, 0.5},
      {"pair above a word count is clamped", true, true, {4, 6, 10}, false, true, true, 1.0},
      {"an uncounted word clamps the pair to 0",
       true,
       true,
       {0, 6, 3},
       false,
       false,
       true,
       score / normaliser},
      {"clamped to 0 with entries out", true, false, {4, 0, 3}, true, true, true, 0.0},
      {"several words after one: 64-bit products",
       true,
       false,
       {70000, 70000, 60000},
       false,
       true,
       true,
       score * (60000.0 * 400000.0) / (70000.0 * 70000.0)},
      {"after several words the phrase keeps its score",
       false,
       true,
       {4, 6, 2},
       false,
       true,
       true,
       score},
  };
  for (const Case& c : cases) {
    double factor = -1.0;
    EXPECT_EQ(fillerJoinFactor(score, c.pathSingle, c.matchSingle, c.counts, normaliser,
                               c.outputHasEntries, c.anyPair, &factor),
              c.joins)
        << c.name;
    if (c.joins) {
      EXPECT_TRUE(std::isfinite(factor)) << c.name;
      EXPECT_NEAR(factor, c.factor, 1e-9) << c.name;
    }
  }
}

class JapaneseSegmentationTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
    DictionaryBase* dictionaries[] = {&japanese_};
    ASSERT_EQ(core_.setLanguageModules(dictionaries, ids_, 1), kResultSuccess);
    ASSERT_EQ(core_.setLanguageList(ids_, 1, 0), kResultSuccess);
    ASSERT_EQ(core_.matchPhraseSlotsToInput(), kResultSuccess);
    ASSERT_NE(core_.japanesePhraseSlots(), nullptr);
  }
  void TearDown() override {
    for (SuggestionEntry* entry : list_) delete entry;
    list_.clear();
    ConversionCore::TearDown();
  }
  // Slot 0 holds the path "私"; slot 1 the given entries after it, best first.
  void fillSlots(const std::vector<std::pair<std::u16string, double>>& last) {
    PhraseSlot* slots = core_.japanesePhraseSlots();
    for (int s = 0; s < 2; ++s) {
      if (slots[s].entries.japanese == nullptr) {
        slots[s].entries.japanese = static_cast<JapaneseSlotEntry*>(
            engineMalloc(kPhraseSlotEntriesAllocated * sizeof(JapaneseSlotEntry)));
      }
      std::memset(static_cast<void*>(slots[s].entries.japanese), 0,
                  kPhraseSlotEntriesAllocated * sizeof(JapaneseSlotEntry));
    }
    JapaneseSlotEntry& first = slots[0].entries.japanese[0];
    first.score = 1.0;
    std::u16string(u"私").copy(first.text, 1);
    slots[0].entryCount = 1;
    for (size_t e = 0; e < last.size(); ++e) {
      JapaneseSlotEntry& entry = slots[1].entries.japanese[e];
      entry.score = last[e].second;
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
    uint16_t room;
    std::vector<std::u16string> before;  // already in the output list
    std::vector<std::u16string> added;
  };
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
    auto input = std::make_unique<InputRecord>();
    EXPECT_EQ(core_.offerJapanesePaths(input.get(), 2, &list_, c.room), kResultSuccess);
    const std::vector<std::u16string> all = texts();
    EXPECT_EQ(std::vector<std::u16string>(all.begin() + c.before.size(), all.end()), c.added);
    for (size_t i = c.before.size(); i < list_.size(); ++i) EXPECT_EQ(list_[i]->kind, 11);
    EXPECT_EQ(core_.phraseSlotCount(), 2u);
  }
}

TEST_F(JapaneseSegmentationTest, ReadingsWithoutAPathToOffer) {
  fillSlots({{u"の", 5}});
  auto input = std::make_unique<InputRecord>();
  EXPECT_EQ(core_.offerJapanesePaths(input.get(), 1, &list_, 10), kResultNotFound) << "one segment";
  EXPECT_TRUE(list_.empty());

  for (uint64_t i = 0; i < kJapanesePhraseSlotCount + 1; ++i) {
    ASSERT_TRUE(input->segments.segment[i].text.assign(u"か", 1));
  }
  input->segments.segmentCount = kJapanesePhraseSlotCount + 1;
  EXPECT_EQ(core_.addJapaneseSegmentationCandidates(input.get(), kJapanese, &list_, 10, 0),
            kResultNotFound)
      << "more segments than slots";
  EXPECT_EQ(core_.addJapaneseSegmentationCandidates(nullptr, kJapanese, &list_, 10, 0),
            kResultNullText);
  EXPECT_TRUE(list_.empty());
}

// The conversions of one window of kana segments over the small romaji set (とうきょう → 東京,
// 当協; the phrase とうきょうと → 東京都).
class JapaneseWindowTest : public ConversionCore {
 protected:
  void SetUp() override {
    ConversionCore::SetUp();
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

  const uint8_t ids_[1] = {kJapanese};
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
    for (const std::u16string& text : c.segments) {
      Segment& segment = segments.segment[segments.segmentCount];
      ASSERT_TRUE(segment.text.assign(text.data(), text.size()));
      segment.flag = 1;
      segments.index[segments.segmentCount++] = text.size();
    }
    SegmentWord matches[5];
    uint8_t whole = 0;
    uint64_t count = 99;
    EXPECT_EQ(core_.matchJapaneseWindow(&segments, c.start, c.end, matches, kJapanese, &whole,
                                        &count, 100.0),
              c.result);
    EXPECT_EQ(whole, 0) << "only other dictionaries take the whole input";
    ASSERT_GE(count, c.matches.size());
    for (size_t m = 0; m < c.matches.size(); ++m) {
      SCOPED_TRACE(m);
      EXPECT_EQ(std::u16string(matches[m].text), c.matches[m].text);
      EXPECT_EQ(matches[m].firstWordId, c.matches[m].first.empty() ? 0 : word(c.matches[m].first));
      EXPECT_EQ(matches[m].lastWordId, c.matches[m].last.empty() ? 0 : word(c.matches[m].last));
      EXPECT_GT(matches[m].score, 0.0);
    }
  }
}

}  // namespace
}  // namespace conversiontest
