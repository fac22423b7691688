// Bounded copies into the fixed text fields of the split readings, and the count queries the
// readings make. Every copy states the room of its field; a text that does not fit is refused,
// never cut, so that a reading never stands for a word it does not hold.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/core/WordSplitState.h"

namespace wordsplit {

inline constexpr uint8_t kHangulB = 66;
inline constexpr uint8_t kHangulS = 83;
inline bool isHangul(uint8_t id) { return id == kHangulB || id == kHangulS; }

// The pass's result for a text that does not fit its field or a failed comparison.
inline constexpr EngineResult kResultFieldOverflow = 0;

// dst (room for capacity units, its NUL included) := the first n units of src and a NUL; false,
// dst untouched, when they do not fit.
inline bool copyInto(char16_t* dst, uint64_t capacity, const char16_t* src, uint64_t n) {
  if (n >= capacity) return false;
  std::copy_n(src, n, dst);
  dst[n] = 0;
  return true;
}

// Appends n units at dst[*length]; false, nothing written, when they and the NUL do not fit.
inline bool appendInto(char16_t* dst, uint64_t capacity, uint64_t* length, const char16_t* src,
                       uint64_t n) {
  if (*length + n >= capacity) return false;
  std::copy_n(src, n, dst + *length);
  *length += n;
  dst[*length] = 0;
  return true;
}

inline bool setTyped(SplitWordPart& part, const char16_t* text, uint64_t n) {
  if (!copyInto(part.typed, kSplitTextUnits + 1, text, n)) return false;
  part.typedLength = static_cast<int64_t>(n);
  return true;
}

inline bool setCompleted(SplitWordPart& part, const char16_t* text, uint64_t n) {
  if (!copyInto(part.completed, kSplitTextUnits + 1, text, n)) return false;
  part.completedLength = static_cast<int64_t>(n);
  return true;
}

inline bool acceptable(EngineResult result) { return result == 1 || result == 3; }

// Whether one of the first count units of text is a digit.
bool containsDigit(const char16_t* text, uint64_t count);

}  // namespace wordsplit
