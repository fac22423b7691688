// The small lookups over the key tries and phrase tables: reading to key id and back, predictive
// enumeration of keys, phrase entries and the usage counts of long phrases.
//
// Key bytes: in the Pinyin types one byte per typed letter (a query keeps each unit's low byte,
// a key's byte becomes one unit); in the other types UTF-8. Every query is turned into at most
// kQueryByteCapacity bytes.
#include <cstdlib>
#include <cstring>

#include "ChineseConverter.h"
#include "EngineAllocation.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/dictionary/UserDictionary.h"

namespace {

// Decodes keys made of one- to three-byte UTF-8 sequences (every Zhuyin, Cangjie and stroke key)
// without the general converter's call chain: the key tries give thousands of keys to a search.
// False, with nothing promised of the output, at anything else (a four-byte sequence, an illegal
// or cut one) or when the units do not fit `room`; the general converter then decides.
bool decodeShortSequences(const char* bytes, uint64_t count, char16_t* text, uint64_t room,
                          uint64_t* units) {
  // Each accepted sequence, of one, two or three bytes, yields exactly one UTF-16 unit, so a
  // single test for room at the top of the loop covers all three branches.
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const uint8_t* const end = p + count;
  const auto trailing = [](uint8_t b) { return b >= 0x80 && b <= 0xBF; };
  uint64_t n = 0;
  while (p < end) {
    // Tested while bytes remain, so a key that fills the room exactly still succeeds: the loop
    // ends before the test runs again.
    if (n == room) return false;
    const uint8_t b = *p;
    // ASCII bytes pass through unchanged as one unit.
    if (b < 0x80) {
      text[n++] = b;
      p += 1;
    } else if (b >= 0xC2 && b <= 0xDF && end - p >= 2 && trailing(p[1])) {
      // Five bits of the lead byte and six of the trailing one: C3 A9 gives (3 << 6) | 29 hex =
      // U+00E9. Leads C0 and C1 are kept out by the test above, as they could only spell overlong
      // forms of ASCII.
      text[n++] = static_cast<char16_t>(((b & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (b >= 0xE0 && b <= 0xEF && end - p >= 3 && trailing(p[1]) && trailing(p[2]) &&
               (b != 0xE0 || p[1] >= 0xA0) && (b != 0xED || p[1] <= 0x9F)) {
      // Neither an overlong form (E0 below A0) nor a surrogate (ED above 9F).
      text[n++] = static_cast<char16_t>(((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
      // Four bits, then six and six: E3 84 85 gives 3000 + 100 + 5 hex = U+3105.
      p += 3;
    } else {
      // Reached by a stray trailing byte, a lead of F0 or above, and a sequence whose trailing
      // bytes are missing or out of range. Units may already stand in the output, but the unit
      // count is left unset.
      return false;
    }
  }
  *units = n;
  return true;
}

}  // namespace

// Turns query text into the byte form the tries are searched with, for exactLookup and
// predictKeys. The buffer must hold kQueryByteCapacity bytes. The result carries no NUL, so
// callers rely on byteCount, which stays 0 on failure.
bool ChineseConverter::queryBytes(const char16_t* text, uint64_t length, char* bytes,
                                  uint64_t* byteCount) const {
  *byteCount = 0;
  if (isPinyinType(inputMode_)) {
    if (length > kQueryByteCapacity) return false;
    for (uint64_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
    *byteCount = length;
    return true;
  }
  // Tested before the length is narrowed to 32 bits, where a huge value would wrap to a small one.
  // No valid query is lost here, since UTF-8 needs at least one byte for each UTF-16 unit.
  if (length > kQueryByteCapacity) return false;
  uint32_t written = 0;
  if (ZOMPal_Utf16ToUtf8(text, static_cast<uint32_t>(length), bytes,
                         static_cast<uint32_t>(kQueryByteCapacity), &written) != kResultSuccess) {
    return false;
  }
  *byteCount = written;
  return true;
}

// The key as UTF-16, NUL-terminated within the capacity; 0 when it does not fit or does not
// decode.
EngineResult ChineseConverter::keyBytesToText(const char* bytes, uint64_t count, char16_t* text,
                                              uint64_t capacity, uint64_t* length) const {
  // Cleared before any check, so every failure below leaves a length of 0 and not a value from an
  // earlier call.
  if (length != nullptr) *length = 0;
  if (text == nullptr || capacity == 0) return kResultFalse;
  uint64_t units = 0;
  if (isPinyinType(inputMode_)) {
    // Equality is refused too, as the NUL needs a place: a capacity of 8 takes at most 7 bytes.
    if (count >= capacity) return kResultFalse;
    // Through unsigned char, because a plain char may be signed: byte FC must become 00FC, not
    // FFFC.
    for (uint64_t i = 0; i < count; ++i) text[i] = static_cast<unsigned char>(bytes[i]);
    units = count;
  } else if (!decodeShortSequences(bytes, count, text, capacity - 1, &units)) {
    // The short decoder may have left units in the text before giving up; the general converter
    // starts again from the first byte and its own count replaces them.
    uint32_t written = 0;
    const EngineResult result = ZOMPal_Utf8ToUtf16(bytes, static_cast<uint32_t>(count), text,
                                                   static_cast<uint32_t>(capacity - 1), &written);
    if (result != kResultSuccess) return result;
    units = written;
  }
  // Both decoders were offered capacity - 1 units, which keeps this index inside the buffer.
  text[units] = 0;
  if (length != nullptr) *length = units;
  return kResultSuccess;
}

// Runs the trie backwards, from id to key bytes, then decodes them. An id has meaning only within
// its own trie, so keyId and trieIndex must come from the same lookup.
EngineResult ChineseConverter::keyText(int64_t keyId, uint32_t, char16_t* text, uint64_t capacity,
                                       uint64_t* length, int32_t trieIndex) {
  if (loaded_ != 1 || trieIndex < 0 || trieIndex >= trieCount_) return kResultNotInitialised;
  if (keyId == -1) return kResultNotServed;
  // The trie's cursor is given a 32-bit id; a larger value would be cut to a different, possibly
  // existing, key.
  if (keyId < 0 || keyId > INT32_MAX) return kResultFalse;
  TrieCursor cursor;
  cursor.setQueryId(static_cast<int32_t>(keyId));
  if (!tries_[trieIndex].reverseLookup(cursor)) return kResultFalse;
  return keyBytesToText(cursor.key().bytes(), cursor.key().length(), text, capacity, length);
}

EngineResult ChineseConverter::keyTextWithLength(int64_t keyId, int32_t trieIndex, char16_t* text,
                                                 uint64_t capacity, uint64_t* length, uint32_t,
                                                 uint8_t* phraseLength) {
  // For the "no key" id -1 this method answers kResultNotFound where keyText would answer
  // kResultNotServed. With no data loaded or a bad trie index, the call goes on to keyText, which
  // reports kResultNotInitialised.
  if (loaded_ == 1 && keyId == -1 && trieIndex >= 0 && trieIndex < trieCount_) {
    return kResultNotFound;
  }
  const EngineResult result = keyText(keyId, 0, text, capacity, length, trieIndex);
  if (result == kResultSuccess && phraseLength != nullptr) {
    // Key and entry share the id, so the same number finds both. When the entry is absent or has
    // no codes, phraseLength keeps the caller's value and the text is still returned.
    const std::optional<PhraseTableEntry> entry = entryAt(trieIndex, keyId);
    if (entry && entry->codes != nullptr && entry->count > 0) *phraseLength = entry->length;
  }
  return result;
}

// The key text of a committed phrase's key, for the following-phrase search. With the flag
// clear the key is a one-syllable key, and the committed character (code) is looked for among
// its candidates; when it is not there, one more committed character is counted (counter). With
// the flag set the counter becomes the phrase length of the key's entry.
EngineResult ChineseConverter::keyTextForCode(int64_t keyId, uint32_t fromTrie, int32_t trieIndex,
                                              char16_t* text, uint64_t capacity, uint64_t* length,
                                              uint16_t code, uint64_t* counter) {
  // Both counts are tested because the arrays may have been built for a different number of tries
  // than is now configured; loadKeyTries rebuilds them when the two differ.
  if (loaded_ != 1 || tries_ == nullptr || trieIndex < 0 || trieIndex >= trieCount_ ||
      trieIndex >= arrayTrieCount_) {
    return kResultNotInitialised;
  }
  if (keyId == -1) return kResultNotFound;
  if (keyId < 0 || keyId > INT32_MAX || counter == nullptr) return kResultFalse;
  TrieCursor cursor;
  cursor.setQueryId(static_cast<int32_t>(keyId));
  bool found = tries_[trieIndex].reverseLookup(cursor);
  if (fromTrie == 0) {
    bool hit = false;
    const std::optional<PhraseTableEntry> entry = found ? entryAt(0, keyId) : std::nullopt;
    if (entry && entry->codes != nullptr) {
      for (uint16_t i = 0; i < entry->count && !hit; ++i) hit = entry->codes[i] == code;
    }
    if (!found || !hit) {
      cursor.setQueryId(static_cast<int32_t>(keyId));
      found = tries_[trieIndex].reverseLookup(cursor);
      // Counted for a missing key as well as for a missing character; in the first case the call
      // still ends in kResultFalse below.
      ++*counter;
    }
  }
  if (!found) return kResultFalse;
  if (fromTrie != 0) {
    const std::optional<PhraseTableEntry> entry = entryAt(trieIndex, keyId);
    if (entry && entry->codes != nullptr && entry->count > 0) *counter = entry->length;
  }
  return keyBytesToText(cursor.key().bytes(), cursor.key().length(), text, capacity, length);
}

// Takes no capacity: the caller's buffer must have room for kPhraseTextCapacity units, the NUL
// included.
EngineResult ChineseConverter::phraseText(int64_t keyId, uint32_t, char16_t* text, uint64_t* length,
                                          int32_t trieIndex) {
  return keyText(keyId, 0, text, kPhraseTextCapacity, length, trieIndex);
}

// Tries are asked in ascending order and the first match wins, so a key present in tries 0 and 2
// is reported from 0. On a miss keyId is -1 and flag is 0, but trieIndex is left untouched.
bool ChineseConverter::exactLookup(const char16_t* text, uint64_t length, uint32_t* flag,
                                   int64_t* keyId, int32_t* trieIndex) {
  *keyId = -1;
  *flag = 0;
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (text == nullptr || tries_ == nullptr || !queryBytes(text, length, bytes, &count)) {
    return false;
  }
  TrieCursor cursor;
  for (uint16_t t = 0; t < arrayTrieCount_; ++t) {
    // The query is set anew for every trie, so that a lookup starts from the query and not from
    // what the previous trie left in the cursor.
    if (!cursor.setQuery(bytes, count) || !tries_[t].lookup(cursor)) continue;
    *trieIndex = t;
    *flag = t > 0 ? 1 : 0;
    *keyId = cursor.key().id();
    return true;
  }
  return false;
}

EngineResult ChineseConverter::findPhraseId(const char16_t* text, int64_t* keyId, uint32_t* flag,
                                            int32_t* trieIndex) {
  if (text == nullptr || keyId == nullptr || flag == nullptr || trieIndex == nullptr) {
    return kResultNotServed;
  }
  // The text must end in a NUL; its length is found by scanning. trieIndex is then set to -1 here
  // because exactLookup does not write it on a miss.
  uint64_t length = 0;
  while (text[length] != 0) ++length;
  *trieIndex = -1;
  return exactLookup(text, length, flag, keyId, trieIndex) ? kResultSuccess : kResultNotFound;
}

// Shared body of predictPhrases and predictPhrasesForTrace, which differ only in record type.
// Records are appended without clearing the list, so the caller empties it when older results are
// unwanted.
template <typename Record>
EngineResult ChineseConverter::predictKeys(const char16_t* text, uint64_t length,
                                           std::vector<Record>* list, uint32_t trieSelection) {
  if (text == nullptr || length == 0 || list == nullptr) return kResultNotServed;
  if (loaded_ != 1 || tries_ == nullptr) return kResultNotFound;
  char bytes[kQueryByteCapacity];
  uint64_t count = 0;
  if (!queryBytes(text, length, bytes, &count)) return kResultFalse;
  // Selection 1 searches trie 0 alone, 2 all tries but 0, any other value all of them. With four
  // tries, 2 gives the range 1 to 3.
  const uint16_t first = trieSelection == 2 ? 1 : 0;
  const uint16_t end = trieSelection == 1 ? 1 : arrayTrieCount_;
  for (uint16_t t = first; t < end; ++t) {
    // A new cursor per trie: predictiveSearch is called repeatedly and keeps its progress in the
    // cursor, one key per call.
    TrieCursor cursor;
    if (!cursor.setQuery(bytes, count)) return kResultFalse;
    while (tries_[t].predictiveSearch(cursor)) {
      Record record{};
      uint64_t units = 0;
      // A key longer than the record's text field is left out, never cut.
      if (keyBytesToText(cursor.key().bytes(), cursor.key().length(), record.text,
                         sizeof record.text / sizeof record.text[0], &units) != kResultSuccess) {
        continue;
      }
      // The record can hold a range of ids; here it names a single key, so both ends are equal.
      record.firstId = cursor.key().id();
      record.lastId = cursor.key().id();
      record.trieIndex = t;
      record.textLength = units;
      list->push_back(record);
    }
  }
  // Judged on the whole list: records already there on entry make this a success even when the
  // search added none.
  return list->empty() ? kResultNotFound : kResultSuccess;
}

EngineResult ChineseConverter::predictPhrases(const char16_t* text, uint64_t length,
                                              std::vector<PhraseKeyRecord>* list,
                                              uint32_t trieSelection) {
  return predictKeys(text, length, list, trieSelection);
}

EngineResult ChineseConverter::predictPhrasesForTrace(const char16_t* text, uint64_t length,
                                                      std::vector<TraceKeyRecord>* list,
                                                      uint32_t trieSelection) {
  return predictKeys(text, length, list, trieSelection);
}

// Collects the decoded keys of the tries as raw pointers, which the vector does not release
// itself; freeKeyList is the counterpart. If a trie fails midway, count is 0 while the list may
// already hold keys, so free the list on failure too.
EngineResult ChineseConverter::listAllKeys(std::vector<char16_t*>* list, uint64_t* count) {
  if (list == nullptr || count == nullptr) return kResultNotServed;
  *count = 0;
  if (tries_ == nullptr || loaded_ != 1) return kResultNotInitialised;
  const auto decode = [this](const char* bytes, uint64_t count, char16_t* text, uint64_t capacity,
                             uint64_t* units) {
    return keyBytesToText(bytes, count, text, capacity, units) == kResultSuccess;
  };
  // The last table is the extra section, which has no trie: with five tables, tries 0 to 3 are
  // listed.
  for (uint16_t t = 0; t + 1 < tableCount_ && t < arrayTrieCount_; ++t) {
    const EngineResult result = phrasefile::appendTrieKeys(tries_[t], decode, list);
    if (result != kResultSuccess) return result;
  }
  *count = list->size();
  return list->empty() ? kResultFalse : kResultSuccess;
}

void ChineseConverter::freeKeyList(std::vector<char16_t*>* list) { phrasefile::freeKeyList(list); }

// Word ids of the user dictionary are narrowed to WordId, hence the upper limit before the cast. A
// null return covers a missing manager, a missing user dictionary and an id out of range.
const uint8_t* userWordSyllables(DictionaryManager* manager, int64_t wordId) {
  if (manager == nullptr || wordId < 0 || wordId > UINT32_MAX) return nullptr;
  const UserDictionary* user = manager->userDictionary();
  return user != nullptr ? user->getReadingText(static_cast<WordId>(wordId)) : nullptr;
}

// Two sources behind one pointer: the user dictionary when fromUser is 1, else the phrase table.
// The trie index must be valid in both cases, although user words do not use it.
const uint8_t* ChineseConverter::phraseAttributes(int64_t keyId, uint32_t fromUser,
                                                  int32_t trieIndex) {
  if (keyId == -1 || trieIndex < 0 || trieIndex >= trieCount_) return nullptr;
  if (fromUser == 1) return userWordSyllables(dictionaryManager_, keyId);
  if (phraseTables_ == nullptr || trieIndex >= arrayTrieCount_ || keyId < 0) return nullptr;
  const std::optional<PhraseTableEntry> entry = entryAt(trieIndex, keyId);
  if (!entry) return nullptr;
  // The entry is a local copy that ends with this call, so its attributes move to a member. The
  // next table lookup overwrites them: callers must copy what they want to keep.
  std::memcpy(attributesAnswer_, entry->attributes, sizeof entry->attributes);
  return attributesAnswer_;
}

// Copies one entry out by key id. The id is checked for sign before the unsigned comparison with
// the table size, and out is written only on success.
EngineResult ChineseConverter::phraseEntry(int64_t keyId, int32_t trieIndex,
                                           PhraseTableEntry* out) {
  if (out == nullptr || trieIndex < 0 || trieIndex >= trieCount_ || phraseTables_ == nullptr ||
      trieIndex >= arrayTrieCount_ || keyId < 0 ||
      static_cast<uint64_t>(keyId) >= phraseTables_[trieIndex].size()) {
    return kResultNotServed;
  }
  *out = phraseTables_[trieIndex][static_cast<size_t>(keyId)];
  return kResultSuccess;
}

// Usage tables start at three-character phrases: wordCount 3 uses table 0, 4 uses table 1. With
// tableCount_ 5, only 3 and 4 are accepted. The change reaches the file later, through
// writeBackUsageCounts.
EngineResult ChineseConverter::incrementPhraseCount(uint16_t usageIndex, uint8_t wordCount) {
  if (wordCount < 3 || wordCount > tableCount_ - 1 || usageCounts_ == nullptr ||
      wordCount - 3 >= arrayCountTables_) {
    return kResultCountOutOfRange;
  }
  std::vector<uint16_t>& table = usageCounts_[wordCount - 3];
  // Index 0 is refused, so slot 0 of a table is never counted.
  if (usageIndex < 1 || usageIndex >= table.size()) return kResultCountOutOfRange;
  // The count stops at FFFE hex: FFFD is the last value raised. At the ceiling the call still
  // succeeds but does not mark the counts as changed, which spares a rewrite of the file.
  if (table[usageIndex] <= 0xFFFD) {
    ++table[usageIndex];
    usageCountsChanged_ = true;
  }
  return kResultSuccess;
}

EngineResult ChineseConverter::phraseCount(uint16_t usageIndex, uint16_t* count,
                                           uint8_t wordCount) {
  if (count == nullptr) return kResultNotServed;
  // The same limits as in incrementPhraseCount, so the two accept the same phrases; keep them in
  // step. On refusal count is not written.
  if (wordCount < 3 || wordCount > tableCount_ - 1 || usageCounts_ == nullptr ||
      wordCount - 3 >= arrayCountTables_) {
    return kResultCountOutOfRange;
  }
  const std::vector<uint16_t>& table = usageCounts_[wordCount - 3];
  if (usageIndex < 1 || usageIndex >= table.size()) return kResultCountOutOfRange;
  *count = table[usageIndex];
  return kResultSuccess;
}
