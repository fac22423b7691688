// DictionaryManager: ties the engine's dictionaries to the context caches that learn how often
// their words and word sequences are used, keeps the dictionary state table, and runs a keystroke's
// completion queries across every dictionary it lists.
//
// Caches are owned and grouped by kind (1 word, 2 pair, 3 triple caches), each kind's list in
// registration order; a link list says which cache serves a dictionary id and kind (the first
// registration of an (id, kind) stays). Dictionaries are not owned; at most one per id is listed.
//
// Every walk over the caches keeps its position in a local index and re-reads the list's size at
// each step, so that a cache that calls back into the manager (a word cache asking for a word's
// length, a user-word removal reaching every cache) cannot derail it.
//
// Results are EngineResult values: 1 done; 0 an operation that could not be carried out (an
// unreadable dictionary id, no cache of the needed kind); 3 not found; 13 bad argument; 15 a kind
// the operation does not take; 16 out of memory; 18 a missing input object or CJK bridge; the
// caches' and dictionaries' own codes are passed on unchanged.
//
// Used on the engine's command thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "BestNList.h"
#include "CorrectionDictionary.h"
#include "EngineResult.h"
#include "NarrowString.h"
#include "RankedList.h"
#include "WideString.h"
#include "WordId.h"
#include "engine/context/ContextCache.h"
#include "engine/context/ContextCacheOwner.h"
#include "engine/context/NgramCommitTarget.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/DictionaryStateTable.h"
#include "engine/dictionary/UserWordServices.h"
#include "engine/dictionary/WordIdRange.h"
#include "engine/keyboard/TraceKeyRecord.h"
#include "input/EngineObject.h"

class CompressedDictionary;
class EditDistanceMatrix;
class KeyedToken;
class UserDictionary;
struct PhraseKeyRecord;

inline constexpr uint16_t kDefaultCacheCapacity = 150;
inline constexpr EngineResult kResultIncompleteCopy = 0;
// Per-dictionary lists: the list of dictionary id d at index d - 1.
inline constexpr size_t kDictionaryListCount = 255;
inline constexpr uint32_t kLastApplicationContext = 5;

// A user word with the count the word caches learned for it (0 when none knows it) and its text
// as the user dictionary stores it (not owned).
struct UserWordUsage {
  WordId id;
  uint32_t count;
  const char16_t* text;
};

// The engine interface's list of user words by usage.
struct UserWordCountList {
  std::vector<UserWordUsage> entries;
};

// WordIds the completion queries hand out; the pointer designates the manager's result buffer and
// stays valid until the next query that fills a record.
struct ResultIdRecord {
  const int32_t* ids = nullptr;
  uint64_t count = 0;
};

// Code-unit order of two texts.
struct WideStringLess {
  bool operator()(const WideString& a, const WideString& b) const;
};

// The index of a CJK language's candidate list: 0 Simplified, 1 Taiwan, 2 Hong Kong Chinese,
// 3 Japanese; -1 for any other id.
int cjkLanguageIndex(uint8_t id);
inline constexpr size_t kCjkLanguageCount = 4;

using RangeLists = std::vector<WordIdRange>[kDictionaryListCount];
using PhraseKeyLists = std::vector<PhraseKeyRecord>[kDictionaryListCount];

// Decides which followers a filtered follower query keeps; the caller's text restrictions live
// behind it.
class FollowerFilter {
 public:
  virtual ~FollowerFilter() = default;
  virtual bool accepts(WordId word) const = 0;
};

class DictionaryManager : public EngineObject, public ContextCacheOwner, public WordCacheRemover {
 public:
  // Capacity 150; null when memory runs out.
  static DictionaryManager* create(void* ownerContext);
  DictionaryManager(void* ownerContext, uint16_t capacity);
  ~DictionaryManager() override;
  DictionaryManager(const DictionaryManager&) = delete;
  DictionaryManager& operator=(const DictionaryManager&) = delete;

  // --- Registration (DictionaryManager.cpp) ---
  // 1; 0 when the id cannot be read. Null and a dictionary of a listed id do nothing.
  EngineResult addDictionary(DictionaryBase* dictionary);
  // Erases the first listed dictionary of the same id: 1; 13 null; 0 id unreadable.
  EngineResult removeDictionary(DictionaryBase* dictionary);
  // Appends (id, kind, cache) unless the pair is linked; attaches word caches to the pair and
  // triple caches of their id. 1.
  EngineResult registerCacheLink(uint8_t id, uint16_t kind, ContextCache* cache);

  // --- Context files (DictionaryManagerFiles.cpp) ---
  // Loads a context file as a cache of the dictionary, with recovery of a damaged file (one whose
  // bytes do not read as a context image: changed, cut short, a header of no known kind or
  // version): it is moved aside to <path>.damaged and reported with its name. A damaged user file
  // ("User_0.vqc" to "User_2.vqc", any letter case) then leaves its cache to start empty, with 1;
  // a damaged or missing dictionary file is replaced by a copy of its default from the
  // restore-source "Context" folder and loaded again, or else its cache starts empty and 11 (or the
  // copy's failure) is returned.
  EngineResult openContextFile(const char* path, DictionaryBase* dictionary,
                               const uint8_t** firstHeader, uint16_t* secondHeader,
                               const uint8_t** thirdHeader, uint8_t* status);
  EngineResult loadContextCache(const char* path, DictionaryBase* dictionary,
                                const uint8_t** firstHeader, uint16_t* secondHeader,
                                const uint8_t** thirdHeader, uint8_t* status, uint8_t allowWarnings,
                                int32_t scheme);
  EngineResult openContextFileFrom(const char* sourcePath, const char* savePath,
                                   DictionaryBase* dictionary);
  EngineResult addUserContextCache(uint16_t kind, const char* path, DictionaryBase* dictionary);
  // Kinds 1 to count; registers none of them in the link list.
  EngineResult addUserContextCaches(uint16_t count, const char* const* paths,
                                    DictionaryBase* dictionary);
  // Deletes the cache of exactly that path with its link record, detaching a word cache from the
  // caches it was attached to; removes its dictionary from the list. 1 also when none matches.
  EngineResult closeContextFile(const char* path);
  // Every cache is asked even after one fails; the first failure is returned and the learn counts
  // are zeroed only when all succeeded.
  EngineResult saveCaches();
  EngineResult forceSaveCaches();
  EngineResult saveCachesAs(const char* const* paths, uint64_t pathCount);
  void releaseCaches();
  void clearDictionaries();
  // One dump file per cache linked to the id, in link order, each named after name and the kind
  // the cache is linked as (ContextStoreDump.h): 1, also when none is linked; else the first
  // failure, 110 for a name that could lead out of the folder. Files written before stay.
  EngineResult dumpContextStores(const char* folder, const char* name, uint8_t id) const;

  // --- Lookups ---
  DictionaryBase* findDictionary(uint8_t id);
  UserDictionary* userDictionary();
  ContextCache* findWordCache(uint8_t id);
  // Only a loaded pair cache.
  ContextCache* findPairCache(uint8_t id);
  ContextCache* findCacheByPath(const char* path);
  // The length in UTF-16 units of the word as its dictionary stores it; 0 when unknown.
  int32_t wordLength(WordId id);
  DictionaryStateTable* stateTable() { return &stateTable_; }
  // The number of registered caches of a kind.
  size_t cacheCount(uint16_t kind) const;

  // --- States, capacities, settings ---
  // Each listed dictionary's active flag is the state table's verdict. 1.
  EngineResult applyDictionaryStates();
  EngineResult setCacheCapacity(uint16_t capacity);
  uint16_t cacheCapacity() const { return cacheCapacity_; }
  EngineResult setRetentionPercent(uint32_t percent);
  EngineResult setRestoreSourceFolder(const char* folder);
  // Also the language whose words the user's caches offer (UserDictionary::setOfferedLanguage).
  void setCurrentLanguageId(uint8_t id);
  uint8_t currentLanguageId() const { return currentLanguageId_; }
  void setSaveOption(uint32_t option) { saveOption_ = option; }
  void* ownerContext() const { return ownerContext_; }

  // --- Usage lists, replacement texts, pending key substitution ---
  // The limit user words of the lowest counts, ascending (a word goes before equal counts).
  EngineResult collectLeastUsedUserWords(std::vector<UserWordUsage>* out, uint32_t limit);
  // The first limit user words in id order.
  EngineResult collectUserWordUsage(std::vector<UserWordUsage>* out, uint32_t limit);
  EngineResult setReplacementText(const WideString& key, const WideString& text);
  EngineResult findReplacementText(const WideString& key, WideString* out) const;
  void setPendingWordLists(const std::vector<WordId>& typed, const std::vector<WordId>& intended);
  void getPendingWordLists(std::vector<WordId>* typed, std::vector<WordId>* intended) const;
  void clearPendingWordLists();
  // The user dictionary has changes not yet written.
  bool userDictionaryChanged();
  // Learning steps since the last save: word caches, and pairs and triples.
  uint64_t wordCacheUpdateCount() const { return wordLearnCount_; }
  uint64_t contextUpdateCount() const { return sequenceLearnCount_; }

  // --- Word caches (DictionaryManagerBroadcasts.cpp) ---
  EngineResult learnWord(WordId id, uint32_t amount, uint8_t force);
  EngineResult learnWordDefault(WordId id, uint8_t force) { return learnWord(id, 1, force); }
  EngineResult setWordCount(WordId id, uint32_t count);
  EngineResult getWordCount(WordId id, uint32_t* count);
  EngineResult getWordCountByText(const char16_t* text, uint32_t* count);
  EngineResult takeWordCount(WordId id, uint32_t* count);
  EngineResult decreaseWordCount(WordId id, uint32_t amount, uint8_t* removed);
  EngineResult decreaseWordCountByOne(WordId id, uint8_t* removed) {
    return decreaseWordCount(id, 1, removed);
  }
  // 1 when a word cache of that dictionary holds the word.
  uint8_t cacheHoldsWord(WordId id, uint8_t dictionaryId);
  EngineResult exportBestWords(BestNList* out, const CandidatePages* exclusions);
  EngineResult exportBestWordsForLanguage(BestNList* out, uint8_t languageId, uint8_t includeUser,
                                          const CandidatePages* exclusions, uint8_t filter);
  EngineResult exportBestWordsOfDictionary(BestNList* out, uint8_t dictionaryId);
  EngineResult rankMatchingWords(const char16_t* text, uint8_t exactWord, uint8_t secondFlag,
                                 BestNList* out);
  EngineResult rankMatchingWordsForLanguage(const char16_t* text, uint8_t exactWord,
                                            uint8_t secondFlag, BestNList* out, uint8_t languageId,
                                            uint8_t includeUser);
  EngineResult rankWordIdLists(const RangeLists* lists, const ResultIdRecord& user, BestNList* out);
  EngineResult rankWordIdListsForLanguage(const RangeLists* lists, const ResultIdRecord& user,
                                          BestNList* out, uint8_t languageId, uint8_t includeUser,
                                          uint8_t userWordsOnly);
  bool isInRecentWords(WordId key, uint8_t dictionaryId);
  EngineResult selectAppContextTables(uint32_t context);
  EngineResult registryLimit(uint8_t dictionaryId, uint32_t* out);
  EngineResult forgetCachedUserWords();

  // --- Pairs and triples ---
  EngineResult findPairCount(WordId first, WordId next, uint32_t context, uint16_t kind,
                             uint16_t* out);
  // Whether a pair cache may hold a pair that begins with `first` in the context: when false,
  // findPairCount finds none whatever the word after (ContextStore::mayHoldPairsAfter).
  bool mayHoldPairsAfter(WordId first, uint32_t context);
  EngineResult findTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                               uint16_t kind, uint16_t* out);
  // 1 when a cache of the kind may hold a three-word context of the two words, 3 when none does
  // (ContextStore::findTriplesAfter).
  EngineResult findTriplesAfter(WordId first, WordId second, uint32_t context, uint16_t kind);
  // With the all-contexts flag 1, the sum over contexts 1 to 5, saturating at 65535.
  EngineResult getPairCount(WordId first, WordId next, uint32_t context, uint16_t kind,
                            uint8_t allContexts, uint16_t* out);
  EngineResult getTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                              uint16_t kind, uint8_t allContexts, uint16_t* out);
  // A positive change adds (creating a missing pair), a negative one lowers.
  EngineResult updatePairCount(WordId first, WordId next, uint32_t context, uint16_t kind,
                               int32_t change, uint8_t force);
  EngineResult updateTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                                 uint16_t kind, int32_t change, uint8_t force);
  // 109 when the entry exists.
  EngineResult insertPair(WordId first, WordId next, uint32_t context, uint16_t kind,
                          int32_t value);
  EngineResult insertTriple(WordId first, WordId second, WordId third, uint32_t context,
                            uint16_t kind, int32_t value);
  EngineResult collectFollowingWords(WordId word, uint32_t context, FollowerRecord* out,
                                     uint16_t* count, uint16_t kind, uint8_t option);
  EngineResult collectFollowingEntries(WordId word, uint32_t context, FollowerRecord* out,
                                       uint16_t* count, uint16_t kind);
  EngineResult collectAllFollowingEntries(WordId word, FollowerRecord* out, uint16_t* count,
                                          uint16_t kind);
  // The words recorded after the pair (first, second) in the three-word caches (kind 3) that
  // know the category, added to the caller's list: 1 when the list is not empty, 3 when nothing
  // was found, 15 for another kind.
  EngineResult collectFollowers(WordId first, WordId second, uint32_t category, uint16_t kind,
                                BestNList* followers);
  // The same, keeping only the followers the filter accepts.
  EngineResult collectFilteredFollowers(WordId first, WordId second, uint32_t category,
                                        uint16_t kind, const FollowerFilter& filter,
                                        BestNList* followers);
  EngineResult replaceFollowingWords(WordId word, uint32_t context, const FollowerRecord* list,
                                     uint16_t kind, uint16_t length, uint8_t force);
  // nextWordsOnly: without the pairs the dictionaries' caches hold for completions only.
  EngineResult collectContextPredictionsForContext(WordId word, uint32_t context, uint16_t kind,
                                                   BestNList* out, uint8_t clear,
                                                   const CandidatePages* exclusions,
                                                   uint8_t skipUserWords,
                                                   uint8_t nextWordsOnly = 0);
  EngineResult collectContextPredictions(WordId word, uint32_t context, uint16_t kind,
                                         BestNList* out, uint8_t allContexts,
                                         const CandidatePages* exclusions, uint8_t skipUserWords);
  EngineResult collectContextCandidates(WordId word, uint32_t context, uint16_t kind,
                                        const WordIdRangeFilter& filter, const uint32_t* userIds,
                                        uint64_t userIdCount,
                                        const std::vector<uint32_t>* autoTextIds, BestNList* out);
  EngineResult collectTriplePredictions(WordId first, WordId second, uint32_t context,
                                        uint16_t kind, BestNList* out);
  EngineResult collectTripleCandidates(WordId first, WordId second, uint32_t context, uint16_t kind,
                                       const WordIdRangeFilter& filter, BestNList* out);
  EngineResult countFollowersInContext(WordId word, uint32_t context, uint16_t kind, uint32_t* out);
  EngineResult countFollowers(WordId word, uint32_t context, uint16_t kind, uint8_t allContexts,
                              uint32_t* out);

  // --- Every cache ---
  EngineResult removeWordFromCaches(WordId id) override;
  EngineResult removeDictionaryWords(uint8_t dictionaryId);
  EngineResult removeUserWords();
  EngineResult removeAutoTextWords();

  // --- Completions across dictionaries (DictionaryManagerCompletions.cpp) ---
  EngineResult findMatchingWords(const char16_t* text, uint8_t exactWord, uint8_t secondFlag,
                                 std::vector<WordIdRange>* ranges, std::vector<uint32_t>* user,
                                 uint8_t* status);
  EngineResult collectWordsForText(const char16_t* text, uint8_t exactWord, uint8_t secondFlag,
                                   RangeLists* lists, std::vector<uint32_t>* user, uint8_t append,
                                   uint8_t* status);
  EngineResult collectWordsForCharacters(const char16_t* text, const char16_t* characters,
                                         uint8_t exactWord, uint8_t secondFlag, RangeLists* lists,
                                         ResultIdRecord* out, uint8_t* status);
  // The completions of a text by the keys of a reading (0-terminated): the words of the text
  // followed by one of the keys, as collectWordsForCharacters finds them. The status byte
  // reports the exact completions of the language's search.
  EngineResult collectReadingCompletions(const char16_t* text, const int16_t* keys,
                                         RangeLists* lists, ResultIdRecord* out, uint8_t* status);
  EngineResult collectCompletionsForLanguage(const char16_t* text, uint64_t length,
                                             uint8_t emptyText, uint8_t exactWord,
                                             uint8_t secondFlag, RangeLists* lists,
                                             ResultIdRecord* out, uint8_t languageId,
                                             uint8_t* exactMatch, uint8_t* relatedLanguage);
  EngineResult collectCompletions(const char16_t* text, uint64_t length, int32_t mode,
                                  EditDistanceMatrix* matrix, uint8_t emptyText, uint8_t languageId,
                                  PhraseKeyLists* lists, PhraseKeyLists* secondLists,
                                  ResultIdRecord* out, RankedList* whole, RankedList* completions,
                                  uint8_t* extra, uint8_t includeUser, uint8_t readings);
  EngineResult collectKeySequenceWords(KeyedToken* token, uint8_t completionsAllowed,
                                       uint8_t emptyText, const std::vector<std::u16string>& stems,
                                       RangeLists* lists, ResultIdRecord* out, uint8_t readings);
  // The sentence readings of a typed key sequence in one language: its Chinese dictionary
  // refills that language's list of matchLists (one per cjkLanguageIndex) with the phrase keys of
  // the wanted length that the keys may have meant; the language's other dictionaries add the
  // WordIds of their words for the keys to words. 1 found, 3 none, 18 the language has no index,
  // 81 a dictionary without its bridge; a search failure unchanged.
  EngineResult collectKeySequenceWords(KeyedToken* token, uint8_t completionsAllowed,
                                       std::vector<TraceKeyRecord>* matchLists,
                                       std::vector<uint32_t>* words, uint8_t languageId,
                                       uint64_t length, uint8_t firstFlag, uint8_t exactFlag);
  // candidates: one list per CJK language (cjkLanguageIndex).
  EngineResult collectChineseCompletions(KeyedToken* token, uint8_t searchFlag,
                                         std::vector<PhraseKeyRecord>* candidates,
                                         ResultIdRecord* out, uint8_t languageId, void* extra,
                                         uint8_t firstFlag, uint8_t secondFlag);
  EngineResult storeResultIdVector(std::vector<uint32_t>* ids, ResultIdRecord* out);
  EngineResult storeResultIdList(std::vector<uint32_t>* ids, ResultIdRecord* out);
  EngineResult copyResultIds(const std::vector<uint32_t>& ids, ResultIdRecord* out);
  uint64_t resultBufferCapacity() const { return resultCapacity_; }

  // --- ContextCacheOwner ---
  bool isDictionaryEnabled(uint8_t id) const override { return stateTable_.isEnabled(id); }
  int32_t wordOrderKey(WordId id) override { return wordLength(id); }

  // Where a learning tree commits its counts: the word, pair and triple broadcasts above.
  NgramCommitTarget* commitTarget() { return &commitTarget_; }

 private:
  // The usage counts the dictionaries' corrected searches rank by: a word no cache counts, or a
  // manager without word caches, has count 0, never a failure that would end the search.
  class UsageCounts final : public WordCountSource {
   public:
    explicit UsageCounts(DictionaryManager* manager) : manager_(manager) {}
    EngineResult getWordCount(WordId id, uint32_t* count) override;

   private:
    DictionaryManager* manager_;
  };
  class CommitTarget final : public NgramCommitTarget {
   public:
    explicit CommitTarget(DictionaryManager* manager) : manager_(manager) {}
    EngineResult learnWord(WordId word, uint32_t amount, uint32_t option) override;
    EngineResult updatePairCount(WordId first, WordId next, uint32_t context, uint16_t kind,
                                 uint32_t amount, uint8_t force) override;
    EngineResult updateTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                                   uint16_t kind, uint32_t amount, uint8_t force) override;

   private:
    DictionaryManager* manager_;
  };
  struct CacheLink {
    int32_t id;
    int16_t kind;
    ContextCache* cache;  // owned by the cache map
  };
  using CacheList = std::vector<ContextCache*>;

  // An empty list of caches, made by the engine's factory; null when memory runs out.
  static CacheList* newCacheList();

  // The caches of a kind; null when none was registered.
  CacheList* cachesOf(uint16_t kind);
  // Capacity, list, link: how every new cache joins the manager.
  EngineResult registerCache(ContextCache* cache, uint16_t kind, bool link);
  // Takes a cache out of its list, its link and every attachment, and deletes it.
  void deleteCache(ContextCache* cache);
  EngineResult recoverDamagedFile(const char* path, ContextCache* cache, DictionaryBase* dictionary,
                                  const uint8_t** firstHeader, uint16_t* secondHeader,
                                  const uint8_t** thirdHeader, uint8_t* status, EngineResult damage,
                                  int32_t scheme);
  template <typename Save>
  EngineResult saveEach(Save save);
  template <typename Visit>
  EngineResult firstOf(uint16_t kind, Visit visit);
  template <typename Visit>
  EngineResult eachOf(uint16_t kind, Visit visit);
  template <typename Visit>
  EngineResult eachCache(Visit visit, bool passNotFound);
  template <typename Single>
  EngineResult sumOverContexts(uint32_t context, uint8_t allContexts, uint32_t* total,
                               uint32_t ceiling, Single single);
  EngineResult exportBest(BestNList* out, const CandidatePages* exclusions, uint8_t filter,
                          int languageId, uint8_t includeUser, int onlyId);
  EngineResult rankMatching(const char16_t* text, uint8_t exactWord, uint8_t secondFlag,
                            BestNList* out, int languageId, uint8_t includeUser);
  EngineResult storeResultIds(const std::vector<uint32_t>& ids, ResultIdRecord* out);
  bool passesLanguage(uint8_t cacheId, int languageId, uint8_t includeUser) const;

  uint8_t currentLanguageId_ = 0;
  NarrowString restoreSourceFolder_;
  void* ownerContext_;
  WideString scratchText_;
  DictionaryStateTable stateTable_;
  uint16_t cacheCapacity_;
  uint64_t wordLearnCount_ = 0;
  uint64_t sequenceLearnCount_ = 0;
  std::map<uint16_t, std::unique_ptr<CacheList>> cacheMap_;
  std::vector<DictionaryBase*> dictionaries_;
  std::vector<CacheLink> links_;
  ContextCacheRegistry* registry_;
  std::map<WideString, WideString, WideStringLess> replacements_;
  int32_t* resultBuffer_ = nullptr;
  uint64_t resultCapacity_ = 0;
  uint64_t resultCount_ = 0;
  std::vector<WordId> intendedKeys_;
  std::vector<WordId> typedKeys_;
  uint32_t saveOption_ = 0;
  CommitTarget commitTarget_{this};
  UsageCounts usageCounts_{this};
};
