// What the typing-error tolerance of this layer asks of a dictionary and of the engine, so that
// the keyboard layer stays below the dictionaries: the dictionary classes implement
// CorrectionDictionary, the dictionary manager implements WordCountSource, and the CJK bridge
// implements CjkPhraseLookup (KeyPrefixTable.h).
//
// Results are EngineResult values: 1 found or success, 3 not found.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "WordId.h"

class CjkPhraseLookup;

class CorrectionDictionary {
 public:
  virtual ~CorrectionDictionary() = default;

  // The dictionary id byte: 13 for a null out, 15 while not loaded.
  virtual EngineResult getDictionaryId(uint8_t* out) = 0;
  // The base character of an alternative (an accented letter gives its plain letter), else the
  // character itself; always 1.
  virtual EngineResult mapCharacter(char16_t character, char16_t* out) = 0;
  // The number of active alternatives of a base character, 0 when it has none.
  virtual uint16_t findSpecialCharacter(char16_t character, uint16_t* row) = 0;
  virtual uint8_t isElisionCharacter(char16_t character) const = 0;
  // The word's NUL-terminated text (at most 254 units): 2 another dictionary's WordId, 3 none.
  virtual EngineResult getWord(WordId id, char16_t text[255], uint8_t* attribute) = 0;
  // The word's length in units, read without decoding its text where the dictionary can; 0 for
  // no such word.
  virtual uint32_t wordLength(WordId id) = 0;
  // The WordId of a NUL-terminated word: 1, 3 not a word.
  virtual EngineResult findWord(const char16_t* text, WordId* out) = 0;
  // The WordId of the first entry and the number of entries.
  virtual EngineResult getEntryRange(uint32_t* first, uint32_t* count) const = 0;
  // The bridge to the CJK converter whose phrases a Chinese or Japanese dictionary stands for;
  // null for other dictionaries and while none is attached.
  virtual CjkPhraseLookup* phraseLookup() const = 0;
};

class WordCountSource {
 public:
  virtual ~WordCountSource() = default;

  // How often the word was used: 1 with the count, 3 when it has none, 0 when no counts exist.
  virtual EngineResult getWordCount(WordId id, uint32_t* count) = 0;
};
