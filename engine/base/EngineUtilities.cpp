/*
 * Converts text between 8-bit and 16-bit units and supplies a seed and a ranged random number. The
 * two converters that answer EngineResult refuse null pointers, measure a source of length 0,
 * check capacity and only then write; narrowText16To8 clears its destination first and takes the
 * unit count as given.
 */
#include "EngineUtilities.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "zomsystem/zomstrings.h"
#include "zomsystem/zomutf.h"

EngineResult widenText8To16(char16_t* dst16, size_t dstCapacity, const char* src8,
                            size_t srcLength) {
  if (dst16 == nullptr || src8 == nullptr) return kResultBadArgument;
  if (srcLength == 0) {
    uint64_t measured = 0;
    if (ZOMStrings_Length8(src8, &measured) != ZOM_SUCCESS) return kResultBadArgument;
    srcLength = measured;
  }
  // Equality is refused because the NUL needs a unit too: 4 bytes take a capacity of 5.
  if (srcLength >= dstCapacity) return kResultBufferTooSmall;
  // The cast prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < srcLength; ++i) dst16[i] = static_cast<unsigned char>(src8[i]);
  dst16[srcLength] = 0;
  return kResultSuccess;
}

EngineResult convertText16ToUtf8(char* dst8, size_t dstCapacity, const char16_t* src16,
                                 size_t srcUnits) {
  if (dst8 == nullptr || src16 == nullptr) return kResultBadArgument;
  if (srcUnits == 0) {
    uint64_t measured = 0;
    if (ZOMStrings_Length16(src16, &measured) != ZOM_SUCCESS) return kResultBadArgument;
    srcUnits = measured;
  }
  // The first test keeps 2 * srcUnits + 1 from wrapping. Passing does not promise a fit: three
  // units of U+AC00 pass with capacity 8 but need 10 bytes, so targetEnd still bounds the
  // conversion.
  if (srcUnits >= SIZE_MAX / 2 || 2 * srcUnits + 1 >= dstCapacity) return kResultBufferTooSmall;
  const char16_t* source = src16;
  auto* target = reinterpret_cast<uint8_t*>(dst8);
  // The last byte stays free for the NUL.
  uint8_t* const targetEnd = reinterpret_cast<uint8_t*>(dst8) + dstCapacity - 1;
  if (ZOMUtf_Utf16ToUtf8(&source, src16 + srcUnits, &target, targetEnd, 1) != ZOM_SUCCESS) {
    return kResultBufferTooSmall;
  }
  *target = 0;
  return kResultSuccess;
}

bool narrowText16To8(const char16_t* src16, size_t srcUnits, char* dst8, size_t dstCapacity,
                     size_t* lastIndex) {
  if (dst8 == nullptr) return false;
  std::memset(dst8, 0, dstCapacity);
  if (src16 == nullptr) return false;
  const size_t copied = srcUnits < dstCapacity ? srcUnits : dstCapacity;
  for (size_t i = 0; i < copied; ++i) dst8[i] = static_cast<char>(src16[i] & 0xFF);
  // Without this exit copied - 1 would wrap.
  if (copied == 0) return false;
  if (lastIndex != nullptr) *lastIndex = copied - 1;
  return copied - 1 != 0;
}

uint32_t engineSeedValue() {
  auto p = static_cast<uint32_t>(getpid());
  // 1234 becomes 308; 1230 is kept, since its remainder would divide by zero.
  if (p % 10 != 0) p /= p % 10;
  timeval now{};
  if (gettimeofday(&now, nullptr) != 0) return p;
  return static_cast<uint32_t>(now.tv_sec) + p;
}

uint32_t randomInRange(uint32_t low, uint32_t high) {
  const double fraction = std::rand() / 2147483647.0;
  return low + static_cast<uint32_t>(fraction * static_cast<double>(high - low));
}

bool lessU32(const uint32_t* a, const uint32_t* b) { return *a < *b; }
