// The dictionary manager's cache queries and learning broadcasts. Each walks the caches of one
// kind in registration order: a cache that answers 3 (or fails the operation's filter) is passed
// over, any answer other than 1 and 3 ends the walk and is returned. "First" operations end at the
// first 1; "all" operations ask every cache.
#include <algorithm>

#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Cache id that the prediction collectors accept whatever the current language is, alongside the
// current language's own caches and those of the user dictionary.
constexpr uint8_t kSharedDictionary = 2;
// Caches of this dictionary carry words that never become suggestions of their own.
constexpr uint8_t kAlwaysExported = kDictionaryNoSuggestions;
// Ceiling for counts summed over contexts. It is the largest value a uint16_t holds, so the casts
// to uint16_t at the end of getPairCount and getTripleCount lose nothing.
constexpr uint16_t kMaxPairCount = 0xFFFF;
// Negative so that it can never equal a cache's uint8_t dictionary id. This is why the shared
// helpers take the language as an int while the public language variants take a uint8_t.
constexpr int kAnyLanguage = -1;

// Operations that record or gather the followers of one word accept both kinds, since the caches
// of either are asked for pairs. The exact lookups findPairCount and getPairCount are stricter and
// take kContextKindPairs alone.
bool isPairOrTriple(uint16_t kind) {
  return kind == kContextKindPairs || kind == kContextKindTriples;
}

// The third words recorded after the pair in the three-word caches of the category (those the
// filter accepts, when one is given), added to the list with their counts. The pair's own
// followers are asked for, not the first word's: a first word's learned followers and shipped
// three-word contexts together outnumber what one collection of its followers holds, and the
// pair's would be cut off by those of other second words.
EngineResult collectPairFollowers(DictionaryManager& manager, WordId first, WordId second,
                                  uint32_t category, uint16_t kind, const FollowerFilter* filter,
                                  BestNList* followers) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  if (followers == nullptr) return kResultBadArgument;
  // Without a filter the words go straight into the caller's list. Nothing here or in
  // collectTriplePredictions empties that list, so entries already in it stay and also count
  // towards a successful result.
  if (filter == nullptr)
    return manager.collectTriplePredictions(first, second, category, kind, followers);
  // With a filter the words are gathered in a scratch list first, because collectTriplePredictions
  // knows nothing of the filter and would put rejected words into the caller's list.
  BestNList found;
  if (found.init(kMaxFollowers) != kResultSuccess) return kResultOutOfMemory;
  found.reset(1);
  const EngineResult result =
      manager.collectTriplePredictions(first, second, category, kind, &found);
  // The result is part of the loop condition so that a failed collection copies nothing, yet
  // control still reaches the release below. An early return here would leak the scratch list.
  for (uint16_t i = 0; result == kResultSuccess && i < found.count; ++i) {
    const BestNEntry& entry = found.entries[i];
    if (filter->accepts(entry.id)) followers->insert(entry.id, entry.score, 0);
  }
  found.release();
  // Not found is let through on purpose: the caller's list may hold entries from before. If it
  // came in with two entries and this pair adds none, the answer is still success.
  if (result != kResultSuccess && result != kResultNotFound) return result;
  return followers->count != 0 ? kResultSuccess : kResultNotFound;
}

}  // namespace

// Two different answers mean "nothing": kResultFalse when no cache list exists for the kind,
// kResultNotFound when the list exists but every cache passed. Callers return these unchanged, so
// keep them apart. A visitor that wants to skip a cache must answer kResultNotFound.
template <typename Visit>
EngineResult DictionaryManager::firstOf(uint16_t kind, Visit visit) {
  CacheList* list = cachesOf(kind);
  if (list == nullptr) return kResultFalse;
  for (size_t i = 0; i < list->size(); ++i) {
    const EngineResult result = visit((*list)[i]);
    if (result == kResultSuccess) return result;
    if (result != kResultNotFound) return result;
  }
  return kResultNotFound;
}

// Success means only that no cache stopped the walk; it is also the answer when every cache passed
// or the list is empty. Callers therefore look at their own output to learn whether anything was
// found. When a cache does stop the walk, whatever earlier caches added or changed stays in place.
template <typename Visit>
EngineResult DictionaryManager::eachOf(uint16_t kind, Visit visit) {
  CacheList* list = cachesOf(kind);
  if (list == nullptr) return kResultFalse;
  for (size_t i = 0; i < list->size(); ++i) {
    const EngineResult result = visit((*list)[i]);
    if (result != kResultSuccess && result != kResultNotFound) return result;
  }
  return kResultSuccess;
}

// Visits the kinds in ascending key order, finding each by lower_bound instead of holding an
// iterator across the callbacks. With kinds 1 and 4 registered, the search from 0 finds 1, from 2
// finds 4, and from 5 reaches the end. passNotFound decides whether a cache that answers
// kResultNotFound is skipped or ends the walk.
template <typename Visit>
EngineResult DictionaryManager::eachCache(Visit visit, bool passNotFound) {
  // The walk may delete nothing, but a cache may call back; keys are re-read at every step.
  for (uint16_t kind = 0;;) {
    const auto next = cacheMap_.lower_bound(kind);
    if (next == cacheMap_.end()) break;
    kind = next->first;
    CacheList* list = next->second.get();
    for (size_t i = 0; i < list->size(); ++i) {
      const EngineResult result = visit((*list)[i]);
      if (result == kResultSuccess || (passNotFound && result == kResultNotFound)) continue;
      return result;
    }
    // The highest key must stop here: adding one to 0xFFFF in a uint16_t gives 0, and the walk
    // would start over without end.
    if (kind == 0xFFFF) break;
    ++kind;
  }
  return kResultSuccess;
}

// --- Word caches ---

EngineResult DictionaryManager::learnWord(WordId id, uint32_t amount, uint8_t force) {
  const int32_t orderKey = wordLength(id);
  const EngineResult result = firstOf(kContextKindWords, [&](ContextCache* cache) {
    return cache->addWordCount(id, amount, force, orderKey);
  });
  // The counter moves only when a cache took the change, so a word that every cache passed over
  // leaves it as it was. setWordCount advances the same counter.
  if (result == kResultSuccess) ++wordLearnCount_;
  return result;
}

EngineResult DictionaryManager::setWordCount(WordId id, uint32_t count) {
  const EngineResult result = firstOf(
      kContextKindWords, [&](ContextCache* cache) { return cache->setWordCount(id, count); });
  if (result == kResultSuccess) ++wordLearnCount_;
  return result;
}

EngineResult DictionaryManager::getWordCount(WordId id, uint32_t* count) {
  // The count is written by the caches alone. If no word cache is registered the walk never starts
  // and *count keeps the caller's value, so read it only after success.
  const EngineResult result =
      firstOf(kContextKindWords, [&](ContextCache* cache) { return cache->wordCount(id, count); });
  return result;
}

EngineResult DictionaryManager::getWordCountByText(const char16_t* text, uint32_t* count) {
  const EngineResult result = firstOf(
      kContextKindWords, [&](ContextCache* cache) { return cache->wordCountByText(text, count); });
  return result;
}

EngineResult DictionaryManager::takeWordCount(WordId id, uint32_t* count) {
  const EngineResult result = firstOf(
      kContextKindWords, [&](ContextCache* cache) { return cache->takeWordCount(id, count); });
  return result;
}

EngineResult DictionaryManager::decreaseWordCount(WordId id, uint32_t amount, uint8_t* removed) {
  const EngineResult result = firstOf(kContextKindWords, [&](ContextCache* cache) {
    return cache->decreaseWordCount(id, amount, removed);
  });
  return result;
}

uint8_t DictionaryManager::cacheHoldsWord(WordId id, uint8_t dictionaryId) {
  uint32_t count = 0;
  // A cache of another dictionary answers not found, which keeps the walk going to the next one.
  // The count itself is dropped: a cache that succeeds with a count of zero still yields 1, while
  // any failure yields 0.
  const EngineResult result = firstOf(kContextKindWords, [&](ContextCache* cache) {
    return cache->dictionaryId() == dictionaryId ? cache->wordCount(id, &count) : kResultNotFound;
  });
  return result == kResultSuccess ? 1 : 0;
}

// Decides which word caches take part in a language's ranking. A user cache passes when
// includeUser is set or when languageId names the user dictionary itself; the kAlwaysExported
// caches pass for every language.
bool DictionaryManager::passesLanguage(uint8_t cacheId, int languageId, uint8_t includeUser) const {
  if (languageId == kAnyLanguage) return true;
  return cacheId == languageId || (includeUser != 0 && cacheId == kDictionaryUser) ||
         cacheId == kAlwaysExported;
}

// Shared body of the three export variants. The language test and onlyId apply together, and a
// negative onlyId switches the second one off; exportBestWordsOfDictionary uses it with
// kAnyLanguage so that the id alone decides.
EngineResult DictionaryManager::exportBest(BestNList* out, const CandidatePages* exclusions,
                                           uint8_t filter, int languageId, uint8_t includeUser,
                                           int onlyId) {
  if (out == nullptr) return kResultBadArgument;
  out->count = 0;
  const EngineResult result = eachOf(kContextKindWords, [&](ContextCache* cache) {
    if (onlyId >= 0 && cache->dictionaryId() != onlyId) return kResultNotFound;
    if (!passesLanguage(cache->dictionaryId(), languageId, includeUser)) return kResultNotFound;
    return cache->exportBestWords(out, exclusions, filter);
  });
  if (result != kResultSuccess) return result;
  // eachOf reports success even if every cache was filtered out, so the empty list has to be
  // detected here. Sorting waits until the last cache has added its words, because the caches fill
  // one common list; after a failure the list may be partly filled and unsorted.
  if (out->count == 0) return kResultFalse;
  out->sortBy(1);
  return kResultSuccess;
}

EngineResult DictionaryManager::exportBestWords(BestNList* out, const CandidatePages* exclusions) {
  return exportBest(out, exclusions, 0, kAnyLanguage, 0, -1);
}

EngineResult DictionaryManager::exportBestWordsForLanguage(BestNList* out, uint8_t languageId,
                                                           uint8_t includeUser,
                                                           const CandidatePages* exclusions,
                                                           uint8_t filter) {
  return exportBest(out, exclusions, filter, languageId, includeUser, -1);
}

EngineResult DictionaryManager::exportBestWordsOfDictionary(BestNList* out, uint8_t dictionaryId) {
  return exportBest(out, nullptr, 0, kAnyLanguage, 0, dictionaryId);
}

EngineResult DictionaryManager::rankMatching(const char16_t* text, uint8_t exactWord,
                                             uint8_t secondFlag, BestNList* out, int languageId,
                                             uint8_t includeUser) {
  if (out == nullptr) return kResultBadArgument;
  // With no text there is nothing to match, so the best words are exported under the same language
  // rules. This path does not need a dictionary to be loaded, which is why it precedes the check
  // on dictionaries_.
  if (text == nullptr || text[0] == 0) {
    return exportBest(out, nullptr, 0, languageId, includeUser, -1);
  }
  if (dictionaries_.empty()) return kResultFalse;
  std::vector<WordIdRange> ranges;
  std::vector<uint32_t> user;
  uint8_t status = 0;
  // The text is matched against the dictionaries once, and the resulting ranges and user ids serve
  // every cache in the walk below. The output list is cleared only after this succeeds, so on an
  // early return it still holds the caller's old entries.
  EngineResult result = findMatchingWords(text, exactWord, secondFlag, &ranges, &user, &status);
  if (result != kResultSuccess) return result;
  // Checked separately because eachOf would answer kResultFalse for a missing list, whereas
  // ranking reports kResultNotFound in that case. kResultFalse is kept for a walk that ranked
  // nothing.
  if (cachesOf(kContextKindWords) == nullptr) return kResultNotFound;
  out->count = 0;
  result = eachOf(kContextKindWords, [&](ContextCache* cache) {
    if (!passesLanguage(cache->dictionaryId(), languageId, includeUser)) return kResultNotFound;
    return cache->rankWords(&ranges, user, out);
  });
  if (result != kResultSuccess) return result;
  if (out->count == 0) return kResultFalse;
  out->sortBy(1);
  return kResultSuccess;
}

EngineResult DictionaryManager::rankMatchingWords(const char16_t* text, uint8_t exactWord,
                                                  uint8_t secondFlag, BestNList* out) {
  return rankMatching(text, exactWord, secondFlag, out, kAnyLanguage, 0);
}

EngineResult DictionaryManager::rankMatchingWordsForLanguage(const char16_t* text,
                                                             uint8_t exactWord, uint8_t secondFlag,
                                                             BestNList* out, uint8_t languageId,
                                                             uint8_t includeUser) {
  // The uint8_t language can never equal kAnyLanguage once widened to int, so this variant always
  // restricts the caches.
  return rankMatching(text, exactWord, secondFlag, out, languageId, includeUser);
}

EngineResult DictionaryManager::rankWordIdLists(const RangeLists* lists, const ResultIdRecord& user,
                                                BestNList* out) {
  if (dictionaries_.empty() || lists == nullptr) return kResultFalse;
  if (out == nullptr) return kResultBadArgument;
  if (cachesOf(kContextKindWords) == nullptr) return kResultNotFound;
  out->count = 0;
  const EngineResult result = eachOf(kContextKindWords, [&](ContextCache* cache) {
    const uint8_t id = cache->dictionaryId();
    // The lists are indexed by dictionary id minus one: dictionary 1 uses entry 0. Id 0 has no
    // entry and would index before the start, so it ends the whole walk with kResultFalse instead.
    if (id == 0) return kResultFalse;
    // The user ids are read in place as WordId values, so both types must keep the same size and
    // representation.
    return cache->rankWordIds(&(*lists)[id - 1], reinterpret_cast<const WordId*>(user.ids),
                              static_cast<uint32_t>(user.count), out, 0);
  });
  if (result != kResultSuccess) return result;
  if (out->count == 0) return kResultFalse;
  out->sortBy(1);
  return kResultSuccess;
}

EngineResult DictionaryManager::rankWordIdListsForLanguage(const RangeLists* lists,
                                                           const ResultIdRecord& user,
                                                           BestNList* out, uint8_t languageId,
                                                           uint8_t includeUser,
                                                           uint8_t userWordsOnly) {
  // Language 0 is refused up front because the list is picked with languageId - 1 below.
  if (dictionaries_.empty() || lists == nullptr || languageId == 0) return kResultFalse;
  if (out == nullptr) return kResultBadArgument;
  if (cachesOf(kContextKindWords) == nullptr) return kResultNotFound;
  out->count = 0;
  const EngineResult result = eachOf(kContextKindWords, [&](ContextCache* cache) {
    if (!passesLanguage(cache->dictionaryId(), languageId, includeUser)) return kResultNotFound;
    // Every cache that passes, the user caches included, is ranked against the ranges of the
    // requested language. rankWordIdLists differs here: it gives each cache the ranges of that
    // cache's own dictionary.
    return cache->rankWordIds(&(*lists)[languageId - 1], reinterpret_cast<const WordId*>(user.ids),
                              static_cast<uint32_t>(user.count), out, userWordsOnly);
  });
  if (result != kResultSuccess) return result;
  if (out->count == 0) return kResultFalse;
  out->sortBy(1);
  return kResultSuccess;
}

bool DictionaryManager::isInRecentWords(WordId key, uint8_t dictionaryId) {
  return firstOf(kContextKindWords, [&](ContextCache* cache) {
           return cache->dictionaryId() == dictionaryId && cache->isInBestList(key)
                      ? kResultSuccess
                      : kResultNotFound;
         }) == kResultSuccess;
}

EngineResult DictionaryManager::selectAppContextTables(uint32_t context) {
  // A cache that fails ends the walk, and the caches before it have then already switched to the
  // new context.
  return eachOf(kContextKindWords,
                [&](ContextCache* cache) { return cache->selectBestList(context); });
}

EngineResult DictionaryManager::registryLimit(uint8_t dictionaryId, uint32_t* out) {
  // Dictionary 0 reports the largest 32-bit value without asking the registry. A null out is
  // accepted and still gives success.
  if (out != nullptr) {
    *out = dictionaryId == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(registry_->limit(dictionaryId));
  }
  return kResultSuccess;
}

EngineResult DictionaryManager::forgetCachedUserWords() {
  CacheList* list = cachesOf(kContextKindWords);
  if (list == nullptr) return kResultFalse;
  std::vector<StaleUserWord> words;
  for (size_t i = 0; i < list->size(); ++i) {
    ContextCache* cache = (*list)[i];
    if (!cache->isUserStore()) continue;
    // The vector is reused for each user store, so it must start empty or it would carry ids from
    // a store tried before.
    words.clear();
    // The search ends at the first user store that both lists its stale words and forgets them;
    // only then does the vector keep its content for the removal below. If either step fails it is
    // emptied again, so words that were not forgotten are not dropped from the caches.
    if (cache->collectStaleUserWords(&words) == kResultSuccess &&
        cache->forgetUserWords(words) == kResultSuccess) {
      break;
    }
    words.clear();
  }
  // Removal waits until the store has let go of the words and the walk over the word caches is
  // over, since removeWordFromCaches visits the caches of every kind, these included. If no store
  // qualified the vector is empty and nothing happens.
  for (const StaleUserWord& word : words) removeWordFromCaches(word.id);
  return kResultSuccess;
}

// --- Pairs and triples ---

EngineResult DictionaryManager::findPairCount(WordId first, WordId next, uint32_t context,
                                              uint16_t kind, uint16_t* out) {
  if (kind != kContextKindPairs) return kResultNotInitialised;
  const EngineResult result = firstOf(kind, [&](ContextCache* cache) {
    // A cache without tables for this context is passed over, so a later cache that has them can
    // still answer.
    if (!cache->hasAppContext(context)) return kResultNotFound;
    return cache->getPairCount(first, next, context, out);
  });
  return result;
}

bool DictionaryManager::mayHoldPairsAfter(WordId first, uint32_t context) {
  // Every cache, as findPairCount may ask each of them.
  const CacheList* list = cachesOf(kContextKindPairs);
  if (list == nullptr) return false;
  return std::any_of(list->begin(), list->end(), [&](ContextCache* cache) {
    return cache->hasAppContext(context) && cache->mayHoldPairsAfter(first, context);
  });
}

EngineResult DictionaryManager::findTripleCount(WordId first, WordId second, WordId third,
                                                uint32_t context, uint16_t kind, uint16_t* out) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  return firstOf(kind, [&](ContextCache* cache) {
    if (!cache->hasAppContext(context)) return kResultNotFound;
    return cache->getTripleCount(first, second, third, context, out);
  });
}

EngineResult DictionaryManager::findTriplesAfter(WordId first, WordId second, uint32_t context,
                                                 uint16_t kind) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  // The answer is the result alone: success says some cache found third words after the pair in
  // this context, and no words are handed back.
  return firstOf(kind, [&](ContextCache* cache) {
    if (!cache->hasAppContext(context)) return kResultNotFound;
    return cache->findTriplesAfter(first, second, context);
  });
}

// Adds up what single reports for the requested context and, when allContexts is exactly 1, for
// the application contexts 1 to kLastApplicationContext. Context 0 is counted only if it is the
// one requested. The first value is stored unchecked, so single must not report more than the
// ceiling, or the subtraction in the saturation test would wrap.
template <typename Single>
EngineResult DictionaryManager::sumOverContexts(uint32_t context, uint8_t allContexts,
                                                uint32_t* total, uint32_t ceiling, Single single) {
  uint32_t value = 0;
  *total = 0;
  EngineResult result = single(context, &value);
  if (result == kResultSuccess) *total = value;
  // In a single-context query the result is returned as it came, so a success with a count of zero
  // stays a success. When all contexts are asked, not found in the first one is no reason to stop.
  if ((result != kResultSuccess && result != kResultNotFound) || allContexts != 1) return result;
  // The requested context is skipped because it is already in the total. The sum is tested by
  // subtraction so that it cannot overflow even with a ceiling of UINT32_MAX: with a ceiling of
  // 65535, a total of 65000 and a value of 600, 600 exceeds the remaining 535 and the total
  // becomes 65535.
  for (uint32_t other = 1; other <= kLastApplicationContext; ++other) {
    if (other == context) continue;
    value = 0;
    result = single(other, &value);
    if (result == kResultNotFound) continue;
    if (result != kResultSuccess) return result;
    // Counts saturate at the width of the total rather than wrap.
    *total = value > ceiling - *total ? ceiling : *total + value;
  }
  return *total != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::getPairCount(WordId first, WordId next, uint32_t context,
                                             uint16_t kind, uint8_t allContexts, uint16_t* out) {
  if (kind != kContextKindPairs) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  uint32_t total = 0;
  // The lookup writes a 16-bit count, so it goes through a local before being widened. Past the
  // argument checks *out is written on every path: a failure in a later context leaves the sum
  // reached so far.
  const EngineResult result =
      sumOverContexts(context, allContexts, &total, kMaxPairCount, [&](uint32_t c, uint32_t* v) {
        uint16_t count = 0;
        const EngineResult r = findPairCount(first, next, c, kind, &count);
        *v = count;
        return r;
      });
  *out = static_cast<uint16_t>(total);
  return result;
}

EngineResult DictionaryManager::getTripleCount(WordId first, WordId second, WordId third,
                                               uint32_t context, uint16_t kind, uint8_t allContexts,
                                               uint16_t* out) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  uint32_t total = 0;
  const EngineResult result =
      sumOverContexts(context, allContexts, &total, kMaxPairCount, [&](uint32_t c, uint32_t* v) {
        uint16_t count = 0;
        const EngineResult r = findTripleCount(first, second, third, c, kind, &count);
        *v = count;
        return r;
      });
  *out = static_cast<uint16_t>(total);
  return result;
}

EngineResult DictionaryManager::updatePairCount(WordId first, WordId next, uint32_t context,
                                                uint16_t kind, int32_t change, uint8_t force) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  const EngineResult result = firstOf(kind, [&](ContextCache* cache) {
    // A cache keeps the sequences that start with its own dictionary's words: without this test
    // the first cache of the kind would take every sequence learned.
    if (!cache->ownsWordId(first)) return kResultNotFound;
    // The sign of the change picks the operation, and zero goes to the adding side. The negation
    // is done in 64 bits because the lowest int32_t has no positive counterpart: -2147483648
    // becomes 2147483648, which fits the unsigned amount.
    if (change < 0) {
      return cache->lowerPairCount(first, next, context, static_cast<uint32_t>(-(int64_t)change));
    }
    return cache->addPairCount(first, next, context, static_cast<uint32_t>(change), force);
  });
  if (result == kResultSuccess) ++sequenceLearnCount_;
  return result;
}

EngineResult DictionaryManager::updateTripleCount(WordId first, WordId second, WordId third,
                                                  uint32_t context, uint16_t kind, int32_t change,
                                                  uint8_t force) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  // Ownership is decided by the first word alone, as for pairs; the second and third may belong to
  // other dictionaries. Pairs and triples advance the same sequence counter.
  const EngineResult result = firstOf(kind, [&](ContextCache* cache) {
    if (!cache->ownsWordId(first)) return kResultNotFound;
    if (change < 0) {
      return cache->lowerTripleCount(first, second, third, context,
                                     static_cast<uint32_t>(-(int64_t)change));
    }
    return cache->addTripleCount(first, second, third, context, static_cast<uint32_t>(change),
                                 force);
  });
  if (result == kResultSuccess) ++sequenceLearnCount_;
  return result;
}

// The learning tree's counts are positive; a count too large for a change is the largest change.
EngineResult DictionaryManager::CommitTarget::learnWord(WordId word, uint32_t amount,
                                                        uint32_t option) {
  // The option is narrowed to its low eight bits, so a value such as 256 would arrive as 0.
  return manager_->learnWord(word, amount, static_cast<uint8_t>(option));
}

EngineResult DictionaryManager::CommitTarget::updatePairCount(WordId first, WordId next,
                                                              uint32_t context, uint16_t kind,
                                                              uint32_t amount, uint8_t force) {
  // Without the cap an amount of 3000000000 would turn negative in the cast, and updatePairCount
  // would lower the count instead of raising it. Capped, it arrives as 2147483647.
  const auto change = static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX));
  return manager_->updatePairCount(first, next, context, kind, change, force);
}

EngineResult DictionaryManager::CommitTarget::updateTripleCount(WordId first, WordId second,
                                                                WordId third, uint32_t context,
                                                                uint16_t kind, uint32_t amount,
                                                                uint8_t force) {
  const auto change = static_cast<int32_t>(std::min<uint32_t>(amount, INT32_MAX));
  return manager_->updateTripleCount(first, second, third, context, kind, change, force);
}

EngineResult DictionaryManager::insertPair(WordId first, WordId next, uint32_t context,
                                           uint16_t kind, int32_t value) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  // Goes to the owner of the first word like updatePairCount, but hands the signed value on
  // unchanged and leaves the sequence counter alone.
  return firstOf(kind, [&](ContextCache* cache) {
    if (!cache->ownsWordId(first)) return kResultNotFound;
    return cache->insertPair(first, next, context, value);
  });
}

EngineResult DictionaryManager::insertTriple(WordId first, WordId second, WordId third,
                                             uint32_t context, uint16_t kind, int32_t value) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  return firstOf(kind, [&](ContextCache* cache) {
    if (!cache->ownsWordId(first)) return kResultNotFound;
    return cache->insertTriple(first, second, third, context, value);
  });
}

EngineResult DictionaryManager::collectFollowingWords(WordId word, uint32_t context,
                                                      FollowerRecord* out, uint16_t* count,
                                                      uint16_t kind, uint8_t option) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  if (out == nullptr || count == nullptr) return kResultBadArgument;
  *count = 0;
  const EngineResult result = eachOf(kind, [&](ContextCache* cache) {
    if (!cache->hasAppContext(context)) return kResultNotFound;
    return cache->collectFollowers(word, context, out, count, option);
  });
  // kResultFalse comes from a missing cache list or from a cache that ended the walk; in both
  // cases the number of records gathered decides the answer.
  if (result != kResultSuccess && result != kResultFalse) return result;
  return *count > 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::collectFollowingEntries(WordId word, uint32_t context,
                                                        FollowerRecord* out, uint16_t* count,
                                                        uint16_t kind) {
  return collectFollowingWords(word, context, out, count, kind, 0);
}

EngineResult DictionaryManager::collectFollowers(WordId first, WordId second, uint32_t category,
                                                 uint16_t kind, BestNList* followers) {
  return collectPairFollowers(*this, first, second, category, kind, nullptr, followers);
}

EngineResult DictionaryManager::collectFilteredFollowers(WordId first, WordId second,
                                                         uint32_t category, uint16_t kind,
                                                         const FollowerFilter& filter,
                                                         BestNList* followers) {
  return collectPairFollowers(*this, first, second, category, kind, &filter, followers);
}

EngineResult DictionaryManager::collectAllFollowingEntries(WordId word, FollowerRecord* out,
                                                           uint16_t* count, uint16_t kind) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  if (out == nullptr || count == nullptr) return kResultBadArgument;
  *count = 0;
  // No context test here, unlike collectFollowingWords: each cache is asked for its followers
  // across all its contexts.
  const EngineResult result = eachOf(kind, [&](ContextCache* cache) {
    return cache->collectFollowersAllContexts(word, out, count);
  });
  if (result != kResultSuccess && result != kResultFalse) return result;
  return *count > 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::replaceFollowingWords(WordId word, uint32_t context,
                                                      const FollowerRecord* list, uint16_t kind,
                                                      uint16_t length, uint8_t force) {
  // The kind is not checked beforehand; one without caches simply comes back as kResultFalse from
  // firstOf.
  return firstOf(kind, [&](ContextCache* cache) {
    return cache->replaceFollowers(word, context, list, length, force);
  });
}

EngineResult DictionaryManager::collectContextPredictionsForContext(
    WordId word, uint32_t context, uint16_t kind, BestNList* out, uint8_t clear,
    const CandidatePages* exclusions, uint8_t skipUserWords, uint8_t nextWordsOnly) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  // With clear at 0 the new words join those already in the list, which lets
  // collectContextPredictions gather several contexts. The final test then also sees the older
  // entries, so success does not prove that this context added any.
  if (clear != 0) out->count = 0;
  const EngineResult result = eachOf(kind, [&](ContextCache* cache) {
    const uint8_t id = cache->dictionaryId();
    // Predictions are limited to the current language, the shared dictionary and the user
    // dictionary, so caches of other loaded languages do not mix into the suggestions.
    if (!cache->hasAppContext(context) ||
        (id != currentLanguageId_ && id != kSharedDictionary && id != kDictionaryUser)) {
      return kResultNotFound;
    }
    return cache->collectPairPredictions(word, context, out, exclusions, skipUserWords,
                                         nextWordsOnly);
  });
  if (result != kResultSuccess && result != kResultFalse) return result;
  return out->count != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::collectContextPredictions(WordId word, uint32_t context,
                                                          uint16_t kind, BestNList* out,
                                                          uint8_t allContexts,
                                                          const CandidatePages* exclusions,
                                                          uint8_t skipUserWords) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  // Cleared once here, and clear is passed as 0 in every call below; clearing per context would
  // keep only the last one's words.
  out->count = 0;
  EngineResult result =
      collectContextPredictionsForContext(word, context, kind, out, 0, exclusions, skipUserWords);
  if (result != kResultSuccess && result != kResultNotFound) return result;
  if (allContexts == 1) {
    for (uint32_t other = 1; other <= kLastApplicationContext; ++other) {
      if (other == context) continue;
      result =
          collectContextPredictionsForContext(word, other, kind, out, 0, exclusions, skipUserWords);
      if (result != kResultSuccess && result != kResultNotFound) return result;
    }
  }
  return out->count != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::collectContextCandidates(
    WordId word, uint32_t context, uint16_t kind, const WordIdRangeFilter& filter,
    const uint32_t* userIds, uint64_t userIdCount, const std::vector<uint32_t>* autoTextIds,
    BestNList* out) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  out->count = 0;
  // Unlike the predictions, candidates are not limited by the cache's dictionary; the range filter
  // and the id lists passed along narrow them down.
  const EngineResult result = eachOf(kind, [&](ContextCache* cache) {
    if (!cache->hasAppContext(context)) return kResultNotFound;
    return cache->collectPairCandidates(word, context, filter, userIds, userIdCount, autoTextIds,
                                        out);
  });
  if (result != kResultSuccess && result != kResultFalse) return result;
  return out->count != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::collectTriplePredictions(WordId first, WordId second,
                                                         uint32_t context, uint16_t kind,
                                                         BestNList* out) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  // The list is deliberately not cleared: collectPairFollowers hands in the caller's list and
  // counts on its entries surviving. A caller that wants only this pair's words must empty the
  // list first.
  const EngineResult result = eachOf(kind, [&](ContextCache* cache) {
    const uint8_t id = cache->dictionaryId();
    if (!cache->hasAppContext(context) ||
        (id != currentLanguageId_ && id != kSharedDictionary && id != kDictionaryUser)) {
      return kResultNotFound;
    }
    return cache->collectTriplePredictions(first, second, context, out);
  });
  if (result == kResultFalse) return kResultNotFound;
  if (result != kResultSuccess) return result;
  return out->count != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::collectTripleCandidates(WordId first, WordId second,
                                                        uint32_t context, uint16_t kind,
                                                        const WordIdRangeFilter& filter,
                                                        BestNList* out) {
  if (kind != kContextKindTriples) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  // This one starts from an empty list, unlike collectTriplePredictions, and asks caches of any
  // dictionary that have the context.
  out->count = 0;
  const EngineResult result = eachOf(kind, [&](ContextCache* cache) {
    if (!cache->hasAppContext(context)) return kResultNotFound;
    return cache->collectTriplePredictionsInRanges(first, second, context, filter, out);
  });
  if (result == kResultFalse) return kResultNotFound;
  if (result != kResultSuccess) return result;
  return out->count != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::countFollowersInContext(WordId word, uint32_t context,
                                                        uint16_t kind, uint32_t* out) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  // *out is not set to zero here although the last line tests it, so the caller must pass it in as
  // zero. sumOverContexts does so before each context.
  const EngineResult result = eachOf(kind, [&](ContextCache* cache) {
    if (!cache->hasAppContext(context)) return kResultNotFound;
    uint32_t count = 0;
    const EngineResult r = cache->getPairFollowerCount(word, context, &count);
    if (r == kResultSuccess) *out = count;
    return r;
  });
  if (result == kResultFalse) return kResultNotFound;
  if (result != kResultSuccess) return result;
  return *out != 0 ? kResultSuccess : kResultNotFound;
}

EngineResult DictionaryManager::countFollowers(WordId word, uint32_t context, uint16_t kind,
                                               uint8_t allContexts, uint32_t* out) {
  if (!isPairOrTriple(kind)) return kResultNotInitialised;
  if (out == nullptr) return kResultBadArgument;
  // The total is a full uint32_t, so the ceiling is that type's maximum and not the 16-bit one
  // used for pair and triple counts.
  return sumOverContexts(context, allContexts, out, UINT32_MAX, [&](uint32_t c, uint32_t* v) {
    return countFollowersInContext(word, c, kind, v);
  });
}

// --- Every cache ---

EngineResult DictionaryManager::removeWordFromCaches(WordId id) {
  // Not found has to be passed over here: a cache that never held the word must not keep the later
  // ones from dropping it.
  return eachCache([id](ContextCache* cache) { return cache->removeWord(id); }, true);
}

EngineResult DictionaryManager::removeDictionaryWords(uint8_t dictionaryId) {
  return eachCache(
      [dictionaryId](ContextCache* cache) { return cache->purgeForeignDictionary(dictionaryId); },
      true);
}

EngineResult DictionaryManager::removeUserWords() {
  // With passNotFound off, any answer other than success stops the walk, and the caches after that
  // point keep their user words.
  return eachCache([](ContextCache* cache) { return cache->clearUserWords(); }, false);
}

EngineResult DictionaryManager::removeAutoTextWords() {
  return eachCache([](ContextCache* cache) { return cache->clearAutoTextWords(); }, false);
}
