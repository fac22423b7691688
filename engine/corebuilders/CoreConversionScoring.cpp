/*
 * Binds the core's conversion state to the same five scoring services that coreBuildServices
 * passes to the conversion builders.
 */
#include "engine/corebuilders/CoreConversionScoring.h"

#include "engine/core/PredictionCore.h"

ConversionScoring conversionScoring(PredictionCore& core) {
  return ConversionScoring(core.conversionState(),
                           {core.dictionaryManager(), core.userDictionary(), core.cjkBridge(),
                            core.appCategory(), core.secondContextWeight()});
}
