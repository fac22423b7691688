// ContextStore: what a context cache (ContextCache.h) keeps of one dictionary's learned data, its
// identity and its file.
//
// Kinds (kContextKindWords ...): 1 word counts (one 16-bit count per word), 2 word pairs, 3
// three-word contexts.
//
// Word counts, by dictionary:
// - the user's store (dictionary id 255) keeps parallel arrays of counts, WordIds and use stamps,
//   sorted by WordId with bit 0x200000 cleared (two ids that differ only in that bit are one
//   word), and inserts new words;
// - a dictionary store (any other id) keeps only counts, the count of entry index i at position
//   i - 1, and never adds a word.
// The arrays come from malloc/realloc and grow one slot at a time as the user learns words.
//
// Pairs and three-word contexts (FollowerList.h), per application context 1 to 6: a group of
// follower lists sorted by first word, found through a six-slot table. A three-word store may
// also carry a read-only key trie loaded from its file, whose keys are the three WordIds as 24
// lower-case hexadecimal digits, with one count per key; learning changes the counts of its keys
// but never adds one, and only application context 1 reads it.
//
// Results of the pair and three-word operations: 1 success; 2 a zero WordId given to a follower
// removal; 3 not found, a word of another dictionary, a disabled dictionary or nothing collected;
// 13 a null output or an application context outside 1 to 6; 15 not loaded, the wrong kind or
// version, or a list to be created while the flags byte is not 3; 16 out of memory (the lists stay
// as they were); 81 a dictionary store without a compressed dictionary; 109 a disabled dictionary
// without force; 110 the follower at an index is not the one named. Every change marks the store
// changed; collect and take operations copy at most 300 records.
#pragma once

#include <cstdint>
#include <vector>

#include "ByteOrderConverter.h"
#include "EngineResult.h"
#include "MappedImage.h"
#include "ScramblingFileAdapter.h"
#include "WordId.h"
#include "ZOMPal.h"
#include "engine/context/CandidateWithText.h"
#include "engine/context/FollowerList.h"
#include "engine/dictionary/UserWordServices.h"
#include "engine/dictionary/WordIdRange.h"
#include "input/EngineObject.h"
#include "trie/SuccinctTrie.h"

struct BestNList;
class DictionaryBase;
struct FollowerCopy;
class ImageCursor;
class ImageWriter;
class TextFileWriter;

inline constexpr uint32_t kApplicationContextCount = 6;
inline constexpr uint8_t kUserStoreId = 255;
// A WordId bit that does not tell user words apart.
inline constexpr WordId kUserWordVariantBit = 0x200000;
inline constexpr uint32_t kContextPathCapacity = kZOMPalPathCapacity;

inline constexpr EngineResult kResultZeroWordId = 2;
inline constexpr EngineResult kResultFollowerMismatch = 110;

// The candidate pages a best-word export or a pair prediction leaves out.
using CandidatePages = std::vector<std::vector<CandidateWithText>>;

// WordId ranges per dictionary slot: list s - 1 holds the inclusive ranges of slot s.
using WordIdRangeTable = std::vector<std::vector<WordIdRange>>;
// A range filter: the first table, or without it the alternative one.
struct WordIdRangeFilter {
  const WordIdRangeTable* ranges = nullptr;
  const WordIdRangeTable* alternative = nullptr;
};
bool isWordIdInRanges(WordId id, const WordIdRangeTable* ranges,
                      const WordIdRangeTable* alternative);
bool containsValue(const std::vector<uint32_t>* list, uint32_t value);
// Binary search over an ascending array; false for a null array or length 0.
bool containsSortedWordId(WordId id, const uint32_t* array, uint64_t length);

// The three-word key of (a, b, c): 24 lower-case hexadecimal digits, NUL-terminated.
void tripleKeyText(WordId a, WordId b, WordId c, char key[25]);

// Whether an application context (1 to 6) has tables in a pair or three-word store, and which.
struct AppContextSlot {
  uint8_t present;
  int64_t groupIndex;
};

class ContextStoreBase : public EngineObject {
 public:
  ContextStoreBase() = default;
  virtual ~ContextStoreBase() = default;
  ContextStoreBase(const ContextStoreBase&) = delete;
  ContextStoreBase& operator=(const ContextStoreBase&) = delete;
};

class ContextStore : public ContextStoreBase {
 public:
  ~ContextStore() override;

  void setDictionary(DictionaryBase* dictionary) { dictionary_ = dictionary; }
  DictionaryBase* dictionary() const { return dictionary_; }
  // 13 for a null or empty path or one of 4096 bytes or more.
  EngineResult setFilePath(const char* path);
  const char* filePath() const { return filePath_; }
  uint8_t dictionaryId() const { return dictionaryId_; }
  bool ownsWordId(WordId id) const { return wordIdSlotByte(id) == dictionaryId_; }
  bool isUserStore() const { return dictionaryId_ == kUserStoreId; }
  bool isLoaded() const { return loaded_ != 0; }
  bool isChanged() const { return changed_ != 0; }
  uint16_t kind() const { return kind_; }
  // Context 1 always counts as present; contexts outside 1 to 6 never.
  bool hasAppContext(uint32_t context) const;
  // Kind 1: the number of words; kinds 2 and 3: the number of groups.
  uint32_t entryCount() const;
  uint32_t version() const { return version_; }
  uint8_t flags() const { return flags_; }

  // --- Pair model (kind 2) ---
  EngineResult learnPair(WordId first, WordId next, uint32_t context, uint32_t amount,
                         uint8_t force);
  EngineResult learnPairOnce(WordId first, WordId next, uint32_t context, uint8_t force);
  // Creates a missing list and follower.
  EngineResult addPairCount(WordId first, WordId next, uint32_t context, uint32_t amount,
                            uint8_t force);
  // A new pair with the value as its count (a negative value as 0), learned whatever the
  // dictionaries' states; 109 when the pair is already there.
  EngineResult insertPair(WordId first, WordId next, uint32_t context, int32_t value);
  EngineResult weakenPair(WordId first, WordId next, uint32_t context, uint32_t amount);
  EngineResult weakenPairOnce(WordId first, WordId next, uint32_t context);
  // Lowers the count; at 0 the follower goes.
  EngineResult lowerPairCount(WordId first, WordId next, uint32_t context, uint32_t amount);
  EngineResult getPairCount(WordId first, WordId next, uint32_t context, uint16_t* count);
  EngineResult getPairFollowerCount(WordId first, uint32_t context, uint32_t* count);
  // Whether getPairCount may find a pair that begins with `first` in the context: false when the
  // store holds no follower of it there (or would refuse it), so that a caller asking after many
  // words asks nothing after this one.
  bool mayHoldPairsAfter(WordId first, uint32_t context);
  // nextWordsOnly: without the followers held for completions only (kCompletionOnlyAge) of a
  // dictionary's store.
  EngineResult collectPairPredictions(WordId first, uint32_t context, BestNList* list,
                                      const CandidatePages* exclusions, uint8_t skipUserWords,
                                      uint8_t nextWordsOnly = 0);
  EngineResult collectPairCandidates(WordId first, uint32_t context,
                                     const WordIdRangeFilter& filter, const uint32_t* userIds,
                                     uint64_t userIdCount, const std::vector<uint32_t>* autoTextIds,
                                     BestNList* list);
  EngineResult collectPairFollowers(WordId first, uint32_t context, FollowerRecord* records,
                                    uint16_t* count);
  EngineResult collectPairFollowersAllContexts(WordId first, FollowerRecord* records,
                                               uint16_t* count);
  EngineResult takePairFollowers(WordId first, uint32_t context, FollowerRecord* records,
                                 uint16_t* count);
  EngineResult takePairFollowersAllContexts(WordId first, FollowerRecord* records, uint16_t* count);
  EngineResult replacePairFollowers(WordId first, uint32_t context, const FollowerRecord* records,
                                    uint16_t n, uint8_t force);
  EngineResult removeWordFromPairs(WordId word);
  EngineResult purgePairsOfDictionary(uint8_t id);
  EngineResult removePairFollower(WordId next, FollowerList<PairFollower>* list, uint16_t index);
  EngineResult createPairList(WordId first, uint32_t context, uint8_t force);
  // Null when the first word has no list in the context.
  FollowerList<PairFollower>* findPairList(WordId first, uint32_t context);

  // --- Three-word model (kind 3) ---
  EngineResult learnTriple(WordId first, WordId second, WordId third, uint32_t context,
                           uint32_t amount, uint8_t force);
  EngineResult learnTripleOnce(WordId first, WordId second, WordId third, uint32_t context,
                               uint8_t force);
  EngineResult addTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                              uint32_t amount, uint8_t force);
  // As insertPair for a three-word sequence.
  EngineResult insertTriple(WordId first, WordId second, WordId third, uint32_t context,
                            int32_t value);
  EngineResult weakenTriple(WordId first, WordId second, WordId third, uint32_t context,
                            uint32_t amount);
  EngineResult weakenTripleOnce(WordId first, WordId second, WordId third, uint32_t context);
  EngineResult lowerTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                                uint32_t amount);
  EngineResult getTripleCount(WordId first, WordId second, WordId third, uint32_t context,
                              uint16_t* count);
  // 1 when the store may hold a three-word context of the two words (a follower list or a key
  // of theirs, the checks of getTripleCount aside), 3 when it holds none: a search that asks for
  // many third words after the same two asks this once first.
  EngineResult findTriplesAfter(WordId first, WordId second, uint32_t context);
  EngineResult collectTriplePredictionsInRanges(WordId first, WordId second, uint32_t context,
                                                const WordIdRangeFilter& filter, BestNList* list);
  EngineResult collectTriplePredictions(WordId first, WordId second, uint32_t context,
                                        BestNList* list);
  EngineResult collectTripleFollowers(WordId first, uint32_t context, FollowerRecord* records,
                                      uint16_t* count, uint8_t withKeyTrie);
  EngineResult collectTripleFollowersAllContexts(WordId first, FollowerRecord* records,
                                                 uint16_t* count);
  EngineResult takeTripleFollowers(WordId first, uint32_t context, FollowerRecord* records,
                                   uint16_t* count);
  EngineResult takeTripleFollowersAllContexts(WordId first, FollowerRecord* records,
                                              uint16_t* count);
  EngineResult replaceTripleFollowers(WordId first, uint32_t context, const FollowerRecord* records,
                                      uint16_t n, uint8_t force);
  EngineResult removeWordFromTriples(WordId word);
  EngineResult purgeTriplesOfDictionary(uint8_t id);
  EngineResult removeTripleFollower(WordId second, WordId third, FollowerList<TripleFollower>* list,
                                    uint16_t index);
  EngineResult createTripleList(WordId first, uint32_t context, uint8_t force);
  FollowerList<TripleFollower>* findTripleList(WordId first, uint32_t context);
  EngineResult addTripleKeyCount(WordId first, WordId second, WordId third, uint32_t amount);
  EngineResult lowerTripleKeyCount(WordId first, WordId second, WordId third, uint32_t amount);
  bool hasKeyTrie() const { return keyTrieLoaded_ != 0; }
  // The key trie a data tool gives a dictionary's three-word store, with one count per key id;
  // 13 when the counts do not match the keys, 23 for a trie without keys.
  EngineResult adoptKeyTrie(SuccinctTrie* trie, std::vector<uint16_t> counts);

  // --- Sections of the ".vqc" file (ContextNgramFile.cpp) ---
  EngineResult savePairs(ImageWriter& out, uint8_t fullWordIds, uint8_t explicitCapacities);
  EngineResult saveTriples(ImageWriter& out, uint8_t fullWordIds, uint8_t explicitCapacities);
  // Reads the groups at the cursor; groupCount is the number of groups (versions 3 and up) or of
  // the single group's lists (older pair files).
  EngineResult loadPairs(ImageCursor& in, uint8_t fullWordIds, uint8_t explicitCapacities,
                         uint32_t groupCount);
  EngineResult loadTriples(ImageCursor& in, uint8_t fullWordIds, uint8_t explicitCapacities,
                           uint32_t groupCount);
  // The key trie section at the file's position (the cursor's offset), which moves behind it.
  EngineResult loadTripleKeyTrie(ZOMPalFile* file, ImageCursor& in);
  // Maps the file that the image was read from, so that its follower lists or counts can stay
  // there: only when the mapping starts with the image's size bytes, scrambled with the scheme
  // (else nothing is mapped).
  void mapStoredFile(const char* path, int32_t scheme, const uint8_t* image, uint32_t size);
  // The key trie section behind the flag that saveTriples writes.
  EngineResult saveTripleKeyTrie(ImageWriter& out);

  // The rows of the store's dump (ContextStoreDump.h): 1, or the writer's first failure.
  EngineResult writeDumpRows(TextFileWriter* writer) const;

 protected:
  ContextStore(uint8_t dictionaryId, uint8_t flags, uint16_t kind);

  // Frees the three word arrays and forgets stored counts; 0 words.
  void releaseWordArrays();
  // The count at a position, read from the mapped file while the counts are stored there.
  uint16_t countAt(uint32_t position) const {
    return counts_ != nullptr ? counts_[position] : storedCount(position);
  }
  // Gives stored counts an array of their own, before the first change; false without memory.
  bool ownCounts();
  uint16_t storedCount(uint32_t position) const;
  uint64_t storedCountOffset(uint32_t position) const;
  // Bytes of the mapped file from the offset, descrambled into out.
  void readStored(uint64_t offset, uint32_t bytes, uint8_t* out) const;
  // Makes room for one more word in every array in use (exactly one slot each); false, with
  // the arrays as they were, when memory runs out.
  bool growWordArrays();
  WordId storedWordId(uint32_t position) const;
  // Frees every follower array, the groups, the slots and the key trie.
  void releaseFollowers();
  template <typename F>
  EngineResult writeFollowerRows(const std::vector<ContextGroup<F>>& groups,
                                 TextFileWriter* writer) const;

  template <typename F>
  std::vector<ContextGroup<F>>& groupsOf();
  template <typename F>
  FollowerList<F>* listOf(WordId first, uint32_t context);
  template <typename F>
  EngineResult createList(WordId first, uint32_t context, uint8_t force);
  template <typename F>
  EngineResult addCount(WordId first, WordId w1, WordId w2, uint32_t context, uint32_t amount,
                        uint8_t force);
  template <typename F>
  EngineResult lowerCount(WordId first, WordId w1, WordId w2, uint32_t context, uint32_t amount);
  // Copies the followers of the first word (context 0: of every context), emptying the lists
  // with take; at most 300 records.
  template <typename F>
  void copyFollowers(WordId first, uint32_t context, bool take, FollowerRecord* records,
                     uint16_t* count);
  // copyFollowers after the checks every take and collect operation starts with.
  template <typename F>
  EngineResult copyCheckedFollowers(WordId first, uint32_t context, bool kindAccepted,
                                    const FollowerCopy& copy, FollowerRecord* records,
                                    uint16_t* count);
  template <typename F>
  EngineResult removeWordFrom(WordId word);
  template <typename F>
  EngineResult purgeDictionaryOf(uint8_t id);
  template <typename F>
  EngineResult saveGroups(ImageWriter& out, uint8_t fullWordIds, uint8_t explicitCapacities);
  template <typename F>
  EngineResult loadGroups(ImageCursor& in, uint8_t fullWordIds, uint8_t explicitCapacities,
                          uint32_t groupCount);
  // Reads a list into the group, its first word into loadedFirst: stored when the mapped file
  // holds it as it is read.
  template <typename F>
  EngineResult loadList(ImageCursor& in, uint8_t fullWordIds, uint8_t explicitCapacities,
                        ContextGroup<F>* group, WordId* loadedFirst);
  // The followers of a stored list read into scratch (room for kMaxFollowers); null when the
  // stored bytes no longer read as followers.
  template <typename F>
  const F* viewFollowers(const StoredFollowerList& list, F* scratch) const;
  // Moves the stored list s into the group's lists, with its followers in an array of its own or,
  // without them, emptied; its index there in index. 16 without memory, 11 when the stored bytes
  // no longer read as followers (the list then stays stored).
  template <typename F>
  EngineResult unpackStored(ContextGroup<F>& group, size_t s, bool withFollowers, size_t* index);
  // unpackStored for every stored list of which a follower passes the test.
  template <typename F, typename Test>
  EngineResult unpackStoredIf(ContextGroup<F>& group, Test test);
  // The index in the group's lists of the first word's list, a stored one unpacked first; -1
  // when there is none or it cannot be unpacked.
  template <typename F>
  int findList(ContextGroup<F>& group, WordId first);
  // Calls visit(list) for every list of the group, ascending by first word, a stored one as a
  // list whose followers lie in scratch; the first result of visit that is not 1, or 11 when a
  // stored list no longer reads as followers.
  template <typename F, typename Visit>
  EngineResult forEachList(const ContextGroup<F>& group, Visit visit) const;
  // The capacity a new follower list of the first word gets.
  uint16_t newListCapacity(WordId first);
  bool tripleKeyId(WordId a, WordId b, WordId c, uint64_t* id) const;
  // The key trie's counts: read from the mapped file while they are stored there.
  uint64_t tripleKeyCountNumber() const {
    return storedKeyCounts_ != 0 ? storedKeyCountNumber_ : tripleKeyCounts_.size();
  }
  uint16_t tripleKeyCount(uint64_t id) const;
  // Gives stored key counts a vector of their own, before the first change; false without
  // memory.
  bool ownTripleKeyCounts();
  // Calls visit(second, third, count) for every key of the trie that starts with the prefix, in
  // the order of the predictive search, until it answers false; false without a key trie.
  // Defined in TripleKeySearch.h.
  template <typename Visit>
  bool forEachTripleKey(const char* prefix, size_t prefixLength, Visit visit) const;

  char filePath_[kContextPathCapacity] = {};
  uint8_t loaded_ = 0;
  uint8_t changed_ = 0;
  std::vector<ContextGroup<PairFollower>> pairGroups_;
  std::vector<ContextGroup<TripleFollower>> tripleGroups_;
  // The file that the stored lists or counts lie in, and its scheme.
  MappedImage storedFile_;
  int32_t storedScheme_ = 0;
  // A dictionary store's counts as loaded, until the first change: the file offset of record 0
  // (0 when the counts are in counts_), and how many of the records are special ones, whose
  // count follows an extra byte. The window holds the counts last descrambled.
  static constexpr uint32_t kCountWindow = 128;
  uint32_t storedCounts_ = 0;
  uint32_t storedSpecialRecords_ = 0;
  mutable uint32_t countWindowFirst_ = 0;
  mutable uint32_t countWindowSize_ = 0;
  mutable uint16_t countWindow_[kCountWindow] = {};
  AppContextSlot appContexts_[kApplicationContextCount] = {};
  uint8_t keyTrieLoaded_ = 0;
  uint8_t threeWordModel_ = 0;
  SuccinctTrie tripleKeys_;
  uint32_t wordCount_ = 0;
  uint32_t countCapacity_ = 0;
  uint32_t idCapacity_ = 0;
  uint32_t stampCapacity_ = 0;
  uint16_t* stamps_ = nullptr;  // user store only
  uint16_t* counts_ = nullptr;
  WordId* wordIds_ = nullptr;  // user store only
  std::vector<uint16_t> tripleKeyCounts_;
  // The key counts as loaded, until the first change: the file offset of the first (0 when they
  // are in tripleKeyCounts_) and their number.
  uint32_t storedKeyCounts_ = 0;
  uint64_t storedKeyCountNumber_ = 0;
  uint16_t kind_ = 0;
  ScramblingFileAdapter fileAdapter_;
  ByteOrderConverter byteOrder_;
  DictionaryBase* dictionary_ = nullptr;  // not owned
  uint8_t dictionaryId_ = 0;
  uint32_t headerWord_ = 0;
  uint32_t version_ = 0;
  uint8_t flags_ = 0;
  uint8_t userFlag_ = 0;
  uint16_t userWord_ = 0;
};
