// The prediction core's Chinese conversion builder: the builders' state the core owns, with the
// core's bridge, word lookup, navigation words, scoring services and options as they are when it
// is made, and the core's tables, conversion pages, phrase slots, sentence converter and builder
// set for its steps. Make one for each request.
#pragma once

#include "engine/candidates/ChineseCandidateBuilder.h"
#include "engine/corebuilders/CoreConversionSteps.h"

class PredictionCore;

class CoreChineseCandidateBuilder final : private CoreConversionSteps<ChineseBuildSteps>,
                                          public ChineseCandidateBuilder {
 public:
  explicit CoreChineseCandidateBuilder(PredictionCore& core);
  // The builder's steps refer to the object itself.
  CoreChineseCandidateBuilder(const CoreChineseCandidateBuilder&) = delete;
  CoreChineseCandidateBuilder& operator=(const CoreChineseCandidateBuilder&) = delete;

 private:
  void setAssociationSwitch(uint8_t on) override;
  bool suppressesSuggestions(uint8_t dictionaryId) override;
  EngineResult findContextLanguage(TokenNode* node, uint8_t* id) override;
  EngineResult convertReadingToSentence(InputRecord* input, const char16_t* reading,
                                        char16_t* sentence, uint8_t apply) override;
  EngineResult convertSegmentPrefix(WordCandidateList* exact, WordCandidateList* completions,
                                    InputRecord* input, uint8_t dictionaryId, uint8_t* phraseFlag,
                                    uint8_t* segmentedFlag, uint8_t* extraFlag,
                                    uint8_t* length) override;
};
