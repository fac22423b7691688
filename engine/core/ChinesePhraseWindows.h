// The phrases found in a window of a Chinese reading's segments, and the typed key that narrows
// them.
#pragma once

#include <cstdint>
#include <string>

#include "WordId.h"

// The kind of the candidate that converts a whole Chinese reading phrase by phrase.
inline constexpr int32_t kSegmentationCandidateKind = 11;

struct WindowPhrase {
  double score = 0;
  std::u16string text;
  WordId first = 0;  // its first and last characters
  WordId last = 0;
};

struct TypedKey {
  int32_t trieIndex = -1;
  uint64_t keyId = 0;
  uint64_t typedFrom = 0;
};
