// What the CJK candidate builders keep in the prediction core between the requests of one input:
// the conversion lists the converters fill, the table of duplicates removed from them, the
// conversion flags and inputs of the shorter conversions, the paging marks, and the settings the
// context-count scoring reads.
//
// Conversion flags (conversionFlags): 0x01, 0x02, 0x04 the converter's result flags, 0x08 the lists
// hold candidates of kind 256, 0x10 of kind 512, 0x20 the lists hold next-word predictions.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "WideString.h"
#include "WordId.h"
#include "engine/core/PredictionRecords.h"
#include "engine/dictionary/WordCandidate.h"
#include "input/session/SessionRecords.h"

inline constexpr uint16_t kConversionFlagFirst = 0x01;
inline constexpr uint16_t kConversionFlagThird = 0x02;
inline constexpr uint16_t kConversionFlagSecond = 0x04;
inline constexpr uint16_t kConversionFlagKana = 0x08;
inline constexpr uint16_t kConversionFlagRomaji = 0x10;
inline constexpr uint16_t kConversionFlagPredictions = 0x20;

// A whole word's reading has at most this many keys.
inline constexpr uint32_t kReadingKeyLimit = 20;
// The context words the sequence ranking takes at most.
inline constexpr int16_t kSequenceContextLimit = 18;

// A word count that replaces what the word cache holds for one dictionary entry while the
// candidates are scored by scoreCandidates (entry index, count).
struct CountOverride {
  uint32_t entryIndex = 0;
  uint32_t count = 0;
};

struct RankedSuggestion;

// A letter prediction of Pinyin input or a whole-sentence conversion, offered on the first page.
struct LetterPrediction {
  WideString text;
  uint32_t wordId = 0;
  uint32_t flags = 0;
  double score = 0.0;
  uint8_t phraseEntry = 0;  // 1: the word is an entry of a converter's phrase table
};

// The arguments of one page collection: the typed keys (NUL-terminated) that name the input, the
// working candidates, the lists (primary, then secondary), the list chosen (1 or 2), the kind and
// input length the records are stamped with, whether an empty list may be collected, the
// language, the second limit (secondary Japanese list), the wanted count, the delivered count
// (in/out), and the sort, record and append flags with the page index.
struct PageCollection {
  const char16_t* keys = nullptr;
  RankedSuggestion** candidates = nullptr;
  WordCandidateList* lists = nullptr;
  int32_t selector = 1;
  uint16_t kind = 0;
  uint8_t inputLength = 0;
  bool allowEmpty = false;
  uint8_t dictionaryId = 0;
  uint16_t secondLimit = 0;
  uint16_t wanted = 0;
  uint16_t* count = nullptr;
  uint8_t sort = 0;
  uint8_t record = 0;
  uint32_t pageIndex = 0;
  uint8_t append = 0;
};

class TokenNode;

// The arguments of the next-word candidates of a page: the context node and the context WordIds
// (nearest first), the working candidates with their capacity, the wanted count, the language
// and the dictionary slot of the cache candidates, the delivered count (in/out), the page index
// with whether the records join that recorded page, and the typed-lookup option of the
// predictions.
struct NextWordCollection {
  TokenNode* contextNode = nullptr;
  RankedSuggestion** candidates = nullptr;
  const WordId* contextWords = nullptr;
  uint16_t contextCount = 0;
  uint16_t capacity = 0;
  uint16_t wanted = 0;
  uint8_t dictionaryId = 0;
  uint8_t dictionarySlot = 0;
  uint16_t* count = nullptr;
  uint32_t pageIndex = 0;
  uint8_t recordIntoPage = 0;
  uint8_t option = 0;
};

struct ConversionCandidateState {
  ConversionCandidateState() = default;
  ConversionCandidateState(const ConversionCandidateState&) = delete;
  ConversionCandidateState& operator=(const ConversionCandidateState&) = delete;

  // The three consecutive lists of a conversion (primary, secondary, leading) and two more.
  WordCandidateList lists[3];
  WordCandidateList extraLists[2];
  KeySequenceTable duplicateKeyTable;
  std::vector<CountOverride> countOverrides;  // empty by default

  // The copy of an input record without its last pending segment that the shorter conversions
  // hand the converter; made on first use.
  // (The deleter is the candidate code's, which owns the record's type.)
  std::unique_ptr<InputRecord, void (*)(InputRecord*)> reducedRecord{nullptr, nullptr};
  // The copy of one window of segments that the phrase segmentation converts; reset per window.
  std::unique_ptr<InputRecord, void (*)(InputRecord*)> windowRecord{nullptr, nullptr};

  uint16_t conversionFlags = 0;
  WideString conversionInput;
  WideString conversionInputAlt;
  WideString lastConvertedKeys;

  // Paging of the lists. The end-of-list marks (lastPageReached, lastPageNumber) are also the
  // paging state that the build request leaves after each conversion build.
  uint8_t keepOrder = 0;
  uint8_t conversionExhausted = 0;
  uint8_t lastPageReached = 0;
  uint16_t lastPageNumber = 0xFFFF;
  int16_t pendingPredictions = 0;
  uint16_t lastCollectedPage = 0;
  uint16_t lastCollectedCount = 0;

  // Filled by the letter predictions or the whole-sentence conversion; delivered on page 0.
  std::vector<LetterPrediction> letterPredictions;
  uint8_t sentenceCandidatesDelivered = 0;

  // Scoring settings: the language byte user-word readings must carry, and the context score
  // taken for a context pair that was never counted.
  uint8_t readingLanguage = 0;
  double zeroPairScore = 0.2;

  // The Chinese builder's drain of the two lists: how many of each are still eligible, the
  // re-orderings owed before their next use, the segmentation candidate offered on page 0, the
  // input length stamped on kinds 1 and 12, and the English words completing the typed keys.
  uint16_t primaryRemaining = 0;
  uint16_t secondaryRemaining = 0;
  uint32_t primaryResortPending = 0;
  uint32_t secondaryResortPending = 0;
  uint32_t primaryPhraseResortPending = 0;
  uint32_t secondaryPhraseResortPending = 0;
  uint8_t offerSegmentation = 0;
  uint8_t conversionInputLength = 0;
  std::vector<uint32_t> englishWords;
  uint16_t englishWordsPerPage = 0;
  uint8_t englishWordsReady = 0;
  // 1: a single typed Pinyin letter also yields word predictions.
  uint32_t letterPredictionEnabled = 0;
  // How corrections are lifted by the completions' scores: 0 by their average, 1 or 2 by the
  // best one, any other value not at all.
  int32_t correctionScoreMode = 1;
  // The whole sentences of the sentence input types, best first; owned.
  SentenceCandidateList sentenceList;
  // The exact-reading byte the sentence conversions hand the converter; cleared per new input.
  uint8_t exactReading = 0;

  ~ConversionCandidateState() {
    for (SentenceCandidate* sentence : sentenceList) delete sentence;
  }

  // What one input leaves behind: lists, duplicates, flags, inputs and drain state.
  void resetForNewInput() {
    for (WordCandidateList& list : lists) list.clear();
    for (WordCandidateList& list : extraLists) list.clear();
    duplicateKeyTable.clear();
    conversionFlags = 0;
    conversionInput.clear();
    conversionInputAlt.clear();
    lastConvertedKeys.clear();
    conversionExhausted = 0;
    lastPageReached = 0;
    lastPageNumber = 0xFFFF;
    pendingPredictions = 0;
    primaryRemaining = secondaryRemaining = 0;
    primaryResortPending = secondaryResortPending = 0;
    primaryPhraseResortPending = secondaryPhraseResortPending = 0;
    offerSegmentation = 0;
    conversionInputLength = 0;
    exactReading = 0;
    englishWords.clear();
    englishWordsPerPage = 0;
    englishWordsReady = 0;
  }

  WordCandidateList& primary() { return lists[0]; }
  WordCandidateList& secondary() { return lists[1]; }
  WordCandidateList& leading() { return lists[2]; }
};
