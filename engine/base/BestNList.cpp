/*
 * Keeps the best entries of a stream in a fixed array by tracking the index of the worst one kept.
 * While there is room an entry is appended; once the list is full, a newcomer must sort before the
 * entry at worst, takes over its slot, and the array is rescanned for the next worst. The default
 * order has a direct-comparison path that decides the same way as its comparator. Inserts store
 * nothing until init has provided an array, and sort leaves worst usable for further inserts.
 */
#include "BestNList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Signs of comparisons, never a difference that could overflow.
int higherFirst(uint32_t a, uint32_t b) { return a > b ? -1 : (a < b ? 1 : 0); }
template <typename T>
int lowerFirst(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// compareBestByScoreThenId(&a, &b) < 0.
inline bool sortsBefore(const BestNEntry& a, const BestNEntry& b) {
  return a.score > b.score || (a.score == b.score && a.id < b.id);
}

// The index updateWorst finds under compareBestByScoreThenId: the first entry that sorts last.
uint16_t worstByScoreThenId(const BestNEntry* entries, uint16_t count) {
  uint16_t worst = 0;
  for (uint16_t i = 1; i < count; ++i) {
    // For (id, score) entries (7, 50), (9, 30), (4, 30), worst moves to index 1 and stays there,
    // because id 9 sorts after id 4 at equal score.
    if (sortsBefore(entries[worst], entries[i])) worst = i;
  }
  return worst;
}

}  // namespace

int compareBestByScoreThenId(const BestNEntry* a, const BestNEntry* b) {
  const int byScore = higherFirst(a->score, b->score);
  return byScore != 0 ? byScore : lowerFirst(a->id, b->id);
}

int compareBestByScore(const BestNEntry* a, const BestNEntry* b) {
  return higherFirst(a->score, b->score);
}

int compareBestByOrderScoreId(const BestNEntry* a, const BestNEntry* b) {
  const int byOrder = lowerFirst(a->orderKey, b->orderKey);
  return byOrder != 0 ? byOrder : compareBestByScoreThenId(a, b);
}

int compareBestByOrderScore(const BestNEntry* a, const BestNEntry* b) {
  const int byOrder = lowerFirst(a->orderKey, b->orderKey);
  return byOrder != 0 ? byOrder : compareBestByScore(a, b);
}

BestNComparator bestNComparator(int kind) {
  switch (kind) {
    case 1:
      return compareBestByScore;
    case 2:
      return compareBestByOrderScoreId;
    case 3:
      return compareBestByOrderScore;
    default:
      return compareBestByScoreThenId;
  }
}

EngineResult BestNList::init(uint16_t newCapacity) {
  count = capacity = limit = worst = 0;
  reservedA = 0;
  reservedB = 256;
  // A request for 0 entries still allocates one, so null can only mean failure; capacity stays 0
  // and insertEntry then keeps nothing.
  entries =
      static_cast<BestNEntry*>(std::calloc(newCapacity == 0 ? 1 : newCapacity, sizeof(BestNEntry)));
  if (entries == nullptr) return kResultOutOfMemory;
  capacity = limit = newCapacity;
  return reset(0);
}

EngineResult BestNList::release() {
  std::free(entries);
  entries = nullptr;
  count = capacity = limit = 0;
  return kResultSuccess;
}

EngineResult BestNList::reset(int kind) {
  if (entries != nullptr) std::memset(entries, 0, sizeof(BestNEntry) * capacity);
  // worst may be stale from here on; the first insert into the empty list sets it to 0. limit is
  // not touched, so a lowered limit survives a reset.
  count = 0;
  comparator = bestNComparator(kind);
  return kResultSuccess;
}

EngineResult BestNList::insertEntry(uint32_t id, uint32_t score, int32_t orderKey) {
  // A limit above the array is never trusted.
  const uint16_t room = std::min(limit, capacity);
  if (entries == nullptr || room == 0) return kResultSuccess;
  const BestNEntry entry{id, score, orderKey};
  if (count == 0) {
    entries[0] = entry;
    count = 1;
    worst = 0;
  } else if (count < room) {
    entries[count] = entry;
    // Comparing with the current worst alone is enough while filling, since no kept entry is
    // removed.
    if (comparator(&entries[worst], &entry) < 0) worst = count;
    ++count;
  } else if (comparator == compareBestByScoreThenId) {
    // The test and the search for the next worst without an indirect call.
    if (sortsBefore(entry, entries[worst])) {
      // With scores 50 and 30 in a full list of two, a 40 overwrites the 30 and becomes the worst
      // itself.
      entries[worst] = entry;
      worst = worstByScoreThenId(entries, count);
    }
  } else if (comparator(&entries[worst], &entry) > 0) {
    entries[worst] = entry;
    updateWorst();
  }
  return kResultSuccess;
}

void BestNList::updateWorst() {
  if (comparator == compareBestByScoreThenId) {
    worst = worstByScoreThenId(entries, count);
    return;
  }
  worst = 0;
  for (uint16_t i = 1; i < count; ++i) {
    if (comparator(&entries[worst], &entries[i]) < 0) worst = i;
  }
}

int BestNList::findId(uint32_t id) const {
  for (uint16_t i = 0; i < count; ++i) {
    if (entries[i].id == id) return i;
  }
  return -1;
}

BestNList* BestNList::sort() {
  if (count == 0 || entries == nullptr) return nullptr;
  const BestNComparator compare = comparator;
  std::sort(entries, entries + count,
            [compare](const BestNEntry& a, const BestNEntry& b) { return compare(&a, &b) < 0; });
  // Sorting moves the entries, so the old index no longer names the worst one.
  worst = static_cast<uint16_t>(count - 1);
  return this;
}

BestNList* BestNList::sortBy(int kind) {
  // The new order stays in force for later inserts, and an empty list still switches to it
  // although sort returns null.
  comparator = bestNComparator(kind);
  return sort();
}
