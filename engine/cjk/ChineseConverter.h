// ChineseConverter: the conversion engine of the Chinese input types (Pinyin 2, Zhuyin 4,
// Cangjie 8, stroke 16, quick Cangjie 32, Pinyin sentence 64, Zhuyin sentence 128) for the
// languages 68 ("chicn"), 69 ("chitw") and 195 ("chihk").
//
// For the current input type and language it holds one key trie per phrase length (trie i: the
// readings of phrases of i + 1 syllables) and the phrase table file's sections: element k of
// phraseTables[i] is the entry of key id k of trie i. The file formats are described at the top
// of tools/cjk/ChineseTableWriter.cpp, which writes them.
//
// Candidate building sorts the keys that fit a typed reading into the match lists of a work
// buffer, then turns them into WordCandidates whose units are the phrase's character codes and
// whose word id is the key id. The work buffers, a trie cursor and a key batch are kept from one
// request to the next, so a request allocates nothing once they have grown.
//
// States: empty (inputMode 1) -> set up (a Chinese type, dictionary bound, paths built) -> loaded.
// close writes the usage counts of long phrases back into the table file (replacing it safely);
// unloadData and the destructor do not write. Used under the engine-wide lock only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BestNList.h"
#include "ChineseFuzzyPinyin.h"
#include "CjkTypes.h"
#include "ConversionWorkBuffer.h"
#include "EngineResult.h"
#include "KeySearchCache.h"
#include "NarrowString.h"
#include "PhraseTableFile.h"
#include "UnsavedUsageCounts.h"
#include "ZOMPal.h"
#include "engine/dictionary/WordCandidate.h"
#include "engine/keyboard/KeyPrefixTable.h"
#include "engine/keyboard/TraceKeyRecord.h"
#include "trie/SuccinctTrie.h"

class CompressedDictionary;
class CorrectionDictionary;
class EditDistanceMatrix;
class KeyedToken;
class KeyMapIndex;
class WordCountSource;
struct RankedList;
class ContextCache;
class DictionaryBase;
class DictionaryManager;
class DictionarySetManager;
struct InputRecord;
struct SegmentArray;
struct SentenceCandidate;
using SentenceCandidateList = std::vector<SentenceCandidate*>;

// One key's phrase entry: u16 character codes.
using PhraseTableEntry = PhraseEntry<uint16_t>;
using PhraseTableSection = PhraseSection<uint16_t>;

// Zhuyin tone marks (the first tone has none) and the two marks every Chinese reading may hold.
inline constexpr char16_t kToneSecond = 0x02CA;
inline constexpr char16_t kToneThird = 0x02C7;
inline constexpr char16_t kToneFourth = 0x02CB;
inline constexpr char16_t kToneLight = 0x02D9;
inline constexpr char16_t kSyllableSeparator = u'\'';
inline constexpr char16_t kUnknownStrokeMark = u'?';

// Inline: both are asked for every key of a search.
inline bool isZhuyinToneMark(char16_t unit) {
  return unit == kToneSecond || unit == kToneThird || unit == kToneFourth || unit == kToneLight;
}
inline bool isZhuyinInputType(uint32_t inputType) {
  return inputType == kInputTypeZhuyin || inputType == kInputTypeZhuyinSentence;
}

// A Zhuyin user types a space after a syllable without a tone mark for its first tone. Within the
// reading that space ends the syllable, so the converter reads it as the syllable separator: each
// such space among the first n keys becomes an apostrophe, in place. A space that ends the keys
// stays: it is the tone state of the last syllable.
void separateFirstTones(char16_t* keys, uint64_t n);

// The tone key's cycle: a counter above 4 restarts at 1; the counter then grows by one and names
// the mark (2 second, 3 third, 4 fourth, anything else light).
char16_t nextToneInCycle(uint8_t* counter);

// A typed Zhuyin reading T (n units) against a key K (m units): exact when they are equal, full
// when they are equal apart from tone marks of K that T leaves out (an apostrophe of T may stand
// where K has a mark), prefix when K goes on after T. With the sentence flag K may also be shorter
// when T ends with a light-tone mark. False when none applies; the outputs are then unset.
bool compareZhuyinReading(const char16_t* typed, uint64_t n, const char16_t* key, uint64_t m,
                          uint8_t* exact, uint8_t* full, uint8_t* prefix, uint8_t sentenceFlag);

// Whether the unit occurs among the first n units of the text.
bool containsUnit(const char16_t* text, uint64_t n, char16_t unit);

// The codes of one phrase of an entry.
struct CodeSequence {
  uint16_t codes[kMaxTableCount] = {};
  uint8_t length = 0;
};

// One reading of a multi-reading conversion: its text, whether it was matched exactly, the key id
// it was found under (-1 none) and whether it has been converted.
struct ReadingListEntry {
  std::u16string text;  // at most 255 units
  uint8_t exact = 0;
  int64_t keyId = -1;
  uint8_t done = 0;
};
// Converted in ascending key order.
using ReadingList = std::map<uint64_t, ReadingListEntry>;

// What one pass of candidate building works with: the lower-cased reading, the caller's two
// vectors and flags, and the options of the call.
struct ChinesePassArgs {
  const char16_t* reading = nullptr;
  uint64_t length = 0;
  WordCandidateList* exact = nullptr;
  WordCandidateList* completions = nullptr;
  uint8_t* phraseFlag = nullptr;
  uint8_t* extraFlag = nullptr;
  uint8_t* segmentedFlag = nullptr;
  int32_t* moreFlag = nullptr;
  const SegmentArray* segments = nullptr;
  const ReadingList* readingMap = nullptr;  // selects work buffer 2 when it has entries
  uint8_t keepReading = 0;
  uint8_t dictionaryId = 0;
  uint8_t incremental = 0;
  uint8_t exactReading = 0;
  uint8_t convertedSource = 0;  // the composition was put in as converted text: no extra links
  uint8_t spaceTone = 0;        // 5: a space was taken as the tone of a toneless Zhuyin syllable
};

// A whole-sentence conversion: the segmented readings of the sentence lattice into the caller's
// two vectors, with the flags of buildChineseCandidates. fullReadingFlag (optional) is cleared
// when a reading as long as the record's reading converted.
struct SentenceConversionArgs {
  SentenceCandidateList* sentences = nullptr;
  WordCandidateList* completions = nullptr;
  WordCandidateList* exact = nullptr;
  uint8_t dictionaryId = 0;
  uint8_t* phraseFlag = nullptr;
  uint8_t keepReading = 0;
  uint8_t* segmentedFlag = nullptr;
  uint8_t exactReading = 0;
  uint8_t* extraFlag = nullptr;
  uint8_t incremental = 0;
  InputRecord* record = nullptr;
  uint8_t* fullReadingFlag = nullptr;
};

// Copies both counts, the flag, the text buffer and every segment in use (text, complete flag,
// value, length); false when a text cannot be copied.
bool copySegmentArray(const SegmentArray& from, SegmentArray* to);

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
  // Whether the bound dictionary has tables for the input type in the folder, the loaded tables
  // left as they are: 1, 110 no Chinese data for its language, 2 its first key trie is missing.
  EngineResult checkTablesPresent(uint32_t inputType, const NarrowString& dataDirectory) const;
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
  // English words in Pinyin input (ChineseEnglishWords.cpp): the flag (with 1 in Pinyin the
  // English data is loaded), and whether mixing is on (the flag, while the English
  // sub-dictionary and its context model are loaded and the type is Pinyin).
  EngineResult setEnglishMix(uint32_t flag);
  uint32_t isEnglishMixActive() const;
  // The text of a word of the English sub-dictionary: 13 for id 0 or a null text, 18 without
  // the sub-dictionary, else the dictionary's answer.
  EngineResult englishWordText(uint32_t wordId, char16_t* text, uint8_t* attribute);
  // 1 when loaded; 16 no memory; else the open result (the object is then deleted).
  EngineResult loadEnglishDictionary();
  EngineResult unloadEnglishDictionary();
  // 1 when loaded; 16 no memory; 89 when the model does not load (the object is then deleted).
  EngineResult loadEnglishContext();
  EngineResult unloadEnglishContext();
  // The typed word itself (when it is a word) and then the best-ranked words that begin with it,
  // at most five ids in all. 110 bad arguments; 89 without the English data; else the result of
  // the range search or the ranking.
  EngineResult predictEnglishWords(const char16_t* word, uint64_t length,
                                   std::vector<uint32_t>* out);
  const CompressedDictionary* englishDictionary() const { return englishDictionary_; }
  const ContextCache* englishContext() const { return englishContext_; }
  void buildDataPaths(const char* prefix, uint32_t inputType);
  void configureTableSet(uint16_t dataVersion);
  EngineResult loadData();
  EngineResult unload();
  bool hasLoadedEntries() const;
  bool loaded() const { return loaded_ == 1; }
  // Counts the loads and unloads of the key tries: what was converted before another count came
  // from other data.
  uint64_t dataLoads() const { return dataLoads_; }

  // Data files (ChineseConverterFiles.cpp).
  EngineResult loadKeyTries();
  EngineResult loadPhraseTables();
  EngineResult writeBackUsageCounts();
  // Where counts that could not be written go when the tables close, and come back from when the
  // same table file loads again (not owned; none: such counts are lost at the close).
  void setUnsavedCounts(UnsavedUsageCounts* store) { unsaved_ = store; }
  // Hands changed counts that are not in the file yet to the store.
  void keepUnsavedCounts();
  // Takes back counts the store kept for this table file, when they fit the tables just read.
  void adoptUnsavedCounts();
  // How many usage tables the file holds counts of that the converter keeps.
  uint16_t savedTableCount() const;
  // One usage-count table from the image at *position up to the section end (the position
  // advances); 23 when the position already lies past it, 11 when its count cannot be read.
  EngineResult readUsageTable(const uint8_t* image, size_t* position, uint32_t sectionEnd,
                              std::vector<uint16_t>* target);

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
  // The syllable lengths of a table phrase (valid until the next call) or of a user word.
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

  // The Zhuyin tone-mark key (ChineseToneMarks.cpp): 1 a mark was chosen, 3 none, 0 a query
  // failed, 18 bad arguments.
  EngineResult nextToneMark(const char16_t* reading, uint64_t length, uint8_t counter,
                            uint16_t* mark);
  EngineResult toneOfSingleCandidate(const char16_t* reading, uint64_t length, uint16_t* mark,
                                     int64_t keyId, uint8_t laterTrie, int32_t trieIndex);
  EngineResult toneFromPhrases(const char16_t* reading, uint64_t length, SegmentArray* segments,
                               uint16_t* mark);
  // Looks at the keys of the batch from `first` on, all of trie `trieIndex`.
  EngineResult toneFromKeyBatch(const TrieKeyBatch& batch, uint64_t first, const char16_t* reading,
                                uint64_t length, uint16_t* mark, int32_t trieIndex);
  // Mode 0 appends every phrase of the entry to `list`; mode 1 answers 1 when one of them is
  // `reference`, 3 at the first of another length or after the last. 23 for a phrase longer than
  // the table count, 3 for a key id without entry.
  EngineResult candidateCodes(int32_t trieIndex, int64_t keyId, std::vector<CodeSequence>* list,
                              const CodeSequence* reference, uint32_t mode);

  // Reading matches in the key tries (ChineseReadingMatches.cpp).
  uint8_t findReadingMatches(const char16_t* reading, uint64_t length, ConversionWorkBuffer* buffer,
                             uint8_t fromShorter, uint8_t exactOnly, int32_t startLength,
                             int32_t* trieIndex, const char16_t* segmentText, uint8_t allLengths,
                             uint8_t spaceTone, uint8_t reset, uint64_t minimumKeyLength);
  bool searchKeyTries(const char16_t* text, uint64_t length, TrieKeyBatch* batch, uint8_t exactOnly,
                      int32_t startLength, int32_t* trieIndex, uint8_t fromShorter,
                      uint64_t minimumKeyLength);
  uint8_t findZhuyinMatches(const char16_t* reading, uint64_t length, ConversionWorkBuffer* buffer,
                            uint8_t fromShorter, uint8_t exactOnly, int32_t startLength,
                            const char16_t* segmentText, uint8_t allLengths, uint8_t spaceTone);
  uint8_t addReadingMatch(const char16_t* text, uint64_t length, ConversionWorkBuffer* buffer,
                          int64_t keyId, uint8_t characters, const uint8_t* attributes,
                          uint8_t kind, int32_t trieIndex, uint64_t readingLength,
                          uint16_t extraIndex);
  // The result of the last search that could not grow a match list (16), else 1.
  EngineResult matchListResult() const { return matchListResult_; }

  // Phrase trie queries (ChineseReadingMatches.cpp).
  uint8_t lookupPhrase(const char16_t* text, uint64_t length, uint8_t* phraseFlag, uint64_t* keyId,
                       int32_t* trieIndex);
  // Whether the phrase of these character codes stands under the key lookupPhrase found.
  bool keyHoldsPhrase(int32_t trieIndex, uint64_t keyId, const uint16_t* codes, uint8_t count);
  bool prefixInTries(const char16_t* text, uint64_t length, TrieKeyBatch* batch,
                     int32_t* trieIndex);

  // Candidate building (ChineseCandidates.cpp).
  EngineResult buildChineseCandidates(InputRecord* record, WordCandidateList* completions,
                                      WordCandidateList* exact, uint8_t* phraseFlag,
                                      uint8_t keepReading, uint8_t* segmentedFlag,
                                      uint8_t dictionaryId, uint8_t exactReading,
                                      uint8_t* extraFlag, int32_t* moreFlag, uint8_t incremental);
  EngineResult convertWholeReading(const ChinesePassArgs& pass);
  EngineResult convertBySegments(const ChinesePassArgs& pass);

  // Whole-sentence conversion (ChineseSentenceCandidates.cpp). Every convertible sentence
  // candidate is converted by the whole-reading or the segmented pass, then the user dictionary's
  // readings are added. 1 when either vector holds a candidate; 3 otherwise (the three flags
  // then 0); 18 a null entry or argument; 13 a reading that cannot be lower-cased; a pass's
  // failure. A candidate whose syllable lengths run past its reading is passed over.
  EngineResult buildSentenceCandidates(const SentenceConversionArgs& args);
  // Fuzzy Pinyin sentences: every candidate goes through the fuzzy road.
  EngineResult buildFuzzySentenceCandidates(const SentenceConversionArgs& args);
  // Whether the record's sentences take the fuzzy road: fuzzy syllables on in Pinyin sentence
  // input and at most 5 segments.
  bool usesFuzzySentences(const InputRecord& record) const;
  // The segments of a reading by its syllable lengths, each flagged complete by the input type's
  // rule, one "'" skipped after a segment; false when the lengths run past the reading.
  bool sentenceSegments(const char16_t* reading, uint64_t length, const uint8_t* syllables,
                        SegmentArray* out);
  EngineResult emitMatchCandidates(const WorkItemList* list, const ConversionWorkBuffer& buffer,
                                   WordCandidateList* target, uint8_t kind, uint8_t segmentCheck,
                                   const ChinesePassArgs& pass);
  EngineResult emitSegmentCandidates(const WorkItemList* list, const ConversionWorkBuffer& buffer,
                                     uint8_t kind, WordCandidateList* target,
                                     uint64_t effectiveCount, uint64_t inputLength,
                                     const ChinesePassArgs& pass);
  // One key of the segmented pass as emitSegmentCandidates checks a listed match: its phrases
  // (with appendHere) and its extra entry's when their syllables fit every segment, and the more
  // flag. longerConsidered is the pass's state over the keys before it. 1, or an append's failure.
  struct SegmentKey {
    const char16_t* text;
    uint64_t length;
    const uint8_t* syllables;  // kMaxTableCount values
    uint8_t characters;
    int32_t trieIndex;
    int64_t keyId;
    uint16_t extraIndex;
  };
  EngineResult emitSegmentKey(const SegmentKey& key, bool appendHere, WordCandidateList* target,
                              uint64_t effectiveCount, uint64_t inputLength,
                              const ChinesePassArgs& pass, bool* longerConsidered);
  // The segmented pass of the Zhuyin types read straight from the kept search of the first
  // segment: the keys findZhuyinMatches would sort into the phrase lists go, in its order, through
  // emitSegmentKey as emitSegmentCandidates takes them from the lists, without being copied into
  // a work buffer first. *found as findReadingMatches answers; nothing is emitted without it.
  EngineResult emitZhuyinSegmentKeys(const char16_t* search, uint64_t searchLength,
                                     uint64_t effectiveCount, uint64_t inputLength,
                                     const ChinesePassArgs& pass, uint8_t* found);
  // Whether the key's syllables fit the reading's segments (a syllable never read past
  // keyLength).
  bool segmentsMatchKey(const char16_t* reading, uint64_t readingLength, const char16_t* key,
                        uint64_t keyLength, const uint8_t* syllables, size_t syllableCount,
                        const SegmentArray* segments, uint8_t keepReading) const;
  bool segmentMatchesSyllable(const char16_t* typed, uint64_t typedLength, const char16_t* key,
                              uint64_t syllableLength, uint64_t keyLeft, bool whole) const;
  // Fuzzy Pinyin (ChineseFuzzyPinyin.cpp): the conversion's result, or 118 when no swap of the
  // mask applies (outside Pinyin sentence input) and the ordinary passes should run.
  EngineResult buildFuzzyPinyinCandidates(const ChinesePassArgs& pass, InputRecord* record,
                                          uint8_t skipTypedReading);
  // Looks every reading of the set up in the tries (in sentence mode none gets a key id); *found
  // is 1 when one got a key id.
  EngineResult lookupReadingVariants(ReadingVariantSet* set, uint8_t* found);
  // With found: the readings that have a key id, under it (the first in text order wins); else
  // every reading under its running number in text order.
  EngineResult orderReadingVariants(const ReadingVariantSet& set, ReadingList* list, uint8_t found);
  // Stroke wildcards (ChineseStrokeWildcards.cpp): candidates of a stroke reading with "?"
  // (the first segment's text). *found becomes 1 when either vector holds a candidate. 1; 3 when
  // the inner-wildcard search found nothing; 18 without the stroke index; 110 for an empty
  // reading or a match outside the tries; 23 for an empty search prefix or a phrase of
  // tableCount or more characters.
  EngineResult buildStrokeWildcardCandidates(const char16_t* text, uint64_t length,
                                             const ChinesePassArgs& pass, int32_t* found);
  // Whether the key fits the pattern from `start` on ("?" matches any unit); false when the key
  // is shorter or the start lies past the pattern; true at once when the start is the pattern's
  // last position. On a mismatch *mismatch (when given) is its position minus one.
  static bool matchesWildcardPattern(const char16_t* pattern, uint64_t patternLength,
                                     const char16_t* key, uint64_t keyLength, char16_t wildcard,
                                     uint64_t start, uint64_t* mismatch);
  // Whether every pattern unit in [start, end) is the wildcard or the key's unit there.
  static bool matchesPatternFrom(const char16_t* pattern, const char16_t* key, uint64_t start,
                                 uint64_t end, char16_t wildcard);
  // Copies the text (at most 255 units) and cuts the copy at the first `unit` among its first n
  // units: the cut position, n when the unit does not occur there, 0 when nothing was copied.
  static uint64_t copyUntil(const char16_t* text, uint64_t n, char16_t unit,
                            char16_t out[kPhraseTextCapacity + 1]);
  // The position of the last unit that is not `unit` (*found 1), or *found 0; 18 for a null
  // argument.
  static EngineResult findLastOtherUnit(const char16_t* text, uint64_t length, uint64_t* position,
                                        char16_t unit, uint8_t* found);
  // The candidate of phrase `row` of the entry from its character `from` on: its codes, the id,
  // the usage index (0 without), the character count and the dictionary id. 23 for a phrase of
  // tableCount or more characters.
  EngineResult phraseCandidate(const PhraseTableEntry& entry, uint16_t row, uint8_t from,
                               int64_t id, uint8_t dictionaryId, WordCandidate* out) const;

  // Following phrases (ChineseFollowingPhrases.cpp): after a commit of record->contextWordCount
  // characters (the history, in WordId form) read under the key ids, the next characters (phrases
  // one character longer) and the continuations of longer phrases. Without historyComplete the
  // history is not compared and one-character continuations are not offered. 1 found, 3 none, 110
  // for a missing record or a history count of 0 or 20 and more, 23 for a phrase too long, or a
  // key-text lookup's failure.
  EngineResult predictFollowingPhrases(const std::vector<uint64_t>* keyIds, const uint32_t* history,
                                       InputRecord* record, WordCandidateList* next,
                                       WordCandidateList* longer, uint32_t code,
                                       uint8_t dictionaryId, uint32_t historyComplete);

  // The word check and corrected searches (ChineseCorrection.cpp).
  // Whether the tables hold the word of these codes under the reading with these (NUL-terminated)
  // syllable lengths, directly or through the entry's extra link: 1 with *found set, 3 not held
  // (also for more syllables than the longest phrase), 110 bad arguments or an entry too long.
  EngineResult containsPhrase(const char16_t* reading, uint64_t length, const uint8_t* attributes,
                              const uint32_t* codes, uint8_t* found);
  // Appends a record of each selected trie that holds the text exactly: 1 when the list is not
  // empty, 3 empty, 110 null argument, 0 query failure.
  EngineResult exactKeyMatches(const char16_t* text, uint64_t length,
                               std::vector<TraceKeyRecord>* list, uint32_t trieSelection);
  // Keys of the wanted length that begin with the prefix and whose further units are characters
  // of the token's keys at those positions; stops after the first trie with a hit. 1, 3, 13
  // without key map or key-prefix tables, 110 bad arguments, 0 query failure.
  EngineResult matchTypedKeys(KeyedToken* token, const char16_t* prefix, uint64_t prefixLength,
                              uint64_t wanted, std::vector<TraceKeyRecord>* list,
                              uint32_t trieSelection);
  // Readings a mistyped key sequence may have meant, through the dictionary's key-prefix table.
  // 1 (also without a bound dictionary), 3, 13 without key map or tables.
  EngineResult collectCorrectedPhrases(KeyedToken* token, std::vector<TraceKeyRecord>* list,
                                       uint8_t exactFlag, uint32_t ignored, uint64_t wanted,
                                       uint8_t ignoredA, uint8_t ignoredB);
  // Corrected completions scored with the matrix into the two ranked lists; with four keys or
  // more the three-key list is built while *threeKeysReady is 0 and then only rescored. 1, 3, 13;
  // 0 without a bound dictionary.
  EngineResult collectCorrectedCompletions(const char16_t* keys, uint64_t count, int32_t ignored,
                                           EditDistanceMatrix* matrix,
                                           std::vector<PhraseKeyRecord>* threeKeys,
                                           std::vector<PhraseKeyRecord>* out, RankedList* whole,
                                           RankedList* longer, WordCountSource* counts,
                                           uint8_t* threeKeysReady);

  // Multi-reading conversion (ChineseReadingList.cpp).
  EngineResult convertReadingList(ReadingList* list, WordCandidateList* completions,
                                  WordCandidateList* exact, uint8_t* phraseFlag,
                                  uint8_t keepReading, uint8_t* segmentedFlag, uint8_t exactReading,
                                  uint8_t* extraFlag, uint8_t dictionaryId, uint8_t incremental,
                                  uint8_t found, InputRecord* record);
  // The reading set of the fuzzy road (empty between requests).
  const ReadingVariantSet& readingVariants() const { return readingVariants_; }
  const char16_t* keptReading() const { return textBuffer_; }

  // Read access for the candidate builders and tests.
  uint16_t tableCount() const { return tableCount_; }
  uint16_t loadedTableCount() const { return loadedTableCount_; }
  uint16_t sectionCount() const { return sectionCount_; }
  uint16_t countTableCount() const { return countTableCount_; }
  uint16_t trieCount() const { return trieCount_; }
  const SuccinctTrie* trie(size_t i) const {
    return tries_ != nullptr && i < trieCount_ ? &tries_[i] : nullptr;
  }
  const PhraseTableSection* phraseTable(size_t i) const {
    return phraseTables_ != nullptr && i < trieCount_ ? &phraseTables_[i] : nullptr;
  }
  const PhraseTableSection& extraTable() const { return extraTable_; }
  const std::vector<uint16_t>* usageCounts(size_t k) const {
    return usageCounts_ != nullptr && k < countTableCount_ ? &usageCounts_[k] : nullptr;
  }
  const std::vector<uint32_t>* strokeList(size_t trie, size_t sum) const;
  uint64_t maxStrokeTotal() const { return maxStrokeTotal_; }
  const char* basePath() const { return basePath_; }
  const char* tablePath() const { return tablePath_; }
  const char* dataDirectory() const { return dataDirectory_; }

 private:
  using StrokeLists = std::vector<std::vector<uint32_t>>;  // 255 lists per trie

  EngineResult readSection(const uint8_t* image, size_t size, size_t* position,
                           PhraseTableSection* target, uint32_t sectionEnd, uint32_t entryCount,
                           StrokeLists* strokeIndex, StrokeLists* strokeExtraIndex);
  void freeArrays();
  bool createTries();
  bool copyDirectory(const NarrowString& directory);
  // The file prefix of the bound dictionary's data; null without one or for another language.
  const char* boundFilePrefix() const;
  // The query's trie bytes: Pinyin keeps each unit's low byte, other types UTF-8. False when
  // the text does not fit kQueryByteCapacity or cannot be converted.
  bool queryBytes(const char16_t* text, uint64_t length, char* bytes, uint64_t* byteCount) const;
  // The segment length of a wildcard piece: the whole pattern when a key that starts with the
  // search text fits it from the first "?" (at wildcard) on, else one unit before the furthest
  // mismatch of a key long enough for it (0 when none is). 0 when a text cannot be converted.
  EngineResult fitWildcardPattern(const char16_t* search, uint64_t searchLength,
                                  const char16_t* pattern, uint64_t patternLength,
                                  uint64_t wildcard, uint64_t* segment) const;
  EngineResult keyBytesToText(const char* bytes, uint64_t count, char16_t* text, uint64_t capacity,
                              uint64_t* length) const;
  template <typename Record>
  EngineResult predictKeys(const char16_t* text, uint64_t length, std::vector<Record>* list,
                           uint32_t trieSelection);
  bool isKeyOfFirstTrie(const char16_t* text, uint64_t length, bool prefixOnly,
                        uint64_t* firstKeyLength = nullptr) const;

  void dropEnglishData();
  // The dictionary, then the context model; both dropped when either fails.
  EngineResult loadEnglishData();
  void englishPath(const char* folder, const char* file, char (&out)[kZOMPalPathCapacity]) const;
  // Makes room for one more match in the list; false (and the 16 remembered) when it cannot grow.
  bool roomForMatch(ConversionWorkBuffer* buffer, uint32_t which, uint64_t keysLeft,
                    bool exactList);
  // The key's text (Pinyin: a unit per byte; else UTF-8 decoded), at most 255 units.
  bool keyTextOf(const TrieKey& key, char16_t* text, uint64_t* length) const;
  // What the key's phrase entry header says, as a kept search keeps it.
  KeySearchCache::KeyHeader keyHeader(int32_t trieIndex, int64_t keyId, const char16_t* text,
                                      uint64_t length) const;
  // The keys a Zhuyin search of the text finds, from the kept searches when they hold or cover
  // it; a search made anew is kept unless `keep` is false (it then lasts until the next search).
  // Null only when there is no memory for the keys at all.
  const KeySearchCache::Found* zhuyinKeys(const char16_t* text, uint64_t length, uint8_t exactOnly,
                                          int32_t startLength, bool keep = true);
  // Appends one candidate per phrase of the entry; 23 for a phrase of tableCount or more
  // characters, 16 when the vector cannot grow.
  EngineResult appendPhrases(const PhraseTableEntry& entry, int64_t keyId, uint8_t wholeFlag,
                             uint64_t inputLength, const ChinesePassArgs& pass,
                             WordCandidateList* target) const;
  // The entry, decoded from the table; none when the trie or the key is out of range.
  std::optional<PhraseTableEntry> entryAt(int32_t trieIndex, int64_t keyId) const;
  // The same without its cells, which cost more to find.
  std::optional<PhraseTableEntry> entryHeaderAt(int32_t trieIndex, int64_t keyId) const;
  // The trie's section when it holds the key; null otherwise.
  const PhraseTableSection* sectionHolding(int32_t trieIndex, int64_t keyId) const;
  EngineResult entryHoldsCodes(const PhraseTableEntry& entry, const uint8_t* attributes,
                               uint64_t length, const uint32_t* codes) const;
  bool keyFitsTypedKeys(KeyedToken* token, const KeyMapIndex* keyMap, const char16_t* key,
                        uint64_t from, uint64_t to) const;
  EngineResult scoreThreeKeyList(const std::vector<PhraseKeyRecord>& threeKeys,
                                 EditDistanceMatrix* matrix, CorrectionDictionary* dictionary,
                                 RankedList* whole, RankedList* longer,
                                 std::vector<PhraseKeyRecord>* out);
  bool phraseStartsWithHistory(const PhraseTableEntry& entry, uint16_t row, const uint32_t* history,
                               uint64_t count, uint8_t dictionaryId) const;
  EngineResult followingReading(uint64_t keyId, const InputRecord& record, int32_t startTrie,
                                uint32_t phraseFlag, uint16_t code, char16_t* text,
                                uint64_t* length, uint64_t* count);
  EngineResult appendStrokeEntry(const PhraseTableEntry& entry, int64_t id, uint8_t dictionaryId,
                                 WordCandidateList* target);
  EngineResult strokesWithKnownStroke(const char16_t* reading, uint64_t length, uint64_t position,
                                      const ChinesePassArgs& pass);
  EngineResult strokesOfAnyShape(uint64_t length, const ChinesePassArgs& pass);
  EngineResult strokesWithInnerWildcard(const char16_t* reading, uint64_t length,
                                        ConversionWorkBuffer* buffer, const ChinesePassArgs& pass);
  ConversionWorkBuffer* passBuffer(const ChinesePassArgs& pass, bool segmented);
  // The whole-reading and segmented passes as the input type chooses them: 1, 3 or a failure.
  EngineResult runPasses(const ChinesePassArgs& pass);
  // The user dictionary's conversions of a reading into the pass's vectors; 3 without one.
  EngineResult predictUserReadings(const char16_t* text, uint64_t length,
                                   const SegmentArray& segments, const ChinesePassArgs& pass,
                                   uint8_t segmentFlag,
                                   const std::vector<const char16_t*>* variants);
  EngineResult addUserReadings(const InputRecord& record, const ChinesePassArgs& pass,
                               EngineResult passes);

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
  SuccinctTrie* tries_ = nullptr;                 // trieCount_ members
  PhraseTableSection* phraseTables_ = nullptr;    // trieCount_ members
  std::vector<uint16_t>* usageCounts_ = nullptr;  // countTableCount_ members
  // A count changed since the counts were read or written back; without one there is nothing
  // to write.
  bool usageCountsChanged_ = false;
  UnsavedUsageCounts* unsaved_ = nullptr;
  PhraseTableSection extraTable_;
  // The table file, whose entries the sections read in place while the tables are loaded.
  MappedImage tableImage_;
  // The syllables phraseAttributes last answered, NUL-ended.
  uint8_t attributesAnswer_[kMaxTableCount + 1] = {};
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
  // Search scratch kept between requests, so that a request allocates nothing once warm.
  TrieCursor searchCursor_;
  TrieKeyBatch searchBatch_;
  KeySearchCache keySearches_;  // cleared whenever the tries change
  uint64_t dataLoads_ = 0;
  KeySearchCache::Found zhuyinSearch_;        // a search that the cache could not keep
  std::vector<uint32_t> segmentCompletions_;  // emitZhuyinSegmentKeys' completions, by key index
  KeySearchCache::Found segmentSieve_;  // emitZhuyinSegmentKeys' sieve the cache could not keep
  EngineResult matchListResult_ = kResultSuccess;
  ReadingVariantSet readingVariants_;
  // The set's texts in its order, as the user dictionary takes them; points into the set.
  std::vector<const char16_t*> variantTexts_;
  uint16_t arrayTrieCount_ = 0;    // trieCount_ when the arrays were made
  uint16_t arrayCountTables_ = 0;  // countTableCount_ when the arrays were made
};
