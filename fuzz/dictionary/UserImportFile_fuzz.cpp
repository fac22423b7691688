// Reads arbitrary bytes as an export text of user words. Every word the reader hands back is a
// terminated text of 1 to 254 units without white space, and every one of them can be added to
// a dictionary. Input: the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "UserDictionaryFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static UserFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  setup.clear();
  const std::string path = setup.folder.file("import.txt");
  if (!FuzzTempFolder::write(path, data, size)) return 0;
  UserDictionary dictionary;
  if (dictionary.openUserFiles(setup.word().c_str(), setup.reading().c_str(),
                               setup.imv().c_str()) != kResultSuccess) {
    return 0;
  }
  std::vector<char16_t*> words;
  const EngineResult result = dictionary.readImportFile(path.c_str(), &words);
  if (result != kResultSuccess) {
    CHECK(words.empty());
    return 0;
  }
  for (const char16_t* word : words) {
    const size_t length = std::char_traits<char16_t>::length(word);
    CHECK(length >= 1 && length <= kUserWordMaxUnits);
    for (size_t i = 0; i < length; ++i) {
      CHECK(word[i] != u' ' && word[i] != u'\n' && word[i] != u'\t' && word[i] != u'\r');
    }
    WordId id = 0;
    dictionary.addWordText(word, &id, 1);
  }
  UserDictionary::releaseImportWords(&words);
  if (!dictionary.wordsByText().empty()) {
    CHECK(dictionary.exportWords(setup.folder.file("export.txt").c_str()) == kResultSuccess);
  }
  return 0;
}
