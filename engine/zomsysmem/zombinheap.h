/*
 * The binned heap (module 0x01): a heap of fixed size behind the ZOMAllocator interface, created
 * by ZOMMemory_CreateHeap for heap kind 3.
 *
 * One block from the parent allocator holds the heap's control state and, after it, the region
 * from which every block is cut. Each block carries a header and a footer word (bit 31: handed
 * out; bits 30-0: size in bytes) and costs its size plus 16 bytes of the region; free blocks sit
 * in 55 bins, one per size from 8 to 128 in steps of 4, then one per power of two. A released
 * block merges with its free neighbours at once. Requests are rounded up to a multiple of 8 (at
 * least 8), so every pointer handed out is aligned for any type of up to 8 bytes.
 *
 * Debug mode puts a 64-byte record with the allocation site in front of every block, can guard
 * blocks with 16 bytes on either side, fills new memory with 0xA5 and released memory with 0xA8,
 * keeps released blocks out of use (up to 1 MiB) to catch double releases and writes after
 * release, simulates allocation failures, and writes warnings and reports to its report stream.
 *
 * With the lock flag every operation holds the heap's recursive critical section; without it the
 * heap is used by one thread at a time.
 */
#ifndef ZOMSYSMEM_ZOMBINHEAP_H
#define ZOMSYSMEM_ZOMBINHEAP_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kZOMBinHeapBinCount = 55 };

/* 0xC0010005 for a null argument or a debug flag other than 0 and 1; 0xC0010003 for an initial
   size of 2^31 or more; 0xC0010004 when the initial size cannot hold the control state and one
   block; 0xC001000A when the parent allocator has no memory; a critical section's failure. The
   caller's pointer is null on every failure. */
ZOMStatus ZOMBinHeap_Create(ZOMAllocator** allocator, ZOMHeapOptions* options);

/* Debug mode: the final report first. Returns everything to the parent allocator and sets the
   caller's pointer to null. 0xC001001F for a null address or a heap that is not a binned heap. */
ZOMStatus ZOMBinHeap_Destroy(ZOMAllocator** allocator);

/* The last error code of a debug heap: 0 from the start of each debug operation, 7 double
   release, 10 no room, 15 pointer not handed out, 39 under-run, 40 overrun. 0xC0010005 for a
   null heap or one without debug mode. */
ZOMStatus ZOMBinHeap_GetLastError(ZOMAllocator* heap);

/* The reports of a debug heap, on its report stream. 0xC001001F for a null heap, 0xC0010007
   without debug mode. */
ZOMStatus ZOMBinHeap_ReportStatistics(ZOMAllocator* heap);
ZOMStatus ZOMBinHeap_ReportSizes(ZOMAllocator* heap);
ZOMStatus ZOMBinHeap_ReportBlocks(ZOMAllocator* heap);

/* Diagnostics. The bin of a block size: (size - 8) / 4 up to 128, then 23 plus the smallest k
   with 2^k >= size. */
uint32_t ZOMBinHeap_BinOfSize(uint64_t size);

/* Called for every block of the region in address order: the pointer the block hands out, its
   size, and 1 while it is handed out (or held as a delayed release). */
typedef void (*ZOMBinHeapVisitor)(void* context, const void* pointer, uint64_t size,
                                  uint32_t handedOut);

/* Walks the region and the bins and checks that the blocks tile the region with matching header
   and footer words, that no two free blocks are neighbours, and that the bins hold exactly the
   free blocks, each in the bin of its size with consistent links. 0 when all holds, 0xC0010026
   at the first inconsistency, 0xC001001F for a null heap. The visitor may be null. */
ZOMStatus ZOMBinHeap_Check(ZOMAllocator* heap, ZOMBinHeapVisitor visitor, void* context);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMBINHEAP_H */
