// KeyPrefixTable: for each sequence of one, two or three keys of a keyboard layout, the character
// prefixes of a compressed dictionary's words that those keys type, and for each prefix the range
// of words that begin with it. Read from the dictionary's key-sequence prefix file (".vqn"), made
// for one dictionary, one data version of it and one keyboard type.
//
// It serves exact lookups from ambiguous keys (findEntries) and the correction of short input:
// input of one to three keys is matched against every prefix of that length through the
// EditDistanceMatrix and the words of the prefixes that pass are ranked by cost and usage count
// (collectCorrections); for longer input the three-key prefixes that pass against the first three
// typed keys narrow the word ranges that the dictionary then walks with the whole input
// (collectThreeKeyMatches). For Chinese and Japanese dictionaries the words are phrases of the
// CJK converter, reached through the dictionary's CjkPhraseLookup.
//
// File (".vqn"; the format version u32 stands little-endian, every other number big-endian):
//   header   u8 0 | u32 format version (1) | u8 dictionary id       (versioned form)
//            u8 dictionary id, not 0                                  (short form: version 1)
//            then u32 data version | u16 keyboard type
//   sections three, key lengths 1, 2 and 3 in this order:
//            u8 key length k | u16 row count | rows
//   row      k key bytes (first key first) | u16 entry count | entries
//   entry    k x u16 characters | u8 flags | u32 first WordId | u32 last WordId
//   flags    bit 7: the k characters are a word (the first WordId); bit 6: the first k - 1
//            characters are a word; bits 0-5: how many extensions to look at (budget)
// Rows stand in ascending order of their packed key (the keys in one u32, first key highest).
// Every count is checked against the bytes left before anything is allocated from it; a section
// of another key length, rows out of order or a file that ends early are refused with 11, and
// nothing of it stays loaded. All entries live in one pool; rows without entries are dropped.
//
// Read-only once loaded; used on the engine's command thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CorrectionDictionary.h"
#include "EditDistanceMatrix.h"
#include "EngineResult.h"
#include "LocaleCodePairs.h"
#include "RankedList.h"
#include "ZOMPal.h"

// A key record of the lists the collections fill: an id range (WordIds, or for Chinese and
// Japanese dictionaries the key ids of a converter's phrase) with the phrase's text. The CJK
// converters append the same record.
struct PhraseKeyRecord {
  uint32_t firstId;
  uint32_t lastId;
  uint32_t flags;  // kPhraseKeyByDistance, or the converter's flag word
  uint32_t reserved;
  uint32_t trieIndex;
  char16_t text[258];  // NUL-terminated
  uint64_t textLength;
};

// A record whose prefix passed the entry test only through the edit distance, not position by
// position; the dictionary does not rescore such ranges.
inline constexpr uint32_t kPhraseKeyByDistance = 0x02;

// What the prefix tables ask of the CJK converter behind a Chinese or Japanese dictionary.
class CjkPhraseLookup {
 public:
  virtual ~CjkPhraseLookup() = default;

  // Appends every phrase key that begins with the text to the list (trie selection 1 the first
  // trie, 2 all but the first, else all): 1 when the list is not empty afterwards, 3 when it is, 0
  // when a query cannot be set, 110 for a null text, zero length or null list.
  virtual EngineResult predictPhrases(const char16_t* text, uint64_t length,
                                      std::vector<PhraseKeyRecord>* list,
                                      uint32_t trieSelection) = 0;
  // The id of the NUL-terminated phrase: 1, 3 when absent, 110 for a null text.
  virtual EngineResult findPhraseId(const char16_t* text, uint32_t* id, uint32_t* flag,
                                    int32_t* trieIndex, uint32_t mode) = 0;
};

struct KeyPrefixEntry {
  char16_t characters[3];  // zero beyond the key length
  uint8_t isWord : 1;
  uint8_t prefixIsWord : 1;
  uint8_t budget : 6;
  uint32_t firstWordId;
  uint32_t lastWordId;
};

struct KeyPrefixRow {
  const KeyPrefixEntry* entries;  // into the pool
  uint32_t packedKey;
  uint16_t entryCount;
};

class KeyPrefixTable {
 public:
  static constexpr uint32_t kMaxKeys = 3;
  // A word added only because its two keys may have been swapped: last of the ranking.
  static constexpr uint32_t kSwappedPairCost = 1000000;

  KeyPrefixTable() = default;
  ~KeyPrefixTable() { release(); }
  KeyPrefixTable(const KeyPrefixTable&) = delete;
  KeyPrefixTable& operator=(const KeyPrefixTable&) = delete;

  // Frees the rows and the pool; 1.
  EngineResult release();
  // Reads the open file (its memory image) and closes it without writing, whatever the outcome:
  // 1; 15 already loaded; 11 a file that ends early or breaks the layout; 16 no memory; 13 no
  // file.
  EngineResult load(ZOMPalContext* context, ZOMPalFile* file);
  // load, then 23 when the keyboard type, dictionary id or data version differ (the tables stay
  // loaded; the caller does not use them).
  EngineResult loadAndVerify(ZOMPalContext* context, ZOMPalFile* file, uint16_t keyboardType,
                             uint8_t dictionaryId, uint32_t dataVersion);
  EngineResult headerValues(uint16_t* keyboardType, uint8_t* dictionaryId,
                            uint32_t* dataVersion) const;
  // Over the one-key table: the smallest first and largest last WordId and their span; all 0
  // without rows.
  void wordIdSpan(uint32_t* first, uint32_t* last, uint32_t* span) const;
  // Whether every entry of every table is a range first <= last of the count words from
  // firstWordId on: 1, else 23.
  EngineResult checkWordRanges(uint32_t firstWordId, uint32_t count) const;
  // The minimum usage counts by word length that corrected words must reach (not owned; null
  // for none): the locale record's code pairs.
  void setLocaleRecord(const LocaleCodePairs* minimumCounts) { minimumCounts_ = minimumCounts; }

  // Appends the entries of the row of the k key codes: 1; 3 no such row; 13 k not 1 to 3 or a
  // null argument; 15 not loaded.
  EngineResult findEntries(uint32_t keyCount, const uint8_t* keys,
                           std::vector<const KeyPrefixEntry*>* out) const;
  // With append set, a record of each entry's range for a dictionary that is not CJK: 1; 3 none.
  EngineResult findWordRanges(uint32_t table, const uint8_t* keys, uint8_t append,
                              std::vector<PhraseKeyRecord>* out,
                              CorrectionDictionary* dictionary) const;

  // The corrections of input of `table` keys (the matrix holds them): the words of the passing
  // prefixes go into the ranked list by cost and usage count, a record of each passing range
  // into out. 1, 3 nothing collected, 13, 15, or the first failure of a step.
  EngineResult collectCorrections(uint32_t table, uint32_t unused, EditDistanceMatrix* matrix,
                                  std::vector<PhraseKeyRecord>* out,
                                  CorrectionDictionary* dictionary, RankedList* ranked,
                                  WordCountSource* counts);
  // The same over the prefixes that begin with an elision character.
  EngineResult collectElisionCorrections(uint32_t table, uint32_t unused,
                                         EditDistanceMatrix* matrix,
                                         std::vector<PhraseKeyRecord>* out,
                                         CorrectionDictionary* dictionary, RankedList* ranked,
                                         WordCountSource* counts);
  // The ranges of the three-key prefixes that pass against the first three typed keys (the
  // matrix holds them): 1, 3 none, 13 no matrix, 15 not loaded.
  EngineResult collectThreeKeyMatches(EditDistanceMatrix* matrix, std::vector<PhraseKeyRecord>* out,
                                      CorrectionDictionary* dictionary);
  EngineResult collectElisionThreeKeyMatches(EditDistanceMatrix* matrix,
                                             std::vector<PhraseKeyRecord>* out,
                                             CorrectionDictionary* dictionary);

  bool isLoaded() const { return loaded_ != 0; }
  uint16_t rowCount(uint32_t table) const {
    return table >= 1 && table <= kMaxKeys ? tables_[table - 1].rowCount : 0;
  }
  const KeyPrefixRow* rows(uint32_t table) const {
    return table >= 1 && table <= kMaxKeys ? tables_[table - 1].rows.get() : nullptr;
  }
  uint32_t formatVersion() const { return formatVersion_; }

  // Dictionary kinds by id byte: 'B' and 'S' Korean, 'D', 'E' and 195 Chinese, 'C' Japanese.
  static bool isKorean(uint8_t id) { return id == 'B' || id == 'S'; }
  static bool isChinese(uint8_t id) { return id == 'D' || id == 'E' || id == 195; }
  static bool isJapanese(uint8_t id) { return id == 'C'; }
  static bool isChineseOrJapanese(uint8_t id) { return isChinese(id) || isJapanese(id); }

 private:
  struct Table {
    std::unique_ptr<KeyPrefixRow[]> rows;
    uint16_t rowCount = 0;
  };
  class Collection;

  EngineResult read(const uint8_t* data, size_t size);
  EngineResult collect(uint32_t table, EditDistanceMatrix* matrix,
                       std::vector<PhraseKeyRecord>* out, CorrectionDictionary* dictionary,
                       RankedList* ranked, WordCountSource* counts, bool elision);
  EngineResult collectThreeKeys(EditDistanceMatrix* matrix, std::vector<PhraseKeyRecord>* out,
                                CorrectionDictionary* dictionary, bool elision);
  const KeyPrefixRow* findRow(uint32_t table, uint32_t packedKey) const;

  Table tables_[kMaxKeys];
  uint16_t keyboardType_ = 0;
  uint8_t dictionaryId_ = 0;
  uint32_t dataVersion_ = 0;
  uint32_t formatVersion_ = 0;
  uint8_t loaded_ = 0;
  const LocaleCodePairs* minimumCounts_ = nullptr;
  std::unique_ptr<KeyPrefixEntry[]> entryPool_;
  uint32_t poolUsed_ = 0;
  uint32_t poolSize_ = 0;
};
