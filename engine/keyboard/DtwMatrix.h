// DtwMatrix: the growable cell matrix of the trace decoder's word alignment.
//
// Cell (c, r) pairs column c with anchor c - 1 of the trace and row r with entry r - 1 of a
// word's reduced key path. The borders are fixed: (0, 0) has total and row minimum 0, every
// other cell of row 0 and of column 0 the largest float, so that an alignment starts in the
// corner. The matrix only grows; rows and borders survive between decodes, which lets the
// decoder reuse the rows of a common path prefix from one word to the next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

inline constexpr float kDtwBorder = 3.4028235e38f;

struct DtwCell {
  float localCost;
  int32_t step;  // 0 from the diagonal, 1 from the previous column, 2 from the previous row
  float total;
  int32_t kind;
  float bestNeighbour;  // the smallest total of the three predecessors
  float rowMinimum;     // the smallest total of the row from column 1 up to this one
};

class DtwMatrix {
 public:
  static constexpr uint64_t kInitialSize = 20;

  DtwMatrix() = default;
  ~DtwMatrix() { release(); }
  DtwMatrix(const DtwMatrix&) = delete;
  DtwMatrix& operator=(const DtwMatrix&) = delete;

  // 20 x 20 cells with the borders set; 16 when memory runs out (nothing stays allocated).
  EngineResult init();
  void release();
  // At least n + 1 columns / rows; 16 when memory runs out (the matrix stays usable as it was).
  EngineResult ensureColumns(uint64_t n);
  EngineResult ensureRows(uint64_t n);

  DtwCell& at(uint64_t column, uint64_t row) { return rows_[row][column]; }
  const DtwCell& at(uint64_t column, uint64_t row) const { return rows_[row][column]; }
  uint64_t columnCount() const { return columns_; }
  uint64_t rowCount() const { return rowCount_; }

 private:
  static void setBorder(DtwCell* cell);

  DtwCell** rows_ = nullptr;
  uint64_t columns_ = 0;
  uint64_t rowCount_ = 0;
};
