// The prediction core's date, number and key-preparation builders: the builders' state the core
// owns, with the core's word lookup, CJK bridge and input type as they are when one is made, the
// date and number forms adding through the core's candidate adding. Make one where it is used.
#pragma once

#include "engine/candidates/DateExpressions.h"
#include "engine/candidates/InputKeyPreparation.h"
#include "engine/candidates/NumberExpressions.h"
#include "engine/candidates/NumberForms.h"
#include "engine/corebuilders/CoreCandidateAdding.h"

class PredictionCore;

CjkBridgeServices coreBridgeServices(PredictionCore& core);
InputKeyPreparation coreInputKeyPreparation(PredictionCore& core);
NumberExpressions coreNumberExpressions(PredictionCore& core);

class CoreDateExpressions final : private CoreCandidateAdding, public DateExpressions {
 public:
  explicit CoreDateExpressions(PredictionCore& core);
};

class CoreNumberForms final : private CoreCandidateAdding, public NumberForms {
 public:
  explicit CoreNumberForms(PredictionCore& core);
};
