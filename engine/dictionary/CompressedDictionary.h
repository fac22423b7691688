// CompressedDictionary: a read-only language dictionary held in one ".vqd" file.
//
// Words are sorted by their UTF-16 units and grouped in two levels by their first two units: a
// block per first unit, a sub-block per second unit. The first two units of a word come from the
// block and sub-block tables; the word that is the block's character alone, and the one that is a
// sub-block's two characters alone, are marked by a ValidWord bit instead of being stored. Entry
// indexes count through the file in word order from 1, so the words that begin with one prefix
// are one run of consecutive WordIds.
//
// File (numbers big-endian, through the byte-order converter; text units little-endian):
//   header (70 bytes) | B + 1 block records {u16 char, u32 first entry, u32 block offset}, the
//   last one a sentinel whose offset ends the last block | per block: {u8 attribute, u8 codec,
//   u16 S} and S sub-block records {u16 char, u32 data offset, u32 first entry} | per sub-block:
//   u8 attribute, u32 N, N suffix lengths, N attributes, the suffix text (uncoded, or one coded
//   block) | optional special-character section.
//
// The file is mapped read-only and stays there: its pages are clean, shared and evictable, and a
// read descrambles only the bytes it takes (the header and tables at the open; a sub-block's
// bytes when a lookup decodes it, its first bytes when it only measures a word). The header and
// tables are read once and checked completely at the open, before anything is allocated from
// their counts: offsets inside the image and ascending, sub-blocks of at least 5 + 2N bytes,
// characters ascending, entry numbering consistent from 1 to the entry count. A file that fails
// any check is refused with 11 and nothing of it becomes live. Words are decoded one sub-block at
// a time into up to eight cache slots; a sub-block whose text does not decode into exactly the
// units its suffix lengths announce is refused (0) and never reaches a slot. The first attribute
// write takes the file's own descrambled image into memory, which then serves every read (as it
// does for a file that cannot be mapped).
//
// Not thread-safe: all compressed dictionaries share one decode buffer and one buffer of a
// sub-block's bytes, and every call runs under the engine's command lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ByteOrderConverter.h"
#include "KeyPrefixTable.h"
#include "MappedImage.h"
#include "engine/dictionary/BlockCodec.h"
#include "engine/dictionary/CodecArray.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/dictionary/WordIdRange.h"
#include "engine/dictionary/WordPrefixIndex.h"
#include "trie/SuccinctTrie.h"

class CjkBridgeInterface;

class KeyedToken;
struct LocaleRecord;

// Word attribute bits.
inline constexpr uint8_t kWordForceFirstUpper = 0x01;
inline constexpr uint8_t kWordFirstUsedLower = 0x02;
inline constexpr uint8_t kWordFirstUsedUpper = 0x04;
inline constexpr uint8_t kWordValidWord = 0x08;  // block and sub-block attributes: the word exists
inline constexpr uint8_t kWordElisionWord = 0x10;
inline constexpr uint8_t kWordLigatureWord = 0x40;
inline constexpr uint8_t kWordCapitalWord = 0x80;

inline constexpr uint32_t kMaxDictionaryFormatVersion = 3;
// A sub-block's attribute byte and word count N, before its suffix lengths.
inline constexpr uint32_t kSubBlockPrefix = 5;
inline constexpr uint16_t kMaxCacheSlots = 8;
// Units of a word buffer: at most 254 units and a NUL.
inline constexpr size_t kWordBufferUnits = 255;
// Units of the buffer a Korean text is decomposed into, and the longest text that fits it (five
// jamo per syllable and a NUL).
inline constexpr size_t kKoreanDecomposeUnits = 3072;
inline constexpr size_t kKoreanMaxLookupUnits = (kKoreanDecomposeUnits - 1) / 5;
// The words a Korean dictionary keeps once read: sets of four (the number of sets a power of two),
// and the units of the longest word kept with its NUL (a longer one is read from its sub-block).
inline constexpr uint32_t kRecentWordSets = 128;
inline constexpr uint32_t kRecentWordWays = 4;
inline constexpr size_t kRecentWordUnits = 24;

// The fingerprint of a dictionary's entry numbering, which the files that name its words by entry
// index (the Japanese cost table) record to tell whether they index this dictionary: a CRC-32 of
// the entry count and, in file order, each block's and sub-block's character, first entry and
// offset. The offsets follow the length of every word, so two word lists almost never share it,
// and the open reads and checks every field of it already. The writer of the file computes it
// from what it placed (DictionaryWriter), the engine from what it read: both feed it here.
class DictionaryEntryFingerprint {
 public:
  explicit DictionaryEntryFingerprint(uint32_t entryCount);
  void add(char16_t unit, uint32_t firstEntry, uint32_t offset);
  uint32_t value() const { return value_; }

 private:
  void feed(const uint8_t* bytes, size_t length);
  uint32_t value_ = 0;
};

// Filled by seekWord, completed by readCursorWord.
struct WordCursor {
  // The caller's buffer of kWordBufferUnits; empty until the word is read.
  char16_t* text = nullptr;
  uint64_t length = 0;
  uint32_t block = 0;
  uint32_t subBlock = 0;
  uint32_t entryIndex = 0;
  uint8_t attribute = 0;
};

// One cache slot: the words of one sub-block, NUL-terminated one after the other.
struct CacheSlot {
  uint8_t valid;
  uint32_t block;
  uint32_t subBlock;
  uint32_t lastUse;
  uint32_t hits;
  uint64_t capacity;  // units of text
  std::unique_ptr<char16_t[]> text;
};

struct DecodedEntry {
  const char16_t* text;  // into the slot's text
  uint8_t attribute;
};

// How often a character was used in a word (the character counts of a dictionary).
struct CharacterCount {
  char16_t character;
  uint16_t count;
};

// One row of listCharacterCounts.
struct CharacterCountRecord {
  uint32_t character;
  uint16_t count;
  uint16_t reserved;   // 0
  char16_t text[255];  // all zero
};

// Units of the reading lookupReading writes: up to three and a NUL.
inline constexpr size_t kReadingTextUnits = 4;

// Search modes of binarySearch.
enum DictionarySearchMode : uint32_t {
  kSearchEntryText = 0,
  kSearchBlockByCharacter = 1,
  kSearchSubBlockByCharacter = 2,
  kSearchBlockByEntry = 3,
  kSearchSubBlockByEntry = 4,
};

class CompressedDictionary : public DictionaryBase {
 public:
  // A dictionary with 8 cache slots; null when memory runs out.
  static CompressedDictionary* create();
  static const void* classTag();

  // Cache size 1 to 8; any other value gives 8.
  explicit CompressedDictionary(uint16_t cacheSize = kMaxCacheSlots);
  ~CompressedDictionary() override;

  // DictionaryInterface.
  EngineResult getDictionaryId(uint8_t* out) override;
  // 9 already loaded, 7 no path, 15 no system context (its byte order reads the file), 12 the
  // file cannot be opened, 11 a file that fails a check or ends early, 0 an entry or block count
  // of 0, 26 a newer format, 16 no memory; 1. The language flags are computed again whatever the
  // result.
  EngineResult open(const char* path) override;
  EngineResult openUserFiles(const char*, const char*, const char*) override {
    return kResultSuccess;
  }
  const char16_t* getDisplayName() override;
  const char16_t* getLanguageCode() override;
  // Reads a reading file (".imv", CompressedDictionaryReadings.cpp) and replaces the readings
  // with its own once the whole file has read well: 1; 12 not opened; the trie's failure; 11 a
  // file that ends early or announces more than it holds; 16 no memory. A failure keeps the
  // readings that were there.
  EngineResult loadImvFile(const char* path) override;
  const void* typeTag() const override { return classTag(); }

  // DictionaryBase.
  EngineResult getDataVersion(uint32_t* out) override;
  EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) override;
  EngineResult findWord(const char16_t* text, WordId* out) override;
  EngineResult mapCharacter(char16_t character, char16_t* out) override;
  // findPrefixRange with include exact and first only; the match flags become 0.
  EngineResult hasPrefix(const char16_t* text, uint16_t length, uint32_t* matchFlags) override;
  uint16_t findSpecialCharacter(char16_t character, uint16_t* row) override;
  // lookupWordWithVariants.
  EngineResult lookupWordOfLength(const char16_t* text, uint64_t length, WordId* out) override {
    return lookupWordWithVariants(text, length, out);
  }
  // The debug dump rows (CompressedDictionaryDump.cpp): 15 while not loaded.
  EngineResult dumpSummary(TextFileWriter* writer, uint64_t preference) override;
  EngineResult dumpEntries(TextFileWriter* writer) override;

  // Sets the key index of every character-map entry to the key of its base character where the
  // attached key map has one. 1.
  EngineResult assignCharacterMapKeys();

  // File and header.
  void setScramblingScheme(uint32_t scheme) { scramblingScheme_ = scheme; }
  EngineResult dataRevision(uint32_t* out) const;
  EngineResult formatVersion(uint32_t* out) const;
  uint32_t entryCount() const { return header_.entryCount; }
  // DictionaryEntryFingerprint of the open file; 0 while not loaded.
  uint32_t entryFingerprint() const;
  // The WordId of entry 1 and the entry count.
  EngineResult getEntryRange(uint32_t* first, uint32_t* count) const override;
  uint32_t blockCount() const { return header_.blockCount; }
  uint16_t subBlockCount(uint32_t block) const;
  uint32_t subBlockLength(uint32_t block, uint32_t subBlock) const;
  // The sub-block's attribute byte and N; with N above 0 the attribute bytes view points at a
  // copy of its N attribute bytes, valid until the next call. 13 for a sub-block that does not
  // exist, 0 for one whose N does not fit it, 16 no memory.
  EngineResult readSubBlockAttributes(uint32_t block, uint32_t subBlock, uint32_t* count,
                                      uint8_t* attribute);
  const uint8_t* attributeBytesView() const { return attributeView_; }
  // Overwrites the sub-block's attribute byte in the file image and marks the image modified; the
  // third argument is not used. 15 not loaded; 13 for a sub-block that does not exist; the first
  // write takes the file's image: 12 when the file cannot be read again, 11 when it is no longer
  // the file that was opened.
  EngineResult writeSubBlockAttribute(uint32_t block, uint32_t subBlock, uint32_t unused,
                                      uint8_t value);
  // Writes a modified image back through the adapter's safe rewrite: 1 when not loaded or not
  // modified; else the flush's result, the modified mark cleared on success.
  EngineResult flush();
  uint8_t isChinese() const { return isChineseDictionaryId(dictionaryId_) ? 1 : 0; }
  uint8_t isJapanese() const { return dictionaryId_ == kDictionaryJapanese ? 1 : 0; }
  bool isKorean() const { return isKoreanDictionaryId(dictionaryId_); }
  // The word's length in units without decoding it; 0 for another dictionary's or no entry.
  uint32_t entryLength(WordId id);
  uint32_t wordLength(WordId id) override { return entryLength(id); }

  // Lookups.
  // As getWord, with Hangul jamo composed into syllables.
  EngineResult getComposedWord(WordId id, char16_t text[255], uint8_t* attribute);
  // The WordId of the first length units of text: 1, 3 not found (also a text of more than 254
  // units, a Korean one of more than kKoreanMaxLookupUnits), 13 a bad argument, 15 not loaded.
  EngineResult lookupWord(const char16_t* text, uint64_t length, WordId* out);
  EngineResult findWordText(const char16_t* text, WordId* out);
  // For Turkic dictionaries, the first spelling variant of the text that is a word.
  EngineResult lookupWordWithVariants(const char16_t* text, uint64_t length, WordId* out);
  EngineResult seekWord(WordId id, WordCursor* cursor);
  EngineResult readCursorWord(WordCursor* cursor);
  EngineResult locateEntry(WordId id, uint32_t* block, uint32_t* subBlock);
  uint8_t isMeaningfulWord(WordId id);
  EngineResult checkWordAccess(const char16_t* text, uint64_t length, WordId id, uint8_t options,
                               uint8_t force);
  EngineResult checkWordAccessCased(const char16_t* text, uint64_t length, WordId id,
                                    uint8_t force);

  // The block cache.
  // Makes a slot hold the decoded sub-block and makes it the current slot: 1; 0 a sub-block
  // without words or one that does not decode; 13 no such sub-block; 16 no memory.
  EngineResult loadSubBlock(uint32_t block, uint32_t subBlock);
  uint16_t currentSlot() const { return currentSlot_; }
  // The entries of the current slot, valid until the next lookup.
  uint32_t currentEntryCount() const { return slotEntryCounts_[currentSlot_]; }
  const DecodedEntry& currentEntry(uint32_t position) const {
    return slotEntries_[currentSlot_].data()[position];
  }
  // The five searches over blocks, sub-blocks and the current slot's entries; the text is
  // compared over its first length units. 1 found with the position, else 0.
  uint8_t binarySearch(int32_t lo, int32_t hi, uint32_t mode, const char16_t* text, uint64_t length,
                       uint32_t entryIndex, uint32_t* position, uint32_t block);
  EngineResult findSubBlockOfText(const char16_t* text, uint32_t* block, uint32_t* subBlock);
  uint8_t findSlot(uint32_t block, uint32_t subBlock, uint16_t* slot) const;
  void leastRecentSlot(uint16_t* slot) const;
  uint16_t cacheSize() const { return cacheSize_; }
  const CacheSlot& cacheSlot(uint16_t slot) const { return slots_[slot]; }
  uint32_t useClock() const { return useClock_; }
  // For tests of the clock's wrap-around.
  void setUseClock(uint32_t clock) { useClock_ = clock; }

  // Prefix ranges and completions.
  // The WordIds of the words that begin with the first n units of text. include exact 1 keeps an
  // exact normal word in the range; first only gives a range of one. exact (when given) is set
  // when the text itself is a word. 1, 3 none, 13, 15, or a load failure.
  EngineResult findPrefixRange(const char16_t* text, uint64_t n, WordId* first, WordId* last,
                               int32_t includeExact, int32_t firstOnly, uint8_t* exact);
  EngineResult findPrefixRangeAll(const char16_t* text, uint64_t n, WordId* first, WordId* last,
                                  int32_t includeExact, uint8_t* exact);
  EngineResult findCompletions(const char16_t* text, uint64_t n, std::vector<WordIdRange>* list,
                               uint8_t requireElision, uint8_t includeExact,
                               uint8_t includeExactInVariants, uint8_t* exact);
  EngineResult elisionWords(std::vector<WordIdRange>* list);
  uint8_t isCapitalOrForcedEntry(uint32_t block, uint32_t subBlock, uint32_t position);
  EngineResult splitRangesByLength(uint64_t maximumLength, const std::vector<PrefixRange>& ranges,
                                   std::vector<WordIdRange>* out);
  EngineResult splitWordIdRangesByLength(uint64_t maximumLength,
                                         const std::vector<WordIdRange>& ranges,
                                         std::vector<WordIdRange>* out);
  EngineResult collectPrefixWordIds(const char16_t* text, uint64_t n, uint8_t includeExact,
                                    uint8_t includeExactInVariants, std::vector<WordId>* out,
                                    uint8_t* exact);
  // 15 for n above 3.
  EngineResult findShortPrefixRanges(const char16_t* text, uint64_t n,
                                     std::vector<PrefixRange>* list);
  // Korean initial-consonant query (consonant jamo only, more than one): the runs of words whose
  // initial consonants match. A query that extends the last successful one refines its ranges.
  EngineResult findConsonantRanges(const char16_t* text, uint64_t n,
                                   std::vector<WordIdRange>* list);

  // Companion files and attached objects (CompressedDictionaryCompanions.cpp).
  // Replaces the prefix index by the one of folder/name.itn, built from the words (and the file
  // written again) when that file cannot be read or does not fit this dictionary; the build
  // tables are released. 18 a null folder or name; 16 no memory or a path too long; else the
  // build's result.
  EngineResult loadPrefixIndex(const char* folder, const char* name);
  // Takes ownership of the index (which may be null); the previous one is destroyed.
  void setPrefixIndex(WordPrefixIndex* index);
  WordPrefixIndex* prefixIndex() const { return prefixIndex_.get(); }
  // The engine core's bridge, not owned; null for dictionaries other than Chinese and Japanese.
  void setCjkBridge(CjkBridgeInterface* bridge) override { cjkBridge_ = bridge; }
  CjkBridgeInterface* cjkBridge() const override { return cjkBridge_; }
  CjkPhraseLookup* phraseLookup() const override;
  // Raises the character's count in the word's list when both are there; always 1.
  EngineResult countCharacterUse(WordId id, char16_t character);
  // Appends a record for each character counted for the word: 1; 3 none counted; 2 a WordId of
  // another dictionary; 13 a null list; 15 not loaded.
  EngineResult listCharacterCounts(WordId id, std::vector<CharacterCountRecord>* records);

  // Readings (CompressedDictionaryReadings.cpp).
  // The first reading of the word (looked up in lower case) as UTF-16 with a NUL in text, and
  // the number of readings in count: 1 (count 0 and text untouched when the word has none); 0 a
  // word that cannot be lower-cased or converted to UTF-8 (longer than 254 units, or not valid
  // UTF-16); 89 a reading that is no valid code point or is U+0000; 13 a null argument.
  EngineResult lookupReading(const char16_t* word, char16_t text[kReadingTextUnits],
                             uint64_t* count);

  // Typing-error correction (CompressedDictionaryCorrection.cpp): the session's key map and the
  // key-sequence prefix table of its keyboard layout.
  //
  // Takes the open ".vqn" file in every case (it is closed before the call returns). 15 not
  // loaded; with a key map and a path attachKeyMapAndRules; with a key map and no path 1 without
  // effect; without a key map 18. The flag is not used.
  EngineResult loadCorrectionRules(ZOMPalFile* file, KeyMapIndex* keyMap, const char* path) {
    return loadCorrectionRulesWithFlag(file, keyMap, path, 0);
  }
  EngineResult loadCorrectionRulesWithFlag(ZOMPalFile* file, KeyMapIndex* keyMap, const char* path,
                                           uint32_t flag);
  // Attaches the key map and loads the table from the file: 15 not loaded, 18 no key map or path,
  // 23 a file of another keyboard type, dictionary or data version, or (other than for Chinese
  // and Japanese dictionaries) one whose ranges do not lie inside this dictionary; the table's
  // load failures. On success the rules are enabled and the character map rebuilt.
  EngineResult attachKeyMapAndRules(ZOMPalFile* file, KeyMapIndex* keyMap, const char* path,
                                    uint32_t flag);
  EngineResult attachKeyMapAndRulesUnchecked(ZOMPalFile* file, KeyMapIndex* keyMap,
                                             const char* path) {
    return attachKeyMapAndRules(file, keyMap, path, 0);
  }
  EngineResult unloadCorrectionRules();
  uint8_t hasCorrectionRules() const { return rulesLoaded_; }
  KeyPrefixTable* correctionRules() { return &correctionRules_; }
  // The language's locale record (not owned), whose minimum counts limit corrections.
  void setLocaleRecord(const LocaleRecord* record) { localeRecord_ = record; }
  // 1 when the language code begins with "nor", "dan" or "ice", ignoring case.
  uint8_t isNordicLanguage();
  // The ranges of the words that the typed token's keys can type: the prefixes of the first up
  // to three keys, filtered by the characters not typed by key, for longer tokens narrowed by the
  // rest of the text (words of exactly the typed length unless completions are allowed). 1; 3
  // nothing; 13 no rules or key map, or a null argument.
  EngineResult findByKeySequence(KeyedToken* token, std::vector<WordIdRange>* out,
                                 uint8_t completionsAllowed, uint8_t skipElision);
  // The corrections of the typed keys. One to three keys: the prefix table collects the words
  // into withinTolerance and their ranges into results. More keys: the ranges of the three-key
  // prefixes that pass against the first three keys are collected into candidates while *state
  // is clear (then *state is set), and every word of them is scored against all keys: matches go
  // into withinTolerance (no more than tolerance keys longer than the input) or others by cost
  // and usage count, their runs into results. *state says that the candidates hold the three-key
  // ranges of the current input, so a further key only rescores them; each answer equals that of
  // a search started afresh. The candidates may be the results list: three keys then leave their
  // ranges there for the next key, and longer input replaces them by its runs and clears *state.
  // 1; 3 nothing; 13 no rules, key map or results.
  EngineResult findCorrections(const char16_t* keys, uint64_t length, uint32_t tableOption,
                               EditDistanceMatrix* matrix, uint8_t elisionMode,
                               std::vector<PhraseKeyRecord>* candidates,
                               std::vector<PhraseKeyRecord>* results, RankedList* withinTolerance,
                               RankedList* others, WordCountSource* counts, uint8_t* state);

 private:
  struct LoadedTables;
  class CorrectionSearch;

  // seekWord and readCursorWord: the word's text and length.
  EngineResult readWord(WordId id, char16_t (&text)[kWordBufferUnits], uint64_t* length,
                        uint8_t* attribute);
  EngineResult narrowByText(KeyedToken* token, const std::vector<const KeyPrefixEntry*>& entries,
                            bool exactLength, std::vector<WordIdRange>* out);
  bool unitMatches(KeyedToken* token, uint64_t position, char16_t unit);
  bool isActiveAlternative(char16_t base, char16_t unit);

  // Maps the file, or takes its image through the adapter when it cannot be mapped: 1, 12, or
  // the adapter's failure.
  EngineResult openImage(const char* path);
  // The file descrambled in memory through the adapter, with its image and size; on failure no
  // file (12 or the adapter's failure).
  EngineResult loadFileImage(const char* path, ZOMPalFile** file, const uint8_t** image,
                             uint32_t* size);
  void closeImage();
  // Takes the file's descrambled image through the adapter in place of the mapping, once the
  // file is found to hold the bytes mapped: 1, 12, 11.
  EngineResult takeFileImage();
  EngineResult readTables(LoadedTables* tables);
  EngineResult readSpecialSection(LoadedTables* tables);
  void adoptTables(LoadedTables* tables);
  void releaseTables();
  // Bytes of the image as the format reads them; the range lies inside the image.
  void readImage(uint64_t offset, uint64_t length, uint8_t* out) const;
  uint32_t read32(uint64_t offset) const;
  // count packed block or sub-block records at offset, unpacked in file order.
  void readIndexEntries(uint64_t offset, DictionaryIndexEntry* entries, uint32_t count) const;
  // The sub-block's attribute byte and N: false when its N suffix lengths and attribute bytes do
  // not fit its data.
  bool readSubBlockPrefix(uint32_t block, uint32_t subBlock, uint8_t* attribute,
                          uint32_t* words) const;
  // Frees the decode buffer that all compressed dictionaries share.
  static void releaseDecodeBuffer();

  const DictionaryIndexEntry* subBlocks(uint32_t block) const {
    return subBlockTables_[block].get();
  }
  uint32_t lastEntryIndex() const { return header_.entryCount; }
  // Block and sub-block of an entry index, sub-block 0 for the block's own word; false when no
  // block holds it. ownWord tells whether the entry is the block's one-character word.
  bool findEntry(uint32_t entryIndex, uint32_t* block, uint32_t* subBlock, bool* ownWord);
  EngineResult checkWordId(WordId id) const;
  uint32_t nextUseTick();
  uint16_t chooseVictim(uint64_t units) const;
  // The retired sub-blocks: a valid slot that is about to be reused hands its decoded words to
  // the retired list, and a load of a retired sub-block takes them back instead of decoding.
  // Both only move buffers, so the words' addresses stay those the slot had.
  bool restoreRetired(uint32_t block, uint32_t subBlock, uint16_t index);
  void retireSlot(uint16_t index);
  void releaseRetired();
  EngineResult ensureSlotBuffer(CacheSlot* slot, uint64_t units);
  // data: the sub-block's bytes, read whole.
  EngineResult decodeSubBlock(uint32_t block, uint32_t subBlock, uint16_t slot,
                              const uint8_t* data);
  EngineResult copyEntry(uint32_t position, char16_t* text, uint8_t* attribute) const;
  // The length of an entry of the sub-block from its suffix length, without decoding; 0 when the
  // sub-block holds no such entry.
  uint32_t subBlockWordLength(uint32_t block, uint32_t subBlock, uint32_t entryIndex) const;
  uint32_t nextBlockFirstEntry(uint32_t block) const;
  EngineResult variantRanges(const char16_t* text, uint64_t n, std::vector<WordIdRange>* list,
                             uint8_t includeExact, uint8_t includeExactInVariants, uint8_t* exact);
  EngineResult trailingStrokeRanges(const char16_t* text, uint64_t n,
                                    std::vector<WordIdRange>* list, uint8_t includeExact,
                                    uint8_t* exact);
  EngineResult scanConsonantBlock(const char16_t* text, uint64_t n, std::vector<WordIdRange>* list);
  EngineResult refineConsonantRanges(const char16_t* text, uint64_t n,
                                     std::vector<WordIdRange>* list);
  EngineResult expandShortPrefix(char16_t (&text)[4], uint64_t n, uint64_t from,
                                 std::vector<PrefixRange>* list);

  uint32_t scramblingScheme_ = 0;
  // The file's bytes: the mapping (scrambled as stored), or the descrambled image of file_.
  MappedImage mapping_;
  const uint8_t* image_ = nullptr;
  uint32_t imageSize_ = 0;
  bool imageMapped_ = false;
  uint8_t rawHeader_[kPackedDictionaryHeaderSize] = {};
  DictionaryHeader header_ = {};
  std::unique_ptr<DictionaryIndexEntry[]> blockIndex_;     // B + 1, the last a sentinel
  std::unique_ptr<DictionaryBlockHeader[]> blockHeaders_;  // B + 1, the last zero
  std::unique_ptr<std::unique_ptr<DictionaryIndexEntry[]>[]> subBlockTables_;  // null when S = 0
  BlockCodec codec_;
  CodecArray<DecodedEntry> slotEntries_[kMaxCacheSlots];
  uint32_t slotEntryCounts_[kMaxCacheSlots] = {};
  CacheSlot slots_[kMaxCacheSlots];
  struct RetiredSubBlock {
    uint32_t block;
    uint32_t subBlock;
    uint32_t entryCount;
    uint64_t lastUse;
    uint64_t capacity;  // units of text
    std::unique_ptr<char16_t[]> text;
    CodecArray<DecodedEntry> entries;
  };
  std::vector<RetiredSubBlock> retired_;
  uint64_t retiredUnits_ = 0;  // text units the retired list holds
  uint64_t retiredClock_ = 0;
  // The words of a Korean dictionary whose reading decoded their sub-block, in sets by WordId
  // hash, the least recently read of a set replaced first (id 0: empty). Its words are stored as
  // jamo, so a sub-block holds the words of one initial and vowel, thousands of them, and the
  // list after a first letter shows words of many sub-blocks: the same ones whenever that letter
  // is typed again, long after their sub-blocks have left the cache.
  struct RecentWord {
    WordId id;
    uint8_t attribute;
    uint64_t lastUse;
    char16_t text[kRecentWordUnits];  // NUL-terminated
  };
  // The first of the id's set, nullptr for a dictionary that keeps none.
  RecentWord* recentWordSet(WordId id);
  std::unique_ptr<RecentWord[]> recentWords_;
  uint64_t recentWordClock_ = 0;
  std::vector<WordIdRange> elisionRanges_;
  uint8_t elisionRangesBuilt_ = 0;
  uint32_t useClock_ = 0;
  uint16_t cacheSize_;
  const uint8_t* attributeView_ = nullptr;  // into attributeBytes_
  CodecArray<uint8_t> attributeBytes_;
  uint16_t currentSlot_ = 0;
  uint8_t modified_ = 0;
  KeyPrefixTable correctionRules_;
  uint8_t rulesLoaded_ = 0;
  const LocaleRecord* localeRecord_ = nullptr;
  std::vector<WordIdRange> consonantRanges_;
  char16_t consonantQuery_[kKoreanDecomposeUnits] = {};
  uint64_t consonantQueryLength_ = 0;
  std::unique_ptr<WordPrefixIndex> prefixIndex_;
  CjkBridgeInterface* cjkBridge_ = nullptr;
  std::map<WordId, std::vector<CharacterCount>> characterCounts_;
  // Readings: list i (values readingValues_[readingOffsets_[i]] up to readingOffsets_[i + 1])
  // belongs to the trie key with id i; K = readingOffsets_.size() - 1 lists, none when empty.
  SuccinctTrie readingTrie_;
  std::vector<uint32_t> readingOffsets_;
  std::vector<uint32_t> readingValues_;
};
