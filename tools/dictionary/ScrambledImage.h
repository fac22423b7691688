// A plain file image scrambled with scheme 0, as the engine's data files are stored.
#pragma once

#include <cstdint>
#include <vector>

#include "FileScrambler.h"

inline std::vector<uint8_t> scrambledImage(std::vector<uint8_t> bytes) {
  FileScrambler scrambler;
  scrambler.rollingXor(bytes.data(), bytes.size());
  return bytes;
}
