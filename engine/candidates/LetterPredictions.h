// Kana completion and correction candidates, and the word predictions of single Pinyin letters:
// the dictionary manager's completion search of the typed keys fills two ranked lists (words that
// start with the typed text, and corrected words), both are scored against the typed text and
// merged, best first, into the letter predictions; every prediction that is not the typed text
// itself becomes an entry of kind 14.
//
// The lookup is incremental: it shares the completion search's three result buffers and the
// remembered last text with the suggestion pass, so that one more key continues from the runs
// the shorter text left.
//
// Scoring: a completion keeps the score the autocorrect list's edit scoring gives it; both lists
// then gain up to 0.8 for a small edit cost against a ceiling above every cost seen, and the
// corrections are lifted by the completions' average or best score (correctionScoreMode 0, or 1
// and 2). Without completions there is no average, so mode 0 lifts by nothing.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateRequest.h"

class AutoCorrectList;
class CjkBridge;
class DictionaryBase;
class DictionaryManager;
class EditDistanceMatrix;
class WordLookup;
struct InputRecord;

// What the predictions are looked up and scored with; fixed for the object's lifetime.
struct LetterPredictionServices {
  DictionaryManager* dictionaries;
  DictionaryBase* userDictionary;  // the words of completions the converter has no phrase for
  CjkBridge* bridge;               // the phrase texts
  EditDistanceMatrix* editDistance;
  AutoCorrectList& autoCorrectList;  // the edit scoring of completions
  WordLookup& words;                 // the current language
  uint32_t inputType;                // the bridge's input type
};

class LetterPredictions {
 public:
  LetterPredictions(BuilderState& state, const LetterPredictionServices& services)
      : state_(state), services_(services) {}

  // 0 while the option is off; 18 (reported) without request, dictionary manager, user dictionary
  // or output list; 1 for no keys; 16 when an entry cannot be made; else the lookup's status.
  EngineResult addLetterPredictions(InputRecord* input, int32_t spellToken, uint8_t dictionaryId,
                                    CandidateRequest* request);
  // The lookup, scoring and merge of one typed text into the letter predictions (at most limit):
  // 110 no text; 16 lowering failed; a lookup failure other than 3 (reported, the last text
  // cleared).
  EngineResult collectLetterPredictions(const char16_t* text, uint64_t length, int32_t spellToken,
                                        uint8_t dictionaryId, uint16_t limit, uint16_t* count);
  // Scores the completion and correction lists against the lowered text; 18 without manager,
  // bridge or the current language's dictionary.
  EngineResult scoreLetterPredictions(const char16_t* lowered, uint64_t trimmedLength);
  // Merges both lists, best first, into the letter predictions up to limit; 18 for a list
  // without nodes.
  EngineResult mergeLetterPredictions(const char16_t* lowered, uint64_t untrimmedLength,
                                      uint64_t trimmedLength, uint16_t limit, uint16_t* count);
  // The letter predictions whose text is not the typed text, as kind-14 entries; 16.
  EngineResult appendLetterPredictionEntries(const char16_t* typed, uint64_t typedLength,
                                             SuggestionEntryList* output);
  // The lists the completion search fills, borrowed from the candidate tables.
  RankedList& letterCompletionList() { return state_.tables.correctionList; }
  RankedList& letterCorrectionList() { return state_.tables.contextList; }

 private:
  BuilderState& state_;
  LetterPredictionServices services_;
};
