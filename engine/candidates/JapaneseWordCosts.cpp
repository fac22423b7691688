/*
 * Gives Japanese conversion its learned counts and reorders its candidate lists by cost. The count
 * lookups turn an absent manager or a failed lookup into 0, so callers can use the result directly
 * in arithmetic. The reordering joins both lists, prices the entries through the caller's function
 * and permutes only the priced records in place.
 */
#include "engine/candidates/JapaneseWordCosts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/cjk/KanaLattice.h"
#include "engine/dictionary/DictionaryManager.h"

// The logarithm damps large counts: 9 gives about 2.3 times countCost and 99 about 4.6 times. A
// count of 0 gives 0, the same as word 0.
double wordCountCost(DictionaryManager* manager, WordId word) {
  if (word == 0) return 0.0;
  return kKanaCostModel.countCost * std::log1p(static_cast<double>(cachedWordCount(manager, word)));
}

namespace {

constexpr uint16_t kPairKind = 2;
constexpr uint16_t kTripleKind = 3;

}  // namespace

uint64_t cachedWordCount(DictionaryManager* manager, WordId word) {
  uint32_t count = 0;
  if (manager == nullptr || manager->getWordCount(word, &count) != kResultSuccess) return 0;
  return count;
}

uint64_t cachedPairCount(DictionaryManager* manager, WordId first, WordId next, uint32_t context) {
  uint16_t count = 0;
  if (manager == nullptr ||
      manager->findPairCount(first, next, context, kPairKind, &count) != kResultSuccess) {
    return 0;
  }
  return count;
}

bool cachedPairsAfter(DictionaryManager* manager, WordId first, uint32_t context) {
  return manager != nullptr && manager->mayHoldPairsAfter(first, context);
}

uint64_t cachedTripleCount(DictionaryManager* manager, WordId first, WordId second, WordId third,
                           uint32_t context) {
  // A zero id in any position answers 0 before the manager is asked.
  uint16_t count = 0;
  if (manager == nullptr || first == 0 || second == 0 || third == 0 ||
      manager->findTripleCount(first, second, third, context, kTripleKind, &count) !=
          kResultSuccess) {
    return 0;
  }
  return count;
}

bool cachedTriplesAfter(DictionaryManager* manager, WordId first, WordId second,
                        uint32_t context) {
  return manager != nullptr && first != 0 && second != 0 &&
         manager->findTriplesAfter(first, second, context, kTripleKind) == kResultSuccess;
}

uint64_t cachedFollowerCount(DictionaryManager* manager, WordId word, uint32_t context) {
  uint32_t count = 0;
  if (manager == nullptr ||
      manager->countFollowersInContext(word, context, kPairKind, &count) != kResultSuccess) {
    return 0;
  }
  return count;
}

bool placeJapaneseEntriesByCost(WordCandidateList* primary, WordCandidateList* secondary,
                                const JapaneseEntryCost& costOf) {
  // The join comes first because the places recorded below index the combined list.
  if (!primary->takeAfter(secondary)) return false;
  struct Priced {
    size_t place;
    double cost;
  };
  std::vector<Priced> priced;
  for (size_t i = 0; i < primary->count(); ++i) {
    double cost = 0.0;
    const WordCandidate& c = (*primary)[i];
    // Entries left out of priced are never written to below, which is what keeps them in place.
    if (c.readingBacked == 0 && costOf(c, &cost)) priced.push_back({i, cost});
  }
  // from[k]: the priced entry whose record goes to the k-th priced place.
  std::vector<size_t> from(priced.size());
  // Only indices are sorted. With costs 5, 1, 3 at places 0, 2, 3, from becomes 1, 2, 0, so place
  // 0 receives the record from place 2.
  std::iota(from.begin(), from.end(), size_t{0});
  std::stable_sort(from.begin(), from.end(),
                   [&](size_t a, size_t b) { return priced[a].cost < priced[b].cost; });
  // The records move along the permutation's cycles through one spare record, not a copy of the
  // list: the lists are long and their records large.
  std::vector<bool> moved(priced.size(), false);
  for (size_t start = 0; start < priced.size(); ++start) {
    if (moved[start] || from[start] == start) continue;
    // This must be a copy, since the first assignment of the cycle overwrites the starting place.
    const WordCandidate held = (*primary)[priced[start].place];
    size_t k = start;
    for (;;) {
      // Marking each step makes the outer loop skip the rest of a finished cycle, which would
      // otherwise be rotated again.
      moved[k] = true;
      const size_t source = from[k];
      if (source == start) {
        (*primary)[priced[k].place] = held;
        break;
      }
      (*primary)[priced[k].place] = (*primary)[priced[source].place];
      k = source;
    }
  }
  return true;
}
