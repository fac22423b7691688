// KeyboardGeometry: building the grid, the character table with its ranges and the key-pair
// matrix.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CharClass.h"
#include "KeyboardGeometry.h"

namespace {

// ceiling(size / parts), at most INT32_MAX; 0 without parts.
int32_t cellSize(uint64_t size, uint64_t parts) {
  if (parts == 0) return 0;
  // Rounding up makes the cells cover the whole keyboard: a width of 1085 in 10 parts gives 109,
  // whereas 108 would leave the last 5 units without a column.
  const uint64_t cell = (size + parts - 1) / parts;
  return cell > INT32_MAX ? INT32_MAX : static_cast<int32_t>(cell);
}

int64_t centreOf(int32_t start, int32_t size) { return int64_t{start} + size / 2; }

}  // namespace

EngineResult KeyboardGeometry::build() {
  if (keyCount_ == 0 || keys_ == nullptr) return kResultBufferTooSmall;
  EngineResult result = kResultSuccess;
  // Each structure is its own marker: a null pointer or a cleared flag means still to be built. A
  // step that fails must leave its marker unset, and later steps are then skipped, so the next
  // call resumes at the failed one.
  if (grid_ == nullptr) result = buildGrid();
  if (result == kResultSuccess && !charactersBuilt_) result = buildCharacterTable();
  if (result == kResultSuccess && matrix_ == nullptr) result = buildMatrix();
  return result;
}

// A key is listed in a cell when its centre lies strictly within the key radius of one of the
// cell's four corners.
EngineResult KeyboardGeometry::buildGrid() {
  cellWidth_ = cellSize(width_, gridColumns_);
  cellHeight_ = cellSize(height_, gridRows_);
  const uint64_t cells = gridRows_ * gridColumns_;
  grid_ = static_cast<GeometryCell*>(std::calloc(cells, sizeof(GeometryCell)));
  if (grid_ == nullptr) return kResultOutOfMemory;
  // A keyboard without width or height keeps an allocated grid of empty cells. build() then treats
  // the grid as done, and cellAt() returns no cell because of the zero size.
  if (cellWidth_ == 0 || cellHeight_ == 0) return kResultSuccess;
  // One scratch list serves all cells. It has room for every key, the most that a single cell can
  // list, and each cell then gets a copy of just the part it needs.
  auto* listed = static_cast<int32_t*>(std::malloc(keyCount_ * sizeof(int32_t)));
  if (listed == nullptr) {
    freeGrid();
    return kResultOutOfMemory;
  }
  for (uint64_t r = 0; r < gridRows_; ++r) {
    for (uint64_t c = 0; c < gridColumns_; ++c) {
      const int64_t x0 = static_cast<int64_t>(c) * cellWidth_;
      const int64_t y0 = static_cast<int64_t>(r) * cellHeight_;
      // The far corners are the last units inside the cell, not the first of the next: a cell 108
      // wide starting at 0 ends at 107.
      const int64_t x1 = x0 + cellWidth_ - 1;
      const int64_t y1 = y0 + cellHeight_ - 1;
      int32_t count = 0;
      // Going through the keys in ascending order gives each cell its key order, on which the
      // first, last and tie rules of the point lookups rest.
      for (uint64_t k = 0; k < keyCount_; ++k) {
        const KeyRect& key = keys_[k];
        const auto near = [&](int64_t x, int64_t y) {
          return static_cast<double>(key.centreDistance2(x, y)) < keyRadiusSquared_;
        };
        // With a radius of 50, a key centred at (30, 30) is listed in the cell at the origin,
        // since 900 + 900 = 1800 is below 2500.
        if (near(x0, y0) || near(x1, y0) || near(x1, y1) || near(x0, y1)) {
          listed[count++] = static_cast<int32_t>(k);
        }
      }
      if (count == 0) continue;
      GeometryCell& cell = grid_[r * gridColumns_ + c];
      cell.keys = static_cast<int32_t*>(std::malloc(count * sizeof(int32_t)));
      if (cell.keys == nullptr) {
        std::free(listed);
        // Also frees the lists of the cells already filled and sets grid_ back to null, so that
        // the next build() starts the grid afresh.
        freeGrid();
        return kResultOutOfMemory;
      }
      std::copy(listed, listed + count, cell.keys);
      cell.count = count;
    }
  }
  std::free(listed);
  return kResultSuccess;
}

EngineResult KeyboardGeometry::buildCharacterTable() {
  // An earlier attempt that ran out of memory may have left some entries behind; without this they
  // would appear twice.
  clearTables();
  for (uint64_t k = 0; k < keyCount_; ++k) {
    const KeyRect& key = keys_[k];
    for (uint64_t c = 0; c < key.characterCount; ++c) {
      const char16_t character = key.characters[c];
      const uint8_t punctuation = unicodeIsPunctuation(character) ? 1 : 0;
      // The entry keeps a pointer into keys_, so it is valid only as long as that array is.
      if (!characters_.append({character, &key, punctuation})) return kResultOutOfMemory;
    }
  }
  return buildCharacterRanges();
}

// Entries of one character keep their key order, so keyOfCharacter finds the first key.
EngineResult KeyboardGeometry::buildCharacterRanges() {
  CharKeyEntry* first = characters_.count() != 0 ? &characters_[0] : nullptr;
  std::stable_sort(
      first, first + characters_.count(),
      [](const CharKeyEntry& a, const CharKeyEntry& b) { return a.character < b.character; });
  for (uint64_t i = 0; i < characters_.count(); ++i) {
    const char16_t character = characters_[i].character;
    // Equal characters extend the range as well as consecutive ones: a, a, b, d gives the ranges
    // a-b from entry 0 and d-d from entry 3. The addition is done in int, so 0xFFFF + 1 does not
    // wrap to 0.
    if (i > 0 && character <= characters_[i - 1].character + 1) {
      ranges_[ranges_.count() - 1].last = character;
      continue;
    }
    if (!ranges_.append({character, character, i})) return kResultOutOfMemory;
  }
  rangeCount_ = ranges_.count();
  // Set only once both tables are complete; any earlier return leaves it false.
  charactersBuilt_ = true;
  return kResultSuccess;
}

EngineResult KeyboardGeometry::buildMatrix() {
  // Both orders of a pair get their own entry, as does each key with itself, so pairInfo() needs
  // no swapping.
  matrix_ = static_cast<KeyPairInfo*>(std::calloc(keyCount_ * keyCount_, sizeof(KeyPairInfo)));
  if (matrix_ == nullptr) return kResultOutOfMemory;
  for (uint64_t i = 0; i < keyCount_; ++i) {
    for (uint64_t j = 0; j < keyCount_; ++j) {
      const KeyRect& a = keys_[i];
      const KeyRect& b = keys_[j];
      const int64_t dx = std::llabs(centreOf(b.left, b.width) - centreOf(a.left, a.width));
      const int64_t dy = std::llabs(centreOf(b.top, b.height) - centreOf(a.top, a.height));
      KeyPairInfo& info = matrix_[i * keyCount_ + j];
      // Centres in line with each other need no square root. Otherwise offsets of 30 and 40 give
      // 50, with the products taken in double so that large offsets cannot overflow an integer.
      if (dx == 0) {
        info.distance = static_cast<float>(dy);
      } else if (dy == 0) {
        info.distance = static_cast<float>(dx);
      } else {
        info.distance = static_cast<float>(
            std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
      }
      info.relation = a.relationTo(b);
      info.weight = relationWeight(info.relation);
    }
  }
  return kResultSuccess;
}
