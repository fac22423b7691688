#include "engine/candidates/JapaneseWordCosts.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/cjk/KanaLattice.h"
#include "engine/dictionary/DictionaryManager.h"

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
  struct Priced {
    size_t place;
    double cost;
  };
  const size_t primaryCount = primary->count();
  for (const WordCandidate& c : *secondary) {
    if (!primary->append(c)) {
      primary->truncate(primaryCount);
      return false;
    }
  }
  secondary->clear();
  std::vector<Priced> priced;
  for (size_t i = 0; i < primary->count(); ++i) {
    double cost = 0.0;
    const WordCandidate& c = (*primary)[i];
    if (c.readingBacked == 0 && costOf(c, &cost)) priced.push_back({i, cost});
  }
  std::vector<WordCandidate> entries;
  entries.reserve(priced.size());
  for (const Priced& p : priced) entries.push_back((*primary)[p.place]);
  std::vector<size_t> order(priced.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return priced[a].cost < priced[b].cost; });
  for (size_t k = 0; k < priced.size(); ++k) (*primary)[priced[k].place] = entries[order[k]];
  return true;
}
