// VietnameseComposer: applies the tone and modifier keys of Vietnamese typing to the word being
// typed. Telex uses s f r x j for the five tones, a e o doubled for the circumflex, w for the breve
// (the horn on o and u) and dd for đ; VNI the digits 1 to 5 for the tones, 6 circumflex, 7 horn,
// 8 breve and 9 for đ. Mode 1 is off, 2 VNI, 4 Telex, 8 both.
//
// compose looks at the key just typed and at most three characters before it. A first pass marks
// a plain vowel (the first of two vowels before the key takes a tone: hoa + s gives hóa), or
// undoes the last key on a vowel that carries two marks; when it changes nothing, a second pass
// changes the nearest vowel that already carries marks: a new tone replaces the old one, a tone
// and a modifier combine, the same mark again removes it and the key stays as a letter.
//
// The undo memory (the vowel the last key replaced and that key) is the pending state the engine
// session saves around its own edits and clears when a word ends.
//
// The engine session owns one composer (createVietnameseComposer) and calls it under the engine
// lock. The methods are virtual so that a session can be tested with a composer of its own.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kVietnameseWordUnits = 255;

class VietnameseComposer {
 public:
  VietnameseComposer() { init(); }
  virtual ~VietnameseComposer() = default;

  // Mode 1, nothing marked removed, the undo memory empty.
  void init();
  virtual uint32_t mode() const { return static_cast<uint32_t>(mode_); }
  // Stores 1, 2, 4 or 8 and rebuilds the tables; mode 1 empties them so that nothing composes.
  virtual void setMode(uint32_t mode);
  // The undo memory as one value (vowel << 16 | key); 0 clears it.
  virtual uint32_t pendingState() const;
  virtual void setPendingState(uint32_t state);
  virtual bool tablesBuilt() const { return tablesReady_ == 1; }
  virtual void invalidateTables() { tablesReady_ = 0; }
  // prefix: the word up to the cursor, its last unit the key just typed; word: the whole word
  // (wordLength units, room for 255). True when the composed word differs from the whole word,
  // with it in word; else false and word holds the prefix.
  virtual bool compose(const char16_t* prefix, size_t prefixLength, size_t wordLength,
                       char16_t* word);

  bool markRemoved() const { return markRemoved_ != 0; }

 private:
  struct KeyClass;

  KeyClass classify(char16_t key) const;
  bool composeSyllable(size_t keyIndex, size_t wordLength);
  bool applyDStroke(size_t keyIndex, const KeyClass& k);
  bool firstPass(size_t keyIndex, size_t wordLength, const KeyClass& k);
  bool markPlainVowel(size_t at, size_t keyIndex, const KeyClass& k);
  bool undoDoubleMark(size_t at, size_t keyIndex, const KeyClass& k);
  bool secondPass(size_t keyIndex, size_t wordLength, const KeyClass& k);
  bool changeMarkedVowel(size_t at, size_t keyIndex, const KeyClass& k);
  bool changeDoubleMarkedVowel(size_t at, const KeyClass& k);
  bool mayStepBack(size_t at, size_t wordLength) const;
  void setVowel(size_t at, char16_t lowered);
  void removeKey(size_t keyIndex);
  void clearUndo();

  char16_t vniDigitKeys_[9] = {};
  char16_t nonVowelKeys_[26] = {};
  char16_t syllable_[kVietnameseWordUnits] = {};
  size_t syllableLength_ = 0;
  char16_t plainVowels_[7] = {};
  char16_t telexKeys_[10] = {};
  char16_t markedVowels_[36] = {};
  char16_t vowelRows_[6][9] = {};
  char16_t doubleMarkRows_[4][10] = {};
  char16_t separator_ = 0;
  char16_t nonFinalLetters_[9] = {};
  char16_t undoVowel_ = 0;
  char16_t undoKey_ = 0;
  char16_t undoPending_ = 0;
  char16_t modeKeys_[27] = {};
  int32_t tablesReady_ = 0;
  int32_t markRemoved_ = 0;
  uint16_t markRemovedAt_ = 0;
  int32_t mode_ = 1;
};

// Through the construction-failure protocol; null when memory runs out.
VietnameseComposer* createVietnameseComposer();
