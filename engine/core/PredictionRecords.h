// Small records and table operations that the prediction core's candidate builders, segmentation
// and conversion share: a table of values gathered under key sequences, comparisons of unit
// sequences, orderings of WordCandidate records, two 4-bit values packed in one byte, and the
// text and context-word slots of the core.
//
// Unit sequences compare their counts first: sequences of different lengths are never equal, and
// units compare as unsigned numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "WideString.h"
#include "WordId.h"
#include "engine/dictionary/WordCandidate.h"

// A key sequence holds at most this many keys.
inline constexpr uint64_t kKeySequenceMaxKeys = 6;
// A key count beyond kKeySequenceMaxKeys.
inline constexpr EngineResult kResultTooManyKeys = 23;

struct KeySequenceEntry {
  KeySequenceEntry() = default;
  ~KeySequenceEntry() = default;

  int32_t keys[kKeySequenceMaxKeys] = {};
  uint64_t keyCount = 0;
  uint64_t data = 0;  // the caller's value stored with the sequence
  std::vector<uint64_t> values;
};

// At most one entry per distinct key sequence.
using KeySequenceTable = std::vector<KeySequenceEntry>;

// Appends value to the entry of the same key sequence, else adds an entry {keys, data, [value]}.
// 1; 23 for more than six keys and 13 for null keys (with a count) or a null table, both adding
// nothing.
EngineResult addValueForKeySequence(const int32_t* keys, uint64_t keyCount, uint64_t data,
                                    uint64_t value, KeySequenceTable* table);

bool unitSequenceGreater(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb);
int unitSequencesDiffer(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb);
// 1 when the counts differ; else -1, 0 or 1 by the first differing unit.
int compareUnitSequences(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb);
int unitSequencesEqual(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb);

// From *position on, the first candidate whose units do not compare below keys is copied into
// *out and *position names it; 1 when its units equal keys, else 0. At the end of the list: 0,
// nothing copied, *position the list's count.
int findCandidateByUnits(const uint32_t* keys, uint64_t count, const WordCandidateList& list,
                         uint64_t* position, WordCandidate* out);

// Orderings for sorting: true when a goes before b.
bool compareCandidatesByScore(const WordCandidate& a, const WordCandidate& b);
bool compareCandidatesByFirstUnit(const WordCandidate& a, const WordCandidate& b);
bool compareCandidatesByUnits(const WordCandidate& a, const WordCandidate& b);

// Two 4-bit values in one byte; the caller writes the low one itself.
void packHighNibble(uint8_t value, uint8_t* byte);
void highNibble(uint8_t* value, uint8_t byte);
void lowNibble(uint8_t* value, uint8_t byte);

// 0 for the Japanese and Chinese dictionary ids (67, 68, 69, 195), else 1.
int isNonCjkDictionaryId(uint8_t id);

// A text of up to 254 units and its NUL, and a number beside it.
struct TextSlot {
  char16_t text[255] = {};
  uint16_t value = 0;
  void clear();
};

// A word of the context with 255 lists of the values gathered for it.
struct ContextWordSlot {
  static constexpr size_t kEntryCount = 255;

  ContextWordSlot() { init(); }
  ~ContextWordSlot();
  ContextWordSlot(const ContextWordSlot&) = delete;
  ContextWordSlot& operator=(const ContextWordSlot&) = delete;

  void init();

  uint32_t wordId = 0;
  uint16_t count = 0;
  WideString text;
  std::vector<uint32_t> entries[kEntryCount];
};

// The tables of one segmentation pass: three lists, a list of WordIds, two more lists.
struct SegmentationTables {
  SegmentationTables() = default;
  void clear();

  std::vector<uint32_t> segmentStarts;
  std::vector<uint32_t> segmentLengths;
  std::vector<uint32_t> segmentFlags;
  std::vector<WordId> wordIds;
  std::vector<uint32_t> pathStarts;
  std::vector<uint32_t> pathScores;
};
