// Reads arbitrary bytes as the special-character text file of a new user dictionary. The table
// must stay sorted, every row must be found by the base class's bisection and by the
// dictionary's own scans, before and after a merge and a key-map ordering, and a table read in
// full must come back from the word file. Input: the text file's bytes.
#include <cstddef>
#include <cstdint>

#include "UserDictionaryFuzzSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static UserFuzzSetup setup;
  if (!setup.folder.ok()) return 0;
  setup.clear();
  if (!FuzzTempFolder::write(setup.special(), data, size)) return 0;
  UserDictionary dictionary;
  const EngineResult result = dictionary.openWithSpecialCharacters(
      setup.word().c_str(), setup.special().c_str(), setup.reading().c_str(), setup.imv().c_str());
  CHECK(dictionary.isLoaded());
  checkRows(dictionary);

  // Merging the table into itself adds nothing; into another dictionary, the same rows.
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = dictionary.specialCharacterTable(&rows);
  UserDictionary other;
  CHECK(other.mergeSpecialCharacters(rows, count) == kResultSuccess);
  checkRows(other);
  const UserFileFields merged = userFileFields(other);
  CHECK(other.mergeSpecialCharacters(rows, count) == kResultSuccess);
  CHECK(userFileFields(other) == merged);

  if (setup.keyMapLoaded) {
    dictionary.attachKeyMap(&setup.keyMap);
    checkRows(dictionary);
  }
  if (result == kResultSuccess && dictionary.save() == kResultSuccess) {
    UserDictionary again;
    CHECK(again.openUserFiles(setup.word().c_str(), setup.reading().c_str(), setup.imv().c_str()) ==
          kResultSuccess);
    CHECK(userFileFields(again) == userFileFields(dictionary));
  }
  return 0;
}
