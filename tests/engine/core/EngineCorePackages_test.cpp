// The core around the data installer: the installed package list, searched by language code over
// five units, then three; the language list, which installs the configured languages that only a
// package serves; the package descriptions; and what an installation or removal answers for each
// result of the installer and of saving the user data first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CoreFakes.h"
#include "EngineCallbacks.h"
#include "EngineStatus.h"
#include "context/DefaultContextFile.h"
#include "context/DefaultNgramFiles.h"
#include "engine/command/DictionaryListRecord.h"
#include "engine/command/ResultBlock.h"
#include "engine/core/DictionaryFileList.h"
#include "engine/core/EngineCore.h"
#include "engine/install/InstallFixtures.h"
#include "package/PackageContextFiles.h"

namespace {

namespace fs = std::filesystem;

constexpr char kKeyMap[] = "5\nFirst\n0x00000000\n1\n2\n1\n1\n1\n1\n1\n0,0\n2\n0x80041\n0x61\n";
// Enough words for a dictionary's word cache.
constexpr uint32_t kFillerWords = 300;

// "Test words", data version 7.9.
std::vector<uint8_t> dictionaryOf(uint8_t id, const char16_t* language) {
  return installtest::dictionaryImage(
      {.id = id, .language = language, .fillerWords = kFillerWords});
}

// A scrambled package of one dictionary of the id and language with its empty context files, as
// the dictionaries folder holds the packages of the languages that may be installed.
packagefile::Package languagePackage(uint8_t id, const char16_t* language,
                                     const std::string& dictionary, const std::string& work) {
  // The dictionary goes in as entry 0 and the licence after it. The order matters to callers: the
  // file list test writes its version straight into entries[0]. The package leaves here scrambled,
  // for the Dictionaries folder; tests that hand a path to the core change the type to
  // kPackageTypePlain before they write it.
  packagefile::Package package;
  package.type = kPackageTypeScrambled;
  package.dictionaryId = id;
  package.language = language;
  package.title = u"Phrases";
  package.entries.push_back({.kind = 1,
                             .word = 0x00080001,
                             .name = dictionary,
                             .description = u"Phrase words",
                             .data = dictionaryOf(id, language)});
  package.entries.push_back({.kind = 4, .data = installtest::bytes("{\\rtf1 licence}")});
  // The folder may already be there, since the file list test calls this four times with the same
  // work folder; create_directories accepts that.
  fs::create_directories(work);
  std::string error;
  // EXPECT and not ASSERT, because an ASSERT macro needs a function that returns void. After a
  // failure the package still goes back to the caller, without complete context files.
  EXPECT_TRUE(packagefile::addEmptyContextFiles(&package, work, &error)) << error;
  return package;
}

// A data folder whose user-data folder holds the US English dictionary (id 2, "engUS"), with the
// application mapping and a key map of one key.
class CorePackagesTest : public testing::Test {
 protected:
  // settings_ keeps bare pointers into lang_, resources_ and extras_. These are fixture members,
  // so they outlive a core declared inside a test body; they must not be reassigned once their
  // c_str() has been taken, except through setLanguages(), which takes the pointer again.
  void SetUp() override {
    dir_.put("appmapping.txt", "default:sms\n");
    dir_.put("keymap_01.vqm", kKeyMap);
    fs::create_directories(lang_);
    settings_.keyMapFolder = lang_.c_str();
    settings_.flatLayout = 0;
    // Key maps, help, images, language modules, string maps.
    for (uint32_t i = 0; i < kFolderSetPathCount; ++i) {
      // The last two paths are the same Lang folder, which was created above as well; creating an
      // existing folder again is no error.
      fs::create_directories(resources_[i]);
      settings_.folderPaths[i] = resources_[i].c_str();
    }
    setLanguages(u"engUS", u"");
    freshData();
  }
  // The user-data folder with only the US English dictionary; no package, no install data.
  void freshData() {
    // Table-driven tests call this at the start of every case, so that what one case installs or
    // removes does not reach the next. The Dictionaries folder goes too, so a package for the
    // installed list has to be written after this call. The Packages folder is not touched: a
    // package there can be written once, before the loop.
    for (const char* folder : {"QVRProfile", "Dictionaries", "InstallData"})
      fs::remove_all(dir_ / folder);
    // The subfolders of QVRProfile are made again, but Dictionaries and InstallData stay absent
    // until something writes to them.
    for (const char* sub : {"Dictionaries", "TranslationDictionaries", "Context", "Links"})
      fs::create_directories(dir_ / (std::string("QVRProfile/") + sub));
    writeDictionary("engUS", dictionaryOf(2, u"engUS"));
  }
  // A dictionary of the user-data folder with its empty context files.
  void writeDictionary(const std::string& name, const std::vector<uint8_t>& image) {
    // The image is written first because both context makers are given the path of the dictionary.
    // The context files share its base name: engUS.vqd gets engUS_0.vqc from the default maker,
    // and engUS_1.vqc and engUS_2.vqc from the n-gram maker.
    const std::string path = "QVRProfile/Dictionaries/" + name + ".vqd";
    writeFile(path, image);
    const std::string context = dir_ / ("QVRProfile/Context/" + name);
    std::string error;
    ASSERT_TRUE(contextfile::makeDefaultContextFile(dir_ / path, {}, context + "_0.vqc", error))
        << error;
    ASSERT_TRUE(contextfile::makeEmptyNgramFiles(dir_ / path, context + "_1.vqc",
                                                 context + "_2.vqc", error))
        << error;
  }
  void TearDown() override {
    // The handler and the status queue are reached through free functions and not through a core,
    // so they outlast the core of a test. Without this reset the next test could call an old
    // handler or read an old status.
    setEngineEventHandler(nullptr, nullptr);
    clearStatusQueue();
  }

  void writeFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    // Building the string from the iterator range keeps zero bytes, which the binary images
    // contain; going through a C string would cut the file at the first one.
    dir_.put(relative, std::string(bytes.begin(), bytes.end()));
  }
  // The primary language and the extra ones, five units each.
  void setLanguages(const char16_t* primary, const std::u16string& extras) {
    // Exactly five units are copied, without the terminator, so the primary code must have at
    // least five: "engUS" fits, while a bare "en" would be read past its end.
    std::copy_n(primary, 5, settings_.primaryLanguage);
    // The extras are copied into the fixture before their address is taken, because the settings
    // hold a pointer and the argument may be a temporary. The count is the length divided by five:
    // "" gives 0, "engPH" gives 1, and two codes joined without a separator would give 2.
    extras_ = extras;
    settings_.extraLanguageCount = static_cast<uint8_t>(extras_.size() / 5);
    settings_.extraLanguages = extras_.c_str();
  }
  // Initialised on the user-data folder.
  void start(EngineCore* core) {
    // These ASSERTs leave just this helper when they fail. The calling test goes on, so a failure
    // here may be followed by others that merely result from it.
    ASSERT_EQ(core->initialize(nullptr, dir_.path().c_str(), &settings_), kResultSuccess);
    ASSERT_EQ(core->changeDataFolder(nullptr), kResultSuccess);
  }
  void open(EngineCore* core) {
    // Tests that install or remove need the language data open; those that read packages or load
    // the language list get by with start().
    start(core);
    uint8_t opened = 0;
    ASSERT_EQ(core->openLanguageData(&opened, 0), kResultSuccess);
  }
  // The ids of the engine's dictionary list, in profile order.
  static std::vector<uint8_t> listedIds(EngineCore* core) {
    DictionaryListEntry* list = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(core->getDictionaryList(&list, &count), kResultSuccess);
    std::vector<uint8_t> ids;
    for (uint32_t i = 0; i < count; ++i) ids.push_back(list[i].dictionaryId);
    // The array belongs to the caller and is released here with its count and record size, so the
    // ids are copied out before. If the call above failed without setting anything, list is still
    // null and count 0, and the loop adds nothing.
    freeStringPairArray(list, count, sizeof(DictionaryListRecord));
    return ids;
  }

  // dir_ has to stay the first member: lang_, work_ and resources_ are built from it, and members
  // are initialised in the order they are declared.
  installtest::InstallFolder dir_;
  std::string lang_ = dir_ / "Lang";
  std::string work_ = dir_ / "work";
  const std::string resources_[kFolderSetPathCount] = {
      dir_ / "Keyboard", dir_ / "Help", dir_ / "Help/Images", dir_ / "Lang", dir_ / "Lang"};
  std::u16string extras_;
  EngineCreateSettings settings_ = coretest::creationSettings();
};

TEST_F(CorePackagesTest, AnInstalledPackageServesItsLanguageByFiveThenThreeUnits) {
  packagefile::Package package = installtest::simplePackage("engPH.vqd");
  package.type = kPackageTypeScrambled;
  package.dictionaryId = 4;
  package.language = u"en-PH";
  // The package must be on disk before start(), since the count is checked straight after it, with
  // no call that loads the language list in between.
  dir_.writePackage("Dictionaries/phrases.vqi", package);
  EngineCore core;
  start(&core);
  ASSERT_EQ(core.installedPackageCount(), 1u);

  // "EN-ph" matches all five units of "en-PH" because case is ignored. "en-GB" has no match of
  // five units, so its first three, "en-", are tried and find the same package. "fr-FR" fails both
  // ways, as "fr-" is not "en-".
  const struct {
    const char16_t* code;
    EngineResult result;
  } cases[] = {{u"en-PH", kResultSuccess},
               {u"EN-ph", kResultSuccess},
               {u"en-GB", kResultSuccess},
               {u"fr-FR", kResultNameNotFound}};
  for (const auto& c : cases) {
    uint8_t id = 0;
    NarrowString path;
    EXPECT_EQ(core.findPackageForLanguage(c.code, &id, &path), c.result);
    if (c.result != kResultSuccess) continue;
    EXPECT_EQ(id, 4);
    EXPECT_STREQ(path.cStr(), (dir_ / "Dictionaries/phrases.vqi").c_str());
  }
  // The 9 is neither answer, so a call that left the value alone would fail the check. Id 4 counts
  // as installed because its package is in the list; the user-data folder holds just dictionary 2.
  uint8_t installed = 9;
  EXPECT_EQ(core.isPackageInstalled(4, &installed), kResultSuccess);
  EXPECT_EQ(installed, 1);
  EXPECT_EQ(core.isPackageInstalled(5, &installed), kResultSuccess);
  EXPECT_EQ(installed, 0);
}

TEST_F(CorePackagesTest, TheLanguageListInstallsTheLanguagesOnlyAPackageServes) {
  // A newly installed dictionary is expected ahead of the one already there, hence {4, 2}. For
  // "engGB" neither a dictionary nor a package has the full code, so the package for "engPH" is
  // taken by its first three units, "eng". "fraFR" finds nothing even by "fra"; the order of that
  // case is not compared.
  const struct {
    const char* name;
    const char16_t* primary;
    std::u16string extras;
    EngineResult result;
    std::vector<uint8_t> order;  // the dictionary list afterwards
  } cases[] = {
      {"an installed primary language installs nothing", u"engUS", u"", kResultSuccess, {2}},
      {"a missing primary language", u"engPH", u"", kResultSuccess, {4, 2}},
      {"a missing extra language", u"engUS", u"engPH", kResultSuccess, {4, 2}},
      {"a package of the first three units", u"engGB", u"", kResultSuccess, {4, 2}},
      {"a language nothing serves", u"engUS", u"fraFR", kResultNameNotFound, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshData();
    // This comes after freshData(), which would delete the package, and before start(), which
    // reads the folder.
    dir_.writePackage("Dictionaries/phrases.vqi", languagePackage(4, u"engPH", "engPH.vqd", work_));
    setLanguages(c.primary, c.extras);
    EngineCore core;
    start(&core);
    // The snapshot is taken after start(), so files that initialising the core may write are not
    // mistaken for changes made by loadLanguageList().
    const auto before = installtest::snapshot(dir_ / "QVRProfile");
    EXPECT_EQ(core.loadLanguageList(), c.result);
    if (c.result != kResultSuccess) continue;
    EXPECT_EQ(listedIds(&core), c.order);
    // Two ids in the expected order mean that the package was installed, so its dictionary file
    // must exist in exactly those cases.
    EXPECT_EQ(fs::exists(dir_ / "QVRProfile/Dictionaries/engPH.vqd"), c.order.size() == 2);
    if (c.order.size() == 1) {
      // When nothing had to be installed, the whole user-data folder must be as it was, not just
      // its list of dictionaries.
      EXPECT_EQ(installtest::snapshot(dir_ / "QVRProfile"), before);
    }
  }
}

TEST_F(CorePackagesTest, TheDictionaryFileListMarksThePackagesWhoseDictionaryIsInstalled) {
  // The installed dictionary is "Test words", id 2; a second one, of version 5, has no name.
  writeDictionary("engXX", installtest::dictionaryImage({.id = 7,
                                                         .dataVersion = 0x00050001,
                                                         .language = u"engXX",
                                                         .displayName = u"",
                                                         .fillerWords = kFillerWords}));
  // a.vqi counts as installed through its title: it equals "Test words" apart from case, although
  // id 9 and version 8.1 differ from the installed 2 and 7.9. b.vqi has the installed id 2 but
  // another title, so it does not count. Dictionary 7 has no name, so id and version decide: the
  // upper half of 0x00050001 is 5, which fits c.vqi and not the 6 of d.vqi.
  const struct {
    const char* file;
    const char16_t* title;
    uint8_t id;
    uint32_t version;
    uint32_t flags;
  } packages[] = {
      {"a.vqi", u"TEST WORDS", 9, 0x00080001, kDictionaryFileValid | kDictionaryFileInstalled},
      {"b.vqi", u"Other words", 2, 0x00080001, kDictionaryFileValid},
      {"c.vqi", u"Unnamed", 7, 5, kDictionaryFileValid | kDictionaryFileInstalled},
      {"d.vqi", u"Unnamed", 7, 6, kDictionaryFileValid},
  };
  for (const auto& p : packages) {
    packagefile::Package package = languagePackage(p.id, u"engUS", "words.vqd", work_);
    package.title = p.title;
    package.entries[0].word = p.version;
    dir_.writePackage(std::string("Dictionaries/") + p.file, package);
  }
  // A file that cannot be read as a package still takes a place in the list, with no flags and no
  // name, so the count below is four packages plus this one.
  dir_.put("Dictionaries/e.vqi", "damaged");
  EngineCore core;
  start(&core);
  ASSERT_EQ(core.loadLanguageList(), kResultSuccess);

  DictionaryFileList list{};
  ASSERT_EQ(core.getDictionaryFileList(&list), kResultSuccess);
  ASSERT_EQ(list.count, 5u);
  for (uint64_t i = 0; i < list.count; ++i) {
    // Records and installed packages run in parallel: record i describes package i. An invalid
    // package therefore keeps its record and is not left out, or the later ones would shift.
    const DictionaryFileRecord& record = list.records[i];
    const PackageHeaderInfo& package = core.installedPackages()[i];
    SCOPED_TRACE(package.fileName);
    if (package.valid == 0) {
      EXPECT_EQ(record.flags, 0u);
      EXPECT_EQ(record.displayName, nullptr);
      continue;
    }
    // The expected row is looked up by file name, so the test does not depend on the order in
    // which the folder is read. The damaged file has no row; it must be skipped above, or this
    // would dereference the end of the array.
    const auto& expected = *std::find_if(std::begin(packages), std::end(packages), [&](auto& p) {
      return std::string(p.file) == package.fileName;
    });
    EXPECT_EQ(record.flags, expected.flags);
    EXPECT_EQ(record.dictionaryId, expected.id);
    // The version is the one set on the package entry. The dictionary image inside is built the
    // same way for each row and does not carry it.
    EXPECT_EQ(record.dataVersion, expected.version);
    EXPECT_EQ(std::u16string(record.languageCode), u"engUS");
    // The entry is named "words.vqd"; the record gives the name without its extension.
    EXPECT_STREQ(record.dictionaryName, "words");
    EXPECT_EQ(std::u16string(record.description), u"Phrase words");
    EXPECT_EQ(std::u16string(record.displayName), expected.title);
  }
  // Freeing also resets the structure, so the caller is not left with a pointer to released
  // records.
  EXPECT_EQ(core.freeDictionaryFileList(&list), kResultSuccess);
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.records, nullptr);
}

TEST_F(CorePackagesTest, WithoutInstalledPackagesTheDictionaryFileListIsEmpty) {
  EngineCore core;
  start(&core);
  // The count starts at 3 to show that the failing call itself sets it to 0.
  DictionaryFileList list{3, nullptr};
  EXPECT_EQ(core.getDictionaryFileList(&list), kResultNameNotFound);
  EXPECT_EQ(list.count, 0u);
}

TEST_F(CorePackagesTest, APackageIsDescribedAndComparedWithTheInstalledDictionary) {
  packagefile::Package package = languagePackage(2, u"engUS", "engUS.vqd", work_);
  package.type = kPackageTypePlain;
  const std::string installed = dir_.writePackage("Packages/us.vqp", package);
  package.dictionaryId = 12;
  // Just the id of the package becomes 12; the dictionary image inside still has id 2, which is
  // installed. That the lookup below finds nothing shows that it goes by the package's id.
  const std::string other = dir_.writePackage("Packages/other.vqp", package);
  const std::string missing = dir_ / "Packages/none.vqp";
  EngineCore core;
  start(&core);

  uint32_t recordValue = 0;
  uint32_t headerValue = 0;
  void* recordData = &recordValue;
  EXPECT_EQ(core.readPackageInfo(installed.c_str(), &recordValue, &headerValue, &recordData),
            kResultSuccess);
  // The two values have different sources: this one is the word of the package's dictionary entry,
  // the next is the upper half of the installed dictionary's 7.9. The text is also the installed
  // dictionary's name, not the package title "Phrases".
  EXPECT_EQ(headerValue, 0x00080001u);
  EXPECT_EQ(recordValue, 7u) << "the installed dictionary's data version";
  ASSERT_NE(recordData, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(recordData)), u"Test words");
  EXPECT_EQ(core.readPackageInfo(other.c_str(), &recordValue, &headerValue, &recordData),
            kResultNameNotFound);
  // The pointer still held the name from the call before, so null here proves that the failing
  // call cleared it.
  EXPECT_EQ(recordData, nullptr);
  EXPECT_EQ(core.readPackageInfo(missing.c_str(), &recordValue, &headerValue, &recordData),
            kResultFileOpenFailed);
  EngineStatusRecord status{};
  // A failed open is also reported as a status, whose code must be the same as the returned
  // result.
  lastStatusReport(&status);
  EXPECT_EQ(status.resultCode, static_cast<uint32_t>(kResultFileOpenFailed));

  PackageHeaderInfo* description = nullptr;
  uint8_t found = 0;
  ASSERT_EQ(core.getPackageDetails(installed.c_str(), &description, &found), kResultSuccess);
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(found, 1);
  // Here the file name is the path that was passed in, while the entries of the installed list
  // hold the bare name, such as "a.vqi".
  EXPECT_STREQ(description->fileName, installed.c_str());
  EXPECT_STREQ(description->firstDictionaryName, "engUS");
  EXPECT_EQ(description->firstInstalledVersion, 7u);
  EXPECT_EQ(std::u16string(description->title), u"Phrases");
  EXPECT_EQ(description->valid, 1);
  // The description belongs to the caller. The next call must then set the pointer to null, as it
  // would otherwise still point to this deleted object.
  delete description;
  EXPECT_EQ(core.getPackageDetails(missing.c_str(), &description, &found), kResultFileOpenFailed);
  EXPECT_EQ(description, nullptr);
  EXPECT_EQ(found, 0);
}

// The installer's first chain step answers what the test sets; the rest are the installer's own.
EngineResult gFirstStepResult = kResultSuccess;

// Steps are plain functions without a place for test data, which is why the wanted result sits in
// a global. With kResultSuccess the real step runs, so the steps after it find the state they
// expect.
EngineResult scriptedUpgrade(DataPackageInstaller* installer, InstallRun* run) {
  if (gFirstStepResult != kResultSuccess) return gFirstStepResult;
  return DataPackageInstaller::defaultSteps().upgradeUserData(installer, run);
}

DataPackageInstaller* scriptedInstaller() {
  auto* installer = new (kEngineAlloc) DataPackageInstaller;
  if (installer == nullptr) return nullptr;
  // This is a copy of the default set with one step replaced. The default set must stay as it is,
  // because scriptedUpgrade() fetches the real step from it and would otherwise call itself
  // without end.
  InstallationSteps steps = DataPackageInstaller::defaultSteps();
  steps.upgradeUserData = scriptedUpgrade;
  installer->setInstallationSteps(steps);
  return installer;
}

// The core keeps a reference to its factory set.
const CoreFactories& scriptedFactories() {
  static const CoreFactories factories = [] {
    CoreFactories made = defaultCoreFactories();
    made.createDataPackageInstaller = scriptedInstaller;
    return made;
  }();
  return factories;
}

// A core whose user data saving fails as the test says, and which may protect every dictionary.
class ScriptedCore : public EngineCore {
 public:
  ScriptedCore() : EngineCore(scriptedFactories()) {}
  // A scripted failure returns before anything is saved; with kResultSuccess the real saving runs.
  EngineResult saveUserData(uint8_t force) override {
    return saveResult != kResultSuccess ? saveResult : EngineCore::saveUserData(force);
  }
  EngineResult isDictionaryProtected(uint8_t id, uint8_t* isProtected) override {
    if (protectAll == 0) return EngineCore::isDictionaryProtected(id, isProtected);
    *isProtected = 1;
    return kResultSuccess;
  }
  EngineResult saveResult = kResultSuccess;
  uint8_t protectAll = 0;
};

std::vector<int32_t> gEvents;

int recordEvent(int event, const void* data, void*) {
  // The data is read as a 32-bit value for this one event; other events are ignored, as their data
  // may have another form.
  if (event == kEngineEventValue) gEvents.push_back(*static_cast<const int32_t*>(data));
  return 1;
}

TEST_F(CorePackagesTest, AnInstallationAnswersAfterTheInstallerAndTheSaveBeforeIt) {
  // Results are not simply passed on. The installer's 75 becomes success with the flag set, though
  // nothing was installed; 100 comes back unchanged; a failed move becomes kInstallFailed. For the
  // save before it, 85 comes back unchanged and 56 becomes kInstallFailed. The event with value 0
  // is sent in the one case that really installs.
  const struct {
    const char* name;
    EngineResult save;
    EngineResult step;
    EngineResult result;
    uint8_t flag;
    bool installed;
    std::vector<int32_t> events;
  } cases[] = {
      {"installed", kResultSuccess, kResultSuccess, kResultSuccess, 0, true, {0}},
      {"the installer's 75", kResultSuccess, 75, kResultSuccess, 1, false, {}},
      {"the installer's 100", kResultSuccess, 100, 100, 0, false, {}},
      {"a failed step, restored", kResultSuccess, kInstallMoveFailed, kInstallFailed, 0, false, {}},
      {"the user data not saved: 85", 85, kResultSuccess, 85, 0, false, {}},
      {"the user data not saved otherwise", 56, kResultSuccess, kInstallFailed, 0, false, {}},
  };
  packagefile::Package package = languagePackage(4, u"engPH", "engPH.vqd", work_);
  package.type = kPackageTypePlain;
  // One file serves all cases, because freshData() leaves the Packages folder alone.
  const std::string path = dir_.writePackage("Packages/phrases.vqp", package);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshData();
    ScriptedCore core;
    open(&core);
    // The scripted results are set after open(), so the core opens normally and just the
    // installation meets them.
    gFirstStepResult = c.step;
    core.saveResult = c.save;
    gEvents.clear();
    // The handler is attached after opening and removed right after the call, so gEvents holds
    // what the installation sent and nothing else.
    setEngineEventHandler(recordEvent, nullptr);
    uint8_t opened = 0;
    uint8_t flag = 0;
    EXPECT_EQ(core.installData(path.c_str(), 0, &opened, &flag), c.result);
    setEngineEventHandler(nullptr, nullptr);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(gEvents, c.events);
    EXPECT_EQ(fs::exists(dir_ / "QVRProfile/Dictionaries/engPH.vqd"), c.installed);
    // The language data stands again whenever the installer ran.
    if (c.save == kResultSuccess) {
      EXPECT_EQ(core.isOpen(), 1);
    }
    // freshData() leaves one dictionary, so a second id appears exactly when the package was
    // installed; a failed installation must leave the first one usable.
    EXPECT_EQ(listedIds(&core).size(), c.installed ? 2u : 1u);
  }
  // The global outlives this test. The last case already leaves it at success, but the reset keeps
  // that true if the table is reordered.
  gFirstStepResult = kResultSuccess;
}

TEST_F(CorePackagesTest, ARemovalIsRefusedForAProtectedOrUnknownDictionary) {
  // Protection is tried on id 2, which is installed and which the last case removes, so the 103
  // can come from nothing but the protection. Id 5 belongs to no dictionary and gives the general
  // removal failure.
  const struct {
    const char* name;
    uint8_t protect;
    uint8_t id;
    EngineResult result;
  } cases[] = {
      {"protected", 1, 2, 103},
      {"unknown", 0, 5, kRemovalFailed},
      {"removed", 0, 2, kResultSuccess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshData();
    ScriptedCore core;
    open(&core);
    core.protectAll = c.protect;
    gEvents.clear();
    setEngineEventHandler(recordEvent, nullptr);
    uint8_t opened = 0;
    EXPECT_EQ(core.removePackage(c.id, 1, &opened), c.result);
    setEngineEventHandler(nullptr, nullptr);
    const bool removed = c.result == kResultSuccess;
    EXPECT_EQ(fs::exists(dir_ / "QVRProfile/Dictionaries/engUS.vqd"), !removed);
    // A removal sends the value 1 where an installation sends 0; a refused one sends no value and
    // leaves the file in place.
    EXPECT_EQ(gEvents, removed ? std::vector<int32_t>{1} : std::vector<int32_t>{});
  }
}

}  // namespace
