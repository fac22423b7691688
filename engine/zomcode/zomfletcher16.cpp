/*
 * Computes a two-sum checksum over bytes, either in one call or in steps through a context that
 * Init must zero before the first update. Both routes share one accumulation loop and one packing
 * step, so cutting the data into several updates gives the same value as a single pass.
 */
#include "zomcode/zomfletcher16.h"

#include "zomsysmem/zomerror.h"

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomcode/zomfletcher16");
constexpr ZOMStatus kNullArgument = ZOM_STATUS_ERROR(kZOMModuleFletcher16, kZOMReasonNullArgument);

// Needs sum at most 254: adding a byte then gives at most 509, so one subtraction restores the
// range. For example, 254 plus 1 becomes 0.
inline uint32_t addByte(uint32_t sum, uint8_t byte) {
  sum += byte;
  return sum > 254 ? sum - 255 : sum;
}

void accumulate(uint32_t& first, uint32_t& second, const uint8_t* bytes, uint64_t length) {
  for (uint64_t i = 0; i < length; ++i) {
    first = addByte(first, bytes[i]);
    second += first;
  }
}

// Both sums must fit in 8 bits or they would overlap. Bytes 1 and 2 leave first 3 and second 4,
// packed as 0x0403.
uint16_t valueOf(uint32_t first, uint32_t reducedSecond) {
  return static_cast<uint16_t>((reducedSecond << 8) | first);
}

}  // namespace

extern "C" {

ZOMStatus ZOMFletcher16_Init(ZOMFletcher16Context* context) {
  if (context == nullptr) return ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
  context->first = 0;
  context->second = 0;
  return ZOM_SUCCESS;
}

void ZOMFletcher16_Update(ZOMFletcher16Context* context, const void* data, uint64_t length) {
  if (context == nullptr || data == nullptr) {
    ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
    return;
  }
  // The context keeps first in 16 bits, while accumulate updates a 32-bit reference, hence the
  // local copy and the write back.
  uint32_t first = context->first;
  accumulate(first, context->second, static_cast<const uint8_t*>(data), length);
  context->first = static_cast<uint16_t>(first);
}

uint16_t ZOMFletcher16_GetValue(ZOMFletcher16Context* context) {
  if (context == nullptr) {
    ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
    return 0;
  }
  context->second %= 255;
  return valueOf(context->first, context->second);
}

uint16_t ZOMFletcher16_Compute(const void* data, uint64_t length) {
  if (data == nullptr) {
    ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
    return 0;
  }
  uint32_t first = 0;
  uint32_t second = 0;
  accumulate(first, second, static_cast<const uint8_t*>(data), length);
  return valueOf(first, second % 255);
}

uint32_t ZOMFletcher16_AddBytes(uint32_t start, const void* data, uint64_t length) {
  if (data == nullptr) return start;
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint32_t sum = start;
  for (uint64_t i = 0; i < length; ++i) sum = addByte(sum, bytes[i]);
  return sum;
}

uint8_t ZOMFletcher16_Complement(uint32_t value) {
  return static_cast<uint8_t>(255u - (value & 0xFFu));
}

}  // extern "C"
