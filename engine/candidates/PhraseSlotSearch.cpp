// The language-neutral pieces of the phrase-by-phrase search.
#include "engine/candidates/PhraseSlotSearch.h"

#include "engine/core/PredictionCore.h"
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

EngineResult preparePhraseSearch(PredictionCore* core, PhraseSlotSet set,
                                 const SegmentArray& segments, uint64_t n, uint8_t dictionaryId,
                                 double* normaliser, uint64_t* reusable) {
  *reusable = 0;
  if (!phraseNormaliser(core->dictionarySetManager(), dictionaryId, normaliser)) return kResultFalse;
  const EngineResult slotsMade = core->matchPhraseSlotsToInput();
  if (slotsMade != kResultSuccess) return slotsMade;
  const bool japanese = set == PhraseSlotSet::kJapanese;
  if ((japanese ? core->japanesePhraseSlots() : core->chinesePhraseSlots()) == nullptr) {
    return kResultFalse;
  }
  const EngineResult counted = japanese
                                   ? core->countMatchingJapaneseSlotTexts(segments, n, reusable)
                                   : core->countMatchingSlotTexts(segments, n, reusable);
  if (counted != kResultSuccess) return counted;
  if (*reusable != n) core->resetPhraseSlots(*reusable);
  return kResultSuccess;
}
