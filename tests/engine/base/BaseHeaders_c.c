/* Compiled as C: the Hangul header is what the service's engine adapter calls. */
#include "Hangul.h"

int baseHeadersWorkFromC(void) {
  static const char16_t syllable[] = {0xAC01, 0}; /* 각 */
  char16_t jamo[11];
  return hangulDecomposeSyllables(syllable, jamo) == 1 && jamo[0] == 0x3131 && jamo[1] == 0x314F &&
         jamo[2] == 0x3131 && jamo[3] == 0;
}
