// The context-count scoring of the prediction core's conversion lists.
#pragma once

#include "engine/candidates/ConversionScoring.h"

class PredictionCore;

// The prediction core's scoring: its conversion state with its dictionaries, bridge, application
// category and weights as they are now.
ConversionScoring conversionScoring(PredictionCore& core);
