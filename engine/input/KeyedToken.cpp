/*
 * Keeps an attribute byte and a cached key entry beside each character of a token, and fills the
 * cache from the KeyMapIndex on demand. The assign methods copy the text through Token first, then
 * size both arrays to the resulting text length. keyCodeAt() and keyInfoAt() both go through
 * keyEntryAt(), which reads the cache before it searches the index. The copying assignments end in
 * fail() when memory runs out, whereas assignTail() leaves what it has appended.
 */
#include "input/KeyedToken.h"

#include <algorithm>
#include <new>

#include "engine/base/RecordList.h"

const void* KeyedToken::classTag() {
  // Only the address matters: it is unique to this class and the same on each call.
  static const char tag = 0;
  return &tag;
}

void KeyedToken::clear() {
  keyRecords_.clear();
  attributes_.clear();
  Token::clear();
}

bool KeyedToken::fail() {
  // Clearing comes first so that it cannot overwrite the invalid kind.
  clear();
  kind_ = kTokenInvalid;
  return false;
}

bool KeyedToken::allocate(size_t n) {
  // All three reservations are tried even if one fails. The vector reports lack of memory by
  // throwing, which is turned into false here.
  const bool text = Token::allocate(n);
  const bool bytes = attributes_.reserve(n);
  bool keys = true;
  try {
    keyRecords_.reserve(n);
  } catch (const std::bad_alloc&) {
    keys = false;
  }
  return text && bytes && keys;
}

bool KeyedToken::assignFromToken(const Token& other, size_t length) {
  // Self-assignment only shortens the token and keeps its key data; the path below would wipe it.
  if (&other == this) return assignFromKeyed(*this, length);
  if (!Token::assignFromPrefix(other, length)) return fail();
  // Without this, entries cached for the previous text would survive the resize and answer for the
  // new characters.
  keyRecords_.clear();
  const size_t units = textLength();
  if (!resizeRecords(&keyRecords_, units) || !attributes_.assignFilled(units, 0)) return fail();
  return true;
}

bool KeyedToken::assignFromKeyed(const KeyedToken& other, size_t length) {
  if (!Token::assignFromPrefix(other, length)) return fail();
  const size_t units = textLength();
  // Skipped for self-assignment, where clearing would destroy the source; the resizes at the end
  // then do the trimming. With 5 units of text and 3 key entries in other, 3 are copied here and 2
  // are added at the end.
  if (&other != this) {
    keyRecords_.clear();
    const size_t keys = std::min(units, other.keyRecords_.size());
    try {
      keyRecords_.assign(other.keyRecords_.begin(), other.keyRecords_.begin() + keys);
    } catch (const std::bad_alloc&) {
      return fail();
    }
    if (!attributes_.resize(0) ||
        !attributes_.append(other.attributes_.data(),
                            std::min(units, other.attributes_.length()))) {
      return fail();
    }
  }
  // A source whose per-character data are shorter than its text leaves the rest unlooked-up.
  if (!resizeRecords(&keyRecords_, units) || !attributes_.resize(units)) return fail();
  return true;
}

bool KeyedToken::assignLowercased(const KeyedToken& other) {
  if (!assignFromKeyedAll(other)) return false;
  if (!text_.toLower()) return fail();
  return true;
}

bool KeyedToken::assignTail(uint8_t kind, const WideString& text, size_t textStart,
                            const ByteArray& attributes, size_t attributeStart,
                            const KeyRecordPtrVector& keyRecords, size_t keyStart) {
  // Checked before anything is appended, so a bad start leaves the token unchanged and the
  // subtractions below cannot wrap. A start equal to the length is allowed and appends nothing.
  if (textStart > text.length() || attributeStart > attributes.length() ||
      keyStart > keyRecords.size()) {
    return false;
  }
  if (!text_.append(text.data() + textStart, text.length() - textStart)) return false;
  if (!attributes_.append(attributes.data() + attributeStart,
                          attributes.length() - attributeStart)) {
    return false;
  }
  for (size_t i = keyStart; i < keyRecords.size(); ++i) {
    if (!appendRecord(&keyRecords_, keyRecords[i])) return false;
  }
  wordId_ = 0;
  kind_ = kind;
  return true;
}

bool KeyedToken::appendBlankKeyData(size_t count) {
  return attributes_.resize(attributes_.length() + count) &&
         resizeRecords(&keyRecords_, keyRecords_.size() + count);
}

const KeyMapIndexEntry* KeyedToken::keyEntryAt(size_t index, const KeyMapIndex* keyMap) {
  if (keyMap == nullptr || index >= textLength()) return nullptr;
  // A cached entry is returned without a look at keyMap, so it must come from the same index, not
  // rebuilt since.
  if (index < keyRecords_.size() && keyRecords_[index] != nullptr) return keyRecords_[index];
  uint64_t count = 0;
  const KeyMapIndexEntry* entry = keyMap->findByCharacterOrLower(textData()[index], &count);
  // Only hits are cached: a character without a key is searched again on each call.
  if (entry != nullptr && index < keyRecords_.size()) keyRecords_[index] = entry;
  return entry;
}

bool KeyedToken::keyCodeAt(size_t index, const KeyMapIndex* keyMap, uint8_t* code) {
  if (code == nullptr) return false;
  *code = kNoKeyCode;
  const KeyMapIndexEntry* entry = keyEntryAt(index, keyMap);
  // Only the low byte is kept, so a key code of 255 reads as no key.
  if (entry != nullptr) *code = static_cast<uint8_t>(entry->keyCode);
  return *code != kNoKeyCode;
}

bool KeyedToken::keyInfoAt(size_t index, const KeyMapIndex* keyMap, uint32_t* codeCount,
                           const char16_t** codes) {
  const KeyMapIndexEntry* entry = keyEntryAt(index, keyMap);
  if (entry == nullptr || entry->key == nullptr) return false;
  if (codeCount != nullptr) *codeCount = entry->key->codeCount;
  // Points into the key map's own record, so it must not outlive the loaded layout.
  if (codes != nullptr) *codes = entry->key->codes;
  return true;
}
