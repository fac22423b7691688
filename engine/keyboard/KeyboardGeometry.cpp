// KeyboardGeometry: filling, resetting and the lookups. The derived structures are built in
// KeyboardGeometryBuild.cpp.
#include "KeyboardGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A squared distance limit as an integer: value + 1, cut towards zero.
int64_t limitOf(float value) {
  // Callers accept a distance while it is <= the limit, so a threshold of 16900 still admits
  // 16901, and 2.25 becomes 3.
  const double limit = static_cast<double>(value) + 1.0;
  // Converting a double beyond the int64_t range is undefined, so huge limits are clamped before
  // the cast.
  return limit >= 9.0e18 ? INT64_MAX : static_cast<int64_t>(limit);
}

int64_t centreOf(int32_t start, int32_t size) { return int64_t{start} + size / 2; }

}  // namespace

bool KeyRect::contains(int64_t x, int64_t y) const {
  // The sums are 64-bit so that left + width cannot overflow. An open edge lifts only its own
  // bound: with left 0, width 100 and just the left edge open, x = -5 passes because -5 <= 100,
  // while x = 100 still fails the right-hand test.
  const int64_t right = int64_t{left} + width;
  const int64_t bottom = int64_t{top} + height;
  return (x >= left || ((edgeFlags & kKeyEdgeOpenLeft) != 0 && x <= right)) &&
         (x < right || ((edgeFlags & kKeyEdgeOpenRight) != 0 && x >= left)) &&
         (y >= top || ((edgeFlags & kKeyEdgeOpenTop) != 0 && y <= bottom)) &&
         (y < bottom || ((edgeFlags & kKeyEdgeOpenBottom) != 0 && y >= top));
}

int64_t KeyRect::centreDistance2(int64_t x, int64_t y) const {
  // With both differences below 2^31, each square stays below 2^62 and the sum cannot wrap.
  // Anything farther away gets the largest distance.
  constexpr uint64_t kReach = uint64_t{1} << 31;
  const int64_t dx = centreOf(left, width) - x;
  const int64_t dy = centreOf(top, height) - y;
  const uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx);
  const uint64_t ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
  if (ax >= kReach || ay >= kReach) return INT64_MAX;
  const uint64_t sum = ax * ax + ay * ay;
  return sum > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(sum);
}

int32_t KeyRect::relationTo(const KeyRect& other) const {
  // The order of the tests decides: keys that share a top-left corner count as the same position
  // whatever their rows and columns say, and so does a key compared with itself.
  if (left == other.left && top == other.top) return kKeyRelationSamePosition;
  // Adding 1 on either side, instead of subtracting, keeps column 0 from wrapping in unsigned
  // arithmetic.
  if (row == other.row && (column == other.column + 1 || other.column == column + 1)) {
    return kKeyRelationRowNeighbour;
  }
  // Both ends of the other key's span count as inside. Just this key's left and right edges are
  // tested, so the answer can depend on which of the two keys asks.
  const auto within = [&other](int64_t x) {
    return other.left <= x && x <= int64_t{other.left} + other.width;
  };
  if ((row == other.row + 1 || other.row == row + 1) &&
      (within(left) || within(int64_t{left} + width))) {
    return kKeyRelationAdjacentRow;
  }
  return kKeyRelationOther;
}

KeyboardGeometry::KeyboardGeometry() = default;

KeyboardGeometry::~KeyboardGeometry() { reset(); }

void KeyboardGeometry::setDescription(uint64_t width, uint64_t height, uint64_t rowRecordCount,
                                      GeometryRowRecord* rowRecords, uint64_t keyCount,
                                      KeyRect* keys, float keyRadius) {
  width_ = width;
  height_ = height;
  rowRecordCount_ = rowRecordCount;
  rowRecords_ = rowRecords;
  keyCount_ = keyCount;
  keys_ = keys;
  keyRadius_ = keyRadius;
  keyRadiusSquared_ = keyRadius * keyRadius;
  // The average below divides by the key count; without keys the threshold is left as it was.
  if (keyCount == 0) return;
  int64_t sum = 0;
  for (uint64_t k = 0; k < keyCount; ++k)
    sum += std::min(keys[k].width, keys[k].height) + keys[k].gap;
  // Two keys of 100 x 120 and 80 x 120 with gaps 1 and 5 give a sum of 101 + 85 = 186, t = 130.2,
  // and a threshold of 130 * 130 = 16900.
  const float t = static_cast<float>(sum) * 1.4f / static_cast<float>(keyCount);
  const float whole = static_cast<float>(static_cast<int64_t>(t));
  nearestKeyThreshold_ = whole * whole;
}

void KeyboardGeometry::reset() {
  std::free(rowRecords_);
  rowRecords_ = nullptr;
  rowRecordCount_ = 0;
  // The characters must be freed while the key array still holds their pointers, and keyCount_ is
  // zeroed only after this loop has used it.
  for (uint64_t k = 0; k < keyCount_; ++k) std::free(keys_[k].characters);
  std::free(keys_);
  keys_ = nullptr;
  keyCount_ = 0;
  freeGrid();
  std::free(matrix_);
  matrix_ = nullptr;
  // The character entries point into the keys just freed, so they have to go as well. Clearing
  // charactersBuilt_ with them makes the next build() fill the tables again.
  clearTables();
  charactersBuilt_ = false;
  width_ = 0;
  height_ = 0;
  cellWidth_ = 0;
  cellHeight_ = 0;
  keyRadius_ = 0;
  keyRadiusSquared_ = 0;
  nearestKeyThreshold_ = 0;
}

void KeyboardGeometry::clearTables() {
  // The callback does nothing because the entries own no memory: their key pointers refer to
  // elements of keys_.
  const auto keep = [](const auto&) {};
  characters_.clear(keep);
  ranges_.clear(keep);
  rangeCount_ = 0;
}

void KeyboardGeometry::freeGrid() {
  if (grid_ == nullptr) return;
  // Cells without keys hold null, which free() ignores, so buildGrid() can also call this on a
  // half-filled grid.
  for (uint64_t i = 0; i < gridRows_ * gridColumns_; ++i) std::free(grid_[i].keys);
  std::free(grid_);
  grid_ = nullptr;
}

const GeometryCell* KeyboardGeometry::cellAt(int64_t x, int64_t y) const {
  // The sign tests come first so that the casts see no negative value, and the cell size tests
  // keep the divisions below from dividing by zero.
  if (grid_ == nullptr || x < 0 || y < 0 || static_cast<uint64_t>(x) >= width_ ||
      static_cast<uint64_t>(y) >= height_ || cellWidth_ <= 0 || cellHeight_ <= 0) {
    return nullptr;
  }
  // Cells are stored row by row: with cells of 108 x 80 and 10 columns, the point (250, 170) falls
  // in row 2, column 2, which is index 22.
  const uint64_t index =
      static_cast<uint64_t>(y / cellHeight_) * gridColumns_ + static_cast<uint64_t>(x / cellWidth_);
  return index < gridRows_ * gridColumns_ ? &grid_[index] : nullptr;
}

const KeyRect* KeyboardGeometry::keyAt(int64_t index) const {
  return index >= 0 && static_cast<uint64_t>(index) < keyCount_ ? &keys_[index] : nullptr;
}

int32_t KeyboardGeometry::nearestKeyIndex(int64_t x, int64_t y) const {
  const GeometryCell* cell = cellAt(x, y);
  if (cell == nullptr) return -1;
  int32_t best = -1;
  int64_t limit = limitOf(nearestKeyThreshold_);
  // A containing key ends the search at once, even when an earlier key's centre was close enough
  // to be remembered. Until then each accepted distance becomes the new limit, so best holds the
  // nearest centre so far.
  for (int32_t i = 0; i < cell->count; ++i) {
    const KeyRect& key = keys_[cell->keys[i]];
    if (key.contains(x, y)) return cell->keys[i];
    const int64_t d = key.centreDistance2(x, y);
    if (d <= limit) {
      best = cell->keys[i];
      limit = d;
    }
  }
  return best;
}

const KeyRect* KeyboardGeometry::nearestKey(int64_t x, int64_t y) const {
  return keyAt(nearestKeyIndex(x, y));
}

void KeyboardGeometry::keysAt(int64_t x, int64_t y, int32_t indexes[2], int32_t* count) const {
  indexes[0] = -1;
  indexes[1] = -1;
  *count = 0;
  const GeometryCell* cell = cellAt(x, y);
  if (cell == nullptr) return;
  int32_t containing = -1;
  int32_t nearest = -1;
  int64_t limit = limitOf(keyRadiusSquared_);
  for (int32_t i = 0; i < cell->count; ++i) {
    const KeyRect& key = keys_[cell->keys[i]];
    // There is no early return here, unlike in nearestKeyIndex(), because the nearest other key is
    // wanted too. Containing keys skip the distance test, so the same key is not reported twice.
    if (key.contains(x, y)) {
      containing = cell->keys[i];
      continue;
    }
    const int64_t d = key.centreDistance2(x, y);
    if (d <= limit) {
      nearest = cell->keys[i];
      limit = d;
    }
  }
  // A count of 1 says that no key contains the point, not that a key was found: indexes[0] may
  // still be -1.
  if (containing == -1) {
    indexes[0] = nearest;
    *count = 1;
  } else {
    indexes[0] = containing;
    indexes[1] = nearest;
    *count = 2;
  }
}

void KeyboardGeometry::keysAtPoint(int64_t x, int64_t y, const KeyRect** a,
                                   const KeyRect** b) const {
  int32_t indexes[2];
  int32_t count = 0;
  // The count tells which slots are meaningful, and keyAt() turns a -1 in them into null.
  keysAt(x, y, indexes, &count);
  *a = count > 0 ? keyAt(indexes[0]) : nullptr;
  *b = count > 1 ? keyAt(indexes[1]) : nullptr;
}

// The ranges narrow the search; within the table, entries of one character may repeat (a
// character on several keys), so the entry is found by a lower bound rather than by its offset
// in the range.
const KeyRect* KeyboardGeometry::keyOfCharacter(char16_t character, uint8_t* punctuation) const {
  const CharRange* rangesEnd = ranges_.begin() + rangeCount_;
  // This finds the first range that ends at or after the character. With ranges a-c and x-z, 'm'
  // lands on x-z and is rejected because 'x' is greater than 'm'.
  const CharRange* range =
      std::lower_bound(ranges_.begin(), rangesEnd, character,
                       [](const CharRange& r, char16_t c) { return r.last < c; });
  if (range == rangesEnd || range->first > character) return nullptr;
  // If 'a' is on two keys, the entries are a, a, b: 'b' sits at offset 2 of its range although it
  // is only one character after 'a'.
  const CharKeyEntry* entry =
      std::lower_bound(characters_.begin() + range->start, characters_.end(), character,
                       [](const CharKeyEntry& e, char16_t c) { return e.character < c; });
  if (entry == characters_.end() || entry->character != character) return nullptr;
  if (punctuation != nullptr) *punctuation = entry->punctuation;
  return entry->key;
}

const KeyPairInfo* KeyboardGeometry::pairInfo(const KeyRect* a, const KeyRect* b) const {
  // The index tests keep the access inside the matrix, which has keyCount_ entries per row: with
  // 30 keys, the pair (2, 5) is entry 65.
  if (matrix_ == nullptr || a == nullptr || b == nullptr || a->index >= keyCount_ ||
      b->index >= keyCount_) {
    return nullptr;
  }
  return &matrix_[a->index * keyCount_ + b->index];
}

int32_t KeyboardGeometry::keyRelation(const KeyRect* a, const KeyRect* b) const {
  if (a == nullptr || b == nullptr) return -1;
  const KeyPairInfo* info = pairInfo(a, b);
  // Before the matrix exists the relation is worked out from the rectangles by the same
  // relationTo() that fills the matrix.
  return info != nullptr ? info->relation : a->relationTo(*b);
}

int32_t KeyboardGeometry::characterRelation(char16_t a, char16_t b) const {
  // A character that no key carries yields null, and so a relation of -1.
  return keyRelation(keyOfCharacter(a, nullptr), keyOfCharacter(b, nullptr));
}

EngineResult KeyboardGeometry::rowNeighbours(const KeyRect* key,
                                             RecordArray<const KeyRect*>* out) const {
  if (key == nullptr || out == nullptr) return kResultMissingObject;
  // Column 0 has no left neighbour, so that side counts as found and the scan can stop as soon as
  // the right one turns up.
  bool leftFound = key->column == 0;
  bool rightFound = false;
  for (uint64_t k = 0; k < keyCount_ && !(leftFound && rightFound); ++k) {
    const KeyRect& other = keys_[k];
    if (other.row != key->row) continue;
    const bool isLeft = !leftFound && other.column + 1 == key->column;
    const bool isRight = !rightFound && other.column == key->column + 1;
    if (!isLeft && !isRight) continue;
    // A neighbour appended before a failure stays in the array.
    if (!out->append(&other)) return kResultOutOfMemory;
    leftFound = leftFound || isLeft;
    rightFound = rightFound || isRight;
  }
  return kResultSuccess;
}

bool KeyboardGeometry::samePair(const void*, const KeyIndexPair* a, const KeyIndexPair* b) {
  return a != nullptr && b != nullptr && a->first == b->first && a->second == b->second;
}

float KeyboardGeometry::relationWeight(int32_t relation) const {
  // The range test lets callers pass the -1 of keyRelation(), which weighs 0.
  return relation >= 0 && relation < kRelationCount ? relationWeights_[relation] : 0.0f;
}
