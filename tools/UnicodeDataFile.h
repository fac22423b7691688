// Writes "ZOMUnicodeData.bin": a binary store with CRC-32 header and payload checksums whose
// payload is the 18 tables (UnicodeDataTables.h).
//
//   offset 0   32-byte common file header, little-endian
//   offset 32  table 0 ... table 17, one after the other:
//              u16 entry count N (>= 1), then N entries of u16 units (2 a pair, 3 a triple,
//              1 a range boundary), all little-endian
#ifndef TOOLS_UNICODEDATAFILE_H
#define TOOLS_UNICODEDATAFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinarystream.h"

namespace unicodedata {

// The whole file around a payload, which need not be well formed: tests and the fuzz target
// wrap damaged tables in a valid header with it. byteOrder (kZOMByteOrder...) is the header's; the
// tables are little-endian whatever it is.
ZOMStatus makeDataFileImage(const std::vector<uint8_t>& payload, std::vector<uint8_t>* image,
                            uint32_t byteOrder = kZOMByteOrderLittleEndian);

// Writes the file around payload to path, beside any old file first and then renamed over it.
ZOMStatus writeDataFile(const std::string& path, const std::vector<uint8_t>& payload);

}  // namespace unicodedata

#endif  // TOOLS_UNICODEDATAFILE_H
