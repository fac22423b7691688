/*
 * Tests the IME_* calls on top of the recording fake adapter: a case sets the fake's state or
 * forced results, makes the call, then checks the returned code, the values left in the
 * ImeDataClass singleton and the entries in fake.calls. The fake, the singleton and the knowledge
 * of whether an engine stands outlive a test, so SetUp brings them to a known start, and table
 * tests call it again per row where one row would affect the next. Engine and contact paths point
 * into temporary directories through environment variables.
 */
#include "ime_kj/IMECallKrj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeAdapter.h"
#include "ime_common/ImeDataClass.h"
#include "ime_kj/IMELib.h"
#include "support/LogCapture.h"
#include "support/ServiceLogLine.h"
#include "support/TempDir.h"

namespace {

using Calls = std::vector<std::string>;

class IMECallKrjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset first, so that no forced failure or hook of an earlier test acts on the calls below.
    fakeAdapter() = FakeAdapter{};
    // A known start: the engine stands, nothing typed, options off.
    IME_Load_ZOMengine();
    IMELib_RemoveAllSymbols();
    data.setSelectIndex(0);
    data.setFirstSpeller(false);
    data.setNameInput(false);
    data.setInputMode(0);
    data.setType(0);
    data.setCandidateList({});
    // Cleared last: the entries of the set-up itself must not show in the exact comparisons of the
    // tests.
    fake.calls.clear();
  }

  // Builds the entry expected for an engine creation; the paths lie under the temporary root, so
  // it cannot be a constant.
  std::string createCall() const {
    return "CreateFramework(" + (root_.path() / "data/hux/ime_rw/ime_base").string() + "," +
           (root_.path() / "qo/ime/ime_backup").string() + ")";
  }

  // The order counts: each directory is made before the variable that names it and, as members are
  // destroyed in reverse, outlives it.
  test::TempDir root_;
  test::ScopedEnv rootEnv_{"IME_ROOT", root_.path().string()};
  test::TempDir organiser_;
  test::ScopedEnv organiserEnv_{"IME_ORGANISER_DIR", organiser_.path().string()};
  FakeAdapter& fake = fakeAdapter();
  ImeDataClass& data = ImeDataClass::getInstance();
};

TEST_F(IMECallKrjTest, SetIntParameterStoresAndSetsTheInputModeOrStoresTheType) {
  // A refused mode is stored but not sent: language 0 with value 7 gives -17, leaves 7 as the
  // stored mode and records no call.
  const struct {
    int language;
    int parameter;
    int value;
    int result;
    int inputMode;  // as stored afterwards
    int type;       // as stored afterwards
    Calls calls;
  } cases[] = {
      {1, 1, 9, 0, 9, 0, {"SetInputMode(9)"}},
      {0, 1, 0, 0, 0, 0, {"SetInputMode(0)"}},
      {0, 1, 7, -17, 7, 0, {}},  // kept although refused
      {2, 1, 9, -18, 9, 0, {}},  // not a Korean mode
      {3, 4, 5, 0, 0, 5, {}},    // the type word only
      {3, 2, 5, 0, 0, 0, {}},    // other parameters change nothing
      {3, -1, 5, 0, 0, 0, {}},
  };
  for (const auto& c : cases) {
    // Each row needs a fresh start: the mode 9 kept by the fourth row would break the 0 expected
    // by the fifth. SetUp also puts the language back to 250, so the row's language is set after
    // it.
    SetUp();
    fake.language = c.language;
    EXPECT_EQ(IME_SetIntParameter(c.parameter, c.value), c.result) << c.parameter << "=" << c.value;
    EXPECT_EQ(data.getInputMode(), c.inputMode) << c.parameter << "=" << c.value;
    EXPECT_EQ(data.getType(), c.type) << c.parameter << "=" << c.value;
    EXPECT_EQ(fake.calls, c.calls) << c.parameter << "=" << c.value;
  }
}

// The HMI relies on these answers as they are, -1 for zh-TW's input mode 0 and for languages 0
// and 3 included.
TEST_F(IMECallKrjTest, GetIntParameterAnswersAsTheHmiExpects) {
  // Parameter 1 reads the input mode and 4 the language. The value is written even when the answer
  // is -1: language 3 gives -1 with value 3. The other parameters tried answer 0 with value 0.
  const struct {
    int language;
    int inputMode;
    int parameter;
    int result;
    int value;
  } cases[] = {
      {0, 0, 1, -1, 0}, {1, 9, 1, 0, 9},      {1, 8, 1, 0, 8}, {2, 10, 1, 0, 10},
      {0, 4, 1, -1, 4}, {0, 0, 4, -1, 0},     {1, 9, 4, 0, 1}, {2, 10, 4, 0, 2},
      {3, 0, 4, -1, 3}, {250, 0, 4, -1, 250}, {1, 9, 7, 0, 0}, {1, 9, 0, 0, 0},
  };
  for (const auto& c : cases) {
    fake.language = c.language;
    fake.inputMode = c.inputMode;
    // No row expects -5, so a value left unwritten is noticed.
    int value = -5;
    EXPECT_EQ(IME_GetIntParameter(c.parameter, &value), c.result)
        << "language " << c.language << " parameter " << c.parameter;
    EXPECT_EQ(value, c.value) << "language " << c.language << " parameter " << c.parameter;
  }
  fake.language = 1;
  fake.results["GetInputMode"] = -14;
  int value = -5;
  EXPECT_EQ(IME_GetIntParameter(1, &value), -1) << "an unreadable mode reads as 0";
  EXPECT_EQ(value, 0);
}

TEST_F(IMECallKrjTest, SetBooleanParameterSelectsTheSearchModeOfTheParameter) {
  // One named contact in the active profile gives the 1 in SetContactList(1,250); 250 is the
  // language SetUp leaves.
  organiser_.write("active_profile", "0");
  organiser_.write("profile0/a.vcf", "BEGIN:VCARD\nN:Kim;Min\nEND:VCARD\n");
  const struct {
    int parameter;
    bool value;
    int searchResult;  // of the engine's search-mode command
    int result;
    Calls calls;
  } cases[] = {
      {0, true, 0, 0, {"SetSearchMode(1)"}},
      {0, false, 0, 0, {"SetSearchMode(1)"}},  // off still means normal search
      {2, true, 0, 0, {"SetSearchMode(2)", "SetContactList(1,250)"}},
      {2, false, 0, 0, {"SetSearchMode(1)"}},  // name input off: normal search again
      {2, true, -14, -14, {"SetSearchMode(2)", "SetContactList(1,250)"}},
      {0, true, -14, -14, {"SetSearchMode(1)"}},
      {1, true, 0, -1, {}},
      {3, false, 0, -1, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    // Both options start opposite to the value, so a store is visible, and so is a change to the
    // option that should have stayed. In the row {2, true, -14} name input goes from false to true
    // although the search-mode command failed.
    data.setFirstSpeller(!c.value);
    data.setNameInput(!c.value);
    fake.results["SetSearchMode"] = c.searchResult;
    EXPECT_EQ(IME_SetBooleanParameter(c.parameter, c.value), c.result) << c.parameter;
    EXPECT_EQ(fake.calls, c.calls) << c.parameter << "=" << c.value;
    EXPECT_EQ(data.getFirstSpeller(), c.parameter == 0 ? c.value : !c.value) << c.parameter;
    EXPECT_EQ(data.getNameInput(), c.parameter == 2 ? c.value : !c.value) << c.parameter;
  }
}

TEST_F(IMECallKrjTest, GetBooleanParameterAnswersTheOptionOfTheCurrentSearchMode) {
  // With both options on, a false in the table cannot come from an option that is off. Parameter 0
  // counts in search mode 1 and parameter 2 in mode 2, so mode 2 with parameter 0 answers false
  // with result 0.
  data.setFirstSpeller(true);
  data.setNameInput(true);
  const struct {
    int searchMode;
    int searchResult;
    int parameter;
    int result;
    bool value;
  } cases[] = {
      {1, 0, 0, 0, true},  {2, 0, 0, 0, false}, {2, 0, 2, 0, true},      {1, 0, 2, 0, false},
      {1, 0, 1, 0, false}, {2, 0, 3, 0, false}, {1, -14, 0, -14, false}, {2, -14, 2, -14, false},
  };
  for (const auto& c : cases) {
    fake.searchMode = c.searchMode;
    fake.results["GetSearchMode"] = c.searchResult;
    bool value = true;
    EXPECT_EQ(IME_GetBooleanParameter(c.parameter, &value), c.result)
        << "mode " << c.searchMode << " parameter " << c.parameter;
    EXPECT_EQ(value, c.value) << "mode " << c.searchMode << " parameter " << c.parameter;
  }
}

TEST_F(IMECallKrjTest, ParameterCallsLogTheirSteps) {
  test::LogCapture log;
  fake.language = 1;
  IME_SetIntParameter(1, 8);
  bool value = false;
  IME_GetBooleanParameter(0, &value);
  // The whole list is compared, so an extra or reordered line fails too. Search mode 1 is the
  // fake's default, and the 0 of getFirstSpeller comes from the option SetUp switched off.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "[IME-ASIA][IME-CALL]IME_SetIntParameter parameter:1, value:8",
                             "[IME-ASIA]setInputMode 8~~~~~~~~~~~~~~~~~~",
                             "[IME-ASIA][IME-CALL][IME-LIB] IMELib_SetInputMode Called",
                             "[IME-ASIA][IME-CALL]IMELib_SetInputMode value 8, iRst 0",
                             "[IME-ASIA][IME-CALL]IME_SetIntParameter iRst 0",
                             "[IME-ASIA] IMELib_GetSearchMode searchMode 1, iRst 0",
                             "[IME-ASIA][IME-CALL]getFirstSpeller 0~~~~~~~~~~~~~~~~~~",
                             "[IME-ASIA]IME_GetBooleanParameter 0, value 0, iRst 0",
                         }));
  test::expectServiceLine(log.lines()[0], "ime_kj/IMECallKrj", "IME_SetIntParameter", QO_LOG_DEBUG);
  test::expectServiceLine(log.lines()[1], "ime_common/ImeDataClass", "setInputMode", QO_LOG_DEBUG);
  test::expectServiceLine(log.lines()[2], "ime_kj/IMELib", "IMELib_SetInputMode", QO_LOG_DEBUG);
  test::expectServiceLine(log.lines()[5], "ime_kj/IMECallKrj", "IME_GetBooleanParameter",
                          QO_LOG_DEBUG);
}

TEST_F(IMECallKrjTest, InitResetsTheInputStateAndInitialisesTheLanguage) {
  fake.version = "0.62.0.0";
  data.setSelectIndex(3);
  data.setCurrentText("old");
  data.setConvertIsComplete(true);
  test::LogCapture log;
  EXPECT_EQ(IME_Init(1), 0);
  EXPECT_EQ(data.getSelectIndex(), -1);
  EXPECT_EQ(data.getCurrentText(), "");
  EXPECT_FALSE(data.getConvertIsComplete());
  EXPECT_EQ(data.getLanguage(), 1);
  EXPECT_FALSE(fake.called("CreateFramework")) << "the engine stands";
  // The input left open in the previous language is dropped before the switch.
  ASSERT_GE(fake.calls.size(), 2u);
  EXPECT_EQ(fake.calls[0], "RemoveAllSymbols()");
  EXPECT_EQ(fake.calls[1], "SetLanguage(1)");
  EXPECT_EQ(fake.calls.back(), "GetVersionInfo()");
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL]IMELib_Init iRst 0, language 1"), 1u);
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL]IME_GetVersionInfo db_Version: Version:0.62.0.0,"), 1u);
}

TEST_F(IMECallKrjTest, InitCreatesTheEngineFirstWhileItIsMissing) {
  // SetUp left an engine standing; it has to go before a failing creation can be attempted.
  IME_Shutdown();
  fake.results["CreateFramework"] = -14;
  IME_Load_ZOMengine();  // the start-up creation failed
  fake.calls.clear();
  // A second failure, inside the language set-up. The failed creation does not stop the
  // initialize, but the dictionary does, so no keymap is loaded and only the version query
  // follows.
  fake.results["EnableDictionary"] = -14;

  test::LogCapture log;
  EXPECT_EQ(IME_Init(0), 1) << "any failure is 1";
  EXPECT_EQ(fake.calls, (Calls{createCall(), "RemoveAllSymbols()", "SetLanguage(0)",
                               "EnableDictionary(zh-TW-x-dict-general)", "GetVersionInfo()"}));
  ASSERT_EQ(log.count("[IME-ASIA][IME-CALL] IMELib_CreateFramework -14\n"), 1u);
  for (const test::LogLine& line : log.lines()) {
    if (line.text.find("IMELib_CreateFramework -14") != std::string::npos) {
      test::expectServiceLine(line, "ime_kj/IMECallKrj", "IME_Load_ZOMengine", QO_LOG_ERROR);
    }
  }
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL] IMELib_Init failed: -14\n"), 1u);
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL]IMELib_Init iRst 1, language 0"), 1u);

  fake.calls.clear();
  IME_Init(0);
  EXPECT_EQ(fake.calls.front(), createCall()) << "each initialize tries again";

  fake.results.clear();
  fake.calls.clear();
  EXPECT_EQ(IME_Init(0), 0);
  EXPECT_EQ(fake.calls.front(), createCall());
  fake.calls.clear();
  EXPECT_EQ(IME_Init(2), 0);
  EXPECT_FALSE(fake.called("CreateFramework")) << "created: no more attempts";
}

// An initialize request can come before the start-up creation on the main thread: whichever
// comes first creates the engine, and neither the other nor a later initialize tries again.
TEST_F(IMECallKrjTest, TheEngineIsCreatedOnceWhicheverThreadComesFirst) {
  // The two orders run one after the other on this thread; what is tested is the order, not calls
  // at the same time.
  for (const bool requestFirst : {true, false}) {
    SCOPED_TRACE(requestFirst ? "initialize first" : "start-up first");
    IME_Shutdown();
    fake.calls.clear();
    if (requestFirst) {
      EXPECT_EQ(IME_Init(3), 0);
    }
    IME_Load_ZOMengine();
    EXPECT_EQ(IME_Init(3), 0);
    EXPECT_EQ(IME_Init(1), 0);
    EXPECT_EQ(std::count(fake.calls.begin(), fake.calls.end(), createCall()), 1);
  }
}

// The stop comes on the main thread while a request is in hand: it saves and destroys only once
// the request is finished, so the request never meets an engine being destroyed.
TEST_F(IMECallKrjTest, AStopWaitsForTheRequestInHand) {
  std::mutex mutex;
  std::condition_variable stopped;
  bool stopDone = false;
  std::thread stop;
  // The hook runs inside IME_Init, in the middle of the request, and starts the stop at the first
  // LoadKeymap entry. The stop thread's own entries come through here too and leave at the name
  // check, before stop is read. The joinable test keeps a further keymap from assigning to a
  // thread not yet joined, which would end the process.
  fake.onCall = [&](const std::string& call) {
    if (call.rfind("LoadKeymap", 0) != 0 || stop.joinable()) return;
    stop = std::thread([&] {
      IME_Shutdown();
      const std::lock_guard<std::mutex> lock(mutex);
      stopDone = true;
      stopped.notify_one();
    });
    // The stop has this long to overtake the request; it must not.
    std::unique_lock<std::mutex> lock(mutex);
    // A stop that is held back lets this run into its time limit. Waiting gives up the mutex, so a
    // stop that did overtake can set stopDone and end the wait early; the predicate covers a
    // notify that came before the wait.
    stopped.wait_for(lock, std::chrono::milliseconds(200), [&] { return stopDone; });
  };
  EXPECT_EQ(IME_Init(1), 0);
  ASSERT_TRUE(stop.joinable());
  // Joined before the entries are read, because the stop thread appends to them.
  stop.join();
  // The hook refers to locals of this test and must not outlive them.
  fake.onCall = nullptr;
  const auto save = std::find(fake.calls.begin(), fake.calls.end(), "SaveState()");
  ASSERT_NE(save, fake.calls.end());
  // Searches only up to the save and returns save when nothing is found, so a SetSearchMode(1)
  // after the save counts as missing.
  EXPECT_NE(std::find(fake.calls.begin(), save, "SetSearchMode(1)"), save)
      << "the request ran to its end before the save";
  EXPECT_EQ(fake.calls.back(), "DestroyFramework()");
}

// A language the service does not know is refused and changes nothing: the language in force
// stays, and so do the input and the engine.
TEST_F(IMECallKrjTest, ARefusedLanguageLeavesTheCurrentOneInForce) {
  ASSERT_EQ(IME_Init(2), 0);
  data.setSelectIndex(1);
  for (const int language : {7, -1, 4}) {
    fake.calls.clear();
    EXPECT_EQ(IME_Init(language), 1) << language;
    // No RemoveAllSymbols() entry: unlike an accepted language, a refused one does not drop the
    // input.
    EXPECT_EQ(fake.calls,
              (Calls{"SetLanguage(" + std::to_string(language) + ")", "GetVersionInfo()"}));
    EXPECT_EQ(data.getLanguage(), 2) << language;
    EXPECT_EQ(data.getSelectIndex(), 1) << language;
    int value = -5;
    EXPECT_EQ(IME_GetIntParameter(4, &value), 0);
    EXPECT_EQ(value, 2) << "after initialize " << language;
  }
}

TEST_F(IMECallKrjTest, FactoryResetDestroysAndCreatesAndReportsEveryFailure) {
  const struct {
    const char* failing;
    int result;
  } cases[] = {
      {nullptr, 0},
      {"ResetToFactorySettings", -14},
      {"DestroyFramework", -9},
      {"DestroyFramework", -99},
      {"CreateFramework", -99},
      {"CreateFramework", -14},
  };
  for (const auto& c : cases) {
    // Rows with a failed creation leave the engine missing; SetUp lifts the forced result and
    // creates it again.
    SetUp();
    if (c.failing != nullptr) fake.results[c.failing] = c.result;
    EXPECT_EQ(IME_ResetToFactorySettings(), c.result) << (c.failing ? c.failing : "none");
    EXPECT_EQ(fake.calls, (Calls{"ResetToFactorySettings()", "DestroyFramework()", createCall()}))
        << "every step runs whatever the one before gave";
  }
}

TEST_F(IMECallKrjTest, AFailedCreationAtResetIsRetriedByTheNextInitialize) {
  fake.results["CreateFramework"] = -14;
  EXPECT_EQ(IME_ResetToFactorySettings(), -14);
  fake.results.clear();
  fake.calls.clear();
  EXPECT_EQ(IME_Init(0), 0);
  EXPECT_EQ(fake.calls.front(), createCall());
}

TEST_F(IMECallKrjTest, ResetReportsTheResetRequestFirst) {
  // Two failures with different codes show whose is reported: the -14 of the first step, not the
  // -9 of the later destruction.
  fake.results = {{"ResetToFactorySettings", -14}, {"DestroyFramework", -9}};
  EXPECT_EQ(IME_ResetToFactorySettings(), -14);
}

TEST_F(IMECallKrjTest, SelectIndexFollowsSelectionAndIsDroppedByNewInput) {
  fake.results["SelectCandidate"] = -19;
  EXPECT_EQ(IME_SelectCandidate(2), -19);
  EXPECT_EQ(data.getSelectIndex(), 2) << "kept whatever the result";
  IME_SelectCandidate(-4);
  EXPECT_EQ(data.getSelectIndex(), -1);

  data.setSelectIndex(1);
  IME_SetPredictionContext("ab", 2);
  EXPECT_EQ(data.getSelectIndex(), -1);
  // Set again, as the call before has already left -1 and would hide a missing drop.
  data.setSelectIndex(1);
  IME_RemoveAllSymbols();
  EXPECT_EQ(data.getSelectIndex(), -1);
}

TEST_F(IMECallKrjTest, GetCandidatesReturnsTheLastBuild) {
  EXPECT_TRUE(IME_GetCandidates().empty()) << "nothing built yet";
  fake.language = 3;
  fake.spelling = "he";
  fake.candidates = {"he", "hello"};
  int count = 0;
  EXPECT_EQ(IME_BuildCandidates(&count), 0);
  EXPECT_EQ(count, 2);
  IME_AddSymbol('l');
  fake.candidates = {"hel"};
  EXPECT_EQ(IME_GetCandidates(), (std::vector<std::string>{"he", "hello"}))
      << "no engine call between builds";

  // Makes a build fail after a good one, so the two old candidates have to disappear rather than
  // be kept.
  fake.results["GetSearchMode"] = -14;
  EXPECT_EQ(IME_BuildCandidates(&count), -14);
  EXPECT_TRUE(IME_GetCandidates().empty()) << "a failed build leaves no candidates";
}

TEST_F(IMECallKrjTest, OnlyACandidateOfTheLastBuildReachesTheEngine) {
  // Even with the search mode unreadable the answer is -19 and not -14.
  fake.results["GetSearchMode"] = -14;  // before the first initialize
  EXPECT_EQ(IME_SelectCandidate(0), -19) << "nothing built yet";
  fake.results.clear();
  fake.language = 3;
  fake.spelling = "he";
  fake.candidates = {"he", "hello"};
  int count = 0;
  ASSERT_EQ(IME_BuildCandidates(&count), 0);
  fake.calls.clear();
  // Two candidates allow the indexes 0 and 1; 2 and -1 are answered without a single adapter call.
  EXPECT_EQ(IME_SelectCandidate(2), -19);
  EXPECT_EQ(IME_SelectCandidate(-1), -19);
  EXPECT_TRUE(fake.calls.empty()) << ::testing::PrintToString(fake.calls);
  EXPECT_EQ(IME_SelectCandidate(1), 0);
  EXPECT_EQ(fake.calls.back(), "SelectCandidate(1)");
}

TEST_F(IMECallKrjTest, DroppedInputLeavesNoListToSelectFrom) {
  fake.language = 3;
  fake.spelling = "he";
  fake.candidates = {"he", "hello"};
  // Each round builds anew, since the first drop has emptied the list; the count of 2 proves there
  // was something to drop.
  for (int (*drop)() : {&IME_Clear, &IME_RemoveAllSymbols}) {
    int count = 0;
    ASSERT_EQ(IME_BuildCandidates(&count), 0);
    ASSERT_EQ(count, 2);
    drop();
    EXPECT_TRUE(IME_GetCandidates().empty()) << "the list of the dropped input";
  }
}

TEST_F(IMECallKrjTest, ClearSwitchesNavigationOffAndAnswersWithTheClear) {
  // Navigation is switched off even after a failed clear, and the clear's -14 is answered rather
  // than the -1.
  fake.results = {{"Clear", -14}, {"SetNaviState", -1}};
  EXPECT_EQ(IME_Clear(), -14);
  EXPECT_EQ(fake.calls, (Calls{"Clear()", "SetNaviState(0)"}));
  fake.results = {{"SetNaviState", -14}};
  EXPECT_EQ(IME_Clear(), 0);
}

TEST_F(IMECallKrjTest, AdditionalWordDatabasesSwitchNavigationOnAndLoad) {
  // A failed switch neither stops the load nor shows in the result.
  fake.results["SetNaviState"] = -14;
  EXPECT_EQ(IME_SetAdditionalWordDatabases("/navi", 5, 3), 0) << "the load's result";
  EXPECT_EQ(fake.calls, (Calls{"SetNaviState(1)", "LoadNaviDBFile(/navi,256)"}));
  fake.results["LoadNaviDBFile"] = -29;
  EXPECT_EQ(IME_SetAdditionalWordDatabases("/missing", 8, 0), -29);
  EXPECT_EQ(IME_SetAdditionalWordDatabases(nullptr, 0, 0), -1);
}

TEST_F(IMECallKrjTest, RequestCallsPassThroughTheLayers) {
  fake.language = 1;
  fake.spelling = "ka";
  fake.results = {{"AddSymbol", -19},
                  {"RemoveSymbol", -14},
                  {"ClearPredictionContext", -6},
                  {"SetUserDatabaseState", -24},
                  {"RemoveAllSymbols", -14}};
  EXPECT_EQ(IME_AddSymbol(0x304B), -19);
  EXPECT_EQ(IME_RemoveSymbol(), -14);
  EXPECT_EQ(IME_RemoveAllSymbols(), -14);
  EXPECT_EQ(IME_ClearPredictionContext(), -6);
  // Only the second argument is handed on, as the entry SetUserDatabaseState(1) shows.
  EXPECT_EQ(IME_SetUserDatabaseState(7, 1), -24);
  EXPECT_EQ(IME_GetSpelling(), "ka");
  EXPECT_EQ(fake.calls,
            (Calls{"AddSymbol(12363)", "RemoveSymbol()", "RemoveAllSymbols()",
                   "ClearPredictionContext()", "SetUserDatabaseState(1)", "GetSpelling()"}));
}

TEST_F(IMECallKrjTest, VersionInfoOverwritesBothOutputsAndAlwaysSucceeds) {
  fake.version = "0.62.0.0";
  // The fake delivers the version despite this failure, and the call still has to answer 0.
  fake.results["GetVersionInfo"] = -14;
  std::string version = "x";
  std::string dbVersion = "y";
  EXPECT_EQ(IME_GetVersionInfo(&version, &dbVersion), 0);
  EXPECT_EQ(version, "0.62.0.0");
  EXPECT_EQ(dbVersion, "");
}

TEST_F(IMECallKrjTest, PhoneBookHandsOnlyNamedContactsToTheAdapter) {
  organiser_.write("active_profile", "1");
  organiser_.write("profile1/contacts.vcf",
                   "BEGIN:VCARD\nVERSION:3.0\nN:Kim;Min;;;\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nEND:VCARD\n"       // both names empty
                   "BEGIN:VCARD\nVERSION:3.0\nFN:No Name\nEND:VCARD\n"   // no N at all
                   "BEGIN:VCARD\nVERSION:3.0\nN:Lee;;;;\nEND:VCARD\n");  // last name only
  fake.language = 2;
  test::LogCapture log;
  addDBfromPhoneBook();
  EXPECT_EQ(fake.calls, Calls{"SetContactList(2,2)"});
  ASSERT_EQ(fake.contactList.size(), 2u);
  EXPECT_EQ(fake.contactList[0].contactId, 20000);
  EXPECT_EQ(fake.contactList[0].firstName, "Min");
  EXPECT_EQ(fake.contactList[0].lastName, "Kim");
  // Ids count the skipped cards as well: Lee is the fourth of four and gets 20003, although only
  // two contacts are handed on.
  EXPECT_EQ(fake.contactList[1].contactId, 20003);
  EXPECT_EQ(fake.contactList[1].firstName, "");
  EXPECT_EQ(fake.contactList[1].lastName, "Lee");
  // Logged twice, with the 4 cards read and with the 2 that have a name.
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL]phoneEntryCnt=4"), 1u);
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL]phoneEntryCnt=2"), 1u);
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL] IMELib_SendPbData iRst 0"), 1u);
}

TEST_F(IMECallKrjTest, WithoutAnActiveProfileTheContactListIsEmptied) {
  // An old entry is put in so that the emptying can be seen; with no active_profile file written,
  // an empty list is still sent.
  fake.contactList = {{10000, "Old", "Entry"}};
  addDBfromPhoneBook();
  EXPECT_EQ(fake.calls, Calls{"SetContactList(0,250)"});
  EXPECT_TRUE(fake.contactList.empty());
}

}  // namespace
