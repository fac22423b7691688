/* Compiled as C, so that the heap headers stay usable from C. */
#include "zomsysmem/zombinheap.h"
#include "zomsysmem/zomorderedheap.h"

/* Returns 1 if both heaps work from C, otherwise 0. A failed creation ends it at once, but a wrong
   result from the ordered heap is kept until the end, so the binned heap still gets its turn. */
int zomHeapHeadersWorkFromC(void) {
  ZOMHeapOptions options = {0};
  ZOMOrderedHeapStatistics statistics = {0};
  ZOMAllocator* heap = NULL;
  options.initialSize = 4096;
  options.noGrowthFlag = 1;
  options.heapKind = kZOMHeapOrderedBySize;
  if (ZOMOrderedHeap_Create(&heap, &options) != ZOM_SUCCESS) return 0;
  /* For this heap the statistics call is expected to be refused. */
  const int ordered = ZOMOrderedHeap_GetStatistics(heap, &statistics) ==
                          ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonWrongState) &&
                      ZOMOrderedHeap_Destroy(&heap) == ZOM_SUCCESS;
  options.heapKind = kZOMHeapBinned;
  if (ZOMBinHeap_Create(&heap, &options) != ZOM_SUCCESS) return 0;
  return ordered && ZOMBinHeap_BinOfSize(8) == 0 && ZOMBinHeap_Destroy(&heap) == ZOM_SUCCESS &&
         kZOMBinHeapBinCount == 55;
}
