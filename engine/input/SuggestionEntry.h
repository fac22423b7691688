// SuggestionEntry: one candidate as the prediction core, the candidate builders and the converters
// hand it to the engine session, which shows, commits and learns from it. The producers decide
// what they store in the open-ended fields; this record fixes only where each value lives and its
// default. Entries live on the heap and are deleted through the virtual destructor by the owner of
// the list that holds them.
//
// KeyInputResult: what key processing, candidate commit and undo tell the caller to do with the
// text field. The caller initialises it before each key or commit and releases it afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ByteArray.h"
#include "WideString.h"
#include "input/EngineObject.h"

// Units of the reading kept with an entry, including its terminating NUL.
inline constexpr size_t kSuggestionReadingUnits = 121;

// Kinds that the engine session creates or treats specially; the producers in the prediction
// core, the candidate builders and the converters use further values of their own.
enum SuggestionKind : int32_t {
  kSuggestionUnset = 0,
  kSuggestionDictionaryWord = 1,
  kSuggestionExtended = 5,
  kSuggestionTypedWord = 6,     // attributes not filled on commit
  kSuggestionContextEntry = 7,  // built from the text around the cursor, flag 0x80
  kSuggestionAutoText = 10,     // commit uses the companion text
  kSuggestionKeySequence = 11,
  kSuggestionWithDetail = 12,    // a producer whose source detail is not empty
  kSuggestionReadingRange = 13,  // commit takes its replace range from the reading length
  kSuggestionAutoTextAlt = 22,   // commit uses the companion text
  kSuggestionTypedWordAlt = 25,  // attributes not filled on commit
  kSuggestionContextEntryAlt = 29,
  kSuggestionExpression = 31,  // date, time and number expressions
};

inline constexpr uint32_t kSuggestionFlagSessionEntry = 0x80;

class SuggestionEntry : public EngineObject {
 public:
  // The empty entry: kind 0, word id 0, entry flag 1.
  SuggestionEntry();
  // The first length units of text; every other field at its default. When the text cannot be
  // copied the engine-wide construction-failure flag is raised (EngineAllocation.h).
  SuggestionEntry(int32_t kind, const char16_t* text, size_t length, int32_t wordId);
  virtual ~SuggestionEntry();
  SuggestionEntry(const SuggestionEntry&) = delete;
  SuggestionEntry& operator=(const SuggestionEntry&) = delete;

  WideString text;
  int32_t wordId = 0;           // WordId of the candidate word, 0 when none
  int32_t selectionValue = -1;  // word id of the source WordCandidate; -1 none
  uint32_t producerValue = 0;
  uint8_t readingLength = 0;                               // units of reading
  uint8_t readingKeyCounts[kSuggestionReadingUnits] = {};  // keys per character, ended by 0
  char16_t reading[kSuggestionReadingUnits] = {};          // NUL-terminated, at most 120 units
  uint8_t entryFlag = 0;
  uint8_t sourceFlag = 0;  // reading-backed flag of the source WordCandidate
  uint32_t characterMask = 0;
  WideString companionText;  // an auto-text entry's expansion
  int32_t companionId = -1;
  ByteArray attributes;  // one attribute byte per character of text
  int32_t kind = kSuggestionUnset;
  uint32_t flags = 0;
  uint32_t inputFlags = 0;  // flags of the request that produced or selected the entry
  uint64_t recordedValue = 0;
  uint64_t replaceStart = 0;  // first input offset the candidate replaces
  uint64_t replaceEnd = 0;    // input offset behind the replaced text
  uint64_t sourceValueA = 0;
  uint64_t sourceDetail = 0;
  uint32_t sourceValueB = 0;
  uint32_t predictionFlag = 0;
};

// A kind-5 entry whose producer states how much text around the cursor the commit replaces.
class ExtendedSuggestionEntry : public SuggestionEntry {
 public:
  ExtendedSuggestionEntry();
  ~ExtendedSuggestionEntry() override = default;

  uint64_t commonPrefix = 0;  // units at the start of the text that are already in the field
  uint64_t deleteBefore = 0;
  uint64_t deleteAfter = 0;
};

// Composition states of a KeyInputResult.
enum CompositionState : int32_t {
  kCompositionInitial = 1,
  kCompositionPartial = 2,
  kCompositionFinished = 4,
  kCompositionFinishedAtEnd = 8,
  kCompositionNothing = 32,
};

struct KeyInputResult {
  SuggestionEntry* entry;  // the chosen entry; null for plain keys; not owned
  uint32_t commitFlags;    // set by the caller of a commit
  uint64_t limit;          // most units to insert when the caller asks for a cut
  uint64_t deleteAfter;
  uint64_t deleteBefore;
  uint64_t compositionValue;
  uint64_t consumed;
  uint64_t compositionEnd;
  int32_t compositionState;
  uint64_t commonPrefix;  // units at the start of the replaced text that are kept
  WideString text;        // the text to insert

  // Entry null, every number 0, composition state 1, empty text.
  void init();
  void release();
};
