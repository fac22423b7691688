/* Compiled as C, so that the public headers stay usable from C. */
#include "zomsystem/zombyteorder.h"
#include "zomsystem/zomstrings.h"
#include "zomsystem/zomutf.h"

int zomsystemHeadersWorkFromC(void) {
  static const char16_t text[] = {0x4E2D, 0};
  uint8_t bytes[4];
  const char16_t* source = text;
  uint8_t* target = bytes;
  uint64_t length = 0;
  return ZOMStrings_Length16(text, &length) == ZOM_SUCCESS && length == 1 &&
         ZOMUtf_Utf16ToUtf8(&source, text + 1, &target, bytes + 4, 1) == ZOM_SUCCESS &&
         target - bytes == 3 && ZOMByteOrder_HostIsLittleEndian() == 1;
}
