// Typed numbers prepared for the number, time and date candidates: thousands separators in the
// integer part, and the dates and times a string of 2 to 8 digits can mean.
#pragma once

#include <cstdint>
#include <vector>

#include "zomsysmem/zomtime.h"

struct LeadingZeroFlags;

class NumberExpressions {
 public:
  // inputType: the CJK bridge's, alphabetic without one.
  explicit NumberExpressions(uint32_t inputType) : inputType_(inputType) {}

  // Separators between the thousands of the integer part of a text of 4 to 15 units, in the
  // width of the digit before each; 1 when the text (room for capacity units) changed.
  static uint8_t insertThousandsSeparators(char16_t* text, uint64_t capacity);
  // The dates and times the digits can mean in the day order (1: day first), with the leading
  // zeros of each into flags; none under Japanese input for more than four digits.
  std::vector<ZOMDateTime> addNumberTimeDateCandidates(const char16_t* digits,
                                                       std::vector<LeadingZeroFlags>* flags,
                                                       int order) const;

 private:
  uint32_t inputType_;
};
