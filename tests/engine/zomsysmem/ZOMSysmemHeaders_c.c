/* Compiled as C, so that the public headers stay usable from C. */
#include "zomsysmem/zomerror.h"
#include "zomsysmem/zommemory.h"
#include "zomsysmem/zommemoryshare.h"
#include "zomsysmem/zomstatus.h"
#include "zomsysmem/zomsystemcontext.h"

int zomsysmemHeadersWorkFromC(void) {
  char buffer[8];
  ZOMErrorRecord record = {0};
  ZOMHeapOptions options = {0};
  ZOMAllocator* heap = NULL;
  return ZOMSystem_Format8(buffer, sizeof buffer, "%s", "c") == 1 &&
         ZOMMemory_CreateHeap(&heap, &options) == ZOM_SUCCESS &&
         ZOMError_Pop(&record) == ZOM_STATUS_ERROR(kZOMModuleErrorStack, kZOMReasonNullHandle);
}
