// InputSequence: the composition, the characters of the word being typed in typing order, each
// with one attribute byte and one key-map index entry (null where no key is known), and the
// place of the composition in the input text: start is the input offset of its first character.
//
// The text, the attributes and the key entries always have the same length. The key entries
// belong to the key-map index; the sequence never frees them, and whoever rebuilds the index
// clears them (clearKeyRecords).
//
// The marked run is the stretch from the first character with kInputAttrAmbiguous to the last
// one, extended to a later character with kInputAttrLiteral; markedRange computes it in input
// offsets and caches it until the next edit. The unset value of start, markedStart and markedEnd
// is kInputUnset, the 32-bit all-ones value in a 64-bit field.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "ByteArray.h"
#include "EngineResult.h"
#include "WideString.h"
#include "input/EngineObject.h"
#include "input/KeyedToken.h"

inline constexpr uint8_t kInputAttrAmbiguous = 0x01;
inline constexpr uint8_t kInputAttrPunctuation = 0x02;
inline constexpr uint8_t kInputAttrUppercase = 0x04;
inline constexpr uint8_t kInputAttrSuggested = 0x08;
inline constexpr uint8_t kInputAttrWordChar = 0x10;
inline constexpr uint8_t kInputAttrKeyCode = 0x20;
inline constexpr uint8_t kInputAttrKeyGroup = 0x40;
inline constexpr uint8_t kInputAttrLiteral = 0x80;

inline constexpr uint64_t kInputUnset = 0xFFFFFFFFu;

// An attribute change refused because it would split the marked run.
inline constexpr EngineResult kResultSplitsMarkedRun = 15;

class InputSequence : public EngineObject {
 public:
  InputSequence();
  // Copies text, start, end, attributes, summary flags and the marked range; the key entries and
  // saved attributes stay the target's, except that the key entries are cut or padded with null
  // to the new length. A failed copy construction raises the construction-failure flag.
  InputSequence(const InputSequence& other);
  InputSequence& operator=(const InputSequence& other);
  ~InputSequence() { release(); }

  // false when memory runs out (the target is then reset).
  bool copyFrom(const InputSequence& other);

  // Room for n characters in all three arrays; what they hold stays, so that they stay in step.
  // False when memory runs out.
  bool reserve(size_t n);
  // Frees both attribute arrays and the text, empties the key entries.
  void release();
  // Empty, summary cleared, start kInputUnset, end 0.
  void reset();
  // Summary flags 0, marked range unset.
  void resetSummary();

  // Editing; each false when memory runs out or an index is out of range.
  bool append(char16_t character, uint8_t attribute, const KeyMapIndexEntry* keyRecord);
  // index equal to the length appends.
  bool insert(size_t index, char16_t character, uint8_t attribute,
              const KeyMapIndexEntry* keyRecord);
  bool replaceAt(size_t index, char16_t character, uint8_t attribute,
                 const KeyMapIndexEntry* keyRecord);
  // Nothing is removed when index >= length or the range passes the end.
  bool erase(size_t index, size_t count);
  void clearKeyRecords();

  void noteAttribute(uint8_t attribute);
  void recomputeSummary();

  // Sets and clears bits of the attributes in [index, index + count), the range cut at the end;
  // nothing for an index at or past the end. With both masks given a byte becomes
  // (byte | setBits) & ~clearBits.
  void changeAttributes(size_t index, size_t count, uint8_t setBits, uint8_t clearBits);
  // The host's per-character change: attribute = (attribute | setMasks[i]) & ~clearMasks[i] over
  // [index, index + count), both arrays count long. 13 for an index at or past the end (or an
  // empty range after the cut); 15, with the attributes as they were, when the result would split
  // the marked run or cursorIndex lies past the end; 3 when a newly ambiguous character has no
  // key in keyMap (the change stays, keys found so far too); 16 out of memory; else 1.
  EngineResult applyAttributeMasks(size_t index, size_t count, const uint8_t* setMasks,
                                   const uint8_t* clearMasks, size_t cursorIndex,
                                   const KeyMapIndex* keyMap);
  // The characters with kInputAttrAmbiguous or kInputAttrLiteral form at most one run, and
  // cursorIndex does not pass the end.
  bool hasSingleMarkedRun(size_t cursorIndex) const;

  // The marked run in input offsets; answers hasAmbiguous (the outputs are unset without a run).
  bool markedRange(uint64_t* first, uint64_t* last);
  // Some attribute in [first, last] (indices, both included, clipped to the sequence) has
  // kInputAttrPunctuation.
  bool hasPunctuationIn(size_t first, size_t last) const;
  // start < position <= end.
  bool coversPosition(uint64_t position) const { return start_ < position && position <= end_; }

  size_t length() const { return attributes_.length(); }
  uint64_t start() const { return start_; }
  uint64_t end() const { return end_; }
  void setStart(uint64_t start) { start_ = start; }
  void setEnd(uint64_t end) { end_ = end; }
  // Accessors by index: index must lie below length() (asserted in debug builds).
  const char16_t* characterAt(size_t index) const {
    assert(index < length());
    return text_.constPointerAt(index);
  }
  char16_t character(size_t index) const {
    assert(index < length());
    return text_.data()[index];
  }
  uint8_t* attributeAt(size_t index) {
    assert(index < length());
    return attributes_.at(index);
  }
  uint8_t attribute(size_t index) const {
    assert(index < length());
    return *attributes_.at(index);
  }
  const KeyMapIndexEntry* keyRecordAt(size_t index) const {
    assert(index < keyRecords_.size());
    return keyRecords_[index];
  }
  uint8_t hasAmbiguousFlag() const { return hasAmbiguous_; }
  uint8_t hasSuggestedFlag() const { return hasSuggested_; }
  uint8_t hasPunctuationFlag() const { return hasPunctuation_; }
  uint8_t hasUppercaseFlag() const { return hasUppercase_; }
  const uint8_t* attributeBytes() const { return attributes_.data(); }
  const ByteArray& attributes() const { return attributes_; }
  const KeyRecordPtrVector& keyRecords() const { return keyRecords_; }
  const WideString& text() const { return text_; }

  // Four trace lines: the positions and summary flags, "Lc: " with the characters, "Ih: " with
  // the attribute bytes and "Kh: " with the low byte of each key code ("?? " without a key). Each
  // is written only after the one before it succeeded; the first failure is returned (16 when a
  // line cannot be built).
  EngineResult trace() const;

 private:
  WideString text_;
  KeyRecordPtrVector keyRecords_;
  uint64_t start_ = 0;
  uint64_t end_ = 0;
  ByteArray attributes_;
  ByteArray savedAttributes_;
  uint8_t hasAmbiguous_ = 0;
  uint8_t hasSuggested_ = 0;
  uint8_t hasPunctuation_ = 0;
  uint8_t hasUppercase_ = 0;
  uint64_t markedStart_ = kInputUnset;
  uint64_t markedEnd_ = kInputUnset;
};
