// Japanese phrase segmentation (JapanesePhraseSegmentation.cpp): up to three conversions of the
// whole kana reading assembled phrase by phrase, as candidates of kind 11, for the kana builder.
// It works over the builders' shared state (BuilderState) with the builder's services and steps;
// make one where it is needed.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/candidates/ConversionBuildSteps.h"
#include "engine/core/BuilderState.h"

// The most phrases one window of the reading gives the search (matchJapaneseWindow's matches),
// by the context counts.
inline constexpr uint64_t kJapaneseWindowMatches = 5;
class KanaBuildSteps;

class JapanesePhraseSegmentation : private ConversionBuilderBase<KanaBuildSteps> {
 public:
  JapanesePhraseSegmentation(BuilderState& state, const ConversionBuildServices& services,
                             KanaBuildSteps& steps)
      : ConversionBuilderBase(state, services, steps) {}

  // Up to three kind-11 candidates, the best paths of phrases through the kana reading's segments
  // (at most 40), scored by the context caches' word and pair counts. 1 done (also when nothing
  // passed the filter); 3 no path, one segment or more than 40 segments; 0 no usable dictionary;
  // 110 a null record or list; a window's failure.
  EngineResult addJapaneseSegmentationCandidates(InputRecord* input, uint8_t dictionaryId,
                                                 SuggestionEntryList* output, uint16_t room);
  // The best paths through the last of positions slots (at most three, within room, none of
  // score 0 or with a text that is no phrase) as kind-11 candidates: 1; 3 fewer than two or more
  // than 40 positions.
  EngineResult offerJapanesePaths(InputRecord* input, uint64_t positions,
                                  SuggestionEntryList* output, uint16_t room);
  // Up to kJapaneseWindowMatches conversions of the segments [start, end) by the context counts
  // (matches holds that many): 1; 3 none; 23 a phrase text over 30 units or more than 10
  // single-character components; the converter's failure.
  EngineResult matchJapaneseWindow(SegmentArray* segments, uint64_t start, uint64_t end,
                                   SegmentWord* matches, uint8_t dictionaryId, uint8_t* wholeInput,
                                   uint64_t* matchCount);
};

// False for an empty text, one with ASCII letters or symbols, Japanese punctuation and brackets,
// full-width symbols and letters, Greek, Cyrillic or box drawing, half-width katakana mixed with
// other characters, or digits only.
bool isConvertiblePhraseText(const char16_t* text);
