// A growable array of plain records on the C heap (engineRealloc): no exceptions, and every
// failure to grow is reported to the caller instead of thrown.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "EngineAllocation.h"

template <typename T>
class RecordArray {
  static_assert(std::is_trivially_copyable_v<T>, "records move with realloc");

 public:
  // Extra room taken whenever the array grows, so that appending one at a time stays cheap.
  static constexpr uint64_t kGrowthMargin = 5;

  RecordArray() = default;
  ~RecordArray() { std::free(items_); }
  RecordArray(const RecordArray&) = delete;
  RecordArray& operator=(const RecordArray&) = delete;

  uint64_t count() const { return count_; }
  T& operator[](uint64_t i) { return items_[i]; }
  const T& operator[](uint64_t i) const { return items_[i]; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + count_; }

  bool append(const T& item) {
    if (count_ == capacity_ && !reserve(count_ + 1)) return false;
    items_[count_++] = item;
    return true;
  }

  // Room for at least wanted records (and the growth margin when it grows); false when the array
  // cannot grow, which leaves it as it was.
  bool reserve(uint64_t wanted) {
    if (wanted <= capacity_) return true;
    const uint64_t capacity = wanted + kGrowthMargin;
    if (capacity > SIZE_MAX / sizeof(T)) return false;
    void* grown = engineRealloc(items_, capacity * sizeof(T));
    if (grown == nullptr) return false;
    items_ = static_cast<T*>(grown);
    capacity_ = capacity;
    return true;
  }
  uint64_t capacity() const { return capacity_; }

  void swap(RecordArray& other) {
    std::swap(items_, other.items_);
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
  }

  // Removes the record at i (below count()), closing the gap.
  void erase(uint64_t i) {
    std::memmove(items_ + i, items_ + i + 1, (count_ - i - 1) * sizeof(T));
    --count_;
  }

  // Empties the array; its memory is kept.
  void clear() { count_ = 0; }

  // Calls release on every record, then empties the array (its memory is kept).
  template <typename Release>
  void clear(Release release) {
    for (uint64_t i = 0; i < count_; ++i) release(items_[i]);
    count_ = 0;
  }

  // Index of the record whose key equals key, in an array sorted ascending by key(record);
  // count() when there is none.
  template <typename Key, typename KeyOf>
  uint64_t binarySearch(const Key& key, KeyOf keyOf) const {
    uint64_t low = 0;
    uint64_t high = count_;
    while (low < high) {
      const uint64_t mid = low + (high - low) / 2;
      if (keyOf(items_[mid]) < key) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low < count_ && !(key < keyOf(items_[low])) ? low : count_;
  }

 private:
  T* items_ = nullptr;
  uint64_t count_ = 0;
  uint64_t capacity_ = 0;
};
