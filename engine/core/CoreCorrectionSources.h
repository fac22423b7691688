// The prediction core as the sources of its correction lists: its candidate builders' services
// and the objects attached to it at the moment.
#pragma once

#include "engine/core/CorrectionLists.h"

class PredictionCore;

class CoreCorrectionSources final : public CorrectionListSources {
 public:
  // core owns this object.
  explicit CoreCorrectionSources(PredictionCore& core) : core_(core) {}
  CoreCorrectionSources(const CoreCorrectionSources&) = delete;
  CoreCorrectionSources& operator=(const CoreCorrectionSources&) = delete;

  CorrectionSettings correctionSettings() override;
  EngineResult fillCandidateText(SuggestionWord* word) override;
  EngineResult applyStoredCase(WordId word, const char16_t* text, uint64_t length,
                               char16_t* out) override;
  EngineResult collectCacheCandidates(const CacheCollectionArgs& args, uint8_t languageId,
                                      uint32_t mode, CacheCandidate* table, uint64_t capacity,
                                      uint64_t* count) override;
  EngineResult collectNextWordsIntoCacheTable(WordId previous, WordId beforePrevious,
                                              CacheCandidate* table, uint64_t capacity,
                                              uint64_t* count) override;

 private:
  PredictionCore& core_;
};
