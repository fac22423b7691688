// The language-neutral pieces of the phrase-by-phrase search.
#include "engine/candidates/PhraseSlotSearch.h"

#include <string_view>

#include "engine/install/DictionarySetManager.h"

bool phraseNormaliser(DictionarySetManager* manager, uint8_t dictionaryId, double* normaliser) {
  WordId firstEntry = 0;
  uint32_t entries = 0;
  if (manager == nullptr ||
      manager->getEntryRangeById(dictionaryId, &firstEntry, &entries) != kResultSuccess ||
      entries == 0) {
    return false;
  }
  *normaliser = entries;
  return true;
}

uint64_t countReusablePhraseSlots(const PhraseSlot* slots, uint64_t builtFor,
                                  const SegmentArray& segments, uint64_t n) {
  uint64_t reusable = 0;
  if (builtFor <= 1) return reusable;
  const uint64_t bound = std::min(n, builtFor);
  while (reusable < bound) {
    const WideString& text = segments.segment[reusable].text;
    const std::u16string_view segment(text.data() != nullptr ? text.data() : u"", text.length());
    if (std::u16string_view(slots[reusable].text) != segment) break;
    ++reusable;
  }
  return reusable;
}
