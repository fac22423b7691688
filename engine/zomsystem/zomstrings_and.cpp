// Number parsing of UTF-16 texts: the text is narrowed to bytes and parsed as an 8-bit text.
#include <stdlib.h>

#include "zomsysmem/zomerror.h"
#include "zomsysmem/zommemory.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomstrings_internal.h"

using namespace zomstrings;

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsystem/android/zomstrings_and");

// Texts up to this many units are narrowed without allocating.
constexpr uint64_t kLocalCapacity = 64;

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// Units up to the first one outside ASCII. Narrowing a unit above U+007F to its low byte would
// turn letters such as U+0131 into digits, so the number ends there instead.
uint64_t asciiPrefixLength(const char16_t* text) {
  uint64_t length = 0;
  while (text[length] != 0 && text[length] <= 0x7F) ++length;
  return length;
}

ZOMStatus toNumber(const char16_t* text, int32_t* value, int32_t base, int line) {
  if (text == nullptr || value == nullptr) return fail(kNullArgument, line);
  const uint64_t length = asciiPrefixLength(text);
  char local[kLocalCapacity];
  ZOMAllocator* allocator = ZOMSystem_GetAllocator();
  char* narrow = local;
  if (length >= kLocalCapacity) {
    narrow = static_cast<char*>(ZOMMemory_Malloc(allocator, length + 1));
    if (narrow == nullptr) return fail(kNoMemory, line);
  }
  for (uint64_t i = 0; i < length; ++i) narrow[i] = static_cast<char>(text[i]);
  narrow[length] = '\0';
  const ZOMStatus status = parseNumber(narrow, value, base);
  if (narrow != local) ZOMMemory_Free(allocator, narrow);
  return ZOM_STATUS_FAILED(status) ? fail(status, line) : status;
}

}  // namespace

extern "C" {

ZOMStatus ZOMStrings_ToInt16(const char16_t* text, int32_t* value, int32_t base) {
  return toNumber(text, value, base, __LINE__);
}

ZOMStatus ZOMStrings_ToLong16(const char16_t* text, int32_t* value, int32_t base) {
  return toNumber(text, value, base, __LINE__);
}

}  // extern "C"
