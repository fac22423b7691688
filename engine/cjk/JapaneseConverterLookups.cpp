// The smaller operations over the Japanese key tries and phrase tables: a reading to its key id
// and back, predictive enumeration of phrase keys, the attribute bytes of an entry, whether a
// word is a system phrase, the list of all keys, the splitting of typed text into segments and
// the two character-class tests.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CharClass.h"
#include "EngineAllocation.h"
#include "JapaneseConverter.h"
#include "engine/dictionary/DictionaryBase.h"
#include "engine/input/session/SessionRecords.h"
#include "zomsystem/zomstrings_case.h"

namespace {

constexpr uint64_t kSegmentWindow = 50;
constexpr uint64_t kMaxSegments = 40;
constexpr size_t kLowerCapacity = 255;

}  // namespace

bool JapaneseConverter::keyInTrie(const SuccinctTrie& trie, const char16_t* text, uint64_t length,
                                  bool prefix, int64_t* keyId) const {
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!phrasefile::textToKeyBytes(text, length, bytes, &count)) return false;
  TrieCursor cursor;
  if (!cursor.setQuery(bytes, count)) return false;
  const bool found = prefix ? trie.predictiveSearch(cursor) : trie.lookup(cursor);
  if (found && keyId != nullptr) *keyId = cursor.key().id();
  return found;
}

uint8_t JapaneseConverter::lookupPhrase(const char16_t* text, uint64_t length, uint8_t* flag,
                                        int64_t* keyId, int32_t* trieNumber) {
  uint8_t unusedFlag = 0;
  int64_t unusedId = 0;
  if (flag == nullptr) flag = &unusedFlag;
  if (keyId == nullptr) keyId = &unusedId;
  *flag = 0;
  *keyId = 0xFFFFFFFF;
  if (text == nullptr || length == 0 || rjTries_ == nullptr) return 0;
  for (uint16_t t = 0; t < arrayTrieCount_; ++t) {
    int64_t id = -1;
    if (isRomajiMode() && t == 0) {
      for (const bool prefix : {false, true}) {
        if (keyInTrie(rjTries_[0], text, length, prefix, &id)) {
          if (trieNumber != nullptr) *trieNumber = 1;
          *keyId = id;
          return prefix ? 0 : 1;
        }
      }
    }
    if (knTries_ == nullptr) continue;
    for (const bool prefix : {false, true}) {
      if (keyInTrie(knTries_[t], text, length, prefix, &id)) {
        if (trieNumber != nullptr) *trieNumber = t + 1;
        *flag = t > 0 ? 1 : 0;
        *keyId = id;
        return prefix ? 0 : 1;
      }
    }
  }
  return 0;
}

EngineResult JapaneseConverter::findPhraseId(const char16_t* text, uint32_t* id, uint8_t* flag,
                                             int32_t* trieNumber) {
  if (text == nullptr || id == nullptr) return kResultNotServed;
  uint64_t length = 0;
  while (text[length] != 0) ++length;
  if (trieNumber != nullptr) *trieNumber = -1;
  if (!isKanaMode()) return kResultNotFound;
  int64_t keyId = 0;
  uint8_t found = 0;
  const uint8_t result = lookupPhrase(text, length, &found, &keyId, trieNumber);
  if (flag != nullptr) *flag = found;
  if (result != 1) return kResultNotFound;
  *id = static_cast<uint32_t>(keyId);
  return kResultSuccess;
}

EngineResult JapaneseConverter::phraseEntryOfText(const char16_t* text, uint64_t length,
                                                  JapanesePhraseEntry* out) {
  if (out == nullptr) return kResultNotServed;
  *out = JapanesePhraseEntry();
  int64_t keyId = -1;
  int32_t trieNumber = 0;
  if (lookupPhrase(text, length, nullptr, &keyId, &trieNumber) != 1 || trieNumber < 1) {
    return kResultNotFound;
  }
  // Romaji input searches the first RJ trie before the KN ones: a whole key found there is a
  // romaji segment of the RJ set.
  const bool romaji =
      isRomajiMode() && trieNumber == 1 && keyInTrie(rjTries_[0], text, length, false, nullptr);
  const std::optional<JapanesePhraseEntry> entry =
      entryOf(romaji ? kRomajiSet : kKanaSet, trieNumber - 1, keyId);
  if (!entry) return kResultNotFound;
  *out = *entry;
  return kResultSuccess;
}

// Keys of each KN trie of the selection that start with the text; a KN trie without any falls
// back to the first RJ trie, whose keys end the search. Both record types start from zero: the
// later-trie flag stays 0.
template <typename Record>
EngineResult JapaneseConverter::predictKeys(const char16_t* text, uint64_t length,
                                            std::vector<Record>* list, uint32_t trieSelection) {
  if (text == nullptr || length == 0 || list == nullptr) return kResultNotServed;
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!phrasefile::textToKeyBytes(text, length, bytes, &count)) return kResultFalse;
  if (rjTries_ == nullptr || knTries_ == nullptr) return kResultNotFound;
  const uint16_t first = trieSelection == 2 ? 1 : 0;
  const uint16_t end = trieSelection == 1 ? 1 : arrayTrieCount_;
  auto collect = [&](const SuccinctTrie& trie, uint32_t number) {
    TrieCursor cursor;
    if (!cursor.setQuery(bytes, count)) return false;
    bool any = false;
    while (trie.predictiveSearch(cursor)) {
      Record record{};
      uint64_t units = 0;
      // A key longer than the record's text field is left out, never cut.
      if (!phrasefile::keyBytesToText(cursor.key().bytes(), cursor.key().length(), record.text,
                                      sizeof record.text / sizeof record.text[0], &units)) {
        continue;
      }
      record.firstId = static_cast<uint32_t>(cursor.key().id());
      record.lastId = record.firstId;
      record.trieIndex = number;
      record.reserved = 0;
      record.textLength = units;
      list->push_back(record);
      any = true;
    }
    return any;
  };
  for (uint16_t t = first; t < end; ++t) {
    if (collect(knTries_[t], t + 1u)) continue;
    if (collect(rjTries_[0], 1)) break;
  }
  return list->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult JapaneseConverter::predictPhrases(const char16_t* text, uint64_t length,
                                               std::vector<PhraseKeyRecord>* list,
                                               uint32_t trieSelection) {
  return predictKeys(text, length, list, trieSelection);
}

EngineResult JapaneseConverter::predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                                       std::vector<TraceKeyRecord>* list,
                                                       uint32_t trieSelection) {
  return predictKeys(text, length, list, trieSelection);
}

EngineResult JapaneseConverter::keyText(int64_t keyId, uint32_t, char16_t* text, uint64_t capacity,
                                        uint64_t* length, int32_t trieIndex, uint32_t set) {
  if (loaded_ != 1 || trieIndex < 0 || trieIndex >= arrayTrieCount_) {
    return kResultNotInitialised;
  }
  if (keyId == -1) return kResultNotServed;
  if (keyId < 0 || keyId > INT32_MAX || text == nullptr) return kResultFalse;
  TrieCursor cursor;
  cursor.setQueryId(static_cast<int32_t>(keyId));
  bool found = false;
  if (isRomajiMode() && set != kKanaSet && trieIndex >= 1) {
    found = rjTries_[trieIndex - 1].reverseLookup(cursor);
  }
  if (!found) {
    if (knTries_ == nullptr) return kResultFalse;
    cursor.setQueryId(static_cast<int32_t>(keyId));
    found = knTries_[trieIndex].reverseLookup(cursor);
  }
  if (!found) return kResultFalse;
  uint64_t units = 0;
  if (!phrasefile::keyBytesToText(cursor.key().bytes(), cursor.key().length(), text, capacity,
                                  &units))
    return kResultFalse;
  if (length != nullptr) *length = units;
  return kResultSuccess;
}

EngineResult JapaneseConverter::phraseText(int64_t keyId, uint32_t, char16_t* text,
                                           uint64_t* length, int32_t trieIndex) {
  return keyText(keyId, 0, text, kPhraseTextCapacity, length, trieIndex, kRomajiSet);
}

const uint8_t* JapaneseConverter::phraseAttributes(int64_t keyId, uint32_t fromUser,
                                                   int32_t trieIndex) {
  if (keyId == 0xFFFFFFFF || keyId == -1 || trieIndex < 0 || trieIndex >= trieCount_) {
    return nullptr;
  }
  if (fromUser == 1) return userWordSyllables(dictionaryManager_, keyId);
  const std::optional<JapanesePhraseEntry> entry = entryOf(kKanaSet, trieIndex, keyId);
  if (!entry) return nullptr;
  std::memcpy(attributesAnswer_, entry->attributes, sizeof entry->attributes);
  return attributesAnswer_;
}

EngineResult JapaneseConverter::containsPhrase(const char16_t* reading, uint64_t length,
                                               const uint8_t* attributes,
                                               const uint32_t* entryIndexes, uint8_t* found) {
  if (reading == nullptr || attributes == nullptr || entryIndexes == nullptr) {
    return kResultNotServed;
  }
  const size_t wanted = strnlen(reinterpret_cast<const char*>(attributes), kMaxTableCount + 1);
  if (wanted > trieCount_) return kResultNotFound;
  if (found != nullptr) *found = 0;
  if (wanted == 0 || knTries_ == nullptr || knTables_ == nullptr) return kResultNotFound;
  int64_t keyId = -1;
  if (!keyInTrie(knTries_[wanted - 1], reading, length, false, &keyId)) return kResultNotFound;
  auto matches = [&](const JapanesePhraseEntry& entry) -> EngineResult {
    if (entry.length > tableCount_) return kResultNotServed;
    if (strnlen(reinterpret_cast<const char*>(entry.attributes), kMaxTableCount) != wanted ||
        std::memcmp(entry.attributes, attributes, wanted) != 0 || entry.codes == nullptr) {
      return kResultNotFound;
    }
    for (uint16_t row = 0; row < entry.count; ++row) {
      const PhraseCells<uint32_t> cells = entry.codes + size_t{row} * entry.length;
      bool same = true;
      for (uint8_t k = 0; k < entry.length && same; ++k) same = cells[k] == entryIndexes[k];
      if (same) {
        if (found != nullptr) *found = 1;
        return kResultSuccess;
      }
    }
    return kResultNotFound;
  };
  const std::optional<JapanesePhraseEntry> entry =
      entryOf(kKanaSet, static_cast<int32_t>(wanted - 1), keyId);
  if (!entry) return kResultNotFound;
  const EngineResult result = matches(*entry);
  if (result != kResultNotFound) return result;
  if (entry->hasExtra == 1 && entry->extraIndex != 0xFFFF &&
      entry->extraIndex < knExtraTable_.size()) {
    return matches(knExtraTable_[entry->extraIndex]);
  }
  return kResultNotFound;
}

EngineResult JapaneseConverter::listAllKeys(std::vector<char16_t*>* list, uint64_t* count) {
  if (list == nullptr || count == nullptr) return kResultNotServed;
  *count = 0;
  if (rjTries_ == nullptr) return kResultNotInitialised;
  for (uint16_t t = 0; t < arrayTrieCount_; ++t) {
    const EngineResult result =
        phrasefile::appendTrieKeys(rjTries_[t], phrasefile::keyBytesToText, list);
    if (result != kResultSuccess) return result;
  }
  *count = list->size();
  return list->empty() ? kResultFalse : kResultSuccess;
}

void JapaneseConverter::freeKeyList(std::vector<char16_t*>* list) { phrasefile::freeKeyList(list); }

bool JapaneseConverter::wordExists(const char16_t* text) const {
  WordId id = 0;
  return dictionary_ != nullptr && dictionary_->findWord(text, &id) == kResultSuccess && id != 0;
}

// Longest piece first: a window of at most 50 units shrinks until the first RJ trie knows it (as
// a key, or for other sets than the KN set as the start of one); a single unit no key covers is
// still a segment when the dictionary holds it as a word. In romaji input any other unit (a space,
// a symbol without a key) is a segment of its own too, kept as typed, so that the letters after
// it still become kana; in kana input it ends the splitting.
EngineResult JapaneseConverter::splitSyllables(const char16_t* text, uint64_t length,
                                               SegmentArray* out, uint32_t set) {
  if (text == nullptr || out == nullptr || rjTries_ == nullptr) return kResultNotServed;
  const uint64_t n = std::min<uint64_t>(length, kLowerCapacity - 1);
  char16_t lower[kLowerCapacity] = {};
  std::memcpy(lower, text, n * sizeof(char16_t));
  lower[n] = 0;
  if (ZOMStrings_ToLower16(lower, kLowerCapacity, lower, 1) != 0) return kResultFalse;
  const bool prefixAllowed = set != kKanaSet;
  auto known = [&](const char16_t* piece, uint64_t units) {
    return keyInTrie(rjTries_[0], piece, units, false, nullptr) ||
           (prefixAllowed && keyInTrie(rjTries_[0], piece, units, true, nullptr));
  };
  uint64_t position = 0;
  while (position < n && out->segmentCount < kMaxSegments) {
    const uint64_t rest = n - position;
    uint64_t window = std::min(rest, kSegmentWindow);
    bool taken = false;
    // A complete segment (flag 1) is a whole key of the romaji table or a kana word of its own;
    // one taken only as the start of a key is still being typed (flag 0).
    bool complete = false;
    for (; window > 1; --window) {
      if (known(lower + position, window)) break;
    }
    if (window >= 1 && known(lower + position, window)) {
      taken = true;
      complete = keyInTrie(rjTries_[0], lower + position, window, false, nullptr);
    } else if (window == 1 && isKanaMode()) {
      const char16_t single[2] = {lower[position], 0};
      taken = complete = wordExists(single) || prefixAllowed;
    }
    if (!taken) break;
    if (!out->append(lower + position, window, complete)) return kResultFalse;
    position += window;
  }
  return kResultSuccess;
}

EngineResult JapaneseConverter::isWideSymbolText(const char16_t* text) const {
  if (text == nullptr) return kResultNotServed;
  if (text[0] == 0) return kResultSuccess;
  const CharClassMask first = unicodeCharClass(text[0]);
  if ((first & kCharClassWideSymbol) == 0 || (first & kCharClassSymbol) != 0) return kResultFalse;
  for (size_t i = 1; text[i] != 0; ++i) {
    if ((unicodeCharClass(text[i]) & kCharClassWideSymbol) == 0) return kResultFalse;
  }
  return kResultSuccess;
}

EngineResult JapaneseConverter::isSymbolText(const char16_t* text) const {
  if (text == nullptr || text[0] == 0) return kResultNotServed;
  const CharClassMask first = unicodeCharClass(text[0]);
  if ((first & kCharClassWideSymbol) == 0 || (first & kCharClassSymbol) == 0) return kResultFalse;
  for (size_t i = 1; text[i] != 0; ++i) {
    if ((unicodeCharClass(text[i]) & kCharClassSymbol) == 0) return kResultFalse;
  }
  return kResultSuccess;
}
