// The engine core's intents operations: loading the intents model and its sentiment data from the
// "Dictionaries" folder, its results and settings, and the learning paths, which the prediction
// core runs over the committed text.
#include "EngineStatus.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"

namespace {

using corereports::reported;

// Load modes of the intents engine: the compiled model, or the rules compiled first.
constexpr uint32_t kLoadCompiled = 0;
constexpr uint32_t kCompileRules = 1;

}  // namespace

EngineResult EngineCore::loadIntents() {
  if (intentEngine_ == nullptr || dictionarySetManager_ == nullptr)
    return reported(kResultMissingObject, __LINE__);
  if (intentEngine_->isModelLoaded()) return kResultSuccess;
  const char* folder = dictionarySetManager_->dictionariesFolder();
  const EngineResult result = intentEngine_->load(folder, kLoadCompiled, nullptr, nullptr);
  if (result != kResultSuccess) return result;
  return intentEngine_->loadSentiment(folder, kLoadCompiled);
}

EngineResult EngineCore::loadIntentsWithOptions(const char* folder, const char* dictionaryVersion,
                                                const char* fileVersion, uint8_t compiledOnly) {
  if (intentEngine_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return intentEngine_->load(folder, compiledOnly != 0 ? kLoadCompiled : kCompileRules,
                             dictionaryVersion, fileVersion);
}

EngineResult EngineCore::clearIntents() {
  if (intentEngine_ != nullptr) intentEngine_->clear();
  return kResultSuccess;
}

EngineResult EngineCore::resetIntents() {
  if (intentEngine_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return intentEngine_->resetIntents();
}

EngineResult EngineCore::getIntents(IntentResultList* results, uint32_t count, uint8_t withTexts,
                                    uint8_t needIntent, uint8_t needCategory, uint8_t addTrending) {
  if (intentEngine_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return intentEngine_->getIntents(results, count, withTexts, needIntent, needCategory,
                                   addTrending);
}

EngineResult EngineCore::setIntentsValue(uint32_t value) {
  if (intentEngine_ == nullptr) return reported(kResultMissingObject, __LINE__);
  intentEngine_->setIntentsValue(value);
  return kResultSuccess;
}

EngineResult EngineCore::learnForIntentsA(TokenNode* last) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnForIntentsA(last);
}

EngineResult EngineCore::learnForIntentsB(TokenNode* last, uint8_t option) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnForIntentsB(last, option);
}

EngineResult EngineCore::learnForIntentsC(TokenNode* last, void* argument) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnForIntentsC(last, static_cast<double*>(argument));
}
