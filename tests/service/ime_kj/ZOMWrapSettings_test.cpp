// The engine adapter's life cycle, settings and status mapping over the fake engine.
#include <cstring>
#include <optional>
#include <string>

#include "AdapterTest.h"

namespace zomwrapsettingstest {
namespace {

using test::AdapterTest;

// These tests cover the adapter from creation to destruction: they call its settings functions and
// check the result code, the recorded commands and the structures the fake engine received. Engine
// statuses pass through one mapping to the service's results, so the codes in its table explain
// the results elsewhere. Two things carry over from call to call, the fake's state and the
// language the adapter caches. The fixture starts with an engine already created, which is why
// some tests reset the fake and table-driven ones run the set-up again for each case.
constexpr ZOMCommandStatus kNullArgument = 0xC1010005;

// The result depends on the low 16 bits, so 0xC1010005 and the warning 0x81070005 both give -1.
// The exception is 0xFFFFFFFF, which is matched whole: 0xC101FFFF has the same low bits but gives
// -99, the result for reasons without one of their own.
TEST(ZOMWrapMapStatus, EveryReasonHasItsServiceResult) {
  const struct {
    uint32_t status;
    int result;
  } cases[] = {
      {0, 0},
      {0xFFFFFFFF, -19},  // the key ended the word
      {0xC1010002, -9},   // unknown command, object not found
      {0x81010002, -9},   // warning: no engine to destroy
      {0xC1040004, -24},  // value out of range
      {0xC1010005, -1},   // null or bad argument
      {0xC1040005, -1},   //
      {0x81070005, -1},   // warning: not a valid layout
      {0xC1010007, -14},  // engine state missing
      {0xC113000A, -27},  // out of memory
      {0xC1010011, -21},  //
      {0xC1010012, -22},  //
      {0xC1010019, -6},   // bad data
      {0xC101001A, -7},   //
      {0xC101001B, -25},  //
      {0xC1010020, -26},  //
      {0xC1070024, -5},   // file missing
      {0x81010010, -99},  // warning: engine already created
      {0xC1120009, -99},  // stale candidate list
      {0xC1010001, -99},  //
      {0xC1010003, -99},  //
      {0x8002001C, -99},  // a system-layer warning
      {0x00000024, -5},   // only the low 16 bits count, whatever stands above them
      {0xFFFF0007, -14},  //
      {0xFFFFFFFE, -99},  //
      {0xC101FFFF, -99},  //
  };
  for (const auto& c : cases) {
    // Hexadecimal output lets a failing status be found in the table as it is written there.
    EXPECT_EQ(ZOMWrap_MapStatus(c.status), c.result) << std::hex << c.status;
  }
}

TEST_F(AdapterTest, CreationPassesFourOptionsAndSwitchesLearningOn) {
  // Removes the engine made by the set-up; without this the creation would only answer that one
  // exists.
  fake.reset();
  EXPECT_EQ(ZOMWrap_CreateFramework("/data/ime", "/backup/ime"), 0);
  // Stops the test if there are fewer options, since the lines below index all four.
  ASSERT_EQ(fake.options.size(), 4u);
  const uint64_t keys[] = {1, 2, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(fake.options[i].tag, 257u) << i;
    EXPECT_EQ(fake.options[i].key, keys[i]) << i;
  }
  EXPECT_EQ(fake.options[0].value, 1u);  // serialised mode
  EXPECT_EQ(fake.optionTexts[1], "/data/ime");
  EXPECT_EQ(fake.optionTexts[2], "/backup/ime");
  // Learning is switched on after the engine exists, as a command of its own and not as an option.
  EXPECT_EQ(fake.calls, (Lines{"Create 1 /data/ime /backup/ime notices", "SET_LEARNING value=1"}));
}

// Learning is sent only when creation returned success; a warning such as 0x8002001C stops it just
// as an error does. If learning is then refused, its status becomes the result of the whole
// creation although the engine was made.
TEST_F(AdapterTest, CreationResults) {
  const struct {
    const char* name;
    std::optional<ZOMCommandStatus> create;
    ZOMCommandStatus learning;  // 0: the fake's own answer
    int result;
    bool learningSent;
  } cases[] = {
      {"created", std::nullopt, 0, 0, true},
      {"learning refused", std::nullopt, 0xC1080005, -1, true},
      {"no data folder", kNullArgument, 0, -1, false},
      {"out of memory", 0xC101000A, 0, -27, false},
      {"system layer warning", 0x8002001C, 0, -99, false},
  };
  for (const auto& c : cases) {
    // Needed in each round, because an engine left from the last one would turn every further
    // creation into the "already created" warning.
    fake.reset();
    fake.createStatus = c.create;
    // A zero is not planted, so that the fake gives its own answer.
    if (c.learning != 0) fake.statuses[ZOM_CMD_SET_LEARNING] = c.learning;
    EXPECT_EQ(ZOMWrap_CreateFramework("/d", "/b"), c.result) << c.name;
    EXPECT_EQ(fake.called("SET_LEARNING"), c.learningSent) << c.name;
  }
}

// The warning 0x81010010 ends in 0x0010 and maps to -99. Callers thus get a nonzero result
// although a usable engine is there.
TEST_F(AdapterTest, ASecondCreationFindsTheEngineAndSendsNothingMore) {
  EXPECT_EQ(ZOMWrap_CreateFramework("/d", "/b"), -99);  // the warning: already created
  EXPECT_EQ(fake.calls, (Lines{"Create 1 /d /b notices"}));
}

TEST_F(AdapterTest, NullDirectoriesAreRefusedBeforeTheEngine) {
  EXPECT_EQ(ZOMWrap_CreateFramework(nullptr, "/b"), -1);
  EXPECT_EQ(ZOMWrap_CreateFramework("/d", nullptr), -1);
  // The adapter checks both paths itself, so not even the Create call is recorded.
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(AdapterTest, DestructionForgetsTheLanguage) {
  installDictionaries();
  ZOMWrap_SetLanguage(1);
  EXPECT_EQ(ZOMWrap_DestroyFramework(), 0);
  EXPECT_EQ(ZOMWrap_DestroyFramework(), -9);  // no engine to destroy
  // The second call is passed on as well; the -9 is the engine's answer and not a check in the
  // adapter.
  EXPECT_EQ(fake.calls, (Lines{"Destroy", "Destroy"}));
  // Had the cached 1 survived, it would be returned here; 250 stands for an unknown language.
  EXPECT_EQ(ZOMWrap_GetLanguage(), 250) << "no engine to ask";
}

TEST_F(AdapterTest, TheLanguageIsAskedOnceAfterCreationAndCached) {
  installDictionaries();
  // Placed in front of the installed ones, because the first dictionary of the list decides the
  // language.
  fake.dictionaries.insert(fake.dictionaries.begin(), {"ko-KR-x-dict-general", 9});
  EXPECT_EQ(ZOMWrap_GetLanguage(), 2);
  EXPECT_EQ(ZOMWrap_GetLanguage(), 2);
  // Two questions but one command: the second answer came from the cache.
  EXPECT_EQ(fake.calls, (Lines{"GET_DICTIONARY_LIST"}));
  ZOMWrap_CreateFramework("/d", "/b");  // the warning; the language is forgotten all the same
  // Removes the Create line, so that the record shows only the new question.
  fake.calls.clear();
  fake.dictionaries.erase(fake.dictionaries.begin());
  EXPECT_EQ(ZOMWrap_GetLanguage(), 0);
  EXPECT_EQ(fake.calls, (Lines{"GET_DICTIONARY_LIST"}));
}

// The first dictionary's tag must equal one of the four known tags exactly. An empty first tag is
// not skipped in favour of the Japanese one behind it, and a shorter or longer tag does not count.
// The unknown result is not cached, so each call asks the engine again.
TEST_F(AdapterTest, ALanguageTheEngineCannotTellStaysUnknown) {
  const std::string longTag(300, 'z');
  const struct {
    const char* name;
    std::vector<test::FakeDictionary> dictionaries;
    ZOMCommandStatus listStatus;
  } cases[] = {
      {"no dictionary", {}, 0},
      {"list refused", {{"ja-JP-x-dict-general"}}, 0xC104000A},
      {"first without a language", {{""}, {"ja-JP-x-dict-general"}}, 0},
      {"other tag", {{"ja-JP"}}, 0},
      {"tag longer than 255 bytes", {{longTag}}, 0},
      {"tag with a longer name", {{"ja-JP-x-dict-general-2"}}, 0},
  };
  for (const auto& c : cases) {
    // Starts each case with a fresh fake and no cached language; a status planted before must not
    // reach the next case.
    SetUp();
    fake.dictionaries = c.dictionaries;
    if (c.listStatus != 0) fake.statuses[ZOM_CMD_GET_DICTIONARY_LIST] = c.listStatus;
    EXPECT_EQ(ZOMWrap_GetLanguage(), 250) << c.name;
    EXPECT_EQ(ZOMWrap_GetLanguage(), 250) << c.name;
    EXPECT_EQ(fake.callCount("GET_DICTIONARY_LIST"), 2u) << c.name << ": asked again";
  }
}

TEST_F(AdapterTest, SetLanguageRefusesAnInvalidValueAndKeepsTheCachedOne) {
  installDictionaries();
  EXPECT_EQ(ZOMWrap_SetLanguage(3), 0);
  EXPECT_EQ(ZOMWrap_GetLanguage(), 3);
  // Valid values run from 0 to 3. Even 250, which the getter returns for an unknown language,
  // cannot be set.
  for (const int32_t language : {7, -1, 4, 250}) {
    EXPECT_EQ(ZOMWrap_SetLanguage(language), -8) << language;
    EXPECT_EQ(ZOMWrap_GetLanguage(), 3) << language;
  }
  // The cached value answered each time, so the engine was not asked once.
  EXPECT_TRUE(fake.calls.empty());
}

// The array index is the language number, and the dictionary tag is the code with a fixed ending:
// 1 gives "ja-JP" and "ja-JP-x-dict-general". A number outside the four gives an empty string and
// not null.
TEST(ZOMWrapNames, TagsAndCodesOfTheFourLanguages) {
  const char* codes[] = {"zh-TW", "ja-JP", "ko-KR", "en-US"};
  for (int language = 0; language < 4; ++language) {
    EXPECT_STREQ(ZOMWrap_GetLanguageCode(language), codes[language]);
    EXPECT_EQ(std::string(ZOMWrap_GetDictionaryTag(language)),
              std::string(codes[language]) + "-x-dict-general");
  }
  EXPECT_STREQ(ZOMWrap_GetLanguageCode(4), "");
  EXPECT_STREQ(ZOMWrap_GetDictionaryTag(-1), "");
}

// Every entry of the list is sent back, not just the matching ones. Both entries with the exact
// tag are enabled with mask 3 and priority 0; the rest are disabled with mask 11 and their index
// as priority, hence 0, 2 and 4. The longer tag that begins the same way counts as different.
TEST_F(AdapterTest, EnablingADictionaryChangesOnlyTheEntriesWithThatTag) {
  fake.dictionaries = {{"zh-TW-x-dict-general", 1},
                       {"ja-JP-x-dict-general", 2},
                       {"", 3},
                       {"ja-JP-x-dict-general", 4},
                       {"ja-JP-x-dict-general-extra", 5}};
  EXPECT_EQ(ZOMWrap_EnableDictionary("ja-JP-x-dict-general"), 0);
  ASSERT_EQ(fake.dictionaryStates.size(), 5u);
  const struct {
    uint32_t mask, enabled, priority;
  } expected[] = {{11, 0, 0}, {3, 1, 0}, {11, 0, 2}, {3, 1, 0}, {11, 0, 4}};
  for (size_t i = 0; i < 5; ++i) {
    const ZOMDictionaryState& state = fake.dictionaryStates[i];
    EXPECT_EQ(state.fieldMask, expected[i].mask) << i;
    // The ids were given as 1 to 5 in list order, so this also checks that the order is kept.
    EXPECT_EQ(state.recordId, i + 1) << i;
    EXPECT_EQ(state.enabled, expected[i].enabled) << i;
    EXPECT_EQ(state.priority, expected[i].priority) << i;
  }
  EXPECT_EQ(fake.activeTag, "ja-JP-x-dict-general");
}

// The fake holds two dictionaries but lists one. The count sent must be that 1, so that no state
// goes out for an entry the adapter was not given.
TEST_F(AdapterTest, EnablingSendsTheCountTheListGave) {
  fake.dictionaries = {{"zh-TW-x-dict-general", 1}, {"", 161}};  // the last is left out
  EXPECT_EQ(ZOMWrap_EnableDictionary("zh-TW-x-dict-general"), 0);
  EXPECT_EQ(fake.calls, (Lines{"GET_DICTIONARY_LIST", "SET_DICTIONARY_STATES count=1 {3,1,1,0}"}));
}

// A refused list ends the work after one command. A refused change comes after two, and its status
// is the result.
TEST_F(AdapterTest, EnablingFailures) {
  installDictionaries();
  const struct {
    const char* name;
    uint32_t failing;
    ZOMCommandStatus status;
    int result;
    size_t calls;
  } cases[] = {
      {"list refused", ZOM_CMD_GET_DICTIONARY_LIST, 0xC104000A, -27, 1},
      {"states refused", ZOM_CMD_SET_DICTIONARY_STATES, 0xC1040004, -24, 2},
  };
  for (const auto& c : cases) {
    SetUp();
    fake.statuses[c.failing] = c.status;
    EXPECT_EQ(ZOMWrap_EnableDictionary("ko-KR-x-dict-general"), c.result) << c.name;
    EXPECT_EQ(fake.calls.size(), c.calls) << c.name;
  }
  // A null tag is answered by the adapter with the same -1 as a bad argument.
  EXPECT_EQ(ZOMWrap_EnableDictionary(nullptr), -1);
}

// Both conditions must hold, and the first entry that meets them wins. The first has the wrong id,
// the second no tag, the third another language; "ja-JP-x" with id 4 agrees in five characters and
// is taken before the exact "ja-JP" behind it.
TEST_F(AdapterTest, AKeymapIsTakenByItsFirstFiveCharactersAndItsLayoutId) {
  fake.layouts = {{"ja-JP", 3}, {"", 4}, {"zh-TW", 4}, {"ja-JP-x", 4}, {"ja-JP", 4}};
  EXPECT_EQ(ZOMWrap_LoadKeymap("ja-JP", 4), 0);
  EXPECT_EQ(fake.calls,
            (Lines{"GET_KEYMAP_LIST", "LOAD_KEYMAP ja-JP-x/4", "ACTIVATE_KEYMAPS ja-JP-x/4"}));
}

// Listing, loading and activating run in this order, and the first step that does not return 0
// ends them, the warning 0x81070005 included. A layout that is not in the list is no failure: the
// result is 0 and no keymap is loaded.
TEST_F(AdapterTest, KeymapResults) {
  const struct {
    const char* name;
    uint32_t layoutId;
    uint32_t failing;
    ZOMCommandStatus status;
    int result;
    Lines calls;
  } cases[] = {
      {"no such layout", 9, 0, 0, 0, {"GET_KEYMAP_LIST"}},
      {"list refused", 4, ZOM_CMD_GET_KEYMAP_LIST, 0xC107000A, -27, {"GET_KEYMAP_LIST"}},
      {"container missing",
       4,
       ZOM_CMD_LOAD_KEYMAP,
       0xC1070024,
       -5,
       {"GET_KEYMAP_LIST", "LOAD_KEYMAP ko-KR/4"}},
      {"not a layout",
       4,
       ZOM_CMD_LOAD_KEYMAP,
       0x81070005,
       -1,
       {"GET_KEYMAP_LIST", "LOAD_KEYMAP ko-KR/4"}},
      {"activation refused",
       4,
       ZOM_CMD_ACTIVATE_KEYMAPS,
       kNullArgument,
       -1,
       {"GET_KEYMAP_LIST", "LOAD_KEYMAP ko-KR/4", "ACTIVATE_KEYMAPS ko-KR/4"}},
  };
  for (const auto& c : cases) {
    SetUp();
    // The entry with id 3 comes first, so a match by language alone would pick the wrong one.
    fake.layouts = {{"ko-KR", 3}, {"ko-KR", 4}};
    if (c.failing != 0) fake.statuses[c.failing] = c.status;
    EXPECT_EQ(ZOMWrap_LoadKeymap("ko-KR", c.layoutId), c.result) << c.name;
    EXPECT_EQ(fake.calls, c.calls) << c.name;
  }
}

TEST_F(AdapterTest, SuggestionSettingsByLanguage) {
  installDictionaries();
  const struct {
    int32_t language;
    uint32_t mask;
    uint64_t maxSuggestions;
    uint32_t pageSize;
  } cases[] = {
      {0, 0x4CA1, 60, 60},
      {1, 0x4CA1, 60, 60},
      {2, 0xCA1, 30, 0},
      {3, 0xCA1, 30, 0},
  };
  for (const auto& c : cases) {
    // The engine's limit depends on the dictionary in use: with Korean active it refuses 60
    // suggestions. Each language must therefore be enabled before its own settings are sent.
    ZOMWrap_EnableDictionary(ZOMWrap_GetDictionaryTag(c.language));
    ASSERT_EQ(ZOMWrap_SetSuggestionConfig(c.language), 0) << c.language;
    ZOMSuggestionConfig expected{};
    expected.SuggConfig_fieldMask = c.mask;
    expected.SuggConfig_maxNumSuggestions = c.maxSuggestions;
    expected.SuggConfig_errorCorrectionOn = 1;
    expected.SuggConfig_useStoredCaps = 1;
    expected.SuggConfig_useSentenceCase = 1;
    expected.SuggConfig_honourUserCaps = 1;
    expected.SuggConfig_pageSize = c.pageSize;
    // The optional is dereferenced next, which needs a value in it.
    ASSERT_TRUE(fake.suggestionConfig.has_value());
    // Compares the whole structure with one that started as zeros, so a field set beyond those
    // named above also fails the test.
    EXPECT_EQ(std::memcmp(&*fake.suggestionConfig, &expected, sizeof expected), 0) << c.language;
  }
}

TEST_F(AdapterTest, SuggestionSettingsRefusedByTheEngine) {
  fake.dictionaries = {{"ko-KR-x-dict-general", 1}};
  ZOMWrap_EnableDictionary("ko-KR-x-dict-general");
  EXPECT_EQ(ZOMWrap_SetSuggestionConfig(0), -1);  // 60 suggestions where only 30 are allowed
}

// Modes 9 and 0 carry bit 0x4 in the mask along with 0x10, and that bit makes the engine take over
// the error correction field. As the field is sent as 0, these two modes switch correction off,
// while 8 and 10 leave it as it was.
TEST_F(AdapterTest, InputModesAndTheInputMethodsTheySet) {
  const struct {
    int32_t mode;
    uint32_t mask;
    uint32_t method;
  } cases[] = {
      {9, 0x14, 256},
      {8, 0x10, 1024},
      {10, 0x10, 1},
      {0, 0x14, 4},
  };
  for (const auto& c : cases) {
    // Switched on again in each round, so that a mode that turns it off can be told from one that
    // leaves it.
    fake.inputMode.InpMgrConfig_errorCorrectionOn = 1;
    EXPECT_EQ(ZOMWrap_SetInputMode(c.mode), 0) << c.mode;
    ASSERT_TRUE(fake.inputModeSet.has_value());
    ZOMInputManagerConfig expected{};
    expected.InpMgrConfig_fieldMask = c.mask;
    expected.InpMgrConfig_composeWindowMode = c.method;
    EXPECT_EQ(std::memcmp(&*fake.inputModeSet, &expected, sizeof expected), 0) << c.mode;
    EXPECT_EQ(fake.inputMode.InpMgrConfig_composeWindowMode, c.method) << c.mode;
    EXPECT_EQ(fake.inputMode.InpMgrConfig_errorCorrectionOn, (c.mask & 0x4) ? 0u : 1u) << c.mode;
  }
  fake.calls.clear();
  // A mode outside the table is accepted with 0 but sends no command, so the previous method stays
  // in force.
  EXPECT_EQ(ZOMWrap_SetInputMode(5), 0);
  EXPECT_TRUE(fake.calls.empty()) << "nothing applied";
}

// The way back is not the mirror of setting: mode 10 is sent as method 1 but recognised only as
// 2048, and 1 reads as mode 0. Methods without an entry, such as 512, also read as 0.
TEST_F(AdapterTest, TheInputMethodIsReportedAsAServiceInputMode) {
  const struct {
    uint32_t method;
    int32_t mode;
  } cases[] = {{256, 9}, {1024, 8}, {2048, 10}, {4, 0}, {1, 0}, {512, 0}, {0, 0}};
  for (const auto& c : cases) {
    fake.inputMode.InpMgrConfig_composeWindowMode = c.method;
    int32_t mode = -1;
    EXPECT_EQ(ZOMWrap_GetInputMode(&mode), 0) << c.method;
    EXPECT_EQ(mode, c.mode) << c.method;
  }
}

TEST_F(AdapterTest, KoreanInputModeRoundTrip) {
  EXPECT_EQ(ZOMWrap_SetInputMode(10), 0);
  int32_t mode = -1;
  ZOMWrap_GetInputMode(&mode);
  EXPECT_EQ(mode, 0) << "method 1 without a Korean dictionary";
  // Enabling Korean after the mode was set is enough; the mode is not sent a second time before it
  // reads as 10.
  fake.dictionaries = {{"ko-KR-x-dict-general", 1}};
  ZOMWrap_EnableDictionary("ko-KR-x-dict-general");
  ZOMWrap_GetInputMode(&mode);
  EXPECT_EQ(mode, 10) << "the engine reports 2048 for Korean";
}

TEST_F(AdapterTest, AFailedInputModeQueryStillWritesItsAnswer) {
  fake.statuses[ZOM_CMD_GET_INPUT_MODE] = kNullArgument;
  int32_t mode = 9;
  EXPECT_EQ(ZOMWrap_GetInputMode(&mode), -1);
  // The caller's 9 is overwritten with 0 on failure, so the result code must be checked before the
  // mode is used.
  EXPECT_EQ(mode, 0);
  fake.statuses[ZOM_CMD_SET_INPUT_MODE] = 0xC1060007;
  // The failing query is still planted, yet the result is -14 and not -1: it comes from the set
  // command's own status.
  EXPECT_EQ(ZOMWrap_SetInputMode(9), -14);
}

// Mode 1 turns learning on and mode 2 turns it off, in both cases before the mode itself is sent.
// Other values, negative ones included, leave learning alone and are passed on unchecked.
TEST_F(AdapterTest, SearchModesSwitchLearning) {
  const struct {
    int32_t mode;
    const char* learning;  // null: no learning command
  } cases[] = {
      {1, "SET_LEARNING value=1"}, {2, "SET_LEARNING value=0"}, {3, nullptr}, {-2, nullptr}};
  for (const auto& c : cases) {
    fake.calls.clear();
    EXPECT_EQ(ZOMWrap_SetSearchMode(c.mode), 0) << c.mode;
    Lines expected;
    if (c.learning != nullptr) expected.push_back(c.learning);
    expected.push_back("SET_SEARCH_MODE value=" + std::to_string(c.mode));
    EXPECT_EQ(fake.calls, expected) << c.mode;
    EXPECT_EQ(fake.searchMode, c.mode) << "widened with its sign";
  }
}

// A refused learning switch is ignored, so the first call still returns 0. In the second both
// commands fail, and the -14 is that of the search mode, not the -1 of learning.
TEST_F(AdapterTest, TheLearningSwitchDoesNotDecideTheSearchModeResult) {
  fake.statuses[ZOM_CMD_SET_LEARNING] = 0xC1080005;
  EXPECT_EQ(ZOMWrap_SetSearchMode(2), 0);
  fake.statuses[ZOM_CMD_SET_SEARCH_MODE] = 0xC1120007;
  EXPECT_EQ(ZOMWrap_SetSearchMode(1), -14);
}

TEST_F(AdapterTest, TheSearchModeIsReadAsItsLow32Bits) {
  int32_t mode = 5;
  // The high half is dropped on reading, so 0x100000002 gives 2.
  fake.searchMode = 0x100000002;
  EXPECT_EQ(ZOMWrap_GetSearchMode(&mode), 0);
  EXPECT_EQ(mode, 2);
  fake.statuses[ZOM_CMD_GET_SEARCH_MODE] = 0xC1120007;
  EXPECT_EQ(ZOMWrap_GetSearchMode(&mode), -14);
  EXPECT_EQ(mode, 0) << "the zeroed value is stored also on failure";
}

// The state is widened without its sign, so -1 arrives as 0xFFFFFFFF, unlike the search mode,
// which keeps its sign. The capacity of 10000 goes along with every state, also when it is 0.
TEST_F(AdapterTest, UserDatabaseStateAndFactoryReset) {
  const struct {
    int32_t state;
    uint64_t sent;
  } cases[] = {{1, 1}, {0, 0}, {-1, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZOMWrap_SetUserDatabaseState(c.state), 0);
    ASSERT_TRUE(fake.userDictionaryState.has_value());
    EXPECT_EQ(fake.userDictionaryState->capacity, 10000u);
    EXPECT_EQ(fake.userDictionaryState->state, c.sent) << c.state;
  }
  EXPECT_EQ(ZOMWrap_ResetToFactorySettings(), 0);
  EXPECT_EQ(fake.userDataReset, 1u);
}

TEST_F(AdapterTest, TheVersionIsFourNumbersJoinedByDots) {
  ImeVersionInfo info;
  EXPECT_EQ(ZOMWrap_GetVersionInfo(&info), 0);
  EXPECT_EQ(info.version, "0.62.0.0");
  // Changing the first and last numbers shows their order in the text and that five digits are not
  // cut.
  fake.version[0] = 65535;
  fake.version[3] = 7;
  EXPECT_EQ(ZOMWrap_GetVersionInfo(&info), 0);
  EXPECT_EQ(info.version, "65535.62.0.7");
  EXPECT_EQ(info.dbVersion, "");
}

// The version can be read before creation or after destruction, where the settings functions
// return -14.
TEST_F(AdapterTest, TheVersionWorksWithoutAnEngine) {
  ZOMWrap_DestroyFramework();
  ImeVersionInfo info;
  EXPECT_EQ(ZOMWrap_GetVersionInfo(&info), 0);
  EXPECT_EQ(info.version, "0.62.0.0");
}

TEST_F(AdapterTest, WithoutAnEngineEverySettingReportsItMissing) {
  installDictionaries();
  // Without a matching layout, loading a keymap would have nothing to do and return 0; with it,
  // the -14 can only come from the missing engine.
  fake.layouts = {{"ja-JP", 4}};
  ZOMWrap_DestroyFramework();
  int32_t value = 7;
  EXPECT_EQ(ZOMWrap_EnableDictionary("ja-JP-x-dict-general"), -14);
  EXPECT_EQ(ZOMWrap_LoadKeymap("ja-JP", 4), -14);
  EXPECT_EQ(ZOMWrap_SetSuggestionConfig(1), -14);
  EXPECT_EQ(ZOMWrap_SetInputMode(9), -14);
  EXPECT_EQ(ZOMWrap_GetInputMode(&value), -14);
  // The 7 is replaced although the call failed, as with any failed input mode query.
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ZOMWrap_SetSearchMode(1), -14);
  EXPECT_EQ(ZOMWrap_GetSearchMode(&value), -14);
  EXPECT_EQ(ZOMWrap_SetUserDatabaseState(1), -14);
  EXPECT_EQ(ZOMWrap_ResetToFactorySettings(), -14);
  EXPECT_EQ(ZOMWrap_GetLanguage(), 250);
}

// The engine exists here but has no language loaded. Callers cannot tell this from a missing
// engine, since both give -14.
TEST_F(AdapterTest, WithoutLanguageDataTheCommandsFindTheStateMissing) {
  fake.languageLoaded = false;
  EXPECT_EQ(ZOMWrap_SetSearchMode(2), -14);
  EXPECT_EQ(ZOMWrap_SetInputMode(0), -14);
}

}  // namespace
}  // namespace zomwrapsettingstest
