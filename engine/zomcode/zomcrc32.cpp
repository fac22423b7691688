#include "zomcode/zomcrc32.h"

#include <array>
#include <cstddef>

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

// The built-in table's register after k more zero bytes (slice k): eight bytes then go through the
// register in one step. Row 0 is the table itself.
constexpr size_t kSlices = 8;
constexpr std::array<std::array<uint32_t, 256>, kSlices> kSliceTables = [] {
  std::array<std::array<uint32_t, 256>, kSlices> slices{};
  slices[0] = kTable;
  for (size_t k = 1; k < kSlices; ++k) {
    for (uint32_t i = 0; i < 256; ++i)
      slices[k][i] = (slices[k - 1][i] >> 8) ^ kTable[slices[k - 1][i] & 0xFFu];
  }
  return slices;
}();

// Runs bytes through the register one at a time.
uint32_t advanceBytes(uint32_t r, const uint8_t* bytes, uint64_t length, const uint32_t* table) {
  for (uint64_t i = 0; i < length; ++i) r = table[(r ^ bytes[i]) & 0xFFu] ^ (r >> 8);
  return r;
}

// The same through the built-in table, eight bytes a step: a context file of megabytes is checked
// at every load and save.
uint32_t advanceSliced(uint32_t r, const uint8_t* bytes, uint64_t length) {
  const auto& t = kSliceTables;
  for (; length >= kSlices; length -= kSlices, bytes += kSlices) {
    r ^= uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
    r = t[7][r & 0xFFu] ^ t[6][(r >> 8) & 0xFFu] ^ t[5][(r >> 16) & 0xFFu] ^ t[4][r >> 24] ^
        t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
  }
  return advanceBytes(r, bytes, length, kTable.data());
}

// Runs bytes through the register, starting from and giving back a finished (complemented) CRC.
uint32_t advance(uint32_t crc, const uint8_t* bytes, uint64_t length, const uint32_t* table) {
  if (table == kTable.data()) return ~advanceSliced(~crc, bytes, length);
  return ~advanceBytes(~crc, bytes, length, table);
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
