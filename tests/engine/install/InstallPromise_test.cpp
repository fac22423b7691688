// The installer's promise: whichever file or folder operation fails during an installation or a
// removal, the data folder is afterwards what it was before (every path and its bytes), the
// result says that nothing changed, and the engine's last status names the failure itself. A
// second failure inside the restore is told apart, and the backup is then kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "EngineStatus.h"
#include "ZOMPalFaultHook.h"
#include "engine/dictionary/MixedCasePatternTable.h"
#include "engine/install/InstallDataKinds.h"
#include "engine/install/UpgradeFixtures.h"
#include "package/PackageContextFiles.h"

namespace {

using namespace upgradetest;

// Fails the n-th file or folder operation of the data-file adapter, and the m-th too (0: none).
struct CountedFaults {
  int failAt = 0;
  int alsoAt = 0;
  int seen = 0;
  bool fired = false;
  uint64_t queuedBefore = 0;  // reports queued when the first failure fired
  static bool hook(ZOMPalStep step, void* user) {
    if (step < ZOMPalStep::kCreateFolder) return false;
    auto* self = static_cast<CountedFaults*>(user);
    ++self->seen;
    if (self->seen == self->failAt) {
      self->fired = true;
      self->queuedBefore = statusQueueSize();
      return true;
    }
    return self->seen == self->alsoAt;
  }
};

std::vector<uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

// Every file of the data folder but the package and its working copies.
std::map<std::string, std::string> digest(const std::string& root) {
  auto files = installtest::snapshot(root);
  for (auto it = files.begin(); it != files.end();) {
    const bool skipped = it->first.rfind("packages/", 0) == 0 || it->first.rfind("work/", 0) == 0;
    it = skipped ? files.erase(it) : std::next(it);
  }
  return files;
}

// The paths whose presence or bytes differ; empty when the folders hold the same.
std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  std::string changed;
  for (const auto& [path, bytes] : before) {
    const auto it = after.find(path);
    if (it == after.end())
      changed += " -" + path;
    else if (it->second != bytes)
      changed += " ~" + path;
  }
  for (const auto& [path, bytes] : after) {
    if (before.count(path) == 0) changed += " +" + path;
  }
  return changed;
}

class InstallPromiseTest : public testing::Test {
 protected:
  void SetUp() override {
    // What an earlier installation of English left: a translation dictionary, a link file, help
    // files, a key map, mixed-case patterns, the ".imv" file and their install-data record.
    const std::string data = world.data_.path();
    writeBytes(data + "/TranslationDictionaries/engDE.vqd",
               dictionaryBytes(20, {u"haus"}, u"deuDE"));
    world.data_.put("Links/LinkFile_US.vql", linkBytes(1));
    world.data_.put("Help/a.txt", "help a");
    world.data_.put("Help/b.txt", "help b");
    world.data_.put("Keyboard/km_01.vqm", "old keys");
    world.data_.put("Dictionaries/engUS.mcp", "old patterns");
    world.data_.put("Dictionaries/engUS.imv", "old imv");
    world.data_.put("Dictionaries/engUS.trn", "conversion table");
    // The intents analysis of English (India): its dictionary, the rules and the compiled model.
    writeBytes(data + "/Dictionaries/engIN.vqd", dictionaryBytes(96, {u"book"}, u"engIN"));
    writeContextFiles(data + "/Context", "engIN", data + "/Dictionaries/engIN.vqd", {});
    world.data_.put("Dictionaries/english_in.rules", "old rules");
    world.data_.put("Dictionaries/english_in.qvr", "old model");
    InstallDataRecord* record = nullptr;
    ASSERT_EQ(DataPackageInstaller::createLiveInstallRecord(
                  &record, data.c_str(), (data + "/Dictionaries").c_str(),
                  (data + "/Context").c_str(), &init, &resources),
              kResultSuccess);
    std::unique_ptr<InstallDataRecord> owned(record);
    ASSERT_EQ(record->setName("engUS"), kResultSuccess);
    for (const char* help : {"a.txt", "b.txt"})
      ASSERT_EQ(record->addHelpFile(help), kResultSuccess);
    ASSERT_EQ(record->addKeymapFile("km_01.vqm"), kResultSuccess);
    ASSERT_EQ(record->setMcpFile("engUS.mcp"), kResultSuccess);
    ASSERT_EQ(record->setImvFile("engUS.imv"), kResultSuccess);
    markInstallKindsFromNames(record);
    ASSERT_EQ(record->save(), kResultSuccess);
    ASSERT_EQ(world.live_->sets.scanDictionaries(), kResultSuccess);
    ASSERT_EQ(world.live_->sets.scanTranslationDictionaries(".vqd"), kResultSuccess);
    ASSERT_EQ(world.live_->links.scanFolder(), kResultSuccess);
    ASSERT_EQ(world.live_->sets.saveUserDictionary(), kResultSuccess);
    saved_ = installtest::snapshot(data);
  }

  // The data folder as SetUp left it, with managers over it as the engine keeps them.
  void reset() {
    world.live_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(world.data_.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "packages" && name != "work") std::filesystem::remove_all(entry.path());
    }
    for (const auto& [relative, contents] : saved_) world.data_.put(relative, contents);
    world.live_ = std::make_unique<installtest::LiveManagers>(world.data_.path());
    ASSERT_EQ(world.live_->sets.saveUserDictionary(), kResultSuccess);
  }

  enum class Kind { kReplacement, kNewLanguage, kIntents };

  // A package that replaces the English dictionary, brings a new language (id 4) or replaces the
  // English (India) dictionary of the intents analysis with its files.
  std::string writePackage(Kind kind) {
    packagefile::Package package;
    if (kind == Kind::kIntents) {
      package.dictionaryId = 96;
      package.entries.push_back({.kind = 1,
                                 .word = 0x00080001,
                                 .name = "engIN.vqd",
                                 .description = u"English (India)",
                                 .data = dictionaryBytes(96, {u"book", u"flight"}, u"engIN")});
      package.entries.push_back({.kind = 11, .name = "english_in.rules", .data = text("rules")});
      package.entries.push_back(
          {.kind = 11, .name = "english_in_senti_data_uni.txt", .data = text("good 1")});
    } else if (kind == Kind::kNewLanguage) {
      package.dictionaryId = 4;
      package.entries.push_back({.kind = 1,
                                 .word = 0x00080001,
                                 .name = "engPH.vqd",
                                 .description = u"Phrases",
                                 .data = dictionaryBytes(4, {u"hello there"}, u"engUS")});
      package.entries.push_back({.kind = 7, .name = "p.txt", .data = text("phrase help")});
      package.entries.push_back({.kind = 24, .name = "engPH.imv", .data = text("new imv")});
    } else {
      package.entries.push_back({.kind = 1,
                                 .word = 0x00080001,
                                 .name = "engUS.vqd",
                                 .description = u"English",
                                 .data = dictionaryBytes(kEnglish, kNewWords)});
      package.entries.push_back({.kind = 6,
                                 .name = "engDE.vqd",
                                 .data = dictionaryBytes(20, {u"haus", u"maus"}, u"deuDE")});
      const std::string link = linkBytes(2);
      package.entries.push_back({.kind = 3, .name = "LinkFile_US.vql", .data = text(link)});
      package.entries.push_back({.kind = 7, .name = "c.txt", .data = text("help c")});
      package.entries.push_back({.kind = 12, .name = "km_01.vqm", .data = text("new keys")});
      package.entries.push_back({.kind = 21, .name = "engUS.mcp", .data = text("new patterns")});
      package.entries.push_back({.kind = 24, .name = "engUS.imv", .data = text("new imv")});
      package.entries.push_back({.kind = 11, .name = "engUS.trn", .data = text("new table")});
    }
    package.entries.push_back({.kind = 4, .data = text("{\\rtf1 licence}")});
    const std::string work = world.data_ / "work";
    std::filesystem::create_directories(work);
    std::string error;
    EXPECT_TRUE(packagefile::addEmptyContextFiles(&package, work, &error)) << error;
    return world.data_.writePackage("packages/p.vqp", package);
  }

  EngineResult install(const std::string& package, CountedFaults* faults) {
    InstallationArguments a;
    a.packageKind = 1;
    a.packagePath = package.c_str();
    a.engineFolder = folder.c_str();
    a.carryLearnedCounts = 1;
    a.dictionarySets = &world.live_->sets;
    a.contextFiles = &world.live_->contexts;
    a.linkFiles = &world.live_->links;
    a.dictionaries = world.live_->dictionaries.get();
    a.initRecord = &init;
    a.resourceFolders = &resources;
    DataPackageInstaller installer;
    clearStatusQueue();
    ZOMPal_SetFaultHook(&CountedFaults::hook, faults);
    const EngineResult result = installer.install(a);
    ZOMPal_SetFaultHook(nullptr, nullptr);
    return result;
  }

  EngineResult remove(CountedFaults* faults) {
    auto caches = world.reopenLiveCaches();
    DataPackageInstaller installer;
    std::unique_ptr<MixedCasePatternTable> patterns(MixedCasePatternTable::create());
    installer.setMixedCasePatternTable(patterns.get());
    uint8_t mark = 0;
    clearStatusQueue();
    ZOMPal_SetFaultHook(&CountedFaults::hook, faults);
    const EngineResult result = installer.removeLanguageData(
        kEnglish, 1, folder.c_str(), &world.live_->sets, &world.live_->contexts, caches.get(),
        &init, &resources, &mark);
    ZOMPal_SetFaultHook(nullptr, nullptr);
    return result;
  }

  static std::string describeLastStatus() {
    EngineStatusRecord last{};
    std::string queued;
    while (statusQueueSize() > 0) {
      peekStatusReport(&last);
      queued += std::to_string(last.statusCode) + "@" + std::to_string(last.line) + " ";
      popStatusReport();
    }
    lastStatusReport(&last);
    return queued + "last status " + std::to_string(last.statusCode) + " of " +
           std::to_string(last.moduleId) + " at line " + std::to_string(last.line) + ": " +
           last.text1 + " " + last.text2;
  }

  // The first report queued after the failure fired is the one the last status must name.
  static void expectLastStatusNamesTheFailure(const CountedFaults& faults) {
    EngineStatusRecord last{};
    lastStatusReport(&last);
    for (uint64_t i = 0; i < faults.queuedBefore; ++i) popStatusReport();
    ASSERT_GT(statusQueueSize(), 0u) << "the failure was not reported";
    EngineStatusRecord first{};
    peekStatusReport(&first);
    EXPECT_EQ(last.statusCode, first.statusCode);
    EXPECT_EQ(last.moduleId, first.moduleId);
    EXPECT_EQ(last.line, first.line);
  }

  // Fails every operation of the run in turn; each failed run must leave the data as it was.
  template <typename Run>
  void failEachOperation(Run run, EngineResult failed) {
    reset();
    CountedFaults clean;
    const auto before = digest(world.data_.path());
    ASSERT_EQ(run(&clean), kResultSuccess) << describeLastStatus();
    ASSERT_NE(differences(before, digest(world.data_.path())), "");
    for (int n = 1; n <= clean.seen; ++n) {
      SCOPED_TRACE("failing operation " + std::to_string(n));
      reset();
      CountedFaults faults{.failAt = n};
      const EngineResult result = run(&faults);
      if (result == kResultSuccess) continue;  // a failure the run may ignore (its clean-up)
      EXPECT_EQ(result, failed);
      EXPECT_EQ(differences(before, digest(world.data_.path())), "") << describeLastStatus();
      EXPECT_FALSE(zomtest::pathExists(world.data_ / "QVRBackup"));
      expectLastStatusNamesTheFailure(faults);
      if (HasFailure()) return;
    }
  }

  // A failure and, right after it, a second one inside the restore: the result says that the
  // data may be changed, the backup is kept, and the data folder still opens.
  template <typename Run>
  void failTheRestoreToo(Run run, EngineResult restoreFailed) {
    reset();
    CountedFaults clean;
    ASSERT_EQ(run(&clean), kResultSuccess);
    bool seen = false;
    for (int n = clean.seen / 2; n <= clean.seen && !seen; ++n) {
      SCOPED_TRACE("failing operations " + std::to_string(n) + " and " + std::to_string(n + 1));
      reset();
      CountedFaults faults{.failAt = n, .alsoAt = n + 1};
      const EngineResult result = run(&faults);
      if (result != restoreFailed) continue;
      seen = true;
      EXPECT_TRUE(zomtest::pathExists(world.data_ / "QVRBackup.prev"));
      installtest::LiveManagers reopened(world.data_.path());
      EXPECT_EQ(reopened.sets.openAllDictionaries(), kResultSuccess);
    }
    EXPECT_TRUE(seen);
  }

  UpgradeWorld world;
  std::string folder = world.data_.path();
  std::string keymaps = world.data_ / "Keyboard";
  std::string lang = world.data_ / "Lang", help = world.data_ / "Help";
  std::string images = world.data_ / "Images";
  EngineInitRecord init{.keyMapFolder = keymaps.c_str()};
  EngineResourceFolders resources{lang.c_str(), help.c_str(), keymaps.c_str(), images.c_str(),
                                  lang.c_str()};
  std::map<std::string, std::string> saved_;
};

TEST_F(InstallPromiseTest, AFailedReplacementLeavesTheDataAsItWas) {
  const std::string package = writePackage(Kind::kReplacement);
  failEachOperation([&](CountedFaults* f) { return install(package, f); }, kInstallFailed);
}

TEST_F(InstallPromiseTest, AFailedNewLanguageLeavesTheDataAsItWas) {
  const std::string package = writePackage(Kind::kNewLanguage);
  failEachOperation([&](CountedFaults* f) { return install(package, f); }, kInstallFailed);
}

TEST_F(InstallPromiseTest, AFailedIntentsReplacementLeavesTheDataAsItWas) {
  const std::string package = writePackage(Kind::kIntents);
  failEachOperation([&](CountedFaults* f) { return install(package, f); }, kInstallFailed);
}

TEST_F(InstallPromiseTest, AFailedRemovalLeavesTheDataAsItWas) {
  failEachOperation([&](CountedFaults* f) { return remove(f); }, kRemovalFailed);
}

TEST_F(InstallPromiseTest, AFailedRestoreIsToldApartAndKeepsTheBackup) {
  const std::string package = writePackage(Kind::kReplacement);
  failTheRestoreToo([&](CountedFaults* f) { return install(package, f); }, kInstallRestoreFailed);
  failTheRestoreToo([&](CountedFaults* f) { return remove(f); }, kRemovalRestoreFailed);
}

}  // namespace
