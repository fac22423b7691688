/*
 * Checks how typed keys are cut into segments for Chinese and Japanese conversion, how that cut is
 * cleared or reused, and how conversion is repeated with the last segment left off. Each test
 * fills a record or a segment array, passes it to the key preparation and reads the outcome from
 * there and from the core's conversion state. The record carries state between calls: a second
 * preparation reuses its segments, and repeated shorter conversions count its pending segments
 * down. Tests that give the core a local bridge put the fixture's own back before they end, since
 * the local one dies first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChineseFixtures.h"
#include "ConversionFixtures.h"
#include "engine/core/CoreResults.h"
#include "engine/corebuilders/CoreCandidateForms.h"
#include "support/ZOMUnicodeTables.h"

namespace conversiontest {
namespace {

// Makes a record as if the keys had just been typed, with the cursor behind the last one. The keys
// must fit the record's fixed buffer, as the copy doesn't check its size.
std::unique_ptr<InputRecord> typed(const std::u16string& keys) {
  auto record = std::make_unique<InputRecord>();
  std::copy(keys.begin(), keys.end(), record->keyBuffer);
  record->keyCount = record->keyCursor = keys.size();
  return record;
}

// Reads only the counted segments; texts lying past the count are ignored. A segment without text
// data gives an empty string.
std::vector<std::u16string> segmentTexts(const SegmentArray& segments) {
  std::vector<std::u16string> out;
  for (uint64_t i = 0; i < segments.segmentCount; ++i) {
    const WideString& text = segments.segment[i].text;
    out.emplace_back(text.data() != nullptr ? text.data() : u"", text.length());
  }
  return out;
}

// Gives the fields that a reset could touch a nonzero value, so that cleared and kept ones can be
// told apart. It returns void because ASSERT_TRUE leaves the function with a bare return.
void fillSegments(SegmentArray* segments, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    ASSERT_TRUE(segments->segment[i].text.assign(u"ab", 2));
    segments->segment[i].flag = 1;
    segments->segment[i].value = 7;
    segments->index[i] = 2;
  }
  segments->segmentCount = segments->secondCount = count;
  segments->flag = 3;
  segments->text[0] = u'a';
}

// Complete segments of the given texts after those the record holds; pending as given.
void addSegments(InputRecord* record, const std::vector<std::u16string>& pieces, uint8_t pending) {
  SegmentArray& segments = record->segments;
  for (const std::u16string& piece : pieces) {
    // The next free slot, just past the counted segments, so a second call would append to the
    // first.
    Segment& segment = segments.segment[segments.segmentCount];
    ASSERT_TRUE(segment.text.assign(piece.c_str(), piece.size()));
    segment.flag = 1;
    // The index entry holds the length of the piece, and the count moves on only after the slot is
    // filled.
    segments.index[segments.segmentCount++] = piece.size();
  }
  segments.flag = pending;
}

// Typed keys are lower-cased with the engine's case tables, as the engine loads them at start.
class InputKeyPreparationTest : public ConversionCore {
 protected:
  zomtest::LoadedUnicodeData unicode_;
};

TEST_F(InputKeyPreparationTest, ResetClearsTwentyOrFortySegments) {
  struct Case {
    const char* name;
    int32_t keep;
    uint8_t language;
    size_t cleared;
  };
  // The language list set for each case decides how many segments are cleared. With 45 filled, at
  // least five stay untouched even after the Japanese reset, which shows where clearing stops.
  const Case cases[] = {
      {"kept", 1, kChinese, 0},
      {"Chinese clears 20", 0, kChinese, 20},
      {"Japanese clears 40", 0, kJapanese, 40},
  };
  for (const Case& c : cases) {
    const uint8_t ids[] = {c.language};
    ASSERT_EQ(core_.setLanguageList(ids, 1, 0), kResultSuccess);
    auto segments = std::make_unique<SegmentArray>();
    fillSegments(segments.get(), 45);
    coreInputKeyPreparation(core_).resetSegmentation(segments.get(), c.keep);
    for (size_t i = 0; i < 45; ++i) {
      EXPECT_EQ(segments->segment[i].text.length(), i < c.cleared ? 0u : 2u) << c.name << i;
      EXPECT_EQ(segments->index[i], i < c.cleared ? 0u : 2u) << c.name << i;
      EXPECT_EQ(segments->segment[i].value, 7u) << c.name << " values are kept";
    }
    const bool reset = c.keep == 0;
    // The count drops to 0 even though segments past the cleared ones keep their text. They are
    // out of use because they lie beyond the count.
    EXPECT_EQ(segments->segmentCount, reset ? 0u : 45u) << c.name;
    EXPECT_EQ(segments->flag, reset ? 0 : 3) << c.name;
    EXPECT_EQ(segments->text[0], reset ? u'\0' : u'a') << c.name;
  }
}

TEST_F(InputKeyPreparationTest, SplitsPinyinAtApostrophesAndReusesTheSplit) {
  struct Case {
    const char* name;
    std::u16string keys;
    int32_t type;
    std::vector<std::u16string> segments;
    uint8_t needs;
    uint32_t firstValue;
  };
  // A first value of 1 marks a segment that ends at a typed apostrophe, as "xi" does in "xi'an".
  // The apostrophe itself belongs to no segment, and the segments hold lower-case text even for
  // upper-case keys.
  const Case cases[] = {
      {"one syllable", u"xian", 1, {u"xian"}, 0, 0},
      {"apostrophe between syllables", u"xi'an", 1, {u"xi", u"an"}, 1, 1},
      {"upper case is lowered", u"XI'AN", 1, {u"xi", u"an"}, 1, 1},
      {"Japanese types take no separator", u"xi'an", 256, {}, 0, 0},
  };
  for (const Case& c : cases) {
    auto record = typed(c.keys);
    // A value no case expects, so a flag the call failed to write would show.
    uint8_t needs = 9;
    const EngineResult result =
        coreInputKeyPreparation(core_).prepareInputKeys(record.get(), &needs, c.type);
    if (c.segments.empty()) {
      // Split by syllables only: no segment carries the apostrophe mark.
      for (uint64_t i = 0; i < record->segments.segmentCount; ++i) {
        EXPECT_EQ(record->segments.segment[i].value, 0u) << c.name;
      }
      continue;
    }
    ASSERT_EQ(result, kResultSuccess) << c.name;
    EXPECT_EQ(segmentTexts(record->segments), c.segments) << c.name;
    EXPECT_EQ(needs, c.needs) << c.name;
    EXPECT_EQ(record->segments.segment[0].value, c.firstValue) << c.name;
  }

  auto record = typed(u"xi'an");
  uint8_t needs = 0;
  ASSERT_EQ(coreInputKeyPreparation(core_).prepareInputKeys(record.get(), &needs, 1),
            kResultSuccess);
  record->segments.segment[0].flag = 42;  // a second split would rewrite it
  // Cleared again so that the 1 checked below must come from the second call: reusing the split
  // still has to report the apostrophe.
  needs = 0;
  ASSERT_EQ(coreInputKeyPreparation(core_).prepareInputKeys(record.get(), &needs, 1),
            kResultSuccess);
  EXPECT_EQ(record->segments.segment[0].flag, 42);
  EXPECT_EQ(needs, 1);

  // A record without keys and a missing record get the same result code.
  auto none = typed(u"");
  EXPECT_EQ(coreInputKeyPreparation(core_).prepareInputKeys(none.get(), &needs, 1),
            kResultNullText);
  EXPECT_EQ(coreInputKeyPreparation(core_).prepareInputKeys(nullptr, &needs, 1), kResultNullText);
}

TEST_F(InputKeyPreparationTest, StrokeWildcards) {
  cjktest::TempFolder folder;
  cjktest::writeSet(folder.path(), "chitw_BH", 2, cjktest::kStrokeRows);
  CjkBridge stroke;
  VersionDictionary version{kLanguageTraditionalChinese, 2};
  ASSERT_EQ(stroke.selectConverter(kInputTypeStroke), kResultSuccess);
  ASSERT_EQ(stroke.setUp(kInputTypeStroke, NarrowString(folder.path().c_str()),
                         kLanguageTraditionalChinese),
            kResultSuccess);
  ASSERT_EQ(stroke.setDictionary(&version), kResultSuccess);
  ASSERT_EQ(stroke.reloadData(), kResultSuccess);
  // The calls below pass type 1, as the pinyin test does, so stroke handling follows from the
  // bridge set here.
  core_.setCjkBridge(&stroke);

  struct Case {
    const char* name;
    std::u16string keys;
    std::vector<std::u16string> segments;  // empty: not checked
    uint8_t needs;
    bool textKept;
  };
  // A leading wildcard makes one segment of the keys up to the first apostrophe, so "?一'一" gives
  // "?一". The second output is 1 only where an apostrophe comes before a later wildcard. The
  // array's own text is emptied in each wildcard case and kept for plain strokes.
  const Case cases[] = {
      {"leading wildcard: one segment of all keys", u"?一丨", {u"?一丨"}, 0, false},
      {"leading wildcard: keys before the apostrophe", u"?一'一", {u"?一"}, 0, false},
      {"later wildcard without apostrophe", u"一?", {}, 0, false},
      {"apostrophe before a later wildcard", u"一'一?", {}, 1, false},
      {"plain strokes keep their split", u"一丨", {u"一丨"}, 0, true},
  };
  for (const Case& c : cases) {
    auto record = typed(c.keys);
    uint8_t needs = 9;
    ASSERT_EQ(coreInputKeyPreparation(core_).prepareInputKeys(record.get(), &needs, 1),
              kResultSuccess)
        << c.name;
    EXPECT_EQ(needs, c.needs) << c.name;
    if (!c.segments.empty()) {
      EXPECT_EQ(segmentTexts(record->segments), c.segments) << c.name;
    }
    EXPECT_EQ(record->segments.text[0] != 0, c.textKept) << c.name;
  }
  core_.setCjkBridge(&bridge_);
}

// The steps share one record and must run in this order. Dropping the last of three segments
// leaves "xi" and "an", joined to "xian", with 2 pending. Dropping the next leaves "xi" alone, and
// the count goes to 0, not 1, so the third call finds nothing left to shorten.
TEST_F(InputKeyPreparationTest, ShorterConversionsCountThePendingSegmentsDown) {
  auto record = typed(u"xianxi");
  addSegments(record.get(), {u"xi", u"an", u"xi"}, 3);
  ConversionCandidateState& state = core_.conversionState();
  struct Step {
    EngineResult result;
    std::u16string input;
    uint8_t pendingAfter;
  };
  const Step steps[] = {
      {kResultSuccess, u"xian", 2},
      {kResultSuccess, u"xi", 0},
      {kResultNotFound, u"", 0},
  };
  for (const Step& step : steps) {
    uint8_t first = 0, second = 0, third = 0, length = 0;
    EXPECT_EQ(coreInputKeyPreparation(core_).convertWithoutLastSegment(
                  record.get(), kChinese, &first, &second, &third, &length),
              step.result);
    EXPECT_EQ(record->segments.flag, step.pendingAfter);
    // The failing step gives no new input, so there is nothing more to compare.
    if (step.result != kResultSuccess) continue;
    EXPECT_EQ(std::u16string(state.conversionInput.data(), state.conversionInput.length()),
              step.input);
    EXPECT_EQ(length, step.input.size());
    EXPECT_EQ(state.conversionFlags & (kConversionFlagKana | kConversionFlagRomaji),
              kConversionFlagKana);
  }
  // At least one of the two candidate lists must be filled; which one is left open.
  EXPECT_FALSE(state.primary().empty() && state.secondary().empty()) << "xian converts";
}

// Leaving "to" off the five segments gives "toukyou", 7 units with 4 pending. Without a second
// flag the input is recorded as kana in conversionInput; with the flag set it goes to
// conversionInputAlt, with the romaji and second marks.
TEST_F(InputKeyPreparationTest, ShorterJapaneseConversionsRecordTheirKanaOrRomajiInput) {
  JapaneseInput japanese;
  core_.setCjkBridge(&japanese.bridge);
  ConversionCandidateState& state = core_.conversionState();
  struct Case {
    const char* name;
    bool secondGiven;
    uint16_t modeFlags;
    // Points to the one of the state's two input strings that this case should fill.
    WideString* input;
  };
  const Case cases[] = {
      {"no second flag", false, kConversionFlagKana, &state.conversionInput},
      {"second flag set", true, kConversionFlagRomaji | kConversionFlagSecond,
       &state.conversionInputAlt},
  };
  for (const Case& c : cases) {
    // Emptied so that the candidate checked below must come from this case. The record is new as
    // well, because each conversion lowers its pending count.
    state.primary().clear();
    auto record = typed(u"toukyouto");
    addSegments(record.get(), {u"to", u"u", u"kyo", u"u", u"to"}, 5);
    uint8_t first = 0, second = 1, third = 0, length = 0;
    EXPECT_EQ(
        coreInputKeyPreparation(core_).convertWithoutLastSegment(
            record.get(), kJapanese, &first, c.secondGiven ? &second : nullptr, &third, &length),
        kResultSuccess)
        << c.name;
    EXPECT_EQ(record->segments.flag, 4) << c.name;
    EXPECT_EQ(length, 7) << c.name;
    EXPECT_EQ(std::u16string(c.input->data(), c.input->length()), u"toukyou") << c.name;
    EXPECT_EQ(state.conversionFlags &
                  (kConversionFlagKana | kConversionFlagRomaji | kConversionFlagSecond),
              c.modeFlags)
        << c.name;
    ASSERT_FALSE(state.primary().empty()) << c.name;
    // Looks the first candidate's unit up in the test data, so the check is on the word that was
    // found and not just on there being one.
    EXPECT_EQ(japanese.data.wordOf(state.primary()[0].unitIds[0]), u"東京") << c.name;
  }
  core_.setCjkBridge(&bridge_);
}

}  // namespace
}  // namespace conversiontest
