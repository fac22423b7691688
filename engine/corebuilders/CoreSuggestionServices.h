// The suggestion sources' helpers over a prediction core: each works on the builders' state the
// core owns, with the core's word lookup, lists and scoring settings as they are when it is made.
// Make one where it is used; none outlives the core.
#pragma once

#include "engine/candidates/AutoCorrectSources.h"
#include "engine/candidates/ContextWords.h"
#include "engine/candidates/LetterPredictions.h"
#include "engine/candidates/NgramScoring.h"

class PredictionCore;

ContextWords coreContextWords(PredictionCore& core);
AutoCorrectServices coreAutoCorrectServices(PredictionCore& core);
AutoCorrectSources coreAutoCorrectSources(PredictionCore& core);
NgramScoring coreNgramScoring(PredictionCore& core);
NgramServices coreNgramServices(PredictionCore& core);
LetterPredictions coreLetterPredictions(PredictionCore& core);
