/*
 * Checks that a keyboard description written as text becomes the layout the engine expects. The
 * data files are parsed and then compared with the built-in English layout, or written to a
 * container or a text key map and read back. One file is also laid out in pixels and turned into a
 * geometry description, which must yield the right rows, edges and nearest keys. Short inline
 * texts cover the parser's errors and the details of a key line. Layout references point into the
 * parsed description, so each test keeps that object alive while it compares.
 */
#include "KeymapDescription.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "KeyMap.h"
#include "engine/command/components/KeyMapManager.h"
#include "engine/keyboard/DefaultKeyLayout.h"
#include "engine/keyboard/KeyMapContainer.h"
#include "engine/keyboard/TextKeyMapWriter.h"
#include "support/ZOMTempDir.h"

namespace {

std::string dataPath(const std::string& name) {
  return std::string(IME_KEYBOARD_DATA_DIR) + "/" + name;
}

const char* const kDataFiles[] = {"en-US_QWERTY.txt", "zh-TW_Zhuyin.txt", "ja-JP_Kana.txt",
                                  "ko-KR_Dubeolsik.txt", "zh-CN_Pinyin.txt"};

// Lets a unique_ptr own a layout that findLayout hands back through a raw pointer, so it is
// destroyed even when an ASSERT leaves the test early.
struct LayoutDeleter {
  void operator()(KeyboardLayout* layout) const { KeyboardLayout::destroy(layout); }
};

struct DescriptionDeleter {
  void operator()(KeyboardGeometryDescription* d) const { releaseGeometryDescription(d); }
};

// Joins the characters of a key's codes in order, so one comparison covers their number, order and
// values. The flags of the codes are not part of the result and need checks of their own.
std::u16string charactersOf(const LayoutKey& key) {
  std::u16string text;
  for (uint64_t c = 0; c < key.codeCount; ++c) text += key.codes[c].character;
  return text;
}

TEST(KeymapDescriptionTest, TheEnglishLayoutIsTheBuiltInDefault) {
  KeymapDescription english = readKeymapDescription(dataPath("en-US_QWERTY.txt"));
  const KeyboardLayout& layout = english.layout();
  // Must be an ASSERT: the loop below indexes the parsed keys up to the built-in count.
  ASSERT_EQ(layout.keyCount, kDefaultLayoutKeyCount);
  const LayoutKey* defaults = defaultLayoutKeys();
  for (size_t k = 0; k < kDefaultLayoutKeyCount; ++k) {
    EXPECT_EQ(layout.keys[k].keyId, defaults[k].keyId);
    EXPECT_EQ(layout.keys[k].keyCode, defaults[k].keyCode);
    EXPECT_EQ(charactersOf(layout.keys[k]), charactersOf(defaults[k])) << "key " << k + 1;
    for (int g = 0; g < 4; ++g) EXPECT_EQ(layout.keys[k].geometry[g], defaults[k].geometry[g]);
  }
}

class KeymapDataTest : public ::testing::TestWithParam<const char*> {
 protected:
  // gtest builds a new fixture for each test and parameter, so the files of one run cannot be
  // found by another.
  zomtest::TempDir dir_;
};

TEST_P(KeymapDataTest, RoundTripsThroughAContainer) {
  KeymapDescription description = readKeymapDescription(dataPath(GetParam()));
  KeyboardLayout& layout = description.layout();
  char path[KeyMapContainer::kPathCapacity];
  const std::string folder = dir_.path() + "/";
  // The path is derived from the descriptor and then passed to both the store and the lookup, so
  // this has to succeed first.
  ASSERT_EQ(KeyMapContainer::containerPath(folder.c_str(), layout.descriptor, path, sizeof path),
            kKeyMapOk);
  ASSERT_EQ(KeyMapContainer::storeLayout(layout.descriptor, layout, path), kKeyMapOk);
  KeyboardLayout* found = nullptr;
  ASSERT_EQ(KeyMapContainer::findLayout(layout.descriptor, &found, path), kKeyMapOk);
  std::unique_ptr<KeyboardLayout, LayoutDeleter> holder(found);
  EXPECT_EQ(found->descriptor.id, layout.descriptor.id);
  EXPECT_EQ(found->descriptor.keyboardType, layout.descriptor.keyboardType);
  // Stops here on a mismatch, because the loop reads both key arrays with the one count.
  ASSERT_EQ(found->keyCount, layout.keyCount);
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    EXPECT_EQ(found->keys[k].keyCode, layout.keys[k].keyCode);
    EXPECT_EQ(found->keys[k].keyFlags, layout.keys[k].keyFlags);
    EXPECT_EQ(charactersOf(found->keys[k]), charactersOf(layout.keys[k]));
  }
}

TEST_P(KeymapDataTest, RoundTripsThroughATextKeyMap) {
  KeymapDescription description = readKeymapDescription(dataPath(GetParam()));
  const KeyboardLayout& layout = description.layout();
  const std::string path = dir_ / "layout.vqm";
  // Only borrows the key array, which belongs to the description above and must live until the map
  // is written.
  const TextKeyMapRecord record{layout.descriptor.id, layout.descriptor.keyboardType,
                                layout.keyCount, layout.keys};
  ASSERT_EQ(writeTextKeyMap(&record, path.c_str()), kKeyMapOk);
  KeyMap map;
  ASSERT_TRUE(map.load(path.c_str(), KeyMap::kLoadFull));
  ASSERT_EQ(map.keyCount(), layout.keyCount);
  EXPECT_EQ(map.keyboardType(), layout.descriptor.keyboardType);
  for (uint64_t k = 0; k < layout.keyCount; ++k) {
    for (uint64_t c = 0; c < layout.keys[k].codeCount; ++c) {
      uint8_t keyId = 0;
      // Looks up in the opposite direction to the layout, from character to key. A character
      // placed on two keys of a data file would fail here for one of them.
      ASSERT_EQ(map.findKeyOfCode(layout.keys[k].codes[c].character, &keyId), 1);
      EXPECT_EQ(keyId, layout.keys[k].keyId);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, KeymapDataTest, ::testing::ValuesIn(kDataFiles));

// The Zhuyin layout drawn on a screen: keys 100 x 120 with gaps of 8, each row shifted right by
// 30 from the one above, the first row at the top edge.
TEST(KeymapGeometryTest, TheZhuyinLayoutFallsIntoFourRowsWithOpenOuterEdges) {
  KeymapDescription zhuyin = readKeymapDescription(dataPath("zh-TW_Zhuyin.txt"));
  KeyboardLayout layout = zhuyin.layout();
  // A copy of the keys, since their geometry is about to be overwritten. The layout points into
  // this vector from then on, so it must not be resized or destroyed before the geometry is
  // described.
  std::vector<LayoutKey> keys(layout.keys, layout.keys + layout.keyCount);
  for (LayoutKey& key : keys) {
    // Row and column have to be read before the same array is refilled with pixel edges in the
    // order left, right, top, bottom. Row 1, column 2 gives left 30 + 216 = 246, right 346, top
    // 128 and bottom 248.
    const uint32_t row = key.geometry[0];
    const uint32_t column = key.geometry[1];
    const uint32_t left = 30 * row + 108 * column;
    const uint32_t top = 128 * row;
    key.geometry[0] = left;
    key.geometry[1] = left + 100;
    key.geometry[2] = top;
    key.geometry[3] = top + 120;
  }
  layout.keys = keys.data();
  // The area is 512 for four rows of 128, and 1278 for the largest row shift, 90, plus eleven
  // columns of 108. The rightmost key ends at 1180, so every key fits inside.
  KeyboardLayoutWithGeometry input{layout, 4 * 128, 90 + 11 * 108, 1.0};
  KeyboardGeometryDescription* made = nullptr;
  ASSERT_EQ(KeyMapManager::describeGeometry(&input, &made), kKeyMapOk);
  std::unique_ptr<KeyboardGeometryDescription, DescriptionDeleter> description(made);
  EXPECT_EQ(description->rowRecordCount, 4u);
  const size_t rowLengths[4] = {11, 10, 10, 10};
  // Runs on across the rows, because the described keys form one flat array in row order.
  size_t k = 0;
  for (uint64_t row = 0; row < 4; ++row) {
    for (uint64_t column = 0; column < rowLengths[row]; ++column, ++k) {
      const GeometryKey& key = description->keys[k];
      EXPECT_EQ(key.row, row) << k;
      EXPECT_EQ(key.column, column) << k;
      const bool first = column == 0;
      const bool last = column + 1 == rowLengths[row];
      // A key between the ends of its row must have neither flag, so the expected value is 0
      // there.
      EXPECT_EQ(key.edgeFlags, (first ? kKeyEdgeOpenLeft : 0u) | (last ? kKeyEdgeOpenRight : 0u))
          << k;
      // The gap is measured to the left neighbour: a step of 108 less a width of 100 leaves 8. The
      // first key of a row has no such neighbour and is expected to hold 1.
      EXPECT_EQ(key.gap, first ? 1 : 8) << k;
    }
  }

  // The geometry is filled from the description, then built, and only then queried.
  KeyboardGeometry geometry;
  ASSERT_EQ(KeyMapManager::fillGeometry(&geometry, description.get()), kKeyMapOk);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  const KeyRect* b = geometry.keyOfCharacter(u'\u3105', nullptr);
  const KeyRect* p = geometry.keyOfCharacter(u'\u3106', nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(geometry.keyRelation(b, p), kKeyRelationAdjacentRow);
  EXPECT_EQ(geometry.nearestKey(5, 60), b) << "the top-left key, at top 0";
  // The second row's first key starts at x 30 and spans y 128 to 248, so this point lies 20 to the
  // left of it at mid-height.
  EXPECT_EQ(geometry.nearestKey(10, 128 + 60), p) << "left of Q, through its open left edge";
}

struct BadDescription {
  const char* name;
  const char* text;
  const char* message;
};

class KeymapDescriptionErrorTest : public ::testing::TestWithParam<BadDescription> {};

TEST_P(KeymapDescriptionErrorTest, NamesTheLineItCannotTake) {
  const BadDescription& c = GetParam();
  try {
    parseKeymapDescription(c.text, "test.txt");
    // FAIL returns from the test rather than throwing, so the handler below does not catch it. An
    // exception of another type also escapes the handler and is reported by gtest as a failure.
    FAIL() << "accepted";
  } catch (const std::runtime_error& error) {
    // Looks for a fragment, so a case checks the line number only if its expected text includes
    // one.
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, KeymapDescriptionErrorTest,
    ::testing::Values(
        BadDescription{"UnknownStatement", "tag en\ncolour red\n", "test.txt:2: unknown"},
        BadDescription{"ShortKey", "key 1 Q 0 0 1\n", "test.txt:1: key needs"},
        BadDescription{"BadNumber", "key x Q 0 0 1 1 q\n", "not a number: x"},
        BadDescription{"TwoCharacterCode", "key 1 QW 0 0 1 1 q\n", "one character"},
        BadDescription{"BadFlags", "key 1 Q 0 0 1 1 q/zz\n", "not a number: zz"},
        BadDescription{"NoKeys", "tag en\nname A\nsubname B\n", "at least one key"},
        BadDescription{"NoTag", "name A\nsubname B\nkey 1 Q 0 0 1 1 q\n", "tag, name"}),
    [](const ::testing::TestParamInfo<BadDescription>& info) {
      // Becomes part of the test's name, so it must be unique and made of letters, digits or
      // underscores.
      return std::string(info.param.name);
    });

TEST(KeymapDescriptionTest, ReadsCharactersFlagsAndQualifier) {
  // The key line mixes the accepted forms: a raw UTF-8 character, a U+ code with flags after a
  // slash, and a slash that is itself the character, followed by /1. It ends in CRLF, while the
  // other lines end in LF and include a comment and a blank one.
  KeymapDescription d = parseKeymapDescription(
      "# comment\n\ntag ja\nqualifier Kana\nname N\nsubname S\ntype 3\nid 9\n"
      "key 4 U+00A5 1 2 1 2 \xE3\x81\x82 U+3041/40000 //1\r\n",
      "inline");
  const KeyboardLayout& layout = d.layout();
  EXPECT_STREQ(layout.descriptor.languageQualifier, "Kana");
  EXPECT_EQ(layout.descriptor.id, 9u);
  ASSERT_EQ(layout.keyCount, 1u);
  EXPECT_EQ(layout.keys[0].keyCode, 0xA5u);
  EXPECT_EQ(layout.keys[0].geometry[3], 2u);
  EXPECT_EQ(charactersOf(layout.keys[0]), u"\u3042\u3041/");
  // Flags are read as hexadecimal without a prefix: 40000 means 0x40000.
  EXPECT_EQ(layout.keys[0].codes[1].flags, 0x40000u);
  EXPECT_EQ(layout.keys[0].codes[2].flags, 0x1u);
  // The key's flags are those of its codes ORed together: 0 | 0x40000 | 0x1.
  EXPECT_EQ(layout.keys[0].keyFlags, 0x40001u);
}

}  // namespace
