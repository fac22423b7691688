// BestNList: keeps the N best of many entries under one of four orders, in an array fixed at
// init, by replacing its worst entry.
//
// The list is a plain record: init allocates the array and release frees it; a copy shares the
// array (an owner may fill a copy of the header with a lower limit), so exactly one copy is
// released. Not thread-safe. The owner reads entries[0 .. count) directly; they are in no order
// until sort.
#pragma once

#include <cstdint>

#include "EngineResult.h"

struct BestNEntry {
  uint32_t id;  // a WordId: low 24 bits entry index, high 8 bits dictionary slot
  uint32_t score;
  int32_t orderKey;
};

// Negative when a sorts before b, positive when after, 0 when they tie.
using BestNComparator = int (*)(const BestNEntry* a, const BestNEntry* b);

// Kind 0 (and any kind other than 1 to 3): higher score first, then lower id.
int compareBestByScoreThenId(const BestNEntry* a, const BestNEntry* b);
// Kind 1: higher score first.
int compareBestByScore(const BestNEntry* a, const BestNEntry* b);
// Kind 2: lower orderKey first, then higher score, then lower id.
int compareBestByOrderScoreId(const BestNEntry* a, const BestNEntry* b);
// Kind 3: lower orderKey first, then higher score.
int compareBestByOrderScore(const BestNEntry* a, const BestNEntry* b);
BestNComparator bestNComparator(int kind);

struct BestNList {
  // capacity entries, limit = capacity, comparator of kind 0. 16 when the array cannot be
  // allocated (count, capacity and limit stay 0); else 1.
  EngineResult init(uint16_t capacity);
  // Frees the array; count, capacity and limit become 0. 1.
  EngineResult release();
  // Zeroes every entry, count 0, the comparator of kind. 1.
  EngineResult reset(int kind);
  // Keeps the entry when there is room under the limit or when it sorts before the worst entry,
  // which it then replaces; otherwise drops it. Always 1.
  EngineResult insert(uint32_t id, uint32_t score, int32_t orderKey) {
    // Ranking a whole prefix range offers thousands of words to a full list under the default
    // order and refuses nearly all of them: that case is decided here, without a call.
    if (comparator == compareBestByScoreThenId && count != 0 &&
        (count >= limit || count >= capacity) && entries != nullptr) {
      const BestNEntry& last = entries[worst];
      if (score < last.score || (score == last.score && id >= last.id)) return kResultSuccess;
    }
    return insertEntry(id, score, orderKey);
  }
  // insert without the inline refusal.
  EngineResult insertEntry(uint32_t id, uint32_t score, int32_t orderKey);
  // worst := the index of the entry that sorts last (the first of equal ones).
  void updateWorst();
  // Index of the first entry with the id, -1 when none has it.
  int findId(uint32_t id) const;
  // Sorts the entries (not stably) and sets worst to the last; null for an empty list (worst
  // unchanged), else the list.
  BestNList* sort();
  BestNList* sortBy(int kind);

  BestNEntry* entries = nullptr;
  uint16_t count = 0;
  uint16_t capacity = 0;
  uint16_t limit = 0;  // the most entries kept; an owner may lower it below capacity
  uint16_t worst = 0;
  uint32_t reservedA = 0;
  uint32_t reservedB = 256;
  BestNComparator comparator = compareBestByScoreThenId;
};
