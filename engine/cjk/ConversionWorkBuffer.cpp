/*
 * Manages the text pool and item lists that conversion requests reuse. Text is appended at the
 * pool's used end and an item records its offset and length, so storage can move while items stay
 * meaningful. The used and free counters together give the pool's size, and every change keeps
 * that sum right. Items have to be cleared before their list's count drops to zero, because the
 * count tells how many need clearing.
 */
#include "ConversionWorkBuffer.h"

#include <cstdlib>
#include <cstring>

#include "EngineAllocation.h"

namespace {

// Zero is a possible key id, trie index or extra link, so these three get their own "none" values
// after the memset.
void initialiseItems(ReadingMatch* items, uint64_t count, bool clearKind) {
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t kind = items[i].kind;
    std::memset(&items[i], 0, sizeof items[i]);
    if (!clearKind) items[i].kind = kind;
    items[i].keyId = -1;
    items[i].trieIndex = -1;
    items[i].extraIndex = 0xFFFF;
  }
}

}  // namespace

EngineResult ConversionWorkBuffer::init() {
  for (uint32_t i = 0; i < 4; ++i) {
    // Lists that exist are skipped, so init can be called again after a failure and continues
    // where it stopped. A list is stored only once its items are allocated, and the pool, which
    // isReady tests, comes last.
    if (lists[i] != nullptr) continue;
    auto* list = static_cast<WorkItemList*>(engineMalloc(sizeof(WorkItemList)));
    if (list == nullptr) return kResultOutOfMemory;
    list->items = static_cast<ReadingMatch*>(engineMalloc(sizeof(ReadingMatch) * kListCapacity[i]));
    if (list->items == nullptr) {
      std::free(list);
      return kResultOutOfMemory;
    }
    initialiseItems(list->items, kListCapacity[i], true);
    list->count = 0;
    list->capacity = kListCapacity[i];
    lists[i] = list;
  }
  if (pool == nullptr) {
    pool = static_cast<char16_t*>(engineMalloc(sizeof(char16_t) * kPoolStep));
    if (pool == nullptr) return kResultOutOfMemory;
    std::memset(pool, 0, sizeof(char16_t) * kPoolStep);
    used = 0;
    free = kPoolStep;
  }
  return kResultSuccess;
}

void ConversionWorkBuffer::destroy() {
  for (auto& list : lists) {
    if (list == nullptr) continue;
    // The std:: prefix is needed here, as the member named free hides the function.
    std::free(list->items);
    std::free(list);
    list = nullptr;
  }
  std::free(pool);
  pool = nullptr;
  used = 0;
  free = 0;
}

WorkItemList* ConversionWorkBuffer::resetList(WorkItemList* list) {
  if (list == nullptr) return list;
  // Only the first count items are cleared. An item written beyond count would keep its old
  // values, and kind and trieIndex survive for all.
  for (uint64_t i = 0; i < list->count; ++i) {
    ReadingMatch& item = list->items[i];
    item.keyId = -1;
    item.toneComplete = 0;
    item.extraIndex = 0xFFFF;
    item.textOffset = 0;
    item.textLength = 0;
    item.length = 0;
    std::memset(item.syllableLengths, 0, sizeof item.syllableLengths);
  }
  list->count = 0;
  return list;
}

void ConversionWorkBuffer::reset() {
  for (auto* list : lists) resetList(list);
  clearPool();
}

void ConversionWorkBuffer::clearPool() {
  if (pool != nullptr && used > 0) std::memset(pool, 0, sizeof(char16_t) * used);
  // With 100 units used and 3996 free, this gives 4096 free and 0 used.
  free += used;
  used = 0;
}

EngineResult ConversionWorkBuffer::growPool() {
  const uint64_t size = used + free + kPoolStep;
  auto* grown = static_cast<char16_t*>(engineRealloc(pool, sizeof(char16_t) * size));
  if (grown == nullptr) return kResultOutOfMemory;
  // Only the added units are zeroed: with 4000 used and 96 free, clearing starts at unit 4096 of
  // the new 8192. Pointers taken from textOf before the growth may no longer be valid.
  std::memset(grown + used + free, 0, sizeof(char16_t) * kPoolStep);
  pool = grown;
  free += kPoolStep;
  return kResultSuccess;
}

EngineResult ConversionWorkBuffer::growList(WorkItemList* list, uint64_t extraItems) {
  if (list == nullptr) return kResultBadArgument;
  const uint64_t capacity = list->capacity + extraItems;
  // The result goes into a local first, so a failed growth leaves the list with its old items and
  // capacity. Count does not change either way.
  auto* grown =
      static_cast<ReadingMatch*>(engineRealloc(list->items, sizeof(ReadingMatch) * capacity));
  if (grown == nullptr) return kResultOutOfMemory;
  initialiseItems(grown + list->capacity, extraItems, true);
  list->items = grown;
  list->capacity = capacity;
  return kResultSuccess;
}

EngineResult ConversionWorkBuffer::appendText(WorkItemList* list, const char16_t* text, uint64_t n,
                                              uint64_t index) {
  // The length limit comes from the 16-bit textLength. The index is checked against capacity, not
  // count, because the item may be filled before it is counted; raising count is left to the
  // caller.
  if (list == nullptr || (text == nullptr && n > 0) || index >= list->capacity || n > UINT16_MAX) {
    return kResultBadArgument;
  }
  // With 96 units free and 5000 wanted, two steps give 4192 and then 8288. The text must not lie
  // in the pool itself, since growth may move it.
  while (free < n) {
    const EngineResult grown = growPool();
    if (grown != kResultSuccess) return grown;
  }
  if (n > 0) std::memcpy(pool + used, text, sizeof(char16_t) * n);
  free -= n;
  list->items[index].textOffset = used;
  list->items[index].textLength = static_cast<uint16_t>(n);
  used += n;
  return kResultSuccess;
}
