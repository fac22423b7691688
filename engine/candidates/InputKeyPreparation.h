// Preparation of typed CJK keys before a conversion: the keys before the cursor are split into the
// active converter's syllable segments (stroke wildcards "?" and typed apostrophes taken into
// account), the previous split is reused while the keys stay the same, and the builder learns
// whether the input needs phrase conversion (more than one segment, or for stroke input a typed
// apostrophe). The shorter conversions of the same keys convert all pending segments but the last
// through a reduced copy of the input record, into the builders' conversion state.
//
// The segment array's flag byte is its pending count: the segments of the current conversion
// still to be converted. Its text buffer keeps the lower-cased keys of the last split.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/candidates/CjkBridgeServices.h"
#include "engine/core/BuilderState.h"

struct InputRecord;
struct SegmentArray;

class InputKeyPreparation {
 public:
  InputKeyPreparation(BuilderState& state, const CjkBridgeServices& services)
      : state_(state), services_(services) {}

  // Clears the segments for the current language and input type unless keep is set.
  void resetSegmentation(SegmentArray* segments, int32_t keep);
  // inputType 1: the bridge's.
  EngineResult prepareInputKeys(InputRecord* input, uint8_t* needsConversion, int32_t inputType);
  EngineResult convertWithoutLastSegment(InputRecord* input, uint8_t dictionaryId, uint8_t* first,
                                         uint8_t* second, uint8_t* third, uint8_t* length);

 private:
  BuilderState& state_;
  CjkBridgeServices services_;
};
