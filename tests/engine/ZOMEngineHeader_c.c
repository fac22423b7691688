/* Compiled as C, so that the engine's public header stays usable from C. */
#include "engine/api/ZOMEngine.h"

int zomEngineHeaderWorksFromC(void) {
  static const char16_t text[] = {0x4E2D, 0};
  const ZOMContextRecord context = {0, text};
  uint16_t version[4];
  return ZOMEngine_GetVersion(&version[0], &version[1], &version[2], &version[3]) == 0 &&
         version[1] == 62 &&
         ZOMEngine_Call(ZOM_CMD_SET_CONTEXT_TEXT, (uintptr_t)&context, 1) == 0xC1010007u;
}
