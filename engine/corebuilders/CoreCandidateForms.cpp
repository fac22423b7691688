/*
 * Assembles the date, number and key-preparation helpers from the core's builder state; the bridge
 * services are gathered anew for whichever helper is made.
 */
#include "engine/corebuilders/CoreCandidateForms.h"

#include "engine/core/PredictionCore.h"

CjkBridgeServices coreBridgeServices(PredictionCore& core) {
  return {core.words(), core.cjkBridge(), core.currentInputType()};
}

InputKeyPreparation coreInputKeyPreparation(PredictionCore& core) {
  return {core.builderState(), coreBridgeServices(core)};
}

NumberExpressions coreNumberExpressions(PredictionCore& core) {
  return NumberExpressions(core.currentInputType());
}

// CoreCandidateAdding comes first in the base list, so it is already built when DateExpressions
// takes *this as its way of adding.
CoreDateExpressions::CoreDateExpressions(PredictionCore& core)
    : CoreCandidateAdding(core),
      DateExpressions(core.builderState(), coreBridgeServices(core), *this) {}

CoreNumberForms::CoreNumberForms(PredictionCore& core)
    : CoreCandidateAdding(core),
      NumberForms(core.builderState(), coreBridgeServices(core), *this) {}
