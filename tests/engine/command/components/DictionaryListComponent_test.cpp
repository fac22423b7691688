// The dictionary list component over a scripted session: the active dictionary id list, the items
// that follow the engine's dictionaries, and the enable flags and order of the state entries.
#include "engine/command/components/DictionaryListComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/command/LanguageFileWriter.h"
#include "support/ScriptedSession.h"

namespace {

constexpr uint8_t kA = 2;   // en-US
constexpr uint8_t kB = 9;   // en-GB
constexpr uint8_t kC = 66;  // ko-KR
constexpr uint8_t kD = 69;  // zh-TW

// Needs a list that ends in 0 and keeps that 0 in the result, so a list holding nothing but the
// terminator compares as {0}.
std::vector<uint32_t> idsUpToTerminator(const uint32_t* ids) {
  std::vector<uint32_t> out;
  for (; *ids != 0; ++ids) out.push_back(*ids);
  out.push_back(0);
  return out;
}

class DictionaryListComponentTest : public ::testing::Test {
 protected:
  // The component takes the address of the language list here, before the image is loaded into it.
  // The list itself is already constructed, because it is declared earlier.
  DictionaryListComponentTest() : component_(&languages_) {
    const LanguageFileRecord records[] = {{kA, u"en-US", "en-US-x-dict-general", "Latn"},
                                          {kB, u"en-GB", "en-GB-x-dict-general", "Latn"},
                                          {kC, u"ko-KR", "ko-KR-x-dict-general", "Kore"},
                                          {kD, u"zh-TW", "zh-TW-x-dict-general", "Hant"}};
    std::vector<uint8_t> image(languageFileSize(records, 4));
    writeLanguageFile(records, 4, image.data(), image.size());
    languages_.loadImage(image.data(), image.size());
    session_ = test::makeScriptedSession(&script_, "/data/");
    component_.setRecordTable(&table_);
    component_.attachSession(session_.get());
  }

  // The engine lists the dictionaries in this order and each has a record.
  void install(const std::vector<uint8_t>& ids) {
    script_.dictionaries.clear();
    for (uint8_t id : ids) {
      script_.dictionaries.push_back({id, 100u + id, "dict" + std::to_string(id)});
      table_.findOrAdd(kDataRecordDictionary, id, 100u + id);
    }
    ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  }
  // Turns a dictionary id into the id of its record, which is what filters and states are given.
  // The record must exist, as the result of find() is used unchecked.
  uint32_t recordOf(uint8_t id) { return table_.find(kDataRecordDictionary, id, 100u + id)->id; }
  // Reads the script's own list, where a change of order sent by the component becomes visible.
  std::vector<uint8_t> engineOrder() const {
    std::vector<uint8_t> ids;
    for (const auto& d : script_.dictionaries) ids.push_back(d.id);
    return ids;
  }
  std::vector<uint32_t> active() const {
    return idsUpToTerminator(component_.activeDictionaryIds());
  }

  LanguageList languages_;
  DataRecordTable table_;
  test::EngineScript script_;
  std::unique_ptr<SessionOperations> session_;
  // Holds pointers to the language list, the record table and the session, so it comes after them
  // and is destroyed before them.
  DictionaryListComponent component_;
};

TEST_F(DictionaryListComponentTest, ActiveListFollowsTheFlagsAndTheFilter) {
  // A list of just {0} means no restriction. It is expected when all dictionaries are usable, and
  // also when a filter names all three. Otherwise the usable ids come first, in engine order or in
  // the order of the filter, followed by 255, 125 and the terminator.
  struct Case {
    const char* name;
    std::vector<uint8_t> disabled;   // records with enabled 0
    std::vector<uint8_t> withdrawn;  // records with available 0
    std::vector<uint8_t> recordFilter;
    std::vector<uint8_t> languageFilter;  // dictionaries whose language keys are the filter
    std::vector<uint32_t> expected;
  } cases[] = {
      {"all active, no filter", {}, {}, {}, {}, {0}},
      {"one disabled", {kB}, {}, {}, {}, {kA, kC, 255, 125, 0}},
      {"one withdrawn", {}, {kC}, {}, {}, {kA, kB, 255, 125, 0}},
      {"record filter in its own order", {}, {}, {kC, kA}, {}, {kC, kA, 255, 125, 0}},
      {"record filter skips an inactive record", {kA}, {}, {kC, kA}, {}, {kC, 255, 125, 0}},
      {"record filter naming all", {}, {}, {kA, kB, kC}, {}, {0}},
      {"language filter", {}, {}, {}, {kC}, {kC, 255, 125, 0}},
      {"language filter in its own order", {}, {}, {}, {kB, kA}, {kB, kA, 255, 125, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The component and table serve all cases. Emptying the table keeps flags cleared in one case
    // from reaching the next.
    table_.clear();
    install({kA, kB, kC});
    for (uint8_t id : c.disabled) table_.setEnabled(recordOf(id), 0);
    for (uint8_t id : c.withdrawn) table_.setAvailable(recordOf(id), 0);
    if (!c.recordFilter.empty()) {
      std::vector<uint32_t> ids;
      // The filter takes record ids, and an inactive record stays out even when named: with kA
      // disabled, {kC, kA} leaves just kC.
      for (uint8_t id : c.recordFilter) ids.push_back(recordOf(id));
      ASSERT_EQ(component_.setRecordFilter(ids.data(), ids.size()), kCommandSuccess);
      EXPECT_EQ(component_.filterMode(), 1u);
    } else if (!c.languageFilter.empty()) {
      std::vector<uint32_t> keys = {0};  // a zero key is passed over
      // For {kB, kA} the keys are 0, then those of en-GB and en-US, and the list starts with 9, 2.
      for (uint8_t id : c.languageFilter) keys.push_back(languages_.keyForLanguageId(id));
      ASSERT_EQ(component_.setLanguageFilter(keys.data(), keys.size()), kCommandSuccess);
      EXPECT_EQ(component_.filterMode(), 2u);
    } else {
      // An empty record filter removes whichever filter the previous case set, and the mode
      // returns to 0.
      ASSERT_EQ(component_.setRecordFilter(nullptr, 0), kCommandSuccess);
      EXPECT_EQ(component_.filterMode(), 0u);
    }
    EXPECT_EQ(active(), c.expected);
  }
}

TEST_F(DictionaryListComponentTest, RecordFilterNamesAnIdByteOnce) {
  install({kA, kB});
  // A second record with the same dictionary id but version 7. The list holds dictionary ids, so
  // naming both records would give 2 twice if duplicates were not dropped.
  const uint32_t second = table_.findOrAdd(kDataRecordDictionary, kA, 7)->id;
  const uint32_t ids[] = {recordOf(kA), second};
  ASSERT_EQ(component_.setRecordFilter(ids, 2), kCommandSuccess);
  EXPECT_EQ(active(), (std::vector<uint32_t>{kA, 255, 125, 0}));
}

TEST_F(DictionaryListComponentTest, SynchroniseDropsStaleItemsAndKeepsOnlyRecordedDictionaries) {
  install({kA, kB, kC, kD});
  EXPECT_EQ(component_.itemCount(), 4u);
  // Two successive items lose their records.
  table_.clearPresent();
  table_.findOrAdd(kDataRecordDictionary, kA, 100 + kA);
  table_.findOrAdd(kDataRecordDictionary, kD, 100 + kD);
  table_.sortAndTrim();
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  EXPECT_EQ(component_.itemCount(), 2u);
  // Only the two recorded dictionaries are items, so all of them may be used.
  EXPECT_EQ(active(), (std::vector<uint32_t>{0}));

  // A closed session keeps the items it has but adds none.
  script_.dictionariesOpen = false;
  // kB has a record again and is still in the script's list, so the closed session is the one
  // thing that keeps it from becoming an item.
  table_.findOrAdd(kDataRecordDictionary, kB, 100 + kB);
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  EXPECT_EQ(component_.itemCount(), 2u);
}

TEST_F(DictionaryListComponentTest, StatesMoveDictionariesByPriorityHighestFirst) {
  install({kA, kC, kB, kD});
  // The fourth field is the wanted place, counted from 0. From A, C, B, D, moving kA to place 2
  // gives C, B, A, D, and moving kB to place 0 gives B, C, A, D. kC and kD have no state and keep
  // their order.
  const ZOMDictionaryState states[] = {{kDictionaryStatePriority, recordOf(kA), 0, 2, 0, 0},
                                       {kDictionaryStatePriority, recordOf(kB), 0, 0, 0, 0}};
  ASSERT_EQ(component_.applyStates(states, 2), kCommandSuccess);
  EXPECT_EQ(engineOrder(), (std::vector<uint8_t>{kB, kC, kA, kD}));
  EXPECT_TRUE(script_.called("session.setInputMode 1"));
}

TEST_F(DictionaryListComponentTest, FailingStatesLeaveTheEngineOrder) {
  // Each case fails in its second state, after a valid first one. With four dictionaries the
  // places run from 0 to 3, so 4 is already out of range.
  struct Case {
    const char* name;
    ZOMDictionaryState state;
    CommandStatus status;
  } cases[] = {
      {"position equal to the count",
       {kDictionaryStatePriority, 0, 0, 4, 0, 0},
       kStatusDictionaryPosition},
      {"unknown record", {kDictionaryStatePriority, 12345, 0, 0, 0, 0}, kStatusDictionaryUnknown},
      {"unknown record to enable",
       {kDictionaryStateEnabled, 12345, 0, 0, 0, 0},
       kStatusDictionaryUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table_.clear();
    install({kA, kC, kB, kD});
    // Leaves in the log what applyStates() itself calls, so the check for setDictionaryStates is
    // not confused by an earlier case.
    script_.calls.clear();
    ZOMDictionaryState first = {kDictionaryStateEnabled, recordOf(kC), 0, 0, 0, 0};
    ZOMDictionaryState second = c.state;
    // Record ids are not known until install() has run, so 0 in the case table stands for the
    // record of kA.
    if (second.recordId == 0) second.recordId = recordOf(kA);
    const ZOMDictionaryState states[] = {first, second};
    EXPECT_EQ(component_.applyStates(states, 2), c.status);
    EXPECT_EQ(engineOrder(), (std::vector<uint8_t>{kA, kC, kB, kD}));
    // The engine gets no new order until all states have been accepted.
    EXPECT_FALSE(script_.called("session.setDictionaryStates"));
    // The enable flag written before the failure stays.
    EXPECT_EQ(table_.getEnabled(recordOf(kC)), 0u);
  }
}

TEST_F(DictionaryListComponentTest, EnableFlagsAndTheRefusedInputMode) {
  install({kA, kB});
  const ZOMDictionaryState off = {kDictionaryStateEnabled, recordOf(kB), 0, 0, 0, 0};
  ASSERT_EQ(component_.applyStates(&off, 1), kCommandSuccess);
  EXPECT_EQ(active(), (std::vector<uint32_t>{kA, 255, 125, 0}));
  // Starts at a value that is no flag, so the 0 below must have been written by the call.
  uint32_t flag = 9;
  EXPECT_EQ(component_.isRecordActive(recordOf(kB), &flag), kCommandSuccess);
  EXPECT_EQ(flag, 0u);
  EXPECT_EQ(component_.isRecordActive(recordOf(kB), nullptr), kStatusDictionaryNullOutput);
  EXPECT_EQ(component_.isRecordActive(12345, &flag), kStatusDictionaryUnknown);

  uint32_t previous = 9;
  // Hands back the old flag, 0 from the state applied above, while setting the new one.
  EXPECT_EQ(component_.setRecordEnabled(recordOf(kB), 1, &previous), kCommandSuccess);
  EXPECT_EQ(previous, 0u);
  // A scripted 0 makes the session refuse the input mode. This state changes just an enable flag,
  // so the mode is set for such calls too, and its refusal becomes the result.
  script_.results["session.setInputMode 1"] = 0;
  EXPECT_EQ(component_.applyStates(&off, 1), kStatusDictionaryRefused);
}

TEST_F(DictionaryListComponentTest, LanguageEntriesCopyTheTextsWithinTheArea) {
  uint64_t size = 0;
  ASSERT_EQ(component_.languageTextSize(kC, &size), kCommandSuccess);
  // The tag has 20 characters and the script 4, each with a terminating zero, which makes 26.
  EXPECT_EQ(size, std::string("ko-KR-x-dict-general").size() + 4 + 2);
  // An id outside the language list is no error; it needs no room.
  ASSERT_EQ(component_.languageTextSize(200, &size), kCommandSuccess);
  EXPECT_EQ(size, 0u);

  std::vector<char> area(26);
  ZOMLanguageEntry entry{};
  uint64_t used = 0;
  EXPECT_EQ(component_.fillLanguageEntry(kC, &entry, nullptr, 0, &used), kStatusDictionaryNullText);
  // One byte less than the 26 needed is refused.
  EXPECT_EQ(component_.fillLanguageEntry(kC, &entry, area.data(), 25, &used),
            kStatusDictionaryOutOfMemory);
  ASSERT_EQ(component_.fillLanguageEntry(kC, &entry, area.data(), area.size(), &used),
            kCommandSuccess);
  EXPECT_EQ(used, 26u);
  EXPECT_STREQ(entry.tag, "ko-KR-x-dict-general");
  EXPECT_STREQ(entry.script, "Kore");
  EXPECT_EQ(entry.languageKey, languages_.keyForLanguageId(kC));
  // The entry still holds the texts of kC, so the zero key and null tag show that an unknown id
  // clears it.
  ASSERT_EQ(component_.fillLanguageEntry(200, &entry, area.data(), area.size(), &used),
            kCommandSuccess);
  EXPECT_EQ(entry.languageKey, 0u);
  EXPECT_EQ(entry.tag, nullptr);
  EXPECT_EQ(used, 0u);
}

}  // namespace
