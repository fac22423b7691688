// The conversion pages: one page's worth of a conversion list taken into the working candidates
// with display texts and recorded in the page cache (ConversionPages.cpp), and the suggestion
// entries made from the working candidates, with the replay of a recorded page
// (ConversionEntries.cpp).
//
// The pages work over the builders' shared state (the conversion state, the suggestion sources'
// page cache, the working candidates and the suggestion pass's transliteration mode) with the
// services of the moment and the steps they hand back to the prediction core
// (ConversionPageSteps).
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"
#include "engine/core/WordLookupLimits.h"

class CjkBridge;
class WordLookup;
class WordCandidateList;
struct CandidateWithText;
struct InputRecord;
struct PageCollection;
struct RankedSuggestion;

// What the pages read around them; fixed for the object's lifetime.
struct ConversionPageServices {
  WordLookup& words;   // texts of WordIds, the user dictionary's readings, the language list
  CjkBridge* bridge;   // the English words a replayed page mixes in; null: none
  uint32_t inputType;  // the bridge's input type
};

// What the pages hand back to the core: the case of candidate texts, the reset of the working
// candidates and the letter predictions of the typed text.
class ConversionPageSteps {
 public:
  virtual ~ConversionPageSteps() = default;

  // out := source with the stored capitals of the word; out is written only when 1 is returned.
  virtual EngineResult applyStoredCase(WordId word, char16_t out[kWordTextUnits],
                                       const char16_t* source) = 0;
  // The case requests of the current candidate request applied to a candidate's text.
  virtual EngineResult applyCandidateCase(char16_t* text, uint64_t* length, uint64_t capacity,
                                          uint8_t attribute, uint8_t sentenceStart) = 0;
  virtual EngineResult resetCandidates() = 0;
  // The letter predictions whose text is not the typed text, as entries (LetterPredictions).
  virtual EngineResult appendLetterPredictionEntries(const char16_t* typed, uint64_t typedLength,
                                                     SuggestionEntryList* output) = 0;
};

class ConversionPages {
 public:
  ConversionPages(BuilderState& state, const ConversionPageServices& services,
                  ConversionPageSteps& steps)
      : state_(state), services_(services), steps_(steps) {}

  // End of the list: every conversion list empty, no prediction pending and the conversion
  // exhausted; the marker then names the page count, else it is cleared (number 0xFFFF).
  void updateLastPageMarker();
  void clearContextCaches();
  // The first half's text of each of the count candidates from its WordId; the first failing
  // lookup is returned.
  EngineResult fillTextsFromWordIds(RankedSuggestion** candidates, uint16_t& count);
  // Stable by the first half's length key, shorter first (then by score, greater first).
  static void sortByOrderKey(RankedSuggestion** candidates, uint16_t count);
  static void sortByOrderThenScore(RankedSuggestion** candidates, uint16_t count);
  // The candidates' WordCandidates as records of the kind and input length (the candidate's own
  // input length when it has one); ordered first with sort unless keepOrder is 1.
  EngineResult appendCandidatesWithText(RankedSuggestion** candidates, uint16_t count, uint8_t sort,
                                        std::vector<CandidateWithText>* out, uint16_t kind,
                                        uint8_t inputLength);
  // A word of a dictionary that is not CJK: its WordId split into components 0 and 1.
  static EngineResult storeSplitWordId(CandidateWithText* record, WordId word, uint16_t kind);
  // Takes candidates from the front of the list into the working candidates with their texts:
  // 1; 110 an empty list; 23 a reading above 20 keys, or more than six components outside
  // Japanese input.
  EngineResult fillConversionEntries(WordCandidateList* list, RankedSuggestion** candidates,
                                     uint16_t* outCount, uint8_t dictionaryId, uint8_t wanted);
  EngineResult convertWordCandidates(WordCandidateList* list, RankedSuggestion** candidates,
                                     uint16_t* count, uint8_t dictionaryId, uint16_t limit,
                                     uint16_t kind, uint8_t inputLength, uint8_t sort,
                                     std::vector<CandidateWithText>* target);
  // One page into the working candidates, recorded in the page cache: 1; 15 nothing to collect;
  // 18 another selector; 110 no lists.
  EngineResult collectPageCandidates(const PageCollection& page);
  EngineResult collectConversionCandidates(const PageCollection& page);
  EngineResult collectConversionCandidatesUnsorted(const PageCollection& page);

  // Suggestion entries from the working candidates: 1; 16 out of memory; 18 a candidate without
  // a text buffer (both reported).
  EngineResult appendSuggestionEntries(RankedSuggestion** candidates, uint16_t count, int32_t kind,
                                       uint8_t inputLength, SuggestionEntryList* output,
                                       const InputRecord* input);
  // Takes the working candidates that repeat given one-unit candidates out of the list: for each
  // given record in order (up to the first whose text is not one unit long), the first working
  // candidate after the previous match, below *end and below last - count (at most the capacity),
  // with the same texts is reset and moved behind the last one, and *end drops by one. 1.
  EngineResult moveMatchingCandidatesBack(RankedSuggestion* const* given, uint16_t count,
                                          RankedSuggestion** working, uint16_t* end, uint16_t last);
  // Delivers the first limit records of a recorded page again, group by group, without the
  // converter; on page 0 the letter predictions or sentences follow. 16 out of memory; 23 a
  // reading above 20 keys or more than six components; a reading's failure; else the first
  // failing group delivery, or the last one's answer.
  EngineResult emitCachedCandidates(InputRecord* input, const std::vector<CandidateWithText>* page,
                                    RankedSuggestion** working, uint8_t dictionaryId,
                                    uint16_t* outCount, SuggestionEntryList* output,
                                    uint16_t pageIndex, uint16_t limit);

 private:
  // Replay steps of emitCachedCandidates.
  EngineResult replayRecord(const CandidateWithText& record, uint8_t dictionaryId,
                            RankedSuggestion* target, bool* taken);
  EngineResult replayTextRecord(const CandidateWithText& record, RankedSuggestion** working,
                                uint16_t capacity, uint16_t* used);
  EngineResult emitLetterPredictions(const InputRecord* input, uint16_t* outCount,
                                     SuggestionEntryList* output);
  uint16_t candidateCapacity() const { return state_.tables.capacity; }

  BuilderState& state_;
  ConversionPageServices services_;
  ConversionPageSteps& steps_;
};
