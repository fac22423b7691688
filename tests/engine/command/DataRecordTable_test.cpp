/*
 * Checks a table of records identified by kind, key and version, each with an id and three flags.
 * Adding a record gives it an id, and later calls use that id to reach its flags. An update clears
 * the present flags, finds or adds what is there now, then sorts and trims, which drops the
 * records not seen again.
 */
#include "engine/command/DataRecordTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Keys {
  uint32_t kind;
  uint32_t key;
  uint32_t version;
};

std::vector<uint32_t> idsOf(const DataRecordTable& table) {
  std::vector<uint32_t> ids;
  for (uint64_t i = 0; i < table.count(); ++i) ids.push_back(table[i].id);
  return ids;
}

// The first id tried is kind * 0x10000 + key, then the next higher ones until one is free. In the
// row with two taken, 0x20045 belongs to version 7, 0x20046 to key 70 and 0x20047 to version 8, so
// version 9 gets 0x20048.
TEST(DataRecordTableTest, NewIdsStartAtKeyAboveKindAndSkipIdsInUse) {
  struct Case {
    const char* name;
    std::vector<Keys> before;
    Keys added;
    uint32_t id;
  } cases[] = {
      {"engine record", {}, {1, 0, 0x02001A4E}, 0x10000},
      {"dictionary", {}, {2, 69, 7}, 69 + 2 * 0x10000},
      {"other version of the same dictionary", {{2, 69, 7}}, {2, 69, 8}, 69 + 2 * 0x10000 + 1},
      {"two taken in a row", {{2, 69, 7}, {2, 70, 1}, {2, 69, 8}}, {2, 69, 9}, 0x20000 + 72},
      {"kind 1 with the same key is its own id", {{2, 0, 1}}, {1, 0, 1}, 0x10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataRecordTable table;
    // The order of these additions matters, because each one takes the first id still free.
    for (const Keys& k : c.before) ASSERT_NE(table.findOrAdd(k.kind, k.key, k.version), nullptr);
    const DataRecord* record = table.findOrAdd(c.added.kind, c.added.key, c.added.version);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->id, c.id);
    EXPECT_EQ(record->kind, c.added.kind);
    EXPECT_EQ(record->key, c.added.key);
    EXPECT_EQ(record->version, c.added.version);
    EXPECT_TRUE(record->available == 1 && record->enabled == 1 && record->present == 1);
    EXPECT_EQ(table.count(), c.before.size() + 1);
  }
}

TEST(DataRecordTableTest, FindingAgainMarksPresentAndAddsNothing) {
  DataRecordTable table;
  const uint32_t id = table.findOrAdd(2, 69, 7)->id;
  table.findById(id)->available = 0;
  table.clearPresent();
  EXPECT_EQ(table.getPresent(id), 0u);
  // Finding the record again sets present but leaves available at 0, so a record switched off
  // stays off through an update.
  const DataRecord* again = table.findOrAdd(2, 69, 7);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->id, id);
  EXPECT_EQ(again->present, 1u);
  EXPECT_EQ(again->available, 0u);
  EXPECT_EQ(table.count(), 1u);
  EXPECT_EQ(table.find(2, 69, 8), nullptr);
  EXPECT_EQ(table.find(1, 69, 7), nullptr);
}

TEST(DataRecordTableTest, SortAndTrimKeepsThePresentRecordsByAscendingId) {
  DataRecordTable table;
  table.findOrAdd(2, 83, 1);
  table.findOrAdd(2, 2, 1);
  table.findOrAdd(1, 0, 5);
  table.findOrAdd(2, 69, 1);
  // From here on key 69 is not found again, so the trim drops it, while the other three come back
  // out of order for the sort.
  table.clearPresent();
  table.findOrAdd(1, 0, 5);
  table.findOrAdd(2, 83, 1);
  table.findOrAdd(2, 2, 1);
  table.sortAndTrim();
  EXPECT_EQ(idsOf(table), (std::vector<uint32_t>{0x10000, 0x20002, 0x20053}));
  table.clearPresent();
  table.sortAndTrim();
  EXPECT_TRUE(table.empty());
  table.sortAndTrim();  // an empty table stays empty
  EXPECT_TRUE(table.empty());
}

TEST(DataRecordTableTest, FarApartIdsStillSortInOrder) {
  DataRecordTable table;
  // The ids are 0x90000005, 0x20001 and 0x70000005. The first and second differ by more than 2^31,
  // so a comparison by signed 32-bit difference would put them the wrong way round.
  table.findOrAdd(0x9000, 5, 0);  // id wraps far above 2^31
  table.findOrAdd(2, 1, 0);
  table.findOrAdd(0x7000, 5, 0);
  table.sortAndTrim();
  ASSERT_EQ(table.count(), 3u);
  EXPECT_LT(table[0].id, table[1].id);
  EXPECT_LT(table[1].id, table[2].id);
}

TEST(DataRecordTableTest, FlagsByIdAndUnknownIds) {
  DataRecordTable table;
  const uint32_t id = table.findOrAdd(2, 66, 3)->id;
  EXPECT_EQ(table.setAvailable(id, 0), kCommandSuccess);
  EXPECT_EQ(table.setEnabled(id, 0), kCommandSuccess);
  EXPECT_EQ(table.setPresent(id, 0), kCommandSuccess);
  EXPECT_EQ(table.getAvailable(id), 0u);
  EXPECT_EQ(table.getEnabled(id), 0u);
  EXPECT_EQ(table.getPresent(id), 0u);
  EXPECT_FALSE(table.findById(id)->active());
  table.setAvailable(id, 1);
  EXPECT_FALSE(table.findById(id)->active());
  table.setEnabled(id, 1);
  // Present is still 0 here, so being active depends on available and enabled alone.
  EXPECT_TRUE(table.findById(id)->active());

  const uint32_t unknown = id + 1;
  EXPECT_EQ(table.setAvailable(unknown, 1), kStatusRecordUnknown);
  EXPECT_EQ(table.setEnabled(unknown, 1), kStatusRecordUnknown);
  EXPECT_EQ(table.setPresent(unknown, 1), kStatusRecordUnknown);
  // The getters answer 0 for an unknown id just as for a cleared flag; only the setters' status
  // tells the two apart.
  EXPECT_EQ(table.getAvailable(unknown), 0u);
  EXPECT_EQ(table.getEnabled(unknown), 0u);
  EXPECT_EQ(table.getPresent(unknown), 0u);
  EXPECT_EQ(table.findById(unknown), nullptr);
}

TEST(DataRecordTableTest, ReserveGrowsToExactlyTheCountAndRefusesTheImpossible) {
  DataRecordTable table;
  EXPECT_EQ(table.reserve(3), kCommandSuccess);
  EXPECT_EQ(table.capacity(), 3u);
  // A smaller request succeeds without shrinking the table.
  EXPECT_EQ(table.reserve(2), kCommandSuccess);
  EXPECT_EQ(table.capacity(), 3u);
  // The size in bytes of so many records does not fit in 64 bits. The refusal leaves the existing
  // capacity as it was.
  EXPECT_EQ(table.reserve(UINT64_MAX / 2), kStatusRecordOutOfMemory);
  EXPECT_EQ(table.capacity(), 3u);
}

}  // namespace
