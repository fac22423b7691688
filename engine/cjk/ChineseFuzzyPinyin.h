// Fuzzy Pinyin: readings that differ from the typed one only by swaps of confusable initials and
// finals (s/sh, l/n, an/ang, ...). Each bit of the fuzzy mask switches one pair on in both
// directions; a typed reading expands into combinations of swaps at different positions.
//
// Every variant is looked up and converted within the keystroke, and the number of combinations
// grows exponentially with the reading (a 24-unit reading of swappable letters has about 175,000),
// so the expansion is bounded: it runs breadth-first, all readings of one swap before those of
// two, and stops at kMaxFuzzyReadings readings or after kFuzzyExpansionMicroseconds, whichever
// comes first. What is kept are the readings nearest to what was typed. Readings longer than 255
// units are never made (a swap that would lengthen a reading past that is dropped).
#pragma once

#include <cstdint>
#include <map>
#include <string>

inline constexpr uint32_t kFuzzyS = 0x1;
inline constexpr uint32_t kFuzzyZ = 0x2;
inline constexpr uint32_t kFuzzyC = 0x4;
inline constexpr uint32_t kFuzzyFH = 0x8;
inline constexpr uint32_t kFuzzyLR = 0x10;
inline constexpr uint32_t kFuzzyAn = 0x20;
inline constexpr uint32_t kFuzzyEn = 0x40;
inline constexpr uint32_t kFuzzyIn = 0x80;
inline constexpr uint32_t kFuzzyIan = 0x100;
inline constexpr uint32_t kFuzzyUan = 0x200;
inline constexpr uint32_t kFuzzyLN = 0x400;
inline constexpr uint32_t kFuzzyGK = 0x800;
inline constexpr uint32_t kFuzzyAll = 0xFFF;

inline constexpr uint64_t kFuzzyReadingUnits = 255;
// Converting one variant costs a few microseconds in a release build (trie look-ups, syllable
// split, the passes): 256 variants keep a keystroke's fuzzy conversion to a few milliseconds
// while covering every combination of up to three swaps in a reading of a few syllables.
inline constexpr uint64_t kMaxFuzzyReadings = 256;
// A safety net for slow builds and slow units: the expansion itself never takes longer.
inline constexpr uint64_t kFuzzyExpansionMicroseconds = 5000;

// One reading under expansion: units before `position` are not considered for a swap again.
struct FuzzyReading {
  char16_t text[kFuzzyReadingUnits + 1] = {};  // NUL-terminated
  uint64_t position = 0;
};

// One swap at a position: the replacement stands for `consumed` typed units.
struct FuzzyVariant {
  char16_t replacement[8] = {};
  uint64_t consumed = 0;
};

// What a reading of the set was found as in the phrase tries.
struct ReadingVariantValue {
  uint8_t exact = 0;
  uint8_t second = 0;
  int64_t keyId = -1;  // -1: no trie holds the reading or a completion of it
};
// Unique by text, in ascending code-unit order.
using ReadingVariantSet = std::map<std::u16string, ReadingVariantValue>;

// The swaps at one position of the NUL-terminated text: true when at least one applies; the
// variants (l gives r before n) and their number (0 to 2) are written.
bool fuzzySyllableVariants(const char16_t* text, uint64_t position, FuzzyVariant variants[2],
                           uint64_t* count, uint32_t mask);
// The variant readings of the swaps at the reading's position: 1 when there is at least one, else
// 0. A variant longer than 255 units is left out.
uint8_t makeFuzzyReadings(const FuzzyReading& reading, FuzzyReading out[2], uint64_t* count,
                          uint32_t mask);
// Inserts the readings reachable by swaps at or after the reading's position (not the reading
// itself), fewer swaps first, and advances its position to its end. False when a bound (the set
// holds kMaxFuzzyReadings readings, or `microseconds` have passed) stopped the expansion early.
bool expandFuzzyReadings(FuzzyReading* reading, ReadingVariantSet* set, uint32_t mask,
                         uint64_t microseconds = kFuzzyExpansionMicroseconds);
