/*
 * Checks what the IMELib functions return, log and ask of the adapter beneath them, which a
 * recording fake replaces. A test presets the fake's state or a status under a call's name, runs a
 * library function, and compares its answer with the list of recorded calls, so the order of the
 * calls counts too. The library keeps state of its own between calls, and so between tests: an
 * input-changed flag and whether the last save failed. That flag decides whether a build without a
 * spelling goes on to the engine, so many tests are sequences in which each step depends on the
 * flag left by the one before.
 */
#include "ime_kj/IMELib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeAdapter.h"
#include "support/LogCapture.h"
#include "support/ServiceLogLine.h"

namespace {

using Calls = std::vector<std::string>;

// Shares one fake with the library through fakeAdapter(). Neither the fake nor the library's flag
// starts afresh with a new fixture object, so SetUp brings both to a known state.
class IMELibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the removal: a failure preset by an earlier test would make the removal fail,
    // and a failed removal keeps the flag.
    fakeAdapter() = FakeAdapter{};
    IMELib_RemoveAllSymbols();  // a successful removal leaves the input-changed flag clear
    // Drops the removal's own entry, since tests compare the call list as a whole.
    fakeAdapter().calls.clear();
  }

  // Builds and tells whether the engine was asked for candidates.
  bool buildAsksEngine() {
    // The build uses up the input-changed flag, so two calls in a row can give different answers.
    // The helper also wipes the recorded calls and suits normal search mode, because contact
    // search does not go through GetCandidates.
    int count = 0;
    std::vector<std::string> list;
    fakeAdapter().calls.clear();
    IMELib_BuildCandidates(&count, &list);
    return fakeAdapter().called("GetCandidates");
  }

  // A reference, so assigning a new FakeAdapter to it inside a test resets the object the library
  // uses.
  FakeAdapter& fake = fakeAdapter();
};

// The six steps are compared as a whole list, which fixes their order and rules out extra calls.
// Languages 2 and 3 share input mode 10, while 0 and 1 start in modes 0 and 9.
TEST_F(IMELibTest, InitSetsUpEachLanguageAndEndsInNormalSearchMode) {
  const struct {
    int language;
    Calls calls;
  } cases[] = {
      {0,
       {"SetLanguage(0)", "EnableDictionary(zh-TW-x-dict-general)", "SetSuggestionConfig(0)",
        "SetInputMode(0)", "LoadKeymap(zh-TW,7)", "SetSearchMode(1)"}},
      {1,
       {"SetLanguage(1)", "EnableDictionary(ja-JP-x-dict-general)", "SetSuggestionConfig(1)",
        "SetInputMode(9)", "LoadKeymap(ja-JP,4)", "SetSearchMode(1)"}},
      {2,
       {"SetLanguage(2)", "EnableDictionary(ko-KR-x-dict-general)", "SetSuggestionConfig(2)",
        "SetInputMode(10)", "LoadKeymap(ko-KR,3)", "SetSearchMode(1)"}},
      {3,
       {"SetLanguage(3)", "EnableDictionary(en-US-x-dict-general)", "SetSuggestionConfig(3)",
        "SetInputMode(10)", "LoadKeymap(en-US,3)", "SetSearchMode(1)"}},
  };
  for (const auto& c : cases) {
    fake = FakeAdapter{};
    // Starting from 2 shows that the final 1 was set by the initialisation and was not there
    // already.
    fake.searchMode = 2;
    EXPECT_EQ(IMELib_Init(c.language), 0) << c.language;
    EXPECT_EQ(fake.calls, c.calls) << c.language;
    EXPECT_EQ(fake.searchMode, 1) << c.language;
  }
}

// callsMade includes the failing call itself: EnableDictionary is the second step, so its failure
// leaves two entries. Languages 7 and -1 still reach SetLanguage, whose status refuses them; the
// initialisation makes no range check before that call.
TEST_F(IMELibTest, InitStopsAtTheFirstFailure) {
  const struct {
    int language;
    const char* failing;
    int result;
    size_t callsMade;
  } cases[] = {
      {7, "SetLanguage", -8, 1},          // outside 0-3
      {-1, "SetLanguage", -8, 1},         //
      {1, "EnableDictionary", -14, 2},    // engine missing
      {1, "SetSuggestionConfig", -1, 3},  //
      {1, "SetInputMode", -24, 4},        //
      {0, "LoadKeymap", -5, 5},           // layout container missing
      {3, "SetInputMode", -24, 4},        // the alphabetic method of Korean and English
      {3, "LoadKeymap", -5, 5},           //
      {2, "SetSearchMode", -14, 6},       // the last step's result is the answer
  };
  for (const auto& c : cases) {
    fake = FakeAdapter{};
    fake.results[c.failing] = c.result;
    EXPECT_EQ(IMELib_Init(c.language), c.result) << c.failing;
    // An assertion that ends the test, because back() on an empty list is undefined.
    ASSERT_EQ(fake.calls.size(), c.callsMade) << c.failing;
    // Searching backwards from position 0 can match at the start only, so a result of 0 means that
    // the last entry begins with the failing call's name.
    EXPECT_EQ(fake.calls.back().rfind(c.failing, 0), 0u) << c.failing;
  }
}

// Two refusals are kept apart: -17 for a number that is no input mode at all, such as 5, and -18
// for a mode that exists but does not belong to the language. Mode 9 passes for language 1 and
// gets -18 for language 2. Both are decided before the engine is asked. Language 3 refuses mode 10
// here although its initialisation sets that mode, so the initialisation does not go through this
// check.
TEST_F(IMELibTest, InputModesAreCheckedAgainstTheLanguage) {
  const struct {
    int language;
    int inputMode;
    int result;
    bool asksEngine;
  } cases[] = {
      {0, 0, 0, true},    {1, 8, 0, true},     {1, 9, 0, true},     {2, 10, 0, true},
      {2, 9, -18, false}, {1, 10, -18, false}, {0, 9, -18, false},  {1, 0, -18, false},
      {3, 0, -18, false}, {3, 8, -18, false},  {3, 9, -18, false},  {3, 10, -18, false},
      {1, 5, -17, false}, {0, -1, -17, false}, {2, 11, -17, false},
  };
  for (const auto& c : cases) {
    fake = FakeAdapter{};
    fake.language = c.language;
    EXPECT_EQ(IMELib_SetInputMode(c.inputMode), c.result)
        << "language " << c.language << " mode " << c.inputMode;
    EXPECT_EQ(fake.called("SetInputMode"), c.asksEngine)
        << "language " << c.language << " mode " << c.inputMode;
  }
}

TEST_F(IMELibTest, SetInputModePassesFailuresAndHidesOtherResults) {
  fake.language = 2;
  // Negative statuses come back unchanged, while the positive 3 becomes 0. The first pair is
  // spelled out because the braces after it take their type from it.
  for (const auto& [engine, expected] : {std::pair{-24, -24}, {-14, -14}, {3, 0}}) {
    fake.results["SetInputMode"] = engine;
    EXPECT_EQ(IMELib_SetInputMode(10), expected) << engine;
  }
}

// The status outranks the value: the fake still holds mode 9 when the second read answers 0. Zero
// is also the regular mode of language 0.
TEST_F(IMELibTest, InputModeReadsZeroWhenTheEngineFails) {
  fake.inputMode = 9;
  EXPECT_EQ(IMELib_GetInputMode(), 9);
  fake.results["GetInputMode"] = -14;
  EXPECT_EQ(IMELib_GetInputMode(), 0);
}

TEST_F(IMELibTest, OnlySearchModesOneAndTwoReachTheEngine) {
  // The expected result serves twice: 0 also means that the call reached the engine, and -16 that
  // it was stopped before.
  for (const auto& [mode, expected] : {std::pair{1, 0}, {2, 0}, {0, -16}, {3, -16}, {-1, -16}}) {
    fake.calls.clear();
    EXPECT_EQ(IMELib_SetSearchMode(mode), expected) << mode;
    EXPECT_EQ(fake.called("SetSearchMode"), expected == 0) << mode;
  }
  // A mode that passes the check still answers with the engine's own failure.
  fake.results["SetSearchMode"] = -14;
  EXPECT_EQ(IMELib_SetSearchMode(2), -14);
}

// The fake serves both sources from the same spelling field, so the recorded call is what tells
// them apart. Reading the language leaves no entry, hence the single expected call.
TEST_F(IMELibTest, SpellingComesFromTheKeysOrTheInlineTextByLanguage) {
  const struct {
    int language;
    const char* source;
  } cases[] = {{0, "GetSpelling"}, {1, "GetSpelling"}, {2, "GetInlineText"}, {3, "GetInlineText"}};
  for (const auto& c : cases) {
    fake = FakeAdapter{};
    fake.language = c.language;
    fake.spelling = "abc";
    EXPECT_EQ(IMELib_GetSpelling(), "abc") << c.language;
    EXPECT_EQ(fake.calls, Calls{std::string(c.source) + "()"}) << c.language;
    // The spelling is still "abc" here, so the empty answer can come from the status alone.
    fake.results[c.source] = -99;
    EXPECT_EQ(IMELib_GetSpelling(), "") << "a failed read gives no spelling";
  }
}

// One long sequence over the input-changed flag. A build goes to the engine when the spelling is
// not empty or the flag is set, and it clears the flag afterwards. Steps depend on the ones before
// them, so moving or removing one changes what the later ones prove.
TEST_F(IMELibTest, ABuildAsksTheEngineOnlyWhenThereIsSomethingToBuildFrom) {
  fake.language = 1;
  fake.spelling = "ka";
  EXPECT_TRUE(buildAsksEngine());
  EXPECT_TRUE(buildAsksEngine()) << "a spelling is there: each build asks again";

  // With the spelling emptied, the flag alone decides from here on.
  fake.spelling.clear();
  EXPECT_EQ(IMELib_RemoveAllSymbols(), 0);
  EXPECT_FALSE(buildAsksEngine()) << "nothing typed since the removal";

  IMELib_AddSymbol('k');
  EXPECT_TRUE(buildAsksEngine()) << "a symbol was added";
  EXPECT_FALSE(buildAsksEngine()) << "the build cleared the flag";

  // This status stays preset for the next two keys: with the same -19 the full stop leaves the
  // flag clear and the space sets it.
  fake.results["AddSymbol"] = -19;
  IMELib_AddSymbol('.');
  EXPECT_FALSE(buildAsksEngine()) << "the key ended the word";
  IMELib_AddSymbol(' ');
  EXPECT_TRUE(buildAsksEngine()) << "a space ended the word: the words after it are built";
  fake.results["AddSymbol"] = -14;
  IMELib_AddSymbol('k');
  EXPECT_TRUE(buildAsksEngine()) << "only -19 clears the flag again";

  IMELib_SetPredictionContext("abc", 3);
  EXPECT_TRUE(buildAsksEngine()) << "a new prediction context";

  // AddSymbol still answers -14 from above, which sets the flag, so the failed removal has a set
  // flag to keep.
  IMELib_AddSymbol('k');
  fake.results["RemoveAllSymbols"] = -14;
  IMELib_RemoveAllSymbols();
  EXPECT_TRUE(buildAsksEngine()) << "a failed removal keeps the flag";
}

TEST_F(IMELibTest, AnEmptyBuildWithoutInputMakesNoEngineCall) {
  // Stale values in both outputs show that the build overwrites them even when it ends early.
  int count = 5;
  std::vector<std::string> list{"old"};
  EXPECT_EQ(IMELib_BuildCandidates(&count, &list), 0);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(list.empty());
  // The mode is read first, then the spelling; with no spelling and a clear flag the build ends
  // there.
  EXPECT_EQ(fake.calls, (Calls{"GetSearchMode()", "GetInlineText()"}));
}

TEST_F(IMELibTest, NormalSearchBuildsTheEnginesCandidates) {
  fake.language = 3;
  fake.spelling = "he";
  fake.candidates = {"he", "hello", "help"};
  int count = 0;
  std::vector<std::string> list;
  EXPECT_EQ(IMELib_BuildCandidates(&count, &list), 0);
  EXPECT_EQ(list, fake.candidates);
  EXPECT_EQ(count, 3);

  // Count and list still hold three candidates from the first build, so this also shows that a
  // failed request empties them.
  fake.results["GetCandidates"] = -14;
  EXPECT_EQ(IMELib_BuildCandidates(&count, &list), 0) << "the failure shows only as no candidates";
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(count, 0);
}

// The search mode is read before the outputs are touched. This failure is returned to the caller,
// unlike a failed candidate request, which answers 0 with an empty list.
TEST_F(IMELibTest, AFailedSearchModeReadLeavesCountAndListAsTheyWere) {
  fake.results["GetSearchMode"] = -14;
  int count = 7;
  std::vector<std::string> list{"kept"};
  EXPECT_EQ(IMELib_BuildCandidates(&count, &list), -14);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(list, std::vector<std::string>{"kept"});
}

// For languages 0 and 1 the engine's candidates are fetched first and handed to the contact search
// as further search terms; for 2 and 3 it receives an empty list. What the caller gets is the
// contact matches, so "wang" itself does not appear in the result.
TEST_F(IMELibTest, ContactSearchUsesTheEnginesSearchCandidatesForChineseAndJapanese) {
  const struct {
    int language;
    bool engineCandidates;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const auto& c : cases) {
    fake = FakeAdapter{};
    fake.searchMode = 2;
    fake.language = c.language;
    fake.spelling = "w";
    fake.searchCandidates = {"wang"};
    fake.contactMatches = {"Wang Wei", "Wu"};
    int count = 0;
    std::vector<std::string> list;
    EXPECT_EQ(IMELib_BuildCandidates(&count, &list), 0);
    EXPECT_EQ(list, fake.contactMatches);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(fake.called("GetCandidates()"));
    EXPECT_EQ(fake.called("GetSearchCandidates"), c.engineCandidates) << c.language;
    EXPECT_EQ(fake.searchedWith,
              c.engineCandidates ? std::vector<std::string>{"wang"} : std::vector<std::string>{})
        << c.language;
    // The last number is how many candidates were handed over. The search has to be the last call
    // because it takes the fetched candidates as input.
    EXPECT_EQ(fake.calls.back(), "SearchContacts(w," + std::to_string(c.language) + "," +
                                     (c.engineCandidates ? "1" : "0") + ")");
  }
}

TEST_F(IMELibTest, AnUnknownSearchModeIsRefusedWhenTheEngineWouldBeAsked) {
  test::LogCapture log;
  fake.searchMode = 3;
  // A spelling brings the build to the point where it picks a search by mode; without input it
  // would end before that.
  fake.spelling = "a";
  int count = 0;
  std::vector<std::string> list;
  EXPECT_EQ(IMELib_BuildCandidates(&count, &list), -16);
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL][IME-LIB] unsupported search mode 3"), 1u);
}

TEST_F(IMELibTest, SelectionFollowsTheSearchMode) {
  fake.language = 0;
  fake.spelling = "zh";
  EXPECT_EQ(IMELib_SelectCandidate(2), 0);
  EXPECT_EQ(fake.calls, (Calls{"GetSearchMode()", "SelectCandidate(2)"}));

  fake.calls.clear();
  fake.searchMode = 2;
  fake.results["SelectContactCandidate"] = -19;
  EXPECT_EQ(IMELib_SelectCandidate(4), -19);
  // The spelling is read before the symbols are removed, since the contact selection needs it and
  // the removal discards the input.
  EXPECT_EQ(fake.calls, (Calls{"GetSearchMode()", "GetSpelling()", "RemoveAllSymbols()",
                               "SelectContactCandidate(4,zh)"}));

  fake.calls.clear();
  // The contact selection is still preset to -19, so an answer of -14 shows that the failed
  // removal ended the sequence.
  fake.results["RemoveAllSymbols"] = -14;
  EXPECT_EQ(IMELib_SelectCandidate(0), -14);
  EXPECT_FALSE(fake.called("SelectContactCandidate")) << "nothing selected after a failed clear";

  fake.results["GetSearchMode"] = -14;
  EXPECT_EQ(IMELib_SelectCandidate(0), -14);
}

// A successful selection sets the flag, so the next build runs although the spelling is empty. A
// selection refused with -19 leaves the flag as it was.
TEST_F(IMELibTest, AWordSelectedInNormalSearchIsFollowedByItsNextWords) {
  fake.language = 3;
  EXPECT_EQ(IMELib_SelectCandidate(0), 0);
  EXPECT_TRUE(buildAsksEngine()) << "nothing typed, but the selected word is new context";
  EXPECT_FALSE(buildAsksEngine()) << "the build cleared the flag";

  fake.results["SelectCandidate"] = -19;
  IMELib_SelectCandidate(5);
  EXPECT_FALSE(buildAsksEngine()) << "nothing was selected";
}

// The added symbol sets the flag, and the removal inside the contact selection clears it. With no
// spelling either, the next build has no reason to search.
TEST_F(IMELibTest, AContactSelectionClearsTheInputChangedFlag) {
  fake.searchMode = 2;
  IMELib_AddSymbol('k');
  IMELib_SelectCandidate(0);
  fake.calls.clear();
  int count = 0;
  std::vector<std::string> list;
  IMELib_BuildCandidates(&count, &list);
  EXPECT_FALSE(fake.called("SearchContacts"));
}

TEST_F(IMELibTest, SymbolsBeyondOneUtf16UnitAreRefused) {
  // The values just outside the range 0 to 0xFFFF, and a character that UTF-16 writes as two
  // units.
  for (const int symbol : {-1, 0x10000, 0x1F600}) {
    fake.calls.clear();
    EXPECT_EQ(IMELib_AddSymbol(symbol), -1) << symbol;
    EXPECT_TRUE(fake.calls.empty()) << symbol;
    EXPECT_FALSE(buildAsksEngine()) << "a refused symbol changes nothing";
  }
  // Both ends of the range are accepted, zero included. The record is decimal, so 0x3105 appears
  // as 12549.
  for (const int symbol : {0, int{'a'}, 0x3105, 0xFFFF}) {
    fake.calls.clear();
    EXPECT_EQ(IMELib_AddSymbol(symbol), 0);
    EXPECT_EQ(fake.calls, Calls{"AddSymbol(" + std::to_string(symbol) + ")"});
  }
}

TEST_F(IMELibTest, PredictionContextHandsOverACopyOfTheGivenBytes) {
  const char text[] = "hello world";
  // The text goes on after the five given bytes, so "hello" in the fake shows that the length sets
  // the end, not the terminating zero.
  EXPECT_EQ(IMELib_SetPredictionContext(text, 5), 0);
  EXPECT_EQ(fake.contextText, "hello");
  EXPECT_EQ(fake.calls, Calls{"SetPredictionContext(hello,5)"});
  EXPECT_EQ(std::string(text), "hello world") << "the caller's text is not touched";

  fake.calls.clear();
  // A null text is refused even with length 0, and a negative length even with a valid text.
  EXPECT_EQ(IMELib_SetPredictionContext(nullptr, 0), -1);
  EXPECT_EQ(IMELib_SetPredictionContext(text, -1), -1);
  EXPECT_TRUE(fake.calls.empty());
}

// A null directory is refused before the adapter is called and without a log line. The logged
// result is the 32-bit pattern of the status: -14 is 2^32 - 14, or fffffff2.
TEST_F(IMELibTest, CreateFrameworkNeedsBothDirectoriesAndLogsItsResultInHex) {
  test::LogCapture log;
  EXPECT_EQ(IMELib_CreateFramework(nullptr, "/b"), -1);
  EXPECT_EQ(IMELib_CreateFramework("/d", nullptr), -1);
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(log.lines().empty());

  fake.results["CreateFramework"] = -14;
  EXPECT_EQ(IMELib_CreateFramework("/d", "/b"), -14);
  EXPECT_EQ(fake.calls, Calls{"CreateFramework(/d,/b)"});
  ASSERT_EQ(log.lines().size(), 1u);
  const test::LogLine line = log.lines()[0];
  EXPECT_EQ(line.text, "[IME-ASIA][IME-CALL][IME-LIB] IMELib_CreateFramework result fffffff2");
  // A step: the IME call layer's line reports the creation's outcome.
  test::expectServiceLine(line, "ime_kj/IMELib", "IMELib_CreateFramework", QO_LOG_DEBUG);
}

// Logging follows the change between failing and working, not each save. Three failed rounds and
// one good one leave two lines, an error for the first failure and an info for the recovery.
TEST_F(IMELibTest, AFailingSaveIsLoggedOnceAndItsRecoveryOnce) {
  // Runs before the capture starts, so that a recovery line owed to an earlier test is not counted
  // here.
  IMELib_SaveState();  // whatever an earlier test left: saving works
  test::LogCapture log;
  fake.results = {{"SaveState", -7}};
  // Clears and saves as the HMI sends them while the data folder cannot be written.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(IMELib_Clear(), 0) << "the input is cleared all the same";
    EXPECT_EQ(IMELib_SaveState(), -7);
  }
  fake.results.clear();
  EXPECT_EQ(IMELib_Clear(), 0);
  EXPECT_EQ(IMELib_SaveState(), 0);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, QO_LOG_ERROR);
  EXPECT_EQ(lines[0].text,
            "[IME-ASIA][IME-CALL][IME-LIB] cannot save the learned data (ret -7); they are kept "
            "in memory until a save succeeds");
  EXPECT_EQ(lines[1].level, QO_LOG_INFO);
  EXPECT_EQ(lines[1].text, "[IME-ASIA][IME-CALL][IME-LIB] the learned data are saved again");
}

TEST_F(IMELibTest, PassThroughsReachTheAdapter) {
  fake.language = 2;
  // Nearly every function gets a status of its own, so a call wired to the wrong adapter function
  // would show in its answer.
  fake.results = {{"DestroyFramework", -9},
                  {"SetUserDatabaseState", -24},
                  {"ResetToFactorySettings", -14},
                  {"RemoveSymbol", -14},
                  {"Clear", -14},
                  {"ClearPredictionContext", -6}};
  // Reading the language is not recorded, so it is missing from the list below.
  EXPECT_EQ(IMELib_GetLanguage(), 2);
  EXPECT_EQ(IMELib_DestroyFramework(), -9);
  EXPECT_EQ(IMELib_SetUserDataBaseState(3), -24);
  EXPECT_EQ(IMELib_ResetToFactorySettings(), -14);
  EXPECT_EQ(IMELib_RemoveSymbol(), -14);
  EXPECT_EQ(IMELib_Clear(), -14);
  EXPECT_EQ(IMELib_ClearPredictionContext(), -6);
  EXPECT_EQ(fake.calls,
            (Calls{"DestroyFramework()", "SetUserDatabaseState(3)", "ResetToFactorySettings()",
                   "RemoveSymbol()", "Clear()", "ClearPredictionContext()"}));
}

TEST_F(IMELibTest, VersionInfoCarriesTheEngineVersionAndNoDatabaseVersion) {
  fake.version = "0.62.0.0";
  const ImeVersionInfo info = IMELib_GetVersionInfo();
  EXPECT_EQ(info.version, "0.62.0.0");
  EXPECT_EQ(info.dbVersion, "");
  // The version text survives a failing status, unlike the input mode and the buffer text, which
  // fall back to 0 and to an empty string.
  fake.results["GetVersionInfo"] = -14;
  EXPECT_EQ(IMELib_GetVersionInfo().version, "0.62.0.0") << "kept whatever the status";
}

// A successful load reports the version twice, on standard output and in the log. A null path is
// refused before the adapter is reached.
TEST_F(IMELibTest, NaviListLoadLogsTheVersionOnlyWhenALoadSucceeded) {
  EXPECT_EQ(IMELib_LoadNaviDBFile(nullptr), -1);
  EXPECT_TRUE(fake.calls.empty());

  test::LogCapture log;
  fake.naviVersion = "2024.1";
  testing::internal::CaptureStdout();
  EXPECT_EQ(IMELib_LoadNaviDBFile("/navi"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Version Info: 2024.1\n");
  EXPECT_EQ(fake.calls, Calls{"LoadNaviDBFile(/navi,256)"});
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL]Navi Version Info 2024.1"), 1u);

  log.clear();
  // 300 characters go in and 255 come out: the last of the 256 bytes holds the terminating zero.
  fake.naviVersion = std::string(300, 'v');  // cut to the 256-byte buffer
  testing::internal::CaptureStdout();
  EXPECT_EQ(IMELib_LoadNaviDBFile("/navi"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Version Info: " + std::string(255, 'v') + "\n");

  log.clear();
  // The long version text is still preset, so the silence follows from the failed status.
  fake.results["LoadNaviDBFile"] = -28;
  testing::internal::CaptureStdout();
  EXPECT_EQ(IMELib_LoadNaviDBFile("/navi"), -28);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(log.lines().empty());
}

// The result is logged on failure as well as returned, and comparing all texts rules out a second
// line.
TEST_F(IMELibTest, NaviStateIsSetAndLogged) {
  test::LogCapture log;
  fake.results["SetNaviState"] = -14;
  EXPECT_EQ(IMELib_SetNaviState(1), -14);
  EXPECT_EQ(fake.calls, Calls{"SetNaviState(1)"});
  EXPECT_EQ(log.texts(),
            std::vector<std::string>{"[IME-ASIA][IME-CALL]ZOMWrap_SetNaviState IME_Result -14"});
}

TEST_F(IMELibTest, PhoneBookDataBecomesTheContactListOfTheCurrentLanguage) {
  fake.language = 2;
  const std::vector<PhoneBookEntry> entries{{10000, "Min", "Kim"}, {10002, "", "Lee"}};
  EXPECT_EQ(IMELib_SendPbData(entries), 0);
  // One 2 is the number of entries, the other the current language.
  EXPECT_EQ(fake.calls, Calls{"SetContactList(2,2)"});
  ASSERT_EQ(fake.contactList.size(), 2u);
  EXPECT_EQ(fake.contactList[1].contactId, 10002);
  EXPECT_EQ(fake.contactList[1].lastName, "Lee");

  fake.calls.clear();
  // A null path gives an empty list without reaching the file reader.
  EXPECT_TRUE(IMELib_ReadPbDataFile(nullptr).empty());
  EXPECT_TRUE(fake.calls.empty());
  IMELib_ReadPbDataFile("/contacts.txt");
  EXPECT_EQ(fake.calls, Calls{"readContactTextFile(/contacts.txt)"});
}

// The fake's spelling also serves as the buffer text. It stays set when the read fails, so the
// empty answer comes from the status.
TEST_F(IMELibTest, BufferTextIsEmptyAndLoggedWhenTheEngineFails) {
  fake.spelling = "buffer";
  EXPECT_EQ(IMELib_GetBufferText(), "buffer");
  test::LogCapture log;
  fake.results["GetBufferText"] = -14;
  EXPECT_EQ(IMELib_GetBufferText(), "");
  EXPECT_EQ(log.count("[IME-ASIA][IME-CALL][IME-LIB]IMELib_GetBufferText failed"), 1u);
}

// The separator follows each text, the last one included, and an empty list prints nothing. One
// capture spans both calls, so the second adds nothing to the expected output.
TEST_F(IMELibTest, PrintListSeparatesTheTexts) {
  testing::internal::CaptureStdout();
  IMELib_PrintList({"a", "bc"});
  IMELib_PrintList({});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a ,, bc ,, ");
}

}  // namespace
