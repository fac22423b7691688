/*
 * Memory of the system layer: bounded operations, the allocation hooks, the allocator interface
 * and heap selection.
 *
 * Every object of the system layer remembers the allocator it was created with (none: the system
 * allocator) and allocates and frees through the hooks with it; memory is always released
 * through the allocator that handed it out.
 */
#ifndef ZOMSYSMEM_ZOMMEMORY_H
#define ZOMSYSMEM_ZOMMEMORY_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"
#include "zomsysmem/zomsystemcontext.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * An allocator object begins with these 21 operations, in this order, followed by the heap's own
 * state. Every operation takes the allocator first, except Destroy, which takes the address of
 * the caller's pointer and sets it to null. The ...At forms also take the source file and line of
 * the call, which a debug heap records as the site of the allocation or release.
 */
struct ZOMAllocator {
  ZOMStatus (*Destroy)(ZOMAllocator** allocator);
  void (*SetFailureMode)(ZOMAllocator* allocator, uint32_t mode, uint64_t threshold);
  uint64_t (*GetFootprint)(ZOMAllocator* allocator); /* 0 when drawing from a parent */
  void* (*Calloc)(ZOMAllocator* allocator, uint64_t count, uint64_t size);
  void (*Free)(ZOMAllocator* allocator, void* pointer);
  void* (*Malloc)(ZOMAllocator* allocator, uint64_t size);
  void* (*Realloc)(ZOMAllocator* allocator, void* pointer, uint64_t size);
  char* (*CopyText)(ZOMAllocator* allocator, const char* text, uint64_t length);
  uint32_t* (*CopyText32)(ZOMAllocator* allocator, const uint32_t* text, uint64_t count);
  void (*Report)(ZOMAllocator* allocator);
  void (*ReservedA)(ZOMAllocator* allocator);
  void (*ReservedB)(ZOMAllocator* allocator);
  void* (*CallocAt)(ZOMAllocator* allocator, uint64_t count, uint64_t size, const char* file,
                    int32_t line);
  void (*FreeAt)(ZOMAllocator* allocator, void* pointer, const char* file, int32_t line);
  void* (*MallocAt)(ZOMAllocator* allocator, uint64_t size, const char* file, int32_t line);
  void* (*ReallocAt)(ZOMAllocator* allocator, void* pointer, uint64_t size, const char* file,
                     int32_t line);
  char* (*CopyTextAt)(ZOMAllocator* allocator, const char* text, uint64_t length, const char* file,
                      int32_t line);
  uint32_t* (*CopyText32At)(ZOMAllocator* allocator, const uint32_t* text, uint64_t count,
                            const char* file, int32_t line);
  void (*ReportAt)(ZOMAllocator* allocator, const char* file, int32_t line);
  void (*ReservedAAt)(ZOMAllocator* allocator, const char* file, int32_t line);
  void (*ReservedBAt)(ZOMAllocator* allocator, const char* file, int32_t line);
};

/* Heap kinds of ZOMHeapOptions.heapKind; any other value selects no heap. */
enum { kZOMHeapOrderedBySize = 1, kZOMHeapOrderedByAddress = 2, kZOMHeapBinned = 3 };

/* Filled by the caller, read by ZOMMemory_CreateHeap and the heap creators (the ordered heap
   writes its rounded sizes back). */
typedef struct ZOMHeapOptions {
  uint64_t initialSize; /* binned: its one region, control state included; ordered: first chunk */
  ZOMAllocator* parentAllocator; /* where the heap takes its memory; none: the system allocator */
  uint32_t noGrowthFlag;         /* ordered heap: nonzero, it never takes further chunks */
  uint64_t growthSize;           /* ordered heap: size of each further chunk; 0 with noGrowthFlag */
  uint32_t heapKind;             /* kZOMHeap... */
  uint32_t debugFlag;            /* 0 or 1 */
  ZOMOutput* reportStream;       /* where a debug heap writes warnings and reports */
  uint32_t guardFlag;            /* 1: a debug heap surrounds every block with guard bytes */
  uint32_t failureMode;          /* simulated allocation failures of a debug heap: 0 off, 1, 2 */
  uint64_t failureThreshold;
  uint32_t lockFlag; /* 1: the heap holds a critical section during each operation */
} ZOMHeapOptions;

/* Bounded operations (module 0x0F). Pointers are checked before sizes; a failure is recorded and
   returned and nothing is written. 0xC00F000F for a required null pointer; 0xC00F0011 when length
   exceeds the destination size. The regions of ZOMMemory_Copy may overlap too. */
ZOMStatus ZOMMemory_Copy(void* destination, uint64_t destinationSize, const void* source,
                         uint64_t length);
ZOMStatus ZOMMemory_Move(void* destination, uint64_t destinationSize, const void* source,
                         uint64_t length);
ZOMStatus ZOMMemory_Compare(const void* a, const void* b, uint64_t length, int32_t* result);
ZOMStatus ZOMMemory_Zero(void* buffer, uint64_t length);
ZOMStatus ZOMMemory_Set(void* buffer, uint8_t value, uint64_t length);

/* Allocation hooks: the allocator's operation, or with none the system allocator. They record
   nothing; failure is a null result. With the system allocator a count or size of 0 gives null
   without calling it, except Realloc, which hands its arguments to realloc unchanged. */
void* ZOMMemory_Calloc(ZOMAllocator* allocator, uint64_t count, uint64_t size);
void ZOMMemory_Free(ZOMAllocator* allocator, void* pointer);
void* ZOMMemory_Malloc(ZOMAllocator* allocator, uint64_t size);
void* ZOMMemory_Realloc(ZOMAllocator* allocator, void* pointer, uint64_t size);
/* A new copy of length bytes of text followed by a 0 byte; text need not be terminated. Null for
   a null text. */
char* ZOMMemory_CopyText(ZOMAllocator* allocator, const char* text, uint64_t length);
/* The same with count 32-bit units and a 0 unit. */
uint32_t* ZOMMemory_CopyText32(ZOMAllocator* allocator, const uint32_t* text, uint64_t count);
/* Operations 9, 10 and 11 of the allocator; nothing with none. */
void ZOMMemory_ReportHeap(ZOMAllocator* allocator);
void ZOMMemory_ReservedA(ZOMAllocator* allocator);
void ZOMMemory_ReservedB(ZOMAllocator* allocator);

/* Heap selection (module 0x01, nothing recorded). Kinds 1 and 2 create the ordered heap, kind 3
   the binned heap; any other kind stores null (the system allocator serves every allocation) and
   returns 0. 0xC0010005 for a null argument; otherwise the heap creator's status. */
ZOMStatus ZOMMemory_CreateHeap(ZOMAllocator** allocator, ZOMHeapOptions* options);
/* 0xC0010005 for a null address or an allocator without Destroy; 0 for a null allocator. */
ZOMStatus ZOMMemory_DestroyHeap(ZOMAllocator** allocator);
ZOMStatus ZOMMemory_GetHeapFootprint(ZOMAllocator* allocator, uint64_t* bytes);
ZOMStatus ZOMMemory_SetHeapFailureMode(ZOMAllocator* allocator, uint32_t mode, uint64_t threshold);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMMEMORY_H */
