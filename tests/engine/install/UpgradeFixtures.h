// A data folder on which the user has learned words, pairs and three-word contexts, and a staging
// set holding a newer dictionary of the same id, for the user data upgrade's tests. Every file
// comes from the project's writers: dictionaries from tools/dictionary, context files through the
// engine's ContextCache (tools/context), the locale file from tools/locale.
//
// The old English dictionary (id 2) holds about, beta, cat, dog, zebra (entries 1 to 5); the new
// one drops beta and adds aardvark, emu, homme and l' (about 2, cat 3, dog 4, emu 5, homme 6,
// l' 7, zebra 8). The user dictionary holds emu (moves into the new dictionary), l'homme (splits
// at the prefix l of the staged locale file) and zyx (stays). A second dictionary (id 9) holds
// colour and harbour. A dictionary's word cache holds a record per entry and at least 283: every
// dictionary ends in kFillerWords words "zz000" on, after all the others.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"
#include "context/LinkFileWriter.h"
#include "engine/dictionary/CompressedDictionary.h"
#include "engine/dictionary/UserDictionary.h"
#include "engine/install/InstallFixtures.h"
#include "locale/LocaleFileWriter.h"

namespace upgradetest {

inline constexpr uint8_t kEnglish = 2;
inline constexpr uint8_t kOther = 9;
inline constexpr WordId old(uint32_t index) { return makeWordId(index, kEnglish); }
inline constexpr WordId other(uint32_t index) { return makeWordId(index, kOther); }
// Entries of the new dictionary.
inline constexpr WordId kNewAbout = makeWordId(2, kEnglish);
inline constexpr WordId kNewCat = makeWordId(3, kEnglish);
inline constexpr WordId kNewDog = makeWordId(4, kEnglish);
inline constexpr WordId kNewEmu = makeWordId(5, kEnglish);
inline constexpr WordId kNewHomme = makeWordId(6, kEnglish);
inline constexpr WordId kNewElided = makeWordId(7, kEnglish);
inline constexpr WordId kNewZebra = makeWordId(8, kEnglish);

inline constexpr uint32_t kFillerWords = 300;

inline const std::vector<std::u16string> kOldWords = {u"about", u"beta", u"cat", u"dog", u"zebra"};
inline const std::vector<std::u16string> kNewWords = {u"aardvark", u"about", u"cat", u"dog",
                                                      u"emu",      u"homme", u"l'",  u"zebra"};

inline std::vector<uint8_t> dictionaryBytes(uint8_t id, const std::vector<std::u16string>& words,
                                            std::u16string language = u"engUS") {
  return installtest::dictionaryImage(installtest::DictionarySpec{
      .id = id, .language = std::move(language), .words = words, .fillerWords = kFillerWords});
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  zomtest::writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// The dictionary's three context files in folder: word counts from rows, no pairs or triples.
inline void writeContextFiles(const std::string& folder, const std::string& name,
                              const std::string& dictionaryPath,
                              const std::vector<contextfile::CountRow>& rows) {
  std::filesystem::create_directories(folder);
  std::string error;
  ASSERT_TRUE(contextfile::makeDefaultContextFile(dictionaryPath, rows,
                                                  folder + "/" + name + "_0.vqc", error))
      << error;
  ASSERT_TRUE(contextfile::makeEmptyNgramFiles(dictionaryPath, folder + "/" + name + "_1.vqc",
                                               folder + "/" + name + "_2.vqc", error))
      << error;
}

// A locale file whose string table holds the elided prefixes.
inline void writeLocale(const std::string& folder, std::vector<std::u16string> prefixes) {
  localefile::LocaleFileModel model;
  model.language = u"eng";
  model.region = u"US";
  model.strings = std::move(prefixes);
  writeBytes(folder + "/engUS.abn", localefile::writeLocaleFile(model));
}

// A link file of one pair, whose second word's entry index is value.
inline std::string linkBytes(uint32_t value) {
  linkfile::LinkFileContents contents;
  contents.kind = 7;
  contents.pairs = {{makeWordId(1, 3), makeWordId(value, 2)}};
  const auto image = linkfile::writeLinkImage(contents);
  return {image.begin(), image.end()};
}

inline UserDictionary* userOf(DictionarySetManager& sets) {
  DictionaryInfo* record = nullptr;
  EXPECT_EQ(sets.getUserDictionaryInfo(&record), kResultSuccess);
  return static_cast<UserDictionary*>(record->dictionary.get());
}

// What the user learned, in two application contexts.
struct Learned {
  WordId emu = 0, elided = 0, zyx = 0;  // the user words
};

// The live data folder and a staging set with the newer English dictionary.
class UpgradeWorld {
 public:
  UpgradeWorld() {
    writeBytes(data_ / "Dictionaries/engUS.vqd", dictionaryBytes(kEnglish, kOldWords));
    writeBytes(data_ / "Dictionaries/engUK.vqd",
               dictionaryBytes(kOther, {u"colour", u"harbour"}, u"engGB"));
    writeContextFiles(data_ / "Context", "engUS", data_ / "Dictionaries/engUS.vqd",
                      {{1, "about", 7}, {2, "beta", 4}, {3, "cat", 3}, {4, "dog", 5}});
    writeContextFiles(data_ / "Context", "engUK", data_ / "Dictionaries/engUK.vqd", {});
    live_ = std::make_unique<installtest::LiveManagers>(data_.path());
    EXPECT_EQ(live_->sets.openAllDictionaries(), kResultSuccess);
    UserDictionary* user = userOf(live_->sets);
    EXPECT_EQ(user->addWordText(u"emu", &learned_.emu, 1), kResultSuccess);
    EXPECT_EQ(user->addWordText(u"l'homme", &learned_.elided, 1), kResultSuccess);
    EXPECT_EQ(user->addWordText(u"zyx", &learned_.zyx, 1), kResultSuccess);
    EXPECT_EQ(live_->sets.saveUserDictionary(), kResultSuccess);
    learn();
  }

  // Stages the newer dictionary with its context files (word counts about 3, cat 7) and the
  // locale file, as unpacking a package would.
  void stage(const std::vector<std::u16string>& words = kNewWords) {
    ASSERT_EQ(staging_.create(), kResultSuccess);
    ASSERT_EQ(DataPackageInstaller::createBackupSet(&backupSets_, &backupContexts_, &backupLinks_,
                                                    &backupRecord_, backupFolder_),
              kResultSuccess);
    const std::string dictionaries = staging_.sets->dictionariesFolder();
    writeBytes(dictionaries + "/engUS.vqd", dictionaryBytes(kEnglish, words));
    writeContextFiles(staging_.contexts->folderPath(), "engUS", dictionaries + "/engUS.vqd",
                      {{2, "about", 3}, {3, "cat", 7}});
    writeLocale(staging_.record->localesFolder(), {u"l"});
    ASSERT_EQ(staging_.sets->scanDictionaries(), kResultSuccess);
    ContextFileSet* set = nullptr;
    ASSERT_EQ(staging_.contexts->findOrAddSet("engUS", &set), kResultSuccess);
  }

  InstallSet live() {
    return {&live_->sets, &live_->contexts, &live_->links, live_->dictionaries.get(), &liveRecord_};
  }
  InstallSet staging() { return staging_.set(); }
  InstallSet backup() {
    return {backupSets_, backupContexts_, backupLinks_, nullptr, backupRecord_};
  }

  // A manager over the live context files as they are now, for reading counts back.
  std::unique_ptr<DictionaryManager> reopenLiveCaches() {
    std::unique_ptr<DictionaryManager> manager(DictionaryManager::create(nullptr));
    EXPECT_EQ(live_->sets.openAllDictionaries(), kResultSuccess);
    std::vector<DictionaryInfo*> records;
    EXPECT_EQ(live_->sets.listDictionaries(&records), kResultSuccess);
    for (DictionaryInfo* record : records)
      load(manager.get(), record->name.cStr(), record->dictionary.get());
    load(manager.get(), nullptr, userOf(live_->sets));
    manager->stateTable()->fill(0);
    manager->applyDictionaryStates();
    return manager;
  }

  ~UpgradeWorld() {
    delete backupLinks_;
    delete backupContexts_;
    delete backupSets_;
    delete backupRecord_;
  }

  installtest::InstallFolder data_;
  std::unique_ptr<installtest::LiveManagers> live_;
  installtest::StagingSet staging_;
  DictionarySetManager* backupSets_ = nullptr;
  ContextFileManager* backupContexts_ = nullptr;
  LinkFileManager* backupLinks_ = nullptr;
  InstallDataRecord* backupRecord_ = nullptr;
  InstallDataRecord liveRecord_;
  char backupFolder_[4096] = {};
  Learned learned_;

 private:
  // Loads a dictionary's (or with a null name the user's) three context files.
  void load(DictionaryManager* manager, const char* name, DictionaryBase* dictionary) {
    ContextFileSet* set = nullptr;
    if (name == nullptr) {
      ASSERT_EQ(live_->contexts.userSet(&set), kResultSuccess);
    } else {
      ASSERT_EQ(live_->contexts.findOrAddSet(name, &set), kResultSuccess);
    }
    for (const NarrowString& path : set->paths) {
      if (name == nullptr && !zomtest::pathExists(path.cStr())) {
        const auto kind = static_cast<uint16_t>(&path - set->paths + 1);
        ASSERT_EQ(manager->addUserContextCache(kind, path.cStr(), dictionary), kResultSuccess);
        continue;
      }
      const uint8_t* first = nullptr;
      const uint8_t* third = nullptr;
      uint16_t second = 0;
      uint8_t status = 0;
      ASSERT_EQ(manager->openContextFile(path.cStr(), dictionary, &first, &second, &third, &status),
                kResultSuccess)
          << path.cStr();
    }
  }

  // Words, pairs and triples of the user, in application contexts 1 and 2, saved to the files.
  void learn() {
    auto manager = reopenLiveCaches();
    DictionaryManager& m = *manager;
    EXPECT_EQ(m.learnWord(learned_.emu, 6, 1), kResultSuccess);
    EXPECT_EQ(m.learnWord(learned_.elided, 4, 1), kResultSuccess);
    EXPECT_EQ(m.learnWord(learned_.zyx, 2, 1), kResultSuccess);
    const struct {
      WordId first, next;
      uint32_t context;
      int32_t count;
    } pairs[] = {
        {old(1), old(5), 1, 5},           // about zebra: zebra renumbered
        {old(1), old(4), 1, 2},           // about dog: a weaker follower
        {old(3), learned_.elided, 2, 3},  // cat l'homme: the follower splits
        {learned_.elided, old(4), 1, 2},  // l'homme dog: the first word splits
        {learned_.zyx, old(4), 2, 4},     // zyx dog: a kept user word
        {other(1), old(5), 1, 6},         // colour zebra: another dictionary's follower
        {other(1), old(2), 1, 2},         // colour beta: beta is dropped
    };
    for (const auto& p : pairs) {
      EXPECT_EQ(m.updatePairCount(p.first, p.next, p.context, 2, p.count, 1), kResultSuccess);
    }
    const struct {
      WordId a, b, c;
      uint32_t context;
      int32_t count;
    } triples[] = {
        {old(1), old(3), learned_.elided, 1, 2},  // about cat l'homme
        {old(4), old(1), old(5), 2, 3},           // dog about zebra
    };
    for (const auto& t : triples) {
      EXPECT_EQ(m.updateTripleCount(t.a, t.b, t.c, t.context, 3, t.count, 1), kResultSuccess);
    }
    EXPECT_EQ(m.forceSaveCaches(), kResultSuccess);
  }
};

}  // namespace upgradetest
