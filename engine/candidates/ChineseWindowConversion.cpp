// One window of a Chinese reading converted as a reading of its own, for the phrase segmentation
// and the first-phrase search; a window converted before for the same reading is answered from
// the builders' kept conversions (engine/core/ConvertedWindows.h).
#include <string>
#include <utility>

#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/candidates/PhraseSlotSearch.h"
#include "engine/cjk/CjkBridge.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Appends the value as four units, so that a key's fields cannot run into one another.
void appendValue(std::u16string* key, uint64_t value) {
  for (int shift = 0; shift < 64; shift += 16)
    key->push_back(static_cast<char16_t>(value >> shift));
}

}  // namespace

std::u16string ChineseCandidateBuilder::chineseWindowOwner(const SegmentArray& segments,
                                                           uint8_t dictionaryId,
                                                           uint64_t* revision) {
  std::u16string owner;
  appendValue(&owner, dictionaryId);
  appendValue(&owner, services_.inputType);
  appendValue(&owner, services_.bridge != nullptr ? services_.bridge->fuzzyMask() : 0);
  appendValue(&owner, services_.bridge != nullptr ? services_.bridge->chineseDataLoads() : 0);
  if (markedOwner_.has_value()) {
    owner += *markedOwner_;
  } else {
    const WideString& first = segments.segment[0].text;
    owner.append(segmentTextUnits(first), first.length());
  }
  DictionaryManager* manager = services_.scoring.dictionaries;
  const UserDictionary* user = manager != nullptr ? manager->userDictionary() : nullptr;
  *revision = user != nullptr ? user->revision() : 0;
  return owner;
}

EngineResult ChineseCandidateBuilder::convertChineseWindow(const SegmentArray& segments,
                                                           uint64_t start, uint64_t end,
                                                           const char16_t* keys, uint64_t length,
                                                           uint8_t dictionaryId,
                                                           const ConvertedWindow** converted) {
  *converted = nullptr;
  if (services_.bridge == nullptr) return kResultMissingObject;
  uint64_t revision = 0;
  const std::u16string owner = chineseWindowOwner(segments, dictionaryId, &revision);
  state_.convertedWindows.keepOnlyFor(owner, revision);

  // The window record holds nothing else of the input: the segments and the keys are the window.
  std::u16string key;
  for (uint64_t i = start; i < end; ++i) {
    const Segment& segment = segments.segment[i];
    appendValue(&key, segment.text.length());
    appendValue(&key, segment.flag);
    appendValue(&key, segment.value);
    key.append(segmentTextUnits(segment.text), segment.text.length());
  }
  key.append(keys, length);
  *converted = state_.convertedWindows.find(key);
  if (*converted != nullptr) return kResultSuccess;

  InputRecord* window = nullptr;
  const EngineResult made = chineseWindowRecord(segments, start, end, keys, length, &window);
  if (made != kResultSuccess) return made;
  ConvertedWindow conversion;
  conversion.result = services_.bridge->buildChineseCandidates(
      window, &conversion.completions, &conversion.exact, &conversion.phraseFlag, 1,
      &conversion.segmentedFlag, dictionaryId, 0, &conversion.extraFlag, &conversion.moreFlag, 0);
  if (conversion.result != kResultSuccess && conversion.result != kResultNotFound) {
    return conversion.result;
  }
  *converted = state_.convertedWindows.keep(key, std::move(conversion));
  return kResultSuccess;
}
