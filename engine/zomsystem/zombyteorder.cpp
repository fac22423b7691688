/*
 * Reverses the bytes of 16- and 32-bit values when the system context's swap flag is exactly 1,
 * and otherwise returns them unchanged. Reversing twice restores a value, so both directions share
 * one conversion.
 */
#include "zomsystem/zombyteorder.h"

#include <bit>

#include "zomsysmem/zomsystemcontext.h"

namespace {

// 0x11223344 becomes 0x44332211; the masks drop the neighbouring bytes that the shifts by 8 bring
// along.
uint32_t reversed32(uint32_t value) {
  return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
         (value << 24);
}

// The shift is done in int: 0x1234 gives 0x123412, and the cast cuts that to 0x3412.
uint16_t reversed16(uint16_t value) { return static_cast<uint16_t>((value >> 8) | (value << 8)); }

uint32_t convert32(uint32_t value) {
  return ZOMSystem_GetSwapFlag() == 1 ? reversed32(value) : value;
}

uint16_t convert16(uint16_t value) {
  return ZOMSystem_GetSwapFlag() == 1 ? reversed16(value) : value;
}

}  // namespace

extern "C" {

uint32_t ZOMByteOrder_FileToHost32(uint32_t value) { return convert32(value); }
uint16_t ZOMByteOrder_FileToHost16(uint16_t value) { return convert16(value); }
uint32_t ZOMByteOrder_HostToFile32(uint32_t value) { return convert32(value); }
uint16_t ZOMByteOrder_HostToFile16(uint16_t value) { return convert16(value); }

uint32_t ZOMByteOrder_HostIsLittleEndian(void) {
  return std::endian::native == std::endian::little ? 1 : 0;
}

uint32_t ZOMByteOrder_HostIsBigEndian(void) { return ZOMByteOrder_HostIsLittleEndian() ? 0 : 1; }

}  // extern "C"
