// The language dictionary of a Chinese data set: its words are the characters of the phrases,
// and a character's code in the phrase tables is its entry index there.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace cjktable {

struct CharacterDictionaryHeader {
  uint16_t dataVersion = 2;
  uint8_t dictionaryId = 0;
  std::u16string languageCode;
  std::u16string displayName;
};

// Writes the dictionary of the distinct characters of `characters` to `path` (aside, then
// renamed) and fills `codes` with each character's entry index. False with a message when the
// dictionary cannot be made or written, or holds more characters than a code can name.
bool writeCharacterDictionary(const std::u16string& characters,
                              const CharacterDictionaryHeader& header, const std::string& path,
                              std::map<char16_t, uint16_t>* codes, std::string* error);

}  // namespace cjktable
