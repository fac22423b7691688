// Typed readings, as the HMI's key packets deliver them, through syllable splitting, candidate
// building and the tone-mark key over small Zhuyin, Pinyin and stroke sets. Any UTF-16 text of
// up to 255 units, with apostrophes, "?" and tone marks anywhere, must convert or be refused
// without a read outside the reading, the keys or the phrase entries; in Pinyin every fuzzy bit
// is set, so the reading also expands into its swap variants.
//
// Input: byte 0 chooses the options (bit 0 the Zhuyin sentence type, bit 1 incremental, bit 2
// keep the reading, bit 3 exact reading, bit 4 the space tone, bit 5 converted text, bit 6
// Pinyin with every fuzzy bit, bit 7 stroke input; bit 7 wins over bit 6, both over bit 0); the
// rest is the reading as UTF-16 little-endian units.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/cjk/ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"
#include "support/ChineseTableSet.h"

namespace {

constexpr size_t kMaxUnits = 255;

struct Setup {
  FuzzTempFolder folder;
  ChineseConverter zhuyin;
  ChineseConverter sentence;
  ChineseConverter pinyin;
  ChineseConverter stroke;
  Setup() {
    CHECK(folder.ok());
    std::filesystem::create_directories(folder.file("Dictionaries"));
    std::vector<uint8_t> table;
    CHECK(writeFuzzTableSet(folder.file(""), 2, &table));
    CHECK(writeFuzzReadingSets(folder.file("")));
    const NarrowString data(folder.file("").c_str());
    const std::pair<ChineseConverter*, uint32_t> converters[] = {
        {&zhuyin, kInputTypeZhuyin},
        {&sentence, kInputTypeZhuyinSentence},
        {&pinyin, kInputTypePinyin},
        {&stroke, kInputTypeStroke}};
    for (const auto& [converter, inputType] : converters) {
      CHECK(converter->setUp(inputType, data, 69) == kResultSuccess);
      CHECK(converter->loadData() == kResultSuccess);
    }
    pinyin.setFuzzyMask(kFuzzyAll);
  }

  ChineseConverter& choose(uint8_t options) {
    if ((options & 0x80) != 0) return stroke;
    if ((options & 0x40) != 0) return pinyin;
    return (options & 1) != 0 ? sentence : zhuyin;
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
  ChineseConverter& converter = setup.choose(options);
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
  CHECK(converter.readingVariants().empty());
  uint16_t mark = 0;
  converter.nextToneMark(reading.c_str(), reading.size(), options, &mark);
  CHECK(mark == 0 || isZhuyinToneMark(mark) || mark == u'0');
  return 0;
}
