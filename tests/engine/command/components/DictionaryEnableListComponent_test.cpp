// The dictionary enable list over a scripted session: "cmplst.dat" read and written, the records
// kept in step with the installed dictionaries, and the flags of the dictionary state table.
#include "engine/command/components/DictionaryEnableListComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ZOMPalFaultHook.h"
#include "engine/command/WordFileHandle.h"
#include "support/ScriptedSession.h"
#include "support/TempDir.h"
#include "support/ZOMReplaceFaults.h"

namespace {

using PalFaults = zomtest::BasicFaultInjector<&ZOMPal_SetFaultHook>;

// Four parts of one byte each, 2, 0, 26 and 78, which give 0x02001A4E. fileOf() writes it as the
// engine record's version, so it has to match the version the component saves for the engine, or
// the golden comparison fails.
constexpr uint32_t kEngineVersion = 2u << 24 | 0u << 16 | 26u << 8 | 78u;

// Lays each value out in the byte order of the machine running the test. With swap the four bytes
// are reversed, which gives the file a machine of the other order would have written.
std::string words(const std::vector<uint32_t>& values, bool swap = false) {
  std::string bytes;
  for (uint32_t v : values) {
    const uint32_t w = swap ? __builtin_bswap32(v) : v;
    bytes.append(reinterpret_cast<const char*>(&w), 4);
  }
  return bytes;
}

class DictionaryEnableListTest : public ::testing::Test {
 protected:
  DictionaryEnableListTest() {
    session_ = test::makeScriptedSession(&script_, dir_.path().string());
    script_.dictionaries = {{2, 7, "engUS"}, {66, 3, "korKR"}, {69, 5, "chiTW"}};
    component_.attachSession(session_.get());
  }
  std::string path() const { return dir_.path().string() + "/cmplst.dat"; }
  DataRecordTable& table() { return component_.recordTable(); }
  // Matches on kind and key and leaves the version out. Null means no record. The pointer leads to
  // the live record, so a flag written through it is what the next save() or apply() sees.
  DataRecord* dictionary(uint8_t id) {
    for (uint64_t i = 0; i < table().count(); ++i) {
      if (table()[i].kind == kDataRecordDictionary && table()[i].key == id) return &table()[i];
    }
    return nullptr;
  }
  uint16_t bits(uint16_t id) {
    uint16_t value = 0;
    script_.stateTable.get(id, &value);
    return value;
  }
  // The file a table of the engine record and the three dictionaries (each with flags) gives.
  std::string fileOf(const std::vector<std::pair<uint32_t, uint32_t>>& flags, bool swap = false) {
    // Three header words come first: tag, format version 1 and record count 4. Each record is six
    // words: kind and key combined, kind, key, version, available, enabled. The whole file is 12 +
    // 4 * 24 = 108 bytes.
    std::vector<uint32_t> values = {kEnableListTag, 1, 4, 0x10000, 1, 0, kEngineVersion, 1, 1};
    const uint32_t keys[] = {2, 66, 69};
    const uint32_t versions[] = {7, 3, 5};
    for (size_t i = 0; i < 3; ++i) {
      // Dictionary 66 with flags {1, 0} becomes 0x20042, 2, 66, 3, 1, 0. The first of a pair is
      // available, the second enabled.
      values.insert(values.end(),
                    {0x20000 + keys[i], 2, keys[i], versions[i], flags[i].first, flags[i].second});
    }
    return words(values, swap);
  }

  test::TempDir dir_;
  test::EngineScript script_;
  std::unique_ptr<SessionOperations> session_;
  // Declared last so that it is destroyed first, while the session it was given as a raw pointer
  // still exists.
  DictionaryEnableListComponent component_;
};

TEST_F(DictionaryEnableListTest, SavesTheGoldenBytesAndLoadsThemInEitherByteOrder) {
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  // A different flag is cleared on each of two records, so exchanged flag columns would show up in
  // the bytes.
  dictionary(66)->enabled = 0;
  dictionary(69)->available = 0;
  ASSERT_EQ(component_.save(path().c_str()), kCommandSuccess);
  const std::string golden = fileOf({{1, 1}, {1, 0}, {0, 1}});
  EXPECT_EQ(test::readFile(path()), golden);

  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "other byte order" : "own byte order");
    dir_.write("cmplst.dat", fileOf({{1, 1}, {1, 0}, {0, 1}}, swapped));
    // The table already holds four records from the part above. A count of 4 after this shows that
    // loading does not append to them.
    ASSERT_EQ(component_.load(), kCommandSuccess);
    ASSERT_EQ(table().count(), 4u);
    // Has to recognise the loaded records as the installed dictionaries. Adding them anew would
    // raise the count, and resetting them would lose the cleared flags checked below.
    ASSERT_EQ(component_.synchronise(), kCommandSuccess);
    ASSERT_EQ(table().count(), 4u);
    EXPECT_TRUE(dictionary(2)->active());
    EXPECT_EQ(dictionary(66)->available, 1u);
    EXPECT_EQ(dictionary(66)->enabled, 0u);
    EXPECT_EQ(dictionary(69)->available, 0u);
    EXPECT_EQ(dictionary(69)->enabled, 1u);
  }
}

TEST_F(DictionaryEnableListTest, RefusedFilesLeaveTheTableEmpty) {
  const std::string good = fileOf({{1, 0}, {1, 1}, {1, 1}});
  std::string version2 = good;
  // Byte 4 is the low byte of the version word on a little-endian machine.
  version2[4] = 2;
  std::string hugeCount = good;
  // Overwrites the count word, which little-endian reads as 0x7FFFFFFF records in a file that
  // holds four.
  std::memcpy(hugeCount.data() + 8, "\xff\xff\xff\x7f", 4);
  // The unknown tag stands in an otherwise well-formed header with no records, so the tag alone
  // causes the refusal. The cut record loses the last two bytes of its enabled flag; the cut
  // header ends halfway through the version.
  struct Case {
    const char* name;
    std::string bytes;
    CommandStatus status;
  } cases[] = {
      {"version 2", version2, kStatusRecordBadFile},
      {"unknown tag", words({0x12345678, 1, 0}), kStatusRecordBadFile},
      {"count beyond the file", hugeCount, kStatusWordFileShort},
      {"cut inside a record", good.substr(0, good.size() - 2), kStatusWordFileShort},
      {"cut inside the header", good.substr(0, 6), kStatusWordFileShort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new component for each case, so a capacity of 0 tells about this load and not about an
    // earlier one.
    DictionaryEnableListComponent fresh;
    fresh.attachSession(session_.get());
    dir_.write("cmplst.dat", c.bytes);
    EXPECT_EQ(fresh.load(), c.status);
    EXPECT_TRUE(fresh.recordTable().empty());
    // A damaged count reserved nothing.
    EXPECT_EQ(fresh.recordTable().capacity(), 0u);
    // Synchronise then brings every installed dictionary back with both flags.
    ASSERT_EQ(fresh.synchronise(), kCommandSuccess);
    ASSERT_EQ(fresh.recordTable().count(), 4u);
    for (uint64_t i = 0; i < 4; ++i) EXPECT_TRUE(fresh.recordTable()[i].active());
  }
}

// A missing file is no error: the load succeeds and leaves the table empty. Without a session
// there is no path either, and load() still succeeds, but apply() is refused.
TEST_F(DictionaryEnableListTest, MissingFileAndNoSession) {
  EXPECT_EQ(component_.load(), kCommandSuccess);
  EXPECT_TRUE(table().empty());
  DictionaryEnableListComponent alone;
  EXPECT_EQ(alone.filePath(), nullptr);
  EXPECT_EQ(alone.load(), kCommandSuccess);
  EXPECT_EQ(alone.apply(), kStatusRecordRefused);
}

// The save event writes the table, but never an empty one over the user's flags.
TEST_F(DictionaryEnableListTest, SavingWithoutLanguageDataKeepsTheFile) {
  const std::string flags = fileOf({{1, 0}, {0, 1}, {1, 1}});
  dir_.write("cmplst.dat", flags);
  component_.onLanguageDataUnloaded(nullptr);
  component_.onSave();
  EXPECT_EQ(test::readFile(path()), flags);
  // Brings in the flags from the file as well: dictionary 2 has enabled 0 here, where a bare
  // synchronise() would have given it 1.
  component_.onLanguageDataLoaded(nullptr);
  EXPECT_EQ(dictionary(2)->enabled, 0u);
  dictionary(2)->enabled = 1;
  component_.onSave();
  EXPECT_EQ(test::readFile(path()), fileOf({{1, 1}, {0, 1}, {1, 1}}));
}

TEST_F(DictionaryEnableListTest, UninstalledDictionariesAreDroppedAndNotWrittenAgain) {
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  // Removes dictionary 66, the middle one, from what the session reports as installed.
  script_.dictionaries.erase(script_.dictionaries.begin() + 1);
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  EXPECT_EQ(table().count(), 3u);
  EXPECT_EQ(dictionary(66), nullptr);
  ASSERT_EQ(component_.save(path().c_str()), kCommandSuccess);
  // The header and three records remain: the engine, 2 and 69, together 84 bytes.
  EXPECT_EQ(test::readFile(path()).size(), 12u + 3 * 24);
}

// The bits say what is switched off: 0x02 for enabled 0, 0x20 for available 0, and 0x22 for both.
// Ids 255 and 125 stay clear although no installed dictionary has them.
TEST_F(DictionaryEnableListTest, EachFlagPairGivesItsStateBits) {
  struct Case {
    uint32_t available;
    uint32_t enabled;
    uint16_t bits;
  } cases[] = {{1, 1, 0}, {1, 0, 0x02}, {0, 1, 0x20}, {0, 0, 0x22}};
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.available << c.enabled);
    dictionary(66)->available = c.available;
    dictionary(66)->enabled = c.enabled;
    ASSERT_EQ(component_.apply(), kCommandSuccess);
    EXPECT_EQ(bits(66), c.bits);
    EXPECT_EQ(bits(2), 0);
    EXPECT_EQ(bits(255), 0);
    EXPECT_EQ(bits(125), 0);
    EXPECT_EQ(bits(67), 0x22);  // no record: not listed
  }
  // The scripted 18 does not reach the caller. The component answers with its own error, 0x0F of
  // the data record module.
  script_.results["core.applyDictionaryStates"] = 18;
  EXPECT_EQ(component_.apply(), commandError(kCommandModuleDataRecords, 0x0F));
}

TEST_F(DictionaryEnableListTest, WithdrawAllLeavesOnlyTheUserDictionaryAndAutoTexts) {
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  // Clears available but leaves enabled, which is why the dictionaries show 0x20 below and not
  // 0x22. The engine record keeps its flag.
  component_.withdrawAll();
  EXPECT_EQ(table()[0].kind, kDataRecordEngine);
  EXPECT_EQ(table()[0].available, 1u);
  ASSERT_EQ(component_.apply(), kCommandSuccess);
  for (uint16_t id : {2, 66, 69}) EXPECT_EQ(bits(id), 0x20) << id;
  EXPECT_EQ(bits(255), 0);
  EXPECT_EQ(bits(125), 0);
}

TEST_F(DictionaryEnableListTest, AFailedSaveKeepsTheOldFile) {
  ASSERT_EQ(component_.synchronise(), kCommandSuccess);
  const std::string old = fileOf({{0, 0}, {0, 0}, {0, 0}});
  const std::string fresh = fileOf({{1, 1}, {1, 1}, {1, 1}});
  std::set<ZOMReplaceStep> steps;
  {
    dir_.write("cmplst.dat", old);
    // Fails nothing and just notes which steps a good save passes through. The loop below then
    // fails these one at a time.
    PalFaults observer({}, [&](ZOMReplaceStep step) { steps.insert(step); });
    ASSERT_EQ(component_.save(path().c_str()), kCommandSuccess);
  }
  // Without this check an empty set would let the loop pass with nothing tested.
  ASSERT_TRUE(steps.count(ZOMReplaceStep::kRenameIntoPlace));
  for (ZOMReplaceStep step : steps) {
    SCOPED_TRACE(zomtest::stepName(step));
    dir_.write("cmplst.dat", old);
    CommandStatus status = 0;
    {
      PalFaults fault({step});
      status = component_.save(path().c_str());
    }
    const std::string stands = test::readFile(path());
    // Whatever step fails, the file is one complete version or the other, never a mixture or a cut
    // one. A failing status alone does not tell which, except for the steps named below.
    EXPECT_TRUE(stands == old || stands == fresh);
    if (status == kCommandSuccess) {
      EXPECT_EQ(stands, fresh);
    }
    // These steps come before the new file is in place, so their failure must be reported and the
    // old bytes must still stand.
    if (step == ZOMReplaceStep::kOpenHandle || step == ZOMReplaceStep::kWriteImage ||
        step == ZOMReplaceStep::kRenameIntoPlace) {
      EXPECT_NE(status, kCommandSuccess);
      EXPECT_EQ(stands, old);
    }
  }
  // No temporary file of a failed save is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    // rfind with position 0 gives 0 just when the name begins with QVR.
    EXPECT_NE(entry.path().filename().string().rfind("QVR", 0), 0u) << entry.path();
  }
}

}  // namespace
