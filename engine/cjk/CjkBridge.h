// CjkBridge: the one object through which the engine reaches the CJK converters. It owns at most
// one converter at a time: a ChineseConverter for the Chinese input types (2, 4, 8, 16, 32, 64,
// 128) or a JapaneseConverter for the Japanese ones (256, 512, and 1024, which the service sets for
// its Japanese mode). selectConverter makes and replaces them; everything else forwards to the
// active one (the Chinese one while converterKind is 1).
//
// Answers without a serving converter: when the converter that would serve a call does not exist,
// or the call is one the active converter does not offer, the call answers a fixed value: 18 for
// most, and for a few the value noted beside them (missing*). Calls without a result do nothing.
//
// Created by the engine core (createCjkBridge), handed to the prediction core and to the Chinese
// and Japanese dictionaries (as their CjkBridgeInterface), destroyed with the core. Used under the
// engine-wide lock only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "EngineResult.h"
#include "NarrowString.h"
#include "engine/cjk/ChineseConverter.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/WordCandidate.h"
#include "engine/keyboard/TraceKeyRecord.h"

class DictionaryBase;
class DictionaryManager;
class DictionarySetManager;
class JapaneseConverter;
class JapaneseCostTable;
struct InputRecord;
struct SegmentArray;

inline constexpr uint32_t kInputTypeAlphabetic = 1;

// Kana (256), romaji (512) and the service's Japanese method (1024), which converts as romaji.
bool isJapaneseInputType(uint32_t inputType);
bool isRomajiInputType(uint32_t inputType);
// The input type the user dictionary keeps a reading under and looks it up by. A Japanese
// reading is kana whichever keys typed it, so a conversion picked while typing romaji is found
// again when the same reading is typed in kana, and the other way round.
uint32_t userReadingInputType(uint32_t inputType);
// An n typed in romaji (n, N, or their full-width forms).
bool isRomajiN(char16_t unit);
// A romaji reading may end in a single n that waits for the next key, which may make it な or
// にゃ; a reading that is converted takes it as ん (JapaneseConverter::buildKanaReading). The
// readings the user dictionary keeps and looks up are converted ones: such a final n of the
// `length` units of `reading` becomes ん.
void convertFinalRomajiN(char16_t* reading, size_t length);

// The converter factories: null when memory runs out.
ChineseConverter* createChineseConverter();
JapaneseConverter* createJapaneseConverter();
void destroyJapaneseConverter(JapaneseConverter* converter);

class CjkBridge final : public CjkBridgeInterface {
 public:
  CjkBridge() = default;
  ~CjkBridge() override;
  CjkBridge(const CjkBridge&) = delete;
  CjkBridge& operator=(const CjkBridge&) = delete;

  // Converter choice. Type 1 changes nothing (110); a Japanese type makes the Japanese converter
  // and then drops the Chinese one, any other type the reverse; 16 when the wanted converter cannot
  // be made (the other one then stays). Nothing is loaded here.
  EngineResult selectConverter(uint32_t inputType);
  uint32_t inputType() const override { return inputType_; }
  bool isChineseActive() const { return converterKind_ != 0; }
  ChineseConverter* chineseConverter() const { return chinese_; }
  JapaneseConverter* japaneseConverter() const { return japanese_; }

  // Set-up and data. setUp with a serving converter that answers 1 makes the type current and
  // the data ready; without one it answers 1 and changes nothing.
  EngineResult setFuzzySyllableMask(uint32_t mask);  // always 1
  uint32_t fuzzyMask() const { return fuzzyMask_; }
  // The serving Chinese converter's data loads (ChineseConverter::dataLoads), 0 without one.
  uint64_t chineseDataLoads() const {
    const ChineseConverter* chinese = servingChinese();
    return chinese != nullptr ? chinese->dataLoads() : 0;
  }
  uint8_t languageId() const;  // missing: 0
  EngineResult attachDictionarySet(DictionarySetManager** manager, uint8_t languageId);
  EngineResult setUp(uint32_t inputType, const NarrowString& dataDirectory, uint8_t languageId);
  EngineResult loadLanguage(uint32_t inputType, uint8_t languageId);
  EngineResult dictionaryLanguage(uint8_t* out);  // missing: out 0
  EngineResult setDictionaryManager(DictionaryManager* manager);
  EngineResult setDictionary(DictionaryBase* dictionary);
  DictionaryBase* dictionary() const;  // missing: null
  EngineResult reloadData();
  uint8_t isLoaded() const { return dataReady_; }
  void close();  // writes the converter's usage counts back; the data is no longer ready
  // Writes the usage counts back and keeps the data ready.
  EngineResult saveUserData() override;
  // Lending the converter to a dictionary that builds its word prefix index (the dictionary's
  // tables are loaded from the given folder, the previous binding restored by unloadTables).
  bool isReadyForInputType(const DictionaryBase* dictionary) const override;
  EngineResult attachDictionary(DictionaryBase* dictionary) override;
  EngineResult loadForInputType(const char* dataFolder) override;
  void unloadTables() override;
  void unloadData();
  EngineResult reloadFromFolder(uint32_t inputType, const NarrowString& dataDirectory);
  bool isLoadedFor(uint32_t inputType) const;  // missing: false
  // Names the data files of whichever converter exists after prefix and type; 1.
  EngineResult setDictionaryPaths(const char* prefix, uint32_t inputType);

  // Phrase lookups and usage counts. A word count above 255 is refused with 117.
  EngineResult incrementPhraseCount(uint16_t usageIndex, uint32_t wordCount);
  EngineResult phraseCount(uint16_t usageIndex, uint16_t* count, uint32_t wordCount);
  EngineResult keyText(int64_t keyId, uint32_t flag, char16_t* text, uint64_t capacity,
                       uint64_t* length, int32_t trieIndex);
  EngineResult phraseText(int64_t keyId, uint32_t ignored, char16_t* text, uint64_t* length,
                          int32_t trieIndex);
  EngineResult findPhraseId(const char16_t* text, uint32_t* id, uint32_t* flag, int32_t* trieIndex,
                            uint32_t mode) override;
  EngineResult predictPhrases(const char16_t* text, uint64_t length,
                              std::vector<PhraseKeyRecord>* list, uint32_t trieSelection) override;
  EngineResult predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                      std::vector<TraceKeyRecord>* list, uint32_t trieSelection);
  const uint8_t* phraseAttributes(int64_t keyId, uint32_t fromUser,
                                  int32_t trieIndex);  // missing: null
  // Whether the converter's tables already hold the word of these codes (the Japanese one: entry
  // indexes of its language dictionary) under the reading with these attribute bytes: 1 with
  // *found set, 3 not held.
  EngineResult containsPhrase(const char16_t* reading, uint64_t length, const uint8_t* attributes,
                              const uint32_t* codes, uint8_t* found);
  EngineResult listAllKeys(std::vector<char16_t*>* list, uint64_t* count);
  // Frees what listAllKeys handed out, also after the converter that made it has gone.
  void freeKeyList(std::vector<char16_t*>* list);
  EngineResult collectAllWords(CjkWordList* list, uint32_t inputType) override;
  void releaseWordList(CjkWordList* list) override;
  EngineResult splitSyllables(const char16_t* text, uint64_t length, SegmentArray* out);

  // Chinese only.
  EngineResult segmentByApostrophes(const char16_t* reading, uint64_t length, SegmentArray* out);
  // The reading split at each apostrophe, each piece into syllables (value 1 on the last segment
  // before an apostrophe); 110 an empty piece, 23 pieces past the length.
  EngineResult splitAtApostrophes(const char16_t* reading, uint64_t length, SegmentArray* out);
  // Stroke keys split at each apostrophe, each piece by the stroke splitter.
  EngineResult splitStrokeInput(const char16_t* keys, uint64_t count, SegmentArray* out) {
    return segmentByApostrophes(keys, count, out);
  }
  EngineResult phraseEntry(int64_t keyId, int32_t trieIndex, PhraseTableEntry* out);
  // The Japanese converter's phrase entry under the text's own key: 1, 3 when the text is no key.
  EngineResult japanesePhraseEntry(const char16_t* text, uint64_t length,
                                   PhraseEntry<uint32_t>* out);
  // The Japanese converter's word classes and costs; null when it is not the active converter or
  // its data set has none.
  const JapaneseCostTable* japaneseCosts() const;
  bool arrayContains(const uint16_t* array, uint64_t count, uint16_t value) const;  // missing: 0
  EngineResult isTwoLetterInitial(const char16_t* syllable, int32_t* flag);
  // The text (at most 255 units) cut at the first unit among its first n units: the cut position
  // (n when absent, 0 when nothing was copied). Needs no converter.
  static uint64_t copyUntil(const char16_t* text, uint64_t n, char16_t unit,
                            char16_t out[kPhraseTextCapacity + 1]) {
    return ChineseConverter::copyUntil(text, n, unit, out);
  }
  uint32_t isEnglishMixActive() const;  // missing: 0
  EngineResult setEnglishMix(uint32_t flag);
  void englishWordText(uint32_t wordId, char16_t* text, uint8_t* attribute);

  // Japanese only.
  EngineResult setPassThrough(uint32_t flag);  // missing: 1
  // converting: see JapaneseConverter::buildKanaReading.
  EngineResult buildKanaReading(InputRecord* input, uint32_t flag, bool converting);
  EngineResult isSymbolText(const char16_t* text);
  EngineResult isWideSymbolText(const char16_t* text);
  // The conversion candidates of the typed keys; the arguments are the converter's
  // buildCandidates'.
  EngineResult buildJapaneseCandidates(InputRecord* input, WordCandidateList* predictions,
                                       WordCandidateList* conversions, WordCandidateList* userList,
                                       uint8_t* moreFlag, uint8_t workBufferChoice,
                                       uint32_t ignored, uint8_t dictionaryId, uint8_t exactOnly,
                                       uint8_t* longMatch, uint8_t learn, uint8_t ignoredByte,
                                       uint8_t addPrefixWords, uint32_t ignored2,
                                       uint8_t clearLists, uint64_t maxPredictions);
  // The words read exactly by a kana reading (JapaneseConverter::lookupWords); 18 without the
  // Japanese converter.
  EngineResult lookupJapaneseWords(const char16_t* reading, uint64_t length,
                                   WordCandidateList* words);
  // Words that continue the committed ones, from the active converter's phrase tables.
  EngineResult buildPhraseCandidates(const std::vector<uint64_t>* keyIds, const uint32_t* history,
                                     InputRecord* input, WordCandidateList* next,
                                     WordCandidateList* longer, uint32_t code, uint8_t dictionaryId,
                                     uint32_t checkHistory);
  // Numeral forms into caller buffers of 50 units (15 for grouped digits).
  EngineResult digitsToKanjiNumber(const char16_t* digits, char16_t* out);
  EngineResult digitsToKanjiDigits(const char16_t* digits, char16_t* out);
  EngineResult groupDigits(const char16_t* digits, char16_t separator, char16_t* out);
  // The converter's tables while it is the active one, else null.
  std::map<std::u16string, uint32_t>* dateWordTable() const;
  // The Japanese converter's cache of converted reading chunks while it is the active one.
  std::map<std::u16string, std::u16string>* readingChunkCache() const;
  std::map<std::u16string, uint64_t>* numberReadingTable() const;
  std::map<std::u16string, std::u16string>* readingCache() const;

  // Chinese conversion (CjkBridgeChinese.cpp). The tone mark to put after a Zhuyin reading.
  EngineResult nextToneMark(const char16_t* reading, uint64_t length, uint8_t counter,
                            uint16_t* mark);
  // The exact and completion candidates of the record's reading.
  EngineResult buildChineseCandidates(InputRecord* record, WordCandidateList* completions,
                                      WordCandidateList* exact, uint8_t* phraseFlag,
                                      uint8_t keepReading, uint8_t* segmentedFlag,
                                      uint8_t dictionaryId, uint8_t exactReading,
                                      uint8_t* extraFlag, int32_t* moreFlag, uint8_t incremental);
  // The candidates of the sentence lattice's segmented readings (the fuzzy road when fuzzy Pinyin
  // sentences are on): 18 without the Chinese converter, else the converter's answer.
  EngineResult buildSentenceCandidates(const SentenceConversionArgs& args);
  // The whole-reading pass for one segmentation.
  EngineResult convertSegmentation(const ChinesePassArgs& pass);
  // Exact or prefix lookup in the key tries, shortest trie first (missing: 0, outputs untouched).
  uint8_t lookupPhrase(const char16_t* text, uint64_t length, uint8_t* flag, uint64_t* keyId,
                       int32_t* trieIndex);
  // Whether the Chinese phrase of these character codes stands under the key lookupPhrase found
  // (false without the Chinese converter).
  bool keyHoldsPhrase(int32_t trieIndex, uint64_t keyId, const uint16_t* codes, uint8_t count);
  // The keys of the first trie that has keys beginning with the text (missing: true, no keys).
  bool prefixInTries(const char16_t* text, uint64_t length, TrieKeyBatch* batch,
                     int32_t* trieIndex);

  // English words that begin with a typed word, the word itself first (Chinese only).
  EngineResult predictEnglishWords(const char16_t* word, uint64_t length,
                                   std::vector<uint32_t>* out);

  // Error-tolerant completions of a Chinese or Japanese dictionary: the first list keeps the
  // three-key filter while *state is set, the second takes the results.
  EngineResult collectCorrectedCompletions(const char16_t* text, uint64_t length, int32_t mode,
                                           EditDistanceMatrix* matrix, uint8_t emptyText,
                                           std::vector<PhraseKeyRecord>* candidates,
                                           std::vector<PhraseKeyRecord>* results, RankedList* whole,
                                           RankedList* completions, WordCountSource* counts,
                                           uint8_t* state) override;
  // Readings a mistyped key sequence may have meant (Chinese only).
  EngineResult collectCorrectedPhrases(KeyedToken* token, std::vector<TraceKeyRecord>* list,
                                       uint8_t exactFlag, uint32_t ignored, uint64_t wanted,
                                       uint8_t ignoredA, uint8_t ignoredB) override;
  // collectCorrectedPhrases as a dictionary's completions take it: the search flag is the exact
  // flag, the wanted reading length is the token's, and the records are copied into the list.
  EngineResult findPrefixCompletions(KeyedToken* token, std::vector<PhraseKeyRecord>* list,
                                     uint8_t searchFlag, uint32_t reserved, void* extra,
                                     uint8_t firstFlag, uint8_t secondFlag) override;
  // The engine core's three conversion queries.
  // The reading length of each word of a selected Japanese conversion phrase of position + 1
  // words (index: its key id, option: the from-user flag), NUL-terminated; null when the phrase
  // tables hold none (the caller then takes the candidate's own counts). The text stays valid
  // until the next call.
  const uint8_t* selectionKeyCounts(uint32_t index, uint8_t option, int32_t position);
  // The Zhuyin tone key: the mark to put after the syllable that ends at the key position, the
  // cycle going on from the tone state (the number of the mark in place, 0 none). 1 with the
  // mark, 3 when no mark makes a known reading, 18 without the Chinese converter or an input
  // record.
  EngineResult toneMarkForInput(InputRecord* input, uint64_t keyPosition, uint32_t toneState,
                                uint16_t* mark);
  // The kana reading of a selected Japanese conversion phrase (index: its key id; the phrase has
  // readingCount words when severalReadings is set, else one) into a buffer of capacity units
  // with its NUL; *written its length.
  EngineResult selectionReading(uint32_t index, uint8_t severalReadings, char16_t* buffer,
                                uint32_t capacity, uint32_t* written, uint32_t readingCount,
                                uint32_t value);

 private:
  // The Chinese converter when it is the active one.
  ChineseConverter* servingChinese() const { return converterKind_ == 1 ? chinese_ : nullptr; }
  // The Japanese converter when it is the active one.
  JapaneseConverter* servingJapanese() const { return converterKind_ == 1 ? nullptr : japanese_; }
  // The Japanese data set that lookups search: the kana set in input type 256, else romaji.
  uint32_t japaneseSet() const;
  // Whether any converter would serve a call for both engines.
  bool hasServingConverter() const;
  // 1 when the bound dictionary has tables for the input type in the folder, else the refusal
  // that loading them would give.
  EngineResult checkTablesPresent(const NarrowString& folder) const;
  void dropChinese();
  EngineResult saveServingConverter();
  void dropJapanese();

  uint32_t inputType_ = kInputTypeAlphabetic;
  uint32_t fuzzyMask_ = 0;
  uint8_t fallbackLanguageId_ = 0;
  uint8_t dataReady_ = 0;
  uint32_t converterKind_ = 0;
  // Outlives the converters: counts of a table closed unsaved wait here for a save or a reload.
  UnsavedUsageCounts unsavedCounts_;
  ChineseConverter* chinese_ = nullptr;    // owned
  JapaneseConverter* japanese_ = nullptr;  // owned
  // The folder of the last set-up, and the binding a lent converter goes back to.
  NarrowString setUpFolder_;
  bool lent_ = false;
  DictionaryBase* lentFrom_ = nullptr;
  bool lentFromLoaded_ = false;
  bool lentTablesLoaded_ = false;  // the lent dictionary's tables replaced those in use
  // Phrases hold at most six words; what selectionKeyCounts hands out.
  static constexpr size_t kMaxPhraseWords = 6;
  uint8_t selectionCounts_[kMaxPhraseWords + 1] = {};
};

// The input type the bridge reports; alphabetic without a bridge.
inline uint32_t inputTypeOf(const CjkBridge* bridge) {
  return bridge != nullptr ? bridge->inputType() : kInputTypeAlphabetic;
}

// The engine core's factory: null when memory runs out.
CjkBridge* createCjkBridge();
