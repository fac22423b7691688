// Correction rule files of the language dictionaries: their names, when they are built from the
// prefix index and the key map, reusing or rebuilding the index, loading them on later starts
// and deleting them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ZOMPalTestSupport.h"
#include "engine/dictionary/CjkBridgeInterface.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/install/DictionarySetFixtures.h"

namespace {

using settest::DataFolder;
using settest::loadKeyMap;

// Readings of a Chinese dictionary under the bridge's input type.
class FakeBridge : public CjkBridgeInterface {
 public:
  explicit FakeBridge(uint32_t inputType) : inputType_(inputType) {}
  EngineResult collectAllWords(CjkWordList* list, uint32_t) override {
    pointers_.clear();
    for (std::u16string& reading : readings_) pointers_.push_back(reading.data());
    list->words = pointers_.data();
    list->count = pointers_.size();
    return kResultSuccess;
  }
  void releaseWordList(CjkWordList* list) override { *list = CjkWordList{}; }
  uint32_t inputType() const override { return inputType_; }
  EngineResult predictPhrases(const char16_t*, uint64_t, std::vector<PhraseKeyRecord>*,
                              uint32_t) override {
    return kResultNotFound;
  }
  EngineResult findPhraseId(const char16_t*, uint32_t*, uint32_t*, int32_t*, uint32_t) override {
    return kResultNotFound;
  }

 private:
  uint32_t inputType_;
  std::vector<std::u16string> readings_ = {u"abc", u"abd", u"bcd"};
  std::vector<char16_t*> pointers_;
};

// A bridge that serves another dictionary: the index of this one is built from its own tables,
// loaded for the build when the data folder has them.
class LendingBridge : public FakeBridge {
 public:
  LendingBridge(uint32_t inputType, EngineResult loadResult)
      : FakeBridge(inputType), loadResult_(loadResult) {}
  bool isReadyForInputType(const DictionaryBase*) const override { return false; }
  EngineResult attachDictionary(DictionaryBase* dictionary) override {
    calls.push_back("attach");
    attached = dictionary;
    return kResultSuccess;
  }
  EngineResult loadForInputType(const char* dataFolder) override {
    calls.push_back(std::string("load ") + (dataFolder != nullptr ? dataFolder : ""));
    return loadResult_;
  }
  void unloadTables() override { calls.push_back("unload"); }

  std::vector<std::string> calls;
  DictionaryBase* attached = nullptr;

 private:
  EngineResult loadResult_;
};

class CorrectionFilesTest : public testing::Test {
 protected:
  void SetUp() override { folder_.writeDictionary({.name = "engUS", .id = 2}); }

  std::unique_ptr<DictionarySetManager> openWithRules(KeyMapIndex* keyMap) {
    auto manager = folder_.open();
    manager->setLoadCorrectionRules(1);
    if (keyMap != nullptr) {
      EXPECT_EQ(manager->attachKeyMap(keyMap), kResultSuccess);
    }
    EXPECT_EQ(manager->openAllDictionaries(), kResultSuccess);
    return manager;
  }
  DictionaryInfo* record(DictionarySetManager& manager, const char* name = "engUS") {
    DictionaryInfo* found = nullptr;
    EXPECT_EQ(manager.findDictionaryByName(name, &found), kResultSuccess);
    return found;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.dictionaries())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The set with the Chinese dictionary chitw (id 69), opened under a key map.
  struct ChineseSet {
    std::unique_ptr<KeyMapIndex> keyMap;
    std::unique_ptr<DictionarySetManager> manager;
  };
  ChineseSet openChinese() {
    folder_.writeDictionary({.name = "chitw", .id = 69, .language = u"chiTW"});
    ChineseSet set{loadKeyMap(folder_.dir(), "zhuyin.vqm", 0), folder_.open()};
    EXPECT_EQ(set.manager->attachKeyMap(set.keyMap.get()), kResultSuccess);
    EXPECT_EQ(set.manager->openAllDictionaries(), kResultSuccess);
    return set;
  }

  DataFolder folder_;
};

TEST_F(CorrectionFilesTest, PathCarriesTheLayoutNameAndNumber) {
  const struct {
    const char* keyMapFile;
    int layoutNumber;
    uint8_t perKeyMap;
    const char* expected;
  } cases[] = {{"qwerty.vqm", 1, 1, "engUS_qwerty001.vqn"},
               {"qwerty.vqm", 1, 0, "engUS001.vqn"},
               {"qwerty.vqm", 0, 1, "engUS_qwerty.vqn"},
               {"qwerty.vqm", 0, 0, "engUS.vqn"},
               {"azerty.vqm", 12, 1, "engUS_azerty012.vqn"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto keyMap = loadKeyMap(folder_.dir(), c.keyMapFile, c.layoutNumber);
    auto manager = folder_.open();
    manager->setPerKeyMapCorrectionFiles(c.perKeyMap);
    ASSERT_EQ(manager->attachKeyMap(keyMap.get()), kResultSuccess);
    NarrowString path;
    ASSERT_EQ(manager->correctionFilePath(record(*manager), &path), kResultSuccess);
    EXPECT_EQ(std::string(path.cStr()), folder_.file(c.expected));
  }
}

TEST_F(CorrectionFilesTest, BuiltOnFirstOpenAndLoadedFromTheFileOnTheNext) {
  auto keyMap = loadKeyMap(folder_.dir(), "qwerty.vqm");
  const std::set<std::string> built = {"engUS.vqd", "engUS.itn", "engUS001.vqn",
                                       "engUS001.vqn.src"};
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    auto manager = openWithRules(keyMap.get());
    DictionaryInfo* engUS = record(*manager);
    EXPECT_EQ(engUS->status, kDictionaryStatusOpen);
    EXPECT_EQ(engUS->correctionRulesLoaded, 1);
    EXPECT_EQ(engUS->correctionFile, nullptr);
    EXPECT_EQ(files(), built);
  }
  // A present correction file is loaded as it is: the prefix index is not needed.
  std::filesystem::remove(folder_.file("engUS.itn"));
  auto manager = openWithRules(keyMap.get());
  EXPECT_FALSE(folder_.exists("engUS.itn"));
  EXPECT_EQ(record(*manager)->correctionRulesLoaded, 1);
  EXPECT_EQ(manager->unloadAllCorrectionRules(), kResultSuccess);
  EXPECT_EQ(record(*manager)->correctionRulesLoaded, 0);
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(1, 2), kResultSuccess);
  EXPECT_EQ(record(*manager)->correctionRulesLoaded, 0);
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(4, 2), kResultSuccess);
  EXPECT_EQ(record(*manager)->correctionRulesLoaded, 1);
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(4, 77), kResultNothingFound);
}

// The file is a cache of the prefix index: one that does not load (damaged, or made for another
// key map or dictionary version) is made again rather than keep the dictionary from opening.
TEST_F(CorrectionFilesTest, AFileThatDoesNotLoadIsMadeAgain) {
  auto keyMap = loadKeyMap(folder_.dir(), "qwerty.vqm");
  openWithRules(keyMap.get());
  const std::string path = folder_.file("engUS001.vqn");
  const std::string built = zomtest::readFile(path);
  ASSERT_GT(built.size(), 8u);
  for (const std::string& damaged : {std::string("damaged"), built.substr(0, built.size() / 2)}) {
    zomtest::writeFile(path, damaged);
    auto manager = openWithRules(keyMap.get());
    EXPECT_EQ(record(*manager)->status, kDictionaryStatusOpen);
    EXPECT_EQ(record(*manager)->correctionRulesLoaded, 1);
    EXPECT_EQ(zomtest::readFile(path), built);
  }
}

// A data folder that cannot be written still gets the rules, from the image that was to be the
// file; nothing is left in the folder, and a later open writes the file.
TEST_F(CorrectionFilesTest, RulesThatCannotBeWrittenLoadFromTheirImage) {
  auto keyMap = loadKeyMap(folder_.dir(), "qwerty.vqm");
  const std::set<std::string> before = files();
  {
    paltest::FaultInjector faults({ZOMPalStep::kOpenHandle});
    auto manager = openWithRules(keyMap.get());
    EXPECT_EQ(record(*manager)->status, kDictionaryStatusOpen);
    EXPECT_EQ(record(*manager)->correctionRulesLoaded, 1);
    EXPECT_EQ(files(), before);
  }
  auto manager = openWithRules(keyMap.get());
  EXPECT_EQ(record(*manager)->correctionRulesLoaded, 1);
  EXPECT_TRUE(folder_.exists("engUS001.vqn"));
  EXPECT_TRUE(folder_.exists("engUS001.vqn.src"));
}

TEST_F(CorrectionFilesTest, WithoutAKeyMapNothingIsBuilt) {
  auto manager = openWithRules(nullptr);
  EXPECT_EQ(record(*manager)->correctionRulesLoaded, 0);
  EXPECT_EQ(files(), (std::set<std::string>{"engUS.vqd"}));
}

TEST_F(CorrectionFilesTest, ForcedRebuildReusesAMatchingIndexAndRebuildsAnother) {
  auto keyMap = loadKeyMap(folder_.dir(), "qwerty.vqm");
  openWithRules(keyMap.get());
  const std::string index = folder_.file("engUS.itn");
  const std::string rules = folder_.file("engUS001.vqn");
  const auto age = [](const std::string& path) {
    const struct utimbuf old = {1000000, 1000000};
    utime(path.c_str(), &old);
  };
  const auto modified = [](const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtime;
  };
  age(index);
  age(rules);
  {
    auto manager = folder_.open();
    manager->setLoadCorrectionRules(1);
    manager->setForceCorrectionFiles(1);
    ASSERT_EQ(manager->attachKeyMap(keyMap.get()), kResultSuccess);
    ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
    EXPECT_EQ(modified(index), 1000000);
    EXPECT_NE(modified(rules), 1000000);
  }
  // An index of another dictionary (id 9) does not match: it is built again for engUS.
  DataFolder other;
  other.writeDictionary({.name = "engUK", .id = 9});
  auto otherSet = other.open();
  otherSet->setLoadCorrectionRules(1);
  ASSERT_EQ(otherSet->attachKeyMap(keyMap.get()), kResultSuccess);
  ASSERT_EQ(otherSet->openAllDictionaries(), kResultSuccess);
  std::filesystem::copy_file(other.file("engUK.itn"), index,
                             std::filesystem::copy_options::overwrite_existing);
  auto manager = folder_.open();
  manager->setLoadCorrectionRules(1);
  manager->setForceCorrectionFiles(1);
  ASSERT_EQ(manager->attachKeyMap(keyMap.get()), kResultSuccess);
  ASSERT_EQ(manager->openAllDictionaries(), kResultSuccess);
  WordPrefixIndex saved;
  ASSERT_EQ(saved.loadFile(index.c_str()), kResultSuccess);
  EXPECT_EQ(saved.dictionaryId(), 2);
}

// A key map activation asks for a refresh: a present file is made again only when the keys it was
// made for, or the file itself, changed since its build, also across a restart.
TEST_F(CorrectionFilesTest, ARefreshRemakesTheFileOnlyWhenItsSourcesChanged) {
  const std::string rules = folder_.file("engUS001.vqn");
  const std::string sources = rules + ".src";
  // Opens the set as a start does, under the key map; whether the file was written.
  const auto activate = [&](KeyMapIndex* keyMap) {
    const struct utimbuf old = {1000000, 1000000};
    utime(rules.c_str(), &old);
    auto manager = folder_.open();
    manager->setLoadCorrectionRules(1);
    manager->setRefreshCorrectionFiles(1);
    EXPECT_EQ(manager->attachKeyMap(keyMap), kResultSuccess);
    EXPECT_EQ(manager->openAllDictionaries(), kResultSuccess);
    EXPECT_EQ(record(*manager)->correctionRulesLoaded, 1);
    struct stat info {};
    stat(rules.c_str(), &info);
    return info.st_mtime != 1000000;
  };
  auto qwerty = loadKeyMap(folder_.dir(), "qwerty.vqm");
  EXPECT_TRUE(activate(qwerty.get()));
  const std::string built = zomtest::readFile(rules);
  EXPECT_TRUE(folder_.exists("engUS001.vqn.src"));

  auto sameKeys = loadKeyMap(folder_.dir(), "qwerty.vqm");
  EXPECT_FALSE(activate(sameKeys.get()));
  // The same layout name and number with other keys: the same path, other rules.
  auto otherKeys = loadKeyMap(folder_.dir(), "qwerty.vqm", 1, {u"azertyuiop", u"qsdfghjklm"});
  EXPECT_TRUE(activate(otherKeys.get()));
  const std::string other = zomtest::readFile(rules);
  EXPECT_NE(other, built);
  EXPECT_TRUE(activate(sameKeys.get()));
  EXPECT_EQ(zomtest::readFile(rules), built);
  EXPECT_FALSE(activate(sameKeys.get()));

  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"file replaced", [&] { zomtest::writeFile(rules, other); }},
      {"record short", [&] { zomtest::writeFile(sources, "src"); }},
      {"record gone", [&] { std::filesystem::remove(sources); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_TRUE(activate(sameKeys.get()));
    EXPECT_EQ(zomtest::readFile(rules), built);
    EXPECT_FALSE(activate(sameKeys.get()));
  }
}

TEST_F(CorrectionFilesTest, DeleteFlags) {
  const struct {
    uint8_t deleteIndex;
    uint8_t deleteCorrection;
    std::set<std::string> left;
  } cases[] = {
      {1, 1, {"engUS.vqd", "engUS_ZY.itn", "eng.vqn", "eng.vqn.src", "engUSx.vqn"}},
      {0, 1, {"engUS.vqd", "engUS.itn", "engUS_ZY.itn", "eng.vqn", "eng.vqn.src", "engUSx.vqn"}},
      {1,
       0,
       {"engUS.vqd", "engUS.vqn", "engUS.vqn.src", "engUS_qwerty001.vqn", "engUS_ZY.itn", "eng.vqn",
        "eng.vqn.src", "engUSx.vqn"}},
  };
  for (const auto& c : cases) {
    for (const char* name : {"engUS.vqn", "engUS.vqn.src", "engUS_qwerty001.vqn", "engUS.itn",
                             "engUS_ZY.itn", "eng.vqn", "eng.vqn.src", "engUSx.vqn"}) {
      folder_.writeText(name, "x");
    }
    auto manager = folder_.open();
    EXPECT_EQ(manager->deleteCorrectionFiles(record(*manager), c.deleteIndex, c.deleteCorrection),
              kResultSuccess);
    EXPECT_EQ(files(), c.left);
    EXPECT_EQ(manager->deleteCorrectionFiles(nullptr, 1, 1), kResultMissingObject);
  }
}

// A Chinese dictionary (id 69) takes the prefix index of its bridge's input type; without a
// bridge, or under an input type without a suffix, nothing is built and the answer is 1.
TEST_F(CorrectionFilesTest, ChineseDictionariesFollowTheBridgesInputType) {
  ChineseSet set = openChinese();
  DictionarySetManager* manager = set.manager.get();
  DictionaryInfo* chitw = record(*manager, "chitw");
  auto* dictionary = static_cast<CompressedDictionary*>(chitw->dictionary.get());
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(4, 69), kResultSuccess);
  EXPECT_EQ(chitw->correctionRulesLoaded, 0);

  FakeBridge stroke(1);
  dictionary->setCjkBridge(&stroke);
  EXPECT_EQ(manager->loadCorrectionRules(chitw), kResultSuccess);
  EXPECT_EQ(chitw->correctionRulesLoaded, 0);

  FakeBridge zhuyin(4);
  dictionary->setCjkBridge(&zhuyin);
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(1, 69), kResultSuccess);
  EXPECT_FALSE(folder_.exists("chitw_ZY.itn"));
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(4, 69), kResultSuccess);
  EXPECT_TRUE(folder_.exists("chitw_ZY.itn"));
  EXPECT_TRUE(folder_.exists("chitw.vqn"));
  EXPECT_EQ(chitw->correctionRulesLoaded, 1);
  dictionary->setCjkBridge(nullptr);
}

// The bridge is lent the dictionary for the build and goes back afterwards; a dictionary without
// tables for the input type gets no rules, and its key map change still goes through.
TEST_F(CorrectionFilesTest, AChineseDictionaryIsBuiltFromItsOwnTablesOrGetsNoRules) {
  ChineseSet set = openChinese();
  DictionarySetManager* manager = set.manager.get();
  DictionaryInfo* chitw = record(*manager, "chitw");
  auto* dictionary = static_cast<CompressedDictionary*>(chitw->dictionary.get());
  const std::vector<std::string> lentAndBack = {
      "attach", std::string("load ") + manager->dataFolder(), "unload"};

  LendingBridge missing(4, kResultFileOpenFailed);
  dictionary->setCjkBridge(&missing);
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(4, 69), kResultSuccess);
  EXPECT_EQ(missing.calls, lentAndBack);
  EXPECT_EQ(missing.attached, dictionary);
  EXPECT_FALSE(folder_.exists("chitw_ZY.itn"));
  EXPECT_FALSE(folder_.exists("chitw.vqn"));
  EXPECT_EQ(chitw->correctionRulesLoaded, 0);

  LendingBridge own(4, kResultSuccess);
  dictionary->setCjkBridge(&own);
  EXPECT_EQ(manager->loadCorrectionRulesForInputType(4, 69), kResultSuccess);
  EXPECT_EQ(own.calls, lentAndBack);
  EXPECT_TRUE(folder_.exists("chitw_ZY.itn"));
  EXPECT_TRUE(folder_.exists("chitw.vqn"));
  EXPECT_EQ(chitw->correctionRulesLoaded, 1);
  dictionary->setCjkBridge(nullptr);
}

}  // namespace
