// A data folder for the dictionary set's tests: compressed dictionaries made by the project's
// own writer in "Dictionaries", other files by hand, a key map, and a manager over the folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/DictionaryWriter.h"
#include "engine/install/DictionarySetManager.h"
#include "input/KeyMapIndex.h"
#include "support/KeyMapFiles.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"

namespace settest {

struct DictionarySpec {
  std::string name;
  uint8_t id;
  std::u16string language = u"engUS";
  std::vector<std::u16string> words = {u"about", u"above", u"beta", u"better", u"cat"};
  std::u16string displayName = u"Test words";
};

// Language codes are compared ignoring case through the case tables of the Unicode data file
// the build generated, installed in the test's system context.
class DataFolder {
 public:
  DataFolder() {
    std::filesystem::create_directories(dictionaries());
    EXPECT_EQ(unicode_.loadStatus(), ZOM_SUCCESS);
  }
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  std::string path() const { return dir_.path(); }
  std::string dictionaries() const { return dir_ / "Dictionaries"; }
  std::string file(const std::string& name) const { return dictionaries() + "/" + name; }

  void writeDictionary(const DictionarySpec& spec) const {
    dictionaryfile::DictionaryHeader header{.formatVersion = 3,
                                            .dataVersion = 0x00070009,
                                            .dictionaryId = spec.id,
                                            .displayName = spec.displayName,
                                            .languageCode = spec.language};
    dictionaryfile::DictionaryWriter writer(header, {});
    for (const std::u16string& word : spec.words) EXPECT_TRUE(writer.addWord(word, 0));
    std::vector<uint8_t> image;
    ASSERT_TRUE(writer.finish(&image)) << writer.error();
    std::string error;
    ASSERT_TRUE(dictionaryfile::writeDictionaryFile(file(spec.name + ".vqd"), image, 0, &error))
        << error;
  }
  void writeDictionaries(const std::vector<DictionarySpec>& specs) const {
    for (const DictionarySpec& spec : specs) writeDictionary(spec);
  }
  void writeText(const std::string& name, const std::string& contents) const {
    zomtest::writeFile(file(name), contents);
  }
  bool exists(const std::string& name) const { return zomtest::pathExists(file(name)); }

  // A manager over the folder (subfolders added, none created).
  std::unique_ptr<DictionarySetManager> open(uint8_t useDefaultProfile = 0) const {
    auto manager = std::make_unique<DictionarySetManager>(useDefaultProfile);
    EXPECT_EQ(manager->setDataFolder(path().c_str(), 0, 1), kResultSuccess);
    return manager;
  }

  const zomtest::TempDir& dir() const { return dir_; }

 private:
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  zomtest::LoadedUnicodeData unicode_;
};

// The base names of the language list, in order.
inline std::vector<std::string> namesOf(DictionarySetManager& manager) {
  std::vector<DictionaryInfo*> records;
  EXPECT_EQ(manager.listDictionaries(&records), kResultSuccess);
  std::vector<std::string> names;
  for (const DictionaryInfo* record : records) names.emplace_back(record->name.cStr());
  return names;
}

inline std::vector<int> profileOrderOf(DictionarySetManager& manager) {
  const uint8_t* ids = nullptr;
  int32_t count = 0;
  EXPECT_EQ(manager.getProfileOrder(&ids, &count), kResultSuccess);
  return std::vector<int>(ids, ids + count);
}

// A QWERTY-like key map of the letters, from a file whose name gives the layout name.
inline std::unique_ptr<KeyMapIndex> loadKeyMap(const zomtest::TempDir& dir,
                                               const std::string& fileName, int layoutNumber = 1,
                                               const std::vector<std::u16string>& rows = {
                                                   u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"}) {
  std::string text = keymapfiles::keyMapText(5, keymapfiles::letterRows(rows));
  // The fourth line of the text is the layout number.
  const size_t third = text.find('\n', text.find('\n', text.find('\n') + 1) + 1);
  const size_t fourth = text.find('\n', third + 1);
  text.replace(third + 1, fourth - third - 1, std::to_string(layoutNumber));
  const std::string path = dir / fileName;
  zomtest::writeFile(path, text);
  auto keyMap = std::make_unique<KeyMapIndex>();
  EXPECT_TRUE(keyMap->load(path.c_str(), KeyMap::kLoadFull));
  EXPECT_EQ(keyMap->buildIndexes(nullptr), kResultSuccess);
  return keyMap;
}

}  // namespace settest
