/*
 * Keeps a table of separately allocated rows, grows it in either direction and fills in the border
 * cells. init has to succeed before anything can grow, since both ensure methods refuse a matrix
 * without rows. They raise the stored counts only after the last allocation has succeeded, so
 * cells within the old counts stay usable after a failure.
 */
#include "DtwMatrix.h"

#include <cstdlib>
#include <cstring>

void DtwMatrix::setBorder(DtwCell* cell) {
  std::memset(cell, 0, sizeof(DtwCell));
  cell->total = kDtwBorder;
  cell->rowMinimum = kDtwBorder;
}

EngineResult DtwMatrix::init() {
  release();
  rows_ = static_cast<DtwCell**>(std::calloc(kInitialSize, sizeof(DtwCell*)));
  if (rows_ == nullptr) return kResultOutOfMemory;
  for (uint64_t r = 0; r < kInitialSize; ++r) {
    rows_[r] = static_cast<DtwCell*>(std::calloc(kInitialSize, sizeof(DtwCell)));
    if (rows_[r] == nullptr) {
      // Tells release how many rows exist, so that it frees just these.
      rowCount_ = r;
      release();
      return kResultOutOfMemory;
    }
  }
  rowCount_ = kInitialSize;
  columns_ = kInitialSize;
  for (uint64_t c = 0; c < columns_; ++c) setBorder(&rows_[0][c]);
  for (uint64_t r = 1; r < rowCount_; ++r) setBorder(&rows_[r][0]);
  // Must follow the border loops, which have just given the corner the largest float.
  rows_[0][0].total = 0;
  rows_[0][0].rowMinimum = 0;
  return kResultSuccess;
}

void DtwMatrix::release() {
  if (rows_ != nullptr) {
    for (uint64_t r = 0; r < rowCount_; ++r) std::free(rows_[r]);
    std::free(rows_);
  }
  rows_ = nullptr;
  rowCount_ = 0;
  columns_ = 0;
}

EngineResult DtwMatrix::ensureColumns(uint64_t n) {
  if (rows_ == nullptr) return kResultOutOfMemory;
  // Column 0 is border, so 25 anchors need 26 columns.
  if (n + 1 <= columns_) return kResultSuccess;
  if (n + 1 > SIZE_MAX / sizeof(DtwCell)) return kResultOutOfMemory;
  const uint64_t wanted = n + 1;
  for (uint64_t r = 0; r < rowCount_; ++r) {
    void* grown = std::realloc(rows_[r], wanted * sizeof(DtwCell));
    if (grown == nullptr) {
      // Rows already grown keep their larger size; the column count stays what every row has.
      return kResultOutOfMemory;
    }
    rows_[r] = static_cast<DtwCell*>(grown);
    // realloc leaves the added cells undefined. The start is columns_, even for a row that an
    // earlier failed call had already lengthened.
    std::memset(rows_[r] + columns_, 0, (wanted - columns_) * sizeof(DtwCell));
  }
  for (uint64_t c = columns_; c < wanted; ++c) setBorder(&rows_[0][c]);
  columns_ = wanted;
  return kResultSuccess;
}

EngineResult DtwMatrix::ensureRows(uint64_t n) {
  if (rows_ == nullptr) return kResultOutOfMemory;
  if (n + 1 <= rowCount_) return kResultSuccess;
  const uint64_t wanted = n + 1;
  if (wanted > SIZE_MAX / sizeof(DtwCell*)) return kResultOutOfMemory;
  void* grown = std::realloc(rows_, wanted * sizeof(DtwCell*));
  if (grown == nullptr) return kResultOutOfMemory;
  rows_ = static_cast<DtwCell**>(grown);
  for (uint64_t r = rowCount_; r < wanted; ++r) {
    rows_[r] = static_cast<DtwCell*>(std::calloc(columns_, sizeof(DtwCell)));
    if (rows_[r] == nullptr) {
      // Only the new rows go; the moved pointer array still holds the old ones, and rowCount_
      // still counts just those.
      for (uint64_t k = rowCount_; k < r; ++k) std::free(rows_[k]);
      return kResultOutOfMemory;
    }
    setBorder(&rows_[r][0]);
  }
  rowCount_ = wanted;
  return kResultSuccess;
}
