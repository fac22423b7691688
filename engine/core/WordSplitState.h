// The readings of a typed run that may be two words written without the space between them, kept
// by the prediction core from one keystroke to the next.
//
// A reading is a split slot: the word being typed (current), the word typed before it in the same
// run (previous) and the one before that (earlier). Each keystroke extends the slots into split
// records, scores them and keeps the best as the slots of the new length; a compact copy of the
// slots of every typed length (WordIds, 4-bit typed lengths and costs in hundreds, no texts) lets
// the pass go back to a shorter length when characters are deleted.
//
// Invariants: every text field holds at most kSplitTextUnits units and its NUL; a slot is in use
// when its current word's typedLength is non-zero; history entry n - 1 belongs to typed length n.
// Nothing here allocates after construction: the records and the correction search's buffers are
// reused for every keystroke.
#pragma once

#include <cstdint>
#include <vector>

#include "RankedList.h"
#include "WordId.h"
#include "engine/dictionary/DictionaryManager.h"

// Units a split text field holds before its NUL.
inline constexpr uint64_t kSplitTextUnits = 15;
inline constexpr uint64_t kSplitSlotCount = 4;
inline constexpr uint64_t kSplitHistoryCount = 15;
inline constexpr uint64_t kSplitRecordCount = 8;

struct SplitWordPart {
  char16_t typed[kSplitTextUnits + 1];
  int64_t typedLength;
  char16_t completed[kSplitTextUnits + 1];  // the prefix word's text first when there is one
  int64_t completedLength;
  uint32_t wordId;        // 0: not a word
  uint32_t prefixWordId;  // a word written before it; 0 none
  uint32_t count;         // word count of the context caches
  uint64_t cost;          // correction cost; 0 typed exactly
  uint16_t pairCount;     // of (the word before it, this word)
  int64_t prefixLength;
};

struct SplitSlot {
  SplitWordPart current;
  SplitWordPart previous;
  SplitWordPart earlier;
};

struct SplitRecord {
  SplitSlot slot;
  double frequencyTerm;
  double pairTerm;
  double spare;
  uint64_t costSum;
  int32_t wordCount;
  double score;
};

struct PackedSplitSlot {
  uint32_t currentPrefixWordId;
  uint32_t currentWordId;
  uint32_t previousPrefixWordId;
  uint32_t previousWordId;
  uint32_t earlierPrefixWordId;
  uint32_t earlierWordId;
  uint8_t lengths;      // low nibble: the earlier word's typed length; high: the previous word's
  uint8_t currentCost;  // costs in hundreds
  uint8_t previousCost;
  uint8_t earlierCost;
};

struct SplitHistoryEntry {
  PackedSplitSlot slots[kSplitSlotCount];
  uint8_t seenPair;  // the best split of this length had a non-zero pair count
};

// One of the four recent-input slots of the cached completion results: a typed text with the
// entries the completion search left in the completion and correction lists for it.
struct RecentInputSlot {
  char16_t text[kSplitTextUnits + 1] = {};
  uint64_t length = 0;
  uint8_t age = 0;  // 0 free; the slot claimed last has 4
  std::vector<RankedListNode> completions;
  std::vector<RankedListNode> corrections;
};

struct WordSplitState {
  uint32_t typedLength = 0;  // 0: no state
  char16_t typedText[kSplitTextUnits] = {};
  char16_t seenText[kSplitTextUnits] = {};
  SplitSlot slots[kSplitSlotCount] = {};
  SplitHistoryEntry history[kSplitHistoryCount] = {};
  SplitRecord records[kSplitRecordCount] = {};
  RecentInputSlot recentInputs[kSplitSlotCount];
  // The correction search of a split word runs apart from the suggestion pass's incremental
  // search, so that it never disturbs that search's buffers.
  PhraseKeyLists searchBuffers[2];
};
