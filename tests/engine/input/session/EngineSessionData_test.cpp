/*
 * Checks how a session opens, closes and reloads its dictionaries, and how a user data folder is
 * restored and emptied on disk. The session cases run over a scripted core: script_.results sets
 * the answer of a named call and script_.calls keeps the order of the calls, so the expectations
 * are mostly about what reaches the core and when. The reset cases call static functions of
 * EngineSession on real files in a temporary folder instead. The last case puts a real KeyMapIndex
 * behind the scripted core and reads the outcome from the debug trace.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "SessionFixture.h"
#include "support/KeyMapFiles.h"
#include "support/TraceRecorder.h"
#include "support/ZOMReplaceFaults.h"
#include "support/ZOMTempDir.h"
#include "support/ZOMTestContext.h"

namespace {

namespace fs = std::filesystem;
using EngineSessionDataTest = sessiontest::SessionFixture;

TEST_F(EngineSessionDataTest, ReadyCheckFlagThenCoreThenInitialised) {
  auto session = makeSession();
  EXPECT_EQ(session->checkReady(), kResultSuccess);
  script_.initialised = 0;
  EXPECT_EQ(session->checkReady(), 0);
  EXPECT_EQ(session->openDictionaries(), 0) << "the ready check's answer is passed on";
  // script_.initialised is still 0 here, so the changed answer shows that the enabled flag is
  // looked at before the core is asked.
  setSessionEnabledFlag(0);
  EXPECT_EQ(session->checkReady(), kResultNotInitialised);
  // The flag has to be back on before the core is destroyed; otherwise kResultNotInitialised would
  // hide kResultNoManager.
  setSessionEnabledFlag(1);
  session->destroyCore();
  EXPECT_EQ(session->checkReady(), kResultNoManager);
}

TEST_F(EngineSessionDataTest, OpeningNeedsADataFolderAndHappensOnce) {
  auto session = makeSession();
  EXPECT_EQ(session->openDictionaries(), kResultNoDataFolder);
  EXPECT_EQ(session->saveUserData(), kResultNoDataFolder) << "not open";
  EXPECT_EQ(session->setDataFolder("/data"), kResultSuccess);
  EXPECT_EQ(session->openDictionaries(), kResultSuccess);
  EXPECT_EQ(session->openDictionaries(), kResultSuccess);
  // The second open succeeds without reaching the core, so two successful opens leave a count of
  // 1.
  EXPECT_EQ(script_.count("openLanguageData"), 1);
  EXPECT_EQ(session->saveUserData(), kResultSuccess);
  EXPECT_TRUE(script_.called("saveUserData 1")) << "forced";

  EXPECT_EQ(session->closeDictionaries(), kResultSuccess);
  EXPECT_FALSE(session->isOpen());
  // Cleared so that the list below holds nothing but what the second close does.
  script_.calls.clear();
  EXPECT_EQ(session->closeDictionaries(), kResultSuccess);
  EXPECT_EQ(script_.calls, std::vector<std::string>{"unloadLanguageData"})
      << "a closed session still unloads";

  // 12 is just a recognisable code. A failed open hands it back unchanged and unloads what the
  // attempt may have left, so the session stays closed.
  script_.results["openLanguageData"] = 12;
  script_.calls.clear();
  EXPECT_EQ(session->openDictionaries(), 12);
  EXPECT_FALSE(session->isOpen());
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"openLanguageData", "unloadLanguageData"}));
}

TEST_F(EngineSessionDataTest, DataPathsGetOneSeparator) {
  auto session = makeSession();
  NarrowString path;
  EXPECT_EQ(session->buildDataPath(&path, "x"), kResultNotInitialised) << "no data folder yet";
  ASSERT_EQ(session->setDataFolder("/data"), kResultSuccess);
  struct Case {
    const char* name;
    std::string expected;
  };
  // A separator is added only when the name does not start with one, and either slash counts:
  // "User.vqu" gains a '/', while "\Links" keeps its backslash. A null name yields the folder
  // itself.
  for (const Case& c : {Case{"User.vqu", "/data/User.vqu"}, Case{"/Context", "/data/Context"},
                        Case{"\\Links", "/data\\Links"}, Case{nullptr, "/data"}}) {
    ASSERT_EQ(session->buildDataPath(&path, c.name), kResultSuccess);
    // Built from pointer and length, so a wrong stored length fails here even when the characters
    // are right.
    EXPECT_EQ(std::string(path.cStr(), path.length()), c.expected);
  }
}

// A reload closes and reopens with the two reload bits, then puts the saved options back and
// clears every WordId of the typed input, whether or not it worked.
TEST_F(EngineSessionDataTest, ReloadRestoresTheOptionsAndClearsWordIds) {
  for (EngineResult reopen : {kResultSuccess, EngineResult{12}}) {
    SCOPED_TRACE(reopen);
    // The script outlives one round of the loop, so it is reset before the new session is made; a
    // failing reopen or old option flags would otherwise carry over.
    script_ = {};
    script_.options.flags = 0x30;
    auto session = makeSessionWithFolder();
    ASSERT_EQ(session->openDictionaries(), kResultSuccess);
    ASSERT_EQ(session->inputList()->addText(u"word", 4, 2, 0), kResultSuccess);
    // A nonzero id, so that the 0 expected at the end can come only from the reload.
    session->inputList()->firstNode()->token()->setWordId(0x02000005);
    // Set after the first open, which has to succeed; the scripted answer therefore applies to the
    // reopening alone.
    script_.results["openLanguageData"] = reopen;
    script_.calls.clear();

    EXPECT_EQ(session->reloadDictionaries(), reopen);
    // The saved flags are 0x30, and 0x30 | 0x180 = 0x1B0 is what the reopening runs under. The
    // second write puts 0x30 back, also when the reopening answered 12.
    EXPECT_EQ(script_.optionFlagsSet, (std::vector<uint32_t>{0x1B0, 0x30}));
    EXPECT_EQ(script_.options.flags, 0x30u);
    // The options are read before anything is closed and written after everything else, so no call
    // runs between the restore and the end of the reload.
    EXPECT_EQ(script_.calls.front(), "getOptions");
    EXPECT_EQ(script_.calls.back(), "setOptions");
    EXPECT_TRUE(script_.called("openLanguageData"));
    EXPECT_EQ(session->inputList()->firstNode()->token()->wordId(), 0u);
  }
}

TEST_F(EngineSessionDataTest, ResetFlagAndRestoreFolderArePassedOn) {
  auto session = makeSession();
  EXPECT_FALSE(session->resetUserDataOnShutdown());
  // Any nonzero number should read back as true, hence a negative one rather than 1.
  session->setResetUserDataOnShutdown(-7);
  EXPECT_TRUE(session->resetUserDataOnShutdown());
  EXPECT_EQ(session->setRestoreSourceFolder("/backup"), kResultSuccess);
  NarrowString folder;
  EXPECT_EQ(session->getRestoreSourceFolder(&folder), kResultSuccess);
  EXPECT_STREQ(folder.cStr(), "/backup");
  EXPECT_TRUE(script_.called("setRestoreSourceFolder"));
}

// A data folder and a restore folder on disk, as a reset finds them.
class UserDataResetTest : public ::testing::Test {
 protected:
  // Creates the parent folders as needed, so a test decides which folders exist simply by the
  // files it makes.
  void make(const std::string& relative, const std::string& contents = "x") {
    const fs::path path = fs::path(dir_.path()) / relative;
    fs::create_directories(path.parent_path());
    zomtest::writeFile(path.string(), contents);
  }
  std::set<std::string> files(const std::string& relative) const {
    std::set<std::string> names;
    const fs::path folder = fs::path(dir_.path()) / relative;
    // A missing folder gets a name of its own, which keeps it apart from a folder that exists but
    // is empty.
    if (!fs::exists(folder)) return {"<missing>"};
    // Lists direct entries without descending; subfolders are included, which is how the tests
    // notice leftovers beside Context and Dictionaries.
    for (const auto& entry : fs::directory_iterator(folder)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::string data() const { return dir_ / "data"; }
  std::string backup() const { return dir_ / "backup"; }

  zomtest::ScopedSystemContext context_;
  zomtest::TempDir dir_;
};

// The two steps run in the order of a reset, restore first and delete second. In Dictionaries the
// backup is laid over what is there: own.vqd survives because the backup has no such file, and
// engUS.vqd changes from "old" to "new". The User files outlast that merge and go in the delete
// step. Context is swapped as a whole, so old.vqc disappears although nothing deletes it by name.
TEST_F(UserDataResetTest, DictionariesAreMergedContextReplacedUserFilesDeleted) {
  for (const char* file : {"own.vqd", "User.vqu", "User.iv", "User.imv", "User.vqr"}) {
    make(std::string("data/Dictionaries/") + file);
  }
  make("data/Dictionaries/engUS.vqd", "old");
  for (const char* file : {"User_0.vqc", "User_1.vqc", "User_2.vqc", "old.vqc"}) {
    make(std::string("data/Context/") + file);
  }
  make("backup/Dictionaries/engUS.vqd", "new");
  make("backup/Context/engUS_0.vqc");

  EXPECT_EQ(EngineSession::restoreUserDataFolders(data().c_str(), backup().c_str()),
            kResultSuccess);
  EXPECT_EQ(EngineSession::deleteUserDataFiles(data().c_str()), kResultSuccess);
  EXPECT_EQ(files("data/Dictionaries"), (std::set<std::string>{"engUS.vqd", "own.vqd"}));
  EXPECT_EQ(zomtest::readFile(dir_ / "data/Dictionaries/engUS.vqd"), "new");
  EXPECT_EQ(files("data/Context"), std::set<std::string>{"engUS_0.vqc"});
  EXPECT_EQ(files("data"), (std::set<std::string>{"Context", "Dictionaries"}));
}

// Without a backup context folder the learned files are deleted one by one, the learned typing
// errors among them.
TEST_F(UserDataResetTest, AMissingFolderOnEitherSideIsLeftAlone) {
  // Each folder exists on one side only: Context in the data, Dictionaries in the backup. The
  // restore therefore has no pair to work on and still reports success.
  make("data/Context/User_1.vqc");
  make("data/Context/AutoCorrect.vqac");
  make("data/Context/keep.vqc");
  make("backup/Dictionaries/engUS.vqd");
  EXPECT_EQ(EngineSession::restoreUserDataFolders(data().c_str(), backup().c_str()),
            kResultSuccess);
  EXPECT_EQ(EngineSession::deleteUserDataFiles(data().c_str()), kResultSuccess);
  EXPECT_EQ(files("data/Dictionaries"), std::set<std::string>{"<missing>"}) << "not created";
  EXPECT_EQ(files("data/Context"), std::set<std::string>{"keep.vqc"});
  EXPECT_EQ(EngineSession::restoreUserDataFolders(nullptr, backup().c_str()), kResultMissingObject);
  EXPECT_EQ(EngineSession::deleteUserDataFiles(nullptr), kResultMissingObject);
}

TEST_F(UserDataResetTest, AFailedCopyKeepsTheOldContext) {
  make("data/Context/old.vqc", "old");
  make("backup/Context/new.vqc", "new");
  {
    // While the injector lives, opening a handle fails, so the copy cannot finish. Its block ends
    // before the same call is repeated, which shows that a failed attempt does not spoil the next
    // one.
    zomtest::FaultInjector faults({ZOMReplaceStep::kOpenHandle});
    EXPECT_EQ(EngineSession::restoreUserDataFolder(data().c_str(), backup().c_str(), "Context", 0),
              0);
  }
  EXPECT_EQ(files("data/Context"), std::set<std::string>{"old.vqc"});
  EXPECT_EQ(files("data"), std::set<std::string>{"Context"}) << "no copy left beside it";
  EXPECT_EQ(EngineSession::restoreUserDataFolder(data().c_str(), backup().c_str(), "Context", 0),
            kResultSuccess);
  EXPECT_EQ(files("data/Context"), std::set<std::string>{"new.vqc"});
}

// The composition keeps key references into the core's key-map index; a reload of the layout
// behind the session's back frees the entries they point at. The session drops the references
// before it reads them again, so the trace shows "??" and ASan finds no stale read.
TEST_F(EngineSessionDataTest, AKeyMapReloadLeavesNoDanglingKeyReference) {
  zomtest::TempDir dir;
  KeyMapIndex index;
  ASSERT_TRUE(index.load(
      keymapfiles::writeKeyMapFile(dir, "one.vqm", 1, {{7, 0, 0, u"a"}, {3, 0, 1, u"b"}}).c_str(),
      KeyMap::kLoadFull));
  // The character lookups below rely on the indexes, so they are rebuilt after each load.
  ASSERT_EQ(index.buildIndexes(nullptr), kResultSuccess);
  script_.keyMapIndex = &index;
  auto session = makeSession();
  session->syncKeyReferences();
  uint64_t count = 0;
  InputSequence& composition = session->composition();
  ASSERT_TRUE(composition.append(u'a', kInputAttrAmbiguous, index.findByCharacter(u'a', &count)));
  ASSERT_TRUE(composition.append(u'b', kInputAttrAmbiguous, index.findByCharacter(u'b', &count)));
  {
    test::TraceRecorder trace;
    ASSERT_EQ(session->dumpDebugState(16), kResultSuccess);
    EXPECT_NE(trace.text().find("Kh: 07 03 \n"), std::string::npos) << trace.text();
  }
  // Loads into the same index object, so the pointer held by the script stays good while the
  // entries behind it change. The new keys 9, 4 and 5 differ from 7 and 3, so a reference quietly
  // matched to a new entry would show up in the trace.
  ASSERT_TRUE(
      index.load(keymapfiles::writeKeyMapFile(dir, "two.vqm", 1,
                                              {{9, 0, 0, u"ab"}, {4, 0, 1, u"c"}, {5, 0, 2, u"d"}})
                     .c_str(),
                 KeyMap::kLoadFull));
  ASSERT_EQ(index.buildIndexes(nullptr), kResultSuccess);
  // A fresh recorder, so the "07 03" line of the first dump is not in the text searched here.
  test::TraceRecorder trace;
  ASSERT_EQ(session->dumpDebugState(16), kResultSuccess);
  EXPECT_NE(trace.text().find("Kh: ?? ?? \n"), std::string::npos) << trace.text();
  EXPECT_EQ(session->textContext()->firstNode(), nullptr);
}

}  // namespace
