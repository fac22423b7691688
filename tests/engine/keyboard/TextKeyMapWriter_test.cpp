/*
 * Checks the text form of a key map: the exact bytes written, what KeyMap reads back from them,
 * and what happens to the file when a write fails or is not needed. The fixture gives each test a
 * temporary folder and a record that refers to the default layout's keys. Injected faults make
 * single file steps fail, so the tests can tell a skipped write from one that was attempted.
 */
#include "TextKeyMapWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DefaultKeyLayout.h"
#include "KeyMap.h"
#include "engine/base/ZOMPalTestSupport.h"
#include "engine/keyboard/KeyMapTestSupport.h"
#include "support/ZOMTempDir.h"

namespace {

using keymaptest::OwnedLayout;
using zomtest::readFile;

// The default layout as the writer must put it: the header, then one key per row of this text
// ('|' stands for a line feed).
const char kDefaultLayoutFile[] =
    "5|API-Converted|0x00000000|0|7|0|1|1|26|"
    "1|0,0|2|0x80051|0x71|"
    "2|0,1|2|0x80057|0x77|"
    "3|0,2|6|0x80045|0x65|0xE9|0xE8|0xEA|0xEB|"
    "4|0,3|2|0x80052|0x72|"
    "5|0,4|2|0x80054|0x74|"
    "6|0,5|3|0x80059|0x79|0xFF|"
    "7|0,6|6|0x80055|0x75|0xFA|0xF9|0xFB|0xFC|"
    "8|0,7|6|0x80049|0x69|0xED|0xEC|0xEE|0xEF|"
    "9|0,8|7|0x8004F|0x6F|0xF3|0xF2|0xF4|0xF6|0x153|"
    "10|0,9|2|0x80050|0x70|"
    "11|1,0|7|0x80041|0x61|0xE1|0xE0|0xE2|0xE6|0xE4|"
    "12|1,1|3|0x80053|0x73|0xDF|"
    "13|1,2|2|0x80044|0x64|"
    "14|1,3|2|0x80046|0x66|"
    "15|1,4|2|0x80047|0x67|"
    "16|1,5|2|0x80048|0x68|"
    "17|1,6|2|0x8004A|0x6A|"
    "18|1,7|2|0x8004B|0x6B|"
    "19|1,8|2|0x8004C|0x6C|"
    "20|2,0|2|0x8005A|0x7A|"
    "21|2,1|2|0x80058|0x78|"
    "22|2,2|3|0x80043|0x63|0xE7|"
    "23|2,3|2|0x80056|0x76|"
    "24|2,4|2|0x80042|0x62|"
    "25|2,5|2|0x8004E|0x6E|"
    "26|2,6|2|0x8004D|0x6D|";

// Each '|' becomes a line feed, so this suits texts that contain no '|' of their own.
std::string withLineFeeds(std::string text) {
  std::replace(text.begin(), text.end(), '|', '\n');
  return text;
}

class TextKeyMapWriterTest : public ::testing::Test {
 protected:
  TextKeyMapRecord defaultRecord() const {
    return {0, 0, kDefaultLayoutKeyCount, defaultLayoutKeys()};
  }

  zomtest::TempDir dir_;
  // Initialised from dir_, which therefore has to be declared first.
  std::string path_ = dir_ / "v2_keymap1.vqm";
};

TEST_F(TextKeyMapWriterTest, WritesTheDefaultLayoutExactly) {
  const TextKeyMapRecord record = defaultRecord();
  ASSERT_EQ(writeTextKeyMap(&record, path_.c_str()), kKeyMapOk);
  // The number after a key's position counts the key code too: q has 2 entries, 0x80051 for the
  // key and 0x71 for its character.
  EXPECT_EQ(readFile(path_), withLineFeeds(kDefaultLayoutFile));
}

TEST_F(TextKeyMapWriterTest, TheKeyMapReadsTheWrittenLayoutBack) {
  const TextKeyMapRecord record = defaultRecord();
  ASSERT_EQ(writeTextKeyMap(&record, path_.c_str()), kKeyMapOk);
  KeyMap map;
  ASSERT_TRUE(map.load(path_.c_str(), KeyMap::kLoadFull));
  EXPECT_EQ(std::u16string(map.layoutText()), u"API-Converted");
  EXPECT_EQ(map.formatVersion(), 5);
  EXPECT_EQ(map.loadedVariant(), 1);
  // The maximum also includes the key code: the o key has six characters and so seven entries.
  EXPECT_EQ(map.maxCodesPerKey(), 7);
  ASSERT_EQ(map.keyCount(), 26);
  const KeyRecord* keys = nullptr;
  uint8_t count = 0;
  ASSERT_EQ(map.keys(&keys, &count), 1);
  const LayoutKey* source = defaultLayoutKeys();
  for (uint32_t k = 0; k < kDefaultLayoutKeyCount; ++k) {
    EXPECT_EQ(static_cast<uint32_t>(keys[k].keyId), source[k].keyId);
    // The file holds 0x80051 for the first key. The reader has to take off the upper bits to get
    // back the layout's plain key code.
    EXPECT_EQ(keys[k].specialCode, source[k].keyCode);
    EXPECT_EQ(static_cast<uint32_t>(keys[k].row), source[k].geometry[0]);
    EXPECT_EQ(static_cast<uint32_t>(keys[k].column), source[k].geometry[1]);
    // Here the key code is left out again: 7 entries in the file for o, but 6 codes in the record.
    ASSERT_EQ(keys[k].codeCount, source[k].codeCount);
    for (uint32_t c = 0; c < keys[k].codeCount; ++c) {
      EXPECT_EQ(keys[k].codes[c], source[k].codes[c].character);
    }
  }
  EXPECT_EQ(map.keySteps().column, 1);
  EXPECT_EQ(map.keySteps().row, 1);
  float weight = 0;
  // q and w are side by side in the first row, which gives the weight of row neighbours, 2.0.
  EXPECT_EQ(map.keyProximityWeight(u'q', u'w', &weight), 1);
  EXPECT_EQ(weight, 2.0f);
}

TEST_F(TextKeyMapWriterTest, FlagsBecomeKeyMapAttributes) {
  struct Case {
    uint32_t flags;
    uint32_t attributes;
  };
  // Four flags have an attribute and the rest are dropped. 0x71001 combines 0x1, 0x10000, 0x20000
  // and 0x40000, giving 0x1 + 0x10 + 0x20 + 0x2 = 0x33, while its 0x1000 leaves no trace.
  const Case cases[] = {{0x1, 0x1},     {0x40000, 0x2},  {0x10000, 0x10},  {0x20000, 0x20},
                        {0x80000, 0x0}, {0x100000, 0x0}, {0x2 | 0x4, 0x0}, {0x71001, 0x33}};
  for (const Case& c : cases) {
    EXPECT_EQ(layoutFlagsToKeyMapAttributes(c.flags), c.attributes) << std::hex << c.flags;
  }

  OwnedLayout layout("en", "Sym", "Std", 4, 3);
  layout.key(9, '1', u"!?", {2, 5, 1, 1}, {0x40000, 0x80000});
  const TextKeyMapRecord record{3, 4, 1, layout.layout().keys};
  ASSERT_EQ(writeTextKeyMap(&record, path_.c_str()), kKeyMapOk);
  // Attributes are stored 16 bits up: '!' is 0x21 with attribute 0x2, hence 0x20021, and '?' stays
  // 0x3F because 0x80000 maps to none. The key's entry joins '1' (0x31), the attribute from its
  // codes' flags and the 0x80000 that key entries carry, making 0xA0031.
  EXPECT_EQ(readFile(path_),
            withLineFeeds("5|API-Converted|0x00000003|3|3|4|1|1|1|9|2,5|3|0xA0031|0x20021|0x3F|"));
}

TEST_F(TextKeyMapWriterTest, AFailedWriteKeepsTheOldFile) {
  // This content differs from the record's, so the writer cannot skip the write and does reach the
  // failing step.
  zomtest::writeFile(path_, "old");
  const TextKeyMapRecord record = defaultRecord();
  for (ZOMPalStep step : {ZOMPalStep::kWriteImage, ZOMPalStep::kRenameIntoPlace}) {
    paltest::FaultInjector faults({step});
    EXPECT_EQ(writeTextKeyMap(&record, path_.c_str()), kKeyMapWriteFailed);
    EXPECT_EQ(readFile(path_), "old");
  }
}

TEST_F(TextKeyMapWriterTest, AFileThatHoldsTheKeysAlreadyIsNotWrittenAgain) {
  const TextKeyMapRecord record = defaultRecord();
  ASSERT_EQ(writeTextKeyMap(&record, path_.c_str()), kKeyMapOk);
  // Both steps would fail if they were reached, so success below means that the writer compared
  // the file and left it alone.
  paltest::FaultInjector faults({ZOMPalStep::kOpenHandle, ZOMPalStep::kWriteImage});
  EXPECT_EQ(writeTextKeyMap(&record, path_.c_str()), kKeyMapOk);
  EXPECT_FALSE(faults.saw(ZOMPalStep::kWriteImage));

  // The faults are still active. One key fewer makes the contents differ, so a write is attempted
  // and fails, and the old file must survive it.
  const TextKeyMapRecord fewer{0, 0, kDefaultLayoutKeyCount - 1, defaultLayoutKeys()};
  EXPECT_EQ(writeTextKeyMap(&fewer, path_.c_str()), kKeyMapWriteFailed) << "other keys are written";
  EXPECT_EQ(readFile(path_), withLineFeeds(kDefaultLayoutFile));
  // The failed attempt must leave no other file behind in the folder.
  EXPECT_EQ(paltest::entries(dir_.path()), std::vector<std::string>{"v2_keymap1.vqm"});
}

TEST_F(TextKeyMapWriterTest, RefusesMissingArguments) {
  const TextKeyMapRecord record = defaultRecord();
  // A count of 3 without an array must be refused before a key is read.
  const TextKeyMapRecord noKeys{0, 0, 3, nullptr};
  EXPECT_EQ(writeTextKeyMap(nullptr, path_.c_str()), kKeyMapBadArgument);
  EXPECT_EQ(writeTextKeyMap(&record, nullptr), kKeyMapBadArgument);
  EXPECT_EQ(writeTextKeyMap(&noKeys, path_.c_str()), kKeyMapBadArgument);
  // The arguments are valid here, so a folder that does not exist counts as a failed write. The
  // writer does not create it.
  EXPECT_EQ(writeTextKeyMap(&record, (dir_ / "no/such/folder.vqm").c_str()), kKeyMapWriteFailed);
}

}  // namespace
