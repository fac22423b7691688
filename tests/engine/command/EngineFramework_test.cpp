// The engine framework on its own, outside the entry points: the data folder it accepts, its
// operations against a scripted session, and the events its components receive.
#include "engine/command/EngineFramework.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/EngineCallbacks.h"
#include "engine/base/EngineStatus.h"
#include "engine/command/ConfigSettingsFile.h"
#include "engine/command/EngineState.h"
#include "engine/input/EngineFlags.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Appends "<name>.<event>" to a shared log for each event it receives.
class RecordingComponent final : public ComponentBase {
 public:
  // Keeps a borrowed pointer to the log, so several components can write to one list and a test
  // can compare their order; the log must outlive them. Passing a status other than success makes
  // this component the one whose initialize() fails.
  RecordingComponent(std::string name, std::vector<std::string>* log,
                     CommandStatus initializeStatus = kCommandSuccess)
      : name_(std::move(name)), log_(log), initializeStatus_(initializeStatus) {}
  virtual ~RecordingComponent() = default;

  void bindSettings(ConfigurationRecord*) override { note("bindSettings"); }
  // Notes the event and copies the record before returning initializeStatus_, so a component set
  // to fail still appears in the log.
  CommandStatus initialize(const ComponentInitRecord* record) override {
    note("initialize");
    // Copies the members so that a test can read them after the call. If a member is a pointer,
    // what it points to is not copied and must still exist when the test looks at it.
    settings = *record->settings;
    dataFolder = record->dataFolder;
    return initializeStatus_;
  }
  void attachSession(SessionOperations*) override { note("attachSession"); }
  void onSessionStarted() override { note("onSessionStarted"); }
  void onBeforeShutdown() override { note("onBeforeShutdown"); }
  void onSave() override { note("onSave"); }
  void detachSession() override { note("detachSession"); }
  void onDataAdded() override { note("onDataAdded"); }
  void onDataRemoved() override { note("onDataRemoved"); }
  void onDictionaryStatesChanged() override { note("onDictionaryStatesChanged"); }
  void onLanguageDataLoaded(const LanguageDataRecord*) override { note("onLanguageDataLoaded"); }
  void onLanguageDataUnloaded(const LanguageDataUnloadRecord*) override {
    note("onLanguageDataUnloaded");
  }

  EngineCreateSettings settings{};
  std::string dataFolder;

 private:
  void note(const char* event) { log_->push_back(name_ + "." + event); }

  std::string name_;
  std::vector<std::string>* log_;
  CommandStatus initializeStatus_;
};

class EngineFrameworkTest : public ::testing::Test {
 protected:
  EngineFrameworkTest() : services_(&script_) { test::prepareEngineDataFolder(dir_.path()); }
  // The engine state is read and reset through free functions, not through a framework object, so
  // it can outlast the framework that set it. Several tests end without shutdown(), and the reset
  // keeps their bits from the next test.
  ~EngineFrameworkTest() override { resetEngineState(); }

  // Ends in a slash like the framework's own dataFolder(), so expected paths compare equal and
  // file names can be appended directly.
  std::string folder() const { return dir_.path().string() + "/"; }

  test::TempDir dir_;
  // Declared before services_, which receives its address in the constructor. Members are
  // destroyed in reverse order, so the script is still there when services_ goes.
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
};

TEST(EngineFrameworkFolderTest, DataFolderGetsAFinalSlashAndAPackageFolder) {
  EngineFramework framework("/d", false);
  EXPECT_EQ(framework.constructionStatus(), kCommandSuccess);
  EXPECT_STREQ(framework.dataFolder(), "/d/");
  EXPECT_STREQ(framework.packageFolder(), "/d/Packages");

  // A folder that already ends in a slash must not get a second one, or paths built from it would
  // differ from those built from "/d".
  EngineFramework withSlash("/d/", true);
  EXPECT_STREQ(withSlash.dataFolder(), "/d/");
  EXPECT_TRUE(withSlash.isSerialized());
}

// Two limits are at work, both counted after the final slash is added. "Packages" adds 8
// characters: 248 + 8 = 256 still fits, 249 + 8 = 257 does not. The data folder itself may have
// 259 characters with its slash, so 258 without one is stored and 259 without one is refused.
TEST(EngineFrameworkFolderTest, FolderLengthsAtTheirLimits) {
  struct Case {
    const char* name;
    std::string folder;
    CommandStatus status;
    const char* packageSuffix;  // null: no package folder
  };
  const std::string longest = "/" + std::string(247, 'a') + "/";  // 249 characters
  const Case cases[] = {
      {"248 characters with the slash keep a package folder", "/" + std::string(246, 'a') + "/",
       kCommandSuccess, "Packages"},
      {"249 characters are too long for the package folder", longest, kStatusNullArgument, nullptr},
      {"258 characters without a slash are taken but lose the package folder",
       "/" + std::string(257, 'a'), kStatusNullArgument, nullptr},
      {"259 characters are refused", "/" + std::string(258, 'a'), kStatusNullArgument, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFramework framework(c.folder.c_str(), false);
    EXPECT_EQ(framework.constructionStatus(), c.status);
    if (c.packageSuffix != nullptr) {
      // Plain joining is enough here, because the accepted folder in the table already ends in a
      // slash.
      EXPECT_EQ(std::string(framework.packageFolder()), c.folder + c.packageSuffix);
    } else {
      EXPECT_EQ(framework.packageFolder(), nullptr);
    }
  }
  // The 258 and 259 character cases report the same status and the same null package folder. The
  // stored data folder tells them apart: 258 characters plus the added slash give 259.
  EngineFramework accepted(("/" + std::string(257, 'a')).c_str(), false);
  EXPECT_EQ(std::string(accepted.dataFolder()).size(), 259u);
}

TEST_F(EngineFrameworkTest, RefusedFolderBindsNoComponent) {
  // The cast gives both list elements the type const char*; with a bare nullptr the type of the
  // braced list could not be deduced.
  for (const char* folder : {"", static_cast<const char*>(nullptr)}) {
    EngineFramework framework(folder, false);
    EXPECT_EQ(framework.constructionStatus(), kStatusNullArgument);
    // An unbound learning switch has no configuration to store the switch in.
    auto session = test::makeScriptedSession(&script_, "");
    // The session is attached by hand because initialize() is not run here. That leaves the
    // binding made at construction as the difference between this framework and the bound one
    // below.
    framework.learningSwitch().attachSession(session.get());
    EXPECT_EQ(framework.learningSwitch().setLearning(0, nullptr), kCommandSuccess);
    // setLearning() reports success with or without a binding, so its status proves nothing. The
    // option tells: it keeps its initial 1 here and drops to 0 in the bound framework below.
    EXPECT_EQ(framework.configuration().LearnConfig_options, 1u);
  }
  EngineFramework bound(folder().c_str(), false);
  auto session = test::makeScriptedSession(&script_, folder());
  bound.learningSwitch().attachSession(session.get());
  EXPECT_EQ(bound.learningSwitch().setLearning(0, nullptr), kCommandSuccess);
  EXPECT_EQ(bound.configuration().LearnConfig_options, 0u);
}

// Runs the framework through its life with two recording components after the built-in ones.
TEST_F(EngineFrameworkTest, EventsReachEveryComponentInRegistrationOrder) {
  // The log and both components are declared outside the inner block, so they outlive the
  // framework that holds pointers to them.
  std::vector<std::string> log;
  RecordingComponent first("A", &log);
  RecordingComponent second("B", &log);
  {
    // The block ends the framework's life before the log is compared, so an event sent by its
    // destructor would show up as an extra entry.
    EngineFramework framework(folder().c_str(), false);
    ASSERT_TRUE(framework.registerComponent(&first));
    ASSERT_TRUE(framework.registerComponent(&second));
    ASSERT_EQ(framework.initialize(), kCommandSuccess);
    // The state is built up in steps: initialize() sets the session bit, loadConfiguration() adds
    // the language bit, and after shutdown() both are gone.
    EXPECT_EQ(engineState(), kEngineStateSessionReady);
    ASSERT_EQ(framework.loadConfiguration(), kCommandSuccess);
    EXPECT_EQ(engineState(), kEngineStateSessionReady | kEngineStateLanguageLoaded);
    EXPECT_EQ(framework.saveState(), kCommandSuccess);
    EXPECT_EQ(framework.notifyDataAdded(), kCommandSuccess);
    EXPECT_EQ(framework.notifyDataRemoved(), kCommandSuccess);
    EXPECT_EQ(framework.notifyDictionaryStatesChanged(), kCommandSuccess);
    EXPECT_EQ(framework.saveOnDestroy(), kCommandSuccess);
    EXPECT_EQ(framework.shutdown(), kCommandSuccess);
    EXPECT_EQ(engineState(), 0u);
  }
  // Construction registered and bound the built-in components before these two existed in the
  // list, so their first event is initialize.
  const std::vector<std::string> events = {"initialize",
                                           "attachSession",
                                           "onLanguageDataLoaded",
                                           "onSave",
                                           "onDataAdded",
                                           "onDataRemoved",
                                           "onDictionaryStatesChanged",
                                           "onSave",
                                           "onLanguageDataUnloaded",
                                           "onBeforeShutdown",
                                           "detachSession"};
  // Each event goes to A and then to B before the next event starts: A.initialize, B.initialize,
  // A.attachSession and so on. Teardown events follow the same order and are not reversed. The 11
  // events give 22 entries.
  std::vector<std::string> expected;
  for (const std::string& event : events) {
    expected.push_back("A." + event);
    expected.push_back("B." + event);
  }
  // Comparing the whole list also catches events that should not come, such as a late
  // bindSettings.
  EXPECT_EQ(log, expected);
  // Each data event ends with the session's input sequence reset.
  EXPECT_EQ(std::count(script_.calls.begin(), script_.calls.end(), "session.resetInputSequence"),
            2);
  EXPECT_EQ(script_.liveSessions, 0);
}

TEST_F(EngineFrameworkTest, FailingComponentStopsInitialisationBeforeTheSession) {
  std::vector<std::string> log;
  RecordingComponent first("A", &log);
  // Registered between two working components, so the log shows both that A ran before the failure
  // and that B was not reached.
  RecordingComponent failing("F", &log, 0xC1FF0001);
  RecordingComponent last("B", &log);
  EngineFramework framework(folder().c_str(), false);
  framework.registerComponent(&first);
  framework.registerComponent(&failing);
  framework.registerComponent(&last);

  // The component's own status comes back unchanged instead of being mapped to a framework status.
  EXPECT_EQ(framework.initialize(), 0xC1FF0001u);
  EXPECT_EQ(log, (std::vector<std::string>{"A.initialize", "F.initialize"}));
  // Components are initialised before a session is asked for, so a failure among them leaves no
  // session to undo and no state bit to clear.
  EXPECT_FALSE(script_.called("services.create"));
  EXPECT_EQ(framework.session(), nullptr);
  EXPECT_EQ(engineState(), 0u);
  // The folder set made before the components is gone again (the leak checker would say so).
  EXPECT_EQ(framework.shutdown(), kStatusNoSessionToShutDown);
}

TEST_F(EngineFrameworkTest, ComponentsSeeTheCreationSettings) {
  std::vector<std::string> log;
  RecordingComponent probe("P", &log);
  EngineFramework framework(folder().c_str(), false);
  // The probe is registered after the built-in components and so is initialised after them. That
  // is why it can see the key map fields that one of them fills in.
  framework.registerComponent(&probe);
  ASSERT_EQ(framework.initialize(), kCommandSuccess);

  EXPECT_EQ(probe.dataFolder, folder());
  const EngineCreateSettings& settings = probe.settings;
  EXPECT_EQ(settings.version, 5u);
  EXPECT_EQ(settings.folderPaths[0], folder() + "Keyboard");
  EXPECT_EQ(settings.folderPaths[1], folder() + "Help");
  EXPECT_EQ(settings.folderPaths[3], folder() + "Lang");
  // The sixth path is a member of its own, apart from the folderPaths array, and names the same
  // folder as folderPaths[3].
  EXPECT_EQ(std::string(settings.sixthFolderPath), folder() + "Lang");
  EXPECT_EQ(settings.installKind, 8);
  EXPECT_EQ(settings.flatLayout, 0u);
  EXPECT_STREQ(settings.vendorText, "ZOM");
  // Text lengths in the settings leave out the terminator: 3 for "ZOM", 10 for "smartphone" and 10
  // for "v2_keymap1".
  EXPECT_EQ(settings.vendorTextLength, 3u);
  EXPECT_STREQ(settings.deviceText, "smartphone");
  EXPECT_EQ(settings.deviceTextLength, 10u);
  // The key map component names its folder and its active slot's key map.
  EXPECT_EQ(std::string(settings.keyMapFolder), folder() + "Lang/");
  // This is the bare slot name, without folder or extension. The folder is passed separately in
  // keyMapFolder, and the slot's file is "v2_keymap1.vqm".
  EXPECT_STREQ(settings.customKeyMap, "v2_keymap1");
  EXPECT_EQ(settings.customKeyMapLength, 10u);
}

TEST_F(EngineFrameworkTest, SecondInitializeAndShutdownWithoutSession) {
  EngineFramework framework(folder().c_str(), false);
  EXPECT_EQ(framework.shutdown(), kStatusNoSessionToShutDown);
  ASSERT_EQ(framework.initialize(), kCommandSuccess);
  // A second initialize() is refused and must leave the running session alone. The count of 1
  // shows that no other session was made, and the shutdown that follows still succeeds.
  EXPECT_EQ(framework.initialize(), kStatusSessionExists);
  EXPECT_EQ(script_.liveSessions, 1);
  EXPECT_EQ(framework.shutdown(), kCommandSuccess);
  EXPECT_EQ(framework.shutdown(), kStatusNoSessionToShutDown);
  EXPECT_EQ(script_.liveSessions, 0);
}

TEST_F(EngineFrameworkTest, InitialisationEnablesTheSession) {
  // The flag is set through a free function and may hold any value from before, so it is cleared
  // first. The check after construction shows that the constructor leaves it at 0 and that
  // initialize() is what sets it.
  setSessionEnabledFlag(0);
  EngineFramework framework(folder().c_str(), false);
  EXPECT_EQ(sessionEnabledFlag(), 0u);
  ASSERT_EQ(framework.initialize(), kCommandSuccess);
  EXPECT_EQ(sessionEnabledFlag(), 1u);
}

TEST_F(EngineFrameworkTest, InitialisationClearsTheCoresSaveBits) {
  // 0x1F0 has bits 4 to 8 set and 0x180 keeps bits 7 and 8, so initialize() clears 0x70. The two
  // remaining bits show that the other options are kept and not overwritten.
  script_.coreOptionFlags = 0x1F0;
  EngineFramework framework(folder().c_str(), false);
  ASSERT_EQ(framework.initialize(), kCommandSuccess);
  EXPECT_EQ(script_.coreOptionFlags, 0x180u);
}

// Without a session two different statuses are in use. The first five operations answer with the
// framework's own, the last three with that of the engine state, so a caller must not test for
// just one of them.
TEST_F(EngineFrameworkTest, OperationsWithoutSession) {
  EngineFramework framework(folder().c_str(), false);
  EXPECT_EQ(framework.loadConfiguration(), kStatusFrameworkNoSession);
  EXPECT_EQ(framework.saveOnDestroy(), kStatusFrameworkNoSession);
  EXPECT_EQ(framework.notifyDataAdded(), kStatusFrameworkNoSession);
  EXPECT_EQ(framework.notifyDataRemoved(), kStatusFrameworkNoSession);
  EXPECT_EQ(framework.notifyDictionaryStatesChanged(), kStatusFrameworkNoSession);
  EXPECT_EQ(framework.saveState(), kStatusEngineStateNoSession);
  EXPECT_EQ(framework.unload(), kStatusEngineStateNoSession);
  EXPECT_EQ(framework.saveUserDictionaryIfPending(), kStatusEngineStateNoSession);
}

// What "ConfigSettings.dat" holds when the language data are loaded, and what stays in force.
TEST_F(EngineFrameworkTest, ConfigurationFileOrDefaults) {
  const std::string path = folder() + "ConfigSettings.dat";
  // The stored record differs from the defaults in one value, 7 instead of 20, so that number
  // shows which source the configuration came from.
  ConfigurationRecord stored = ConfigurationRecord::defaults();
  stored.suggestion.SuggConfig_maxNumSuggestions = 7;
  struct Case {
    const char* name;
    const char* content;  // null: no file; "" a written record
    uint64_t maxSuggestions;
  };
  // The damaged text also contains a 7 for the same setting. A result of 20 therefore shows that
  // values already read from a bad file are dropped.
  const Case cases[] = {
      {"no file leaves the defaults", nullptr, 20},
      {"a whole file is read", "", 7},
      {"a damaged file gives the defaults, not part of it",
       "1\n[SuggConfig_fieldMask]\nFF3\n[SuggConfig_maxNumSuggestions]\n7\n", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so the file of the previous case has to go first. Removing a
    // file that does not exist is not an error.
    std::filesystem::remove(path);
    if (c.content != nullptr && c.content[0] == '\0') {
      ASSERT_EQ(writeConfigSettings(path.c_str(), &stored), kCommandSuccess);
    } else if (c.content != nullptr) {
      dir_.write("ConfigSettings.dat", c.content);
    }
    EngineFramework framework(folder().c_str(), false);
    ASSERT_EQ(framework.initialize(), kCommandSuccess);
    ASSERT_EQ(framework.loadConfiguration(), kCommandSuccess);
    EXPECT_EQ(framework.configuration().suggestion.SuggConfig_maxNumSuggestions, c.maxSuggestions);
    EXPECT_EQ(framework.configuration().searchMode, 1u) << "never in the file: binding's value";
    EXPECT_EQ(std::string(framework.configPath()), path);
  }
}

TEST_F(EngineFrameworkTest, FailuresOfTheSessionAndCoreMapIntoTheFrameworksGroup) {
  struct Case {
    const char* operation;
    EngineResult result;
    CommandStatus status;
    bool duringInitialize;
  };
  // Each row makes one scripted operation fail with an engine result and gives the status expected
  // for it. All statuses share the upper half 0xC102. Results may share a status: 12 and 88 both
  // become 0xC1020001, so the result cannot be recovered from it.
  const Case cases[] = {
      {"session.status", 16, 0xC102000A, true},
      {"core.setOptions", 13, 0xC1020005, true},
      {"session.setDataFolder", 15, 0xC1020007, false},
      {"core.loadKeyMap", 12, 0xC1020001, false},
      {"core.openUserData", 18, 0xC102000F, false},
      {"session.openDictionaries", 88, 0xC1020001, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    // Assigns to the existing script instead of making a new one, because services_ was given its
    // address. This also removes the failure set by the previous case.
    script_ = test::EngineScript{};
    script_.results[c.operation] = c.result;
    EngineFramework framework(folder().c_str(), false);
    const CommandStatus initialized = framework.initialize();
    // A failure during initialize() must leave no session. The other rows need a working session
    // first and fail in loadConfiguration().
    if (c.duringInitialize) {
      EXPECT_EQ(initialized, c.status);
      EXPECT_EQ(framework.session(), nullptr);
    } else {
      ASSERT_EQ(initialized, kCommandSuccess);
      EXPECT_EQ(framework.loadConfiguration(), c.status);
      // The language bit is masked out for the check because the session is already up by now and
      // has a bit of its own.
      EXPECT_EQ(engineState() & kEngineStateLanguageLoaded, 0u);
    }
  }
}

TEST_F(EngineFrameworkTest, MissingLanguageListFailsInitialisation) {
  // The list has to be removed before initialize(), which fails without it and must leave no live
  // session behind.
  std::filesystem::remove(dir_.path() / "language.bin");
  EngineFramework framework(folder().c_str(), false);
  EXPECT_EQ(framework.initialize(), kStatusNoLanguageList);
  EXPECT_EQ(framework.session(), nullptr);
  EXPECT_EQ(script_.liveSessions, 0);
}

TEST_F(EngineFrameworkTest, ADataFolderWhoseKeyMapPathsDoNotFitIsRefused) {
  // A data folder of 247 characters: "language.bin" in it can be read, but the key map slot file
  // "Lang/v2_keymap1.vqm" under it no longer fits a 260-byte path, and a cut path would name
  // another file.
  std::filesystem::path deep = dir_.path();
  while (deep.string().size() < 200) deep /= std::string(40, 'd');
  // Fills the path to exactly 246 characters, whatever the length of the temporary folder. The 1
  // is the separator that the append adds: from 210 characters, 35 letters give 210 + 1 + 35 =
  // 246, and the slash below makes 247.
  deep /= std::string(246 - deep.string().size() - 1, 'e');
  test::prepareEngineDataFolder(deep);
  const std::string longFolder = deep.string() + "/";
  ASSERT_EQ(longFolder.size(), 247u);
  EngineFramework framework(longFolder.c_str(), false);
  // Construction still succeeds: 247 + 8 for "Packages" is 255. "language.bin" brings the path to
  // 259, which fits 260 bytes with its terminator, while the 19 characters of the key map file
  // make 266.
  ASSERT_EQ(framework.constructionStatus(), kCommandSuccess);
  EXPECT_EQ(framework.initialize(), 0xC1070005u);
  EXPECT_EQ(framework.session(), nullptr);
  // The refusal comes before anything is written, so not even the "Lang" folder is created.
  EXPECT_FALSE(std::filesystem::exists(deep / "Lang"));
}

TEST(FrameworkEventCallbackTest, AnswersByEvent) {
  EngineStatusRecord record{};
  record.statusCode = 1;
  record.text1 = "";
  EXPECT_EQ(frameworkEventCallback(kEngineEventValue, nullptr, nullptr), 0);
  EXPECT_EQ(frameworkEventCallback(kEngineEventStatusResult, &record, nullptr), 0);
  // The same record gave 0 for the result event above, so the answer depends on the event and not
  // on the record. A report without a record gets the same 1.
  EXPECT_EQ(frameworkEventCallback(kEngineEventStatusReport, &record, nullptr), 1);
  EXPECT_EQ(frameworkEventCallback(kEngineEventStatusReport, nullptr, nullptr), 1);
  EXPECT_EQ(frameworkEventCallback(kEngineEventData, nullptr, nullptr), 0);
  EXPECT_EQ(frameworkEventCallback(kEngineEventTextRequest, nullptr, nullptr), 0);
  // An event number outside the known ones gets a non-zero answer, unlike the value, data and text
  // request events, which give 0 even with null arguments.
  EXPECT_EQ(frameworkEventCallback(600, nullptr, nullptr), 19);
}

}  // namespace
