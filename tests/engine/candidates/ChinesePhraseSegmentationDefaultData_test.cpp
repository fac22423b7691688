// The phrase segmentation over the real Simplified Chinese data of the default data set, typed in
// Pinyin through the engine's own core: real entry indices, real phrase tables, real caches.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DefaultDataSession.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/cjk/CjkTypes.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "engine/corebuilders/CoreChineseCandidateBuilder.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/SuggestionEntry.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

constexpr uint8_t kChinese = kLanguageSimplifiedChinese;

// Owns the entries of an output list.
struct Output {
  ~Output() {
    for (SuggestionEntry* entry : list) delete entry;
  }
  std::u16string text(size_t i) const {
    const WideString& t = list[i]->text;
    return std::u16string(t.data() != nullptr ? t.data() : u"", t.length());
  }
  SuggestionEntryList list;
};

struct SlotEntry {
  double score;
  std::u16string text;
  bool operator==(const SlotEntry& other) const = default;
};

class ChineseSegmentationDefaultDataTest : public testing::Test {
 protected:
  void SetUp() override {
    session_ =
        std::make_unique<sessiontest::DefaultDataSession>(IME_DEFAULT_DATA_DIR, dir_ / "data");
    ASSERT_EQ(session_->open(), kResultSuccess);
    ASSERT_EQ(session_->chooseLanguage(kChinese), kResultSuccess);
    EngineCore* core = session_->session().engineCore();
    ASSERT_EQ(core->setInputMode(kInputTypePinyin), kResultSuccess);
    prediction_ = core->predictionCore();
    ASSERT_EQ(prediction_->words().currentLanguageId(), kChinese);
  }

  // The keys typed and split into syllables as the builders prepare them.
  std::unique_ptr<InputRecord> typed(const std::u16string& keys) {
    auto record = std::make_unique<InputRecord>();
    std::copy(keys.begin(), keys.end(), record->keyBuffer);
    record->keyCount = record->keyCursor = keys.size();
    uint8_t needs = 0;
    EXPECT_EQ(coreInputKeyPreparation(*prediction_).prepareInputKeys(record.get(), &needs, 1),
              kResultSuccess);
    return record;
  }
  // The user learns the two characters of the codes as the Pinyin word "xuesheng".
  void learnXuesheng(const std::vector<int32_t>& codes) {
    UserDictionary* user = session_->session().engineCore()->dictionaryManager()->userDictionary();
    ASSERT_NE(user, nullptr);
    const uint8_t lengths[] = {3, 5, 0};
    ASSERT_EQ(user->addCjkWord(u"xuesheng", 8, codes.data(), lengths, kChinese, 2, 0, -1,
                               kInputTypePinyin),
              kResultSuccess);
  }
  std::vector<SlotEntry> slot(uint64_t position) {
    const PhraseSlot& s = prediction_->conversionWorkingState().chinesePhraseSlots()[position];
    std::vector<SlotEntry> out;
    for (uint64_t e = 0; e < s.entryCount; ++e)
      out.push_back({s.entries.chinese[e].score, s.entries.chinese[e].text});
    return out;
  }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  std::unique_ptr<sessiontest::DefaultDataSession> session_;
  PredictionCore* prediction_ = nullptr;
};

TEST_F(ChineseSegmentationDefaultDataTest, ShortInputsMakeNoCandidate) {
  const struct {
    const char* name;
    std::u16string keys;
  } cases[] = {
      {"one syllable", u"zhong"},
      {"five complete syllables: the whole input is one window", u"womenshizhongguo"},
  };
  for (const auto& c : cases) {
    auto record = typed(c.keys);
    Output out;
    EXPECT_EQ(CoreChineseCandidateBuilder(*prediction_)
                  .buildSegmentationCandidate(record.get(), kChinese, &out.list),
              kResultNotFound)
        << c.name;
    EXPECT_TRUE(out.list.empty()) << c.name;
  }
}

TEST_F(ChineseSegmentationDefaultDataTest, SevenSyllablesThenAnEighthReusingTheSlots) {
  auto seven = typed(u"womendoushizhongguoren");
  ASSERT_EQ(seven->segments.segmentCount, 7u);
  Output first;
  ASSERT_EQ(CoreChineseCandidateBuilder(*prediction_)
                .buildSegmentationCandidate(seven.get(), kChinese, &first.list),
            kResultSuccess);
  ASSERT_EQ(first.list.size(), 1u);
  EXPECT_EQ(first.list[0]->kind, 11);
  EXPECT_EQ(first.text(0).size(), 7u) << "one character per syllable";
  // The data's phrases win over single characters: 我们 and 中国人 are taken whole.
  EXPECT_EQ(first.text(0).substr(0, 2), u"我们");
  EXPECT_EQ(first.text(0).substr(4), u"中国人");
  EXPECT_EQ(first.list[0]->readingLength, seven->keyCursor);
  EXPECT_EQ(prediction_->conversionWorkingState().phraseSlotCount(), 7u);
  for (uint64_t p = 0; p < 7; ++p) {
    const std::vector<SlotEntry> entries = slot(p);
    ASSERT_FALSE(entries.empty()) << "slot " << p << " filled before the paths through it";
    EXPECT_LE(entries.size(), 5u) << p;
    for (size_t e = 1; e < entries.size(); ++e) {
      EXPECT_GE(entries[e - 1].score, entries[e].score) << "best first: slot " << p;
      EXPECT_NE(entries[e - 1], entries[e]) << "a copy of a path in slot " << p;
    }
  }
  EXPECT_EQ(slot(6).size(), 5u) << "of more paths the five best are kept";
  // The last phrase of each path through the end is one of the windows [2,7) to [6,7).
  for (const SlotEntry& entry : slot(6)) {
    EXPECT_GE(entry.text.size(), 1u);
    EXPECT_LE(entry.text.size(), 5u);
  }

  std::vector<std::vector<SlotEntry>> before;
  for (uint64_t p = 0; p < 7; ++p) before.push_back(slot(p));
  // A mark in a kept slot shows that the next request reuses it instead of converting again.
  char16_t* marked =
      prediction_->conversionWorkingState().chinesePhraseSlots()[3].entries.chinese[0].text;
  marked[0] = u'标';
  before[3][0].text = marked;

  auto eight = typed(u"womendoushizhongguorenmin");
  ASSERT_EQ(eight->segments.segmentCount, 8u);
  Output second;
  ASSERT_EQ(CoreChineseCandidateBuilder(*prediction_)
                .buildSegmentationCandidate(eight.get(), kChinese, &second.list),
            kResultSuccess);
  EXPECT_EQ(prediction_->conversionWorkingState().phraseSlotCount(), 8u);
  for (uint64_t p = 0; p < 7; ++p) EXPECT_EQ(slot(p), before[p]) << "slot " << p << " reused";
  EXPECT_FALSE(slot(7).empty());
  ASSERT_EQ(second.text(0).size(), 8u);
  EXPECT_NE(second.text(0).find(u'标'), std::u16string::npos)
      << "the best path runs through the kept slot, mark and all";
}

TEST_F(ChineseSegmentationDefaultDataTest, LongInputsUseTheirFirstTwentySyllables) {
  auto record = typed(u"womendoushizhongguorenwomendoushizhongguorenwomendoushi");
  ASSERT_EQ(record->segments.segmentCount, 18u);
  // The splitter stops at 20 syllables; other producers of segments do not.
  SegmentArray& segments = record->segments;
  for (const std::u16string piece : {u"zhong", u"guo", u"ren", u"min"}) {
    Segment& segment = segments.segment[segments.segmentCount];
    ASSERT_TRUE(segment.text.assign(piece.c_str(), piece.size()));
    segment.flag = 1;
    segment.value = 0;
    segments.index[segments.segmentCount++] = piece.size();
  }
  segments.secondCount = segments.segmentCount;
  Output out;
  ASSERT_EQ(CoreChineseCandidateBuilder(*prediction_)
                .buildSegmentationCandidate(record.get(), kChinese, &out.list),
            kResultSuccess);
  ASSERT_EQ(out.list.size(), 1u);
  EXPECT_EQ(out.text(0).size(), 20u);
  EXPECT_EQ(prediction_->conversionWorkingState().phraseSlotCount(), 20u);
}

// A word the user has learned that the phrase tables also hold is a candidate of both; a window
// lists its text once, so that the copy never takes the place of another phrase in a slot.
TEST_F(ChineseSegmentationDefaultDataTest, AWindowListsALearnedPhraseOnce) {
  auto record = typed(u"womenshixuesheng");
  ASSERT_EQ(record->segments.segmentCount, 5u);
  const auto window = [&](uint64_t start, uint64_t end) {
    std::vector<PhraseMatch> matches(5);
    uint8_t whole = 0;
    uint64_t count = 0;
    EXPECT_EQ(CoreChineseCandidateBuilder(*prediction_)
                  .matchChineseWindow(&record->segments, start, end, matches.data(), kChinese,
                                      &whole, &count, 1.0),
              kResultSuccess);
    matches.resize(count);
    return matches;
  };
  // The characters' entries, from the one-syllable windows of xue and sheng.
  std::vector<int32_t> codes;
  for (const auto& [position, character] : {std::pair{3, u'学'}, std::pair{4, u'生'}}) {
    for (const PhraseMatch& m : window(position, position + 1)) {
      if (m.text[0] == character && m.text[1] == 0) {
        codes.push_back(static_cast<int32_t>(wordIdIndex(m.wordId)));
      }
    }
  }
  ASSERT_EQ(codes.size(), 2u);
  learnXuesheng(codes);

  std::set<std::u16string> texts;
  for (const PhraseMatch& m : window(3, 5)) {
    EXPECT_TRUE(texts.insert(m.text).second) << "a copy among the window's matches";
  }
  EXPECT_EQ(texts.count(u"学生"), 1u);
}

// A window converted again for the same reading is answered from what was kept, until the user
// learns a word: then the converter is asked again and its answer holds the learned reading.
TEST_F(ChineseSegmentationDefaultDataTest, AKeptWindowIsConvertedAgainOnceTheUserLearns) {
  auto record = typed(u"womenshixuesheng");
  ASSERT_EQ(record->segments.segmentCount, 5u);
  const std::u16string keys = u"xuesheng";
  const auto convert = [&]() {
    const ConvertedWindow* converted = nullptr;
    EXPECT_EQ(CoreChineseCandidateBuilder(*prediction_)
                  .convertChineseWindow(record->segments, 3, 5, keys.data(), keys.size(), kChinese,
                                        &converted),
              kResultSuccess);
    return converted;
  };
  const auto learned = [](const ConvertedWindow& w) {
    size_t count = 0;
    for (const WordCandidateList* list : {&w.exact, &w.completions}) {
      for (const WordCandidate& c : *list) count += c.readingBacked != 0 ? 1 : 0;
    }
    return count;
  };
  const ConvertedWindow* first = convert();
  ASSERT_NE(first, nullptr);
  ASSERT_FALSE(first->exact.empty());
  EXPECT_EQ(learned(*first), 0u);
  EXPECT_EQ(convert(), first) << "the same window of the same reading, converted once";

  std::vector<int32_t> codes;
  for (uint8_t m = 0; m < first->exact[0].unitCount; ++m) {
    codes.push_back(static_cast<int32_t>(wordIdIndex(first->exact[0].unitIds[m])));
  }
  ASSERT_EQ(codes.size(), 2u);
  learnXuesheng(codes);
  const ConvertedWindow* again = convert();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(learned(*again), 1u);
}

}  // namespace
