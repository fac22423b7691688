/*
 * Maintains the word counts of one store and routes follower operations to the pair or triple code
 * according to kind_. Count operations first check that the WordId belongs here, then turn it into
 * a position with findWordPosition, and finally read or change the arrays there. In a dictionary
 * store the position follows from the WordId itself; the user's store searches a sorted id array
 * that runs parallel to its counts and stamps. Changes to counts must also keep the best list in
 * step, either by updating the entry or by invalidating the list.
 */
#include "engine/context/ContextCache.h"

#include <algorithm>
#include <cstring>

#include "EngineAllocation.h"
#include "engine/dictionary/DictionaryBase.h"

namespace {

constexpr uint8_t kAutoTextDictionaryId = 125;

// Takes 64 bits so that callers can pass a sum that has not wrapped: 65000 + 1000 arrives as 66000
// and is stored as 65535.
uint16_t saturated(uint64_t count) {
  return static_cast<uint16_t>(count > kMaxWordCount ? kMaxWordCount : count);
}

// User words are told apart without the variant bit.
WordId userWordKey(WordId id) { return id & ~kUserWordVariantBit; }

}  // namespace

ContextCache* ContextCache::create(ContextCacheOwner* owner, uint8_t dictionaryId, uint8_t flags,
                                   uint16_t kind) {
  return createEngineObject<ContextCache>(owner, dictionaryId, flags, kind);
}

ContextCache::ContextCache(ContextCacheOwner* owner, uint8_t dictionaryId, uint8_t flags,
                           uint16_t kind)
    : ContextStore(dictionaryId, flags, kind),
      owner_(owner),
      registry_(&ContextCacheRegistry::instance()) {
  // The user's store is usable without reading a file first, so the loaded checks in the other
  // methods must already pass for it.
  if (dictionaryId == kUserStoreId) {
    loaded_ = 1;
    version_ = kContextFileVersion;
    // An empty user word cache is written at the first save.
    if (kind == kContextKindWords) changed_ = 1;
  }
  if (kind == kContextKindTriples) threeWordModel_ = 1;
}

ContextCache::~ContextCache() {
  registry_->unregisterCache(this);
  bestList_.release();
}

bool ContextCache::isDictionaryDisabled(uint8_t id) const {
  return owner_ != nullptr && !owner_->isDictionaryEnabled(id);
}

bool ContextCache::isPairDisabled(WordId a, WordId b) const {
  return isWordDisabled(a) || isWordDisabled(b);
}

bool ContextCache::isTripleDisabled(WordId a, WordId b, WordId c) const {
  return isPairDisabled(a, b) || isWordDisabled(c);
}

// A dictionary store needs no search: entry index 5 is position 4, and index 0 or one above
// wordCount_ is absent. The user's store is searched by halving, which relies on wordIds_ being
// sorted by id without the variant bit. On a miss, only the user's store writes position.
EngineResult ContextCache::findWordPosition(WordId id, uint32_t* position) const {
  if (!isUserStore()) {
    const uint32_t index = wordIdIndex(id);
    if (index < 1 || index > wordCount_) return kResultNotFound;
    *position = index - 1;
    return kResultSuccess;
  }
  const WordId key = userWordKey(id);
  uint32_t lo = 0;
  uint32_t hi = wordCount_;  // one past the last candidate
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const WordId stored = userWordKey(wordIds_[mid]);
    if (stored == key) {
      *position = mid;
      return kResultSuccess;
    }
    if (stored < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  *position = lo;
  return kResultNotFound;
}

uint16_t ContextCache::stampAt(uint32_t position) const {
  return isUserStore() && position < wordCount_ ? stamps_[position] : 0;
}

// The full test must come before the advance, so that the stamps are renumbered while the counter
// still has to give out its next value.
uint16_t ContextCache::takeUseStamp() {
  if (!hasUserDictionary()) return 0;
  if (isUseCounterFull()) normaliseStamps();
  return advanceUseCounter();
}

// The position must be the one findWordPosition gave for this id, or the binary search stops
// working. The arrays grow before anything moves, so running out of memory leaves the entries as
// they were. With 5 words and position 2, three entries of each array shift up by one.
EngineResult ContextCache::insertUserWord(uint32_t position, WordId id, uint16_t count) {
  if (!growWordArrays()) return kResultOutOfMemory;
  const size_t moved = wordCount_ - position;
  std::memmove(counts_ + position + 1, counts_ + position, moved * sizeof *counts_);
  std::memmove(wordIds_ + position + 1, wordIds_ + position, moved * sizeof *wordIds_);
  std::memmove(stamps_ + position + 1, stamps_ + position, moved * sizeof *stamps_);
  counts_[position] = count;
  wordIds_[position] = id;
  stamps_[position] = takeUseStamp();
  ++wordCount_;
  return kResultSuccess;
}

// Overwrites the count of a word already present without giving it a new stamp; a word inserted
// here does get one. Only the user's word cache can insert, since a dictionary store's words are
// fixed by their entry indexes.
EngineResult ContextCache::setWordCount(WordId id, uint32_t count) {
  if (!ownsWordId(id)) return kResultNotFound;
  if (isWordDisabled(id)) return kResultRefused;
  const uint16_t stored = saturated(count);
  uint32_t position = 0;
  if (findWordPosition(id, &position) == kResultSuccess) {
    // ownCounts must succeed before counts_ is written; on failure the count stays unchanged.
    if (!ownCounts()) return kResultOutOfMemory;
    counts_[position] = stored;
  } else if (!isUserStore() || !isWordCache()) {
    return kResultNotFound;
  } else {
    const EngineResult inserted = insertUserWord(position, id, stored);
    if (inserted != kResultSuccess) return inserted;
  }
  if (stored > kRenormaliseAbove) renormaliseRequested_ = 1;
  // The best list gets the id as stored, which in the user's store may differ from the caller's in
  // the variant bit.
  updateBestList(storedWordId(position), stored, 0);
  changed_ = 1;
  loaded_ = 1;
  return kResultSuccess;
}

// Unlike setWordCount, this treats the call as a use of the word: in the user's store an existing
// word gets a fresh stamp along with its higher count. A nonzero force lets counts of a disabled
// dictionary grow too.
EngineResult ContextCache::addWordCount(WordId id, uint32_t amount, uint8_t force,
                                        int32_t orderKey) {
  if (!ownsWordId(id)) return kResultNotFound;
  if (!force && isWordDisabled(id)) return kResultRefused;
  uint32_t position = 0;
  uint16_t stored = 0;
  if (findWordPosition(id, &position) == kResultSuccess) {
    if (!ownCounts()) return kResultOutOfMemory;
    // The sum is made in 64 bits because a large amount added to the count could wrap in 32 bits
    // and come out small.
    stored = saturated(static_cast<uint64_t>(counts_[position]) + amount);
    counts_[position] = stored;
    if (isUserStore()) stamps_[position] = takeUseStamp();
  } else if (!isUserStore() || !isWordCache()) {
    return kResultNotFound;
  } else {
    stored = saturated(amount);
    const EngineResult inserted = insertUserWord(position, id, stored);
    if (inserted != kResultSuccess) return inserted;
  }
  if (stored > kRenormaliseAbove) renormaliseRequested_ = 1;
  updateBestList(storedWordId(position), stored, orderKey);
  changed_ = 1;
  loaded_ = 1;
  return kResultSuccess;
}

EngineResult ContextCache::incrementWordCount(WordId id, uint8_t force) {
  return addWordCount(id, 1, force, 0);
}

EngineResult ContextCache::wordCount(WordId id, uint32_t* count) {
  return lookupWordCount(id, count, 1);
}

// With testDisabled 0, a word of a disabled dictionary still yields its count. On every failure
// count is left unwritten.
EngineResult ContextCache::lookupWordCount(WordId id, uint32_t* count, uint8_t testDisabled) {
  if (!loaded_) return kResultNotInitialised;
  if (count == nullptr) return kResultBadArgument;
  if (!ownsWordId(id) || (testDisabled && isWordDisabled(id))) return kResultNotFound;
  uint32_t position = 0;
  if (findWordPosition(id, &position) != kResultSuccess) return kResultNotFound;
  *count = countAt(position);
  return kResultSuccess;
}

EngineResult ContextCache::countAtPosition(uint32_t position, uint32_t* count) const {
  if (count == nullptr) return kResultBadArgument;
  // Positions are numbered from 1 here but from 0 inside the arrays, so position 1 reads
  // countAt(0) and wordCount_ itself is the last valid value.
  if (position == 0 || position > wordCount_) return kResultNotFound;
  *count = countAt(position - 1);
  return kResultSuccess;
}

// The dictionary turns the text into a WordId and its failures are passed on unchanged. The count
// then comes through wordCount, so a word of a disabled dictionary is reported as not found.
EngineResult ContextCache::wordCountByText(const char16_t* text, uint32_t* count) {
  if (!loaded_) return kResultNotInitialised;
  if (dictionary_ == nullptr) return kResultDictionaryMissing;
  WordId id = 0;
  const EngineResult found = dictionary_->findWord(text, &id);
  if (found != kResultSuccess) return found;
  return wordCount(id, count);
}

EngineResult ContextCache::decreaseWordCount(WordId id, uint32_t amount, uint8_t* emptied) {
  if (!ownsWordId(id)) return kResultNotFound;
  if (isWordDisabled(id)) return kResultRefused;
  uint32_t position = 0;
  if (findWordPosition(id, &position) != kResultSuccess) return kResultNotFound;
  if (!ownCounts()) return kResultOutOfMemory;
  const uint32_t count = counts_[position];
  // The comparison keeps the unsigned subtraction from wrapping: 3 lowered by 5 gives 0, and 5
  // lowered by 3 gives 2.
  counts_[position] = static_cast<uint16_t>(count > amount ? count - amount : 0);
  if (counts_[position] != 0) return kResultSuccess;
  // The flag is only ever set here, never cleared, so the caller must zero it beforehand.
  if (emptied != nullptr) *emptied = 1;
  // In a dictionary store this call removes nothing, and the word stays in place with count 0.
  return removeWordCount(id);
}

EngineResult ContextCache::decrementWordCount(WordId id, uint8_t* emptied) {
  return decreaseWordCount(id, 1, emptied);
}

// Requires position to be below wordCount_, since moved would otherwise wrap. With 5 words and
// position 1, the three later entries move down. Ids and stamps exist beside the counts only in
// the user's store and must shift with them to keep each word's data together.
void ContextCache::removePosition(uint32_t position) {
  const size_t moved = wordCount_ - position - 1;
  std::memmove(counts_ + position, counts_ + position + 1, moved * sizeof *counts_);
  if (isUserStore()) {
    std::memmove(wordIds_ + position, wordIds_ + position + 1, moved * sizeof *wordIds_);
    std::memmove(stamps_ + position, stamps_ + position + 1, moved * sizeof *stamps_);
  }
  --wordCount_;
}

EngineResult ContextCache::takeWordCount(WordId id, uint32_t* count) {
  if (!isLoadedWordCache()) return kResultNotInitialised;
  if (count == nullptr) return kResultBadArgument;
  if (!ownsWordId(id)) return kResultNotFound;
  uint32_t position = 0;
  if (findWordPosition(id, &position) != kResultSuccess) return kResultNotFound;
  if (!ownCounts()) return kResultOutOfMemory;
  // The stored id and the count have to be read before the removal, after which this position
  // belongs to the next word or to none.
  const WordId stored = storedWordId(position);
  *count = counts_[position];
  removePosition(position);
  // A word outside the best list can go without a rebuild, because the listed words and their
  // counts are unaffected.
  if (isInBestList(stored)) invalidateBestList();
  changed_ = 1;
  return kResultSuccess;
}

EngineResult ContextCache::removeWordCount(WordId id) {
  if (!isUserStore()) return kResultSuccess;
  uint32_t position = 0;
  if (ownsWordId(id) && findWordPosition(id, &position) == kResultSuccess) {
    removePosition(position);
  }
  // Reached for an absent word as well, so the best list is invalidated whether or not a position
  // was removed.
  invalidateBestList();
  return kResultSuccess;
}

EngineResult ContextCache::clearWordCounts() {
  releaseWordArrays();
  // Without this the best list would go on naming words whose counts have just been released.
  invalidateBestList();
  changed_ = 1;
  return kResultSuccess;
}

// Pair and triple caches have their own removal; any other kind is treated as a word cache, where
// a dictionary store keeps its entry and still answers success.
EngineResult ContextCache::removeWord(WordId id) {
  if (!loaded_) return kResultNotInitialised;
  if (kind_ == kContextKindTriples) return removeWordFromTriples(id);
  if (kind_ == kContextKindPairs) return removeWordFromPairs(id);
  return removeWordCount(id);
}

// A pair or triple cache can hold user words among words of other dictionaries, so it is purged by
// dictionary id. A word cache holds a single dictionary's words: the user's store is emptied whole
// and any other has nothing to clear.
EngineResult ContextCache::clearUserWords() {
  if (!loaded_) return kResultNotInitialised;
  if (!isWordCache()) {
    changed_ = 1;
    return purgeDictionary(kUserStoreId);
  }
  if (!isUserStore()) return kResultSuccess;
  return clearWordCounts();
}

EngineResult ContextCache::clearAutoTextWords() {
  if (!loaded_) return kResultNotInitialised;
  if (isWordCache()) return kResultSuccess;
  changed_ = 1;
  return purgeDictionary(kAutoTextDictionaryId);
}

// The cache's own dictionary is exempt, so only words of other dictionaries are purged from its
// pairs or triples. An id of 0 gets the same answer as a cache that is not loaded.
EngineResult ContextCache::purgeForeignDictionary(uint8_t id) {
  if (!loaded_ || id == 0) return kResultNotInitialised;
  if (id == dictionaryId_ || isWordCache()) return kResultSuccess;
  return purgeDictionary(id);
}

EngineResult ContextCache::purgeDictionary(uint8_t id) {
  if (kind_ == kContextKindTriples) return purgeTriplesOfDictionary(id);
  if (kind_ == kContextKindPairs) return purgePairsOfDictionary(id);
  return kResultNotInitialised;
}

// A wrong kind, a missing list, an empty list and an absent follower all end as index -1, hence as
// not found, with count left unwritten.
EngineResult ContextCache::pairCount(WordId first, WordId next, uint16_t* count) {
  if (count == nullptr) return kResultBadArgument;
  const FollowerList<PairFollower>* list =
      kind_ == kContextKindPairs ? findPairList(first, 1) : nullptr;
  const int index = list == nullptr || list->count == 0 ? -1 : list->find(next, 0);
  if (index < 0) return kResultNotFound;
  *count = list->followers[index].count;
  return kResultSuccess;
}

// Looks the follower up as pairCount does, but a missing pair simply answers false, so false does
// not prove that the pair exists.
bool ContextCache::isCompletionOnlyPair(WordId first, WordId next) {
  const FollowerList<PairFollower>* list =
      kind_ == kContextKindPairs ? findPairList(first, 1) : nullptr;
  const int index = list == nullptr || list->count == 0 ? -1 : list->find(next, 0);
  return index >= 0 && list->followers[index].age == kCompletionOnlyAge;
}

bool ContextCache::holdsCompletionOnlyPair(WordId first) {
  const FollowerList<PairFollower>* list =
      kind_ == kContextKindPairs ? findPairList(first, 1) : nullptr;
  return list != nullptr &&
         std::any_of(list->followers, list->followers + list->count,
                     [](const PairFollower& f) { return f.age == kCompletionOnlyAge; });
}

EngineResult ContextCache::replaceFollowers(WordId first, uint32_t context,
                                            const FollowerRecord* records, uint16_t n,
                                            uint8_t force) {
  return kind_ == kContextKindTriples ? replaceTripleFollowers(first, context, records, n, force)
                                      : replacePairFollowers(first, context, records, n, force);
}

// withKeyTrie matters to the triple form alone; the pair form ignores it.
EngineResult ContextCache::collectFollowers(WordId first, uint32_t context, FollowerRecord* records,
                                            uint16_t* count, uint8_t withKeyTrie) {
  if (kind_ == kContextKindTriples) {
    return collectTripleFollowers(first, context, records, count, withKeyTrie);
  }
  if (kind_ == kContextKindPairs) return collectPairFollowers(first, context, records, count);
  return kResultNotInitialised;
}

EngineResult ContextCache::collectFollowersAllContexts(WordId first, FollowerRecord* records,
                                                       uint16_t* count) {
  if (kind_ == kContextKindTriples) return collectTripleFollowersAllContexts(first, records, count);
  if (kind_ == kContextKindPairs) return collectPairFollowersAllContexts(first, records, count);
  return kResultNotInitialised;
}

EngineResult ContextCache::takeFollowers(WordId first, uint32_t context, FollowerRecord* records,
                                         uint16_t* count) {
  if (kind_ == kContextKindTriples) return takeTripleFollowers(first, context, records, count);
  if (kind_ == kContextKindPairs) return takePairFollowers(first, context, records, count);
  return kResultNotInitialised;
}

EngineResult ContextCache::takeFollowersAllContexts(WordId first, FollowerRecord* records,
                                                    uint16_t* count) {
  if (kind_ == kContextKindTriples) return takeTripleFollowersAllContexts(first, records, count);
  if (kind_ == kContextKindPairs) return takePairFollowersAllContexts(first, records, count);
  return kResultNotInitialised;
}

EngineResult ContextCache::createFollowerList(WordId first, uint32_t context, uint8_t force) {
  if (kind_ == kContextKindTriples) return createTripleList(first, context, force);
  if (kind_ == kContextKindPairs) return createPairList(first, context, force);
  return kResultNotInitialised;
}

// Adds up the lengths of the follower lists, not how often the followers were used. Lists of 3 and
// 4 followers in two contexts give 7, and a follower present in both is counted twice. A loaded
// word cache has no lists and answers success with 0.
EngineResult ContextCache::followerCountSum(WordId first, uint32_t* sum) {
  if (sum == nullptr) return kResultBadArgument;
  if (!loaded_) return kResultNotInitialised;
  if (!ownsWordId(first)) return kResultNotFound;
  *sum = 0;
  for (uint32_t context = 1; context <= kApplicationContextCount; ++context) {
    if (kind_ == kContextKindTriples) {
      if (const auto* list = findTripleList(first, context)) *sum += list->count;
    } else if (kind_ == kContextKindPairs) {
      if (const auto* list = findPairList(first, context)) *sum += list->count;
    }
  }
  return kResultSuccess;
}

// The second group lies 4 bytes further on than its record number: record 26 reads byte 26, record
// 27 reads byte 31 and record 282 reads byte 286. Records beyond that have no extra byte and give
// 0.
uint8_t ContextCache::specialByte(uint32_t record) const {
  if (record < kSpecialFirstGroup) return specialBytes_[record];
  if (record < kSpecialRecordCount) return specialBytes_[record + 4];
  return 0;
}
