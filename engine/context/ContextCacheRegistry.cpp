/*
 * Sorts counts into histogram buckets and keeps a table indexed directly by the one-byte
 * dictionary id. Limits and thresholds are written per id; passesFrequencyLimit takes the slot
 * from a word id and asks the cache stored there for the word's count. That pointer is
 * dereferenced, so a cache must be unregistered before it is destroyed. One active flag covers the
 * whole table, and only setLimit and reset change it.
 */
#include "engine/context/ContextCacheRegistry.h"

#include "engine/context/ContextCache.h"

// A count of 4 gives index 2; counts above 100000 match no range either and also land in the last
// bucket.
size_t frequencyBucketOf(uint32_t count) {
  for (size_t i = 0; i < kFrequencyBucketCount; ++i) {
    if (count >= kFrequencyBuckets[i].lowest && count <= kFrequencyBuckets[i].highest) return i;
  }
  return kFrequencyBucketCount - 1;
}

ContextCacheRegistry& ContextCacheRegistry::instance() {
  static ContextCacheRegistry registry;
  return registry;
}

void ContextCacheRegistry::setLimit(uint8_t id, ContextCache* cache, int32_t limit) {
  if (id == 0) return;
  entries_[id].limit = limit;
  entries_[id].cache = cache;
  active_ = limit != 0 ? 1 : 0;
}

int32_t ContextCacheRegistry::limit(uint8_t id) const { return id == 0 ? -1 : entries_[id].limit; }

void ContextCacheRegistry::unregister(uint8_t id) {
  entries_[id].limit = 0;
  entries_[id].cache = nullptr;
}

void ContextCacheRegistry::unregisterCache(const ContextCache* cache) {
  for (size_t id = 1; id < 256; ++id) {
    if (entries_[id].cache == cache) unregister(static_cast<uint8_t>(id));
  }
}

void ContextCacheRegistry::setThresholds(uint8_t id, uint32_t topThreshold,
                                         uint32_t smallestCount) {
  entries_[id].topThreshold = topThreshold;
  entries_[id].smallestCount = smallestCount;
}

void ContextCacheRegistry::thresholds(uint8_t id, uint32_t* topThreshold,
                                      uint32_t* smallestCount) const {
  const Entry& entry = entries_[id];
  if (topThreshold != nullptr) {
    *topThreshold = id != 0 && entry.topThreshold != 0 ? entry.topThreshold : kDefaultTopThreshold;
  }
  if (smallestCount != nullptr) {
    *smallestCount =
        id != 0 && entry.smallestCount != 0 ? entry.smallestCount : kDefaultSmallestCount;
  }
}

bool ContextCacheRegistry::passesFrequencyLimit(WordId id) const {
  if (!active_) return true;
  if (id == 0) return false;
  const uint8_t slot = wordIdSlotByte(id);
  if (slot == 0 || slot == 255 || slot == 3 || slot == 4 || slot == 11) return true;
  const Entry& entry = entries_[slot];
  if (entry.cache == nullptr) return true;
  uint32_t count = 0;
  if (entry.cache->wordCount(id, &count) != kResultSuccess) return false;
  // Compared as signed 64-bit values, so that no count turns negative and no limit wraps. With
  // limit 4, a count of 5 passes and 4 fails.
  return static_cast<int64_t>(count) > entry.limit;
}

void ContextCacheRegistry::reset() {
  for (Entry& entry : entries_) entry = Entry{};
  active_ = 0;
}
