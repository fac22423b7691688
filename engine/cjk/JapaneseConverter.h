// JapaneseConverter: the conversion engine of the two Japanese input types (256 and 512) for the
// language 67 ("jpnjp"); for any other language it stays off.
//
// It owns two data sets that are loaded together, each a row of key tries and a phrase table
// file in the "Dictionaries" folder: the RJ set maps a typed segment (romaji) to the kana words of
// the language dictionary, the KN set a kana reading to the words and phrases it converts to.
// Trie n - 1 of a set holds the keys of its table n, whose cells are entry indexes of the
// language dictionary. The KN table file also carries the usage counts of phrases of 3 to 5
// words, which the converter counts up and writes back (replacing the file safely) when it is
// closed in input type 256; type 512 never writes. The file layout is described at the top of
// tools/cjk/PhraseTableWriter.cpp (layout 4/4).
//
// The kana reading (romaji segments to hiragana and katakana) and the conversion candidates are
// in JapaneseConverterReading.cpp, the phrase lookups in JapaneseConverterLookups.cpp, next-phrase
// prediction in JapaneseConverterPrediction.cpp, the numeral and date-word tables in
// JapaneseNumerals.cpp. The service's input type 1024 is kept as set and converts as 512.
//
// States: created -> set up: off (mode 1 or another language) or loaded (256/512). Switching
// between 256 and 512 while loaded keeps the data. Used under the engine-wide lock only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CjkTypes.h"
#include "ConversionWorkBuffer.h"
#include "JapaneseCostTable.h"
#include "NarrowString.h"
#include "PhraseTableFile.h"
#include "UnsavedUsageCounts.h"
#include "WideString.h"
#include "ZOMPal.h"
#include "engine/dictionary/WordCandidate.h"
#include "engine/keyboard/KeyPrefixTable.h"
#include "engine/keyboard/TraceKeyRecord.h"
#include "trie/SuccinctTrie.h"

class DictionaryBase;
class DictionaryManager;
class DictionarySetManager;
struct InputRecord;
struct SegmentArray;

// One key's phrase entry: u32 entry indexes of the language dictionary.
using JapanesePhraseEntry = PhraseEntry<uint32_t>;
using JapanesePhraseTable = PhraseSection<uint32_t>;

// Which of the two data sets an operation searches: the KN set for 256, the RJ set otherwise.
inline constexpr uint32_t kKanaSet = 256;
inline constexpr uint32_t kRomajiSet = 1;

class JapaneseConverter {
 public:
  JapaneseConverter();
  ~JapaneseConverter() { release(); }
  JapaneseConverter(const JapaneseConverter&) = delete;
  JapaneseConverter& operator=(const JapaneseConverter&) = delete;

  // Life cycle and data (JapaneseConverterSetUp.cpp).
  void release();
  EngineResult setUp(uint32_t mode, const NarrowString& dataFolder, uint8_t languageId);
  EngineResult loadLanguage(uint32_t mode, uint8_t languageId);
  EngineResult attachDictionarySet(DictionarySetManager** manager, uint8_t languageId);
  EngineResult reloadFromFolder(uint32_t mode, const NarrowString& dataFolder);
  // Whether the bound dictionary is the Japanese one, the only one with tables here.
  bool servesBoundDictionary() const;
  void unloadData();
  uint8_t isLoadedFor(uint32_t mode) const { return mode == inputMode_ && loaded_ == 1 ? 1 : 0; }
  void close();
  EngineResult loadData();
  EngineResult loadTries();
  EngineResult loadTables();
  EngineResult unloadTables();
  bool hasTables() const;
  void configureTableSet(uint16_t dataVersion);
  void buildDataPaths();
  // Usage counts of phrases of 3 .. 19 words; only 3 .. countTableCount + 2 have a table, any
  // other word count answers 117.
  EngineResult incrementPhraseCount(uint32_t index, uint8_t words);
  EngineResult phraseCount(uint32_t index, uint32_t* out, uint8_t words);
  EngineResult saveUsageCounts();
  // Where kana counts that could not be saved go when the tables close or the converter goes,
  // and come back from when the same table file loads again (not owned; none: they are lost).
  void setUnsavedCounts(UnsavedUsageCounts* store) { unsaved_ = store; }
  // Hands changed counts that are not in the file yet to the store.
  void keepUnsavedCounts();

  EngineResult dictionaryLanguage(uint8_t* out) const;
  EngineResult setDictionaryManager(DictionaryManager* manager) {
    dictionaryManager_ = manager;
    return kResultSuccess;
  }
  DictionaryBase* dictionary() const { return dictionary_; }
  EngineResult setDictionary(DictionaryBase* dictionary) {
    dictionary_ = dictionary;
    return kResultSuccess;
  }
  EngineResult setPassThrough(uint32_t flag) {
    passThrough_ = flag;
    return kResultSuccess;
  }
  uint8_t languageId() const { return languageId_; }
  std::map<std::u16string, uint32_t>& dateWordMap() { return dateWordTable_; }
  std::map<std::u16string, std::u16string>& readingCache() { return readingCache_; }
  std::map<std::u16string, uint64_t>& numberWordMap() { return numberWordTable_; }

  // Kana reading and conversion candidates (JapaneseConverterReading.cpp).
  // A single n that ends romaji input waits for the next key, which may make it な or にゃ: the
  // reading shown while typing keeps it as typed, while a reading that is converted (converting)
  // takes it as ん, as a user who stops there means.
  EngineResult buildKanaReading(InputRecord* record, uint8_t learn, bool converting);
  EngineResult buildCandidates(InputRecord* record, WordCandidateList* predictions,
                               WordCandidateList* conversions, WordCandidateList* userList,
                               uint8_t* moreFlag, uint8_t workBufferChoice, uint32_t ignored,
                               uint8_t dictionaryId, uint8_t exactOnly, uint8_t* longMatch,
                               uint8_t learn, uint8_t ignoredByte, uint8_t addPrefixWords,
                               uint32_t ignored2, uint8_t clearLists, uint64_t maxPredictions);
  EngineResult lookupReading(const char16_t* reading, uint64_t length, WordCandidateList* exact,
                             WordCandidateList* prefix, uint8_t* moreFlag, uint8_t* longMatch,
                             uint8_t workBufferChoice, uint8_t dictionaryId,
                             const SegmentArray* segments, uint8_t exactOnly, uint32_t set,
                             uint64_t maxPrefixKeys);
  // The words read exactly by the kana reading, the reading's own kana word among them, appended
  // to `words`: 1; 3 none; 15 not loaded.
  EngineResult lookupWords(const char16_t* reading, uint64_t length, WordCandidateList* words);
  bool matchKeys(const char16_t* text, uint64_t length, ConversionWorkBuffer* buffer,
                 uint32_t startTrie, int32_t* outTrie, uint32_t set, uint8_t exactOnly,
                 uint8_t continueToLaterTries, uint8_t resetLists, uint64_t maxPrefixKeys);
  EngineResult emitCandidates(const WorkItemList* items, const ConversionWorkBuffer& buffer,
                              WordCandidateList* out, uint32_t kind, uint8_t* longMatch,
                              uint8_t skipExtra, uint8_t dictionaryId, uint32_t set);
  // Adds the words that begin with a text of one or two units, at most until `out` holds
  // `limit` candidates.
  bool addEntryRange(const char16_t* text, WordCandidateList* out, uint8_t dictionaryId,
                     uint64_t limit = UINT64_MAX);

  // Phrase lookups (JapaneseConverterLookups.cpp).
  uint8_t lookupPhrase(const char16_t* text, uint64_t length, uint8_t* flag, int64_t* keyId,
                       int32_t* trieNumber);
  EngineResult findPhraseId(const char16_t* text, uint32_t* id, uint8_t* flag, int32_t* trieNumber);
  // The phrase entry under the text's own key (the key lookupPhrase finds whole), copied into
  // out: 1, 3 when the text is no whole key or its table is not loaded, 110 without out.
  EngineResult phraseEntryOfText(const char16_t* text, uint64_t length, JapanesePhraseEntry* out);
  EngineResult predictPhrases(const char16_t* text, uint64_t length,
                              std::vector<PhraseKeyRecord>* list, uint32_t trieSelection);
  EngineResult predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                      std::vector<TraceKeyRecord>* list, uint32_t trieSelection);
  EngineResult keyText(int64_t keyId, uint32_t ignored, char16_t* text, uint64_t capacity,
                       uint64_t* length, int32_t trieIndex, uint32_t set);
  EngineResult phraseText(int64_t keyId, uint32_t ignored, char16_t* text, uint64_t* length,
                          int32_t trieIndex);
  // The text of key k of KN trie t. Without fromTrie, k is a one-word key, and when the committed
  // code is not among its words one more committed word is counted; with it the counter becomes
  // the word count of the key's entry.
  EngineResult keyTextForCode(int64_t keyId, uint32_t fromTrie, int32_t trieIndex, char16_t* text,
                              uint64_t capacity, uint64_t* length, uint32_t code,
                              uint64_t* counter);
  // Next-phrase prediction after the committed words (their WordIds in `history`, read under the
  // key ids): one-word continuations into `next`, longer ones into `longer`.
  EngineResult buildPhraseCandidates(const std::vector<uint64_t>* keyIds, const uint32_t* history,
                                     InputRecord* record, WordCandidateList* next,
                                     WordCandidateList* longer, uint32_t code, uint8_t dictionaryId,
                                     uint32_t checkHistory);
  const uint8_t* phraseAttributes(int64_t keyId, uint32_t fromUser, int32_t trieIndex);
  EngineResult containsPhrase(const char16_t* reading, uint64_t length, const uint8_t* attributes,
                              const uint32_t* entryIndexes, uint8_t* found);
  EngineResult listAllKeys(std::vector<char16_t*>* list, uint64_t* count);
  // Error-tolerant completions of the typed keys over the bound dictionary's key-prefix table
  // (JapaneseConverterCorrection.cpp). Up to three keys the table's corrections go into `out`
  // and `whole`; for more, the three-key phrases kept in `filter` (valid while *filterReady is
  // set; the caller clears it when the typed text changes) are rescored against all keys into
  // `whole` (within the length tolerance) or `completions`. 1, 3 none, 0 without a dictionary,
  // 13 without a key map, a loaded table or the lists it needs.
  EngineResult collectCorrectedCompletions(const char16_t* keys, uint64_t count, int32_t ignored,
                                           EditDistanceMatrix* matrix,
                                           std::vector<PhraseKeyRecord>* filter,
                                           std::vector<PhraseKeyRecord>* out, RankedList* whole,
                                           RankedList* completions, WordCountSource* counts,
                                           uint8_t* filterReady);
  void freeKeyList(std::vector<char16_t*>* list);
  EngineResult splitSyllables(const char16_t* text, uint64_t length, SegmentArray* out,
                              uint32_t set);
  EngineResult isSymbolText(const char16_t* text) const;
  EngineResult isWideSymbolText(const char16_t* text) const;

  // Numerals and date words (JapaneseNumerals.cpp).
  void buildNumeralTable();
  void buildNumberWordTable();
  void buildDateWordTable();
  void clearNumberTables();
  EngineResult digitsToKanjiNumber(const char16_t* digits, char16_t* out);
  EngineResult digitsToKanjiDigits(const char16_t* digits, char16_t* out);
  EngineResult groupDigits(const char16_t* digits, char16_t separator, char16_t* out);
  EngineResult readingToNumberCandidates(const char16_t* reading, WordCandidateList* out);
  EngineResult addCharacterIdCandidate(const char16_t* text, WordCandidateList* out,
                                       uint32_t ignored);
  EngineResult loadInputText(InputRecord* record, const char16_t* text);
  const std::map<std::u16string, char16_t>& numeralTable() const { return numeralTable_; }

  // Read access for tests and the bridge.
  uint32_t inputMode() const { return inputMode_; }
  bool loaded() const { return loaded_ == 1; }
  uint32_t passThrough() const { return passThrough_; }
  uint16_t tableCount() const { return tableCount_; }
  uint16_t loadedTableCount() const { return loadedTableCount_; }
  uint16_t sectionCount() const { return sectionCount_; }
  uint16_t countTableCount() const { return countTableCount_; }
  uint16_t trieCount() const { return trieCount_; }
  const SuccinctTrie* trie(uint32_t set, size_t i) const;
  const JapanesePhraseTable* phraseTable(uint32_t set, size_t i) const;
  const JapanesePhraseTable& extraTable(uint32_t set) const {
    return set == kKanaSet ? knExtraTable_ : rjExtraTable_;
  }
  const std::vector<uint32_t>* usageCounts(size_t k) const {
    return usageCounts_ != nullptr && k < arrayCountTables_ ? &usageCounts_[k] : nullptr;
  }
  bool hasKanaTables() const { return knTables_ != nullptr; }
  const char* rjTablePath() const { return rjTablePath_; }
  const char* knTablePath() const { return knTablePath_; }
  const char* rjBasePath() const { return rjBasePath_; }
  const char* knBasePath() const { return knBasePath_; }
  // The KN set's word classes and costs and the class joins; unloaded when the data set has none.
  const JapaneseCostTable& costs() const { return costs_; }
  ConversionWorkBuffer& workBuffer(size_t i) { return workBuffers_[i]; }

 private:
  // Takes back kana counts the store kept for this table file, when they fit the tables read.
  void adoptUnsavedCounts();
  struct FoundKey {
    std::string bytes;
    int64_t id;
  };

  bool copyFolder(const NarrowString& folder);
  EngineResult bindDictionary();
  void freeArrays();
  bool createTries();
  EngineResult readTableFile(bool kana, const MappedImage& file);
  void mapCosts();
  EngineResult readSections(const uint8_t* image, size_t size, const uint32_t* ends,
                            size_t* position, bool kana);
  bool isKanaMode() const { return inputMode_ == kInputTypeJapaneseKana || isRomajiMode(); }
  // Input type 512, or the service's 1024, which converts as 512 but is kept as set.
  bool isRomajiMode() const {
    return inputMode_ == kInputTypeJapanese || inputMode_ == kInputTypeJapaneseService;
  }
  SuccinctTrie* triesOf(uint32_t set) const { return set == kKanaSet ? knTries_ : rjTries_; }
  JapanesePhraseTable* tablesOf(uint32_t set) const {
    return set == kKanaSet ? knTables_ : rjTables_;
  }
  std::optional<JapanesePhraseEntry> entryOf(uint32_t set, int32_t trieIndex, int64_t keyId) const;
  template <typename Record>
  EngineResult predictKeys(const char16_t* text, uint64_t length, std::vector<Record>* list,
                           uint32_t trieSelection);
  bool findKeys(const char16_t* text, uint64_t length, std::vector<FoundKey>* keys,
                uint8_t exactOnly, uint32_t startTrie, int32_t* outTrie, uint32_t set,
                uint64_t maxKeys);
  bool addMatch(const char16_t* key, uint64_t keyLength, ConversionWorkBuffer* buffer,
                int64_t keyId, uint8_t words, const uint8_t* attributes, uint32_t kind,
                int32_t trieIndex);
  // Appends the cells of a row from `firstCell` on as one candidate.
  void appendRow(const JapanesePhraseEntry& entry, uint16_t row, int64_t keyId, uint32_t usageIndex,
                 uint8_t dictionaryId, WordCandidateList* out, uint8_t firstCell = 0) const;
  bool wordExists(const char16_t* text) const;
  bool keyInTrie(const SuccinctTrie& trie, const char16_t* text, uint64_t length, bool prefix,
                 int64_t* keyId) const;

  ConversionWorkBuffer workBuffers_[3];
  uint32_t passThrough_ = 0;
  char rjTablePath_[kZOMPalPathCapacity] = {};
  char rjBasePath_[kZOMPalPathCapacity] = {};
  char dataFolder_[kZOMPalPathCapacity] = {};
  DictionaryBase* dictionary_ = nullptr;
  SuccinctTrie* rjTries_ = nullptr;  // arrayTrieCount_ members
  uint8_t loaded_ = 0;
  DictionaryManager* dictionaryManager_ = nullptr;
  uint8_t languageId_ = 0;
  char knBasePath_[kZOMPalPathCapacity] = {};
  char knTablePath_[kZOMPalPathCapacity] = {};
  char knCostPath_[kZOMPalPathCapacity] = {};
  JapanesePhraseTable* knTables_ = nullptr;  // arrayTrieCount_ members; null: KN set not read
  JapanesePhraseTable knExtraTable_;
  JapanesePhraseTable* rjTables_ = nullptr;
  JapanesePhraseTable rjExtraTable_;
  uint32_t inputMode_ = 0;
  SuccinctTrie* knTries_ = nullptr;
  std::vector<uint32_t>* usageCounts_ = nullptr;  // arrayCountTables_ members
  // A count changed since the counts were read or saved; without one there is nothing to save.
  bool usageCountsChanged_ = false;
  UnsavedUsageCounts* unsaved_ = nullptr;
  DictionarySetManager* dictionarySetManager_ = nullptr;
  uint32_t kanaSectionEnds_[kMaxSectionCount] = {};
  uint16_t tableCount_ = 6;
  uint16_t loadedTableCount_ = 0;
  uint16_t sectionCount_ = 9;
  uint16_t countTableCount_ = 3;
  uint16_t trieCount_ = 5;
  std::map<std::u16string, char16_t> numeralTable_;
  std::map<std::u16string, std::u16string> readingCache_;
  std::map<std::u16string, uint32_t> dateWordTable_;
  std::map<std::u16string, uint64_t> numberWordTable_;
  WideString scratch_;
  // The table files, whose entries the tables read in place while they are loaded.
  MappedImage rjImage_;
  MappedImage knImage_;
  JapaneseCostTable costs_;
  // The syllables phraseAttributes last answered, NUL-ended.
  uint8_t attributesAnswer_[kMaxTableCount + 1] = {};
  uint16_t arrayTrieCount_ = 0;    // trieCount_ when the arrays were made
  uint16_t arrayCountTables_ = 0;  // countTableCount_ when the count array was made
};
