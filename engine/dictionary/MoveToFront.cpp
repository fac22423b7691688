/*
 * Codes bytes as positions in a table of all 256 values, so recently used values get small
 * numbers, and decodes by repeating the same table moves. For example, 5, 5, 3 becomes 5, 0, 4,
 * because moving 5 to the front pushes 3 from position 3 to 4.
 */
#include "engine/dictionary/MoveToFront.h"

#include <cstring>

namespace {

void fillIdentity(uint8_t (&table)[256]) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
}

// Moves entry `position` to the front, shifting the entries before it up by one.
uint8_t moveToFront(uint8_t (&table)[256], uint8_t position) {
  const uint8_t value = table[position];
  if (position > 0) {
    std::memmove(table + 1, table, position);
    table[0] = value;
  }
  return value;
}

}  // namespace

MoveToFrontDecoder::MoveToFrontDecoder() { fillIdentity(initial_); }

bool MoveToFrontDecoder::decode(std::span<const uint8_t> input, std::span<uint8_t> output) {
  if (output.size() < input.size()) return false;
  // Restarting from the identity order keeps each call independent of earlier ones.
  std::memcpy(working_, initial_, sizeof working_);
  for (size_t i = 0; i < input.size(); ++i) output[i] = moveToFront(working_, input[i]);
  return true;
}

void moveToFrontEncode(std::span<const uint8_t> input, std::vector<uint8_t>* output) {
  uint8_t table[256];
  fillIdentity(table);
  output->reserve(output->size() + input.size());
  for (uint8_t value : input) {
    // The table stays a permutation of all byte values, so the search cannot fail.
    const uint8_t position = static_cast<uint8_t>(
        static_cast<const uint8_t*>(std::memchr(table, value, sizeof table)) - table);
    output->push_back(position);
    moveToFront(table, position);
  }
}
