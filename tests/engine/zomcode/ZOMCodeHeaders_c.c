/* Compiled as C, so that the public headers stay usable from C. */
#include "zomcode/zomcrc32.h"
#include "zomcode/zomfletcher16.h"

int zomcodeHeadersWorkFromC(void) {
  ZOMCrc32Context crc;
  ZOMFletcher16Context fletcher;
  ZOMCrc32_InitDefault(&crc);
  ZOMCrc32_Update(&crc, "123456789", 9);
  ZOMFletcher16_Init(&fletcher);
  ZOMFletcher16_Update(&fletcher, "abcde", 5);
  return ZOMCrc32_GetValue(&crc) == 0xCBF43926u && ZOMFletcher16_GetValue(&fletcher) == 0xC8F0;
}
