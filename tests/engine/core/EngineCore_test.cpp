// The engine core's start-up, the settings it keeps, its option record and its destruction.
#include "engine/core/EngineCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "CoreFakes.h"
#include "EngineStatus.h"
#include "UnicodeCase.h"
#include "engine/core/PredictionCore.h"
#include "engine/dictionary/UserDictionary.h"
#include "input/LocaleRegistry.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

template <size_t N>
void setText(char (&buffer)[N], const std::string& text) {
  // In a void helper ASSERT_LT returns from the helper alone: a text that is too long leaves the
  // buffer untouched and the calling test runs on. The text must be shorter than N to leave room
  // for the terminator, so the 9 characters of "qwertz_de" need a buffer of at least 10.
  ASSERT_LT(text.size(), N);
  text.copy(buffer, N - 1);
  buffer[text.size()] = '\0';
}

// A data folder with an application mapping whose current category is "sms".
class CoreStartTest : public testing::Test {
 protected:
  void SetUp() override {
    zomtest::writeFile(dir_ / "appmapping.txt", "default:sms\n");
    // Empties the queue of reports left by earlier tests, so that a report read later belongs to
    // this one.
    clearStatusQueue();
  }
  // Ends in a separator on purpose: the start-up test compares the kept folder with dir_.path(),
  // which has none.
  std::string folder() const { return dir_.path() + "/"; }

  zomtest::TempDir dir_;
  // A fresh copy for each test, so a test may change the version or the key map without affecting
  // the others.
  EngineCreateSettings settings_ = coretest::creationSettings();
};

TEST_F(CoreStartTest, InitializeCreatesEveryManagerAndKeepsTheFolderWithoutItsSeparator) {
  EngineCore core;
  EXPECT_EQ(core.isInitialised(), 0);
  ASSERT_EQ(core.initialize(nullptr, folder().c_str(), &settings_), kResultSuccess);
  EXPECT_EQ(core.isInitialised(), 1);
  EXPECT_EQ(std::string(core.dataFolder()), dir_.path());
  ASSERT_NE(core.predictionCore(), nullptr);
  EXPECT_NE(core.dictionaryManager(), nullptr);
  EXPECT_NE(core.keyMapIndex(), nullptr);
  EXPECT_EQ(core.predictionCore()->appCategory(), kAppCategorySms)
      << "the prediction core starts in the map's current category";
  EXPECT_EQ(core.predictionCore()->traceDecoder() != nullptr, true);
  EXPECT_EQ(std::string(core.settings().keyMapFolder), "/data/Lang");
  EXPECT_EQ(std::string(core.settings().vendorText), "ZOM");
}

TEST_F(CoreStartTest, InitializeWithoutSettingsFailsAlsoWhenInitialised) {
  EngineCore core;
  // Both ways of starting refuse null settings, and the pair is repeated after a good start
  // because the check has to come before the shortcut for a core that is already initialised.
  EXPECT_EQ(core.initialize(nullptr, folder().c_str(), nullptr), kResultMissingObject);
  EXPECT_EQ(core.initializeDefault(nullptr), kResultMissingObject);
  ASSERT_EQ(core.initialize(nullptr, folder().c_str(), &settings_), kResultSuccess);
  PredictionCore* first = core.predictionCore();
  EXPECT_EQ(core.initialize(nullptr, folder().c_str(), nullptr), kResultMissingObject);
  EXPECT_EQ(core.initializeDefault(nullptr), kResultMissingObject);
  // Answers success without starting again: the prediction core is still the same object and the
  // folder is not "/elsewhere".
  EXPECT_EQ(core.initialize(nullptr, "/elsewhere", &settings_), kResultSuccess)
      << "a second call changes nothing";
  EXPECT_EQ(core.predictionCore(), first);
  EXPECT_EQ(std::string(core.dataFolder()), dir_.path());
}

TEST_F(CoreStartTest, DataFolderLengthsAndSeparators) {
  // The first two rows stand on either side of the length limit, 4096 bytes being refused as too
  // long and 4095 getting as far as the application map. The last two show that one trailing
  // separator at most is cut: a path ending in "//" keeps one, and a path without any is kept as
  // it is.
  struct Case {
    const char* name;
    std::string folder;
    EngineResult result;
    std::string kept;  // when initialised
  } cases[] = {
      {"4096 bytes", std::string(4096, 'd'), kResultPathTooLong, ""},
      // Accepted as a data folder; the map then cannot build its path.
      {"4095 bytes", std::string(4095, 'd'), kResultFalse, ""},
      {"two trailing separators keep one", dir_.path() + "//", kResultSuccess, dir_.path() + "/"},
      {"no trailing separator", dir_.path(), kResultSuccess, dir_.path()},
  };
  for (const Case& c : cases) {
    // A new core for each row, since a core that has started once ignores further calls.
    EngineCore core;
    EXPECT_EQ(core.initialize(nullptr, c.folder.c_str(), &settings_), c.result) << c.name;
    if (c.result == kResultSuccess) {
      EXPECT_EQ(std::string(core.dataFolder()), c.kept) << c.name;
    } else {
      EXPECT_EQ(core.isInitialised(), 0) << c.name;
      EXPECT_EQ(core.dataFolder(), nullptr) << c.name << ": a failed start keeps nothing";
    }
  }
}

TEST_F(CoreStartTest, SettingsVersions) {
  EngineCore core;
  // Version 6 is refused and leaves the core uninitialised, which is why the same core can be
  // started with version 2 below.
  settings_.version = 6;
  EXPECT_EQ(core.initialize(nullptr, folder().c_str(), &settings_), kResultBadArgument);
  EXPECT_EQ(core.isInitialised(), 0);

  settings_.version = 2;
  setText(settings_.customKeyMap, "qwertz_de");
  settings_.customKeyMapLength = 9;
  ASSERT_EQ(core.initialize(nullptr, folder().c_str(), &settings_), kResultSuccess);
  // The 9 characters of "qwertz_de" are cut to the first 5, and the stored length is that of the
  // cut text and not the 9 passed in.
  EXPECT_EQ(std::string(core.settings().customKeyMap), "qwert");
  EXPECT_EQ(core.settings().customKeyMapLength, 5u);
  EXPECT_EQ(core.settings().vendorText, nullptr) << "only version 5 carries the two texts";
}

TEST_F(CoreStartTest, ApplicationMappingFailures) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one gets the folder after the valid mapping file has been written, and spoils it.
    void (*prepare)(const zomtest::TempDir& dir);
    EngineResult result;
  } cases[] = {
      {"missing",
       [](const zomtest::TempDir& dir) { std::filesystem::remove(dir / "appmapping.txt"); }, 9},
      {"unreadable",
       [](const zomtest::TempDir& dir) {
         // A directory takes the place of the file, so the path exists but cannot be read as text.
         // This fails for any user, which a change of file permissions would not do for root.
         std::filesystem::remove(dir / "appmapping.txt");
         std::filesystem::create_directory(dir / "appmapping.txt");
       },
       9},
  };
  for (const Case& c : cases) {
    // Each case spoils its mapping file, so it works in a folder of its own and not in the
    // fixture's.
    zomtest::TempDir dir;
    zomtest::writeFile(dir / "appmapping.txt", "default:sms\n");
    c.prepare(dir);
    EngineCore core;
    EXPECT_EQ(core.initialize(nullptr, (dir.path() + "/").c_str(), &settings_), c.result) << c.name;
    EXPECT_EQ(core.isInitialised(), 0) << c.name;
    EXPECT_EQ(core.predictionCore(), nullptr) << c.name << ": what was made is freed";
  }
}

TEST_F(CoreStartTest, WithoutAFolderTheWorkingDirectoryIsTakenButTheMapRefusesIt) {
  zomtest::ScopedSystemContext context;
  ASSERT_EQ(context.attachStatus(), ZOM_SUCCESS);
  {
    // The context has no working directory yet, so a null folder has nothing to fall back on and
    // the start fails at that step.
    EngineCore core;
    EXPECT_EQ(core.initialize(nullptr, nullptr, &settings_), kResultSystemPathFailed)
        << "no working directory";
  }
  // With a working directory set, the same call gets past that step and ends in a different error,
  // kResultBadArgument. The start still leaves the core uninitialised and a report under the
  // engine core's module.
  setText(context.get()->workingDirectory, folder());
  EngineCore core;
  EXPECT_EQ(core.initialize(nullptr, nullptr, &settings_), kResultBadArgument);
  EXPECT_EQ(core.isInitialised(), 0);
  EngineStatusRecord report{};
  peekStatusReport(&report);
  EXPECT_EQ(report.moduleId, kStatusModuleEngineCore);
}

// Each factory in turn answers null: the start fails with 16 and frees what it made, and the
// next start succeeds. The leak checker sees anything left behind.
int gFailingFactory = -1;
// Counts factory calls since the last reset. The call whose number equals gFailingFactory answers
// null; -1 matches none, because the count starts at 0 and goes up.
int gFactoryCalls = 0;

template <typename T>
T* failing(T* (*make)()) {
  // The counter is compared before it goes up: with gFailingFactory at 2, calls 0 and 1 make their
  // objects, call 2 answers null and later calls work again.
  if (gFactoryCalls++ == gFailingFactory) return nullptr;
  return make();
}

const CoreFactories& failingFactories() {
  // The entries have to follow the member order of CoreFactories, because the list is initialised
  // by position. Each one wraps the default factory of the same member.
  static const CoreFactories factories = {
      [] { return failing(defaultCoreFactories().createPredictionCore); },
      [] { return failing(defaultCoreFactories().createDataPackageInstaller); },
      [](void* host) -> DictionaryManager* {
        // Repeats the body of failing, which accepts factories without parameters, while this one
        // has to pass the host on.
        if (gFactoryCalls++ == gFailingFactory) return nullptr;
        return defaultCoreFactories().createDictionaryManager(host);
      },
      [] { return failing(defaultCoreFactories().createDictionarySetManager); },
      [] { return failing(defaultCoreFactories().createCjkBridge); },
      [] { return failing(defaultCoreFactories().createTransliterationTable); },
      [] { return failing(defaultCoreFactories().createLinkFileManager); },
      [] { return failing(defaultCoreFactories().createContextFileManager); },
      [] { return failing(defaultCoreFactories().createKeyMapIndex); },
      [] { return failing(defaultCoreFactories().createTraceDecoder); },
      [] { return failing(defaultCoreFactories().createIntentEngine); },
      [] { return failing(defaultCoreFactories().createNaviWordDatabase); },
  };
  return factories;
}

TEST_F(CoreStartTest, EachFactoryFailingInTurnThenACleanRetry) {
  // Counts the members by size, so a new factory is tested without a change here: twelve pointers
  // of 8 bytes give 96 / 8 = 12. This holds as long as the struct has nothing but function
  // pointers in it.
  constexpr int kFactoryCount = sizeof(CoreFactories) / sizeof(void (*)());
  // Inside the loop this variable hides the template of the same name.
  for (int failing = 0; failing < kFactoryCount; ++failing) {
    SCOPED_TRACE(failing);
    gFailingFactory = failing;
    // Reset before the core is built, so that factory calls are numbered from 0 for each round.
    gFactoryCalls = 0;
    EngineCore core(failingFactories());
    EXPECT_EQ(core.initialize(nullptr, folder().c_str(), &settings_), kResultOutOfMemory);
    EXPECT_EQ(core.isInitialised(), 0);
    EXPECT_EQ(core.predictionCore(), nullptr);
    EXPECT_EQ(core.dataFolder(), nullptr);
    // From here no call matches, and the same core is started again. A pointer or map entry left
    // over from the failed start would show up in this second call.
    gFailingFactory = -1;
    EXPECT_EQ(core.initialize(nullptr, folder().c_str(), &settings_), kResultSuccess)
        << "the retry finds nothing of the failed start, the map included";
    EXPECT_EQ(core.predictionCore()->appCategory(), kAppCategorySms);
  }
}

TEST_F(CoreStartTest, TheLocaleRegistryReachesThePredictionCoreOnceItExists) {
  LocaleRegistry registry;
  EngineCore core;
  // No prediction core exists yet, so the core keeps the pointer itself and hands it on during
  // initialize.
  EXPECT_EQ(core.attachLocaleRegistry(&registry), kResultSuccess);
  EXPECT_EQ(core.localeRegistry(), &registry);
  ASSERT_EQ(core.initialize(nullptr, folder().c_str(), &settings_), kResultSuccess);
  EXPECT_EQ(core.predictionCore()->localeRegistry(), &registry);
  LocaleRegistry other;
  // Now the prediction core exists, and a new registry must reach it at once, without another
  // initialize.
  EXPECT_EQ(core.attachLocaleRegistry(&other), kResultSuccess);
  EXPECT_EQ(core.predictionCore()->localeRegistry(), &other);
}

TEST_F(CoreStartTest, TheTraceGeometryStartsWithItsDefaults) {
  EngineCore core;
  // The geometry belongs to the core and can be read before initialize; no folder or settings are
  // needed.
  KeyboardGeometry* geometry = core.traceDecoderSettings();
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->gridRows(), 5u);
  EXPECT_EQ(geometry->gridColumns(), 10u);
  EXPECT_EQ(geometry->keyCount(), 0u);
  // One weight for each relation from 0 to 4, compared without tolerance: the core must hold the
  // same float values, 1.2f included.
  const float weights[] = {2.5f, 2.0f, 1.5f, 1.2f, 0.0f};
  for (int relation = 0; relation < 5; ++relation)
    EXPECT_EQ(geometry->relationWeight(relation), weights[relation]);
}

// An initialised core with the built-in factory set, and a user dictionary that its dictionary
// manager does not list yet.
class CoreWithUserTest : public testing::Test {
 protected:
  void SetUp() override {
    // An empty mapping is enough for a start, but the file has to be there: a missing one makes
    // initialize fail.
    zomtest::writeFile(dir_ / "appmapping.txt", "");
    ASSERT_EQ(user_.openUserFiles((dir_ / "User.vqu").c_str(), (dir_ / "User.iv").c_str(),
                                  (dir_ / "User.imv").c_str()),
              kResultSuccess);
    const EngineCreateSettings settings = coretest::creationSettings();
    ASSERT_EQ(core_.initialize(nullptr, dir_.path().c_str(), &settings), kResultSuccess);
  }
  // A word cache of the user dictionary, which also lists the dictionary.
  void addUserWordCache() {
    ASSERT_EQ(core_.dictionaryManager()->addUserContextCache(kContextKindWords,
                                                             (dir_ / "User_0.vqc").c_str(), &user_),
              kResultSuccess);
  }

  // Members are destroyed in reverse order: the core goes first, while the user dictionary it
  // refers to, the folder and the system context still exist. Moving core_ up would break that.
  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
  UserDictionary user_;
  EngineCore core_;
};

// The option record: five switches kept by the core, four bits and three counts computed from
// the managers on every read.
TEST_F(CoreWithUserTest, OptionsSetThenGetKeepTheSwitchesAndRecomputeTheRest) {
  DictionaryManager* manager = core_.dictionaryManager();
  EXPECT_EQ(manager->cacheCapacity(), 50u);

  CoreOptionRecord record{};
  ASSERT_EQ(core_.getOptions(&record), kResultSuccess);
  EXPECT_EQ(record.flags, kCoreOptionSaveAll) << "a new core saves everything on exit";

  // Sets every bit except the one for saving caches, and puts 7 in each count. The read below must
  // return neither the surplus bits nor the sevens, as those parts are computed.
  record = {0xFFFFFFFF & ~kCoreOptionSaveCaches, 7, 7, 7};
  ASSERT_EQ(core_.setOptions(&record), kResultSuccess);
  WordId word = 0;
  ASSERT_EQ(user_.addWordText(u"zork", &word, 1), kResultSuccess);
  addUserWordCache();
  // Three successful calls for the same word make three updates, so wordCacheUpdates reads 3
  // although one word is involved.
  for (uint32_t count = 1; count <= 3; ++count)
    ASSERT_EQ(manager->setWordCount(word, count), kResultSuccess);
  ASSERT_EQ(core_.getOptions(&record), kResultSuccess);
  EXPECT_EQ(record.flags, kCoreOptionSaveProfile | kCoreOptionSaveDictionaryFiles |
                              kCoreOptionCloseDictionariesOnOpen |
                              kCoreOptionCloseUserDictionaryOnOpen |
                              kCoreOptionUserDictionaryChanged | kCoreOptionWordCachesUpdated);
  EXPECT_EQ(record.contextUpdates, 0u);
  EXPECT_EQ(record.wordCacheUpdates, 3u);
  // Stays 0 while kCoreOptionUserDictionaryChanged is set above, so that bit cannot be taken as a
  // sign that this count has moved.
  EXPECT_EQ(record.dictionaryChanges, 0u);
  EXPECT_EQ(core_.getOptions(nullptr), kResultBadArgument);
  EXPECT_EQ(core_.setOptions(nullptr), kResultBadArgument);
}

// The user-word lists and the replacement texts of the engine interface reach the dictionary
// manager: least used first for the counts, id order for the list by count.
TEST_F(CoreWithUserTest, UserWordListsAndReplacementTextsGoThroughTheDictionaryManager) {
  DictionaryManager* manager = core_.dictionaryManager();
  UserWordCountList list;
  EXPECT_EQ(core_.listUserWordCounts(&list, 5), kResultFalse) << "no user dictionary yet";

  addUserWordCache();
  WordId often = 0;
  WordId never = 0;
  ASSERT_EQ(user_.addWordText(u"often", &often, 1), kResultSuccess);
  ASSERT_EQ(user_.addWordText(u"never", &never, 1), kResultSuccess);
  ASSERT_EQ(manager->setWordCount(often, 4), kResultSuccess);
  // With room for one entry, the word that was never counted comes before the one counted 4 times.
  ASSERT_EQ(core_.listUserWordCounts(&list, 1), kResultSuccess);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(std::u16string(list.entries[0].text), u"never");
  // Emptied so that the size check below counts the entries of the next call alone.
  list.entries.clear();
  ASSERT_EQ(core_.listUserWordsByCount(&list, 5), kResultSuccess);
  ASSERT_EQ(list.entries.size(), 2u);
  // often was added first and leads in id order; sorted by least use it would have come last.
  EXPECT_EQ(list.entries[0].id, often);
  EXPECT_EQ(list.entries[0].count, 4u);
  EXPECT_EQ(core_.listUserWordsByCount(nullptr, 5), kResultBadArgument);

  // A marker text: a lookup that finds nothing leaves it in place, which is how the ignored null
  // text for idk is recognised below.
  WideString found(u"none");
  EXPECT_EQ(core_.setReplacementText(u"btw", u"by the way"), kResultSuccess);
  EXPECT_EQ(core_.setReplacementText(u"idk", nullptr), kResultSuccess) << "a null text is ignored";
  EXPECT_EQ(core_.setReplacementText(nullptr, u"x"), kResultSuccess);
  manager->findReplacementText(u"btw", &found);
  EXPECT_EQ(std::u16string(found.data()), u"by the way");
  found = u"none";
  manager->findReplacementText(u"idk", &found);
  EXPECT_EQ(std::u16string(found.data()), u"none");
}

TEST(CoreLifeTest, ACoreNeverInitialisedIsDestroyedWithoutTouchingAFile) {
  zomtest::TempDir dir;
  zomtest::writeFile(dir / "appmapping.txt", "default:email\n");
  {
    // The inner scope runs the destructor before the folder is examined. All save switches are on,
    // so it is the missing initialisation that keeps the core from writing.
    EngineCore core;
    CoreOptionRecord record{kCoreOptionSaveAll, 0, 0, 0};
    core.setOptions(&record);
  }
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
  EXPECT_EQ(zomtest::readFile(dir / "appmapping.txt"), "default:email\n");
}

TEST(CoreLifeTest, TheDataFolderCopyIsTheProfileFolder) {
  EngineCore core;
  NarrowString folder;
  // Filled beforehand, so that an empty result proves the call clears the string instead of
  // leaving it alone.
  folder.assign("stale");
  EXPECT_EQ(core.getDataFolder(&folder), kResultSuccess);
  EXPECT_TRUE(folder.isEmpty()) << "no user-data folder until one is set";
  EXPECT_EQ(core.getDataFolder(nullptr), kResultBadArgument);
  uint8_t mode = 9;
  EXPECT_EQ(core.setModeByte(3), kResultSuccess);
  EXPECT_EQ(core.getModeByte(&mode), kResultSuccess);
  EXPECT_EQ(mode, 3);
}

}  // namespace
