// The 18 tables of "ZOMUnicodeData.bin", built from the Unicode Character Database that Debian's
// unicode-data package installs (/usr/share/unicode). UnicodeDataTables.cpp says which characters
// go into which table and why.
#ifndef TOOLS_UNICODEDATATABLES_H
#define TOOLS_UNICODEDATATABLES_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "zomunicodemanager/zomunicodedata.h"

namespace unicodedata {

struct Tables {
  // Each table's entries, unit after unit (2 a pair, 3 a triple, 1 a range boundary).
  std::array<std::vector<uint16_t>, kZOMUnicodeTableCount> units;
  std::string unicodeVersion;  // as the database files name it, e.g. "15.0.0"
};

// Reads UnicodeData.txt, SpecialCasing.txt, DerivedCoreProperties.txt, PropList.txt,
// CaseFolding.txt and BidiBrackets.txt from ucdDirectory and builds the tables. False with a
// message when a file is missing or malformed, when the files are of different Unicode versions,
// or when a character's case cannot be expressed by the tables' searches.
bool buildTables(const std::string& ucdDirectory, Tables* tables, std::string* error);

// The payload of the data file: each table as its little-endian u16 entry count followed by its
// entries, in table order.
std::vector<uint8_t> payloadOf(const Tables& tables);

}  // namespace unicodedata

#endif  // TOOLS_UNICODEDATATABLES_H
