// The record of session option 117, by which the key map manager hands the core the key map it
// has just written.
#pragma once

#include <cstdint>

// The value of session option 117: the key map file (without ".vqm") in the key map folder that
// the core is to load.
struct CustomKeyMapRecord {
  int32_t requestedVariant;  // always 0
  char name[4100];
  uint64_t nameLength;
};
static_assert(sizeof(CustomKeyMapRecord) == 4112);

inline constexpr uint32_t kOptionCustomKeyMapRecord = 117;
