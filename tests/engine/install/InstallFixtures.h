// Data folders for the installer's tests: a data folder that is also the system layer's
// temporary folder (so the working sets lie inside it), packages made by the project's package
// writer, a snapshot of a folder tree to compare byte for byte, and a set of managers over a
// folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/DictionaryWriter.h"
#include "engine/context/ContextFileManager.h"
#include "engine/context/LinkFileManager.h"
#include "engine/dictionary/DictionaryManager.h"
#include "engine/install/DataPackageInstaller.h"
#include "engine/install/DictionarySetManager.h"
#include "package/PackageWriter.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"
#include "support/ZOMUnicodeTables.h"
#include "zomsystem/zomstrings.h"

namespace installtest {

// A compressed dictionary as its file is stored: the words, then fillerWords more ("zz000",
// "zz001", ...), which the dictionary needs for a word cache of its own.
struct DictionarySpec {
  uint8_t id = 2;
  int32_t dataVersion = 0x00070009;
  std::u16string language = u"engUS";
  std::u16string displayName = u"Test words";
  std::vector<std::u16string> words = {u"about", u"beta", u"cat"};
  uint32_t fillerWords = 0;
};

inline std::vector<uint8_t> dictionaryImage(const DictionarySpec& spec) {
  dictionaryfile::DictionaryHeader header{.formatVersion = 3,
                                          .dataVersion = static_cast<uint32_t>(spec.dataVersion),
                                          .dictionaryId = spec.id,
                                          .displayName = spec.displayName,
                                          .languageCode = spec.language};
  dictionaryfile::DictionaryWriter writer(header, {});
  for (const std::u16string& word : spec.words) EXPECT_TRUE(writer.addWord(word, 0));
  for (uint32_t i = 0; i < spec.fillerWords; ++i) {
    const char16_t filler[] = {u'z', u'z', static_cast<char16_t>(u'0' + i / 100),
                               static_cast<char16_t>(u'0' + i / 10 % 10),
                               static_cast<char16_t>(u'0' + i % 10)};
    EXPECT_TRUE(writer.addWord(std::u16string_view(filler, 5), 0));
  }
  std::vector<uint8_t> image;
  EXPECT_TRUE(writer.finish(&image)) << writer.error();
  return dictionaryfile::scrambleImage(image, 0);
}

// A small compressed dictionary of the given id.
inline std::vector<uint8_t> dictionaryImage(uint8_t id, int32_t dataVersion = 0x00070009) {
  return dictionaryImage(DictionarySpec{.id = id, .dataVersion = dataVersion});
}

inline std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Every regular file under root, relative path -> contents.
inline std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), root).string()] =
          zomtest::readFile(entry.path().string());
    }
  }
  return files;
}

// A plain package of one dictionary (id 2) and the licence document.
inline packagefile::Package simplePackage(const std::string& name = "engNew.vqd") {
  packagefile::Package package;
  package.entries.push_back({.kind = 1,
                             .word = 0x00080001,
                             .name = name,
                             .description = u"New words",
                             .data = dictionaryImage(2)});
  package.entries.push_back({.kind = 4, .data = bytes("{\\rtf1 licence}")});
  return package;
}

class InstallFolder {
 public:
  InstallFolder() {
    ZOMStrings_Copy8(context_.get()->tempDirectory, sizeof context_.get()->tempDirectory,
                     dir_.path().c_str());
    EXPECT_EQ(unicode_.loadStatus(), ZOM_SUCCESS);
  }

  std::string path() const { return dir_.path(); }
  std::string operator/(const std::string& name) const { return dir_ / name; }
  void setTempFolder(const std::string& folder) {
    ZOMStrings_Copy8(context_.get()->tempDirectory, sizeof context_.get()->tempDirectory,
                     folder.c_str());
  }
  void put(const std::string& relative, const std::string& contents) const {
    const std::string full = dir_ / relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    zomtest::writeFile(full, contents);
  }
  std::string writePackage(const std::string& relative, const packagefile::Package& package) const {
    const std::string full = dir_ / relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::string error;
    EXPECT_TRUE(packagefile::writePackageFile(full, package, &error)) << error;
    return full;
  }

 private:
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  zomtest::LoadedUnicodeData unicode_;
};

// A staging set made by the installer, released with the object.
struct StagingSet {
  EngineResult create() {
    return DataPackageInstaller::createStagingSet(&sets, &contexts, &links, &dictionaries, &record,
                                                  folder);
  }
  InstallSet set() const { return {sets, contexts, links, dictionaries, record}; }
  StagingSet() = default;
  StagingSet(const StagingSet&) = delete;
  StagingSet& operator=(const StagingSet&) = delete;
  ~StagingSet() {
    delete links;
    delete contexts;
    delete sets;
    delete dictionaries;
    delete record;
  }
  DictionarySetManager* sets = nullptr;
  ContextFileManager* contexts = nullptr;
  LinkFileManager* links = nullptr;
  DictionaryManager* dictionaries = nullptr;
  InstallDataRecord* record = nullptr;
  char folder[4096] = {};
};

// The managers of one data folder, as the engine keeps them (the user dictionary open).
struct LiveManagers {
  explicit LiveManagers(const std::string& folder) {
    EXPECT_EQ(sets.setDataFolder(folder.c_str(), 1, 1), kResultSuccess);
    EXPECT_EQ(sets.openUserDictionary(), kResultSuccess);
    EXPECT_EQ(contexts.open(folder.c_str(), 1, 1), kResultSuccess);
    EXPECT_EQ(links.open(nullptr, &sets, folder.c_str(), 1, 1), kResultSuccess);
  }
  DictionarySetManager sets;
  ContextFileManager contexts;
  LinkFileManager links;
  std::unique_ptr<DictionaryManager> dictionaries{DictionaryManager::create(nullptr)};
};

}  // namespace installtest
