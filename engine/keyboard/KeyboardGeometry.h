// KeyboardGeometry: the on-screen shape of the current keyboard, for the trace decoder.
//
// One KeyRect per key: its rectangle in the caller's integer screen units, the characters it
// produces, its row and column and which of its edges are open (an open edge extends the key
// without bound on that side, so that a touch beside the outermost key of a row still lands on
// it). From these the geometry derives, on the first build() after it was filled:
// - a grid of 5 x 10 cells, each listing the keys whose centre lies within the key radius of one
//   of the cell's corners, so that a point lookup looks at one short list;
// - a character table sorted by character with ranges of consecutive characters, so that a
//   character lookup is a binary search over the ranges;
// - a key-pair matrix with each pair's centre distance and neighbour relation: 0 the same
//   position, 1 next to each other in a row, 2 overlapping neighbours in adjacent rows, 4 other
//   (3 is never produced); each relation has a fixed weight (2.5, 2.0, 1.5, 1.2, 0.0).
// reset() empties everything but the grid size and the weights. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"
#include "engine/base/RecordArray.h"

// Edge flags of a KeyRect.
inline constexpr uint32_t kKeyEdgeOpenLeft = 1;
inline constexpr uint32_t kKeyEdgeOpenRight = 2;
inline constexpr uint32_t kKeyEdgeOpenTop = 4;
inline constexpr uint32_t kKeyEdgeOpenBottom = 8;

// Key relations.
inline constexpr int32_t kKeyRelationSamePosition = 0;
inline constexpr int32_t kKeyRelationRowNeighbour = 1;
inline constexpr int32_t kKeyRelationAdjacentRow = 2;
inline constexpr int32_t kKeyRelationOther = 4;

struct KeyRect {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  int32_t gap;           // to the previous key of its row; 1 for a row's first key
  char16_t* characters;  // owned; the first one lower-cased
  uint64_t characterCount;
  uint32_t edgeFlags;  // kKeyEdgeOpen*
  uint64_t row;
  uint64_t column;
  uint64_t index;  // position in the key array, and row and column in the matrix

  // Inside the rectangle, right and bottom edges excluded unless open; an open edge reaches
  // without bound.
  bool contains(int64_t x, int64_t y) const;
  // (left + width / 2 - x)^2 + (top + height / 2 - y)^2 in integers (halves cut towards zero);
  // saturates at INT64_MAX.
  int64_t centreDistance2(int64_t x, int64_t y) const;
  // The relation of this key to other.
  int32_t relationTo(const KeyRect& other) const;
};

struct GeometryCell {
  int32_t* keys;  // owned, indexes in key order
  int32_t count;
};

struct CharKeyEntry {
  char16_t character;
  const KeyRect* key;
  uint8_t punctuation;  // unicodeIsPunctuation of the character
};

struct CharRange {
  char16_t first;
  char16_t last;
  uint64_t start;  // index of the first entry of first in the character table
};

struct KeyPairInfo {
  float distance;  // between the key centres
  int32_t relation;
  float weight;  // of the relation
};

// Carried by the description and kept; their meaning belongs to the caller.
struct GeometryRowRecord {
  uint64_t first;
  uint32_t second;
};

struct GeometryKey {
  int32_t left;
  int32_t top;
  int32_t width;
  int32_t height;
  int32_t gap;
  const char16_t* characters;
  uint64_t characterCount;
  uint32_t edgeFlags;
  uint64_t row;
  uint64_t column;
};

// What a geometry is filled from; the filler copies everything.
struct KeyboardGeometryDescription {
  uint64_t keyboardWidth;
  uint64_t keyboardHeight;
  float keyRadius;
  uint64_t rowRecordCount;
  GeometryRowRecord* rowRecords;
  uint64_t keyCount;
  GeometryKey* keys;
};

// Two key indexes, as the trace decoder pairs them.
struct KeyIndexPair {
  int32_t first;
  int32_t second;
};

class KeyboardGeometry {
 public:
  static constexpr uint64_t kGridRows = 5;
  static constexpr uint64_t kGridColumns = 10;
  static constexpr int kRelationCount = 5;

  KeyboardGeometry();
  ~KeyboardGeometry();
  KeyboardGeometry(const KeyboardGeometry&) = delete;
  KeyboardGeometry& operator=(const KeyboardGeometry&) = delete;

  // Takes the row records and keys (malloc'ed arrays, each key's characters too) into the
  // geometry's ownership and derives the radius squared and, with keys, the nearest-key
  // threshold: t = (sum over the keys of their smaller side + gap) x 1.4 / key count, cut to an
  // integer, squared.
  void setDescription(uint64_t width, uint64_t height, uint64_t rowRecordCount,
                      GeometryRowRecord* rowRecords, uint64_t keyCount, KeyRect* keys,
                      float keyRadius);
  // Builds what is missing: grid, character table with ranges, matrix. 1; 89 without keys; 16
  // when memory runs out (what failed is built again by the next call).
  EngineResult build();
  // Frees keys, row records, grid and matrix, empties the tables and zeroes sizes, radius and
  // thresholds. The grid size and the relation weights stay.
  void reset();

  // The grid cell under a point; none outside the keyboard or before build().
  const GeometryCell* cellAt(int64_t x, int64_t y) const;
  // The key at an index; none for -1 or beyond the keys.
  const KeyRect* keyAt(int64_t index) const;
  // The first key of the point's cell that contains the point, else the key of the cell whose
  // centre is nearest within the nearest-key threshold (a later one wins a tie); -1 for none.
  int32_t nearestKeyIndex(int64_t x, int64_t y) const;
  const KeyRect* nearestKey(int64_t x, int64_t y) const;
  // Count 0 outside the keyboard; 1 with the nearest key within the radius (maybe -1) when no key
  // contains the point; else 2: the containing key (the last one in the cell) and the nearest
  // other key (maybe -1).
  void keysAt(int64_t x, int64_t y, int32_t indexes[2], int32_t* count) const;
  void keysAtPoint(int64_t x, int64_t y, const KeyRect** a, const KeyRect** b) const;
  // The first key (in key order) that carries the character, or none; *punctuation (optional)
  // receives its punctuation flag.
  const KeyRect* keyOfCharacter(char16_t character, uint8_t* punctuation) const;
  // -1 when either key is none.
  int32_t keyRelation(const KeyRect* a, const KeyRect* b) const;
  int32_t characterRelation(char16_t a, char16_t b) const;
  // The matrix entry of two keys of this geometry, or none before build().
  const KeyPairInfo* pairInfo(const KeyRect* a, const KeyRect* b) const;
  // Appends the first key of the same row one column to the left (not sought in column 0) and
  // the first one column to the right, in key order. 1, or 16 when the array cannot grow.
  EngineResult rowNeighbours(const KeyRect* key, RecordArray<const KeyRect*>* out) const;
  static bool samePair(const void* ignored, const KeyIndexPair* a, const KeyIndexPair* b);

  uint64_t gridRows() const { return gridRows_; }
  uint64_t gridColumns() const { return gridColumns_; }
  uint64_t keyboardWidth() const { return width_; }
  uint64_t keyboardHeight() const { return height_; }
  float keyRadius() const { return keyRadius_; }
  float keyRadiusSquared() const { return keyRadiusSquared_; }
  float nearestKeyThreshold() const { return nearestKeyThreshold_; }
  uint64_t rowRecordCount() const { return rowRecordCount_; }
  const GeometryRowRecord* rowRecords() const { return rowRecords_; }
  uint64_t keyCount() const { return keyCount_; }
  const KeyRect* keys() const { return keys_; }
  int32_t cellWidth() const { return cellWidth_; }
  int32_t cellHeight() const { return cellHeight_; }
  const RecordArray<CharKeyEntry>& characterTable() const { return characters_; }
  const RecordArray<CharRange>& rangeTable() const { return ranges_; }
  uint64_t rangeCount() const { return rangeCount_; }
  float relationWeight(int32_t relation) const;

 private:
  EngineResult buildGrid();
  EngineResult buildCharacterTable();
  EngineResult buildCharacterRanges();
  EngineResult buildMatrix();
  void freeGrid();
  // Empties the character and range tables (their memory stays).
  void clearTables();

  uint64_t gridRows_ = kGridRows;
  uint64_t gridColumns_ = kGridColumns;
  uint64_t width_ = 0;
  uint64_t height_ = 0;
  float keyRadius_ = 0;
  float keyRadiusSquared_ = 0;
  float nearestKeyThreshold_ = 0;
  uint64_t rowRecordCount_ = 0;
  GeometryRowRecord* rowRecords_ = nullptr;
  uint64_t keyCount_ = 0;
  KeyRect* keys_ = nullptr;
  int32_t cellWidth_ = 0;
  int32_t cellHeight_ = 0;
  GeometryCell* grid_ = nullptr;
  RecordArray<CharKeyEntry> characters_;
  RecordArray<CharRange> ranges_;
  uint64_t rangeCount_ = 0;
  bool charactersBuilt_ = false;
  KeyPairInfo* matrix_ = nullptr;
  float relationWeights_[kRelationCount] = {2.5f, 2.0f, 1.5f, 1.2f, 0.0f};
};
