/*
 * Records which units of mixed-case dictionary words are upper case and serializes those records.
 * Rows of a text table are filtered by case and turned into records by recordOf; plainImage then
 * lays out the slot, the count and the records in their order in Contents, and fileImage scrambles
 * the result.
 */
#include "dictionary/MixedCasePatternWriter.h"

#include <algorithm>
#include <sstream>

#include "BigEndianWriter.h"
#include "UnicodeCase.h"
#include "dictionary/DictionaryDescription.h"
#include "dictionary/DictionarySources.h"
#include "dictionary/ScrambledImage.h"

namespace mixedcasefile {
namespace {

// englishCaseAttribute's value for a mix other than a capital first letter or all capitals.
constexpr uint8_t kMixedCase = 0x06;
constexpr uint8_t kLigatureBit = 0x40;

}  // namespace

Record recordOf(uint32_t entryIndex, const std::u16string& spelling) {
  Record record;
  record.entryIndex = entryIndex;
  record.unitCount = static_cast<uint8_t>(std::min<size_t>(spelling.size(), 255));
  // One byte more than unitCount / 8, so even an empty spelling has a byte and 8 units take two.
  // The bitmap's length is not written separately; it follows from unitCount.
  record.bitmap.assign(record.unitCount / 8 + 1, 0);
  for (size_t i = 0; i < record.unitCount; ++i) {
    if (unicodeToLowerChar(spelling[i]) != spelling[i]) {
      // The lowest bit is the first unit: "iPhone" sets bit 1 of byte 0, giving 0x02.
      record.bitmap[i / 8] = static_cast<uint8_t>(record.bitmap[i / 8] | (1u << (i % 8)));
    }
  }
  return record;
}

std::vector<uint8_t> plainImage(const Contents& c) {
  BigEndianWriter out;
  out.u8(c.slot);
  // A recordCount that is set replaces the real number of records, without a check that they
  // agree.
  out.u32(c.recordCount.value_or(static_cast<uint32_t>(c.records.size())));
  for (const Record& r : c.records) {
    out.u32(r.entryIndex);
    out.u8(r.unitCount);
    out.bytes(r.bitmap);
  }
  return out.take();
}

std::vector<uint8_t> fileImage(const Contents& contents) {
  return scrambledImage(plainImage(contents));
}

bool patternsFromCountTable(const std::string& table, Contents* out, std::string& error) {
  std::istringstream in(table);
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.empty()) continue;
    const size_t first = line.find('\t');
    // Passes npos on when there is no first tab, since npos + 1 would wrap to 0.
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    uint32_t entryIndex = 0;
    std::u16string spelling;
    if (second == std::string::npos ||
        !dictionaryfile::parseNumber(line.substr(0, first), 0xFFFFFF, &entryIndex) ||
        !dictionaryfile::decodeUtf8(line.substr(first + 1, second - first - 1), &spelling)) {
      error = "line " + std::to_string(number) + ": expected \"index<TAB>spelling<TAB>count\"";
      return false;
    }
    const uint8_t attribute = dictionaryfile::englishCaseAttribute(spelling);
    // Masking lets a mixed-case word with the ligature bit (0x46) through as well.
    if ((attribute & ~kLigatureBit) == kMixedCase)
      out->records.push_back(recordOf(entryIndex, spelling));
  }
  return true;
}

}  // namespace mixedcasefile
