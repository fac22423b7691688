// The collections of the key-sequence prefix table: corrected words of short input and the
// three-key ranges that narrow the search of longer input.
//
// The entry test of a prefix against the typed keys: the position test of the matrix
// (scoreCandidate; not for Korean, whose jamo keys are compared by edit distance only), else the
// prefix match of the matrix (not in the correction collections of the Japanese dictionary), else,
// for three characters, the first three of them against the first two typed keys. Chinese prefixes
// that fail the position test are rejected outright except in the elision variants.
#include <cstring>

#include "CharClass.h"
#include "KeyPrefixTable.h"
#include "engine/base/RecordList.h"

// Tests the entries of a prefix table against the typed keys held in the matrix and turns those
// that pass into ranked words, id ranges or predicted phrases. The public collection methods only
// choose the elision flag; collect and collectThreeKeys do the walking, with one Collection per
// call that carries the matrix, dictionary and ranking. start must run first, because the language
// flags it sets steer the later steps. For corrections, addWords inserts the prefix's own word and
// passes on to one of three extension methods for longer words. The first failing step ends the
// walk, and what was collected before it stays.
class KeyPrefixTable::Collection {
 public:
  Collection(const KeyPrefixTable& table, EditDistanceMatrix* matrix,
             CorrectionDictionary* dictionary, RankedList* ranked, WordCountSource* counts,
             bool elision, bool corrections)
      : table_(table),
        matrix_(matrix),
        dictionary_(dictionary),
        ranked_(ranked),
        counts_(counts),
        elision_(elision),
        corrections_(corrections) {}

  // Until this has run the three language flags are false and a Korean or Chinese dictionary would
  // be handled like a plain one. The callers give up when the id cannot be read.
  EngineResult start() {
    const EngineResult result = dictionary_->getDictionaryId(&id_);
    korean_ = isKorean(id_);
    chinese_ = isChinese(id_);
    japanese_ = isJapanese(id_);
    return result;
  }
  bool chineseOrJapanese() const { return chinese_ || japanese_; }
  // Outside the elision variant no entry is skipped; within it, entries stay only if the
  // dictionary accepts their first character as an elision character.
  bool skips(const KeyPrefixEntry& entry) const {
    return elision_ && dictionary_->isElisionCharacter(entry.characters[0]) == 0;
  }

  EngineResult test(const KeyPrefixEntry& entry, uint32_t k, bool* passed, int32_t* cost,
                    bool* byDistance);
  // With exactForm the first k - 1 characters are the word to add and nothing else is; without it,
  // the k characters if they are a word, then longer words.
  EngineResult addWords(const KeyPrefixEntry& entry, uint32_t k, int32_t cost, bool exactForm,
                        std::vector<PhraseKeyRecord>* phrases);
  static EngineResult appendRange(const KeyPrefixEntry& entry, bool byDistance,
                                  std::vector<PhraseKeyRecord>* out);

 private:
  // The position test, else the prefix match at length k: whether the keys pass and their cost.
  EngineResult scoreExtension(const char16_t* keys, uint32_t k, bool* accepted, int32_t* cost);
  EngineResult identify(const char16_t* keys, uint32_t length, WordId* id, uint32_t* count);
  EngineResult insert(WordId id, uint32_t count, uint32_t length, int32_t cost);
  EngineResult addShortExtensions(const KeyPrefixEntry& entry, uint32_t k);
  EngineResult addRangeExtensions(const KeyPrefixEntry& entry);
  EngineResult addPhraseExtensions(const KeyPrefixEntry& entry,
                                   std::vector<PhraseKeyRecord>* phrases);

  const KeyPrefixTable& table_;
  EditDistanceMatrix* matrix_;
  CorrectionDictionary* dictionary_;
  // Null, like counts_, when collectThreeKeys builds the object: that walk uses test and
  // appendRange and must not call addWords, which needs both.
  RankedList* ranked_;
  WordCountSource* counts_;
  bool elision_;
  // True from collect, false from collectThreeKeys. It matters only for Japanese, whose prefix
  // match test leaves out when collecting corrections.
  bool corrections_;
  uint8_t id_ = 0;
  bool korean_ = false;
  bool chinese_ = false;
  bool japanese_ = false;
};

// A prefix that does not pass is still a success with passed false; other results are failures of
// the matrix. The cost means something only when passed is true.
EngineResult KeyPrefixTable::Collection::test(const KeyPrefixEntry& entry, uint32_t k, bool* passed,
                                              int32_t* cost, bool* byDistance) {
  *passed = false;
  *byDistance = false;
  *cost = 0;
  // Stays 0 for Korean, which skips the position test and so goes on to the distance test.
  int32_t valid = 0;
  if (!korean_) {
    int32_t withinLength = 0;
    const EngineResult result =
        matrix_->scoreCandidate(entry.characters, k, cost, &withinLength, &valid, dictionary_);
    if (result != kResultSuccess) return result;
  }
  // Passing here leaves byDistance false, so the range is later recorded without
  // kPhraseKeyByDistance.
  if (valid == 1) {
    *passed = true;
    return kResultSuccess;
  }
  if (chinese_ && !elision_) return kResultSuccess;
  // From here on the cost is the matrix's row cost for length k, replacing whatever the position
  // test left in it.
  int32_t within = 0;
  if (!(japanese_ && corrections_)) {
    const EngineResult result = matrix_->matchPrefix(entry.characters, k, &within, dictionary_);
    if (result != kResultSuccess) return result;
  }
  *cost = matrix_->rowCost(k);
  *passed = within == 1 || (k == 3 && matrix_->withinLimitOneKeyShort(3));
  *byDistance = *passed;
  return kResultSuccess;
}

EngineResult KeyPrefixTable::Collection::appendRange(const KeyPrefixEntry& entry, bool byDistance,
                                                     std::vector<PhraseKeyRecord>* out) {
  // Zeroed, so text, length and trie index stay empty: the record stands for a range of words, not
  // for one phrase.
  PhraseKeyRecord record{};
  record.firstId = entry.firstWordId;
  record.lastId = entry.lastWordId;
  record.flags = byDistance ? kPhraseKeyByDistance : 0;
  return appendRecord(out, record) ? kResultSuccess : kResultOutOfMemory;
}

// Stricter than test: there is no attempt with one key fewer, and the elision flag makes no
// difference.
EngineResult KeyPrefixTable::Collection::scoreExtension(const char16_t* keys, uint32_t k,
                                                        bool* accepted, int32_t* cost) {
  *accepted = false;
  *cost = 0;
  if (!korean_) {
    int32_t withinLength = 0;
    int32_t valid = 0;
    const EngineResult result =
        matrix_->scoreCandidate(keys, k, cost, &withinLength, &valid, dictionary_);
    if (result != kResultSuccess) return result;
    *accepted = valid == 1;
  }
  // Chinese and Japanese extensions have to pass the position test; the edit distance is tried for
  // the other dictionaries only.
  if (*accepted || chineseOrJapanese()) return kResultSuccess;
  int32_t within = 0;
  const EngineResult result = matrix_->matchPrefix(keys, k, &within, dictionary_);
  if (result != kResultSuccess) return result;
  *cost = matrix_->rowCost(k);
  *accepted = within == 1;
  return kResultSuccess;
}

// The WordId and count of a word of the dictionary, or of a phrase of the CJK converter (whose
// count is its trie index).
EngineResult KeyPrefixTable::Collection::identify(const char16_t* keys, uint32_t length, WordId* id,
                                                  uint32_t* count) {
  // Callers pass at most three characters, so the zeroed array of five keeps the text
  // NUL-terminated.
  char16_t text[kMaxKeys + 2] = {};
  std::memcpy(text, keys, length * sizeof(char16_t));
  if (chineseOrJapanese()) {
    uint32_t flag = 0;
    int32_t trieIndex = -1;
    // The lookup is not tested for null here; addWords does that before it reaches any call of
    // this method.
    const EngineResult result =
        dictionary_->phraseLookup()->findPhraseId(text, id, &flag, &trieIndex, japanese_ ? 512 : 1);
    *count = static_cast<uint32_t>(trieIndex);
    return result;
  }
  // count is left alone on this path; addWords fetches it from counts_ afterwards.
  return dictionary_->findWord(text, id);
}

EngineResult KeyPrefixTable::Collection::insert(WordId id, uint32_t count, uint32_t length,
                                                int32_t cost) {
  uint16_t minimum = 0;
  // The minimum applies to corrected words only; a word at cost 0 is kept however rare. With a
  // minimum of 5 for length 3, a word counted 4 times is dropped at cost 2 and kept at cost 0.
  // Dropping is reported as success so that the walk goes on.
  if (cost != 0 &&
      findLocaleEntryValue(table_.minimumCounts_, static_cast<uint16_t>(length), &minimum) != 0 &&
      count < minimum) {
    return kResultSuccess;
  }
  return ranked_->insert(static_cast<int32_t>(id), static_cast<uint32_t>(cost), count);
}

EngineResult KeyPrefixTable::Collection::addWords(const KeyPrefixEntry& entry, uint32_t k,
                                                  int32_t cost, bool exactForm,
                                                  std::vector<PhraseKeyRecord>* phrases) {
  const CharClassMask first = unicodeCharClass(entry.characters[0]);
  // Prefixes that start with a digit, and single punctuation characters, add no words. As this is
  // a success, collect still records the range of such an entry for a plain dictionary.
  if ((first & kCharClassDigit) != 0 || (k == 1 && (first & kCharClassPunctuation) != 0)) {
    return kResultSuccess;
  }
  // Not a success, so collect stops and returns it: without the converter no phrase can be
  // identified.
  if (chineseOrJapanese() && dictionary_->phraseLookup() == nullptr) return kResultFalse;
  WordId id = 0;
  uint32_t count = 0;
  // collect asks for this form from the second table on, so k - 1 is at least 1. A shorter text
  // that is not found is passed over without ending the walk.
  if (exactForm) {
    EngineResult result = identify(entry.characters, k - 1, &id, &count);
    if (result == kResultNotFound) return kResultSuccess;
    if (result == kResultSuccess && !chineseOrJapanese())
      result = counts_->getWordCount(id, &count);
    return result == kResultSuccess ? insert(id, count, k - 1, cost) : result;
  }
  if (entry.isWord) {
    EngineResult result = kResultSuccess;
    if (chineseOrJapanese()) {
      result = identify(entry.characters, k, &id, &count);
    } else {
      // The word equal to the prefix is the first of the entry's range, so no search by text is
      // needed.
      id = entry.firstWordId;
      result = counts_->getWordCount(id, &count);
    }
    if (result == kResultSuccess) result = insert(id, count, k, cost);
    if (result != kResultSuccess) return result;
  }
  if (entry.budget == 0) return kResultSuccess;
  // One- and two-key entries find their longer words in the next table. There is no four-key
  // table, so three-key entries turn to the word range or to the converter.
  if (k < kMaxKeys) return addShortExtensions(entry, k);
  return chineseOrJapanese() ? addPhraseExtensions(entry, phrases) : addRangeExtensions(entry);
}

// The words of the next table that extend the entry by one character.
EngineResult KeyPrefixTable::Collection::addShortExtensions(const KeyPrefixEntry& entry,
                                                            uint32_t k) {
  uint32_t budget = entry.budget;
  // tables_ counts from 0, so index k is the table of k + 1 keys: for k = 1, tables_[1] holds the
  // two-key rows.
  const Table& next = table_.tables_[k];
  for (uint32_t r = 0; r < next.rowCount && budget != 0; ++r) {
    const KeyPrefixRow& row = next.rows[r];
    for (uint32_t e = 0; e < row.entryCount; ++e) {
      const KeyPrefixEntry& extension = row.entries[e];
      // Entries that are no word or begin differently do not touch the budget. The whole table has
      // to be scanned because rows are sorted by keys, not by characters.
      if (!extension.isWord ||
          std::memcmp(extension.characters, entry.characters, k * sizeof(char16_t)) != 0) {
        continue;
      }
      bool accepted = false;
      int32_t cost = 0;
      EngineResult result = scoreExtension(extension.characters, k + 1, &accepted, &cost);
      if (result != kResultSuccess) return result;
      // A rejected Chinese or Japanese extension leaves the budget as it is, while a rejected one
      // of another dictionary still draws on it.
      if (!accepted && chineseOrJapanese()) continue;
      if (accepted) {
        WordId id = extension.firstWordId;
        uint32_t count = 0;
        // isWord was checked above, so the first id is the extension itself for a plain
        // dictionary; a phrase id has to be looked up by text.
        result = chineseOrJapanese() ? identify(extension.characters, k + 1, &id, &count)
                                     : counts_->getWordCount(id, &count);
        if (result == kResultSuccess) result = insert(id, count, k + 1, cost);
        if (result != kResultSuccess) return result;
      }
      if (budget == 0) break;
      --budget;
    }
  }
  return kResultSuccess;
}

// The four-character words of the entry's range, from the last down.
EngineResult KeyPrefixTable::Collection::addRangeExtensions(const KeyPrefixEntry& entry) {
  uint32_t budget = entry.budget;
  // Starts one past the last id and steps down after the comparison: range 10-12 visits 12, 11,
  // 10. The 64-bit counter keeps the + 1 from wrapping at the largest id, and a range that begins
  // at 0 still ends.
  for (uint64_t w = uint64_t{entry.lastWordId} + 1; w-- > entry.firstWordId && budget != 0;) {
    const WordId id = static_cast<WordId>(w);
    // Words of other lengths cost no budget. A four-character word costs one whether it is
    // accepted or not, so a budget of 3 scores at most three words.
    if (dictionary_->wordLength(id) != 4) continue;
    char16_t text[255];
    EngineResult result = dictionary_->getWord(id, text, nullptr);
    if (result != kResultSuccess) return result;
    bool accepted = false;
    int32_t cost = 0;
    result = scoreExtension(text, 4, &accepted, &cost);
    if (result != kResultSuccess) return result;
    if (accepted) {
      uint32_t count = 0;
      result = counts_->getWordCount(id, &count);
      if (result == kResultSuccess) result = insert(id, count, 4, cost);
      if (result != kResultSuccess) return result;
    }
    --budget;
  }
  return kResultSuccess;
}

// The four-character phrases the converter predicts from the entry's three characters.
EngineResult KeyPrefixTable::Collection::addPhraseExtensions(
    const KeyPrefixEntry& entry, std::vector<PhraseKeyRecord>* phrases) {
  // The elision variant passes null, so its three-character phrases are not extended.
  if (phrases == nullptr) return kResultSuccess;
  // The list is the caller's output and may already hold records of earlier entries; only those
  // appended by the next call are scored.
  const size_t before = phrases->size();
  // The predicted records stay in the list whether or not they are ranked. This is how collect's
  // output gets its Chinese and Japanese records, since it appends no ranges for them.
  dictionary_->phraseLookup()->predictPhrases(entry.characters, kMaxKeys, phrases, 3);
  uint32_t budget = entry.budget;
  for (size_t i = before; i < phrases->size() && budget != 0; ++i) {
    const PhraseKeyRecord record = (*phrases)[i];
    if (record.textLength != 4) continue;
    bool accepted = false;
    int32_t cost = 0;
    const EngineResult result = scoreExtension(record.text, 4, &accepted, &cost);
    if (result != kResultSuccess) return result;
    if (!accepted) continue;
    // The ids of a record share one text and hence one cost, with the trie index as count. Here
    // the budget counts inserted ids, not phrases looked at, and an id that insert drops for its
    // minimum count uses it up too.
    for (uint64_t id = uint64_t{record.lastId} + 1; id-- > record.firstId && budget != 0;) {
      const EngineResult inserted = insert(static_cast<WordId>(id), record.trieIndex, 4, cost);
      if (inserted != kResultSuccess) return inserted;
      --budget;
    }
  }
  return kResultSuccess;
}

EngineResult KeyPrefixTable::collectCorrections(uint32_t table, uint32_t,
                                                EditDistanceMatrix* matrix,
                                                std::vector<PhraseKeyRecord>* out,
                                                CorrectionDictionary* dictionary,
                                                RankedList* ranked, WordCountSource* counts) {
  return collect(table, matrix, out, dictionary, ranked, counts, false);
}

EngineResult KeyPrefixTable::collectElisionCorrections(
    uint32_t table, uint32_t, EditDistanceMatrix* matrix, std::vector<PhraseKeyRecord>* out,
    CorrectionDictionary* dictionary, RankedList* ranked, WordCountSource* counts) {
  return collect(table, matrix, out, dictionary, ranked, counts, true);
}

EngineResult KeyPrefixTable::collect(uint32_t table, EditDistanceMatrix* matrix,
                                     std::vector<PhraseKeyRecord>* out,
                                     CorrectionDictionary* dictionary, RankedList* ranked,
                                     WordCountSource* counts, bool elision) {
  // Tested before the arguments, so an unloaded table answers not initialised even when a pointer
  // is null; collectThreeKeys tests in the reverse order.
  if (loaded_ == 0) return kResultNotInitialised;
  if (table < 1 || table > kMaxKeys || matrix == nullptr || out == nullptr ||
      dictionary == nullptr || ranked == nullptr || counts == nullptr) {
    return kResultBadArgument;
  }
  Collection collection(*this, matrix, dictionary, ranked, counts, elision, true);
  EngineResult result = collection.start();
  if (result != kResultSuccess) return result;
  // The elision variant adds words without a phrase list.
  std::vector<PhraseKeyRecord>* phrases = elision ? nullptr : out;
  const char16_t* typed = matrix->inputKeys();
  const Table& rows = tables_[table - 1];
  for (uint32_t r = 0; r < rows.rowCount; ++r) {
    for (uint32_t e = 0; e < rows.rows[r].entryCount; ++e) {
      const KeyPrefixEntry& entry = rows.rows[r].entries[e];
      if (collection.skips(entry)) continue;
      // Ranks a word one character shorter than the entry when it matches the typed keys, as after
      // one key too many. A one-key entry has no shorter form. The entry itself is still tested in
      // full below.
      if (entry.prefixIsWord && table >= 2) {
        int32_t within = 0;
        result = matrix->matchPrefix(entry.characters, table - 1, &within, dictionary);
        if (result == kResultSuccess && within == 1) {
          result = collection.addWords(entry, table, matrix->rowCost(table - 1), true, phrases);
        }
        if (result != kResultSuccess) return result;
      }
      bool passed = false;
      bool byDistance = false;
      int32_t cost = 0;
      if ((result = collection.test(entry, table, &passed, &cost, &byDistance)) != kResultSuccess) {
        return result;
      }
      // When the test fails, one crosswise match is enough for the swapped-pair branch: typed "th"
      // admits the entry "he", since its first character equals the second typed key. That branch
      // adds words to the ranking but no range to out.
      if (passed) {
        result = collection.addWords(entry, table, cost, false, phrases);
        // The range is recorded even when addWords found no word to insert, since longer words may
        // still lie in it.
        if (result == kResultSuccess && !collection.chineseOrJapanese()) {
          result = Collection::appendRange(entry, byDistance, out);
        }
      } else if (!elision && table == 2 && entry.budget != 0 && matrix->inputLength() >= 2 &&
                 (entry.characters[0] == typed[1] || entry.characters[1] == typed[0])) {
        // The two keys may have been typed in the wrong order: kept at the end of the ranking.
        result = collection.addWords(entry, table, kSwappedPairCost, false, phrases);
      }
      if (result != kResultSuccess) return result;
    }
  }
  // Phrases are predicted from three characters only, so with one or two keys nothing was appended
  // here and an empty list does not mean that nothing was ranked.
  if (!elision && collection.chineseOrJapanese() && table <= 2) return kResultSuccess;
  // The list is not cleared at the start, so records the caller left in it count as found.
  return out->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult KeyPrefixTable::collectThreeKeyMatches(EditDistanceMatrix* matrix,
                                                    std::vector<PhraseKeyRecord>* out,
                                                    CorrectionDictionary* dictionary) {
  return collectThreeKeys(matrix, out, dictionary, false);
}

EngineResult KeyPrefixTable::collectElisionThreeKeyMatches(EditDistanceMatrix* matrix,
                                                           std::vector<PhraseKeyRecord>* out,
                                                           CorrectionDictionary* dictionary) {
  return collectThreeKeys(matrix, out, dictionary, true);
}

EngineResult KeyPrefixTable::collectThreeKeys(EditDistanceMatrix* matrix,
                                              std::vector<PhraseKeyRecord>* out,
                                              CorrectionDictionary* dictionary, bool elision) {
  if (matrix == nullptr || out == nullptr || dictionary == nullptr) return kResultBadArgument;
  if (loaded_ == 0) return kResultNotInitialised;
  // No ranking and no counts: this walk gathers ranges and leaves the scoring of whole words to
  // the dictionary.
  Collection collection(*this, matrix, dictionary, nullptr, nullptr, elision, false);
  EngineResult result = collection.start();
  if (result != kResultSuccess) return result;
  // The three-key table is used whatever the length of the input, so entries are compared at three
  // characters.
  const Table& rows = tables_[kMaxKeys - 1];
  for (uint32_t r = 0; r < rows.rowCount; ++r) {
    for (uint32_t e = 0; e < rows.rows[r].entryCount; ++e) {
      const KeyPrefixEntry& entry = rows.rows[r].entries[e];
      if (collection.skips(entry)) continue;
      bool passed = false;
      bool byDistance = false;
      int32_t cost = 0;
      if ((result = collection.test(entry, kMaxKeys, &passed, &cost, &byDistance)) !=
          kResultSuccess) {
        return result;
      }
      // Unlike collect, this walk does not give a failed entry a second chance as a swapped pair.
      if (!passed) continue;
      if (!collection.chineseOrJapanese()) {
        result = Collection::appendRange(entry, byDistance, out);
        if (result != kResultSuccess) return result;
      } else if (!elision && dictionary->phraseLookup() != nullptr) {
        // The phrases that begin with the three characters take the place of a range. The result
        // is not examined, so a prefix without phrases does not stop the walk; the elision variant
        // adds none.
        dictionary->phraseLookup()->predictPhrases(entry.characters, kMaxKeys, out, 3);
      }
    }
  }
  return out->empty() ? kResultNotFound : kResultSuccess;
}
