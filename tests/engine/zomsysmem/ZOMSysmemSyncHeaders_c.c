/* Compiled as C, so that the headers of critical sections, time and output streams stay usable
   from C. */
#include <stddef.h>

#include "zomsysmem/zomcritsection.h"
#include "zomsysmem/zomout.h"
#include "zomsysmem/zomtime.h"

int zomsysmemSyncHeadersWorkFromC(void) {
  ZOMCritSection* section = NULL;
  ZOMOutput* stream = NULL;
  ZOMDateTime date = {0};
  int ok = ZOMCritSection_Create(&section, NULL) == ZOM_SUCCESS &&
           ZOMCritSection_Enter(section) == ZOM_SUCCESS &&
           ZOMCritSection_Leave(section) == ZOM_SUCCESS &&
           ZOMCritSection_Destroy(&section) == ZOM_SUCCESS;
  ok = ok && ZOMOut_Create(&stream, NULL, kZOMOutLocked, 512) == ZOM_SUCCESS &&
       ZOMOut_WriteFormatLine(stream, 1, 0, "%d", 1) == ZOM_SUCCESS &&
       ZOMOut_Destroy(&stream) == ZOM_SUCCESS;
  return ok && sizeof(ZOMDateTime) == 20 &&
         ZOMTime_SetDate(&date, 2024, 12, 25, kZOMDateTimeUtc) == ZOM_SUCCESS &&
         date.dayOfWeek == 3;
}
