// ConversionWorkingState: the conversion part of the builders' working state, made and cleared as
// the input changes: the phrase slots of the segments (one set for Japanese input, another for the
// rest), the conversion and sentence candidates, the sentence lattice of the sentence input types
// and the conversion input fields. The bridge the owner attaches at the time (alphabetic input
// without one) and the current language decide which slot set suits the input.
//
// Each operation answers 1 unless stated; the makers answer 16 (reported) when memory runs out.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/core/BuilderState.h"

class CjkBridge;
class WordLookup;

class ConversionWorkingState {
 public:
  // All three belong to the owner and outlive this object; bridge is the owner's slot, read at
  // each call.
  ConversionWorkingState(BuilderState& state, WordLookup& words, CjkBridge* const& bridge)
      : state_(state), words_(words), bridge_(bridge) {}
  ConversionWorkingState(const ConversionWorkingState&) = delete;
  ConversionWorkingState& operator=(const ConversionWorkingState&) = delete;

  // The conversion candidates, the input fields reset, the slot set of the input, the lattice
  // of the sentence input types and the sentence candidates; existing arrays are kept.
  EngineResult initConversionState();
  EngineResult createConversionCandidates();
  EngineResult createPhraseSlots();
  EngineResult resetConversionInput();
  EngineResult resetPhraseSlots(uint64_t first);
  EngineResult resetConversionState();
  EngineResult freePhraseSlots();
  EngineResult freeAlphabeticPhraseSlots(uint64_t count);
  EngineResult releaseConversionState();
  EngineResult releaseConversionStateKeepingJapaneseSlots(uint64_t count);
  EngineResult releaseConversionCandidates();
  EngineResult resetConversionCandidates();
  EngineResult createSentenceCandidates();
  EngineResult releaseSentenceCandidates();
  EngineResult resetSentenceCandidates();
  EngineResult createSentenceLattice();
  EngineResult freeSentenceLattice();
  EngineResult resetSentenceLattice(uint64_t column);
  // From the column on every column cleared, none in use; the list (when given) emptied.
  EngineResult resetSentenceLattice(uint64_t column, SentenceCandidateList* list);
  // How many of the first n segments still have their texts in the slots of the same positions,
  // so that the paths found there can be kept; 0 while the slots were built for at most one
  // segment. 1, or 0 when a comparison fails.
  EngineResult countMatchingSlotTexts(const SegmentArray& segments, uint64_t n, uint64_t* count);
  EngineResult countMatchingJapaneseSlotTexts(const SegmentArray& segments, uint64_t n,
                                              uint64_t* count);
  // Frees the slot set that does not suit the current input and makes the one that does.
  EngineResult matchPhraseSlotsToInput();

  PhraseSlot* chinesePhraseSlots() const { return state_.chinesePhraseSlots; }
  PhraseSlot* japanesePhraseSlots() const { return state_.japanesePhraseSlots; }
  uint64_t phraseSlotCount() const { return state_.phraseSlotCount; }
  void setPhraseSlotCount(uint64_t count) { state_.phraseSlotCount = count; }
  RankedSuggestion** conversionCandidates() const { return state_.conversionCandidates; }
  RankedSuggestion** sentenceCandidates() const { return state_.sentenceCandidates; }
  uint16_t sentenceCandidateCount() const { return state_.sentenceCandidateCount; }
  SentenceLattice* sentenceLattice() const { return state_.sentenceLattice; }
  ConversionInput& conversionInput() { return state_.conversionInput; }

 private:
  bool japaneseInput();
  EngineResult freeSlotSet(PhraseSlot** slots, uint64_t count);

  BuilderState& state_;
  WordLookup& words_;
  CjkBridge* const& bridge_;
};
