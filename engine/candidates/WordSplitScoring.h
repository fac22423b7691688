// Bounds of split readings against the typed length n: a revised reading may need at most one
// edit per three typed units, rounded up (costs are in thousandths of an edit), and a completion
// after an elided prefix may run at most ceil(n / 3) units past the typed word.
#pragma once

#include <cstdint>

inline constexpr uint64_t kCorrectionCostPerEdit = 1000;

inline constexpr uint64_t ceilThird(uint64_t n) { return (n + 2) / 3; }

inline constexpr bool withinCorrectionBound(uint64_t cost, uint64_t typedLength) {
  return cost <= kCorrectionCostPerEdit * ceilThird(typedLength);
}

// The prefix form and the completion of an elided split stand for the typed word.
inline constexpr bool completionWithinThird(uint64_t prefixFormLength, uint64_t completionLength,
                                            uint64_t typedLength) {
  return prefixFormLength + completionLength <= typedLength + ceilThird(typedLength);
}
