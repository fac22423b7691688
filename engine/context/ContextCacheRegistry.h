// ContextCacheRegistry: the process-wide table, per dictionary id 1 to 255, of the frequency
// limit that a dictionary's word cache published (with the cache that set it) and of the two
// count thresholds its word-count file gave. The n-gram predictions test words against the limit
// (passesFrequencyLimit); the keyboard and trace scoring reads the thresholds.
//
// Frequency limit: while a word-count file is read, every count goes into one bucket of
// kFrequencyBuckets; setFrequencyPercentile (ContextCache.h) then picks the limit that belongs to
// the first bucket at which the running sum of words reaches the percentile.
//
// The table is created zeroed on first use (thread-safe static initialisation); its contents
// are not locked: every call comes from the engine's command thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "WordId.h"

class ContextCache;

inline constexpr size_t kFrequencyBucketCount = 7;

// Inclusive count ranges of the histogram; a count in no range (0) goes into the last bucket.
struct FrequencyBucket {
  uint32_t lowest;
  uint32_t highest;
};
inline constexpr FrequencyBucket kFrequencyBuckets[kFrequencyBucketCount] = {
    {1, 1}, {2, 2}, {3, 5}, {6, 10}, {11, 20}, {21, 50}, {51, 100000}};
// The limit that belongs to each bucket; the last one also when no bucket reaches the target.
inline constexpr int32_t kFrequencyLimits[kFrequencyBucketCount] = {1, 2, 4, 8, 15, 35, 51};

// The bucket of a count.
size_t frequencyBucketOf(uint32_t count);

inline constexpr uint32_t kDefaultTopThreshold = 100;
inline constexpr uint32_t kDefaultSmallestCount = 1;

class ContextCacheRegistry {
 public:
  static ContextCacheRegistry& instance();

  // Stores the limit and the cache for the id (id 0 is ignored); the whole table becomes active
  // when the limit is not 0, inactive when it is.
  void setLimit(uint8_t id, ContextCache* cache, int32_t limit);
  // -1 for id 0.
  int32_t limit(uint8_t id) const;
  ContextCache* cacheFor(uint8_t id) const { return entries_[id].cache; }
  // Limit 0, no cache; the thresholds stay.
  void unregister(uint8_t id);
  // Unregisters every dictionary whose limit the cache set: a cache that goes leaves no entry
  // pointing at it, whatever dictionary it holds by then, and takes no other cache's limit.
  void unregisterCache(const ContextCache* cache);
  void setThresholds(uint8_t id, uint32_t topThreshold, uint32_t smallestCount);
  // Read with the defaults 100 and 1 for values that are 0 (and for id 0).
  void thresholds(uint8_t id, uint32_t* topThreshold, uint32_t* smallestCount) const;
  bool isActive() const { return active_ != 0; }

  // Every word passes while the table is inactive. Active: WordId 0 fails; a word of a
  // dictionary 1 to 254 other than 3, 4 and 11 whose id has a registered cache fails unless that
  // cache knows the word with a count above the limit; every other word passes.
  bool passesFrequencyLimit(WordId id) const;

  // Back to the zeroed table of the first use (tests start each case from it).
  void reset();

 private:
  struct Entry {
    int32_t limit;
    ContextCache* cache;  // not owned
    uint32_t topThreshold;
    uint32_t smallestCount;
  };

  ContextCacheRegistry() = default;

  Entry entries_[256] = {};
  uint8_t active_ = 0;
};
