// Typing-error correction in a compressed dictionary: the session's key map, the key-sequence
// prefix table of its layout, the word ranges of ambiguous keys and the corrected search.
//
// Error correction works on keys, not characters: a word is a candidate for mistyped input when
// the keys that type it are close to the keys that were pressed. Short input (one to three keys)
// is matched against every prefix of the table; longer input takes the word ranges of the
// three-key prefixes that pass against its first three keys and scores every word of them with
// the whole input. The caller's state flag says that those ranges are already collected, so that
// each further key only rescores them.
#include <algorithm>

#include "UnicodeCase.h"
#include "engine/base/RecordList.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "input/KeyMapIndex.h"
#include "input/KeyedToken.h"
#include "input/LocaleRecord.h"

CjkPhraseLookup* CompressedDictionary::phraseLookup() const { return cjkBridge_; }

EngineResult CompressedDictionary::loadCorrectionRulesWithFlag(ZOMPalFile* file,
                                                               KeyMapIndex* keyMap,
                                                               const char* path, uint32_t flag) {
  EngineResult result = kResultSuccess;
  if (loaded_ == 0) {
    result = kResultNotInitialised;
  } else if (keyMap == nullptr) {
    result = kResultMissingObject;
  } else if (path != nullptr) {
    return attachKeyMapAndRules(file, keyMap, path, flag);
  }
  // The table closes the file it reads; a file that never reaches it is closed here.
  if (file != nullptr) ZOMPal_CloseFileNoCommit(fileAdapter_.context(), file);
  return result;
}

EngineResult CompressedDictionary::attachKeyMapAndRules(ZOMPalFile* file, KeyMapIndex* keyMap,
                                                        const char* path, uint32_t) {
  if (loaded_ == 0 || keyMap == nullptr || path == nullptr) {
    if (file != nullptr) ZOMPal_CloseFileNoCommit(fileAdapter_.context(), file);
    return loaded_ == 0 ? kResultNotInitialised : kResultMissingObject;
  }
  keyMap_ = keyMap;
  unloadCorrectionRules();
  EngineResult result =
      correctionRules_.loadAndVerify(fileAdapter_.context(), file, keyMap->keyboardType(),
                                     dictionaryId_, header_.dataVersion >> 16);
  if (result == kResultSuccess && !isCjkDictionaryId(dictionaryId_)) {
    // Every range must lie inside this dictionary, not only the highest one: the searches walk
    // them word by word.
    uint32_t first = 0;
    uint32_t count = 0;
    getEntryRange(&first, &count);
    result = correctionRules_.checkWordRanges(first, count);
  }
  if (result != kResultSuccess) return result;
  rulesLoaded_ = 1;
  rebuildCharacterMap();
  return kResultSuccess;
}

EngineResult CompressedDictionary::unloadCorrectionRules() {
  correctionRules_.release();
  rulesLoaded_ = 0;
  return kResultSuccess;
}

uint8_t CompressedDictionary::isNordicLanguage() {
  const char16_t* code = getLanguageCode();
  if (code == nullptr) return 0;
  for (const char16_t* name : {u"nor", u"dan", u"ice"}) {
    bool same = true;
    for (int i = 0; i < 3 && same; ++i)
      same = code[i] != 0 && unicodeToLowerChar(code[i]) == name[i];
    if (same) return 1;
  }
  return 0;
}

EngineResult CompressedDictionary::readWord(WordId id, char16_t (&text)[kWordBufferUnits],
                                            uint64_t* length, uint8_t* attribute) {
  WordCursor cursor = {text, 0, 0, 0, 0, 0};
  EngineResult result = seekWord(id, &cursor);
  if (result == kResultSuccess) result = readCursorWord(&cursor);
  *length = std::min<uint64_t>(cursor.length, kWordBufferUnits - 1);
  if (attribute != nullptr) *attribute = cursor.attribute;
  return result;
}

bool CompressedDictionary::isActiveAlternative(char16_t base, char16_t unit) {
  uint16_t row = 0;
  return findSpecialCharacter(base, &row) != 0 && isAlternativeOf(row, unit) != 0;
}

// Whether a word's unit may stand at a typed position: any character of the key that typed it
// (or one of their active alternatives) for a character typed by key, else the typed character
// itself or one of its active alternatives.
bool CompressedDictionary::unitMatches(KeyedToken* token, uint64_t position, char16_t unit) {
  const char16_t typed = token->textData()[position];
  if (!token->attributeBit1(position)) return unit == typed || isActiveAlternative(typed, unit);
  uint32_t count = 0;
  const char16_t* codes = nullptr;
  if (!token->keyInfoAt(position, keyMap_, &count, &codes)) {
    uint8_t key = 0;
    const KeyMapIndexEntry* entry =
        keyOfAlternative(typed, &key) != 0 ? keyMap_->findByKeyCode(key) : nullptr;
    if (entry == nullptr || entry->key == nullptr) return false;
    count = entry->key->codeCount;
    codes = entry->key->codes;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (unit == codes[i] || isActiveAlternative(codes[i], unit)) return true;
  }
  return false;
}

EngineResult CompressedDictionary::narrowByText(KeyedToken* token,
                                                const std::vector<const KeyPrefixEntry*>& entries,
                                                bool exactLength, std::vector<WordIdRange>* out) {
  const uint64_t n = token->textLength();
  const bool ligatures = skipsLigatureAlternatives() == 0;
  for (const KeyPrefixEntry* entry : entries) {
    bool open = false;
    WordId runFirst = 0;
    WordId runLast = 0;
    for (uint64_t w = entry->firstWordId; w <= entry->lastWordId; ++w) {
      const WordId id = static_cast<WordId>(w);
      char16_t text[kWordBufferUnits];
      uint64_t length = 0;
      uint8_t attribute = 0;
      EngineResult result = readWord(id, text, &length, &attribute);
      if (result != kResultSuccess) return result;
      // A ligature stands for two typed letters, so such a word may be one unit shorter.
      const bool ligature = ligatures && (attribute & kWordLigatureWord) != 0;
      const bool fits = length >= n ? !(length > n && exactLength) : ligature && length + 1 == n;
      bool matches = fits;
      if (fits) {
        uint64_t position = ligature && length < n ? 2 : 3;
        const uint64_t end = std::min<uint64_t>(n, ligature ? length + 1 : length);
        for (uint64_t j = 3; j < end && matches; ++j, ++position) {
          matches = unitMatches(token, j, text[position]);
        }
      }
      if (matches) {
        if (!open) runFirst = id;
        runLast = id;
        open = true;
      } else if (open) {
        open = false;
        if (!appendRecord(out, WordIdRange{runFirst, runLast})) return kResultOutOfMemory;
      }
    }
    if (open && !appendRecord(out, WordIdRange{runFirst, runLast})) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

EngineResult CompressedDictionary::findByKeySequence(KeyedToken* token,
                                                     std::vector<WordIdRange>* out,
                                                     uint8_t completionsAllowed,
                                                     uint8_t skipElision) {
  if (rulesLoaded_ == 0 || keyMap_ == nullptr || token == nullptr || out == nullptr) {
    return kResultBadArgument;
  }
  const uint64_t n = token->textLength();
  if (n == 0) return kResultNotFound;
  const uint32_t k = static_cast<uint32_t>(std::min<uint64_t>(n, KeyPrefixTable::kMaxKeys));
  uint8_t keys[KeyPrefixTable::kMaxKeys] = {};
  for (uint32_t i = 0; i < k; ++i) {
    if (!token->keyCodeAt(i, keyMap_, &keys[i]) &&
        keyOfAlternative(token->textData()[i], &keys[i]) == 0) {
      return kResultNotFound;
    }
  }
  std::vector<const KeyPrefixEntry*> entries;
  const EngineResult found = correctionRules_.findEntries(k, keys, &entries);
  if (found != kResultSuccess) return found;
  std::vector<const KeyPrefixEntry*> kept;
  for (const KeyPrefixEntry* entry : entries) {
    if (skipElision != 0 && isElisionCharacter(entry->characters[0]) != 0) continue;
    bool matches = true;
    for (uint32_t i = 0; i < k && matches; ++i) {
      if (token->attributeBit1(i)) continue;
      const char16_t typed = token->textData()[i];
      matches = entry->characters[i] == typed || isActiveAlternative(typed, entry->characters[i]);
    }
    if (matches && !appendRecord(&kept, entry)) return kResultOutOfMemory;
  }
  if (kept.empty()) return kResultNotFound;
  if (n > KeyPrefixTable::kMaxKeys) return narrowByText(token, kept, completionsAllowed == 0, out);
  std::vector<WordIdRange> ranges;
  for (const KeyPrefixEntry* entry : kept) {
    if (!appendRecord(&ranges, WordIdRange{entry->firstWordId, entry->lastWordId})) {
      return kResultOutOfMemory;
    }
  }
  if (completionsAllowed == 0) return splitWordIdRangesByLength(n, ranges, out);
  for (const WordIdRange& range : ranges) {
    if (!appendRecord(out, range)) return kResultOutOfMemory;
  }
  return kResultSuccess;
}

// Scores the words of the candidate ranges against the whole input.
class CompressedDictionary::CorrectionSearch {
 public:
  CorrectionSearch(CompressedDictionary& dictionary, EditDistanceMatrix* matrix,
                   RankedList* withinTolerance, RankedList* others, WordCountSource* counts)
      : dictionary_(dictionary),
        matrix_(matrix),
        withinTolerance_(withinTolerance),
        others_(others),
        counts_(counts) {}

  // The runs of the range's words that match, from the last word down.
  EngineResult scoreRange(const PhraseKeyRecord& range, std::vector<PhraseKeyRecord>* runs);

 private:
  EngineResult scoreWord(WordId id, uint32_t flags, bool* added);
  EngineResult add(WordId id, int32_t cost, uint64_t length, bool withinTolerance);
  bool closeRun(const PhraseKeyRecord& range, std::vector<PhraseKeyRecord>* runs);

  CompressedDictionary& dictionary_;
  EditDistanceMatrix* matrix_;
  RankedList* withinTolerance_;
  RankedList* others_;
  WordCountSource* counts_;
  bool open_ = false;
  WordId runFirst_ = 0;
  WordId runLast_ = 0;
};

bool CompressedDictionary::CorrectionSearch::closeRun(const PhraseKeyRecord& range,
                                                      std::vector<PhraseKeyRecord>* runs) {
  if (!open_) return true;
  open_ = false;
  PhraseKeyRecord run{};
  run.firstId = runFirst_;
  run.lastId = runLast_;
  run.flags = range.flags;
  return appendRecord(runs, run);
}

EngineResult CompressedDictionary::CorrectionSearch::add(WordId id, int32_t cost, uint64_t length,
                                                         bool withinTolerance) {
  uint32_t count = 0;
  const EngineResult result = counts_->getWordCount(id, &count);
  if (result != kResultSuccess) return result;
  uint16_t minimum = 0;
  const LocaleRecord* record = dictionary_.localeRecord_;
  if (cost != 0 && record != nullptr &&
      findLocaleEntryValue(&record->codePairs, static_cast<uint16_t>(length), &minimum) != 0 &&
      count < minimum) {
    return kResultSuccess;
  }
  RankedList* list = withinTolerance ? withinTolerance_ : others_;
  return list->insert(static_cast<int32_t>(id), static_cast<uint32_t>(cost), count);
}

EngineResult CompressedDictionary::CorrectionSearch::scoreWord(WordId id, uint32_t flags,
                                                               bool* added) {
  *added = false;
  char16_t text[kWordBufferUnits];
  uint64_t length = 0;
  EngineResult result = dictionary_.readWord(id, text, &length, nullptr);
  if (result != kResultSuccess) return result;
  const uint32_t units = static_cast<uint32_t>(length);
  if (!dictionary_.isKorean() && (flags & kPhraseKeyByDistance) == 0) {
    int32_t cost = 0;
    int32_t withinLength = 0;
    int32_t valid = 0;
    result = matrix_->scoreCandidate(text, units, &cost, &withinLength, &valid, &dictionary_);
    if (result != kResultSuccess) return result;
    if (valid == 1) {
      *added = true;
      return add(id, cost, length, withinLength == 1);
    }
  }
  int32_t within = 0;
  result = matrix_->matchPrefix(text, units, &within, &dictionary_);
  if (result != kResultSuccess || within != 1) return result;
  const uint32_t typed = matrix_->inputLength();
  const bool withinTolerance = matrix_->withinLengthTolerance(units);
  int64_t cost = matrix_->rowCost(withinTolerance ? units : typed);
  if (units < typed && matrix_->matchedColumns() < typed) {
    // Typed keys the shorter word never reached each count as one edit.
    cost += int64_t{EditDistanceMatrix::kCostPerEdit} * (typed - matrix_->matchedColumns());
    if (cost > matrix_->costLimit()) return kResultSuccess;
  }
  *added = true;
  return add(id, static_cast<int32_t>(cost), length, withinTolerance);
}

EngineResult CompressedDictionary::CorrectionSearch::scoreRange(
    const PhraseKeyRecord& range, std::vector<PhraseKeyRecord>* runs) {
  open_ = false;
  for (uint64_t w = uint64_t{range.lastId} + 1; w-- > range.firstId;) {
    const WordId id = static_cast<WordId>(w);
    bool added = false;
    const EngineResult result = scoreWord(id, range.flags, &added);
    if (result != kResultSuccess) return result;
    if (added) {
      if (!open_) runLast_ = id;
      runFirst_ = id;
      open_ = true;
    } else if (!closeRun(range, runs)) {
      return kResultOutOfMemory;
    }
  }
  return closeRun(range, runs) ? kResultSuccess : kResultOutOfMemory;
}

EngineResult CompressedDictionary::findCorrections(const char16_t* keys, uint64_t length,
                                                   uint32_t tableOption, EditDistanceMatrix* matrix,
                                                   uint8_t elisionMode,
                                                   std::vector<PhraseKeyRecord>* candidates,
                                                   std::vector<PhraseKeyRecord>* results,
                                                   RankedList* withinTolerance, RankedList* others,
                                                   WordCountSource* counts, uint8_t* state) {
  if (rulesLoaded_ == 0 || keyMap_ == nullptr || results == nullptr) return kResultBadArgument;
  if (length == 0) return kResultNotFound;
  if (keys == nullptr || matrix == nullptr || withinTolerance == nullptr || counts == nullptr ||
      state == nullptr || length > UINT32_MAX) {
    return kResultBadArgument;
  }
  correctionRules_.setLocaleRecord(localeRecord_ != nullptr ? &localeRecord_->codePairs : nullptr);
  const uint32_t typed = static_cast<uint32_t>(length);
  if (typed <= KeyPrefixTable::kMaxKeys) {
    results->clear();
    EngineResult result = matrix->setInput(keys, typed, this);
    if (result != kResultSuccess) return result;
    result = elisionMode != 0
                 ? correctionRules_.collectElisionCorrections(typed, tableOption, matrix, results,
                                                              this, withinTolerance, counts)
                 : correctionRules_.collectCorrections(typed, tableOption, matrix, results, this,
                                                       withinTolerance, counts);
    if (result != kResultSuccess && result != kResultNotFound) return result;
    // The ranges of three keys are the three-key candidates of the next, longer input only where
    // the results list is the candidate list.
    if (typed == KeyPrefixTable::kMaxKeys) *state = candidates == results && !results->empty();
    return kResultSuccess;
  }
  if (candidates == nullptr) return kResultNotFound;
  if (others == nullptr) return kResultBadArgument;
  if (candidates != results) results->clear();
  EngineResult result = kResultSuccess;
  if (*state == 0) {
    candidates->clear();
    if ((result = matrix->setInput(keys, KeyPrefixTable::kMaxKeys, this)) != kResultSuccess) {
      return result;
    }
    result = elisionMode != 0
                 ? correctionRules_.collectElisionThreeKeyMatches(matrix, candidates, this)
                 : correctionRules_.collectThreeKeyMatches(matrix, candidates, this);
    if (result != kResultSuccess && result != kResultNotFound) return result;
    if (!candidates->empty()) *state = 1;
  }
  if ((result = matrix->setInput(keys, typed, this)) != kResultSuccess) return result;
  // The ranges are walked in word order, so that the ranges of one sub-block follow each other
  // and it is decoded once, not again for every range after the block cache has moved on.
  std::vector<uint32_t> order;
  if (!resizeRecords(&order, candidates->size())) return kResultOutOfMemory;
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [candidates](uint32_t a, uint32_t b) {
    return (*candidates)[a].firstId < (*candidates)[b].firstId;
  });
  CorrectionSearch search(*this, matrix, withinTolerance, others, counts);
  std::vector<PhraseKeyRecord> runs;
  for (const uint32_t i : order) {
    const PhraseKeyRecord range = (*candidates)[i];
    if ((result = search.scoreRange(range, &runs)) != kResultSuccess) return result;
  }
  if (candidates == results) {
    // The list now holds runs, no longer the three-key candidates: the next key collects them
    // again, so that every input is answered as by a search that starts afresh.
    results->swap(runs);
    *state = 0;
  } else {
    for (const PhraseKeyRecord& run : runs) {
      if (!appendRecord(results, run)) return kResultOutOfMemory;
    }
  }
  return results->empty() ? kResultNotFound : kResultSuccess;
}
