// Next-word predictions and candidates from the pair and three-word models. Every operation
// offers (word, its count, order key 0) to the caller's BestNList in list order (ascending next or
// second word), trie keys after them in the order of the predictive search; the list's comparator
// and limit decide what survives, and nothing is ever removed from it here.
#include <algorithm>

#include "BestNList.h"
#include "engine/context/ContextCache.h"
#include "engine/context/TripleKeySearch.h"
#include "engine/dictionary/DictionaryInterface.h"

namespace {

// Contexts count from 1: loadGroups keeps context c at appContexts_[c - 1], so 0 must be turned
// away before any lookup.
bool validContext(uint32_t context) { return context >= 1 && context <= kApplicationContextCount; }

// The cast is unchecked: it holds only while the store is the base part of a ContextCache, so a
// bare ContextStore must not reach these operations.
ContextCache& cacheOf(ContextStore* store) { return *static_cast<ContextCache*>(store); }

bool admitted(WordId id) { return ContextCacheRegistry::instance().passesFrequencyLimit(id); }

}  // namespace

// Ranges include both ends and are scanned one by one, so they need no order within a slot. With
// the single range 100 to 200 in the word's slot, ids 100 and 200 match and 201 does not.
bool isWordIdInRanges(WordId id, const WordIdRangeTable* ranges,
                      const WordIdRangeTable* alternative) {
  // The alternative serves only when ranges is null; a table that is present but empty hides it
  // and matches nothing.
  const WordIdRangeTable* table = ranges != nullptr ? ranges : alternative;
  const uint32_t slot = wordIdSlot(id);
  // Slots count from 1, so slot 3 reads entry 2; slot 0 would wrap around in the subtraction
  // below.
  if (table == nullptr || slot == 0 || slot > table->size()) return false;
  const std::vector<WordIdRange>& list = (*table)[slot - 1];
  return std::any_of(list.begin(), list.end(), [id](const WordIdRange& range) {
    return range.first <= id && id <= range.last;
  });
}

bool containsValue(const std::vector<uint32_t>* list, uint32_t value) {
  return list != nullptr && std::find(list->begin(), list->end(), value) != list->end();
}

// The array must be ascending, or the binary search can miss an id that is there.
bool containsSortedWordId(WordId id, const uint32_t* array, uint64_t length) {
  return array != nullptr && length != 0 && std::binary_search(array, array + length, id);
}

bool ContextCache::passesMeaningfulFilter(WordId id) {
  // The user's caches hold what was learned in every language: each offers only the words of the
  // language in use.
  if (isUserStore() && !offersUserWord(id)) return false;
  // When the dictionary's single characters carry meaning, the word passes without the
  // isMeaningful test.
  return hasMeaningfulSingleCharacters(dictionaryId_) || isMeaningful(id);
}

// Offers third words after the pair (first, second), taking the follower list before the key trie.
// Only the third word is held against the filter's ranges; the second is already fixed by the
// caller.
EngineResult ContextStore::collectTriplePredictionsInRanges(WordId first, WordId second,
                                                            uint32_t context,
                                                            const WordIdRangeFilter& filter,
                                                            BestNList* list) {
  if (!validContext(context)) return kResultBadArgument;
  if (first == 0 || second == 0) return kResultNotFound;
  if (list == nullptr) return kResultBadArgument;
  if (!loaded_ || list->capacity == 0 || kind_ != kContextKindTriples) {
    return kResultNotInitialised;
  }
  ContextCache& cache = cacheOf(this);
  if (cache.isPairDisabled(first, second)) return kResultNotFound;
  if (const FollowerList<TripleFollower>* followers = findTripleList(first, context)) {
    // The list holds the triples of first under every second word, so the whole of it is walked.
    // For followers (5, 9), (7, 2), (7, 4) and second 7, words 2 and 4 go on to the range test.
    for (uint16_t i = 0; i < followers->count; ++i) {
      const TripleFollower& f = followers->followers[i];
      if (cache.isPairDisabled(f.second, f.third) || !admitted(f.second) || !admitted(f.third) ||
          f.second != second) {
        continue;
      }
      if (isWordIdInRanges(f.third, filter.ranges, filter.alternative)) {
        list->insert(f.third, f.count, 0);
      }
    }
  }
  if (context == 1 && keyTrieLoaded_ && !tripleKeys_.empty()) {
    if (!ownsWordId(first) || !ownsWordId(second)) return kResultNotFound;
    char prefix[25];
    // The search is given 16 characters of this text, the part for first and second, so the 0
    // merely fills the third word's place and keys match whatever their third word.
    tripleKeyText(first, second, 0, prefix);
    forEachTripleKey(prefix, 16, [&](WordId s, WordId t, uint16_t count) -> bool {
      if (admitted(s) && admitted(t) && isWordIdInRanges(t, filter.ranges, filter.alternative)) {
        list->insert(t, count, 0);
      }
      return true;
    });
    return kResultSuccess;
  }
  return list->count != 0 ? kResultSuccess : kResultNotFound;
}

// Works as the range variant does, but judges third words by the meaningful filter, which is why a
// dictionary's store must have its compressed dictionary here.
EngineResult ContextStore::collectTriplePredictions(WordId first, WordId second, uint32_t context,
                                                    BestNList* list) {
  if (!validContext(context)) return kResultBadArgument;
  if (first == 0 || second == 0) return kResultNotFound;
  if (list == nullptr) return kResultBadArgument;
  if (!loaded_ || list->capacity == 0 || kind_ != kContextKindTriples) {
    return kResultNotInitialised;
  }
  ContextCache& cache = cacheOf(this);
  if (cache.isPairDisabled(first, second)) return kResultNotFound;
  // Tested before anything is offered, so the caller's list is untouched when the dictionary is
  // missing.
  if (!isUserStore() && cache.compressedDictionary() == nullptr) return kResultDictionaryMissing;
  if (const FollowerList<TripleFollower>* followers = findTripleList(first, context)) {
    for (uint16_t i = 0; i < followers->count; ++i) {
      const TripleFollower& f = followers->followers[i];
      if (cache.isPairDisabled(f.second, f.third) || !admitted(f.second) || !admitted(f.third) ||
          f.second != second) {
        continue;
      }
      if (cache.passesMeaningfulFilter(f.third)) list->insert(f.third, f.count, 0);
    }
  }
  // Words of another dictionary skip the trie only; what the follower list offered still counts
  // for the result.
  if (context == 1 && keyTrieLoaded_ && !tripleKeys_.empty() && ownsWordId(first) &&
      ownsWordId(second)) {
    char prefix[25];
    tripleKeyText(first, second, 0, prefix);
    forEachTripleKey(prefix, 16, [&](WordId, WordId t, uint16_t count) -> bool {
      if (cache.passesMeaningfulFilter(t)) list->insert(t, count, 0);
      return true;
    });
  }
  // The count includes entries the caller's list held before the call, so success does not prove
  // that this call added one.
  return list->count != 0 ? kResultSuccess : kResultNotFound;
}

// Success means that a follower list was found, even if the filters let none of its words through;
// the triple variant above reports kResultNotFound when the list ends up empty.
EngineResult ContextStore::collectPairPredictions(WordId first, uint32_t context, BestNList* list,
                                                  const CandidatePages* exclusions,
                                                  uint8_t skipUserWords, uint8_t nextWordsOnly) {
  if (!validContext(context) || list == nullptr) return kResultBadArgument;
  if (!loaded_ || kind_ != kContextKindPairs) return kResultNotInitialised;
  if (!ownsWordId(first) || list->capacity == 0) return kResultNotFound;
  ContextCache& cache = cacheOf(this);
  if (cache.isWordDisabled(first)) return kResultNotFound;
  const FollowerList<PairFollower>* followers = findPairList(first, context);
  if (followers == nullptr) return kResultNotFound;
  if (!isUserStore() && cache.compressedDictionary() == nullptr) return kResultDictionaryMissing;
  // The hold applies to dictionary stores alone: in the user's store a follower whose age equals
  // kCompletionOnlyAge is still offered.
  const bool completionsHeld = nextWordsOnly != 0 && !isUserStore();
  for (uint16_t i = 0; i < followers->count; ++i) {
    const PairFollower& f = followers->followers[i];
    if (cache.isWordDisabled(f.next) || !admitted(f.next)) continue;
    if (completionsHeld && f.age == kCompletionOnlyAge) continue;
    // The test is on the next word's own slot, so it also drops user words that follow a
    // dictionary word.
    if (skipUserWords && wordIdSlotByte(f.next) == kUserStoreId) continue;
    if (ContextCache::isExcludedByCandidates(exclusions, f.next, wordIdSlotByte(f.next))) continue;
    if (cache.passesMeaningfulFilter(f.next)) list->insert(f.next, f.count, 0);
  }
  return kResultSuccess;
}

// Each follower is checked against the one source its slot byte names: auto-text ids, the user's
// ids (which must be ascending) or the ranges. A null source matches nothing, so its words are
// left out.
EngineResult ContextStore::collectPairCandidates(WordId first, uint32_t context,
                                                 const WordIdRangeFilter& filter,
                                                 const uint32_t* userIds, uint64_t userIdCount,
                                                 const std::vector<uint32_t>* autoTextIds,
                                                 BestNList* list) {
  if (!validContext(context) || list == nullptr) return kResultBadArgument;
  if (!loaded_ || list->capacity == 0 || kind_ != kContextKindPairs) {
    return kResultNotInitialised;
  }
  ContextCache& cache = cacheOf(this);
  if (!ownsWordId(first) || cache.isWordDisabled(first)) return kResultNotFound;
  const FollowerList<PairFollower>* followers = findPairList(first, context);
  if (followers == nullptr) return kResultNotFound;
  constexpr uint8_t kAutoTextId = 125;
  for (uint16_t i = 0; i < followers->count; ++i) {
    const PairFollower& f = followers->followers[i];
    if (f.next == 0 || cache.isWordDisabled(f.next) || !admitted(f.next)) continue;
    const bool room = list->count < list->limit;
    // A full list spares the lookups below for a follower that cannot beat its worst entry: with a
    // worst score of 40, a count of 40 is skipped and 41 goes on. The zero test covers a limit of
    // 0, where there is no room and no worst entry to read.
    if (!room && (list->count == 0 || f.count <= list->entries[list->worst].score)) continue;
    const uint8_t slot = wordIdSlotByte(f.next);
    const bool wanted = slot == kAutoTextId ? containsValue(autoTextIds, f.next)
                        : slot == kUserStoreId
                            ? containsSortedWordId(f.next, userIds, userIdCount)
                            : isWordIdInRanges(f.next, filter.ranges, filter.alternative);
    if (wanted) list->insert(f.next, f.count, 0);
  }
  return kResultSuccess;
}
