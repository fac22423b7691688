// Entry points through which the engine core configures the prediction core and the candidate
// builders apply stored capitals: mixed-case patterns, stored case, recent words and the input
// type.
#include "engine/cjk/CjkBridge.h"
#include "engine/core/CoreResults.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/MixedCasePatternTable.h"

EngineResult PredictionCore::loadMixedCasePatterns(const char* folder, const void*) {
  if (folder == nullptr) return kResultNullText;
  if (mixedCasePatterns_ == nullptr) return kResultMissingObject;
  return mixedCasePatterns_->loadFolder(folder);
}

EngineResult PredictionCore::applyStoredCase(WordId word, char16_t out[kWordTextUnits],
                                             const char16_t* source) {
  return storedCase().apply(word, out, source);
}

EngineResult PredictionCore::clearRecentWords() {
  state_.sources.recentWords.clear();
  return kResultSuccess;
}

uint32_t PredictionCore::currentInputType() const { return inputTypeOf(cjkBridge_); }
