// The dictionary manager's registration of dictionaries and caches, its lookups, states, usage
// lists, replacement texts and pending key substitution; and the state table.
#include "engine/dictionary/DictionaryManager.h"

#include <algorithm>
#include <cstdlib>

#include "EngineAllocation.h"
#include "engine/dictionary/UserDictionary.h"
#include "zomsystem/zomstrings.h"

// --- DictionaryStateTable ---

void DictionaryStateTable::reset() {
  // The count has to be set first, because fill only reaches the first count_ entries.
  count_ = kEntries;
  fill(0);
}

void DictionaryStateTable::fill(uint16_t value) {
  for (uint16_t i = count_; i > 0; --i) flags_[i - 1] = value;
}

void DictionaryStateTable::setAndClearAll(uint16_t set, uint16_t clear) {
  for (uint16_t i = count_; i > 0; --i) {
    // The clear mask is applied last, so a bit in both masks ends up cleared: flags 0x1 with set
    // 0x6 and clear 0x2 become 0x7, then 0x5.
    flags_[i - 1] = static_cast<uint16_t>((flags_[i - 1] | set) & ~clear);
  }
}

EngineResult DictionaryStateTable::setAndClear(uint16_t id, uint16_t set, uint16_t clear) {
  if (id >= count_) return kResultIdOutOfRange;
  flags_[id] = static_cast<uint16_t>((flags_[id] | set) & ~clear);
  return kResultSuccess;
}

EngineResult DictionaryStateTable::get(uint16_t id, uint16_t* out) const {
  if (id >= count_) return kResultIdOutOfRange;
  // With a null out the call is a pure range check of the id.
  if (out != nullptr) *out = flags_[id];
  return kResultSuccess;
}

// --- Shared helpers ---

bool WideStringLess::operator()(const WideString& a, const WideString& b) const {
  // The first differing unit decides; when one string is the beginning of the other, the shorter
  // sorts first, so "ab" comes before "abc". Equal strings answer false both ways, as an ordering
  // for sorted containers must.
  const size_t n = std::min(a.length(), b.length());
  for (size_t i = 0; i < n; ++i) {
    if (a.data()[i] != b.data()[i]) return a.data()[i] < b.data()[i];
  }
  return a.length() < b.length();
}

int cjkLanguageIndex(uint8_t id) {
  switch (id) {
    case kDictionaryChineseSimplified:
      return 0;
    case kDictionaryChineseTaiwan:
      return 1;
    case kDictionaryChineseHongKong:
      return 2;
    case kDictionaryJapanese:
      return 3;
    default:
      // Other ids, Korean ones included, have no index; a caller must test for -1 before using the
      // result as a subscript.
      return -1;
  }
}

// --- Creation ---

DictionaryManager* DictionaryManager::create(void* ownerContext) {
  return createEngineObject<DictionaryManager>(ownerContext, kDefaultCacheCapacity);
}

DictionaryManager::DictionaryManager(void* ownerContext, uint16_t capacity)
    : ownerContext_(ownerContext),
      cacheCapacity_(capacity),
      registry_(&ContextCacheRegistry::instance()) {
  scratchText_.allocate(32);
}

DictionaryManager::~DictionaryManager() {
  releaseCaches();
  // Released with free, so whatever fills resultBuffer_ must allocate it with malloc or realloc,
  // not new.
  std::free(resultBuffer_);
  resultBuffer_ = nullptr;
  resultCapacity_ = 0;
  resultCount_ = 0;
  currentLanguageId_ = 0;
}

// --- Registration ---

EngineResult DictionaryManager::addDictionary(DictionaryBase* dictionary) {
  if (dictionary == nullptr) return kResultSuccess;
  uint8_t id = 0;
  if (dictionary->getDictionaryId(&id) != kResultSuccess) return kResultFalse;
  // The id is the identity: a second dictionary with a listed id is not added, and the first one
  // stays. The result is success in both cases, so it does not tell whether the pointer was taken.
  if (findDictionary(id) == nullptr) dictionaries_.push_back(dictionary);
  return kResultSuccess;
}

EngineResult DictionaryManager::removeDictionary(DictionaryBase* dictionary) {
  if (dictionary == nullptr) return kResultBadArgument;
  uint8_t id = 0;
  if (dictionary->getDictionaryId(&id) != kResultSuccess) return kResultFalse;
  for (auto it = dictionaries_.begin(); it != dictionaries_.end(); ++it) {
    uint8_t listed = 0;
    // Compared by id and not by pointer, so the listed dictionary with this id goes even if it is
    // another object. When no id matches, nothing changes and the result is still success.
    if ((*it)->getDictionaryId(&listed) == kResultSuccess && listed == id) {
      dictionaries_.erase(it);
      break;
    }
  }
  return kResultSuccess;
}

EngineResult DictionaryManager::registerCacheLink(uint8_t id, uint16_t kind, ContextCache* cache) {
  const bool linked = std::any_of(links_.begin(), links_.end(), [&](const CacheLink& link) {
    return link.id == id && link.kind == static_cast<int16_t>(kind);
  });
  if (!linked) links_.push_back({id, static_cast<int16_t>(kind), cache});
  // Caches may arrive in either order. A word cache is handed as reference to the other caches
  // already linked for its id; a cache of another kind looks for a linked word cache instead. If
  // pairs come before words, the first branch connects them, otherwise the loop below does.
  if (kind == kContextKindWords) {
    for (const CacheLink& link : links_) {
      if (link.id == id && link.kind != static_cast<int16_t>(kContextKindWords)) {
        link.cache->applyReferenceCache(cache);
      }
    }
    return kResultSuccess;
  }
  for (const CacheLink& link : links_) {
    if (link.id == id && link.kind == static_cast<int16_t>(kContextKindWords)) {
      cache->applyReferenceCache(link.cache);
      break;
    }
  }
  return kResultSuccess;
}

DictionaryManager::CacheList* DictionaryManager::cachesOf(uint16_t kind) {
  const auto found = cacheMap_.find(kind);
  return found != cacheMap_.end() ? found->second.get() : nullptr;
}

size_t DictionaryManager::cacheCount(uint16_t kind) const {
  const auto found = cacheMap_.find(kind);
  return found != cacheMap_.end() ? found->second->size() : 0;
}

DictionaryManager::CacheList* DictionaryManager::newCacheList() {
  return createEngineObject<CacheList>();
}

EngineResult DictionaryManager::registerCache(ContextCache* cache, uint16_t kind, bool link) {
  // Done before the cache enters a list, so a cache that refuses the capacity is not registered at
  // all.
  const EngineResult capacity = cache->setBestListCapacity(cacheCapacity_);
  if (capacity != kResultSuccess) return capacity;
  CacheList* list = cachesOf(kind);
  if (list == nullptr) {
    std::unique_ptr<CacheList> made(newCacheList());
    if (made == nullptr) return kResultOutOfMemory;
    list = cacheMap_.emplace(kind, std::move(made)).first->second.get();
  }
  list->push_back(cache);
  // Without a link the cache is only in its kind's list: findWordCache, findPairCache and
  // findCacheByPath search links_ and will not return it.
  return link ? registerCacheLink(cache->dictionaryId(), kind, cache) : kResultSuccess;
}

// Takes the cache out of the lists and links first, then has the remaining caches drop their
// reference to it, and deletes it last. The cache must have been created with new, and callers
// must not use the pointer afterwards.
void DictionaryManager::deleteCache(ContextCache* cache) {
  for (auto& [kind, list] : cacheMap_) {
    list->erase(std::remove(list->begin(), list->end(), cache), list->end());
  }
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [cache](const CacheLink& link) { return link.cache == cache; }),
               links_.end());
  // Pair and triple caches keep a word cache as their reference: none may outlive it.
  for (auto& [kind, list] : cacheMap_) {
    for (ContextCache* other : *list) other->detachReferenceCache(cache);
  }
  delete cache;
}

// --- Lookups ---

DictionaryBase* DictionaryManager::findDictionary(uint8_t id) {
  for (DictionaryBase* dictionary : dictionaries_) {
    uint8_t listed = 0;
    // The id is asked of the dictionary on each lookup, so one that cannot answer, for instance
    // because it is not loaded, is passed over.
    if (dictionary->getDictionaryId(&listed) == kResultSuccess && listed == id) return dictionary;
  }
  return nullptr;
}

void DictionaryManager::setCurrentLanguageId(uint8_t id) {
  currentLanguageId_ = id;
  // Only a user dictionary registered at this moment is told; addDictionary does not pass the
  // current language on.
  if (UserDictionary* user = userDictionary()) user->setOfferedLanguage(id);
}

UserDictionary* DictionaryManager::userDictionary() {
  DictionaryBase* dictionary = findDictionary(kDictionaryUser);
  // The id alone does not prove the class; the type tag must match before the static_cast below
  // may be used.
  if (dictionary == nullptr || dictionary->typeTag() != UserDictionary::classTag()) return nullptr;
  return static_cast<UserDictionary*>(dictionary);
}

ContextCache* DictionaryManager::findWordCache(uint8_t id) {
  for (const CacheLink& link : links_) {
    if (link.id == id && link.kind == static_cast<int16_t>(kContextKindWords)) return link.cache;
  }
  return nullptr;
}

ContextCache* DictionaryManager::findPairCache(uint8_t id) {
  for (const CacheLink& link : links_) {
    if (link.id == id && link.kind == static_cast<int16_t>(kContextKindPairs)) {
      // Unlike findWordCache, this hides a cache that is not loaded. The search can stop here
      // because registerCacheLink keeps one link per id and kind.
      return link.cache->isLoaded() ? link.cache : nullptr;
    }
  }
  return nullptr;
}

ContextCache* DictionaryManager::findCacheByPath(const char* path) {
  if (path == nullptr) return nullptr;
  for (const CacheLink& link : links_) {
    int32_t difference = 1;
    // The status is tested before the difference, so a failed comparison counts as no match. Case
    // is ignored, and the first matching link wins.
    if (!ZOM_STATUS_FAILED(ZOMStrings_CompareNoCaseN8(link.cache->filePath(), path,
                                                      kContextPathCapacity, &difference)) &&
        difference == 0) {
      return link.cache;
    }
  }
  return nullptr;
}

int32_t DictionaryManager::wordLength(WordId id) {
  // The slot part of the WordId is the dictionary's id byte; a word whose dictionary is not
  // registered has length 0.
  DictionaryBase* dictionary = findDictionary(static_cast<uint8_t>(wordIdSlot(id)));
  return dictionary != nullptr ? static_cast<int32_t>(dictionary->wordLength(id)) : 0;
}

// --- States, capacities, settings ---

EngineResult DictionaryManager::applyDictionaryStates() {
  for (DictionaryBase* dictionary : dictionaries_) {
    uint8_t id = 0;
    if (dictionary->getDictionaryId(&id) != kResultSuccess) continue;
    // The active flag is a copy of the table's state, so a change in stateTable_ has to be
    // followed by this call to reach the dictionaries. A dictionary that cannot answer its id
    // keeps its flag.
    dictionary->setActive(stateTable_.isDisabled(id) ? 0 : 1);
  }
  return kResultSuccess;
}

EngineResult DictionaryManager::setCacheCapacity(uint16_t capacity) {
  if (CacheList* words = cachesOf(kContextKindWords)) {
    for (size_t i = 0; i < words->size(); ++i) {
      const EngineResult result = (*words)[i]->setBestListCapacity(capacity);
      if (result != kResultSuccess) return result;
    }
  }
  // Stored only after the word caches have accepted it, for use by later registerCache calls.
  // After a failure the old value remains here, while the caches before the failing one already
  // have the new capacity.
  cacheCapacity_ = capacity;
  return kResultSuccess;
}

EngineResult DictionaryManager::setRetentionPercent(uint32_t percent) {
  CacheList* words = cachesOf(kContextKindWords);
  // With no word cache registered there is nothing to set, and the percentage is not kept for
  // caches that come later.
  if (words == nullptr) return kResultFalse;
  for (size_t i = 0; i < words->size(); ++i) {
    const EngineResult result = (*words)[i]->setFrequencyPercentile(percent);
    if (result != kResultSuccess) return result;
  }
  return kResultSuccess;
}

EngineResult DictionaryManager::setRestoreSourceFolder(const char* folder) {
  restoreSourceFolder_.assign(folder != nullptr ? folder : "");
  return kResultSuccess;
}

// --- Usage lists ---

EngineResult DictionaryManager::collectLeastUsedUserWords(std::vector<UserWordUsage>* out,
                                                          uint32_t limit) {
  UserDictionary* user = userDictionary();
  if (user == nullptr) return kResultFalse;
  if (out == nullptr) return kResultBadArgument;
  std::vector<UserWordUsage> sorted;
  for (const UserWordEntry* entry : user->wordsById()) {
    // The id is rebuilt from the entry's index with the user dictionary's id byte, the form under
    // which getWordCount is asked.
    UserWordUsage usage{makeWordId(wordIdIndex(static_cast<uint32_t>(entry->id)), kDictionaryUser),
                        0, entry->text};
    if (getWordCount(usage.id, &usage.count) != kResultSuccess) usage.count = 0;
    // Before the first entry of an equal or greater count.
    const auto at = std::find_if(sorted.begin(), sorted.end(),
                                 [&](const UserWordUsage& e) { return e.count >= usage.count; });
    sorted.insert(at, usage);
    // Sorted ascending, so the cut drops the most used word. With limit 2 and counts 5, 2, 2 the
    // list grows to 5, then 2 5, then 2 2 5, and is cut to 2 2; of equal counts the later word
    // stands first.
    if (sorted.size() > limit) sorted.resize(limit);
  }
  out->insert(out->end(), sorted.begin(), sorted.end());
  return kResultSuccess;
}

EngineResult DictionaryManager::collectUserWordUsage(std::vector<UserWordUsage>* out,
                                                     uint32_t limit) {
  UserDictionary* user = userDictionary();
  if (user == nullptr) return kResultFalse;
  if (out == nullptr) return kResultBadArgument;
  const UserWordVector& words = user->wordsById();
  // Takes the first words in id order, without sorting by use.
  for (size_t i = 0; i < words.size() && i < limit; ++i) {
    UserWordUsage usage{
        makeWordId(wordIdIndex(static_cast<uint32_t>(words[i]->id)), kDictionaryUser), 0,
        words[i]->text};
    const EngineResult result = getWordCount(usage.id, &usage.count);
    // Only a word without a count passes as 0; another failure ends the call, and the words
    // appended so far stay in out. collectLeastUsedUserWords instead takes any failure as 0.
    if (result == kResultNotFound) {
      usage.count = 0;
    } else if (result != kResultSuccess) {
      return result;
    }
    out->push_back(usage);
  }
  return kResultSuccess;
}

bool DictionaryManager::userDictionaryChanged() {
  const UserDictionary* user = userDictionary();
  return user != nullptr && user->dirty();
}

// --- Replacement texts and pending lists ---

EngineResult DictionaryManager::setReplacementText(const WideString& key, const WideString& text) {
  // An empty text does not remove an earlier replacement; the stored one stays in force.
  if (key.isEmpty() || text.isEmpty()) return kResultSuccess;
  // emplace does not overwrite an existing key, so the old pair has to go first.
  replacements_.erase(key);
  replacements_.emplace(key, text);
  return kResultSuccess;
}

EngineResult DictionaryManager::findReplacementText(const WideString& key, WideString* out) const {
  const auto found = replacements_.find(key);
  // A missing key also answers success and leaves out untouched, so the caller has to give out a
  // recognisable value beforehand to notice it.
  if (found != replacements_.end() && out != nullptr) out->assign(found->second);
  return kResultSuccess;
}

void DictionaryManager::setPendingWordLists(const std::vector<WordId>& typed,
                                            const std::vector<WordId>& intended) {
  // Both lists are copied and replace the earlier ones together; they stay until the next call or
  // clearPendingWordLists, as reading them does not empty them.
  typedKeys_ = typed;
  intendedKeys_ = intended;
}

void DictionaryManager::getPendingWordLists(std::vector<WordId>* typed,
                                            std::vector<WordId>* intended) const {
  if (typed != nullptr) *typed = typedKeys_;
  if (intended != nullptr) *intended = intendedKeys_;
}

void DictionaryManager::clearPendingWordLists() {
  typedKeys_.clear();
  intendedKeys_.clear();
}
