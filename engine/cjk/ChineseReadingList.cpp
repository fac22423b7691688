// Multi-reading conversion: one typed reading may stand for several (fuzzy Pinyin), and each
// reading of the ordered list is converted in turn with the ordinary passes, all candidates going
// into the caller's two vectors. A reading with an apostrophe, or whose syllables are incomplete,
// is converted by segments; the others as a whole. The user dictionary is asked per reading, or
// once over the whole reading set when the readings were found under key ids.
#include <memory>
#include <new>

#include "ChineseConverter.h"
#include "engine/input/session/SessionRecords.h"

namespace {

constexpr uint64_t kSegmentsChecked = 5;
constexpr uint64_t kMaxListSegments = 4;

// Whether a reading must be converted by segments: its first segment is a complete piece of one
// unit in a longer reading, or one of the first segments before the last is incomplete.
bool incompleteSplit(const SegmentArray& segments, uint64_t length) {
  if (segments.segmentCount == 0) return false;
  if (segments.segment[0].flag != 0 && segments.index[0] == 1 && length > 1) return true;
  for (uint64_t j = 0; j + 1 < segments.segmentCount && j < kSegmentsChecked; ++j) {
    if (segments.segment[j].flag != 1) return true;
  }
  return false;
}

}  // namespace

EngineResult ChineseConverter::convertReadingList(ReadingList* list, WordCandidateList* completions,
                                                  WordCandidateList* exact, uint8_t* phraseFlag,
                                                  uint8_t keepReading, uint8_t* segmentedFlag,
                                                  uint8_t exactReading, uint8_t* extraFlag,
                                                  uint8_t dictionaryId, uint8_t incremental,
                                                  uint8_t found, InputRecord* record) {
  if (list == nullptr || completions == nullptr || exact == nullptr || phraseFlag == nullptr ||
      segmentedFlag == nullptr || extraFlag == nullptr ||
      (sentenceMode_ != 0 && record == nullptr)) {
    return kResultNotServed;
  }
  std::unique_ptr<SegmentArray> local(new (std::nothrow) SegmentArray);
  if (!local) return kResultOutOfMemory;
  int32_t more = 0;
  ChinesePassArgs pass;
  pass.exact = exact;
  pass.completions = completions;
  pass.phraseFlag = phraseFlag;
  pass.segmentedFlag = segmentedFlag;
  pass.extraFlag = extraFlag;
  pass.moreFlag = &more;
  pass.segments = local.get();
  pass.readingMap = list;
  pass.keepReading = keepReading;
  pass.dictionaryId = dictionaryId;
  pass.incremental = incremental;
  pass.exactReading = exactReading;
  pass.convertedSource = record != nullptr && record->compositionType == 6 ? 1 : 0;
  pass.spaceTone = record != nullptr ? record->toneState : 0;
  uint8_t split = 0;
  bool converted = false;
  for (auto& [key, reading] : *list) {
    if (reading.done != 0) continue;
    const uint64_t length = reading.text.size() < kPhraseTextCapacity ? reading.text.size() : 0;
    const char16_t* text = reading.text.c_str();
    if (workBuffers_[2].isReady()) workBuffers_[2].reset();
    split = 0;
    if (sentenceMode_ == 0) {
      local->reset();
      if (containsUnit(text, length, kSyllableSeparator)) {
        splitReadingAtApostrophes(text, length, local.get());
        split = 1;
      } else {
        splitSyllables(text, length, local.get());
      }
    } else {
      if (!copySegmentArray(record->segments, local.get())) return kResultOutOfMemory;
      split = local->segmentCount > 1 ? 1 : 0;
    }
    if (split == 0 && incompleteSplit(*local, length)) split = 1;
    pass.reading = text;
    pass.length = length;
    bool passFound = false;
    if (local->segmentCount <= kMaxListSegments && length > 0) {
      if (split == 0) passFound = convertWholeReading(pass) == kResultSuccess;
      if (!passFound && split != 0) passFound = convertBySegments(pass) == kResultSuccess;
    }
    if (found == 0) {
      const EngineResult user = predictUserReadings(text, length, *local, pass, split, nullptr);
      if (user != kResultSuccess && user != kResultNotFound) return user;
    }
    if (!passFound && (!exact->empty() || !completions->empty())) {
      *phraseFlag = 1;
      if (split != 0) *segmentedFlag = 1;
    }
    reading.done = 1;
    converted = true;
  }
  if (found == 1 && converted && !list->empty()) {
    // The first reading goes with its own length: a later reading's length may run past it.
    const ReadingListEntry& first = list->begin()->second;
    const uint64_t length = first.text.size() < kPhraseTextCapacity ? first.text.size() : 0;
    pass.reading = first.text.c_str();
    pass.length = length;
    const EngineResult user =
        predictUserReadings(first.text.c_str(), length, *local, pass, split, &variantTexts_);
    if (user != kResultSuccess && user != kResultNotFound) return user;
  }
  return !exact->empty() || !completions->empty() ? kResultSuccess : kResultNotFound;
}
