// ChineseConverter: the conversion engine of the Chinese input types (Pinyin 2, Zhuyin 4,
// Cangjie 8, stroke 16, quick Cangjie 32, Pinyin sentence 64, Zhuyin sentence 128) for the
// languages 68 ("chicn"), 69 ("chitw") and 195 ("chihk").
//
// For the current input type and language it holds one key trie per phrase length (trie i: the
// readings of phrases of i + 1 syllables) and the phrase table file's sections: element k of
// phraseTables[i] is the entry of key id k of trie i. The file formats are described at the top
// of tools/cjk/ChineseTableWriter.cpp, which writes them.
//
// States: empty (inputMode 1) -> set up (a Chinese type, dictionary bound, paths built) -> loaded.
// close writes the usage counts of long phrases back into the table file (replacing it safely);
// unloadData and the destructor do not write. Used under the engine-wide lock only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "BestNList.h"
#include "CjkTypes.h"
#include "ConversionWorkBuffer.h"
#include "EngineResult.h"
#include "NarrowString.h"
#include "PhraseTableFile.h"
#include "ZOMPal.h"
#include "engine/keyboard/KeyPrefixTable.h"
#include "engine/keyboard/TraceKeyRecord.h"
#include "trie/SuccinctTrie.h"

class CompressedDictionary;
class ContextCache;
class DictionaryBase;
class DictionaryManager;
class DictionarySetManager;
struct SegmentArray;

// One key's phrase entry: u16 character codes.
using PhraseTableEntry = PhraseEntry<uint16_t>;

// Pinyin keys are one byte per typed letter, every other method's keys UTF-8.
bool isPinyinType(uint32_t inputType);
const char* chineseFilePrefix(uint8_t languageId);

class ChineseConverter {
 public:
  ChineseConverter() = default;
  ~ChineseConverter();
  ChineseConverter(const ChineseConverter&) = delete;
  ChineseConverter& operator=(const ChineseConverter&) = delete;

  // Set-up and data (ChineseConverterSetUp.cpp).
  EngineResult setUp(uint32_t inputType, const NarrowString& dataDirectory, uint8_t languageId);
  EngineResult loadLanguage(uint32_t inputType, uint8_t languageId);
  EngineResult attachDictionarySet(DictionarySetManager** manager, uint8_t languageId);
  EngineResult reloadFromFolder(uint32_t inputType, const NarrowString& dataDirectory);
  void close();
  void unloadData();
  bool isLoadedFor(uint32_t inputType) const { return inputMode_ == inputType && loaded_ == 1; }
  EngineResult setDictionary(DictionaryBase* dictionary) {
    dictionary_ = dictionary;
    return kResultSuccess;
  }
  DictionaryBase* dictionary() const { return dictionary_; }
  EngineResult dictionaryLanguage(uint8_t* out);
  EngineResult setDictionaryManager(DictionaryManager* manager) {
    dictionaryManager_ = manager;
    return kResultSuccess;
  }
  DictionaryManager* dictionaryManager() const { return dictionaryManager_; }
  EngineResult setFuzzyMask(uint32_t mask) {
    fuzzyMask_ = mask;
    return kResultSuccess;
  }
  uint32_t fuzzyMask() const { return fuzzyMask_; }
  bool hasFuzzyMask() const { return fuzzyMask_ != 0; }
  uint32_t inputMode() const { return inputMode_; }
  uint8_t languageId() const { return languageId_; }
  uint8_t sentenceMode() const { return sentenceMode_; }
  void setSentenceMode(uint32_t inputType);
  uint32_t englishMix() const { return englishMix_; }
  // English words in Pinyin input: the flag, and whether mixing is on (the flag, while the
  // English sub-dictionary and its context model are loaded and the type is Pinyin).
  EngineResult setEnglishMix(uint32_t flag) {
    englishMix_ = flag;
    return kResultSuccess;
  }
  uint32_t isEnglishMixActive() const;
  // The text of a word of the English sub-dictionary: 13 for id 0 or a null text, 18 without
  // the sub-dictionary, else the dictionary's answer.
  EngineResult englishWordText(uint32_t wordId, char16_t* text, uint8_t* attribute);
  const CompressedDictionary* englishDictionary() const { return englishDictionary_; }
  const ContextCache* englishContext() const { return englishContext_; }
  void buildDataPaths(const char* prefix, uint32_t inputType);
  void configureTableSet(uint16_t dataVersion);
  EngineResult loadData();
  EngineResult unload();
  bool hasLoadedEntries() const;
  bool loaded() const { return loaded_ == 1; }

  // Data files (ChineseConverterFiles.cpp).
  EngineResult loadKeyTries();
  EngineResult loadPhraseTables();
  EngineResult writeBackUsageCounts();

  // Lookups (ChineseConverterLookups.cpp).
  EngineResult keyText(int64_t keyId, uint32_t flag, char16_t* text, uint64_t capacity,
                       uint64_t* length, int32_t trieIndex);
  EngineResult keyTextWithLength(int64_t keyId, int32_t trieIndex, char16_t* text,
                                 uint64_t capacity, uint64_t* length, uint32_t ignored,
                                 uint8_t* phraseLength);
  EngineResult phraseText(int64_t keyId, uint32_t ignored, char16_t* text, uint64_t* length,
                          int32_t trieIndex);
  bool exactLookup(const char16_t* text, uint64_t length, uint32_t* flag, int64_t* keyId,
                   int32_t* trieIndex);
  EngineResult findPhraseId(const char16_t* text, int64_t* keyId, uint32_t* flag,
                            int32_t* trieIndex);
  EngineResult keyTextForCode(int64_t keyId, uint32_t fromTrie, int32_t trieIndex, char16_t* text,
                              uint64_t capacity, uint64_t* length, uint16_t code,
                              uint64_t* counter);
  EngineResult predictPhrases(const char16_t* text, uint64_t length,
                              std::vector<PhraseKeyRecord>* list, uint32_t trieSelection);
  EngineResult predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                      std::vector<TraceKeyRecord>* list, uint32_t trieSelection);
  // Texts are engineMalloc'ed, one per key; freeKeyList releases them, whichever converter
  // made the list.
  EngineResult listAllKeys(std::vector<char16_t*>* list, uint64_t* count);
  static void freeKeyList(std::vector<char16_t*>* list);
  const uint8_t* phraseAttributes(int64_t keyId, uint32_t fromUser, int32_t trieIndex);
  EngineResult phraseEntry(int64_t keyId, int32_t trieIndex, PhraseTableEntry* out);
  EngineResult incrementPhraseCount(uint16_t usageIndex, uint8_t wordCount);
  EngineResult phraseCount(uint16_t usageIndex, uint16_t* count, uint8_t wordCount);

  // Work buffers.
  ConversionWorkBuffer& workBuffer(size_t i) { return workBuffers_[i]; }
  void resetWorkBuffers();
  void resetWorkBuffer(ConversionWorkBuffer* buffer);

  // Syllable splitting (ChineseConverterSyllables.cpp).
  EngineResult splitSyllables(const char16_t* reading, uint64_t length, SegmentArray* out);
  EngineResult findShorterSyllable(const char16_t* candidate, uint64_t candidateLength,
                                   uint64_t position, const char16_t* reading,
                                   uint64_t readingLength, uint64_t* outLength, uint32_t unused);
  EngineResult restStartsSyllable(const char16_t* reading, uint64_t position,
                                  uint64_t shorterLength, uint64_t longerLength,
                                  uint64_t readingLength, uint32_t unused);
  EngineResult isTwoLetterInitial(const char16_t* text, int32_t* flag);
  EngineResult splitReadingAtApostrophes(const char16_t* reading, uint64_t length,
                                         SegmentArray* out);
  EngineResult segmentByApostrophes(const char16_t* reading, uint64_t length, SegmentArray* out);
  EngineResult splitByKeyPrefixes(const char16_t* piece, uint64_t length, SegmentArray* out,
                                  uint32_t unused);

  // Read access for the candidate builders and tests.
  uint16_t tableCount() const { return tableCount_; }
  uint16_t loadedTableCount() const { return loadedTableCount_; }
  uint16_t sectionCount() const { return sectionCount_; }
  uint16_t countTableCount() const { return countTableCount_; }
  uint16_t trieCount() const { return trieCount_; }
  const SuccinctTrie* trie(size_t i) const {
    return tries_ != nullptr && i < trieCount_ ? &tries_[i] : nullptr;
  }
  const std::vector<PhraseTableEntry>* phraseTable(size_t i) const {
    return phraseTables_ != nullptr && i < trieCount_ ? &phraseTables_[i] : nullptr;
  }
  const std::vector<PhraseTableEntry>& extraTable() const { return extraTable_; }
  const std::vector<uint16_t>* usageCounts(size_t k) const {
    return usageCounts_ != nullptr && k < countTableCount_ ? &usageCounts_[k] : nullptr;
  }
  const std::vector<uint32_t>* strokeList(size_t trie, size_t sum) const;
  uint64_t maxStrokeTotal() const { return maxStrokeTotal_; }
  const char* basePath() const { return basePath_; }
  const char* tablePath() const { return tablePath_; }
  const char* dataDirectory() const { return dataDirectory_; }

 private:
  using SectionBlocks = ::SectionBlocks<uint16_t>;
  using StrokeLists = std::vector<std::vector<uint32_t>>;  // 255 lists per trie

  EngineResult readSection(const uint8_t* image, size_t size, size_t* position,
                           std::vector<PhraseTableEntry>* target, uint32_t sectionEnd,
                           uint32_t entryCount, StrokeLists* strokeIndex,
                           StrokeLists* strokeExtraIndex);
  void freeArrays();
  void freeBlocks();
  bool createTries();
  bool copyDirectory(const NarrowString& directory);
  // The query's trie bytes: Pinyin keeps each unit's low byte, other types UTF-8. False when
  // the text does not fit kQueryByteCapacity or cannot be converted.
  bool queryBytes(const char16_t* text, uint64_t length, char* bytes, uint64_t* byteCount) const;
  EngineResult keyBytesToText(const char* bytes, uint64_t count, char16_t* text, uint64_t capacity,
                              uint64_t* length) const;
  template <typename Record>
  EngineResult predictKeys(const char16_t* text, uint64_t length, std::vector<Record>* list,
                           uint32_t trieSelection);
  bool isKeyOfFirstTrie(const char16_t* text, uint64_t length, bool prefixOnly,
                        uint64_t* firstKeyLength = nullptr) const;

  void dropEnglishData();

  ConversionWorkBuffer workBuffers_[3];
  CompressedDictionary* englishDictionary_ = nullptr;  // owned
  ContextCache* englishContext_ = nullptr;             // owned
  BestNList englishContextList_;                       // capacity 5 once the context loads
  DictionaryBase* dictionary_ = nullptr;
  DictionaryManager* dictionaryManager_ = nullptr;
  uint32_t sectionEnds_[kMaxSectionCount] = {};
  uint16_t tableCount_ = 6;
  uint16_t loadedTableCount_ = 0;
  uint16_t sectionCount_ = 9;
  uint16_t countTableCount_ = 3;
  uint16_t trieCount_ = 5;
  ZOMPalContext palContext_{};
  uint32_t englishMix_ = 0;
  char16_t textBuffer_[kPhraseTextCapacity] = {};
  SuccinctTrie* tries_ = nullptr;                          // trieCount_ members
  std::vector<PhraseTableEntry>* phraseTables_ = nullptr;  // trieCount_ members
  std::vector<uint16_t>* usageCounts_ = nullptr;           // countTableCount_ members
  std::vector<PhraseTableEntry> extraTable_;
  uint8_t languageId_ = 0;
  StrokeLists* strokeIndex_ = nullptr;       // trieCount_ members
  StrokeLists* strokeExtraIndex_ = nullptr;  // trieCount_ members
  uint64_t maxStrokeTotal_ = 0;
  char basePath_[kZOMPalPathCapacity] = {};
  char tablePath_[kZOMPalPathCapacity] = {};
  uint32_t inputMode_ = 1;
  uint8_t sentenceMode_ = 0;
  uint32_t fuzzyMask_ = 0;
  char dataDirectory_[kZOMPalPathCapacity] = {};
  uint8_t loaded_ = 0;
  DictionarySetManager* dictionarySetManager_ = nullptr;
  // The blocks of the loaded sections: one per trie section, then the extra section.
  std::vector<SectionBlocks> sectionBlocks_;
  uint16_t arrayTrieCount_ = 0;    // trieCount_ when the arrays were made
  uint16_t arrayCountTables_ = 0;  // countTableCount_ when the arrays were made
};
