/*
 * Builds a dictionary file with one entry per distinct character and reads the characters' codes
 * back from the entry order the writer settled on, so that file and codes agree.
 */
#include "cjk/CharacterDictionary.h"

#include <set>
#include <vector>

#include "dictionary/DictionaryWriter.h"

namespace cjktable {

bool writeCharacterDictionary(const std::u16string& characters,
                              const CharacterDictionaryHeader& header, const std::string& path,
                              std::map<char16_t, uint16_t>* codes, std::string* error) {
  dictionaryfile::DictionaryHeader fileHeader;
  fileHeader.dataVersion = header.dataVersion;
  fileHeader.dictionaryId = header.dictionaryId;
  fileHeader.displayName = header.displayName;
  fileHeader.languageCode = header.languageCode;
  dictionaryfile::DictionaryWriter dictionary(fileHeader);
  const std::set<char16_t> distinct(characters.begin(), characters.end());
  // Entry indexes start at 1 and a code is 16 bits wide.
  if (distinct.size() >= 0xFFFF) {
    *error = "more characters than codes";
    return false;
  }
  for (char16_t character : distinct) {
    if (!dictionary.addWord(std::u16string(1, character), 0)) {
      *error = dictionary.error();
      return false;
    }
  }
  std::vector<uint8_t> image;
  std::string writeError;
  // A failed finish skips the write, so writeError is then still empty and the writer's own
  // message stands alone.
  if (!dictionary.finish(&image) ||
      !dictionaryfile::writeDictionaryFile(path, image, 0, &writeError)) {
    *error = dictionary.error() + writeError;
    return false;
  }
  const auto& entries = dictionary.entries();
  // The caller's map is touched only after the file is written, so a failure leaves it as it was;
  // the first entry then gets code 1.
  codes->clear();
  for (size_t e = 0; e < entries.size(); ++e) {
    (*codes)[entries[e].text[0]] = static_cast<uint16_t>(e + 1);
  }
  return true;
}

}  // namespace cjktable
