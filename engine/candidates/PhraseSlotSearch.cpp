// The language-neutral pieces of the phrase-by-phrase search.
#include "engine/candidates/PhraseSlotSearch.h"

#include "engine/candidates/ConversionBuildSteps.h"
#include "engine/core/BuilderState.h"
#include "engine/install/DictionarySetManager.h"

bool phraseNormaliser(DictionarySetManager* manager, uint8_t dictionaryId, double* normaliser) {
  WordId firstEntry = 0;
  uint32_t entries = 0;
  // The order matters: the null test guards the call, and the call fills the count tested last. An
  // empty dictionary is refused because callers divide by the result, and *normaliser stays
  // untouched on failure.
  if (manager == nullptr ||
      manager->getEntryRangeById(dictionaryId, &firstEntry, &entries) != kResultSuccess ||
      entries == 0) {
    return false;
  }
  *normaliser = entries;
  return true;
}

EngineResult collectWindowCandidates(BuilderState& state, ConversionBuildSteps& steps,
                                     WordCandidateList (&lists)[2], uint8_t dictionaryId,
                                     uint16_t wanted, bool sorted, uint16_t* ranked) {
  // Must come before the page is filled in, because the page takes state.conversionCandidates as
  // it stands at that moment and the candidates are made on first use.
  const EngineResult created = steps.createConversionCandidates();
  if (created != kResultSuccess) return created;
  PageCollection page;
  page.candidates = state.conversionCandidates;
  page.lists = lists;
  page.dictionaryId = dictionaryId;
  page.wanted = wanted;
  page.count = ranked;
  page.allowEmpty = true;
  return sorted ? steps.collectConversionCandidates(page)
                : steps.collectConversionCandidatesUnsorted(page);
}
