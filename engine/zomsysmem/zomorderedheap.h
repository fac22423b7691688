/*
 * The ordered heap (module 0x01): a growable heap behind the ZOMAllocator interface, created by
 * ZOMMemory_CreateHeap for heap kinds 1 (free list ordered by size: best fit) and 2 (free list
 * ordered by address: first fit).
 *
 * Memory comes in chunks from the parent allocator: the first of the initial size, further ones
 * of the growth size (or just large enough for the request) when no free block fits and growth is
 * allowed. Chunks are kept until the heap is destroyed. Every block starts with a u64 size word
 * and costs its size plus an overhead of 8 bytes, or 80 in debug mode, where the block carries
 * the 64-byte debug record in front of the caller's memory and 16 trail guard bytes after it.
 * Requests are rounded up to a multiple of 8, at least 16, so every pointer handed out is aligned
 * for any type of up to 8 bytes. A released block merges with free neighbours on the list.
 *
 * Debug mode fills new memory with 0xA5 and free memory with 0xA8, can guard blocks with 16 bytes
 * on either side, simulates allocation failures, keeps statistics and writes warnings and reports
 * to its report stream. With the lock flag every operation holds the heap's recursive critical
 * section; without it the heap is used by one thread at a time.
 */
#ifndef ZOMSYSMEM_ZOMORDEREDHEAP_H
#define ZOMSYSMEM_ZOMORDEREDHEAP_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Filled by ZOMOrderedHeap_GetStatistics. */
typedef struct ZOMOrderedHeapStatistics {
  uint64_t lastError;
  uint64_t currentAllocations;
  uint64_t totalAllocations;
  uint64_t largestBlock;
  uint64_t currentBytes; /* memory currently allocated: block sizes plus 80 each */
  uint64_t maximumBytes;
  uint64_t reserved1; /* always 0 */
  uint64_t allocationFailures;
  uint64_t releases;
  uint64_t reserved2; /* always 0 */
  uint64_t invalidReleases;
  uint64_t underruns;
  uint64_t overruns;
  uint64_t freeBlocks;
  uint64_t failureCounter;
} ZOMOrderedHeapStatistics;

/* 0xC0010005 for a null argument, the no-growth flag with a growth size, a kind other than 1 and
   2, or a debug flag other than 0 and 1; 0xC0010004 when the initial size or (for a growable heap)
   the growth size is below the minimum block (24 bytes, debug mode 96) or rounding them up to a
   multiple of it overflows; 0xC001000A when the parent allocator has no memory; a critical
   section's failure. The rounded sizes are written back into the options. The caller's pointer
   is null on every failure. */
ZOMStatus ZOMOrderedHeap_Create(ZOMAllocator** allocator, ZOMHeapOptions* options);

/* Debug mode: the final report first. Returns every chunk and record to the parent allocator and
   sets the caller's pointer to null. 0xC001001F for a null address or a heap that is not an
   ordered heap. */
ZOMStatus ZOMOrderedHeap_Destroy(ZOMAllocator** allocator);

/* 0xC0010005 for a null argument, 0xC0010007 without debug mode. */
ZOMStatus ZOMOrderedHeap_GetStatistics(ZOMAllocator* heap, ZOMOrderedHeapStatistics* statistics);

/* The last error code of a debug heap: 0 from the start of each debug operation, 5 invalid
   release or size, 10 no block, 15 block outside the chunks or not allocated. 0xC001001F for a
   null heap, 0xC0010007 without debug mode. */
ZOMStatus ZOMOrderedHeap_GetLastError(ZOMAllocator* heap);

/* Debug mode: the smallest (starting from the initial size), the largest and the total size of
   the free blocks; 1 when the free blocks hold anything. 0 and nothing stored otherwise. */
uint32_t ZOMOrderedHeap_GetFreeSummary(ZOMAllocator* heap, uint64_t* smallest, uint64_t* largest,
                                       uint64_t* total);

/* Debug mode: the size of the first or last block of the free list; 0 otherwise. */
uint64_t ZOMOrderedHeap_GetFirstFreeSize(ZOMAllocator* heap);
uint64_t ZOMOrderedHeap_GetLastFreeSize(ZOMAllocator* heap);

/* The reports of a debug heap, on its report stream. 0xC001001F for a null heap, 0xC0010007
   without debug mode. */
ZOMStatus ZOMOrderedHeap_ReportStatistics(ZOMAllocator* heap);
ZOMStatus ZOMOrderedHeap_ReportBlocks(ZOMAllocator* heap);
ZOMStatus ZOMOrderedHeap_ReportSizes(ZOMAllocator* heap);

/* Diagnostics: called for every block of every chunk in address order with the pointer the block
   hands out, its size, and 1 while it is handed out. */
typedef void (*ZOMOrderedHeapVisitor)(void* context, const void* pointer, uint64_t size,
                                      uint32_t handedOut);

/* Walks the chunks and the free list and checks that the blocks tile every chunk, that the free
   list holds exactly the free blocks with consistent links, in the heap's order and with the
   free-block count, and (address order) that no two free blocks of a chunk are neighbours. 0 when
   all holds, 0xC0010026 at the first inconsistency, 0xC001001F for a null heap. The visitor may
   be null. */
ZOMStatus ZOMOrderedHeap_Check(ZOMAllocator* heap, ZOMOrderedHeapVisitor visitor, void* context);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMORDEREDHEAP_H */
