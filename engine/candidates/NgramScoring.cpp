/*
 * Collects the words recorded after two context words and merges them into a next-word table, and
 * separately grades how well recorded counts support one candidate word. A boost call picks the
 * plain or the filtered collection, gathers the followers in a temporary list, sorts them and
 * merges them with a weight that depends on the category. The merge boosts words already in the
 * table, then fills free slots, then displaces weak entries. It leaves the table unsorted, whereas
 * the grading needs a list sorted by word id.
 */
#include "engine/candidates/NgramScoring.h"

#include <algorithm>

#include "engine/candidates/SuggestionSources.h"
#include "engine/core/BuilderState.h"
#include "engine/core/CandidateBuilders.h"
#include "engine/dictionary/DictionaryManager.h"

namespace {

constexpr uint16_t kTripleKind = 3;
constexpr uint16_t kPairKind = 2;
// Entries scored this high or higher are never replaced by a follower.
constexpr double kProtectedScore = 1000.0;
// Counts are whole numbers, so this floor separates 0 from 1 and more.
constexpr double kPairCountFloor = 0.000001;

}  // namespace

// Accepts a word as soon as one source contains it: the range list of its slot, the plain or
// alternative ranges, or the user ids. Missing in one source only leads on to the next.
bool ContextFilter::accepts(WordId word) const {
  const uint8_t slot = wordIdSlotByte(word);
  // Slots are numbered from 1, so slot 0 has no range list and must not reach the index slot - 1.
  // Both ends of a range belong to it.
  if (rangeLists != nullptr && slot != 0) {
    for (const WordIdRange& range : (*rangeLists)[slot - 1]) {
      if (word >= range.first && word <= range.last) return true;
    }
  }
  if ((ranges.ranges != nullptr || ranges.alternative != nullptr) &&
      isWordIdInRanges(word, ranges.ranges, ranges.alternative))
    return true;
  // Depends on userIds being sorted.
  return containsSortedWordId(word, userIds, userIdCount);
}

// With weighting off, the category makes no difference. Otherwise a match with the application
// category selects contextWeight and any other category secondContextWeight.
double NgramScoring::categoryWeight(uint32_t category) const {
  if (services_.appCategoryWeighting == 0) return 1.0;
  return category == static_cast<uint32_t>(services_.appCategory) ? services_.contextWeight
                                                                  : services_.secondContextWeight;
}

EngineResult NgramScoring::applyNgramBoosts(uint32_t category, WordId first, WordId second,
                                            uint16_t maxCount, uint16_t* count,
                                            const ContextFilter* filter, uint8_t noInput,
                                            NextWordPrediction* table, uint8_t extension) {
  // The filter is passed on only when there is input; without input it is ignored, even if one was
  // given.
  if (noInput != 0)
    return boostFromFollowers(category, first, second, maxCount, count, table, extension);
  return boostFromFilteredFollowers(category, first, second, maxCount, count, filter, table,
                                    extension);
}

EngineResult NgramScoring::boostFromFollowers(uint32_t category, WordId first, WordId second,
                                              uint16_t maxCount, uint16_t* count,
                                              NextWordPrediction* table, uint8_t extension) {
  // Only the nearer context word is required here; first may be 0, unlike in the filtered variant.
  if (second == 0) return kResultSuccess;
  return boostWithFollowers(category, first, second, maxCount, count, table, extension, nullptr);
}

EngineResult NgramScoring::boostFromFilteredFollowers(uint32_t category, WordId first,
                                                      WordId second, uint16_t maxCount,
                                                      uint16_t* count, const ContextFilter* filter,
                                                      NextWordPrediction* table,
                                                      uint8_t extension) {
  // Too little context or no filter text means there is nothing to boost, so the table stays as it
  // is and the call counts as success.
  if (first == 0 || second == 0 || filter == nullptr || filter->text == nullptr)
    return kResultSuccess;
  return boostWithFollowers(category, first, second, maxCount, count, table, extension, filter);
}

EngineResult NgramScoring::boostWithFollowers(uint32_t category, WordId first, WordId second,
                                              uint16_t maxCount, uint16_t* count,
                                              NextWordPrediction* table, uint8_t extension,
                                              const ContextFilter* filter) {
  DictionaryManager* manager = services_.dictionaries;
  if (manager == nullptr || count == nullptr || table == nullptr) return kResultMissingObject;
  BestNList followers;
  // The list is owned by this call. Once init has succeeded, the code runs through to release
  // without an early return; a new return in between would have to release it too.
  if (followers.init(state_.tables.capacity) != kResultSuccess) return kResultOutOfMemory;
  followers.reset(1);
  EngineResult result =
      filter == nullptr
          ? manager->collectFollowers(first, second, category, kTripleKind, &followers)
          : manager->collectFilteredFollowers(first, second, category, kTripleKind, *filter,
                                              &followers);
  // Sorting comes before the merge because the merge takes followers in list order when it hands
  // out the free slots.
  if (result != kResultFalse) followers.sort();
  if (result == kResultSuccess) {
    result = mergeFollowerScores(&followers, maxCount, count, extension, table,
                                 categoryWeight(category));
  }
  followers.release();
  // Only "not found" is turned into success; a kResultFalse from the collection or an error
  // reaches the caller unchanged.
  return result == kResultNotFound ? kResultSuccess : result;
}

EngineResult NgramScoring::mergeFollowerScores(BestNList* followers, uint16_t maxCount,
                                               uint16_t* count, uint8_t, NextWordPrediction* table,
                                               double weight) {
  if (followers == nullptr || count == nullptr || table == nullptr) return kResultMissingObject;
  const uint16_t n = followers->count;
  if (n == 0) return kResultSuccess;
  BestNEntry* entries = followers->entries;
  // For example, a count of 50 with weight 2.0 gives 50 x 2.0 x 0.00001 = 0.001.
  auto scoreOf = [&](const BestNEntry& f) { return f.score * weight * kCountScoreRate; };
  uint16_t left = n;
  // An id of 0 marks a follower as used, so the later passes skip it; left allows an early end
  // once none remain.
  auto consume = [&](BestNEntry& f) {
    f.id = 0;
    --left;
  };

  // First pass, followers already in the table. They are consumed even when boosting existing
  // predictions is off, as the passes below would otherwise enter the same word a second time.
  for (uint16_t p = 0; p < *count && left != 0; ++p) {
    for (uint16_t i = 0; i < n; ++i) {
      if (entries[i].id == 0 || entries[i].id != table[p].wordId) continue;
      if (state_.sources.boostExistingPredictions != 0) table[p].score += scoreOf(entries[i]);
      consume(entries[i]);
      break;
    }
  }
  if (left == 0) return kResultSuccess;

  // Second pass: the remaining followers go into free slots up to maxCount. Each slot is reset
  // first, so that no field of an older prediction survives.
  for (uint16_t i = 0; i < n && *count < maxCount; ++i) {
    if (entries[i].id == 0) continue;
    table[*count] = NextWordPrediction{};
    table[*count].wordId = entries[i].id;
    table[*count].score = scoreOf(entries[i]);
    ++*count;
    consume(entries[i]);
    if (left == 0) return kResultSuccess;
  }

  // Third pass, with the table full: each remaining follower is compared with the weakest entry
  // below the protected score. The search is repeated per follower because a replacement can
  // change which entry is weakest.
  for (uint16_t i = 0; i < n; ++i) {
    if (entries[i].id == 0) continue;
    const double score = scoreOf(entries[i]);
    int weakest = -1;
    for (uint16_t p = 0; p < *count; ++p) {
      if (table[p].score >= kProtectedScore) continue;
      if (weakest < 0 || table[p].score < table[weakest].score) weakest = p;
    }
    // An equal score does not displace an entry, and weakest stays -1 when all entries are
    // protected. Against 0.0005 and 0.002, a follower of 0.001 replaces the first.
    if (weakest >= 0 && table[weakest].score < score) {
      table[weakest] = NextWordPrediction{};
      table[weakest].wordId = entries[i].id;
      table[weakest].score = score;
    }
  }
  return kResultSuccess;
}

EngineResult NgramScoring::classifySegmentByNgrams(const NextWordPrediction* list,
                                                   uint16_t listCount, WordId beforePrevious,
                                                   NgramCandidateWord* record) {
  if (record == nullptr) return kResultMissingObject;
  const WordId w = record->wordId;
  const WordId p = record->previous;
  const WordId q = beforePrevious;
  const NextWordPrediction* found = nullptr;
  if (list != nullptr && listCount != 0) {
    const NextWordPrediction* end = list + listCount;
    // Binary search, so the list must be in ascending order of word id; in an unsorted list a
    // present word could be missed.
    const NextWordPrediction* at = std::lower_bound(
        list, end, w, [](const NextWordPrediction& e, WordId id) { return e.wordId < id; });
    if (at != end && at->wordId == w) found = at;
  }
  uint16_t pairCount = 0;
  bool asked = false;
  DictionaryManager* manager = services_.dictionaries;
  if (found != nullptr && manager != nullptr) {
    const uint32_t category = static_cast<uint32_t>(services_.appCategory);
    const uint8_t all = services_.appCategoryWeighting;
    // The counts start at 0 and the lookups' return values are not used, so a lookup that writes
    // nothing counts as no evidence.
    uint16_t before = 0;
    uint16_t triple = 0;
    manager->getPairCount(p, w, category, kPairKind, all, &pairCount);
    manager->getPairCount(q, p, category, kPairKind, all, &before);
    manager->getTripleCount(q, p, w, category, kTripleKind, all, &triple);
    asked = true;
    // Three-word evidence needs all three counts: q before p, p before w, and the full sequence.
    // This path sets score and evidence but leaves the record's pairCount untouched.
    if (pairCount != 0 && before != 0 && triple != 0) {
      record->score = static_cast<float>(found->score);
      record->evidence = kNgramEvidenceTriple;
      return kResultSuccess;
    }
  }
  // The score is not written on this path. A pair count of 3 with no three-word count gives pair
  // evidence with pairCount 3; a word absent from the list gets count 0 and no evidence, as
  // nothing was looked up.
  record->pairCount = asked ? pairCount : 0;
  record->evidence = record->pairCount > kPairCountFloor ? kNgramEvidencePair : kNgramEvidenceNone;
  return kResultSuccess;
}
