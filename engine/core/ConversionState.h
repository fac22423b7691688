// The working records that phonetic and sentence conversion and phrase segmentation keep inside
// the prediction core: phrase slots (one per segment of the typed reading), the matches of a
// window of segments, the conversion input fields and the sentence lattice.
//
// Two phrase-slot sets exist, never both: 40 slots for Japanese input, whose entries carry the
// WordIds of their first and last words, and 20 slots for every other input. A slot's entries
// are the best paths (at most five used of the six allocated) that end at its position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "WideString.h"
#include "WordId.h"
#include "engine/cjk/ChineseConverter.h"
#include "engine/core/PredictionRecords.h"

inline constexpr uint64_t kChinesePhraseSlotCount = 20;
inline constexpr uint64_t kJapanesePhraseSlotCount = 40;
inline constexpr uint64_t kPhraseSlotEntriesAllocated = 6;
inline constexpr uint64_t kPhraseSlotEntriesUsed = 5;
// The Japanese slots hold more: scored by word classes, a path ending in each class has a future
// of its own (the verb stem that only its ending follows), so a slot keeps the best path of each
// last word and class, up to this many.
inline constexpr uint64_t kJapaneseSlotEntriesAllocated = 16;
inline constexpr size_t kPhraseSlotTextUnits = 50;
inline constexpr uint64_t kSentenceLatticeColumns = 20;  // allocated at creation
inline constexpr uint64_t kConversionCandidateCount = 5;

// A path entry of a Chinese slot.
struct ChineseSlotEntry {
  double score;
  ChineseSlotEntry* previous;  // in the slot of the position before the phrase; null at 0
  char16_t text[31];
};

// A path entry of a Japanese slot.
struct JapaneseSlotEntry {
  double score;
  uint32_t firstWordId;
  uint32_t lastWordId;
  JapaneseSlotEntry* previous;
  char16_t text[32];
};

struct PhraseSlot {
  char16_t text[kPhraseSlotTextUnits];  // the segment, at most 49 units and NUL
  uint64_t entryCount;                  // at most kPhraseSlotEntriesUsed
  union {
    ChineseSlotEntry* chinese;
    JapaneseSlotEntry* japanese;
  } entries;  // kPhraseSlotEntriesAllocated records once used; null before
  uint64_t position;
  uint64_t extra;  // kept by the 20-slot set, left as it is by every reset
};

// One conversion of a window of segments.
struct PhraseMatch {
  void reset();
  double score;
  uint64_t wordId;
  uint64_t value;
  char16_t text[31];
  int32_t index;
  uint32_t count;
  uint8_t flag;
};
inline constexpr size_t kPhraseMatchCount = 50;
void resetPhraseMatches(PhraseMatch* matches);

PhraseTableEntry* phraseTableEntryAt(PhraseTableEntry* array, size_t index);
// The pointer in the record's second field.
inline PhraseCells<uint16_t> pointerMember(const PhraseTableEntry& entry) {
  return entry.usageIndexes;
}

// One conversion of a Japanese window.
struct SegmentWord {
  void clear();
  double score;
  uint32_t firstWordId;
  uint32_t lastWordId;
  uint64_t value;
  char16_t text[61];
};

// The conversion input fields; their meaning is the converters'. Init and reset set them as
// resetConversionInput and resetConversionState say. The cache-candidate limit both also set back
// is the suggestion sources' (SuggestionSourceState::cacheCandidateLimit).
struct ConversionInput {
  ConversionInput() = default;
  ConversionInput(const ConversionInput&) = delete;
  ConversionInput& operator=(const ConversionInput&) = delete;

  std::vector<SegmentWord> records;
  uint32_t keyPosition = 0;
  uint16_t keyCount = 0;
  int16_t selectedSegment = -1;
  uint8_t segmentState = 0;
  WideString reading;
  WideString converted;
  WideString pending;
  uint8_t firstConversion = 0;
  uint8_t partial = 0;
  uint8_t committed = 0;
  uint16_t segmentCount = 0;
  uint32_t toneState = 0;
  uint16_t cursor = 0;
  uint8_t englishMix = 0;
  int16_t focusedCandidate = -1;
  std::vector<uint32_t> segmentEnds;
  std::vector<uint32_t> segmentKeys;
  std::vector<WordId> lastWords;
  SegmentationTables tables[2];
  uint16_t counters[3] = {0, 0, 0};
  uint32_t weights[4] = {1, 1, 1, 1};
};

// The whole-sentence conversion lattice of the sentence input types: one column per typed key,
// each holding at most kLatticePathRoom paths, the phrase readings that end at that key linked to
// the path they continue. Columns and path arrays are plain zero-initialised records; a column's
// path array is allocated on first use and kept for reuse after a reset. The number of allocated
// columns is kept in the first column only.
inline constexpr uint64_t kLatticePathRoom = 20;
inline constexpr size_t kLatticeTextUnits = 32;     // 31 units and NUL
inline constexpr size_t kSyllableStringRoom = 256;  // 255 lengths and NUL

// Path kinds.
inline constexpr int32_t kLatticeWhole = 1;    // whole syllables
inline constexpr int32_t kLatticePartial = 2;  // a one-key phrase, an unfinished initial, no exact
inline constexpr int32_t kLatticeSeparated = 4;  // a separator or a separated reading
inline constexpr int32_t kLatticeUnscored = 5;   // default and fallback paths

struct LatticePath {
  double score;
  LatticePath* previous;  // in the column before the phrase's first key; null from position 0
  char16_t text[kLatticeTextUnits];
  int32_t kind;
  int32_t acceptFlag;
  uint8_t syllableLengths[kSyllableStringRoom];  // NUL-terminated, in reading order
  int32_t candidateFlag;
};

struct LatticeColumn {
  uint16_t keyCode;  // first code of the key typed here, or "'" for a separator column
  uint16_t keyCode2;
  uint64_t pathCount;
  LatticePath* paths;  // kLatticePathRoom records once used
  uint8_t index;
  uint64_t allocatedColumns;  // first column only
};

struct SentenceLattice {
  // From the column on every column in use cleared; then none in use. Needs the columns.
  void reset(uint64_t column);

  LatticeColumn* columns = nullptr;
  uint64_t usedColumns = 0;
};

// A cleared path: no text, no link, score 0, unscored.
void clearLatticePath(LatticePath* path);
// Deletes every sentence candidate of the list and empties it.
void clearSentenceList(SentenceCandidateList* list);
// The segments of a record cleared for a new reading: the first 40 of them for the Japanese
// language or input types, the first 20 otherwise; the text, the counts and the flag byte.
void clearSegments(SegmentArray* segments, uint8_t languageId, uint32_t inputType);

// Counts the leading segment texts that equal the 64-unit text records (at most recordCount - 1
// pairs): 1, or 0 when a comparison fails.
EngineResult countMatchingTexts(const WideString* texts, uint64_t textCount, uint64_t* matching,
                                const char16_t (*records)[64], uint64_t recordCount);
