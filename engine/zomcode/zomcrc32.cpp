#include "zomcode/zomcrc32.h"

#include <array>

#include "zomsysmem/zomerror.h"

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomcode/zomcrc32");
constexpr ZOMStatus kNullArgument = ZOM_STATUS_ERROR(kZOMModuleCrc32, kZOMReasonNullArgument);
constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr uint32_t tableEntry(uint32_t index, uint32_t polynomial) {
  uint32_t c = index;
  for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (c >> 1) ^ polynomial : c >> 1;
  return c;
}

// Computed by the compiler: the table is constant data, never built at run time.
constexpr std::array<uint32_t, 256> kTable = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) table[i] = tableEntry(i, kPolynomial);
  return table;
}();
static_assert(kTable[1] == 0x77073096u && kTable[255] == 0x2D02EF8Du);

// Runs bytes through the register, starting from and giving back a finished (complemented) CRC.
uint32_t advance(uint32_t crc, const uint8_t* bytes, uint64_t length, const uint32_t* table) {
  uint32_t r = ~crc;
  for (uint64_t i = 0; i < length; ++i) r = table[(r ^ bytes[i]) & 0xFFu] ^ (r >> 8);
  return ~r;
}

}  // namespace

extern "C" {

const uint32_t* ZOMCrc32_GetTable(void) { return kTable.data(); }

void ZOMCrc32_BuildTable(uint32_t* table, uint32_t polynomial) {
  if (table == nullptr) return;
  for (uint32_t i = 0; i < 256; ++i) table[i] = tableEntry(i, polynomial);
}

ZOMStatus ZOMCrc32_Init(ZOMCrc32Context* context, const uint32_t* table) {
  if (context == nullptr) return ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
  context->value = 0;
  context->table = table;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMCrc32_InitDefault(ZOMCrc32Context* context) {
  return ZOMCrc32_Init(context, kTable.data());
}

void ZOMCrc32_Update(ZOMCrc32Context* context, const void* data, uint64_t length) {
  if (context == nullptr || data == nullptr || context->table == nullptr) {
    ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
    return;
  }
  context->value =
      advance(context->value, static_cast<const uint8_t*>(data), length, context->table);
}

uint32_t ZOMCrc32_GetValue(const ZOMCrc32Context* context) {
  if (context == nullptr) {
    ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
    return 0;
  }
  return context->value;
}

uint32_t ZOMCrc32_Compute(const void* data, uint64_t length, const uint32_t* table) {
  if (data == nullptr || table == nullptr) {
    ZOMError_SetAt(kNullArgument, __LINE__, kSourceFile);
    return 0;
  }
  return advance(0, static_cast<const uint8_t*>(data), length, table);
}

uint32_t ZOMCrc32_ComputeDefault(const void* data, uint64_t length) {
  return ZOMCrc32_Compute(data, length, kTable.data());
}

}  // extern "C"
