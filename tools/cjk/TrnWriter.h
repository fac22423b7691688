// The writer of ".trn" transliteration tables (layout at the top of TrnWriter.cpp) and the reader
// of their text descriptions.
//
// A description has one directive a line; "#" starts a comment. Texts are UTF-8; "\uXXXX" stands
// for a UTF-16 unit (a space is "\u0020") and "-" for the empty text.
//   language ID                 the language (dictionary id) byte
//   joiner TEXT                 the unit that binds two letters into one syllable
//   syllables yes|no            whether the syllable section is written
//   header OFFSET BYTE          a header byte the engine does not interpret (0-51, 56-59, 78, 83)
//   consonant KEY FIRST SECOND [CONDITION [START [RESERVED]]]   defaults 4, 5, 2
//   vowel KEY FIRST SECOND [CONDITION [START [RESERVED]]]
//   syllable TEXT VALUE         a known syllable
//   word TEXT INDEX [BYTE]      a target word and the entry index of its dictionary word
//   target TEXT                 a target word without dictionary word
//   expansion WORDID TEXT[=VALUE] ...   the written forms of a dictionary word (value 0 unless
//                                given); a repeated WordId writes a second record
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/cjk/TransliterationTable.h"

namespace trnfile {

struct WordRecord {
  std::u16string text;
  uint16_t entryIndex = 0;
  uint8_t firstByte = 0;
};

struct ExpansionRecord {
  uint32_t wordId = 0;
  std::vector<std::pair<std::u16string, uint32_t>> forms;
};

struct TrnDescription {
  uint8_t languageId = 0;
  char16_t joiner = 0;
  bool syllableSection = true;
  std::vector<std::pair<size_t, uint8_t>> headerBytes;
  std::vector<TrnRule> consonants;
  std::vector<TrnRule> vowels;
  std::vector<std::pair<std::u16string, uint16_t>> syllables;
  std::vector<WordRecord> words;
  std::vector<std::u16string> targets;
  std::vector<ExpansionRecord> expansions;
};

// False with a message naming the line when a directive cannot be read.
bool parseTrnDescription(const std::string& text, TrnDescription* out, std::string* error);
// Section end offsets, as the header gives them.
struct TrnSections {
  uint32_t expansionsEnd = 0, consonantsEnd = 0, vowelsEnd = 0, syllablesEnd = 0, wordsEnd = 0;
};
bool writeTrnImage(const TrnDescription& description, std::vector<uint8_t>* image,
                   std::string* error, TrnSections* sections = nullptr);
// The key id the image's trie gives a target text; -1 when it holds none.
int64_t trnKeyId(const TrnDescription& description, const std::u16string& text);

}  // namespace trnfile
