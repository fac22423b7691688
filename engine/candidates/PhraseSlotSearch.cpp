// The language-neutral pieces of the phrase-by-phrase search.
#include "engine/candidates/PhraseSlotSearch.h"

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
