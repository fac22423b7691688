// The records that the engine interface's word and language queries fill for their callers: the
// details of one word, the active languages, and a lookup of one conversion among the user
// dictionary's readings.
#pragma once

#include <cstdint>

#include "WordId.h"

// One dictionary word: its text and attribute byte, the dictionary that holds it and that
// dictionary's language code (null for the user dictionary and for a dictionary without one).
inline constexpr uint64_t kWordDetailsTextUnits = 255;
struct WordDetails {
  char16_t text[kWordDetailsTextUnits] = {};
  uint8_t attribute = 0;
  uint8_t dictionaryId = 0;
  const char16_t* languageCode = nullptr;
};

// The ids of the enabled dictionaries of the language list, in the list's order, and the language
// code of the first active language whose dictionary is enabled (else of the first one); the code
// is null while no language is set or its dictionary has none.
struct ActiveLanguageList {
  uint8_t ids[256] = {};
  uint16_t count = 0;
  const char16_t* languageCode = nullptr;
};

// Whether the user dictionary already holds exactly one conversion: the reading text, the text of
// its code lengths, the dictionary id and the codes go in; the WordId of an equal conversion, the
// flag telling that the reading itself is known and the row of its reading record come back.
struct UserReadingQuery {
  const char16_t* reading = nullptr;
  const uint8_t* codeLengths = nullptr;
  uint8_t dictionaryId = 0;
  const int32_t* codes = nullptr;
  int32_t inputType = 0;
  WordId word = 0;
  uint8_t textFound = 0;
  int32_t recordIndex = -1;
};
