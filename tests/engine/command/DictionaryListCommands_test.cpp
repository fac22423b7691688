// The dictionary list commands and the data record commands over a scripted session whose engine
// lists a few dictionaries.
#include "engine/command/DictionaryListCommands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/api/ZOMEngine.h"
#include "engine/command/DataRecordCommands.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/LanguageFileWriter.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"

namespace {

// Runs the commands on a real framework in a temporary folder, with a scripted session in place of
// the engine. A test changes the script's dictionaries or results and then reads back the
// command's answer and the calls the script recorded.
class DictionaryListCommandsTest : public ::testing::Test {
 protected:
  DictionaryListCommandsTest()
      : services_(&script_), framework_((dir_.path().string() + "/").c_str(), false) {
    test::prepareEngineDataFolder(dir_.path());
    // Dictionaries 69 and 70 share one language tag, which the tests on duplicates need. 9 is
    // described here but not installed below, so it must not turn up in any list.
    const LanguageFileRecord records[] = {{2, u"en-US", "en-US-x-dict-general", "Latn"},
                                          {9, u"en-GB", "en-GB-x-dict-general", "Latn"},
                                          {66, u"ko-KR", "ko-KR-x-dict-general", "Kore"},
                                          {69, u"zh-TW", "zh-TW-x-dict-general", "Hant"},
                                          {70, u"zh-TW", "zh-TW-x-dict-general", "Hant"}};
    // The buffer is sized by the writer's own function for the same five records, so the size and
    // the records must be changed together.
    std::string image(languageFileSize(records, 5), '\0');
    writeLanguageFile(records, 5, reinterpret_cast<uint8_t*>(image.data()), image.size());
    std::ofstream(dir_.path() / "language.bin", std::ios::binary) << image;
    // The installed dictionaries: id, information value and name. Their order is the order of the
    // list, and it must be set before SetUp loads the configuration, which the record table is
    // checked against later.
    script_.dictionaries = {{2, 7, "engUS"}, {66, 3, "korKR"}, {69, 5, "chiTW"}};
  }
  ~DictionaryListCommandsTest() override {
    // The framework is shut down while the script and its services still exist, and the engine
    // state is reset after that so that nothing carries over to the next test.
    framework_.shutdown();
    resetEngineState();
  }
  void SetUp() override {
    ASSERT_EQ(framework_.initialize(), kCommandSuccess);
    ASSERT_EQ(framework_.loadConfiguration(), kCommandSuccess);
  }
  CommandStatus call(uint32_t opcode, uintptr_t first, uintptr_t second = 0) {
    // Opcodes 0xB5 to 0xB8 belong to the data record commands and the rest go to the dictionary
    // list, so a test can use one helper for both.
    if (opcode >= 0xB5 && opcode <= 0xB8)
      return dataRecordCommand(&framework_, opcode, first, second);
    return dictionaryListCommand(&framework_, opcode, first, second);
  }
  // Takes typed pointers and turns them into integers. A null first argument has to be cast to a
  // pointer type, as a bare nullptr gives no T to deduce; a plain 0 or a record id picks the
  // integer overload above.
  template <typename T, typename U = std::nullptr_t>
  CommandStatus call(uint32_t opcode, T* first, U second = nullptr) {
    return call(opcode, reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(second));
  }
  std::vector<uint32_t> listedIds(const ZOMDictionaryListHandle& handle) const {
    std::vector<uint32_t> ids;
    for (uint64_t i = 0; i < handle.count; ++i) ids.push_back(handle.entries[i].dictionaryId);
    return ids;
  }
  // Compares the kind as well as the key, since a key alone need not identify a dictionary record.
  // Returns 0 when there is no match, so a misspelt id shows up as an unknown record.
  uint32_t recordOf(uint8_t id) {
    DataRecordTable& table = framework_.dataRecordTable();
    for (uint64_t i = 0; i < table.count(); ++i) {
      if (table[i].kind == kDataRecordDictionary && table[i].key == id) return table[i].id;
    }
    return 0;
  }

  // The order of these members matters: the services take the script's address and the framework
  // takes the folder's path, so both are built first. Destruction runs the other way, and the
  // framework goes first.
  test::TempDir dir_;
  test::EngineScript script_;
  test::ScriptedSessionServices services_;
  EngineFramework framework_;
};

TEST_F(DictionaryListCommandsTest, ListsEveryDictionaryWithInfoAndState) {
  ZOMDictionaryListHandle handle{};
  ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), kCommandSuccess);
  ASSERT_EQ(listedIds(handle), (std::vector<uint32_t>{2, 66, 69}));
  const ZOMDictionaryInfo& korean = handle.entries[1];
  EXPECT_EQ(korean.kind, 15u);
  EXPECT_STREQ(korean.name, "korKR");
  EXPECT_EQ(std::u16string(korean.description), u"korKR");
  EXPECT_EQ(korean.information, 3u);
  EXPECT_EQ(korean.values[3], 2u);
  EXPECT_STREQ(korean.language.tag, "ko-KR-x-dict-general");
  EXPECT_STREQ(korean.language.script, "Kore");
  const ZOMDictionaryState& state = handle.states[2];
  EXPECT_EQ(state.fieldMask, 11u);
  EXPECT_EQ(state.recordId, recordOf(69));
  EXPECT_EQ(state.enabled, 1u);
  // The priority is the place in the list counted from 0, so the third dictionary has 2.
  EXPECT_EQ(state.priority, 2u);
  EXPECT_EQ(state.available, 1u);
  EXPECT_EQ(state.reserved, 1u);
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), kCommandSuccess);
  EXPECT_EQ(handle.entries, nullptr);
}

TEST_F(DictionaryListCommandsTest, ListEdgesAndFilters) {
  const std::vector<test::ScriptedDictionary> three = script_.dictionaries;
  struct Case {
    const char* name;
    std::vector<test::ScriptedDictionary> installed;
    bool filtered;
    ZOMDictionaryFilter filter;
    CommandStatus status;
    std::vector<uint32_t> ids;
  } cases[] = {
      {"nothing installed", {}, false, {}, kCommandSuccess, {}},
      {"association dictionary last is not counted",
       {{2, 7, "engUS"}, {161, 1, "assoc"}},
       false,
       {},
       kCommandSuccess,
       {2}},
      {"matching languages", three, true, {0, 0, "zh-*", nullptr}, kCommandSuccess, {69}},
      {"nothing matches", three, true, {0, 0, "ja", nullptr}, kStatusDictionaryUnknown, {}},
      {"best language keeps the first of two",
       {{70, 1, "chiTW2"}, {69, 5, "chiTW"}, {2, 7, "engUS"}},
       true,
       {1, 0, "zh-TW-x-dict-general-extra", "Hant"},
       kCommandSuccess,
       {70}},
      {"unknown mode", three, true, {5, 0, "en", nullptr}, kStatusDictionaryListMode, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the dictionaries on a framework that is already running, so the case depends on the
    // command asking the engine for its list at every call.
    script_.dictionaries = c.installed;
    ZOMDictionaryListHandle handle{};
    EXPECT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle, c.filtered ? &c.filter : nullptr),
              c.status);
    EXPECT_EQ(listedIds(handle), c.ids);
    // Runs after failed calls as well; the handle started zeroed, so it then holds no entries.
    ZOMEngine_FreeResult(&handle);
  }
  EXPECT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, static_cast<ZOMDictionaryListHandle*>(nullptr)),
            kStatusNullArgument);
}

TEST_F(DictionaryListCommandsTest, LanguageListHoldsEachLanguageOnce) {
  script_.dictionaries = {{69, 5, "chiTW"}, {2, 7, "engUS"}, {70, 1, "chiTW2"}};
  ZOMLanguageListHandle handle{};
  ASSERT_EQ(call(ZOM_CMD_GET_LANGUAGE_LIST, &handle), kCommandSuccess);
  // Three dictionaries give two languages, because 69 and 70 have the same tag. The languages keep
  // the order in which they first appear.
  ASSERT_EQ(handle.count, 2u);
  EXPECT_STREQ(handle.entries[0].tag, "zh-TW-x-dict-general");
  EXPECT_STREQ(handle.entries[1].tag, "en-US-x-dict-general");
  EXPECT_STREQ(handle.entries[1].script, "Latn");
  ZOMEngine_FreeResult(&handle);
}

// The service's activation: find the language's dictionary and make it the first, enabled.
TEST_F(DictionaryListCommandsTest, StatesMoveTheDictionaryAndTheListShowsIt) {
  ZOMDictionaryListHandle handle{};
  ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), kCommandSuccess);
  std::vector<ZOMDictionaryState> states(handle.states, handle.states + handle.count);
  for (uint64_t i = 0; i < handle.count; ++i) {
    if (std::string(handle.entries[i].language.tag) == "zh-TW-x-dict-general") {
      // Mask 3 applies both the enabled flag and the priority. The other states get mask 0, so the
      // old priorities 0 and 1 that they still carry are ignored.
      states[i].fieldMask = 3;
      states[i].enabled = 1;
      states[i].priority = 0;
    } else {
      states[i].fieldMask = 0;
    }
  }
  ASSERT_EQ(call(ZOM_CMD_SET_DICTIONARY_STATES, states.data(), states.size()), kCommandSuccess);
  EXPECT_TRUE(script_.called("core.applyDictionaryStates"));
  ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_LIST, &handle), kCommandSuccess);
  // Moving 69 to the front pushes 2 and 66 back by one place and keeps their order.
  EXPECT_EQ(listedIds(handle), (std::vector<uint32_t>{69, 2, 66}));
  EXPECT_EQ(handle.states[0].priority, 0u);
  ZOMEngine_FreeResult(&handle);

  // Both result fields start at 9, a value the query must overwrite. Dictionary 66 was at place 1
  // and is now at 2.
  ZOMDictionaryStateQuery query = {3, recordOf(66), 9, 9};
  ASSERT_EQ(call(ZOM_CMD_GET_DICTIONARY_STATE, &query), kCommandSuccess);
  EXPECT_EQ(query.priority, 2u);
  EXPECT_EQ(query.enabled, 1u);
  query.recordId = 4711;
  EXPECT_EQ(call(ZOM_CMD_GET_DICTIONARY_STATE, &query), kStatusDictionaryUnknown);
  EXPECT_EQ(call(ZOM_CMD_SET_DICTIONARY_STATES, static_cast<ZOMDictionaryState*>(nullptr)),
            kStatusNullArgument);
}

TEST_F(DictionaryListCommandsTest, WordIdsProfileAndPackageValue) {
  script_.wordId = 0x1234;
  struct Case {
    const char16_t* text;
    uint32_t mode;
    CommandStatus status;
    // Mode 3 is refused although the script has a word id ready, and a failed query leaves the
    // result at 0.
    uint32_t result;
  } cases[] = {{u"word", 1, kCommandSuccess, 0x1234},
               {u"word", 2, kCommandSuccess, 0x1234},
               {u"word", 3, kStatusDictionaryRefused, 0},
               {nullptr, 1, kStatusDictionaryNullText, 0}};
  for (const Case& c : cases) {
    ZOMWordIdQuery query = {c.text, 0, c.mode};
    EXPECT_EQ(call(ZOM_CMD_FIND_WORD_ID, &query), c.status) << c.mode;
    EXPECT_EQ(query.result, c.result);
  }

  // Earlier calls are forgotten first, so the check below proves that this command did the saving.
  script_.calls.clear();
  ASSERT_EQ(call(ZOM_CMD_SAVE_DICTIONARY_PROFILE, 0), kCommandSuccess);
  EXPECT_TRUE(script_.called("core.saveProfile"));
  // The save option is off again after a successful save. When the script makes the save fail with
  // 10, that result is turned into the returned status and the option stays set.
  EXPECT_EQ(script_.coreOptionFlags & kCoreOptionSaveProfile, 0u);
  script_.results["core.saveProfile"] = 10;
  EXPECT_EQ(call(ZOM_CMD_SAVE_DICTIONARY_PROFILE, 0), statusFromResult(0x04, 10));
  EXPECT_NE(script_.coreOptionFlags & kCoreOptionSaveProfile, 0u);

  const uint32_t unknown = 4711;
  uint16_t value = 0;
  EXPECT_EQ(call(ZOM_CMD_GET_DICTIONARY_PACKAGE_VALUE, &unknown, &value), kStatusDictionaryUnknown);
  const uint32_t korean = recordOf(66);
  EXPECT_EQ(call(ZOM_CMD_GET_DICTIONARY_PACKAGE_VALUE, &korean, &value), 0xC10E0002u);
}

TEST_F(DictionaryListCommandsTest, DataRecordsListedAllOrAvailable) {
  // The Korean record is disabled before the last dictionary, 69, is removed from the engine. The
  // records were made while 69 was installed, so it keeps its record although the engine no longer
  // lists it.
  const uint32_t korean = recordOf(66);
  ASSERT_EQ(call(ZOM_CMD_DISABLE_DATA_RECORD, korean), kCommandSuccess);
  // A record whose dictionary is gone from the engine's list is still listed, without detail.
  script_.dictionaries.pop_back();
  struct Case {
    uint32_t opcode;
    // In the dictionary ids the low part is the dictionary's own id: 0x20042 ends in 0x42, which
    // is 66. The list of available records drops exactly that one, while 0x20045 stays in both.
    std::vector<uint32_t> ids;
  } cases[] = {{ZOM_CMD_GET_DATA_RECORDS, {0x10000, 0x20002, 0x20042, 0x20045}},
               {ZOM_CMD_GET_AVAILABLE_DATA_RECORDS, {0x10000, 0x20002, 0x20045}}};
  for (const Case& c : cases) {
    ZOMDataRecordListHandle handle{};
    ASSERT_EQ(call(c.opcode, &handle), kCommandSuccess);
    std::vector<uint32_t> ids;
    for (uint64_t i = 0; i < handle.count; ++i) ids.push_back(handle.entries[i].id);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(handle.entries[0].kind, 1u);
    EXPECT_EQ(handle.entries[0].version, 0x02001A4Eu);
    // The engine's own record comes first and carries no dictionary detail, so a reader of the
    // list must check the pointer before using it.
    EXPECT_EQ(handle.entries[0].detail, nullptr);
    const ZOMDataRecordEntry& english = handle.entries[1];
    ASSERT_NE(english.detail, nullptr);
    EXPECT_EQ(english.detail->kind, 2u);
    EXPECT_STREQ(english.detail->info.name, "engUS");
    EXPECT_STREQ(english.detail->info.language.tag, "en-US-x-dict-general");
    EXPECT_EQ(english.detail->state.recordId, 0x20002u);
    EXPECT_EQ(handle.entries[handle.count - 1].detail, nullptr);  // Chinese: not installed now
    EXPECT_EQ(ZOMEngine_FreeResult(&handle), kCommandSuccess);
  }
  EXPECT_EQ(call(ZOM_CMD_GET_DATA_RECORDS, static_cast<ZOMDataRecordListHandle*>(nullptr)),
            kStatusRecordNullHandle);
}

TEST_F(DictionaryListCommandsTest, EnablingAndDisablingRecords) {
  const uint32_t korean = recordOf(66);
  struct Case {
    const char* name;
    uint32_t opcode;
    uint32_t id;
    CommandStatus status;
    uint32_t available;  // of the Korean record afterwards
    // The cases build on each other: each starts from the state the one before it left, so their
    // order matters. Components are told of a real change only; disabling a disabled record
    // succeeds without another notice.
    bool notified;       // the components heard of it (the state table was applied again)
  } cases[] = {
      {"enable an available record", ZOM_CMD_ENABLE_DATA_RECORD, korean, kCommandSuccess, 1, false},
      {"disable it", ZOM_CMD_DISABLE_DATA_RECORD, korean, kCommandSuccess, 0, true},
      {"disable it again", ZOM_CMD_DISABLE_DATA_RECORD, korean, kCommandSuccess, 0, false},
      {"enable it", ZOM_CMD_ENABLE_DATA_RECORD, korean, kCommandSuccess, 1, true},
      {"the engine record", ZOM_CMD_DISABLE_DATA_RECORD, 0x10000, kStatusRecordRefused, 1, false},
      {"an unknown record", ZOM_CMD_ENABLE_DATA_RECORD, 4711, kStatusRecordUnknown, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the notice from an earlier case would still be found, and the cases that expect
    // none would fail.
    script_.calls.clear();
    EXPECT_EQ(call(c.opcode, c.id), c.status);
    EXPECT_EQ(framework_.dataRecordTable().getAvailable(korean), c.available);
    EXPECT_EQ(script_.called("core.applyDictionaryStates"), c.notified);
    uint16_t bits = 0;
    script_.stateTable.get(66, &bits);
    // The record's state has to reach the engine's table too: bit 0x20 is set for dictionary 66
    // while its record is disabled and cleared once it is enabled again. Refused commands leave
    // both sides as they were.
    EXPECT_EQ(bits, c.available != 0 ? 0 : 0x20);
  }
}

}  // namespace
