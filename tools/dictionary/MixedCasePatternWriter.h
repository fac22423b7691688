// Images of ".mcp" mixed-case pattern files: per entry index of one dictionary, a bitmap of the
// units shown in upper case. The layout is the one engine/dictionary/MixedCasePatternTable.cpp
// reads; every field can be set, so that tests and fuzz seeds can make damaged files as well.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mixedcasefile {

struct Record {
  uint32_t entryIndex = 0;
  uint8_t unitCount = 0;        // n
  std::vector<uint8_t> bitmap;  // written as it stands (a sound file has n / 8 + 1 bytes)
};

struct Contents {
  uint8_t slot = 0;
  std::optional<uint32_t> recordCount;  // written in place of records.size() when set
  std::vector<Record> records;
};

// The record of a spelling: n its length (at most 255 units) and a bit for each unit that is
// not its own lower case.
Record recordOf(uint32_t entryIndex, const std::u16string& spelling);

std::vector<uint8_t> plainImage(const Contents& contents);
// Scrambled with scheme 0, as the engine reads it.
std::vector<uint8_t> fileImage(const Contents& contents);

// The patterns of a dictionary's count table (lines "entry index<TAB>spelling<TAB>count", as
// dictionary_tool writes it): one record for every spelling that mixes capitals and small
// letters other than as a capital first letter (iPhone, McDonald, PhD). False with a message for
// a malformed line.
bool patternsFromCountTable(const std::string& table, Contents* out, std::string& error);

}  // namespace mixedcasefile
