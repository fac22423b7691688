// Frequency limits and thresholds of a word cache, the capacity rule of new follower lists, the
// logarithmic compression of counts and stamps, and the choice of stale user words.
#include <algorithm>
#include <cmath>
#include <new>

#include "engine/context/ContextCache.h"

namespace {

constexpr uint32_t kMinimumWordsForLimit = 100;
// Words of the user dictionary's second word set carry this bit; they are never stale.
constexpr WordId kSecondWordSetBit = 0x800000;

}  // namespace

// Two percent of the capacity, rounded down: a capacity of 1000 keeps 20 counts, one below 50
// keeps none.
size_t topCountsKept(uint32_t arrayCapacity) {
  return static_cast<size_t>(arrayCapacity) * 2 / 100;
}

// Adds the count to the histogram and to a min-heap of the largest counts, whose front is the
// smallest of those kept. With kept 2 and the counts 5, 9, 7, the 7 replaces the 5 and becomes the
// front. With kept 0 only the histogram changes.
void ContextCache::noteCount(uint32_t count, size_t kept) {
  ++histogram_[frequencyBucketOf(count)];
  if (kept < 1) return;
  const auto greater = std::greater<uint32_t>();
  if (topCounts_.size() < kept) {
    // The reader reserved room for all of them.
    topCounts_.push_back(count);
    std::push_heap(topCounts_.begin(), topCounts_.end(), greater);
  } else if (count > topCounts_.front()) {
    std::pop_heap(topCounts_.begin(), topCounts_.end(), greater);
    topCounts_.back() = count;
    std::push_heap(topCounts_.begin(), topCounts_.end(), greater);
  }
  if (smallestCount_ == 0 || smallestCount_ > count) smallestCount_ = count;
}

void ContextCache::publishThresholds() {
  const uint32_t top = topCounts_.empty() ? 1 : topCounts_.front();
  registry_->setThresholds(dictionaryId_, top, smallestCount_ == 0 ? 100 : smallestCount_);
  // The swap frees the heap's memory, which clear() would keep.
  std::vector<uint32_t>().swap(topCounts_);
  smallestCount_ = 0;
}

// Walks the histogram until the running sum reaches the wanted share of the words. With 200 words,
// of which the first three buckets hold 90, 50 and 30, 80 percent asks for 160; the sums 90, 140
// and 170 reach it at the third bucket, so the limit is 4.
EngineResult ContextCache::setFrequencyPercentile(uint32_t percent) {
  if (percent == 0 || percent > 100) return kResultBadArgument;
  if (!isLoadedWordCache()) return kResultNotInitialised;
  if (isUserStore() || wordCount_ < kMinimumWordsForLimit) return kResultSuccess;
  // floor(percent / 100 x words), exactly.
  const uint64_t target = static_cast<uint64_t>(percent) * wordCount_ / 100;
  int32_t limit = kFrequencyLimits[kFrequencyBucketCount - 1];
  uint64_t sum = 0;
  for (size_t i = 0; i < kFrequencyBucketCount; ++i) {
    sum += histogram_[i];
    if (sum >= target) {
      limit = kFrequencyLimits[i];
      break;
    }
  }
  registry_->setLimit(dictionaryId_, this, limit);
  return kResultSuccess;
}

EngineResult ContextCache::frequencyLimit(int32_t* limit) const {
  return frequencyLimitFor(dictionaryId_, limit);
}

EngineResult ContextCache::frequencyLimitFor(uint8_t id, int32_t* limit) const {
  if (limit == nullptr) return kResultBadArgument;
  *limit = registry_->limit(id);
  return kResultSuccess;
}

// Takes the count's relative place between lowCount and highCount as the share of the way from
// minimum to maximum. With capacities 2 to 10 and counts 100 to 500, a count of 300 has the share
// 0.5 and gets 4 + 2 = 6.
uint16_t followerCapacity(const FollowerCapacityRule& rule, const uint32_t* count) {
  // A list holds at least one follower: with capacity 0 the first insertion would have nowhere
  // to go.
  const int64_t maximum = std::max<int64_t>(rule.maximum, 1);
  // The second test also keeps the division below from a zero divisor.
  if (count == nullptr || rule.highCount <= rule.lowCount) return static_cast<uint16_t>(maximum);
  // Counts outside [low, high] take the nearer end, so the share stays within 0 to 1.
  const double low = rule.lowCount;
  const double clamped = std::clamp<double>(*count, low, rule.highCount);
  const double share = (clamped - low) / (static_cast<double>(rule.highCount) - low);
  const double span = static_cast<double>(rule.maximum) - static_cast<double>(rule.minimum);
  const int64_t capacity = static_cast<int64_t>(std::floor(share * span)) + rule.minimum;
  // Takes effect when the minimum is 0 or lies above the maximum.
  return static_cast<uint16_t>(std::clamp<int64_t>(capacity, 1, maximum));
}

uint16_t ContextCache::followerListCapacity(WordId first) {
  uint32_t count = 0;
  // A failed lookup means unknown, not a count of 0: the word then gets the maximum, where 0 would
  // give it the low end of the rule.
  const bool known = referenceCache_ != nullptr &&
                     referenceCache_->lookupWordCount(first, &count, 0) == kResultSuccess;
  return followerCapacity(capacityRule_, known ? &count : nullptr);
}

EngineResult ContextCache::applyReferenceCache(ContextCache* reference) {
  if (reference == nullptr || !loaded_ || isWordCache() || isUserStore()) return kResultSuccess;
  referenceCache_ = reference;
  // A list never shrinks below the followers it holds.
  const auto resize = [this](auto& list) {
    const uint16_t capacity = followerListCapacity(list.first);
    if (capacity >= list.count) list.capacity = static_cast<int16_t>(capacity);
  };
  const auto resizeAll = [&](auto& groups) {
    for (auto& group : groups) {
      for (auto& list : group.lists) resize(list);
      for (StoredFollowerList& list : group.stored) resize(list);
    }
  };
  resizeAll(pairGroups_);
  resizeAll(tripleGroups_);
  return kResultSuccess;
}

// Compresses the counts, then shifts them down together so that the smallest becomes 1 and their
// differences stay: compressed counts of 4, 6 and 9 end as 1, 3 and 6.
void ContextCache::renormaliseCounts() {
  if (wordCount_ == 0 || !ownCounts()) return;
  uint16_t smallest = 0xFFFF;
  for (uint32_t i = 0; i < wordCount_; ++i) {
    counts_[i] = logarithmicCount(counts_[i]);
    smallest = std::min(smallest, counts_[i]);
  }
  // A smallest of 1 needs no shift, and with 0 the subtraction below would raise the counts by 1.
  if (smallest < 2) return;
  for (uint32_t i = 0; i < wordCount_; ++i) counts_[i] = counts_[i] - (smallest - 1);
}

void ContextCache::normaliseStamps() {
  if (!isUserStore() || wordCount_ == 0) return;
  uint16_t largest = 0;
  for (uint32_t i = 0; i < wordCount_; ++i) {
    stamps_[i] = logarithmicCount(stamps_[i]);
    largest = std::max(largest, stamps_[i]);
  }
  // The counter has to follow the stamps to the compressed scale, or later stamps would still be
  // dealt out on the old one.
  setUseCounter(largest);
}

// Chooses in two passes: first the half with the lowest stamps, then the lowest counts among
// these, up to kMaxStaleUserWords. Five candidates leave a half of 2; a single one gives an empty
// list.
EngineResult ContextCache::collectStaleUserWords(std::vector<StaleUserWord>* words) const {
  if (words == nullptr) return kResultBadArgument;
  words->clear();
  if (!isUserStore() || !isWordCache() || wordCount_ == 0) return kResultSuccess;
  std::vector<StaleUserWord> all;
  try {
    all.reserve(wordCount_);
    for (uint32_t i = 0; i < wordCount_; ++i) {
      if ((wordIds_[i] & kSecondWordSetBit) != 0) continue;
      all.push_back({stamps_[i], counts_[i], wordIds_[i]});
    }
    std::sort(all.begin(), all.end(),
              [](const StaleUserWord& a, const StaleUserWord& b) { return a.stamp < b.stamp; });
    all.resize(all.size() / 2);
    std::sort(all.begin(), all.end(),
              [](const StaleUserWord& a, const StaleUserWord& b) { return a.count < b.count; });
    if (all.size() > kMaxStaleUserWords) all.resize(kMaxStaleUserWords);
    words->assign(all.begin(), all.end());
  } catch (const std::bad_alloc&) {
    return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult ContextCache::forgetUserWords(const std::vector<StaleUserWord>& words) {
  if (!isUserStore()) return kResultSuccess;
  // A deletion that fails neither stops the rest nor changes the result.
  for (const StaleUserWord& word : words) deleteUserWord(word.id);
  return kResultSuccess;
}
