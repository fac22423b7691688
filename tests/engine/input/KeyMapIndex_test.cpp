/*
 * Builds lookup tables over a keyboard layout and checks what they find by character, key code and
 * group. A layout is written to a temporary file and loaded; buildIndexes() then fills the tables,
 * and lookups find nothing before that. A character can sit on several keys, so its lookup gives
 * the first entry and the length of a run. A successful load, merge or clear empties the tables
 * again, and buildIndexes() has to be called anew.
 */
#include "input/KeyMapIndex.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "LocaleFixtures.h"
#include "input/LocaleRegistry.h"
#include "support/KeyMapFiles.h"

namespace {

using keymapfiles::Key;

class KeyMapIndexTest : public ::testing::Test {
 protected:
  // Only loads; the tables stay empty until the test calls buildIndexes(). The first number of a
  // key is its key code and the last its group.
  bool load(const std::vector<Key>& keys, const std::string& name = "layout.vqm") {
    const std::string path = keymapfiles::writeKeyMapFile(dir_, name, 1, keys);
    return index_.load(path.c_str(), KeyMap::kLoadFull);
  }

  // Walks the whole run and checks that no entry of another character is counted in. The set drops
  // order and repeats, so the comparison does not depend on how entries with the same character
  // are arranged.
  std::set<uint32_t> keyCodesOf(char16_t character) {
    uint64_t count = 0;
    const KeyMapIndexEntry* entries = index_.findByCharacter(character, &count);
    std::set<uint32_t> codes;
    for (uint64_t i = 0; i < count; ++i) {
      EXPECT_EQ(entries[i].character, character);
      codes.insert(entries[i].keyCode);
    }
    return codes;
  }

  zomtest::TempDir dir_;
  KeyMapIndex index_;
};

TEST_F(KeyMapIndexTest, CharacterTableHoldsOneEntryPerCharacterOfEveryKey) {
  // Two characters on key 7, two on key 3 and one on key 5 give 5 entries; c is on two keys and
  // counts twice.
  ASSERT_TRUE(load({{7, 0, 0, u"aA", 0x31}, {3, 0, 1, u"bc", 0x32}, {5, 1, 0, u"c", 0x31}}));
  ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  EXPECT_EQ(index_.characterTotal(), 5u);
  EXPECT_EQ(index_.characterTable().count, 5u);

  // a and A: two entries of one key; A alone is a run of one.
  uint64_t count = 0;
  const KeyMapIndexEntry* upper = index_.findByCharacter(u'A', &count);
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(count, 1u);
  const KeyMapIndexEntry* lower = index_.findByCharacter(u'a', &count);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(upper->key, lower->key);
  EXPECT_EQ(upper->keyCode, 7u);

  // c on two keys: a run of two, and both key ids answer.
  EXPECT_EQ(keyCodesOf(u'c'), (std::set<uint32_t>{3, 5}));
  EXPECT_TRUE(index_.characterHasKeyCode(u'c', 3));
  EXPECT_TRUE(index_.characterHasKeyCode(u'c', 5));
  EXPECT_FALSE(index_.characterHasKeyCode(u'c', 7));

  // Ä has no key and its lower-case form none either; C is found through c.
  EXPECT_EQ(index_.findByCharacterOrLower(u'\u00C4', &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_NE(index_.findByCharacterOrLower(u'C', &count), nullptr);
  EXPECT_EQ(count, 2u);
  // The fallback to lower case is in the OrLower calls alone: C reaches key 5 through c, but the
  // exact lookup knows no C.
  EXPECT_TRUE(index_.characterOrLowerHasKeyCode(u'C', 5));
  EXPECT_FALSE(index_.characterHasKeyCode(u'C', 5));
}

TEST_F(KeyMapIndexTest, KeyCodeAndGroupTablesFindEveryKey) {
  ASSERT_TRUE(load({{9, 0, 0, u"x", 0x20}, {2, 0, 1, u"y", 0x10}, {4, 0, 2, u"z", 0x30}}));
  ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  for (const auto& [code, group, character] : std::vector<std::tuple<uint32_t, uint32_t, char16_t>>{
           {9, 0x20, u'x'}, {2, 0x10, u'y'}, {4, 0x30, u'z'}}) {
    const KeyMapIndexEntry* byCode = index_.findByKeyCode(code);
    ASSERT_NE(byCode, nullptr) << code;
    EXPECT_EQ(byCode->group, group);
    // An entry of this table stands for the whole key, so its character is 0; the characters are
    // read through key->codes.
    EXPECT_EQ(byCode->character, 0);
    EXPECT_EQ(byCode->key->codes[0], character);
    const KeyMapIndexEntry* byGroup = index_.findByGroup(group);
    ASSERT_NE(byGroup, nullptr);
    EXPECT_EQ(byGroup->keyCode, code);
  }
  EXPECT_EQ(index_.findByKeyCode(3), nullptr);
  EXPECT_EQ(index_.findByGroup(0x40), nullptr);
}

TEST_F(KeyMapIndexTest, PropertyBitsAreTheLocaleBitsOfTheKeysCharacters) {
  ASSERT_TRUE(load({{1, 0, 0, u"a.", 0}, {2, 0, 1, u"b", 0}}));
  ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  EXPECT_EQ(index_.findByKeyCode(1)->propertyBits, 0u);

  localetest::writeBytes(dir_ / "eng.abn",
                         localetest::describe("language eng\nregion US\nchar . 0x80\nchar a 4\n"));
  LocaleRegistry registry;
  ASSERT_EQ(registry.loadFile((dir_ / "eng.abn").c_str()), kResultSuccess);
  // The bits are worked out during the build, so a registry counts only after a rebuild. Key 1
  // holds a with 4 and the full stop with 0x80, together 0x84, and even the entry of the full stop
  // alone carries both; b is not described and gives 0.
  ASSERT_EQ(index_.buildIndexes(&registry), kResultSuccess);
  EXPECT_EQ(index_.findByKeyCode(1)->propertyBits, 0x84u);
  EXPECT_EQ(index_.findByKeyCode(2)->propertyBits, 0u);
  uint64_t count = 0;
  EXPECT_EQ(index_.findByCharacter(u'.', &count)->propertyBits, 0x84u);
}

TEST_F(KeyMapIndexTest, WithoutALayoutNothingIsBuiltAndEveryLookupFindsNothing) {
  EXPECT_EQ(index_.buildIndexes(nullptr), kResultNotInitialised);
  // Starts at 99 so that a count left unwritten would show.
  uint64_t count = 99;
  EXPECT_EQ(index_.findByCharacter(u'a', &count), nullptr);
  EXPECT_EQ(count, 0u) << "the count is written also for an empty table";
  count = 99;
  EXPECT_EQ(index_.findByCharacterOrLower(u'A', &count), nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(index_.findByKeyCode(0), nullptr);
  EXPECT_EQ(index_.findByGroup(0), nullptr);
  EXPECT_FALSE(index_.characterHasKeyCode(u'a', 0));
}

// Loading, merging or clearing the layout empties the tables before the old keys are freed, so a
// lookup without a rebuild finds nothing instead of a freed key (ASan would report the read).
TEST_F(KeyMapIndexTest, LayoutChangesWithoutRebuildLeaveNoStaleEntry) {
  // Key code 1 and group 0x11 occur in both layouts with different letters, so a stale answer
  // cannot be put down to a code that the new layout lacks.
  const std::vector<Key> first = {{1, 0, 0, u"ab", 0x11}, {2, 0, 1, u"c", 0x12}};
  const std::string other =
      keymapfiles::writeKeyMapFile(dir_, "other.vqm", 1, {{1, 0, 0, u"de", 0x11}, {2, 0, 1, u"f"}});
  struct Change {
    const char* name;
    bool (*apply)(KeyMapIndex&, const std::string&);
  };
  const Change changes[] = {
      {"load", [](KeyMapIndex& i, const std::string& p) { return i.load(p.c_str(), 0); }},
      {"merge", [](KeyMapIndex& i, const std::string& p) { return i.mergeFile(p.c_str(), 0); }},
      {"loadOrMerge",
       [](KeyMapIndex& i, const std::string& p) { return i.loadOrMerge(p.c_str(), 0); }},
      {"clear",
       [](KeyMapIndex& i, const std::string&) {
         i.clear();
         return true;
       }},
  };
  for (const Change& change : changes) {
    ASSERT_TRUE(load(first)) << change.name;
    ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
    uint64_t count = 0;
    ASSERT_NE(index_.findByCharacter(u'a', &count), nullptr);
    ASSERT_TRUE(change.apply(index_, other)) << change.name;
    // The letters a to c are from the first layout, d to f from the other; neither may be found
    // before a rebuild.
    for (char16_t c : std::u16string(u"abcdef")) {
      EXPECT_EQ(index_.findByCharacter(c, &count), nullptr) << change.name;
      EXPECT_EQ(count, 0u);
    }
    EXPECT_EQ(index_.findByKeyCode(1), nullptr) << change.name;
    EXPECT_EQ(index_.findByGroup(0x11), nullptr) << change.name;
    EXPECT_EQ(index_.characterTotal(), 0u);
    // After clear there is no layout, and a build would answer kResultNotInitialised.
    if (index_.isLoaded()) {
      ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
      EXPECT_NE(index_.findByCharacter(u'd', &count), nullptr) << change.name;
    }
  }
}

TEST_F(KeyMapIndexTest, AFailedMergeKeepsTheTablesOfTheUnchangedLayout) {
  ASSERT_TRUE(load({{1, 0, 0, u"ab"}}));
  ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  // The failed merge leaves the keys in place, so the entries that point to them still hold and no
  // rebuild is needed.
  EXPECT_FALSE(index_.mergeFile((dir_ / "missing.vqm").c_str(), 0));
  uint64_t count = 0;
  EXPECT_NE(index_.findByCharacter(u'b', &count), nullptr);
}

TEST_F(KeyMapIndexTest, ARebuildReplacesTheTablesOfTheLastBuild) {
  ASSERT_TRUE(load(keymapfiles::letterRows({u"qwertyuiop", u"asdfghjkl", u"zxcvbnm"})));
  ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  // The second build in a row: rows of 10, 9 and 7 letters make 26 keys, and tables that were
  // added to instead of replaced would hold 52.
  ASSERT_EQ(index_.buildIndexes(nullptr), kResultSuccess);
  EXPECT_EQ(index_.keyCodeTable().count, 26u);
  EXPECT_EQ(index_.groupTable().count, 26u);
  EXPECT_EQ(index_.characterTable().count, 26u);
  for (char16_t c = u'a'; c <= u'z'; ++c) EXPECT_EQ(keyCodesOf(c).size(), 1u) << char(c);
}

}  // namespace
