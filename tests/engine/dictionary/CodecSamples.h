#pragma once

// Texts for the codec tests.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// `size` bytes drawn uniformly from the values 0 to alphabet - 1.
inline std::vector<uint8_t> randomBytes(size_t size, uint32_t alphabet, uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<uint32_t> value(0, alphabet - 1);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(value(generator));
  return bytes;
}

// A random pattern of `period` bytes repeated up to `size` bytes.
inline std::vector<uint8_t> repeatedPattern(size_t size, size_t period, uint32_t seed) {
  const std::vector<uint8_t> pattern = randomBytes(period, 256, seed);
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = pattern[i % period];
  return bytes;
}

inline std::vector<uint8_t> bytesOf(const char* text) {
  std::vector<uint8_t> bytes;
  for (; *text != '\0'; ++text) bytes.push_back(static_cast<uint8_t>(*text));
  return bytes;
}
