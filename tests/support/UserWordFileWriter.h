// A writer of user word files (".vqu") of every layout version, 1 to 7, kept apart from the
// engine's own writer so that tests read the old layouts, damaged files and the engine's output
// against an independent statement of the format. Numbers are written big-endian, text units
// little-endian, and the file scrambled with scheme 0 as the engine reads it.
//
// Version differences: 1 has no bitmaps and no special-character section; 2 adds the section; 3
// adds the bitmaps (their count in the header at offset 22); 4 adds the second set's count and
// last id; 7 adds each record's learned-from-text field. A record carries its reading index in
// version 7, and in older versions only when the file lay beside a reading file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace userwordfile {

inline constexpr uint32_t kMagic = 0x23565155;  // "#VQU"
inline constexpr uint16_t kNoReading = 0xFFFF;

struct Record {
  uint32_t id;
  std::u16string text;
  uint8_t flags = 0x02;
  uint16_t learned = 0;
  uint16_t readingIndex = kNoReading;
  // The L byte; the text's length when not given.
  std::optional<uint8_t> length = std::nullopt;
};

struct Bitmap {
  uint32_t id;
  std::vector<uint8_t> bytes;
};

struct SpecialRow {
  char16_t base;
  std::u16string alternatives;
};

struct Contents {
  uint32_t magic = kMagic;
  uint32_t version = 7;
  uint32_t wordLimit = 10000;
  uint16_t wordLimitEnabled = 1;
  uint32_t lastWordId = 0;
  uint32_t lastSecondWordId = 0x800000;
  std::vector<Record> first;
  // Before version 4 these follow the first set's records and are counted with them.
  std::vector<Record> second;
  std::vector<Bitmap> bitmaps;
  std::vector<SpecialRow> rows;
  bool readingIndexes = true;  // versions 1 to 6 only
  // Announced counts other than the records written, for damaged files.
  std::optional<uint32_t> firstCount;
  std::optional<uint32_t> secondCount;
  std::optional<uint32_t> bitmapCount;
  std::optional<uint32_t> rowCount;
};

// The plain image, before scrambling.
std::vector<uint8_t> image(const Contents& contents);
// The header's length for the version.
size_t headerBytes(uint32_t version);
// Scheme 0 both ways.
std::vector<uint8_t> scramble(std::vector<uint8_t> bytes);
// Writes the plain image scrambled; false when the file cannot be written.
bool writeFile(const std::string& path, const std::vector<uint8_t>& plain);
// The plain image of a scrambled file, empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace userwordfile
