/*
 * Checks how a keyboard geometry turns a list of key rectangles into lookups by point, by
 * character and by pair of keys. fill hands malloc'ed records to setDescription, build then
 * derives the tables, and the lookups answer with indexes or with pointers into the geometry's own
 * key array. The nearest-key threshold can be read before build. Expected values are worked out by
 * hand, either from the five-key fixture or from a small keyboard laid out for one test.
 */
#include "KeyboardGeometry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A key for setDescription: malloc'ed characters, as the geometry takes ownership of them.
struct KeySpec {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  std::u16string characters;
  uint32_t edgeFlags = 0;
  uint64_t row = 0;
  uint64_t column = 0;
  int32_t gap = 1;
};

// Fills geometry with the keys; the keyboard is width x height with the key radius.
void fill(KeyboardGeometry& geometry, const std::vector<KeySpec>& specs, uint64_t width,
          uint64_t height, float radius) {
  // The spare record keeps the request above zero bytes when the list is empty.
  auto* keys = static_cast<KeyRect*>(std::calloc(specs.size() + 1, sizeof(KeyRect)));
  for (size_t k = 0; k < specs.size(); ++k) {
    const KeySpec& s = specs[k];
    KeyRect& key = keys[k];
    // k is stored as the key's own index. The characters pointer stays null, with a count of 0,
    // for a key without characters.
    key = {s.left,      s.top, s.width,  s.height, s.gap, nullptr, s.characters.size(),
           s.edgeFlags, s.row, s.column, k};
    if (!s.characters.empty()) {
      key.characters = static_cast<char16_t*>(std::malloc(s.characters.size() * sizeof(char16_t)));
      // No terminator is copied, so characterCount is the sole bound for reading the text: "c," is
      // stored as two units.
      std::memcpy(key.characters, s.characters.data(), s.characters.size() * sizeof(char16_t));
    }
  }
  auto* rows = static_cast<GeometryRowRecord*>(std::malloc(sizeof(GeometryRowRecord)));
  rows[0] = {1, 2};
  // Nothing is freed here, because the arrays pass to the geometry with this call. The caller
  // still has to call build before it uses the derived tables.
  geometry.setDescription(width, height, 1, rows, specs.size(), keys, radius);
}

// Three keys in a row and two under them, 100 wide and 100 high, offset by half a key:
//   a [0,100)   b [100,200)  c [200,300)      top 0
//      d [50,150)   e [150,250)               top 100
// The outer keys of each row are open to the side.
class KeyboardGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // c carries a comma as well, for the punctuation test. The lower row covers x 50 to 249 of a
    // keyboard 300 wide, so the strips at both its ends are reached through the open edges of d
    // and e.
    fill(geometry_,
         {{0, 0, 100, 100, u"a", kKeyEdgeOpenLeft, 0, 0},
          {100, 0, 100, 100, u"b", 0, 0, 1},
          {200, 0, 100, 100, u"c,", kKeyEdgeOpenRight, 0, 2},
          {50, 100, 100, 100, u"d", kKeyEdgeOpenLeft, 1, 0},
          {150, 100, 100, 100, u"e", kKeyEdgeOpenRight, 1, 1}},
         300, 200, 150.0f);
    // A fatal failure in SetUp keeps googletest from running the test body, so the tests can rely
    // on built tables.
    ASSERT_EQ(geometry_.build(), kResultSuccess);
  }

  KeyboardGeometry geometry_;
};

TEST(KeyRectTest, OpenEdgesExtendTheKey) {
  struct Case {
    const char* name;
    uint32_t flags;
    int64_t x;
    int64_t y;
    bool inside;
  };
  // The key covers x 100 to 199 and y 0 to 99, its right and bottom limits being exclusive. An
  // open edge lifts the limit on its own side alone: with the left edge open (99, 50) is inside,
  // but (99, 101) still fails at the closed bottom.
  const Case cases[] = {
      {"Inside", 0, 150, 50, true},
      {"LeftEdgeBelongs", 0, 100, 50, true},
      {"RightEdgeClosed", 0, 200, 50, false},
      {"RightEdgeOpen", kKeyEdgeOpenRight, 200, 50, true},
      {"FarRightOpen", kKeyEdgeOpenRight, 5000, 50, true},
      {"JustLeftClosed", 0, 99, 50, false},
      {"JustLeftOpen", kKeyEdgeOpenLeft, 99, 50, true},
      {"FarLeftOpen", kKeyEdgeOpenLeft, -400, 50, true},
      {"BottomEdgeClosed", 0, 150, 100, false},
      {"BottomEdgeOpen", kKeyEdgeOpenBottom, 150, 140, true},
      {"AboveTopOpen", kKeyEdgeOpenTop, 150, -3, true},
      {"AboveTopClosed", 0, 150, -3, false},
      {"OpenLeftButBelow", kKeyEdgeOpenLeft, 99, 101, false},
  };
  for (const Case& c : cases) {
    const KeyRect key{100, 0, 100, 100, 1, nullptr, 0, c.flags, 0, 0, 0};
    EXPECT_EQ(key.contains(c.x, c.y), c.inside) << c.name;
  }
}

TEST(KeyRectTest, CentreDistanceUsesIntegerHalves) {
  const KeyRect key{0, 0, 5, 7, 1, nullptr, 0, 0, 0, 0, 0};  // centre (2, 3)
  EXPECT_EQ(key.centreDistance2(2, 3), 0);
  // The point is 5 - 2 = 3 and 7 - 3 = 4 away from the centre. Exact halves, 2.5 and 3.5, would
  // give 18.5 instead of 25.
  EXPECT_EQ(key.centreDistance2(5, 7), 9 + 16);
  // The square of about 4.6e18 does not fit in 64 bits. The result has to stop at INT64_MAX, since
  // a wrapped value could make a far key look near.
  EXPECT_EQ(key.centreDistance2(INT64_MAX / 2, 0), INT64_MAX);
}

TEST_F(KeyboardGeometryTest, RelationsAndWeightsFollowRowsAndOverlaps) {
  const KeyRect* keys = geometry_.keys();
  struct Case {
    int a;
    int b;
    int32_t relation;
    float weight;
  };
  // Keys in neighbouring rows are related when their x ranges overlap: b [100, 200) shares 50
  // units with d [50, 150) and 50 with e [150, 250). d ends at 150 and c starts at 200, so that
  // pair is unrelated, as are a and c with b between them.
  const Case cases[] = {
      {0, 0, kKeyRelationSamePosition, 2.5f}, {0, 1, kKeyRelationRowNeighbour, 2.0f},
      {1, 0, kKeyRelationRowNeighbour, 2.0f}, {0, 2, kKeyRelationOther, 0.0f},
      {1, 3, kKeyRelationAdjacentRow, 1.5f},  {1, 4, kKeyRelationAdjacentRow, 1.5f},
      {3, 1, kKeyRelationAdjacentRow, 1.5f},  {3, 2, kKeyRelationOther, 0.0f},
  };
  for (const Case& c : cases) {
    const KeyPairInfo* info = geometry_.pairInfo(&keys[c.a], &keys[c.b]);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->relation, c.relation) << c.a << "-" << c.b;
    EXPECT_EQ(info->weight, c.weight) << c.a << "-" << c.b;
    EXPECT_EQ(geometry_.keyRelation(&keys[c.a], &keys[c.b]), c.relation);
  }
  // -1 means that a key is missing, which differs from kKeyRelationOther for two known keys that
  // are not neighbours. No key of the fixture carries 'q'.
  EXPECT_EQ(geometry_.keyRelation(nullptr, &keys[0]), -1);
  EXPECT_EQ(geometry_.characterRelation(u'a', u'b'), kKeyRelationRowNeighbour);
  EXPECT_EQ(geometry_.characterRelation(u'a', u'q'), -1);
}

TEST(KeyboardGeometryMatrixTest, AKeyOverTheGapIsAnAdjacentRowNeighbourOfBothAndFarRowsAreNot) {
  KeyboardGeometry geometry;
  // x spans [50, 150) and so crosses the border of a and b at 100, overlapping each by 50. y has
  // the same span one row further down: it overlaps a too, but two rows apart is too far for a
  // relation.
  fill(geometry,
       {{0, 0, 100, 100, u"a", 0, 0, 0},
        {100, 0, 100, 100, u"b", 0, 0, 1},
        {50, 100, 100, 100, u"x", 0, 1, 0},
        {50, 200, 100, 100, u"y", 0, 2, 0},
        {0, 300, 100, 100, u"z", 0, 3, 0}},
       200, 400, 100.0f);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  const KeyRect* k = geometry.keys();
  EXPECT_EQ(geometry.keyRelation(&k[2], &k[0]), kKeyRelationAdjacentRow);
  EXPECT_EQ(geometry.keyRelation(&k[2], &k[1]), kKeyRelationAdjacentRow);
  EXPECT_EQ(geometry.keyRelation(&k[0], &k[3]), kKeyRelationOther);
  EXPECT_EQ(geometry.pairInfo(&k[0], &k[3])->weight, 0.0f);
  // The centres of a and b are (50, 50) and (150, 50), those of x and y (100, 150) and (100, 250).
  // One difference is zero in each pair, so the distance is the other one.
  EXPECT_EQ(geometry.pairInfo(&k[0], &k[1])->distance, 100.0f) << "only horizontally apart";
  EXPECT_EQ(geometry.pairInfo(&k[2], &k[3])->distance, 100.0f) << "only vertically apart";
}

TEST(KeyboardGeometryMatrixTest, DistancesAreBetweenKeyCentres) {
  KeyboardGeometry geometry;
  fill(geometry, {{0, 0, 20, 20, u"a"}, {30, 0, 20, 20, u"b"}, {30, 40, 20, 20, u"c"}}, 100, 100,
       10.0f);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  const KeyRect* k = geometry.keys();
  // The centres are (10, 10), (40, 10) and (40, 50), a right triangle with sides 30 and 40 and the
  // hypotenuse 50 between a and c.
  EXPECT_EQ(geometry.pairInfo(&k[0], &k[1])->distance, 30.0f);
  EXPECT_EQ(geometry.pairInfo(&k[0], &k[2])->distance, 50.0f);
  EXPECT_EQ(geometry.pairInfo(&k[1], &k[2])->distance, 40.0f);
}

TEST(KeyboardGeometryThresholdTest, ComesFromTheKeysSmallerSidesAndGaps) {
  KeyboardGeometry geometry;
  std::vector<KeySpec> keys;
  for (int k = 0; k < 40; ++k) keys.push_back({k * 70, 0, 60, 80, u"", 0, 0, 0, 10});
  fill(geometry, keys, 2800, 80, 30.0f);
  // The smaller side is 60 and the gap 10, so the average over the keys is 70; 70 x 1.4 = 98, and
  // 98 squared is 9604. The height of 80 plays no part. build has not run: the description alone
  // sets this value.
  EXPECT_EQ(geometry.nearestKeyThreshold(), 9604.0f);
  EXPECT_EQ(geometry.keyRadiusSquared(), 900.0f);
}

TEST_F(KeyboardGeometryTest, TheNearestKeyIsTheContainingOneOrTheClosestCentre) {
  EXPECT_EQ(geometry_.nearestKeyIndex(150, 50), 1);
  // d starts at x 50 and e ends at 249, so neither rectangle reaches the points tested here and on
  // the next line.
  EXPECT_EQ(geometry_.nearestKeyIndex(10, 150), 3) << "open left edge of the lower row";
  EXPECT_EQ(geometry_.nearestKeyIndex(299, 199), 4) << "open right edge of the lower row";
  EXPECT_EQ(geometry_.nearestKey(250, 50), &geometry_.keys()[2]);
  // The keyboard's bounds come before open edges: c is open to the right and a to the left, yet x
  // 300 and x -1 find no key. Valid points have x from 0 to 299 and y from 0 to 199.
  EXPECT_EQ(geometry_.nearestKeyIndex(300, 50), -1) << "outside the keyboard width";
  EXPECT_EQ(geometry_.nearestKeyIndex(-1, 50), -1);
  EXPECT_EQ(geometry_.nearestKeyIndex(50, 200), -1);
  EXPECT_EQ(geometry_.cellAt(300, 50), nullptr);
  EXPECT_EQ(geometry_.keyAt(-1), nullptr);
  EXPECT_EQ(geometry_.keyAt(5), nullptr);
}

TEST(KeyboardGeometryNearestTest, AKeyOutsideTheThresholdIsNotNearest) {
  // Two keys 10 wide with a wide gap: the threshold is ((10 + 1) x 2 x 1.4 / 2)^2 = 15^2.
  KeyboardGeometry geometry;
  // The radius of 100 is large enough to list both keys in each grid cell, so it is the threshold
  // that rejects a point here and not an empty cell.
  fill(geometry, {{0, 0, 10, 10, u"a", 0, 0, 0, 1}, {90, 0, 10, 10, u"b", 0, 0, 1, 1}}, 100, 10,
       100.0f);
  ASSERT_EQ(geometry.nearestKeyThreshold(), 225.0f);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  // The points lie in the gap, outside both rectangles, and are measured from a's centre (5, 5).
  // b's centre (95, 5) is more than 70 away from each of them.
  EXPECT_EQ(geometry.nearestKeyIndex(19, 5), 0) << "distance 14";
  EXPECT_EQ(geometry.nearestKeyIndex(20, 5), 0) << "distance 15: 225 <= 226";
  EXPECT_EQ(geometry.nearestKeyIndex(21, 5), -1) << "distance 16: 256 > 226";
}

TEST_F(KeyboardGeometryTest, KeysAtAPointGiveTheContainingAndTheNearestOther) {
  int32_t indexes[2];
  int32_t count = -1;
  // b contains the point and comes first, although the order by distance is not what puts it
  // there. Among the others a's centre is 60 away, d's about 100, e's about 135 and c's 140, so a
  // takes the second place.
  geometry_.keysAt(110, 50, indexes, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(indexes[0], 1);
  EXPECT_EQ(indexes[1], 0);
  geometry_.keysAt(400, 50, indexes, &count);
  EXPECT_EQ(count, 0);
  const KeyRect* a = nullptr;
  const KeyRect* b = nullptr;
  geometry_.keysAtPoint(110, 50, &a, &b);
  EXPECT_EQ(a, &geometry_.keys()[1]);
  EXPECT_EQ(b, &geometry_.keys()[0]);
  // a and b still point to keys from the call before, so this also shows that a point outside the
  // keyboard sets both to null.
  geometry_.keysAtPoint(400, 50, &a, &b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(b, nullptr);
}

TEST(KeyboardGeometryKeysAtTest, WithoutAContainingKeyTheNearestComesAlone) {
  KeyboardGeometry geometry;
  fill(geometry, {{0, 0, 10, 10, u"a"}, {40, 0, 10, 10, u"b"}}, 50, 10, 30.0f);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  int32_t indexes[2];
  int32_t count = 0;
  // The point lies between the keys: b's centre (45, 5) is 15 away and a's (5, 5) is 25. b just
  // meets the threshold of 15 squared, and a is not added as a second key.
  geometry.keysAt(30, 5, indexes, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(indexes[0], 1);
}

TEST(KeyboardGeometryCharacterTest, ConsecutiveCharactersShareARange) {
  KeyboardGeometry geometry;
  fill(geometry,
       {{0, 0, 10, 10, u"c"}, {10, 0, 10, 10, u"a"}, {20, 0, 10, 10, u"e"}, {30, 0, 10, 10, u"b"}},
       40, 10, 10.0f);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  // Sorted, the entries are a, b, c, e. The missing d splits them into a to c, starting at entry
  // 0, and e alone, starting at entry 3.
  ASSERT_EQ(geometry.rangeCount(), 2u);
  EXPECT_EQ(geometry.rangeTable()[0].first, u'a');
  EXPECT_EQ(geometry.rangeTable()[0].last, u'c');
  EXPECT_EQ(geometry.rangeTable()[1].first, u'e');
  EXPECT_EQ(geometry.rangeTable()[1].start, 3u);
  EXPECT_EQ(geometry.keyOfCharacter(u'b', nullptr), &geometry.keys()[3]);
  EXPECT_EQ(geometry.keyOfCharacter(u'e', nullptr), &geometry.keys()[2]);
  // d falls between the two ranges and z behind the last one.
  EXPECT_EQ(geometry.keyOfCharacter(u'd', nullptr), nullptr);
  EXPECT_EQ(geometry.keyOfCharacter(u'z', nullptr), nullptr);
}

TEST(KeyboardGeometryCharacterTest, ACharacterOnTwoKeysFindsAKeyThatCarriesIt) {
  // 'b' on keys 0 and 1: the entries a, b, b, c, d share one range, so an entry found by its
  // offset in the range would lie one place too early for c and d.
  KeyboardGeometry geometry;
  fill(geometry, {{0, 0, 10, 10, u"ab"}, {10, 0, 10, 10, u"bc"}, {20, 0, 10, 10, u"d"}}, 30, 10,
       10.0f);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  // d is the telling case: its offset 3 would hit the entry of c, on key 1, which carries no d.
  // For c the offset 2 would hit the second b, whose key 1 happens to carry c as well.
  for (char16_t character : {u'a', u'b', u'c', u'd'}) {
    const KeyRect* key = geometry.keyOfCharacter(character, nullptr);
    ASSERT_NE(key, nullptr) << char(character);
    const std::u16string carried(key->characters, key->characterCount);
    EXPECT_NE(carried.find(character), std::u16string::npos) << char(character);
  }
  EXPECT_EQ(geometry.keyOfCharacter(u'b', nullptr), &geometry.keys()[0]) << "the first key";
}

TEST_F(KeyboardGeometryTest, PunctuationIsFlaggedWithTheCharacter) {
  // 9 is neither answer, so both a written 1 and a written 0 are noticed. The flag goes with the
  // character and not with the key, since ',' and 'c' share key 2.
  uint8_t punctuation = 9;
  EXPECT_EQ(geometry_.keyOfCharacter(u',', &punctuation), &geometry_.keys()[2]);
  EXPECT_EQ(punctuation, 1);
  EXPECT_EQ(geometry_.keyOfCharacter(u'c', &punctuation), &geometry_.keys()[2]);
  EXPECT_EQ(punctuation, 0);
}

TEST_F(KeyboardGeometryTest, RowNeighboursAreTheKeysBesideInTheRow) {
  const KeyRect* keys = geometry_.keys();
  RecordArray<const KeyRect*> neighbours;
  EXPECT_EQ(geometry_.rowNeighbours(&keys[1], &neighbours), kResultSuccess);
  ASSERT_EQ(neighbours.count(), 2u);
  EXPECT_EQ(neighbours[0], &keys[0]);
  EXPECT_EQ(neighbours[1], &keys[2]);
  // The entries point into the geometry's key array, so there is nothing to release for them.
  // Emptying the array makes the next count cover d's neighbours alone.
  neighbours.clear([](const KeyRect*) {});
  EXPECT_EQ(geometry_.rowNeighbours(&keys[3], &neighbours), kResultSuccess);
  ASSERT_EQ(neighbours.count(), 1u);
  EXPECT_EQ(neighbours[0], &keys[4]);
}

TEST(KeyboardGeometryPairTest, SamePairNeedsTwoEqualPairs) {
  const KeyIndexPair a{1, 2};
  const KeyIndexPair b{1, 2};
  const KeyIndexPair c{2, 1};
  EXPECT_TRUE(KeyboardGeometry::samePair(nullptr, &a, &b));
  // The order within a pair counts: {1, 2} and {2, 1} name the same keys but are different pairs.
  EXPECT_FALSE(KeyboardGeometry::samePair(nullptr, &a, &c));
  EXPECT_FALSE(KeyboardGeometry::samePair(nullptr, &a, nullptr));
}

TEST(KeyboardGeometryLifecycleTest, WithoutKeysBuildAnswers89AndLookupsFindNothing) {
  KeyboardGeometry geometry;
  // The grid size is set from construction on and does not wait for a description.
  EXPECT_EQ(geometry.gridRows(), 5u);
  EXPECT_EQ(geometry.gridColumns(), 10u);
  EXPECT_EQ(geometry.build(), kResultBufferTooSmall);
  // Lookups must stay callable after a failed build and report that nothing was found.
  EXPECT_EQ(geometry.nearestKeyIndex(0, 0), -1);
  EXPECT_EQ(geometry.keyOfCharacter(u'a', nullptr), nullptr);
  int32_t indexes[2];
  int32_t count = -1;
  geometry.keysAt(0, 0, indexes, &count);
  EXPECT_EQ(count, 0);
}

TEST_F(KeyboardGeometryTest, ResetEmptiesAllButTheGridSizeAndWeights) {
  geometry_.reset();
  EXPECT_EQ(geometry_.keyCount(), 0u);
  EXPECT_EQ(geometry_.keyboardWidth(), 0u);
  EXPECT_EQ(geometry_.nearestKeyThreshold(), 0.0f);
  EXPECT_EQ(geometry_.rangeCount(), 0u);
  EXPECT_EQ(geometry_.cellAt(10, 10), nullptr);
  EXPECT_EQ(geometry_.gridRows(), 5u);
  EXPECT_EQ(geometry_.relationWeight(kKeyRelationRowNeighbour), 2.0f);
  // The reset geometry is back in the state without keys, so it needs a new description before
  // build can succeed.
  EXPECT_EQ(geometry_.build(), kResultBufferTooSmall);
}

TEST(KeyboardGeometryGridTest, AKeyIsListedInACellWhoseCornerIsWithinTheRadius) {
  // Keyboard 100 x 50: cells 10 x 10. A key centred at (55, 25) with radius 8 reaches the
  // corners (49..59, 19..29) of the cells around it only.
  KeyboardGeometry geometry;
  fill(geometry, {{50, 20, 10, 10, u"a"}}, 100, 50, 8.0f);
  ASSERT_EQ(geometry.build(), kResultSuccess);
  EXPECT_EQ(geometry.cellWidth(), 10);
  EXPECT_EQ(geometry.cellHeight(), 10);
  EXPECT_EQ(geometry.cellAt(55, 25)->count, 1);
  // This cell covers x 40 to 49 and y 20 to 29. Its corner (49, 29) is 6 and 4 away from the
  // centre, and 36 + 16 = 52 is within 8 squared = 64. The next cell to the left ends at x 39,
  // which is 16 away.
  EXPECT_EQ(geometry.cellAt(45, 25)->count, 1);
  EXPECT_EQ(geometry.cellAt(35, 25)->count, 0);
  EXPECT_EQ(geometry.nearestKeyIndex(35, 25), -1);
}

}  // namespace
