// A writer of the user dictionary's reading file ("User.iv"), kept apart from the engine's own
// writer so that tests read old versions, damaged files and the engine's output against an
// independent statement of the format: the version and R as one byte and a little-endian u32,
// the input type little-endian, every other number big-endian; counters and their number as a
// big-endian u16 followed by two zero bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace userreadingfile {

// Every member has an initializer, so that a test names only the fields it sets.
struct Record {
  std::vector<uint8_t> codeLengths{};  // one byte per character
  uint8_t dictionaryId = 0;
  int32_t inputType = 2;
  uint8_t navigationMode = 0;
  std::vector<std::vector<int32_t>> readings{};  // codeLengths.size() codes each
  std::vector<uint32_t> valueIndexes{};          // one per reading
  // Announced counts other than the data written, for hostile files.
  std::optional<uint16_t> codeCount{};
  std::optional<uint16_t> readingCount{};
};

struct Contents {
  uint8_t version = 2;
  std::vector<Record> records{};
  std::vector<uint16_t> counters{};
  std::optional<uint32_t> recordCount{};
  std::optional<uint16_t> counterCount{};
};

inline void put16(std::vector<uint8_t>* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value >> 8));
  out->push_back(static_cast<uint8_t>(value));
}

inline void put32(std::vector<uint8_t>* out, uint32_t value) {
  put16(out, static_cast<uint16_t>(value >> 16));
  put16(out, static_cast<uint16_t>(value));
}

inline void putLittle32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

inline std::vector<uint8_t> image(const Contents& contents) {
  std::vector<uint8_t> out;
  out.push_back(contents.version);
  putLittle32(&out, contents.recordCount.value_or(static_cast<uint32_t>(contents.records.size())));
  if (contents.records.empty() && !contents.recordCount) return out;
  for (const Record& r : contents.records) {
    put16(&out, r.codeCount.value_or(static_cast<uint16_t>(r.codeLengths.size())));
    for (const uint8_t length : r.codeLengths) put16(&out, length);
    out.push_back(r.dictionaryId);
    putLittle32(&out, static_cast<uint32_t>(r.inputType));
    put16(&out, r.readingCount.value_or(static_cast<uint16_t>(r.readings.size())));
    if (contents.version == 2) out.push_back(r.navigationMode);
  }
  for (const Record& r : contents.records) {
    for (const auto& reading : r.readings) {
      for (const int32_t code : reading) put32(&out, static_cast<uint32_t>(code));
    }
  }
  for (const Record& r : contents.records) {
    for (const uint32_t index : r.valueIndexes) put32(&out, index);
  }
  put16(&out, contents.counterCount.value_or(static_cast<uint16_t>(contents.counters.size())));
  put16(&out, 0);
  for (const uint16_t counter : contents.counters) {
    put16(&out, counter);
    put16(&out, 0);
  }
  return out;
}

}  // namespace userreadingfile
