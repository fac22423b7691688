#include "engine/candidates/JapaneseWordCosts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/cjk/JapaneseCostTable.h"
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

bool orderJapaneseWordsByCost(WordCandidateList* list, const JapaneseCostTable& costs,
                              const char16_t* reading, size_t length,
                              const JapaneseWordCost& costOf) {
  struct Costed {
    size_t place;
    double cost;
  };
  std::vector<Costed> costed;
  for (size_t i = 0; i < list->count(); ++i) {
    const WordCandidate& c = (*list)[i];
    if (c.readingBacked != 0 || c.unitCount != 1) continue;
    const uint32_t entry = wordIdIndex(c.unitIds[0]);
    JapaneseWordClass classes[1];
    if (costs.wordClasses(entry, reading, length, classes, 1) == 0) continue;
    double cost = 0.0;
    if (!costOf(entry, &cost)) cost = std::numeric_limits<double>::infinity();
    costed.push_back({i, cost});
  }
  // Only the user's own word goes before the lattice's paths; a word the table lacks follows.
  const bool pathsFirst = list->empty() || (*list)[0].readingBacked == 0;
  if (costed.size() < 2) return pathsFirst;
  std::vector<WordCandidate> words;
  words.reserve(costed.size());
  for (const Costed& c : costed) words.push_back((*list)[c.place]);
  std::vector<size_t> order(costed.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return costed[a].cost < costed[b].cost; });
  for (size_t k = 0; k < costed.size(); ++k) {
    WordCandidate& place = (*list)[costed[k].place];
    const float score = place.score;
    const float secondary = place.secondaryScore;
    place = words[order[k]];
    place.score = score;
    place.secondaryScore = secondary;
  }
  return pathsFirst;
}
