// The scoring and typed-word options the prediction core keeps for its candidate builders.
#pragma once

#include <cstdint>

// The scoring parameters of options 99 to 110, in their stored order.
struct ScoringParameters {
  int32_t option109 = 1;
  int32_t option110 = 255;
  int32_t option100 = 1;
  int32_t option104 = 0;
  uint64_t option101 = 0;
  double option102 = 0.2;
  double option103 = 0.9;
  int32_t option108 = 0;
  uint64_t option105 = 0;
  double option106 = 0.5;
  double option107 = 0.9;
  double option99 = 0.25;
};

// Options 130 and 131: adding a typed word no dictionary knows, and the promotion mode of the
// best correction (0 no cost limit, 1 at most 2000, 2 at most 1000).
struct TypedWordParameters {
  int32_t addUnknownWord = 0;
  int32_t promotionMode = 1;
};
