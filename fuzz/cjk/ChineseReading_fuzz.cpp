// Typed readings, as the HMI's key packets deliver them, through syllable splitting, candidate
// building and the tone-mark key over a small Zhuyin set. Any UTF-16 text of up to 255 units,
// with apostrophes, "?" and tone marks anywhere, must convert or be refused without a read
// outside the reading, the keys or the phrase entries.
//
// Input: byte 0 chooses the options (bit 0 the Zhuyin sentence type, bit 1 incremental, bit 2
// keep the reading, bit 3 exact reading, bit 4 the space tone, bit 5 converted text); the rest is
// the reading as UTF-16 little-endian units.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "ChineseTableSet.h"
#include "engine/cjk/ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace {

constexpr size_t kMaxUnits = 255;

struct Setup {
  FuzzTempFolder folder;
  ChineseConverter zhuyin;
  ChineseConverter sentence;
  Setup() {
    CHECK(folder.ok());
    std::filesystem::create_directories(folder.file("Dictionaries"));
    std::vector<uint8_t> table;
    CHECK(writeFuzzTableSet(folder.file(""), 2, &table));
    const NarrowString data(folder.file("").c_str());
    CHECK(zhuyin.setUp(kInputTypeZhuyin, data, 69) == kResultSuccess);
    CHECK(zhuyin.loadData() == kResultSuccess);
    CHECK(sentence.setUp(kInputTypeZhuyinSentence, data, 69) == kResultSuccess);
    CHECK(sentence.loadData() == kResultSuccess);
  }
};

void checkCandidates(const WordCandidateList& list, uint64_t length) {
  for (const WordCandidate& candidate : list) {
    CHECK(candidate.unitCount <= kWordCandidateUnits);
    CHECK(candidate.inputLength <= length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size == 0) return 0;
  const uint8_t options = data[0];
  std::u16string reading;
  for (size_t i = 1; i + 1 < size && reading.size() < kMaxUnits; i += 2) {
    reading.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  }
  ChineseConverter& converter = (options & 1) != 0 ? setup.sentence : setup.zhuyin;
  auto record = std::make_unique<InputRecord>();
  if (!record->keyText.assign(reading.c_str(), reading.size())) return 0;
  converter.splitSyllables(reading.c_str(), reading.size(), &record->segments);
  record->toneState = (options & 16) != 0 ? 5 : 0;
  record->compositionType = (options & 32) != 0 ? 6 : 1;
  WordCandidateList exact;
  WordCandidateList completions;
  uint8_t phraseFlag = 0, segmentedFlag = 0, extraFlag = 0;
  int32_t moreFlag = 0;
  converter.buildChineseCandidates(record.get(), &completions, &exact, &phraseFlag,
                                   (options >> 2) & 1, &segmentedFlag, 69, (options >> 3) & 1,
                                   &extraFlag, &moreFlag, (options >> 1) & 1);
  checkCandidates(exact, reading.size());
  checkCandidates(completions, reading.size());
  uint16_t mark = 0;
  converter.nextToneMark(reading.c_str(), reading.size(), options, &mark);
  CHECK(mark == 0 || isZhuyinToneMark(mark) || mark == u'0');
  return 0;
}
