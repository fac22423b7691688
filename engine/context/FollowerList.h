// The follower lists of the pair and three-word models: for one first word, the words that
// followed it, each with a 16-bit count and an 8-bit age stamp. The two models are twins and share
// every algorithm here through the follower type (PairFollower or TripleFollower).
//
// Invariants of a FollowerList:
// - followers[0 .. count) are in ascending order of their first following word (unsigned), a
//   PairFollower unique by next word, a TripleFollower unique by (second, third);
// - count <= capacity <= kMaxFollowers, and followers is null exactly when count is 0;
// - replacementIndex < count while the list is not empty: the follower that the next insertion
//   into a full list overwrites.
//
// Ageing: each learning event takes the next value of the list's 8-bit clock as the learned
// follower's age, so the smallest age names the least recently learned follower. When the clock
// reaches 255 the list switches to wrap mode for good: the clock stays at 255, the learned
// follower takes age 255 and every other follower grows one step older (its age one lower, down
// to 0), so the smallest age still names the follower a full list overwrites next and the one
// learned last is never it. A list leaves wrap mode only when it is emptied, purged or reloaded.
//
// Arrays come from malloc/realloc and grow by one follower per new follower; a list that cannot
// grow keeps its followers and the caller gets 16.
//
// A list loaded from a file may stay stored: its followers are left in the store's mapped file and
// the group keeps only a StoredFollowerList of it, until the store unpacks it into a FollowerList
// with an array of its own (the first time the list is looked up or changed), so that lists
// nobody asks for take neither a FollowerList nor an array in the heap.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

#include "EngineResult.h"
#include "WordId.h"

inline constexpr uint32_t kMaxFollowers = 300;
inline constexpr uint32_t kMaxFollowerCount = 65535;
inline constexpr uint32_t kRescaleFollowersAbove = 32000;
inline constexpr uint8_t kClockWrap = 255;
// The age of a shipped follower held for completions only: the engine offers it once a word's
// first key is typed, never before it (the Korean pairs only the movie reviews attest). Every
// follower learned (or lowered) takes an age of 1 or more, so a pair the user writes is a next word
// again; in wrap mode a follower not learned for 255 learning events of its list ages down to it.
inline constexpr uint16_t kCompletionOnlyAge = 0;

struct PairFollower {
  WordId next;
  uint16_t count;
  uint16_t age;
};

struct TripleFollower {
  WordId second;
  WordId third;
  uint16_t count;
  uint16_t age;
};

// What the collect, take and replace operations exchange: a pair's next word in word1 (word2 0),
// a triple's second and third words.
struct FollowerRecord {
  WordId word1;
  WordId word2;
  uint16_t count;
};

// The ordering word and the identity of a follower of either kind.
inline WordId orderWord(const PairFollower& f) { return f.next; }
inline WordId orderWord(const TripleFollower& f) { return f.second; }
inline bool sameWords(const PairFollower& f, WordId next, WordId) { return f.next == next; }
inline bool sameWords(const TripleFollower& f, WordId second, WordId third) {
  return f.second == second && f.third == third;
}
inline bool holdsWord(const PairFollower& f, WordId w) { return f.next == w; }
inline bool holdsWord(const TripleFollower& f, WordId w) { return f.second == w || f.third == w; }
inline bool holdsDictionary(const PairFollower& f, uint8_t id) {
  return wordIdSlotByte(f.next) == id;
}
inline bool holdsDictionary(const TripleFollower& f, uint8_t id) {
  return wordIdSlotByte(f.second) == id || wordIdSlotByte(f.third) == id;
}
inline void setWords(PairFollower* f, WordId next, WordId) { f->next = next; }
inline void setWords(TripleFollower* f, WordId second, WordId third) {
  f->second = second;
  f->third = third;
}
inline FollowerRecord recordOf(const PairFollower& f) { return {f.next, 0, f.count}; }
inline FollowerRecord recordOf(const TripleFollower& f) { return {f.second, f.third, f.count}; }

// trunc(100 x ln(count + 1)): the logarithmic scale that keeps counts within 16 bits.
inline uint16_t logarithmicCount(uint32_t count) {
  return static_cast<uint16_t>(100.0 * std::log(static_cast<double>(count) + 1.0));
}

// Replaces every count, countOf(i) for i below n, by its logarithm and lowers them all so that
// the smallest is 1.
template <typename CountOf>
void rescaleCounts(size_t n, CountOf countOf) {
  if (n == 0) return;
  uint16_t smallest = 0xFFFF;
  for (size_t i = 0; i < n; ++i) {
    uint16_t& c = countOf(i);
    c = logarithmicCount(c);
    smallest = std::min(smallest, c);
  }
  if (smallest <= 1) return;
  for (size_t i = 0; i < n; ++i) countOf(i) -= static_cast<uint16_t>(smallest - 1);
}

template <typename F>
struct FollowerList {
  F* followers = nullptr;
  WordId first = 0;
  uint16_t replacementIndex = 0;
  int16_t capacity = 0;
  uint16_t count = 0;
  uint8_t clock = 0;
  uint8_t wrap = 0;

  bool isFull() const { return count >= static_cast<uint16_t>(capacity); }

  void clear() {
    std::free(followers);
    followers = nullptr;
    count = replacementIndex = 0;
    clock = wrap = 0;
  }

  // The index of the follower with the words; -1 when none. Pair followers are found by halving,
  // triple followers by a scan.
  int find(WordId w1, WordId w2) const;
  // The first follower holding the word; -1 when none.
  int findHolding(WordId w) const {
    for (uint16_t i = 0; i < count; ++i) {
      if (holdsWord(followers[i], w)) return i;
    }
    return -1;
  }

  // Follower k was just learned (step +1) or lowered (step -1): ages the others in wrap mode and
  // picks the follower a full list overwrites next.
  void touch(uint16_t k, int step);
  // Inserts in order (or overwrites the replacement follower of a full list) and touches the new
  // follower; 16 when the array cannot grow, the list then unchanged.
  EngineResult insert(WordId w1, WordId w2, uint16_t followerCount, uint16_t age);
  // The age that a learned follower takes: the next clock value, 255 in wrap mode.
  uint16_t nextAge() {
    if (clock != kClockWrap) ++clock;
    return clock;
  }
  void rescale() {
    rescaleCounts(count, [this](size_t i) -> uint16_t& { return followers[i].count; });
  }
  void remove(uint16_t index);
  // Recomputes the replacement index (the first follower of the smallest age) and the clock (the
  // largest age) after a load or a purge; normal mode.
  void settleAges();
  // Keeps the followers that hold no word of the dictionary, in order; true when any went.
  bool purgeDictionary(uint8_t id);
  // The follower's age as a file stamps it.
  static uint8_t stampOf(const F& f) {
    return static_cast<uint8_t>(std::min<uint16_t>(f.age, 255));
  }
};

// A stored list: its followers, all counted above 0, lie in the store's mapped file from the
// offset on, in their file form; its ages are settled when it is unpacked.
struct StoredFollowerList {
  WordId first;
  // 0 once the list is unpacked into the group's lists.
  uint32_t offset;
  uint16_t count;
  int16_t capacity;
};

// The follower lists of one application context: those unpacked or made at run time, and the
// stored ones, each ascending by first word (unsigned). A stored list unpacked keeps its place
// with offset 0, so that no first word has a list in both.
template <typename F>
struct ContextGroup {
  int32_t context = 0;
  std::vector<FollowerList<F>> lists;
  std::vector<StoredFollowerList> stored;

  // The index of the stored list of the first word that is not unpacked yet, -1 when none.
  int findStored(WordId first) const {
    const auto at =
        std::lower_bound(stored.begin(), stored.end(), first,
                         [](const StoredFollowerList& list, WordId w) { return list.first < w; });
    return at != stored.end() && at->first == first && at->offset != 0
               ? static_cast<int>(at - stored.begin())
               : -1;
  }

  // The index of the list of the first word, -1 when none.
  int find(WordId first) const {
    size_t lo = 0;
    size_t hi = lists.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (lists[mid].first == first) return static_cast<int>(mid);
      if (lists[mid].first < first) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return -1;
  }
};

template <typename F>
int FollowerList<F>::find(WordId w1, WordId w2) const {
  if constexpr (std::is_same_v<F, PairFollower>) {
    size_t lo = 0;
    size_t hi = count;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (followers[mid].next == w1) return static_cast<int>(mid);
      if (followers[mid].next < w1) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return -1;
  } else {
    for (uint16_t i = 0; i < count; ++i) {
      if (sameWords(followers[i], w1, w2)) return i;
    }
    return -1;
  }
}

template <typename F>
void FollowerList<F>::touch(uint16_t k, int step) {
  if (clock == kClockWrap || wrap) {
    wrap = 1;
    clock = kClockWrap;
    followers[k].age = std::min<uint16_t>(followers[k].age, kClockWrap);
    if (step > 0) {
      for (uint16_t i = 0; i < count; ++i) {
        if (i != k && followers[i].age > 0) --followers[i].age;
      }
    }
  }
  uint16_t candidate = 0;
  uint16_t best = followers[0].age;
  for (uint16_t i = 1; i < count; ++i) {
    if (i != k && followers[i].age < best) {
      candidate = i;
      best = followers[i].age;
    }
  }
  replacementIndex = candidate;
}

template <typename F>
EngineResult FollowerList<F>::insert(WordId w1, WordId w2, uint16_t followerCount, uint16_t age) {
  uint16_t p = 0;
  while (p < count && orderWord(followers[p]) < w1) ++p;
  F added{};
  setWords(&added, w1, w2);
  added.count = followerCount;
  added.age = age;
  uint16_t at = p;
  if (count > 0 && isFull()) {
    const uint16_t r = std::min<uint16_t>(replacementIndex, count - 1);
    if (r < p) {
      std::memmove(followers + r, followers + r + 1, (p - 1 - r) * sizeof(F));
      at = p - 1;
    } else if (p < r) {
      std::memmove(followers + p + 1, followers + p, (r - p) * sizeof(F));
    }
    followers[at] = added;
  } else {
    void* grown = std::realloc(followers, (count + 1) * sizeof(F));
    if (grown == nullptr) return kResultOutOfMemory;
    followers = static_cast<F*>(grown);
    std::memmove(followers + p + 1, followers + p, (count - p) * sizeof(F));
    followers[p] = added;
    ++count;
  }
  touch(at, +1);
  return kResultSuccess;
}

template <typename F>
void FollowerList<F>::remove(uint16_t index) {
  std::memmove(followers + index, followers + index + 1, (count - index - 1) * sizeof(F));
  --count;
  if (count == 0) {
    clear();
  } else if (replacementIndex >= count) {
    replacementIndex = 0;
  }
}

template <typename F>
void FollowerList<F>::settleAges() {
  replacementIndex = 0;
  clock = 0;
  wrap = 0;
  uint16_t largest = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (followers[i].age < followers[replacementIndex].age) replacementIndex = i;
    largest = std::max(largest, followers[i].age);
  }
  clock = static_cast<uint8_t>(std::min<uint16_t>(largest, 255));
}

template <typename F>
bool FollowerList<F>::purgeDictionary(uint8_t id) {
  uint16_t kept = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (!holdsDictionary(followers[i], id)) followers[kept++] = followers[i];
  }
  if (kept == count) return false;
  if (kept == 0) {
    clear();
    return true;
  }
  count = kept;
  // A block that cannot shrink is still large enough for the followers kept.
  if (void* shrunk = std::realloc(followers, kept * sizeof(F)); shrunk != nullptr) {
    followers = static_cast<F*>(shrunk);
  }
  settleAges();
  return true;
}
