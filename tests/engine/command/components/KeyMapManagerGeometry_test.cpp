/*
 * Checks the two steps from a keyboard layout to the geometry the engine searches. First
 * describeGeometry() derives rows, columns, open edges and character lists from the key edges of a
 * layout; then a KeyMapManager fills a KeyboardGeometry from that description. FourRows supplies
 * the same staggered layout to both halves, so a change to its sizes or letters shifts expected
 * numbers in each. A filled geometry is built before keys are looked up in it, and a description
 * is freed by its holder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/command/components/KeyMapManager.h"
#include "engine/keyboard/KeyMapTestSupport.h"

namespace {

using keymaptest::OwnedLayout;

// A description has its own release function and must not be deleted directly. unique_ptr skips
// the deleter for null, so a failed describe() needs no special case.
struct DescriptionDeleter {
  void operator()(KeyboardGeometryDescription* d) const { releaseGeometryDescription(d); }
};
using DescriptionHolder = std::unique_ptr<KeyboardGeometryDescription, DescriptionDeleter>;

// Keeps the geometry public, so a test can look at what the manager filled in through the source
// interface.
class GeometryHolder : public KeyboardGeometrySource {
 public:
  KeyboardGeometry* keyboardGeometry() override { return &geometry; }
  KeyboardGeometry geometry;
};

// A four-row layout with its key edges (left, right, top, bottom): rows of 10, 9, 7 and 3 keys,
// 60 wide and 80 high with gaps of 4, each row shifted right by 20 from the one above; the
// first row at top 0. Each key produces its capital letter first (or a digit), the small letter
// second.
struct FourRows {
  static constexpr const char* kRows[4] = {"1234567890", "QWERTYUIO", "ASDFGHJ", "ZXC"};

  FourRows() : layout("en-US", "Rows", "Std", 1) {
    uint32_t id = 1;
    for (uint32_t r = 0; r < 4; ++r) {
      const std::string keys = kRows[r];
      for (uint32_t c = 0; c < keys.size(); ++c) {
        // Keys repeat every 64 units, 60 for the key and 4 for the gap. W, in row 1 and column 1,
        // gets left 84, right 144, top 84 and bottom 164.
        const uint32_t left = 20 * r + 64 * c;
        const uint32_t top = 84 * r;
        std::u16string characters(1, static_cast<char16_t>(keys[c]));
        // Digits come before 'A' in the character set and stay single; Q becomes "Qq".
        if (keys[c] >= 'A') characters += static_cast<char16_t>(keys[c] - 'A' + 'a');
        layout.key(id++, keys[c], characters, {left, left + 60, top, top + 80});
      }
    }
  }

  KeyboardLayoutWithGeometry withGeometry() {
    // Height comes before width: 336 and 700.
    return {layout.layout(), 4 * 84, 20 * 3 + 64 * 10, 0.8};
  }

  DescriptionHolder describe() {
    KeyboardLayoutWithGeometry input = withGeometry();
    KeyboardGeometryDescription* made = nullptr;
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failure
    // the holder is null, and callers check for that.
    EXPECT_EQ(KeyMapManager::describeGeometry(&input, &made), kKeyMapOk);
    return DescriptionHolder(made);
  }

  OwnedLayout layout;
};

TEST(DescribeGeometryTest, PlacesEveryKeyOfAFourRowLayoutInItsRowAndColumn) {
  FourRows rows;
  DescriptionHolder description = rows.describe();
  ASSERT_NE(description, nullptr);
  ASSERT_EQ(description->keyCount, 29u);
  EXPECT_EQ(description->rowRecordCount, 4u);
  EXPECT_EQ(description->rowRecords[3].first, 1u);
  EXPECT_EQ(description->rowRecords[3].second, 2u);
  // Equals 0.8, the factor given by withGeometry(), times the key width of 60.
  EXPECT_FLOAT_EQ(description->keyRadius, 48.0f);
  EXPECT_EQ(description->keyboardWidth, 700u);
  EXPECT_EQ(description->keyboardHeight, 336u);
  // Runs on across the rows, since the description keeps the keys in layout order.
  size_t k = 0;
  for (uint64_t r = 0; r < 4; ++r) {
    const size_t rowLength = std::string(FourRows::kRows[r]).size();
    for (uint64_t c = 0; c < rowLength; ++c, ++k) {
      const GeometryKey& key = description->keys[k];
      EXPECT_EQ(key.row, r) << "key " << k << (r == 0 ? " (a row at top 0)" : "");
      EXPECT_EQ(key.column, c) << "key " << k;
      uint32_t edges = 0;
      if (c == 0) edges |= kKeyEdgeOpenLeft;
      if (c + 1 == rowLength) edges |= kKeyEdgeOpenRight;
      EXPECT_EQ(key.edgeFlags, edges) << "key " << k;
      // The gap is the distance to the key on the left. The first key of a row has 1, however far
      // the row is shifted.
      EXPECT_EQ(key.gap, c == 0 ? 1 : 4) << "key " << k;
      EXPECT_EQ(key.width, 60);
      EXPECT_EQ(key.height, 80);
      EXPECT_EQ(key.top, static_cast<int32_t>(84 * r));
    }
  }
}

TEST(DescribeGeometryTest, KeepsTheFirstCodeLowerCasedAndDropsOtherKeysFirstCodes) {
  OwnedLayout layout("en", "X", "Y", 1);
  // First codes are compared as given, before lower-casing: 'A' is dropped from key 2, but the 'a'
  // in key 1 stays. Key 3 has 63 codes, of which 50 are looked at: C, the dropped second C and 48
  // times x, which leaves 49 characters.
  layout.key(1, 'A', u"Aa\u00E0B", {0, 10, 0, 10})
      .key(2, 'B', u"bA", {10, 20, 0, 10})
      .key(3, 'C', u"CC" + std::u16string(60, u'x') + u"z", {20, 30, 0, 10});
  KeyboardLayoutWithGeometry input{layout.layout(), 10, 30, 1.0};
  KeyboardGeometryDescription* made = nullptr;
  ASSERT_EQ(KeyMapManager::describeGeometry(&input, &made), kKeyMapOk);
  DescriptionHolder description(made);
  const auto characters = [&](int k) {
    const GeometryKey& key = description->keys[k];
    return std::u16string(key.characters, key.characterCount);
  };
  EXPECT_EQ(characters(0), u"aa\u00E0B") << "the first character lower-cased; b is no first code";
  EXPECT_EQ(characters(1), u"b") << "A is key 1's first code";
  EXPECT_EQ(characters(2), u"c" + std::u16string(48, u'x'))
      << "its own first code again is dropped too; no more than 50 codes are looked at";
}

TEST(DescribeGeometryTest, ALoneKeyInARowIsOpenOnBothSides) {
  OwnedLayout layout("en", "X", "Y", 1);
  // Each key is both the first and the last of its row. The second starts at top 10, where the
  // first ends, and so opens row 1.
  layout.key(1, ' ', u" ", {0, 100, 0, 10}).key(2, 'A', u"a", {0, 10, 10, 20});
  KeyboardLayoutWithGeometry input{layout.layout(), 20, 100, 1.0};
  KeyboardGeometryDescription* made = nullptr;
  ASSERT_EQ(KeyMapManager::describeGeometry(&input, &made), kKeyMapOk);
  DescriptionHolder description(made);
  EXPECT_EQ(description->keys[0].edgeFlags, kKeyEdgeOpenLeft | kKeyEdgeOpenRight);
  EXPECT_EQ(description->keys[1].edgeFlags, kKeyEdgeOpenLeft | kKeyEdgeOpenRight);
  EXPECT_EQ(description->keys[1].row, 1u);
}

TEST(DescribeGeometryTest, RefusesLayoutsItCannotDescribe) {
  KeyboardGeometryDescription* made = nullptr;
  EXPECT_EQ(KeyMapManager::describeGeometry(nullptr, &made), kKeyMapBadArgument);
  OwnedLayout empty("en", "X", "Y", 1);
  KeyboardLayoutWithGeometry noKeys{empty.layout(), 10, 10, 1.0};
  EXPECT_EQ(KeyMapManager::describeGeometry(&noKeys, &made), kKeyMapBadArgument);
  OwnedLayout silent("en", "X", "Y", 1);
  silent.key(1, 'A', u"a", {0, 10, 0, 10}).key(2, 'B', u"", {10, 20, 0, 10});
  KeyboardLayoutWithGeometry withoutCodes{silent.layout(), 10, 20, 1.0};
  // A single key without characters refuses the whole layout, with a code of its own. The output
  // pointer is still null after all three refusals.
  EXPECT_EQ(KeyMapManager::describeGeometry(&withoutCodes, &made), kKeyMapKeyWithoutCodes);
  EXPECT_EQ(made, nullptr);
}

// The four-row layout's description, filled into a geometry through the manager.
class SetKeyboardGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    description_ = rows_.describe();
    ASSERT_NE(description_, nullptr);
    ASSERT_EQ(manager_.setKeyboardGeometry(description_.get()), kKeyMapOk);
  }

  FourRows rows_;
  DescriptionHolder description_;
  GeometryHolder holder_;
  // Takes the address of holder_, which therefore has to be declared first.
  KeyMapManager manager_{&holder_};
};

TEST_F(SetKeyboardGeometryTest, FillsTheEngineGeometryFromADerivedDescription) {
  KeyboardGeometry& geometry = holder_.geometry;
  ASSERT_EQ(geometry.keyCount(), 29u);
  // Filling sets the keys; the lookups below come after this build.
  ASSERT_EQ(geometry.build(), kResultSuccess);
  // The first row has 10 keys, so index 10 is Q, the first key of the second row.
  EXPECT_EQ(geometry.keys()[10].characters[0], u'q') << "the first character lower-cased";
  EXPECT_EQ(geometry.keys()[10].index, 10u);

  const KeyRect* w = geometry.keyOfCharacter(u'w', nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->row, 1u);
  EXPECT_EQ(w->column, 1u);
  EXPECT_EQ(geometry.nearestKey(w->left + 30, w->top + 40), w);
  // The point (2, 292) is level with the middle of the bottom row, whose first key starts at 60.
  EXPECT_EQ(geometry.nearestKey(2, 84 * 3 + 40)->characters[1], u'z')
      << "left of the shifted bottom row, through its open left edge";
  EXPECT_EQ(geometry.characterRelation(u'q', u'w'), kKeyRelationRowNeighbour);
  EXPECT_EQ(geometry.characterRelation(u'q', u'a'), kKeyRelationAdjacentRow);
  // Q is in row 1 and Z in row 3, so they are neither in the same row nor in adjacent ones.
  EXPECT_EQ(geometry.characterRelation(u'q', u'z'), kKeyRelationOther);
  RecordArray<const KeyRect*> neighbours;
  ASSERT_EQ(geometry.rowNeighbours(w, &neighbours), kResultSuccess);
  ASSERT_EQ(neighbours.count(), 2u);
  EXPECT_EQ(neighbours[0]->characters[0], u'q');
  EXPECT_EQ(neighbours[1]->characters[0], u'e');
}

TEST_F(SetKeyboardGeometryTest, WithoutAGeometryOrWithABadDescriptionNothingIsFilled) {
  KeyMapManager alone;
  const KeyboardGeometryDescription empty{};
  EXPECT_EQ(alone.setKeyboardGeometry(&empty), kKeyMapMissingObject);

  ASSERT_EQ(holder_.geometry.keyCount(), 29u);
  // Copies the struct but not the key array, which still belongs to description_. Just the count
  // differs, and 256 is refused.
  KeyboardGeometryDescription tooMany = *description_;
  tooMany.keyCount = 256;
  EXPECT_EQ(manager_.setKeyboardGeometry(&tooMany), kKeyMapBadArgument);
  EXPECT_EQ(holder_.geometry.keyCount(), 0u) << "a failed fill leaves the geometry reset";
  EXPECT_EQ(manager_.setKeyboardGeometry(nullptr), kKeyMapBadArgument);
}

}  // namespace
