#include "engine/candidates/SuggestionBuilders.h"

#include <algorithm>

#include "engine/core/PredictionCore.h"

EngineResult SuggestionBuilders::generateSuggestions(PredictionCore& core,
                                                     const BuildContext& context) {
  return SourceCandidateBuilders::generateSuggestions(core, context);
}

EngineResult SuggestionBuilders::buildWordContextSuggestions(PredictionCore& core,
                                                             const BuildContext& context,
                                                             const char16_t* text) {
  return SourceCandidateBuilders::buildWordContextSuggestions(core, context, text);
}

EngineResult SuggestionBuilders::buildWordSuggestionList(PredictionCore& core,
                                                         const BuildContext& context,
                                                         KeySuggestionRequest* request) {
  return SourceCandidateBuilders::buildWordSuggestionList(core, context, request);
}

EngineResult SuggestionBuilders::fillCandidateText(PredictionCore& core, SuggestionWord* word) {
  return core.fillWordText(word);
}

EngineResult SuggestionBuilders::searchFollowingWord(PredictionCore& core,
                                                     const SuggestionPassRequest& request,
                                                     RankedSuggestion* candidate) {
  return SourceCandidateBuilders::searchFollowingWord(core, request, candidate);
}

EngineResult SuggestionBuilders::applyStoredCase(PredictionCore& core, WordId word,
                                                 const char16_t* text, uint64_t length,
                                                 char16_t* out) {
  if (text == nullptr || out == nullptr || length >= kWordTextUnits) return kResultMissingObject;
  char16_t source[kWordTextUnits] = {};
  std::copy_n(text, length, source);
  return core.applyStoredCase(word, out, source);
}

CandidateBuilders& engineCandidateBuilders() {
  static SuggestionBuilders builders;
  return builders;
}

void installCandidateBuilders() { setDefaultCandidateBuilders(&engineCandidateBuilders()); }
