// The correction-cost bound of a revised split reading. Costs are in thousandths of an edit; a
// reading may need at most one edit per three typed units, rounded up.
#pragma once

#include <cstdint>

inline constexpr uint64_t kCorrectionCostPerEdit = 1000;

inline constexpr uint64_t ceilThird(uint64_t n) { return (n + 2) / 3; }

inline constexpr bool withinCorrectionBound(uint64_t cost, uint64_t typedLength) {
  return cost <= kCorrectionCostPerEdit * ceilThird(typedLength);
}
