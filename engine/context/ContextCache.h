// ContextCache: what the engine has counted about the words of one dictionary, kept in one
// ".vqc" file (ContextCacheFile.cpp gives the layout). The dictionary manager creates, loads,
// owns and saves every cache; learning, lookups and removals reach a cache through it.
//
// Word counts are 16-bit and saturate at 65535; a count above 32000 requests a renormalisation,
// which the next save applies (every count c becomes floor(100 ln(c + 1)), then all are lowered
// so that the smallest is 1). Each learning event in the user's store takes the next value of the
// user dictionary's use counter as the word's stamp, which orders the user's words by recency.
//
// The best-word list keeps the cache's best words (by count, then lower WordId) up to date on
// every count change, so that predictions need not sort the store; it is rebuilt in one pass,
// with each word's length as its order key, after a load, a removal or a new capacity.
//
// Results: 1 success; 3 not this cache's word, or absent; 13 a bad argument; 15 the wrong kind or
// not loaded; 16 out of memory; 81 the cache has no dictionary to ask; 109 the word's dictionary
// is disabled; the file results of ContextCacheFile.cpp. Operations that take a WordId answer 3
// for a word of another dictionary before anything else. Nothing is reported: the dictionary
// manager decides what a result means.
//
// Used on the engine's command thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "BestNList.h"
#include "EngineResult.h"
#include "WordId.h"
#include "engine/context/CandidateWithText.h"
#include "engine/context/ContextCacheOwner.h"
#include "engine/context/ContextCacheRegistry.h"
#include "engine/context/ContextStore.h"
#include "engine/dictionary/WordIdRange.h"

class CompressedDictionary;

inline constexpr uint32_t kMaxWordCount = 65535;
inline constexpr uint32_t kRenormaliseAbove = 32000;
inline constexpr uint16_t kMaxUseStamp = 0xFFFF;
// Records 0 to 282 of a dictionary store carry one extra byte each.
inline constexpr uint32_t kSpecialRecordCount = 283;
inline constexpr uint32_t kSpecialFirstGroup = 27;
inline constexpr uint32_t kMaxFollowerCapacity = 300;
// What the stale-word choice returns at most.
inline constexpr size_t kMaxStaleUserWords = 10;
// The file version this code writes; older files are read too.
inline constexpr uint32_t kContextFileVersion = 4;

// How many of the largest counts the top threshold is taken from: 2% of the count array.
size_t topCountsKept(uint32_t arrayCapacity);

// How a pair or three-word cache sizes a new follower list: between the minimum and the maximum
// capacity by where its first word's count in the reference word cache lies between the low and
// the high count.
struct FollowerCapacityRule {
  uint32_t maximum = kMaxFollowerCapacity;
  uint32_t minimum = 1;
  uint32_t highCount = 0;
  uint32_t lowCount = 0;
};

// The capacity for a first word whose reference count is count (none: the reference cache does
// not know the word, or there is none): the maximum, unless the word is known and the high count
// lies above the low count; then floor((c - low) / (high - low) x (maximum - minimum)) + minimum
// with c clamped to [low, high]. Never above the maximum, never below 1.
uint16_t followerCapacity(const FollowerCapacityRule& rule, const uint32_t* count);

// Debug output of best-list entries: "Context Pairs <number>", then one row per entry (row,
// WordId, score, order key). Returns n.
uint32_t dumpBestEntries(int32_t number, const BestNEntry* entries, uint32_t n);

// A user word the dictionary manager may forget.
struct StaleUserWord {
  uint16_t stamp;
  uint16_t count;
  WordId id;
};

class ContextCache : public ContextStore, public ContextWordStore {
  // The n-gram models of the store ask the cache for dictionary states and meaningful words.
  friend class ContextStore;

 public:
  // The user's store is made with (owner, 255, 3, kind) and counts as loaded at once; a cache
  // that is to be loaded from a file with (owner, 0, 0, 0). The owner may be null (every
  // dictionary then counts as enabled, every order key as 0). Null when memory runs out.
  static ContextCache* create(ContextCacheOwner* owner, uint8_t dictionaryId, uint8_t flags,
                              uint16_t kind);
  ContextCache(ContextCacheOwner* owner, uint8_t dictionaryId, uint8_t flags, uint16_t kind);
  // Takes the limits this cache set out of the registry; the thresholds stay.
  ~ContextCache() override;

  // The store the user dictionary enters its words into (ContextWordStore).
  uint8_t dictionaryId() const override { return dictionaryId_; }
  uint16_t kind() const override { return kind_; }
  uint32_t itemCount() const override { return entryCount(); }

  // --- Word counts (kind 1) ---
  // The user's store inserts an absent word, a dictionary store answers 3 for it. A count above
  // 65535 is stored as 65535.
  EngineResult setWordCount(WordId id, uint32_t count) override;
  // Adds, saturating at 65535; 109 only without force.
  EngineResult addWordCount(WordId id, uint32_t amount, uint8_t force, int32_t orderKey);
  EngineResult incrementWordCount(WordId id, uint8_t force);
  // lookupWordCount with the disabled test.
  EngineResult wordCount(WordId id, uint32_t* count) override;
  // 15 not loaded; 3 another dictionary, a disabled one (with the test) or absent.
  EngineResult lookupWordCount(WordId id, uint32_t* count, uint8_t testDisabled);
  // Position 1 is the first word; 3 for 0 or beyond the words.
  EngineResult countAtPosition(uint32_t position, uint32_t* count) const;
  EngineResult wordCountByText(const char16_t* text, uint32_t* count);
  // Lowers the count, not below 0; at 0 the word is removed and emptied set. Neither marks the
  // cache changed nor touches the best list (but the removal does).
  EngineResult decreaseWordCount(WordId id, uint32_t amount, uint8_t* emptied);
  EngineResult decrementWordCount(WordId id, uint8_t* emptied);
  // Hands the count out and removes the word's position (a dictionary store moves the later
  // counts down); marks the cache changed.
  EngineResult takeWordCount(WordId id, uint32_t* count);
  // The user's store removes the word (1 also when absent) and empties the best list; a
  // dictionary store changes nothing. The cache is not marked changed.
  EngineResult removeWordCount(WordId id);
  EngineResult clearWordCounts();
  EngineResult removeWord(WordId id);
  EngineResult clearUserWords();
  EngineResult clearAutoTextWords();
  EngineResult purgeForeignDictionary(uint8_t id);
  // 1 and the word's position; 3 when absent, with the user store's insertion position.
  EngineResult findWordPosition(WordId id, uint32_t* position) const;
  uint32_t numberOfWords() const { return wordCount_; }
  // The stamp of a position of the user's store; 0 elsewhere.
  uint16_t stampAt(uint32_t position) const;
  bool isRenormaliseRequested() const { return renormaliseRequested_ != 0; }

  // --- Best words and ranking (kind 1) ---
  EngineResult setBestListCapacity(uint16_t capacity);
  // Every best word of the list that passes the filters goes into out with its count and order
  // key: not with the slot filter when it is a user word, not when a page of the exclusions holds
  // it, and only when meaningful (longer than one character, or a letter) unless the dictionary's
  // single characters are words. 13 null list; 15; 3 the dictionary is disabled; 1 at once for
  // dictionary 161; 81 a dictionary store without a compressed dictionary.
  EngineResult exportBestWords(BestNList* out, const CandidatePages* exclusions,
                               uint8_t slotFilter);
  // The listed words with their counts (a dictionary store first adds the words of the ranges).
  EngineResult rankWords(const std::vector<WordIdRange>* ranges, const std::vector<WordId>& ids,
                         BestNList* out);
  EngineResult rankWordIds(const std::vector<WordIdRange>* ranges, const WordId* ids,
                           uint32_t length, BestNList* out, uint8_t meaningfulOnly);
  // Every word of this cache's dictionary inside the ranges, with its count; 1.
  EngineResult addRangeWords(const std::vector<WordIdRange>* ranges, BestNList* out,
                             uint8_t meaningfulOnly);
  // Every counted word from first to last (both of this dictionary), order key 0; 1.
  EngineResult addWordRange(WordId first, WordId last, BestNList* out);
  bool isInBestList(WordId id) const { return bestList_.findId(id) >= 0; }
  EngineResult selectBestList(uint32_t context);
  // The list, rebuilt first when stale.
  const BestNList& bestList();
  // Debug output of the list: "Cache", "Size", "Capacity", "Replace", then one row per entry.
  EngineResult dumpBestList();

  // --- Pairs and three-word contexts (kind 2: the pair form, kind 3: the triple form) ---
  // The count of the pair in application context 1; 3 for a word cache.
  EngineResult pairCount(WordId first, WordId next, uint16_t* count);
  // Whether the pair is held in application context 1 for completions only (its follower's age
  // is kCompletionOnlyAge): never offered before a word's first key.
  bool isCompletionOnlyPair(WordId first, WordId next);
  // Whether the word holds a follower in application context 1 for completions only.
  bool holdsCompletionOnlyPair(WordId first);
  EngineResult replaceFollowers(WordId first, uint32_t context, const FollowerRecord* records,
                                uint16_t n, uint8_t force);
  EngineResult collectFollowers(WordId first, uint32_t context, FollowerRecord* records,
                                uint16_t* count, uint8_t withKeyTrie);
  EngineResult collectFollowersAllContexts(WordId first, FollowerRecord* records, uint16_t* count);
  EngineResult takeFollowers(WordId first, uint32_t context, FollowerRecord* records,
                             uint16_t* count);
  EngineResult takeFollowersAllContexts(WordId first, FollowerRecord* records, uint16_t* count);
  EngineResult createFollowerList(WordId first, uint32_t context, uint8_t force);
  EngineResult purgeDictionary(uint8_t id);
  // The followers of the first word over every application context.
  EngineResult followerCountSum(WordId first, uint32_t* sum);
  // Every dictionary id is one of 65, 66, 67, 68, 69, 73, 83, 195, 255, or the word is meaningful
  // to the store's compressed dictionary.
  bool passesMeaningfulFilter(WordId id);

  // --- Dictionary states ---
  bool isWordDisabled(WordId id) const { return isDictionaryDisabled(wordIdSlotByte(id)); }
  bool isDictionaryDisabled(uint8_t id) const;
  bool isPairDisabled(WordId a, WordId b) const;
  bool isTripleDisabled(WordId a, WordId b, WordId c) const;
  // True when a candidate of the pages that is a dictionary word names the WordId: its entry
  // index with the dictionary id as top byte.
  static bool isExcludedByCandidates(const CandidatePages* pages, WordId id, uint8_t dictionaryId);

  // --- Frequency limits, thresholds, follower-list capacities, stale user words ---
  // 13 for 0 or above 100; 15 unless a loaded word cache; no effect for the user's store or
  // fewer than 100 words; else registers the limit of the percentile.
  EngineResult setFrequencyPercentile(uint32_t percent);
  EngineResult frequencyLimit(int32_t* limit) const;
  EngineResult frequencyLimitFor(uint8_t id, int32_t* limit) const;
  const uint32_t* histogram() const { return histogram_; }
  // followerCapacity for the word's count in the reference cache.
  uint16_t followerListCapacity(WordId first);
  void setCapacityRule(const FollowerCapacityRule& rule) { capacityRule_ = rule; }
  const FollowerCapacityRule& capacityRule() const { return capacityRule_; }
  EngineResult applyReferenceCache(ContextCache* reference);
  // Forgets the reference cache when it is that one, which is going away.
  void detachReferenceCache(const ContextCache* reference) {
    if (referenceCache_ == reference) referenceCache_ = nullptr;
  }
  // Of the older half of the user's words (by stamp), the ten with the lowest counts; words of
  // the second word set are never chosen.
  EngineResult collectStaleUserWords(std::vector<StaleUserWord>* words) const;
  EngineResult forgetUserWords(const std::vector<StaleUserWord>& words);
  void renormaliseCounts();
  void normaliseStamps();

  // Makes a word cache of a dictionary other than the user's (made with its id and kind 1) the
  // loaded, changed store of the dictionary's entries, all counted 0, with the header word given:
  // how the data tools make the word cache a dictionary ships with, which the engine then only
  // loads. 15 for the user's store or another kind; 13 without a dictionary; 23 for fewer than
  // 283 entries, which no word file may hold; 16 out of memory.
  EngineResult initDictionaryStore(DictionaryBase* dictionary, uint32_t entryCount,
                                   uint32_t headerWord);
  // The same for a pair or three-word cache of a dictionary (made with its id and kind 2 or 3):
  // loaded, changed and empty, flags byte 3. 15 for the user's store or a word cache; 13 without
  // a dictionary.
  EngineResult initFollowerStore(DictionaryBase* dictionary, uint32_t headerWord);

  // --- Files (ContextCacheFile.cpp) ---
  EngineResult load(const char* sourcePath, const char* savePath, DictionaryBase* dictionary,
                    uint16_t* kind);
  EngineResult loadWithInfo(const char* path, DictionaryBase* dictionary, uint16_t* kind,
                            const uint8_t** firstReference, uint16_t* zero,
                            const uint8_t** secondReference, uint8_t* userFlag, int32_t scheme);
  EngineResult loadFile(const char* sourcePath, const char* savePath, DictionaryBase* dictionary,
                        uint16_t* kind, int32_t scheme);
  // 15 without a path; 1 without writing when not loaded or unchanged.
  EngineResult save(int32_t scheme);
  EngineResult forceSave();
  EngineResult saveAs(const char* path, int32_t scheme);
  // The upper 16 bits of the file's header word; 15 when not loaded.
  EngineResult dataVersion(uint32_t* version) const;
  // Kind 1: the dictionary (81 when none); other kinds: null. And the path.
  EngineResult dictionaryAndPath(DictionaryBase** dictionary, const char** path) const;
  // The extra byte of a special record (0 to 282).
  uint8_t specialByte(uint32_t record) const;

 private:
  struct LoadedWords;

  bool isWordCache() const { return kind_ == kContextKindWords; }
  bool isLoadedWordCache() const { return loaded_ && isWordCache(); }
  // The words of a compressed dictionary store; null for the user's store or another class.
  CompressedDictionary* compressedDictionary() const;
  bool isMeaningful(WordId id);
  // Inserts a new user word at the position; 16 when the arrays cannot grow.
  EngineResult insertUserWord(uint32_t position, WordId id, uint16_t count);
  void updateBestList(WordId id, uint32_t count, int32_t orderKey);
  void invalidateBestList();
  void rebuildBestList();
  void removePosition(uint32_t position);
  // The next use stamp, normalising the stamps first when the counter is full; 0 without a user
  // dictionary.
  uint16_t takeUseStamp();
  // Counts a record read into the histogram and the largest counts (kept of them, room for
  // which topCounts_ holds already).
  void noteCount(uint32_t count, size_t kept);
  void publishThresholds();

  // The user dictionary's side of the user's store (ContextCacheUserDictionary.cpp).
  bool hasUserDictionary() const;
  uint16_t advanceUseCounter();
  bool isUseCounterFull() const;
  void setUseCounter(uint16_t value);
  uint32_t userDataVersion() const;
  void markStampsWritten();
  bool isMeaningfulUserWord(WordId id);
  // Whether the user's store offers the word in the language in use (UserDictionary::
  // offersInLanguage); true without a user dictionary.
  bool offersUserWord(WordId id);
  EngineResult deleteUserWord(WordId id);

  // ContextCacheFile.cpp
  EngineResult readWordSection(const uint8_t* image, uint32_t size, uint32_t offset);
  EngineResult readFollowerSection(ZOMPalFile* file, uint32_t offset, const char* path,
                                   int32_t scheme);
  // Follower lists name their first word by its whole WordId (else by its entry index).
  bool hasFullWordIds() const;
  // Follower lists carry their capacity (else the capacity rule precedes the groups).
  bool hasExplicitCapacities() const;
  void adoptWords(LoadedWords* words);
  // Writes the file's image but for its check value, which the writer's commit adds.
  EngineResult writeImage(ImageWriter& out);

  ContextCacheOwner* owner_;  // not owned
  // Records 0-26, 4 bytes that stay 0, records 27-282 (and one spare byte).
  uint8_t specialBytes_[kSpecialFirstGroup + 4 + 257] = {};
  uint16_t zeroWord_ = 0;
  FollowerCapacityRule capacityRule_;
  uint8_t renormaliseRequested_ = 0;
  ContextCache* referenceCache_ = nullptr;  // not owned
  uint8_t bestListStale_ = 1;
  uint64_t bestListIndex_ = 0;
  BestNList bestList_;
  ContextCacheRegistry* registry_;
  uint32_t histogram_[kFrequencyBucketCount] = {};
  // A min-heap of the largest counts read (their number is 2% of the array); its top is the
  // published top threshold.
  std::vector<uint32_t> topCounts_;
  uint32_t smallestCount_ = 0;
};
