// The word check and the error-tolerant key searches of the Chinese converter. The word check
// asks whether the tables already hold a word (its characters) under a reading before the engine
// learns it. The corrected searches go through the key-prefix table of the bound Chinese
// dictionary, whose words are the converter's reading keys: the first one to three typed keys
// give the candidate prefixes, and the key tries give the readings that continue them.
#include <algorithm>
#include <cstring>

#include "ChineseConverter.h"
#include "CjkCorrection.h"
#include "RankedList.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/input/KeyedToken.h"
#include "engine/keyboard/EditDistanceMatrix.h"

namespace {

// The trie range of a selection: 1 the first trie, 2 all but the first, any other all.
void selectionRange(uint32_t selection, uint16_t tries, uint16_t* first, uint16_t* end) {
  *first = selection == 2 ? 1 : 0;
  *end = selection == 1 ? std::min<uint16_t>(1, tries) : tries;
}

TraceKeyRecord keyRecord(int32_t keyId, uint32_t flags, const char16_t* text, uint64_t length,
                         uint16_t trie) {
  TraceKeyRecord record{};
  record.firstId = static_cast<uint32_t>(keyId);
  record.lastId = static_cast<uint32_t>(keyId);
  record.flags = flags;
  std::memcpy(record.text, text, length * sizeof(char16_t));
  record.text[length] = 0;
  record.textLength = length;
  record.trieIndex = trie;
  return record;
}

}  // namespace

// One entry's candidates against the codes: 1 when a candidate equals them, 3 when the
// attributes differ or no candidate does, 110 for an entry longer than the tables allow.
EngineResult ChineseConverter::entryHoldsCodes(const PhraseTableEntry& entry,
                                               const uint8_t* attributes, uint64_t length,
                                               const uint32_t* codes) const {
  if (entry.length > tableCount_) return kResultNotServed;
  if (entry.length != length || entry.codes == nullptr ||
      std::memcmp(entry.attributes, attributes, length) != 0) {
    return kResultNotFound;
  }
  for (uint16_t row = 0; row < entry.count; ++row) {
    const PhraseCells<uint16_t> cells = entry.codes + size_t{row} * entry.length;
    bool same = true;
    for (uint8_t k = 0; k < entry.length && same; ++k) same = cells[k] == codes[k];
    if (same) return kResultSuccess;
  }
  return kResultNotFound;
}

EngineResult ChineseConverter::containsPhrase(const char16_t* reading, uint64_t length,
                                              const uint8_t* attributes, const uint32_t* codes,
                                              uint8_t* found) {
  if (reading == nullptr || attributes == nullptr || codes == nullptr || found == nullptr) {
    return kResultNotServed;
  }
  *found = 0;
  const uint64_t phraseLength = std::strlen(reinterpret_cast<const char*>(attributes));
  if (phraseLength == 0 || phraseLength > uint64_t{tableCount_} - 1) return kResultNotFound;
  ConversionWorkBuffer& buffer = workBuffers_[1];
  if (!buffer.isReady()) {
    const EngineResult made = buffer.init();
    if (made != kResultSuccess) return made;
  }
  buffer.reset();
  const auto done = [&buffer](EngineResult result) {
    buffer.reset();
    return result;
  };
  const auto trie = static_cast<int32_t>(phraseLength - 1);
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (tries_ == nullptr || trie >= trieCount_ || trie >= arrayTrieCount_ ||
      !queryBytes(reading, length, bytes, &count) || !searchCursor_.setQuery(bytes, count) ||
      !tries_[trie].lookup(searchCursor_)) {
    return done(kResultNotFound);
  }
  const std::optional<PhraseTableEntry> entry = entryAt(trie, searchCursor_.key().id());
  if (!entry) return done(kResultNotFound);
  EngineResult result = entryHoldsCodes(*entry, attributes, phraseLength, codes);
  if (result == kResultNotFound && entry->hasExtra != 0 && entry->extraIndex != 0xFFFF &&
      entry->extraIndex < extraTable_.size()) {
    result = entryHoldsCodes(extraTable_[entry->extraIndex], attributes, phraseLength, codes);
  }
  if (result == kResultSuccess) *found = 1;
  return done(result);
}

EngineResult ChineseConverter::exactKeyMatches(const char16_t* text, uint64_t length,
                                               std::vector<TraceKeyRecord>* list,
                                               uint32_t trieSelection) {
  if (text == nullptr || list == nullptr) return kResultNotServed;
  if (length == 0 || length > kPhraseTextCapacity || tries_ == nullptr) return kResultNotFound;
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!queryBytes(text, length, bytes, &count)) return kResultFalse;
  uint16_t first = 0;
  uint16_t end = 0;
  selectionRange(trieSelection, std::min(trieCount_, arrayTrieCount_), &first, &end);
  for (uint16_t t = first; t < end; ++t) {
    if (!searchCursor_.setQuery(bytes, count)) return kResultFalse;
    if (tries_[t].lookup(searchCursor_)) {
      list->push_back(keyRecord(searchCursor_.key().id(), 0, text, length, t));
    }
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

// Whether every unit of the key from position k on is a character the token's key at that
// position types. A position at or past the token's end fails: the token has no key there.
bool ChineseConverter::keyFitsTypedKeys(KeyedToken* token, const KeyMapIndex* keyMap,
                                        const char16_t* key, uint64_t from, uint64_t to) const {
  for (uint64_t l = from; l < to; ++l) {
    if (l >= token->textLength()) return false;
    uint32_t characterCount = 0;
    const char16_t* characters = nullptr;
    if (!token->keyInfoAt(l, keyMap, &characterCount, &characters) || characters == nullptr) {
      return false;
    }
    if (std::find(characters, characters + characterCount, key[l]) == characters + characterCount) {
      return false;
    }
  }
  return true;
}

EngineResult ChineseConverter::matchTypedKeys(KeyedToken* token, const char16_t* prefix,
                                              uint64_t prefixLength, uint64_t wanted,
                                              std::vector<TraceKeyRecord>* list,
                                              uint32_t trieSelection) {
  if (prefix == nullptr || prefixLength == 0 || list == nullptr) return kResultNotServed;
  CompressedDictionary* dictionary = cjkcorrection::correctionDictionary(dictionary_);
  if (dictionary == nullptr || token == nullptr) return kResultBadArgument;
  if (tries_ == nullptr) return kResultNotFound;
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!queryBytes(prefix, prefixLength, bytes, &count)) return kResultFalse;
  uint16_t first = 0;
  uint16_t end = 0;
  selectionRange(trieSelection, std::min(trieCount_, arrayTrieCount_), &first, &end);
  bool hit = false;
  for (uint16_t t = first; t < end; ++t) {
    if (!searchCursor_.setQuery(bytes, count)) return kResultFalse;
    while (tries_[t].predictiveSearch(searchCursor_)) {
      char16_t key[kPhraseTextCapacity + 1];
      uint64_t keyLength = 0;
      if (!keyTextOf(searchCursor_.key(), key, &keyLength) || keyLength != wanted) continue;
      if (prefixLength != wanted &&
          !keyFitsTypedKeys(token, dictionary->keyMap(), key, prefixLength, wanted)) {
        continue;
      }
      hit = true;
      list->push_back(keyRecord(searchCursor_.key().id(), t > 0 ? 1 : 0, key, keyLength, t));
    }
    if (!list->empty() && hit) break;
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult ChineseConverter::collectCorrectedPhrases(KeyedToken* token,
                                                       std::vector<TraceKeyRecord>* list,
                                                       uint8_t exactFlag, uint32_t, uint64_t wanted,
                                                       uint8_t, uint8_t) {
  if (dictionary_ == nullptr) return kResultSuccess;
  CompressedDictionary* dictionary = cjkcorrection::correctionDictionary(dictionary_);
  if (dictionary == nullptr || token == nullptr || list == nullptr) return kResultBadArgument;
  const uint64_t n = token->textLength();
  if (n == 0) return kResultNotFound;
  const auto keyCount = static_cast<uint32_t>(std::min<uint64_t>(n, KeyPrefixTable::kMaxKeys));
  uint8_t keys[KeyPrefixTable::kMaxKeys] = {};
  for (uint32_t i = 0; i < keyCount; ++i) {
    if (!token->keyCodeAt(i, dictionary->keyMap(), &keys[i])) return kResultNotFound;
  }
  std::vector<const KeyPrefixEntry*> entries;
  const EngineResult fetched = dictionary->correctionRules()->findEntries(keyCount, keys, &entries);
  if (fetched != kResultSuccess) return fetched;
  if (entries.empty()) return kResultNotFound;
  for (const KeyPrefixEntry* entry : entries) {
    char16_t prefix[KeyPrefixTable::kMaxKeys + 1] = {};
    std::memcpy(prefix, entry->characters, keyCount * sizeof(char16_t));
    EngineResult result;
    // Beyond three keys every trie is searched, the one-syllable trie first: a reading of several
    // syllables (mihao for nihao) is only in the phrase tries.
    if (n <= KeyPrefixTable::kMaxKeys && exactFlag == 0) {
      result = exactKeyMatches(prefix, keyCount, list, 1);
    } else {
      result = matchTypedKeys(token, prefix, keyCount, wanted, list, 0);
    }
    if (result != kResultSuccess && result != kResultNotFound) return result;
  }
  return kResultSuccess;
}

// Every id of each record of the three-key list, scored against all typed keys: a passing id goes
// into `whole` (within the length tolerance) or `longer` by cost and trie index, and a record of
// the passing ids' span into `out`.
EngineResult ChineseConverter::scoreThreeKeyList(const std::vector<PhraseKeyRecord>& threeKeys,
                                                 EditDistanceMatrix* matrix,
                                                 CorrectionDictionary* dictionary,
                                                 RankedList* whole, RankedList* longer,
                                                 std::vector<PhraseKeyRecord>* out) {
  for (const PhraseKeyRecord& record : threeKeys) {
    if ((record.flags & kPhraseKeyByDistance) != 0) continue;
    const uint64_t length = std::min<uint64_t>(record.textLength, std::size(record.text) - 1);
    uint32_t lowest = 0;
    uint32_t highest = 0;
    bool passed = false;
    for (uint64_t id = record.lastId + uint64_t{1}; id > record.firstId; --id) {
      int32_t cost = 0;
      int32_t withinLength = 0;
      int32_t valid = 0;
      const EngineResult scored = matrix->scoreCandidate(record.text, static_cast<uint32_t>(length),
                                                         &cost, &withinLength, &valid, dictionary);
      if (scored != kResultSuccess) return scored;
      if (valid == 0) continue;
      RankedList* ranked = withinLength != 0 ? whole : longer;
      if (ranked != nullptr) {
        ranked->insert(static_cast<int32_t>(id - 1), static_cast<uint32_t>(cost), record.trieIndex);
      }
      const auto passing = static_cast<uint32_t>(id - 1);
      lowest = passing;
      if (!passed) highest = passing;
      passed = true;
    }
    if (!passed) continue;
    PhraseKeyRecord kept = record;
    kept.firstId = lowest;
    kept.lastId = highest;
    out->push_back(kept);
  }
  return out->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult ChineseConverter::collectCorrectedCompletions(
    const char16_t* keys, uint64_t count, int32_t, EditDistanceMatrix* matrix,
    std::vector<PhraseKeyRecord>* threeKeys, std::vector<PhraseKeyRecord>* out, RankedList* whole,
    RankedList* longer, WordCountSource* counts, uint8_t* threeKeysReady) {
  return cjkcorrection::collectCompletions(
      dictionary_, keys, count, matrix, threeKeys, out, whole, longer, counts, threeKeysReady,
      [&](const std::vector<PhraseKeyRecord>& list, CompressedDictionary* dictionary,
          std::vector<PhraseKeyRecord>* scored) {
        return scoreThreeKeyList(list, matrix, dictionary, whole, longer, scored);
      });
}
