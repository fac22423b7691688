/* Compiled as C, so that the Unicode module's headers stay usable from C. */
#include "zomunicodemanager/zomunicode.h"
#include "zomunicodemanager/zomunicodedata.h"

int zomunicodeHeadersWorkFromC(void) {
  static const char16_t text[] = {0x0041, 0x00DF, 0};
  uint64_t length = 0;
  ZOMUnicodeData data = {{0}, {0}};
  return ZOMUnicode_Length16(text, &length) == ZOM_SUCCESS && length == 2 &&
         ZOMUnicode_UnitsPerEntry(kZOMUnicodeLowerUpperForm) == 3 && data.tables[0] == 0 &&
         ZOMUnicode_IsLineBreak(0x2029) == 1;
}
