#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/dictionary/CodecArray.h"

// The Burrows-Wheeler stage of codec types 1 and 2. Its stream is the primary index (u32,
// big-endian) followed by the last column of the sorted cyclic rotations of the text; the primary
// index is the row of the rotation that begins with the text's second byte, which is the row
// whose last byte is the text's first byte.

class InverseBwtDecoder {
 public:
  // Restores the text of the stream `input` into `output` and stores its length in `*written`.
  // Returns false when the stream is shorter than its primary index, when the text does not fit
  // `output`, when the primary index is not a row of the column, or when the work vector cannot
  // be allocated.
  bool decode(std::span<const uint8_t> input, std::span<uint8_t> output, uint64_t* written);

 private:
  // transform_[row] is the row of the rotation that follows the rotation of `row` in the text.
  CodecArray<uint32_t> transform_;
};

// Writes the stream of `text` (primary index, then last column) into `*stream`. Returns false for
// texts of more than 0xFFFFFFFF - 4 bytes. Sorting the rotations takes 20 bytes of memory per text
// byte. May throw std::bad_alloc.
bool burrowsWheelerForward(std::span<const uint8_t> text, std::vector<uint8_t>* stream);
