// The configuration word of a trie build and its parsed form.
//
// Word layout (each field read by itself; a zero field or a value not listed keeps the
// default):
//   bits 0-6    number of layers, 1-127                                   default 3
//   bits 7-11   cache level: one cache entry per this many keys           default 0x200
//               (0x80, 0x100, 0x200, 0x400, 0x800)
//   bits 12-15  tail mode: 0x1000 zero-ended suffixes, 0x2000 suffixes    default 0x1000
//               ended by flags (any bytes)
//   bits 16-19  children order: 0x10000 by label byte, 0x20000 heaviest   default 0x20000
//               subtree first
// A trie image stores numTries | tailMode | nodeOrder of each layer, without the cache level.
#pragma once

#include <cstdint>

inline constexpr uint32_t kTrieTextTail = 0x1000;
inline constexpr uint32_t kTrieBinaryTail = 0x2000;
inline constexpr uint32_t kTrieLabelOrder = 0x10000;
inline constexpr uint32_t kTrieWeightOrder = 0x20000;
inline constexpr uint32_t kTrieDefaultCacheLevel = 0x200;
inline constexpr uint64_t kTrieDefaultNumTries = 3;
inline constexpr uint64_t kTrieMaxNumTries = 0x7F;

struct TrieConfig {
  uint64_t numTries = kTrieDefaultNumTries;
  uint32_t cacheLevel = kTrieDefaultCacheLevel;
  uint32_t tailMode = kTrieTextTail;
  uint32_t nodeOrder = kTrieWeightOrder;

  static TrieConfig parse(int32_t word) {
    const auto bits = static_cast<uint32_t>(word);
    TrieConfig config;
    if ((bits & 0x7F) != 0) config.numTries = bits & 0x7F;
    switch (bits & 0xF80) {
      case 0x80:
      case 0x100:
      case 0x200:
      case 0x400:
      case 0x800:
        config.cacheLevel = bits & 0xF80;
        break;
      default:
        break;
    }
    if ((bits & 0xF000) == kTrieTextTail || (bits & 0xF000) == kTrieBinaryTail) {
      config.tailMode = bits & 0xF000;
    }
    if ((bits & 0xF0000) == kTrieLabelOrder || (bits & 0xF0000) == kTrieWeightOrder) {
      config.nodeOrder = bits & 0xF0000;
    }
    return config;
  }

  // The word stored in a trie image.
  uint32_t fileWord() const { return static_cast<uint32_t>(numTries) | tailMode | nodeOrder; }
};
