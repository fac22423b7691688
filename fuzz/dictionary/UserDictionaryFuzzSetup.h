// What both user dictionary fuzz targets share: the process context whose byte-order flag the
// word file's numbers follow, a private folder for the dictionary's files (emptied before every
// input), a small key map with an accented letter on the key of its base and one on a key of its
// own, and a comparison of everything a word file keeps.
#pragma once

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "../keyboard/FuzzTempFile.h"
#include "../zomsystem/FuzzCheck.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/KeyMapIndex.h"
#include "zomsysmem/zomsystemcontext.h"

struct UserFuzzSetup {
  ZOMSystemContext context{};
  FuzzTempFolder folder;
  KeyMapIndex keyMap;
  bool keyMapLoaded = false;

  UserFuzzSetup() {
    context.swapFlag = 1;
    CHECK(ZOMSystem_Attach(&context) == ZOM_SUCCESS);
    const std::string keys =
        "5\nFuzz\n0x1\n1\n-\n1\n1\n1\n3\n"
        "1\n0,0\n3\n0x61\n0x41\n0xE0\n"
        "2\n0,1\n1\n0xE1\n"
        "3\n0,2\n2\n0x65\n0xE9\n";
    const std::string path = folder.file("keys.vqm");
    keyMapLoaded =
        FuzzTempFolder::write(path, reinterpret_cast<const uint8_t*>(keys.data()), keys.size()) &&
        keyMap.load(path.c_str(), KeyMap::kLoadFull) &&
        keyMap.buildIndexes(nullptr) == kResultSuccess;
  }
  ~UserFuzzSetup() { ZOMSystem_Detach(); }

  std::string word() const { return folder.file("User.vqu"); }
  std::string reading() const { return folder.file("User.iv"); }
  std::string imv() const { return folder.file("User.imv"); }
  std::string special() const { return folder.file("qvrspchr.txt"); }

  void clear() const {
    for (const std::string& path :
         {word(), reading(), imv(), special(), folder.file("User.vqu.damaged")}) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
};

// Every field of the words, the bitmaps, the rows and the counters.
using UserWordFields = std::tuple<int32_t, uint8_t, uint8_t, std::u16string, int16_t>;
struct UserFileFields {
  std::vector<UserWordFields> words;
  std::vector<std::vector<uint8_t>> bitmaps;
  std::vector<std::u16string> rows;
  std::vector<uint32_t> counters;
  bool operator==(const UserFileFields&) const = default;
};

inline UserFileFields userFileFields(const UserDictionary& dictionary) {
  UserFileFields fields;
  for (const UserWordVector* set : {&dictionary.wordsById(), &dictionary.secondWordsById()}) {
    for (const UserWordEntry* e : *set) {
      fields.words.emplace_back(e->id, e->flags, e->learnedFromText, e->text, e->readingIndex);
      const std::vector<uint8_t>* bitmap =
          dictionary.capsBitmap(wordIdIndex(static_cast<uint32_t>(e->id)));
      if (bitmap != nullptr) fields.bitmaps.push_back(*bitmap);
    }
  }
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = dictionary.specialCharacterTable(&rows);
  for (uint32_t r = 0; r < count; ++r) {
    std::u16string row(1, rows[r].base);
    row.append(rows[r].alternatives, rows[r].alternatives + rows[r].alternativeCount);
    fields.rows.push_back(row);
  }
  fields.counters = {dictionary.wordLimit(), dictionary.wordLimitEnabled(), dictionary.lastWordId(),
                     dictionary.lastSecondWordId()};
  return fields;
}

// Rows sorted by base character, each found by the base's bisection and the dictionary's scan.
inline void checkRows(UserDictionary& dictionary) {
  const SpecialCharacterRow* rows = nullptr;
  const uint32_t count = dictionary.specialCharacterTable(&rows);
  for (uint32_t r = 0; r < count; ++r) {
    if (r > 0) CHECK(rows[r - 1].base <= rows[r].base);
    CHECK(dictionary.activeAlternativeCount(static_cast<uint16_t>(r)) <= rows[r].alternativeCount);
    uint16_t found = 0;
    uint16_t active = 0;
    CHECK(dictionary.findAlternatives(rows[r].base, &active, &found) == 1);
    CHECK(found < count && rows[found].base == rows[r].base);
    found = 0;
    dictionary.findSpecialCharacter(rows[r].base, &found);
    CHECK(found < count && rows[found].base == rows[r].base);
    for (uint32_t a = 0; a < rows[r].alternativeCount && a < 8; ++a) {
      char16_t base = 0;
      CHECK(dictionary.mapCharacter(rows[r].alternatives[a], &base) == kResultSuccess);
    }
  }
}
