// The engine core's intents learning paths, which the prediction core runs over the committed
// text.
#include "EngineStatus.h"
#include "engine/core/CoreReports.h"
#include "engine/core/EngineCore.h"
#include "engine/core/PredictionCore.h"

using corereports::reported;

// Without a prediction core this reports kResultMissingObject; otherwise the core's own result
// comes back unchanged.
EngineResult EngineCore::learnForIntentsA(TokenNode* last) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnForIntentsA(last);
}

// Neither last nor option is checked here; both reach the prediction core as given.
EngineResult EngineCore::learnForIntentsB(TokenNode* last, uint8_t option) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnForIntentsB(last, option);
}

// The untyped argument must point to double storage or be null, since static_cast from void*
// checks nothing at run time.
EngineResult EngineCore::learnForIntentsC(TokenNode* last, void* argument) {
  if (predictionCore_ == nullptr) return reported(kResultMissingObject, __LINE__);
  return predictionCore_->learnForIntentsC(last, static_cast<double*>(argument));
}
