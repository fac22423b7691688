// KeyedToken: a token that also keeps, per character, the attribute byte of the typed input and
// the key-map index entry of the key that types it: the word being composed. Key entries are
// looked up lazily, the first time a character's key is asked for, and cached (a null entry has
// not been looked up yet). The entries point into the session's KeyMapIndex: whoever rebuilds
// the index clears the cached entries of the tokens that hold them (clear, or a fresh
// assignment from a plain Token).
//
// Key codes are single bytes (the key ids of the key map), 255 meaning "no key".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteArray.h"
#include "input/KeyMapIndex.h"
#include "input/Token.h"

// Attribute bits of the typed input that the dictionaries read.
inline constexpr uint8_t kKeyedAttributeKeyTyped = 0x01;  // typed by key, ambiguous
inline constexpr uint8_t kKeyedAttributeUpperCase = 0x04;

inline constexpr uint8_t kNoKeyCode = 255;

using KeyRecordPtrVector = std::vector<const KeyMapIndexEntry*>;

class KeyedToken : public Token {
 public:
  KeyedToken() = default;
  ~KeyedToken() override = default;

  static const void* classTag();
  const void* typeTag() const override { return classTag(); }

  // Empties the key entries and the attributes, then the token.
  void clear() override;
  // Reserves n units of text, n attribute bytes and n key entries.
  bool allocate(size_t n) override;
  // The token part as Token::assignFromPrefix; then length empty key entries and length
  // attribute bytes (zero), whatever other holds of them. On failure the token is cleared with
  // kind kTokenInvalid.
  bool assignFromToken(const Token& other, size_t length);
  // Every copy through the Token interface (assignFrom too) is assignFromToken.
  bool assignFromPrefix(const Token& other, size_t length) override {
    return assignFromToken(other, length);
  }
  // The token part, and the first length key entries and attribute bytes of other.
  virtual bool assignFromKeyed(const KeyedToken& other, size_t length);
  virtual bool assignFromKeyedAll(const KeyedToken& other) {
    return assignFromKeyed(other, other.textLength());
  }
  // assignFromKeyedAll, then the text in lower case. Lower-casing that changes the number of
  // units (a dotted capital I) leaves the per-character data in step with the typed characters,
  // not with the lowered text; every per-character read stays within its own data.
  virtual bool assignLowercased(const KeyedToken& other);
  // Appends the text from textStart, the attribute bytes from attributeStart and the key entries
  // from keyStart (each to its end), then sets WordId 0 and the kind. False, with the token
  // partly filled, when a start lies beyond its source or memory runs out.
  bool assignTail(uint8_t kind, const WideString& text, size_t textStart,
                  const ByteArray& attributes, size_t attributeStart,
                  const KeyRecordPtrVector& keyRecords, size_t keyStart);
  // Appends count attribute bytes 0 and count key entries not looked up yet, for characters
  // that stand in the text before the source of a following assignTail.
  bool appendBlankKeyData(size_t count);

  // Bits 0x01, 0x02, 0x04, 0x08 of the attribute byte at index; false beyond the bytes.
  bool attributeBit1(size_t index) const { return attributeBit(index, 0x01); }
  bool attributeBit2(size_t index) const { return attributeBit(index, 0x02); }
  bool attributeBit4(size_t index) const { return attributeBit(index, 0x04); }
  bool attributeBit8(size_t index) const { return attributeBit(index, 0x08); }

  // The low byte of the key id of the character at index (255 first): true when it has a key.
  // The character is looked up in the key map, with a lower-case retry, only when its entry is
  // not cached yet.
  bool keyCodeAt(size_t index, const KeyMapIndex* keyMap, uint8_t* code);
  // The characters of the key that types the character at index: false when it has no key.
  bool keyInfoAt(size_t index, const KeyMapIndex* keyMap, uint32_t* codeCount,
                 const char16_t** codes);

  const ByteArray& attributes() const { return attributes_; }
  const KeyRecordPtrVector& keyRecords() const { return keyRecords_; }

 private:
  bool attributeBit(size_t index, uint8_t bit) const {
    return index < attributes_.length() && (*attributes_.at(index) & bit) != 0;
  }
  // The cached entry, or the key map's; cached when found. Null when the character has none.
  const KeyMapIndexEntry* keyEntryAt(size_t index, const KeyMapIndex* keyMap);
  bool fail();

  ByteArray attributes_;
  KeyRecordPtrVector keyRecords_;
};
