#pragma once

#include <cstdint>
#include <span>
#include <vector>

// The move-to-front stage of codec types 1 and 2. Each byte is coded as the position of its value
// in a table that starts as 0, 1, ..., 255 and has every value moved to the front once used.

class MoveToFrontDecoder {
 public:
  MoveToFrontDecoder();

  // Decodes `input` into the first input.size() bytes of `output`; false when `output` is
  // shorter.
  bool decode(std::span<const uint8_t> input, std::span<uint8_t> output);

 private:
  uint8_t working_[256];
  uint8_t initial_[256];
};

// Appends the move-to-front coding of `input` to `*output`.
void moveToFrontEncode(std::span<const uint8_t> input, std::vector<uint8_t>* output);
