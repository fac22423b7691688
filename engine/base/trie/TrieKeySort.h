// Multi-key radix quicksort of trie keys.
//
// Sorts a range of key records by their bytes from a given depth on, comparing one byte
// position at a time (Bentley-McIlroy three-way partitioning on the byte at the current depth,
// then the next depth inside the equal part), and returns the number of distinct keys. Unsigned
// byte order; a key sorts before its extensions. A record offers length() and byte(i), so one
// sort serves forward keys, reversed keys and tail entries alike.
//
// Recursion goes only into parts smaller than half the range; the rest is looped over, so the
// stack depth stays logarithmic in the number of keys. Ranges of at most 10 records are
// finished by insertion sort.
#pragma once

#include <cstdint>
#include <utility>

namespace trie_sort_detail {

inline constexpr int64_t kInsertionSortLimit = 10;

// The byte at depth, or -1 when the key has ended.
template <typename Key>
int label(const Key& key, uint64_t depth) {
  return depth < key.length() ? key.byte(depth) : -1;
}

inline int median(int a, int b, int c) {
  if (a >= b) return a < c ? a : (b < c ? c : b);
  if (b >= c) return a < c ? c : a;
  return b;
}

}  // namespace trie_sort_detail

// Compares two keys from depth on: the first unsigned byte difference, else -1 when a ends
// first, 1 when b ends first, 0 when both end together.
template <typename Key>
int trieCompareFrom(const Key& a, const Key& b, uint64_t depth) {
  for (uint64_t i = depth;; ++i) {
    const bool aEnds = i >= a.length();
    const bool bEnds = i >= b.length();
    if (aEnds || bEnds) return aEnds && bEnds ? 0 : (aEnds ? -1 : 1);
    if (a.byte(i) != b.byte(i)) return static_cast<int>(a.byte(i)) - static_cast<int>(b.byte(i));
  }
}

template <typename Key>
uint64_t trieInsertionSort(Key* first, Key* last, uint64_t depth) {
  if (last < first) return UINT64_MAX;
  if (last == first) return 0;
  uint64_t count = 1;
  for (Key* i = first + 1; i < last; ++i) {
    int result = 0;
    for (Key* j = i; j > first; --j) {
      result = trieCompareFrom(*(j - 1), *j, depth);
      if (result <= 0) break;
      std::swap(*(j - 1), *j);
    }
    if (result != 0) ++count;
  }
  return count;
}

template <typename Key>
uint64_t trieKeySort(Key* l, Key* r, uint64_t depth) {
  using trie_sort_detail::label;
  if (r < l) return UINT64_MAX;
  // Counts a settled part: one record is one key, an empty part none.
  auto settle = [](Key* first, Key* last, uint64_t at) -> uint64_t {
    const int64_t n = last - first;
    if (n <= 1) return static_cast<uint64_t>(n);
    return trieKeySort(first, last, at);
  };
  uint64_t count = 0;
  while (r - l > trie_sort_detail::kInsertionSortLimit) {
    const int pivot = trie_sort_detail::median(label(*l, depth), label(l[(r - l) / 2], depth),
                                               label(*(r - 1), depth));
    // Invariant while partitioning: [l, pivotL) and [pivotR, r) equal the pivot,
    // [pivotL, pl) are less and [pr, pivotR) greater.
    Key* pl = l;
    Key* pr = r;
    Key* pivotL = l;
    Key* pivotR = r;
    for (;;) {
      for (; pl < pr; ++pl) {
        const int value = label(*pl, depth);
        if (value > pivot) break;
        if (value == pivot) std::swap(*pl, *pivotL++);
      }
      while (pl < pr) {
        const int value = label(*--pr, depth);
        if (value < pivot) break;
        if (value == pivot) std::swap(*pr, *--pivotR);
      }
      if (pl >= pr) break;
      std::swap(*pl, *pr);
      ++pl;
    }
    while (pivotL > l) std::swap(*--pivotL, *--pl);
    while (pivotR < r) std::swap(*pivotR++, *pr++);
    // Now [l, pl) less, [pl, pr) equal, [pr, r) greater.
    const int64_t less = pl - l;
    const int64_t equal = pr - pl;
    const int64_t greater = r - pr;
    if (equal < less || equal < greater) {
      if (equal == 1 || (equal > 1 && pivot == -1)) {
        ++count;
      } else if (equal > 1) {
        count += trieKeySort(pl, pr, depth + 1);
      }
      if (less < greater) {
        count += settle(l, pl, depth);
        l = pr;
      } else {
        count += settle(pr, r, depth);
        r = pl;
      }
    } else {
      count += settle(l, pl, depth);
      count += settle(pr, r, depth);
      l = pl;
      r = pr;
      if (equal == 1 || pivot == -1) {
        ++count;
        l = r;
      } else {
        ++depth;
      }
    }
  }
  if (r - l == 1) return count + 1;
  if (r - l > 1) count += trieInsertionSort(l, r, depth);
  return count;
}
