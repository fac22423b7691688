/*
 * Makes the byte keys under which words and word-id sequences are stored in the tries, and gives
 * the words of the rules their ids. Words are registered first, then build() makes the trie, and
 * only then can resolve() turn a registration number into an id. A new word registered later
 * closes resolve() again until the next build(). An index filled by read() holds no numbers, so it
 * answers through lookup() alone.
 */
#include <cstdio>

#include "intents/PhraseTables.h"

size_t sequenceKey(std::span<const uint32_t> ids, char key[kSequenceKeyCapacity]) {
  key[0] = '\0';
  if (ids.empty() || ids.size() > kMaxSequenceWords) return 0;
  size_t length = 0;
  for (const uint32_t id : ids) {
    // Each id overwrites the terminator left by the one before: {1, 0xFFC00002} gives
    // "00000001ffc00002" and 16. Six ids take 49 bytes with the last terminator.
    std::snprintf(key + length, kSequenceKeyCapacity - length, "%08x", static_cast<unsigned>(id));
    length += 8;
  }
  return length;
}

EngineResult phraseKey(const char16_t* text, size_t units, std::string* bytes) {
  char buffer[kPhraseKeyCapacity];
  uint32_t written = 0;
  if (units > kPhraseKeyCapacity) return kResultFalse;
  const EngineResult result =
      ZOMPal_Utf16ToUtf8(text, static_cast<uint32_t>(units), buffer, kPhraseKeyCapacity, &written);
  if (result != kResultSuccess) return result;
  bytes->assign(buffer, written);
  return kResultSuccess;
}

EngineResult ModelWordIndex::registerWord(const std::u16string& word, uint32_t* number) {
  std::string bytes;
  const EngineResult converted = phraseKey(word.data(), word.size(), &bytes);
  if (converted != kResultSuccess) return converted;
  if (bytes.size() > kMaxModelWordBytes) return kResultBadFileHeader;
  const auto known = numbers_.find(bytes);
  if (known != numbers_.end()) {
    *number = known->second;
    return kResultSuccess;
  }
  // The batch size after the push is the new word's 1-based number; resolve() depends on this
  // order when it takes the key at number - 1.
  if (!batch_.push(bytes.data(), bytes.size(), 1.0F)) return kResultOutOfMemory;
  *number = static_cast<uint32_t>(batch_.size());
  numbers_.emplace(std::move(bytes), *number);
  built_ = false;
  return kResultSuccess;
}

EngineResult ModelWordIndex::build() {
  if (trie_.build(batch_, 0) != kTrieSuccess) return kResultOutOfMemory;
  built_ = true;
  return kResultSuccess;
}

EngineResult ModelWordIndex::resolve(uint32_t number, uint32_t* id) const {
  if (number == 0 || number > batch_.size() || !built_ || trie_.empty()) return kResultFalse;
  *id = kModelWordIdBase | batch_[number - 1].id();
  return kResultSuccess;
}

EngineResult ModelWordIndex::lookup(const std::u16string& word, uint32_t* id) const {
  std::string bytes;
  if (phraseKey(word.data(), word.size(), &bytes) != kResultSuccess) return kResultFalse;
  TrieCursor cursor;
  if (!cursor.setQuery(bytes.data(), bytes.size())) return kResultFalse;
  if (trie_.lookup(cursor)) *id = kModelWordIdBase | cursor.key().id();
  return kResultSuccess;
}

void ModelWordIndex::clear() {
  trie_.clear();
  batch_.clear();
  numbers_.clear();
  built_ = false;
}

EngineResult ModelWordIndex::read(QvrReader& reader) {
  clear();
  return reader.getTrie(&trie_);
}
