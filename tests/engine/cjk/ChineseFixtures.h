// The small Chinese data sets of the conversion tests, written by the project's writer, and the
// input records that carry a typed reading with its segments.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CjkTestData.h"
#include "engine/cjk/ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace cjktest {

// Zhuyin: 中 and 鐘 share ㄓㄨㄥ; 馬 stands under ㄇㄚ and under ㄇㄚˇ; 西安 is the only reading
// that begins with ㄒㄧ.
inline std::vector<Row> zhuyinConversionRows() {
  std::vector<Row> rows = kZhuyinRows;
  rows.push_back({"ㄇㄚ", {2}, u"馬", 10});
  rows.push_back({"ㄇㄚˇ", {3}, u"馬", 20});
  rows.push_back({"ㄒㄧㄢ", {2, 1}, u"西安", 30});
  return rows;
}

// Pinyin: zhang beside zhong, zhongguoren in the third trie.
inline std::vector<Row> pinyinConversionRows() {
  std::vector<Row> rows = kPinyinRows;
  rows.push_back({"zhang", {5}, u"張", 10});
  rows.push_back({"zhongguoren", {5, 3, 3}, u"中國人", 10});
  return rows;
}

// Stroke: 一, 十 and 土 by their strokes.
inline const std::vector<Row> kStrokeRows = {
    {"一", {1}, u"一", 10},
    {"一丨", {2}, u"十", 10},
    {"一丨一", {3}, u"土", 10},
};

// A converter loaded with a set written into its own temporary folder.
class LoadedSet {
 public:
  LoadedSet(const char* stem, uint8_t language, uint32_t inputType, const std::vector<Row>& rows)
      : dictionary_(language, 2) {
    writeSet(folder_.path(), stem, 2, rows);
    EXPECT_EQ(converter.setUp(inputType, NarrowString(folder_.path().c_str()), language),
              kResultSuccess);
    converter.setDictionary(&dictionary_);
    EXPECT_EQ(converter.loadData(), kResultSuccess);
  }

  ChineseConverter converter;

 private:
  TempFolder folder_;
  VersionDictionary dictionary_;
};

inline std::unique_ptr<LoadedSet> zhuyinSet(uint32_t inputType = kInputTypeZhuyin) {
  return std::make_unique<LoadedSet>("chitw_ZY", kLanguageTraditionalChinese, inputType,
                                     zhuyinConversionRows());
}

inline std::unique_ptr<LoadedSet> pinyinSet(std::vector<Row> rows = pinyinConversionRows()) {
  return std::make_unique<LoadedSet>("chicn_PY", kLanguageSimplifiedChinese, kInputTypePinyin,
                                     rows);
}

// A segment: its text and whether it is a complete syllable.
struct Piece {
  std::u16string text;
  uint8_t complete = 1;
};

inline void setSegments(SegmentArray* segments, const std::vector<Piece>& pieces) {
  segments->reset();
  for (const Piece& piece : pieces) {
    Segment& segment = segments->segment[segments->segmentCount];
    ASSERT_TRUE(segment.text.assign(piece.text.c_str(), piece.text.size()));
    segment.flag = piece.complete;
    segments->index[segments->segmentCount] = piece.text.size();
    ++segments->segmentCount;
  }
}

inline std::unique_ptr<InputRecord> typedRecord(const std::u16string& reading,
                                                const std::vector<Piece>& pieces) {
  auto record = std::make_unique<InputRecord>();
  EXPECT_TRUE(record->keyText.assign(reading.c_str(), reading.size()));
  setSegments(&record->segments, pieces);
  return record;
}

inline std::u16string unitsOf(const WordCandidate& candidate) {
  std::u16string out;
  for (uint8_t k = 0; k < candidate.unitCount; ++k) {
    out += static_cast<char16_t>(candidate.unitIds[k]);
  }
  return out;
}

inline std::vector<std::u16string> phrasesOf(const WordCandidateList& list) {
  std::vector<std::u16string> out;
  for (const WordCandidate& candidate : list) out.push_back(unitsOf(candidate));
  return out;
}

}  // namespace cjktest
