// The connection costs of a lattice converter's word classes: what it costs a word of right id r
// to be followed by a word of left id l.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cjktable {

struct ConnectionMatrix {
  uint16_t rights = 0;
  uint16_t lefts = 0;
  std::vector<int16_t> costs;  // rights x lefts, row by row
  int cost(uint16_t right, uint16_t left) const { return costs[size_t{right} * lefts + left]; }
};

}  // namespace cjktable
