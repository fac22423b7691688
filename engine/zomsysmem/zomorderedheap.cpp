/*
 * The ordered heap.
 *
 * Every chunk from the parent allocator is tiled with blocks, each occupying its size plus the
 * overhead (8, debug mode 80):
 *
 *   plain:  block + 0   u64 size word (bit 63: handed out)
 *           block + 8   the pointer handed out; a free block keeps its previous and next free
 *                       block here (block + 8 and block + 16)
 *   debug:  block + 0   the debug record of zomheapdebug.h, its size the block's size word
 *           block + 64  the pointer handed out (the whole block size)
 *           block + 64 + size   16 trail guard bytes
 *
 * One doubly linked free list holds every free block, by size (kind 1) or by address (kind 2).
 * Neighbours merge only within one chunk: two chunks that happen to lie back to back stay apart.
 */
#include "zomsysmem/zomorderedheap.h"

#include <inttypes.h>

#include <new>

#include "zomsysmem/zomcritsection.h"
#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomheapdebug.h"
#include "zomsysmem/zomheaptable.h"
#include "zomsysmem/zomout.h"

namespace {

using namespace zomheap;

// An array and not a pointer as in other files, because fillOperations passes it as a template
// argument, and a pointer to a string literal is not allowed there.
constexpr char kSourceFile[] = ZOM_SOURCE_FILE("zomsysmem/zomorderedheap");

constexpr ZOMStatus kBadSize = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonBadSize);
constexpr ZOMStatus kInvalid = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonInvalidArgument);
constexpr ZOMStatus kWrongState = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonWrongState);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonOutOfMemory);
constexpr ZOMStatus kNotAllocated = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonNullArgument);
constexpr ZOMStatus kNullHeap = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonNullHandle);
constexpr ZOMStatus kInconsistent = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonCheckMismatch);

// The mark shares the size word, so a block size must stay below 2^63. sizeOf masks the bit out
// and setSize writes size and mark together.
constexpr uint64_t kHandedOut = uint64_t{1} << 63;
// A free block keeps two 8-byte links behind its size word. In plain mode the smallest block
// occupies 8 + 16 = 24 bytes, exactly kLinksEnd, so a smaller minimum would let the links run into
// the next block.
constexpr uint64_t kMinBlock = 16;
constexpr uint64_t kPlainOverhead = 8;
constexpr uint64_t kLinksEnd = 24; /* size word and the two free-list links */
/* Far beyond any chunk; keeps size arithmetic clear of overflow. */
constexpr uint64_t kLargestRequest = uint64_t{1} << 60;
/* What the footprint counts for each live debug allocation. */
constexpr uint64_t kLiveAllowance = 48;

/* Last error codes of the debug state. */
constexpr uint64_t kLastInvalid = 5;
constexpr uint64_t kLastNoBlock = 10;
constexpr uint64_t kLastNotAllocated = 15;

// One piece of memory from the parent. The size covers the blocks and their overhead, and start is
// the pointer that has to go back to the parent.
struct ChunkEntry {
  uint8_t* start;
  uint64_t size;
};

/* One per distinct block size allocated in debug mode. */
struct SizeRecord {
  uint32_t size;
  uint32_t current;
  uint32_t total;
  uint32_t peak;
  SizeRecord* next;
};

// Counters and lists that exist in debug mode only. The state and its size records come from the
// parent allocator, so keeping them does not change the heap they describe.
struct DebugState {
  ZOMOutput* report;
  SizeRecord* sizes;
  uint64_t sizeRecords;
  uint64_t lastError;
  uint64_t currentAllocations;
  uint64_t totalAllocations;
  uint64_t largestBlock;
  uint64_t currentBytes;
  uint64_t maximumBytes;
  uint64_t allocationFailures;
  uint64_t releases;
  uint64_t invalidReleases;
  uint64_t underruns;
  uint64_t overruns;
  // Counts the requests made while a failure mode is set, refused ones included. setFailureMode
  // starts it again from 0.
  uint64_t failureCounter;
  ZOMHeapBlockRecord* allocated;
  uint64_t allocatedRecords;
  int32_t currentLine;
  const char* currentFile;
};

// The operation table must stay the first member: callers hold a pointer to ops, and asOrderedHeap
// and self cast that pointer back to the whole heap.
struct OrderedHeap {
  ZOMAllocator ops;
  ZOMAllocator* parent;
  ZOMCritSection* lock;
  ChunkEntry* chunks;
  uint64_t initialSize;
  uint8_t* freeHead;
  uint8_t* freeTail;
  uint32_t noGrowth;
  uint64_t growthSize;
  uint64_t chunkCount;
  uint64_t freeCount;
  uint32_t failureMode;
  uint64_t failureThreshold;
  int32_t backOffset;
  // Distance from the start of a block to the pointer handed out: 8 in plain mode, 64 in debug
  // mode, where the debug record lies in between.
  uint64_t userOffset;
  uint32_t guard;
  uint32_t kind;
  uint32_t debug;
  DebugState* debugState;
  // Bytes a block takes beyond its size. In debug mode the 80 are the 64-byte record and 16 trail
  // guard bytes, and they are reserved even when guards are switched off.
  uint64_t overhead;
};

// The Destroy entry serves as the type tag: an allocator with another Destroy is not an ordered
// heap and gives null. The pointer must still lead to a readable operation table.
OrderedHeap* asOrderedHeap(ZOMAllocator* allocator) {
  if (allocator == nullptr || allocator->Destroy != ZOMOrderedHeap_Destroy) return nullptr;
  return reinterpret_cast<OrderedHeap*>(allocator);
}

// No check is made here, because the operations that use it are reached through the heap's own
// table.
OrderedHeap* self(ZOMAllocator* allocator) { return reinterpret_cast<OrderedHeap*>(allocator); }

void pushError(ZOMStatus code, int line) { ZOMError_SetAt(code, line, kSourceFile); }

/* ---- blocks and the free list ---- */

uint64_t sizeOf(const uint8_t* block) { return load64(block) & ~kHandedOut; }
bool handedOut(const uint8_t* block) { return (load64(block) & kHandedOut) != 0; }
void setSize(uint8_t* block, uint64_t size, bool isHandedOut) {
  store64(block, size | (isHandedOut ? kHandedOut : 0));
}
// The links are valid only while the block is on the free list. Once it is handed out, the same
// bytes belong to the caller or, in debug mode, to the debug record.
uint8_t* previousFree(const uint8_t* block) { return loadPointer(block + 8); }
uint8_t* nextFree(const uint8_t* block) { return loadPointer(block + 16); }
void setPreviousFree(uint8_t* block, uint8_t* previous) { storePointer(block + 8, previous); }
void setNextFree(uint8_t* block, uint8_t* next) { storePointer(block + 16, next); }
uint8_t* endOf(const OrderedHeap* heap, uint8_t* block) {
  return block + sizeOf(block) + heap->overhead;
}

// A linear search over the chunk table, done on integers because the address may lie outside every
// chunk. Subtracting start before comparing with the size avoids computing an end address that
// could wrap.
const ChunkEntry* chunkOf(const OrderedHeap* heap, const void* at) {
  const uintptr_t address = reinterpret_cast<uintptr_t>(at);
  for (uint64_t i = 0; i < heap->chunkCount; ++i) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(heap->chunks[i].start);
    if (address >= start && address - start < heap->chunks[i].size) return &heap->chunks[i];
  }
  return nullptr;
}

/* Whether second begins where first ends, inside the same chunk. */
bool adjacent(const OrderedHeap* heap, uint8_t* first, uint8_t* second) {
  if (endOf(heap, first) != second) return false;
  const ChunkEntry* chunk = chunkOf(heap, first);
  // When two chunks lie back to back, the end of the last block in one equals the start of the
  // other, and this test rejects the pair. A block merged across them would span two parent
  // allocations that are freed separately.
  return chunk != nullptr && second < chunk->start + chunk->size;
}

// A null before appends at the tail. On an empty list the block becomes both head and tail.
// Keeping the order of the list is up to the caller.
void linkBefore(OrderedHeap* heap, uint8_t* block, uint8_t* before) {
  uint8_t* previous = before != nullptr ? previousFree(before) : heap->freeTail;
  setPreviousFree(block, previous);
  setNextFree(block, before);
  if (previous != nullptr) {
    setNextFree(previous, block);
  } else {
    heap->freeHead = block;
  }
  if (before != nullptr) {
    setPreviousFree(before, block);
  } else {
    heap->freeTail = block;
  }
  ++heap->freeCount;
}

// The block must be on the list. Its own link fields are left as they were, and only its
// neighbours or the head and tail change.
void unlinkFree(OrderedHeap* heap, uint8_t* block) {
  uint8_t* previous = previousFree(block);
  uint8_t* next = nextFree(block);
  if (previous != nullptr) {
    setNextFree(previous, next);
  } else {
    heap->freeHead = next;
  }
  if (next != nullptr) {
    setPreviousFree(next, previous);
  } else {
    heap->freeTail = previous;
  }
  --heap->freeCount;
}

bool bySize(const OrderedHeap* heap) { return heap->kind == kZOMHeapOrderedBySize; }

/* Before the first block of at least its size (kind 1) or at a higher address (kind 2). */
void linkInOrder(OrderedHeap* heap, uint8_t* block) {
  uint8_t* before = heap->freeHead;
  const uint64_t size = sizeOf(block);
  // The size test is strict, so a block goes in front of others of equal size: into 16, 32, 64 a
  // new 32 is filed before the existing 32. Either order costs a walk from the head.
  while (before != nullptr && (bySize(heap) ? sizeOf(before) < size : before < block)) {
    before = nextFree(before);
  }
  linkBefore(heap, block, before);
}

// The absorbed block's overhead becomes usable space: in plain mode blocks of 32 and 48 merge into
// 32 + 48 + 8 = 88 bytes. The keeper stays at its place in the list even though it has grown.
void absorb(OrderedHeap* heap, uint8_t* keeper, uint8_t* absorbed) {
  unlinkFree(heap, absorbed);
  setSize(keeper, sizeOf(keeper) + sizeOf(absorbed) + heap->overhead, false);
  // The old size word and links now lie inside the keeper, where corruptionCheck expects the fill.
  // This has to follow the unlinking and the size sum, which still read them.
  if (heap->debug) memset(absorbed, kFreedFill, kLinksEnd);
}

/* Files a block that is not on the list, merging it with its list neighbours when they touch it.
   A merged block of a size-ordered list that outgrew its successor is filed again. */
void returnBlock(OrderedHeap* heap, uint8_t* block) {
  // Fills from behind the links to the end of the block, trail guard included. In debug mode this
  // overwrites the debug record, so the record must already be off the allocated list.
  if (heap->debug)
    memset(block + kLinksEnd, kFreedFill, sizeOf(block) + heap->overhead - kLinksEnd);
  // In address order the list neighbours are the nearest free blocks, so touching blocks merge in
  // one pass: with overhead 8, a 16-byte block returned between two free ones of 16 absorbs the
  // next (16 + 16 + 8 = 40) and is absorbed by the previous (16 + 40 + 8 = 64). In size order a
  // touching block may sit elsewhere in the list and stay separate.
  for (;;) {
    linkInOrder(heap, block);
    bool merged = false;
    uint8_t* next = nextFree(block);
    if (next != nullptr && adjacent(heap, block, next)) {
      absorb(heap, block, next);
      merged = true;
    }
    uint8_t* previous = previousFree(block);
    if (previous != nullptr && adjacent(heap, previous, block)) {
      absorb(heap, previous, block);
      block = previous;
      merged = true;
    }
    // Growing a block does not change its address, so an address-ordered list is still in order
    // after merging. A size-ordered one may not be.
    if (!merged || !bySize(heap)) return;
    next = nextFree(block);
    // Merging only makes the block larger, so the order can break just towards its successor.
    // Filing it again may bring it next to another touching block, hence the loop, which ends
    // because every further round needs a merge.
    if (next == nullptr || sizeOf(next) >= sizeOf(block)) return;
    unlinkFree(heap, block);
  }
}

/* A free block of at least n bytes (a multiple of 8, at least 16) taken off the list, split when
   the rest can hold a block of its own. */
uint8_t* takeBlock(OrderedHeap* heap, uint64_t n) {
  // The first block that fits is taken. In size order that is the smallest sufficient one, in
  // address order the sufficient one with the lowest address.
  uint8_t* block = heap->freeHead;
  while (block != nullptr && sizeOf(block) < n) block = nextFree(block);
  if (block == nullptr) {
    if (heap->debug) {
      heap->debugState->lastError = kLastNoBlock;
      pushError(kNoMemory, __LINE__);
    }
    return nullptr;
  }
  const uint64_t size = sizeOf(block);
  // The rest needs its own overhead and 16 bytes. In plain mode a request of 32 splits a block of
  // 56 and leaves a rest of 56 - 32 - 8 = 16, while a block of 48 is handed out whole and keeps
  // its size of 48.
  if (size >= n + kMinBlock + heap->overhead) {
    uint8_t* rest = block + n + heap->overhead;
    setSize(rest, size - n - heap->overhead, false);
    uint8_t* previous = previousFree(block);
    uint8_t* next = nextFree(block);
    unlinkFree(heap, block);
    // The rest is smaller than the block it came from and may belong further forward: with 32 and
    // 64 listed, a request of 40 leaves a rest of 16, which has to go before the 32. Otherwise,
    // and in address order, the place of the old block is right.
    if (bySize(heap) && previous != nullptr && sizeOf(previous) > sizeOf(rest)) {
      linkInOrder(heap, rest);
    } else {
      linkBefore(heap, rest, next);
    }
    setSize(block, n, false);
  } else {
    unlinkFree(heap, block);
  }
  if (heap->debug) {
    DebugState* debug = heap->debugState;
    if (n > debug->largestBlock) debug->largestBlock = n;
    // Counts the size the block really has, which can exceed n when it was not split. debugFreeAt
    // subtracts the same sum.
    debug->currentBytes += sizeOf(block) + kDebugOverhead;
    if (debug->currentBytes > debug->maximumBytes) debug->maximumBytes = debug->currentBytes;
  }
  return block;
}

/* A further chunk for a request of n bytes; false when growth is off or memory is short. */
bool grow(OrderedHeap* heap, uint64_t n) {
  if (heap->noGrowth) return false;
  uint64_t chunkSize = heap->growthSize;
  // A request too large for a regular chunk gets one of exactly its own size: with overhead 8 and
  // a growth size of 240, at most 232 bytes fit, so a request of 240 takes a chunk of 248. The
  // subtraction cannot wrap, because roundSizes demands a growth size of at least one minimum
  // block when growth is on.
  if (heap->growthSize - heap->overhead < n) chunkSize = heap->overhead + n;
  auto* chunk = static_cast<uint8_t*>(ZOMMemory_Malloc(heap->parent, chunkSize));
  if (chunk == nullptr) return false;
  // The longer table is allocated before anything in the heap changes, so a failure here or above
  // leaves the heap as it was.
  auto* table = static_cast<ChunkEntry*>(
      ZOMMemory_Calloc(heap->parent, heap->chunkCount + 1, sizeof(ChunkEntry)));
  // Blocks are laid out from the start of the chunk, so a misaligned chunk would misalign every
  // block in it. Such a chunk goes back to the parent and the growth fails.
  if (table == nullptr || reinterpret_cast<uintptr_t>(chunk) % kAlignment != 0) {
    ZOMMemory_Free(heap->parent, table);
    ZOMMemory_Free(heap->parent, chunk);
    return false;
  }
  memcpy(table, heap->chunks, heap->chunkCount * sizeof(ChunkEntry));
  ZOMMemory_Free(heap->parent, heap->chunks);
  heap->chunks = table;
  // The chunk is entered before its block is filed, because returnBlock tests neighbours through
  // the chunk table.
  heap->chunks[heap->chunkCount++] = ChunkEntry{chunk, chunkSize};
  setSize(chunk, chunkSize - heap->overhead, false);
  returnBlock(heap, chunk);
  return true;
}

/* n already rounded; the block, still without its handed-out mark, or null. */
uint8_t* allocateBlock(OrderedHeap* heap, uint64_t n) {
  // Also catches the UINT64_MAX that roundedRequest gives for a size it cannot round up.
  if (n > kLargestRequest) return nullptr;
  if (n < kMinBlock) n = kMinBlock;
  uint8_t* block = takeBlock(heap, n);
  // The new chunk holds at least n bytes in one free block, so one more try is enough.
  if (block == nullptr && grow(heap, n)) block = takeBlock(heap, n);
  return block;
}

uint64_t roundedRequest(uint64_t n) {
  uint64_t rounded = 0;
  return roundUp(n, kAlignment, &rounded) ? rounded : UINT64_MAX;
}

/* The block behind a pointer the heap handed out and still marks, or null. */
uint8_t* handedOutBlock(const OrderedHeap* heap, const void* pointer) {
  // Computed on integers, since the pointer may be any value a caller passes in. Nothing is read
  // from it until the chunk search has placed it inside a chunk.
  const uintptr_t block = reinterpret_cast<uintptr_t>(pointer) - heap->userOffset;
  const ChunkEntry* chunk = chunkOf(heap, reinterpret_cast<const void*>(block));
  if (chunk == nullptr) return nullptr;
  // Bytes from the supposed block to the end of its chunk. They must cover a minimum block before
  // the size word is read, and the size found there must fit too: with 40 bytes left and overhead
  // 8, at most 32.
  const uint64_t room = reinterpret_cast<uintptr_t>(chunk->start) + chunk->size - block;
  if (room < kMinBlock + heap->overhead) return nullptr;
  auto* at = reinterpret_cast<uint8_t*>(block);
  if (!handedOut(at) || sizeOf(at) > room - heap->overhead) return nullptr;
  return at;
}

/* ---- debug state ---- */

void countSizeUp(OrderedHeap* heap, uint64_t size) {
  DebugState* debug = heap->debugState;
  // A size that already has a record is counted there. A new one gets a record at the head of the
  // list, where it stays until the heap is destroyed.
  if (countExistingSize(debug->sizes, size)) return;
  auto* record = static_cast<SizeRecord*>(ZOMMemory_Calloc(heap->parent, 1, sizeof(SizeRecord)));
  if (record == nullptr) return; /* the size goes uncounted */
  *record = SizeRecord{static_cast<uint32_t>(size), 1, 1, 1, debug->sizes};
  debug->sizes = record;
  ++debug->sizeRecords;
}

/* Reports and repairs the guards of every allocated record; nothing is recorded as an error. */
void guardCheck(OrderedHeap* heap) {
  DebugState* debug = heap->debugState;
  // Visits the whole allocated list, so with guards on each allocation and release takes time in
  // proportion to the blocks in use.
  checkGuards(
      debug->allocated,
      [](ZOMHeapBlockRecord* record) { return sizeOf(reinterpret_cast<uint8_t*>(record)); },
      [debug](const ZOMHeapBlockRecord* record, Guard guard) {
        const bool lead = guard == Guard::kLead;
        ZOMOut_WriteFormatLine(debug->report, kWarningLevel, kWarningCode,
                               "\n%s Block Allocated: %s %d AllocationNo %" PRIu64 "\n",
                               lead ? kUnderrunText : kOverrunText, siteName(record->file),
                               static_cast<int>(record->line), record->allocationNumber);
        ++(lead ? debug->underruns : debug->overruns);
      });
}

/* The three invalid-release warnings differ in their layout only. */
enum class InvalidRelease { kNotAllocated, kOutsideChunks, kNotMarked };

// The file and line printed are those of the release call that setSite stored, not the place where
// the block was allocated.
void warnInvalidRelease(OrderedHeap* heap, InvalidRelease kind) {
  const DebugState* debug = heap->debugState;
  const char* const what = ">>>> Invalid de-allocation detected.";
  const char* const file = siteName(debug->currentFile);
  const int line = static_cast<int>(debug->currentLine);
  switch (kind) {
    case InvalidRelease::kNotAllocated:
      ZOMOut_WriteFormatLine(debug->report, kWarningLevel, kWarningCode,
                             "\n%s Block Allocated: %s %d\n", what, file, line);
      break;
    case InvalidRelease::kOutsideChunks:
      ZOMOut_WriteFormatLine(debug->report, kWarningLevel, kWarningCode, "\n%s %s %d\n", what, file,
                             line);
      break;
    case InvalidRelease::kNotMarked:
      ZOMOut_WriteFormatLine(debug->report, kWarningLevel, kWarningCode, "%s %s %d\n",
                             "\n>>>> Invalid de-allocation detected.", file, line);
      break;
  }
}

// Clearing the last error first makes it describe the latest operation alone. The file name is
// kept as a pointer and copied into block records, so the string must outlive the allocations made
// with it.
void setSite(OrderedHeap* heap, const char* file, int32_t line) {
  heap->debugState->lastError = 0;
  heap->debugState->currentFile = file;
  heap->debugState->currentLine = line;
}

/* ---- reports ---- */

void text(OrderedHeap* heap, const char* line, uint32_t code = kReportCode) {
  ZOMOut_Write(heap->debugState->report, kReportLevel, code, line);
}

// Takes no lock itself: finalReport and reportWith hold it while the counters and the chunk table
// are read.
void reportStatistics(OrderedHeap* heap) {
  const DebugState* debug = heap->debugState;
  ZOMOutput* out = debug->report;
  text(heap, "\nHeap statistics.\n");
  text(heap, "================\n\n");
  reportLine(out, "Heap error code %" PRIu64 "\n", debug->lastError);
  reportLine(out, "Current number of allocations %" PRIu64 "\n", debug->currentAllocations);
  reportLine(out, "Total number of allocations %" PRIu64 "\n", debug->totalAllocations);
  reportLine(out, "Largest block allocated %" PRIu64 "\n", debug->largestBlock);
  reportLine(out, "Memory currently allocated %" PRIu64 "\n", debug->currentBytes);
  reportLine(out, "Maximum memory allocated %" PRIu64 "\n", debug->maximumBytes);
  reportLine(out, "Number of allocation failures %" PRIu64 "\n", debug->allocationFailures);
  reportLine(out, "Number of de-allocations %" PRIu64 "\n", debug->releases);
  reportLine(out, "Number of invalid de-allocations %" PRIu64 "\n", debug->invalidReleases);
  reportLine(out, "Number of under-runs detected %" PRIu64 "\n", debug->underruns);
  reportLine(out, "Number of overruns detected %" PRIu64 "\n", debug->overruns);
  text(heap, "System Block Data\n");
  text(heap, "=================\n");
  reportLine(out, "Number of system blocks allocated: %" PRIu64 "\n", heap->chunkCount);
  text(heap, "Block\tSize\n");
  text(heap, "=====\t====\n");
  for (uint64_t i = 0; i < heap->chunkCount; ++i) {
    reportLine(out, "%" PRIu64 "\t%" PRIu64 "\n", i + 1, heap->chunks[i].size);
  }
}

void reportSizes(OrderedHeap* heap) {
  text(heap, "\nHeap unique item statistics.\n");
  text(heap, "============================\n\n");
  const SizeRecord* record = heap->debugState->sizes;
  if (record == nullptr) {
    text(heap, "No allocations have been made.\n");
    return;
  }
  text(heap, "Size\t CurrentAllocation\t TotalAllocation\t PeakAllocation\n");
  text(heap, "====\t =================\t ===============\t ==============\n");
  for (; record != nullptr; record = record->next) {
    reportLine(heap->debugState->report,
               "%" PRIu32 " \t %" PRIu32 " \t\t\t %" PRIu32 " \t\t\t %" PRIu32 "\n", record->size,
               record->current, record->total, record->peak);
  }
}

void reportBlocks(OrderedHeap* heap) {
  DebugState* debug = heap->debugState;
  text(heap, "\nHeap free block information.\n");
  text(heap, "============================\n\n");
  if (heap->freeHead == nullptr) {
    text(heap, "\nHeap has no free blocks.\n", kEmptyListCode);
    return;
  }
  text(heap, "Address\t\t Size\n");
  for (uint8_t* block = heap->freeHead; block != nullptr; block = nextFree(block)) {
    // Sizes are listed with their overhead, so a 32-byte block of a debug heap shows as 112.
    reportLine(debug->report, "%" PRIuPTR " \t %" PRIu64 "\n", reinterpret_cast<uintptr_t>(block),
               sizeOf(block) + heap->overhead);
  }
  text(heap, "\nHeap allocated block information.\n");
  text(heap, "=================================\n");
  if (debug->allocated == nullptr) {
    text(heap, "\nHeap has no allocated blocks.\n", kEmptyListCode);
    return;
  }
  text(heap, "Address\t Size\t File\t Line\n");
  text(heap, "=======\t ====\t ====\t ====\n");
  // The address printed is that of the record. The pointer the caller holds lies 64 bytes further
  // on.
  for (ZOMHeapBlockRecord* r = debug->allocated; r != nullptr; r = r->next) {
    reportLine(debug->report, "%" PRIuPTR "\t %" PRIu64 "\t %s %d AllocNo %" PRIu64 "\n",
               reinterpret_cast<uintptr_t>(r),
               sizeOf(reinterpret_cast<uint8_t*>(r)) + heap->overhead, siteName(r->file),
               static_cast<int>(r->line), r->allocationNumber);
  }
}

/* Free blocks of a debug heap hold 0xA8 after their links unless written after release. */
void corruptionCheck(OrderedHeap* heap) {
  for (uint8_t* block = heap->freeHead; block != nullptr; block = nextFree(block)) {
    const uint8_t* end = endOf(heap, block);
    // Runs backwards from the end of the block to the end of its links and stops at the first byte
    // that differs, so a block is reported at most once.
    for (const uint8_t* at = end; at > block + kLinksEnd; --at) {
      if (at[-1] != kFreedFill) {
        ZOMOut_WriteFormatLine(
            heap->debugState->report, kWarningLevel, kWarningCode, "\n%s %" PRIxPTR "\n",
            ">>>> Block corruption detected. Block address: ", reinterpret_cast<uintptr_t>(block));
        break;
      }
    }
  }
}

// Runs on destruction and also as the Report operation of a living heap, where blocks still in use
// appear under the leak heading. It takes the lock itself.
void finalReport(OrderedHeap* heap) {
  ZOMCritSectionGuard lock(heap->lock);
  reportStatistics(heap);
  reportSizes(heap);
  if (heap->debugState->allocated != nullptr) {
    ZOMOut_Write(heap->debugState->report, kLeakLevel, kLeakCode,
                 "\n\n>>>> MEMORY LEAKS DETECTED <<<<.\n\n");
  }
  reportBlocks(heap);
  if (heap->freeHead != nullptr) corruptionCheck(heap);
}

/* ---- the operations of the allocator table: plain mode ---- */

void* plainMalloc(ZOMAllocator* allocator, uint64_t size) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  uint8_t* block = allocateBlock(heap, roundedRequest(size));
  if (block == nullptr) return nullptr;
  // allocateBlock leaves the mark off. Without it handedOutBlock would refuse the pointer and
  // plainFree would ignore the release.
  setSize(block, sizeOf(block), true);
  return block + kPlainOverhead;
}

// The mark has to go before the block is filed: a free block that still carried it would be
// accepted for a second release and would fail the consistency check.
void releaseHandedOut(OrderedHeap* heap, uint8_t* block) {
  setSize(block, sizeOf(block), false);
  returnBlock(heap, block);
}

void plainFree(ZOMAllocator* allocator, void* pointer) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  if (pointer == nullptr) return;
  // A pointer that does not lead to a marked block is ignored without an error, so releasing the
  // same block twice in a row has no effect the second time.
  uint8_t* block = handedOutBlock(heap, pointer);
  if (block != nullptr) releaseHandedOut(heap, block);
}

void* plainRealloc(ZOMAllocator* allocator, void* pointer, uint64_t size) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  // plainMalloc enters the heap's critical section again, so the section must allow its owner to
  // nest.
  if (pointer == nullptr) return size == 0 ? nullptr : plainMalloc(allocator, size);
  uint8_t* block = handedOutBlock(heap, pointer);
  if (block == nullptr) return nullptr;
  if (size == 0) {
    releaseHandedOut(heap, block);
    return nullptr;
  }
  // The block is never resized in place: a second one is taken while the first is still in use, so
  // the heap needs room for both. If that fails, the old block stays valid.
  void* moved = plainMalloc(allocator, size);
  if (moved == nullptr) return nullptr;
  const uint64_t oldSize = sizeOf(block);
  // Copies the smaller of the two sizes: growing a 32-byte block to 100 copies 32 bytes, shrinking
  // it to 10 copies 10.
  memcpy(moved, pointer, oldSize < size ? oldSize : size);
  releaseHandedOut(heap, block);
  return moved;
}

void setFailureMode(ZOMAllocator* allocator, uint32_t mode, uint64_t threshold) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  if (!heap->debug) return;
  heap->failureMode = mode;
  // Switching the simulation off keeps the old threshold. The counter restarts in either case, and
  // a plain heap ignores the call.
  if (mode != 0) heap->failureThreshold = threshold;
  heap->debugState->failureCounter = 0;
}

uint64_t getFootprint(ZOMAllocator* allocator) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  if (heap->parent != nullptr) return 0;
  // Adds the heap object, the chunk table and the full chunk sizes, so the figure shows what was
  // taken from the system allocator and not how much of it is in use.
  uint64_t bytes = sizeof(OrderedHeap) + heap->chunkCount * sizeof(ChunkEntry);
  for (uint64_t i = 0; i < heap->chunkCount; ++i) bytes += heap->chunks[i].size;
  if (heap->debug) {
    const DebugState* debug = heap->debugState;
    bytes += sizeof(DebugState) + debug->sizeRecords * sizeof(SizeRecord) +
             debug->currentAllocations * kLiveAllowance;
  }
  return bytes;
}

/* ---- debug mode ---- */

void* debugMallocAt(ZOMAllocator* allocator, uint64_t size, const char* file, int32_t line) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  DebugState* debug = heap->debugState;
  setSite(heap, file, line);
  // A simulated failure returns before the total is raised, so it uses up no allocation number. It
  // counts as a failure but records no error.
  if (failureSimulated(heap->failureMode, heap->failureThreshold, debug->failureCounter)) {
    ++debug->allocationFailures;
    ++debug->failureCounter;
    return nullptr;
  }
  // Raised before the attempt, so a real failure leaves a gap in the allocation numbers. The first
  // request gets number 1.
  ++debug->totalAllocations;
  if (heap->failureMode != 0) ++debug->failureCounter;
  uint8_t* block = allocateBlock(heap, roundedRequest(size));
  // Sets the error here as well, because allocateBlock refuses an oversized request without
  // searching the list or recording anything.
  if (block == nullptr) {
    ++debug->allocationFailures;
    debug->lastError = kLastNoBlock;
    pushError(kNoMemory, __LINE__);
    return nullptr;
  }
  // Has to run before the new record joins the allocated list, since its own guards are not filled
  // yet.
  if (heap->guard) guardCheck(heap);
  ++debug->currentAllocations;
  const uint64_t blockSize = sizeOf(block);
  auto* record = reinterpret_cast<ZOMHeapBlockRecord*>(block);
  // Covers the whole block, which can be longer than the request, so memory read before it is
  // written shows a known pattern.
  memset(callerMemory(record), kNewFill, blockSize);
  if (heap->guard) {
    memset(record->leadGuard, kLeadGuardFill, kGuardBytes);
    // The trail guard follows the rounded block, not the requested length: for a request of 20
    // bytes it starts at byte 24 at the earliest.
    memset(trailGuard(record, blockSize), kTrailGuardFill, kGuardBytes);
  }
  record->allocationNumber = debug->totalAllocations;
  record->line = static_cast<uint32_t>(line);
  record->file = file;
  pushFront(&debug->allocated, record);
  ++debug->allocatedRecords;
  countSizeUp(heap, blockSize);
  // The size word is the start of the record. Marking the block completes the allocation, and
  // debugFreeAt later insists on the mark.
  setSize(block, blockSize, true);
  return callerMemory(record);
}

void* debugCallocAt(ZOMAllocator* allocator, uint64_t count, uint64_t size, const char* file,
                    int32_t line) {
  // A product that overflows becomes a huge value that allocateBlock refuses. A wrapped product
  // would yield a block smaller than the caller expects.
  const uint64_t bytes = saturatingProduct(count, size);
  void* memory = debugMallocAt(allocator, bytes, file, line);
  // Clears the requested bytes. Any bytes the block has beyond them keep the fill for new memory.
  if (memory != nullptr) memset(memory, 0, bytes);
  return memory;
}

void debugFreeAt(ZOMAllocator* allocator, void* pointer, const char* file, int32_t line) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  DebugState* debug = heap->debugState;
  setSite(heap, file, line);
  if (pointer == nullptr) return;
  if (heap->guard) guardCheck(heap);
  ZOMHeapBlockRecord* record = recordOf(pointer);
  // The list is searched for the address before the record is used, so a foreign pointer or one
  // already released ends here with a warning. The search is linear in the number of live blocks.
  if (!contains(debug->allocated, record)) {
    ++debug->invalidReleases;
    debug->lastError = kLastInvalid;
    pushError(kInvalid, __LINE__);
    warnInvalidRelease(heap, InvalidRelease::kNotAllocated);
    return;
  }
  // Must come before the release, because returnBlock fills the block and destroys the links of
  // the record.
  unlink(&debug->allocated, record);
  --debug->allocatedRecords;
  auto* block = reinterpret_cast<uint8_t*>(record);
  if (chunkOf(heap, block) == nullptr) {
    ++debug->invalidReleases;
    debug->lastError = kLastNotAllocated;
    pushError(kNotAllocated, __LINE__);
    warnInvalidRelease(heap, InvalidRelease::kOutsideChunks);
    return;
  }
  // Blocks on the allocated list carry the mark, so a missing one means that the size word changed
  // while the block was in use.
  if (!handedOut(block)) {
    ++debug->invalidReleases;
    debug->lastError = kLastNotAllocated;
    pushError(kNotAllocated, __LINE__);
    warnInvalidRelease(heap, InvalidRelease::kNotMarked);
    return;
  }
  // Read before the release, which can merge the block into a neighbour and change or overwrite
  // its size word.
  const uint64_t size = sizeOf(block);
  debug->currentBytes -= size + kDebugOverhead;
  uncountSize(heap->debugState->sizes, size);
  releaseHandedOut(heap, block);
  ++debug->releases;
  --debug->currentAllocations;
}

void* debugReallocAt(ZOMAllocator* allocator, void* pointer, uint64_t size, const char* file,
                     int32_t line) {
  OrderedHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  DebugState* debug = heap->debugState;
  setSite(heap, file, line);
  // A size of 0 or one of the four largest values releases the given block and returns null.
  // Without a pointer the call is recorded as an invalid argument.
  if (size == 0 || size > UINT64_MAX - 4) {
    if (pointer != nullptr) {
      debugFreeAt(allocator, pointer, file, line);
    } else {
      debug->lastError = kLastInvalid;
      pushError(kInvalid, __LINE__);
    }
    return nullptr;
  }
  if (pointer == nullptr) return debugMallocAt(allocator, size, file, line);
  if (!contains(debug->allocated, recordOf(pointer))) {
    // Reported as an invalid release; its record is never read.
    debugFreeAt(allocator, pointer, file, line);
    return nullptr;
  }
  const uint64_t oldSize = sizeOf(reinterpret_cast<uint8_t*>(recordOf(pointer)));
  // If no new block can be had, the old one stays allocated and unchanged, and the caller still
  // owns it.
  void* moved = debugMallocAt(allocator, size, file, line);
  if (moved == nullptr) return nullptr;
  const uint64_t rounded = roundedRequest(size);
  // Both lengths are block sizes, so the copy can include bytes past the requested size: reducing
  // a 32-byte block to 20 copies 24 bytes. When the block grows, the bytes after the old contents
  // keep the fill for new memory.
  memcpy(moved, pointer, oldSize < rounded ? oldSize : rounded);
  debugFreeAt(allocator, pointer, file, line);
  return moved;
}

void debugReport(ZOMAllocator* allocator) { finalReport(self(allocator)); }

void fillOperations(ZOMAllocator* ops, bool debug) {
  // Both modes share these three entries. The Destroy entry is also what asOrderedHeap recognises
  // the heap by, so it must be the same in both tables.
  const CommonOperations common{ZOMOrderedHeap_Destroy, setFailureMode, getFootprint};
  *ops = debug ? debugTable<kSourceFile>(common, {debugCallocAt, debugFreeAt, debugMallocAt,
                                                  debugReallocAt, debugReport})
               : plainTable(common, {plainMalloc, plainFree, plainRealloc});
}

/* ---- creation ---- */

ZOMStatus checkOptions(const ZOMHeapOptions* options) {
  // A growth size contradicts a heap that must not grow, so the pair is refused instead of one
  // value being ignored.
  if (options->noGrowthFlag != 0 && options->growthSize != 0) return kInvalid;
  if (options->heapKind != kZOMHeapOrderedBySize && options->heapKind != kZOMHeapOrderedByAddress) {
    return kInvalid;
  }
  return options->debugFlag > 1 ? kInvalid : ZOM_SUCCESS;
}

/* Rounds the initial and growth sizes up to multiples of the minimum block and writes them back. */
ZOMStatus roundSizes(ZOMHeapOptions* options, uint64_t overhead) {
  // The minimum is 24 bytes in plain mode and 96 in debug mode, so an initial size of 100 becomes
  // 120 or 192. Both are multiples of 8, which keeps block sizes and addresses aligned.
  const uint64_t minimum = kMinBlock + overhead;
  const bool grows = options->noGrowthFlag == 0;
  if ((grows && options->growthSize < minimum) || options->initialSize < minimum) return kBadSize;
  uint64_t initial = 0;
  uint64_t growth = 0;
  // Both values are rounded into locals first, so the caller's options stay unchanged if either
  // one overflows.
  if (!roundUp(options->initialSize, minimum, &initial) ||
      !roundUp(options->growthSize, minimum, &growth)) {
    return kBadSize;
  }
  options->initialSize = initial;
  options->growthSize = growth;
  return ZOM_SUCCESS;
}

/* Frees whatever a heap holds; the debug state must already be gone. */
void releaseChunks(OrderedHeap* heap) {
  // Also cleans up a partly built heap: chunkCount is 0 until the first chunk is in the table, and
  // a missing table or lock is skipped.
  for (uint64_t i = 0; i < heap->chunkCount; ++i) {
    ZOMMemory_Free(heap->parent, heap->chunks[i].start);
  }
  if (heap->chunks != nullptr) ZOMMemory_Free(heap->parent, heap->chunks);
  if (heap->lock != nullptr) ZOMCritSection_Destroy(&heap->lock);
  // The parent is copied out because the heap object holding it is destroyed before its memory
  // goes back. The destructor is called by hand to match the placement new in newHeap.
  ZOMAllocator* parent = heap->parent;
  heap->~OrderedHeap();
  ZOMMemory_Free(parent, heap);
}

void releaseDebugState(OrderedHeap* heap) {
  // The report reads the counters, the size records and the chunks, so it has to come before any
  // of them is freed.
  finalReport(heap);
  DebugState* debug = heap->debugState;
  while (SizeRecord* record = debug->sizes) {
    // The next record becomes the head before this one is freed, since its link cannot be read
    // afterwards.
    debug->sizes = record->next;
    ZOMMemory_Free(heap->parent, record);
  }
  ZOMMemory_Free(heap->parent, debug);
  heap->debugState = nullptr;
}

/* The heap object, its chunk table and its first chunk as one free block. */
OrderedHeap* newHeap(const ZOMHeapOptions* options, uint64_t overhead) {
  void* memory = ZOMMemory_Calloc(options->parentAllocator, 1, sizeof(OrderedHeap));
  if (memory == nullptr) return nullptr;
  OrderedHeap* heap = new (memory) OrderedHeap{};
  heap->parent = options->parentAllocator;
  heap->overhead = overhead;
  heap->chunks = static_cast<ChunkEntry*>(ZOMMemory_Calloc(heap->parent, 1, sizeof(ChunkEntry)));
  auto* chunk = static_cast<uint8_t*>(ZOMMemory_Calloc(heap->parent, 1, options->initialSize));
  if (heap->chunks == nullptr || chunk == nullptr ||
      reinterpret_cast<uintptr_t>(chunk) % kAlignment != 0) {
    // The chunk is not in the table yet, so releaseChunks would not find it and it is freed here.
    if (chunk != nullptr) ZOMMemory_Free(heap->parent, chunk);
    releaseChunks(heap);
    return nullptr;
  }
  heap->chunks[0] = ChunkEntry{chunk, options->initialSize};
  heap->chunkCount = 1;
  heap->initialSize = options->initialSize;
  heap->noGrowth = options->noGrowthFlag;
  heap->growthSize = options->growthSize;
  heap->kind = options->heapKind;
  // The whole chunk becomes one free block: 240 bytes give a block of 232 in plain mode.
  setSize(chunk, options->initialSize - overhead, false);
  linkBefore(heap, chunk, nullptr);
  return heap;
}

/* ---- consistency check ---- */

bool isBlockStart(const OrderedHeap* heap, const ChunkEntry& chunk, const uint8_t* candidate) {
  uint8_t* block = chunk.start;
  while (block < candidate) block += sizeOf(block) + heap->overhead;
  return block == candidate;
}

/* Blocks tile every chunk; counts the free and the handed-out blocks. */
bool walkChunks(const OrderedHeap* heap, ZOMOrderedHeapVisitor visitor, void* context,
                uint64_t* freeBlocks, uint64_t* handedOutBlocks) {
  // Steps from block to block by size and overhead. The checks on the remaining room keep each
  // step inside the chunk, so the walk either ends exactly at its end or reports a mismatch.
  for (uint64_t i = 0; i < heap->chunkCount; ++i) {
    const ChunkEntry& chunk = heap->chunks[i];
    uint8_t* const end = chunk.start + chunk.size;
    bool previousWasFree = false;
    for (uint8_t* block = chunk.start; block != end;) {
      const uint64_t room = static_cast<uint64_t>(end - block);
      if (room < kMinBlock + heap->overhead) return false;
      const uint64_t size = sizeOf(block);
      if (size < kMinBlock || size % 4 != 0 || size > room - heap->overhead) return false;
      const bool isFree = !handedOut(block);
      // returnBlock merges touching free blocks in address order, so two in a row are an error
      // there. A size-ordered list may leave them apart.
      if (isFree && previousWasFree && !bySize(heap)) return false;
      previousWasFree = isFree;
      ++*(isFree ? freeBlocks : handedOutBlocks);
      // Gets the address a caller would hold, the size and 0 for free or 1 for handed out. Blocks
      // before a mismatch have been visited by the time the walk fails.
      if (visitor != nullptr) visitor(context, block + heap->userOffset, size, isFree ? 0 : 1);
      block += size + heap->overhead;
    }
  }
  return true;
}

bool inOrder(const OrderedHeap* heap, const uint8_t* previous, const uint8_t* block) {
  if (previous == nullptr) return true;
  // Equal sizes may follow each other, but addresses must rise strictly.
  return bySize(heap) ? sizeOf(previous) <= sizeOf(block) : previous < block;
}

/* The free list holds exactly the free blocks, in the heap's order, with consistent links. */
bool checkFreeList(const OrderedHeap* heap, uint64_t freeBlocks) {
  uint64_t listed = 0;
  const uint8_t* previous = nullptr;
  for (uint8_t* block = heap->freeHead; block != nullptr; block = nextFree(block)) {
    const ChunkEntry* chunk = chunkOf(heap, block);
    // Counting against the number of free blocks ends the loop even if the links form a circle.
    // The chunk is looked up before isBlockStart, which then walks it from its start, so the cost
    // grows quickly with many free blocks.
    if (++listed > freeBlocks || chunk == nullptr || !isBlockStart(heap, *chunk, block)) {
      return false;
    }
    if (handedOut(block) || previousFree(block) != previous || !inOrder(heap, previous, block)) {
      return false;
    }
    previous = block;
  }
  // The tail, the counted blocks and the stored count must all agree. This catches a free block
  // that is missing from the list.
  return previous == heap->freeTail && listed == freeBlocks && listed == heap->freeCount;
}

bool checkRecords(const OrderedHeap* heap, uint64_t handedOutBlocks) {
  if (!heap->debug) return true;
  uint64_t records = 0;
  for (const ZOMHeapBlockRecord* r = heap->debugState->allocated; r != nullptr; r = r->next) {
    // The bound stops a circular list. Records are matched with handed-out blocks by number, not
    // one by one.
    if (++records > handedOutBlocks) return false;
  }
  return records == handedOutBlocks && records == heap->debugState->allocatedRecords;
}

/* Debug-mode queries and reports share their checks. */
ZOMStatus reportWith(ZOMAllocator* allocator, void (*report)(OrderedHeap*)) {
  OrderedHeap* heap = asOrderedHeap(allocator);
  if (heap == nullptr) return kNullHeap;
  if (!heap->debug) return kWrongState;
  ZOMCritSectionGuard lock(heap->lock);
  report(heap);
  return ZOM_SUCCESS;
}

}  // namespace

extern "C" {

ZOMStatus ZOMOrderedHeap_Create(ZOMAllocator** allocator, ZOMHeapOptions* options) {
  // Cleared before any check, so a failed call with a valid address leaves null behind.
  if (allocator != nullptr) *allocator = nullptr;
  if (allocator == nullptr || options == nullptr) return kInvalid;
  ZOMStatus status = checkOptions(options);
  if (ZOM_STATUS_FAILED(status)) return status;
  const uint64_t overhead = options->debugFlag ? kDebugOverhead : kPlainOverhead;
  status = roundSizes(options, overhead);
  if (ZOM_STATUS_FAILED(status)) return status;

  OrderedHeap* heap = newHeap(options, overhead);
  if (heap == nullptr) return kNoMemory;
  heap->debug = options->debugFlag;
  heap->userOffset = options->debugFlag ? kRecordBytes : kPlainOverhead;
  heap->backOffset = -static_cast<int32_t>(heap->userOffset);
  if (heap->debug) {
    auto* debug = static_cast<DebugState*>(ZOMMemory_Calloc(heap->parent, 1, sizeof(DebugState)));
    if (debug == nullptr) {
      releaseChunks(heap);
      return kNoMemory;
    }
    heap->debugState = debug;
    debug->report = options->reportStream;
    // newHeap links its first block without the debug fill, so it is done here. Without it
    // corruptionCheck would report the untouched first chunk.
    memset(heap->freeHead + kLinksEnd, kFreedFill, options->initialSize - kLinksEnd);
    heap->guard = options->guardFlag == 1 ? 1 : 0;
    heap->failureMode = options->failureMode;
    heap->failureThreshold = options->failureThreshold;
  }
  // The table must be in place before the lock is created, because the failure path below calls
  // ZOMOrderedHeap_Destroy, which recognises the heap by its Destroy entry.
  fillOperations(&heap->ops, heap->debug != 0);
  if (options->lockFlag == 1) {
    status = ZOMCritSection_Create(&heap->lock, heap->parent);
    if (ZOM_STATUS_FAILED(status)) {
      // With the lock cleared, releaseChunks does not try to destroy it. The heap goes through the
      // regular path, so a debug heap also writes its final report here.
      heap->lock = nullptr;
      ZOMAllocator* created = &heap->ops;
      ZOMOrderedHeap_Destroy(&created);
      return status;
    }
  }
  *allocator = &heap->ops;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMOrderedHeap_Destroy(ZOMAllocator** allocator) {
  if (allocator == nullptr) return kNullHeap;
  // A successful call clears the caller's pointer, so a second call with the same variable arrives
  // here with null and gets kNullHeap.
  OrderedHeap* heap = asOrderedHeap(*allocator);
  if (heap == nullptr) return kNullHeap;
  // Must come first, because the report still walks the chunks and takes the lock. Blocks still in
  // use disappear with their chunks.
  if (heap->debugState != nullptr) releaseDebugState(heap);
  releaseChunks(heap);
  *allocator = nullptr;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMOrderedHeap_GetStatistics(ZOMAllocator* allocator,
                                       ZOMOrderedHeapStatistics* statistics) {
  OrderedHeap* heap = asOrderedHeap(allocator);
  if (heap == nullptr || statistics == nullptr) return kInvalid;
  ZOMCritSectionGuard lock(heap->lock);
  if (!heap->debug) return kWrongState;
  // The values below follow the member order of ZOMOrderedHeapStatistics, and the two literal
  // zeros fill members for which this heap keeps no counter.
  const DebugState* d = heap->debugState;
  *statistics = ZOMOrderedHeapStatistics{d->lastError,
                                         d->currentAllocations,
                                         d->totalAllocations,
                                         d->largestBlock,
                                         d->currentBytes,
                                         d->maximumBytes,
                                         0,
                                         d->allocationFailures,
                                         d->releases,
                                         0,
                                         d->invalidReleases,
                                         d->underruns,
                                         d->overruns,
                                         heap->freeCount,
                                         d->failureCounter};
  return ZOM_SUCCESS;
}

ZOMStatus ZOMOrderedHeap_GetLastError(ZOMAllocator* allocator) {
  OrderedHeap* heap = asOrderedHeap(allocator);
  if (heap == nullptr) return kNullHeap;
  if (!heap->debug) return kWrongState;
  ZOMCritSectionGuard lock(heap->lock);
  // Gives one of the small codes 0, 5, 10 or 15, in the same return value that carries kNullHeap
  // and kWrongState when the query itself fails.
  return static_cast<ZOMStatus>(heap->debugState->lastError);
}

uint32_t ZOMOrderedHeap_GetFreeSummary(ZOMAllocator* allocator, uint64_t* smallest,
                                       uint64_t* largest, uint64_t* total) {
  OrderedHeap* heap = asOrderedHeap(allocator);
  if (heap == nullptr || !heap->debug || smallest == nullptr || largest == nullptr ||
      total == nullptr) {
    return 0;
  }
  ZOMCritSectionGuard lock(heap->lock);
  *smallest = heap->initialSize;
  *largest = 0;
  *total = 0;
  for (uint8_t* block = heap->freeHead; block != nullptr; block = nextFree(block)) {
    // Sizes exclude the overhead, so the total is smaller than the space the free blocks occupy.
    const uint64_t size = sizeOf(block);
    *total += size;
    if (size > *largest) *largest = size;
    if (size < *smallest) *smallest = size;
  }
  // Every free block has at least 16 bytes, so a total of 0 means the list is empty.
  return *total != 0 ? 1 : 0;
}

uint64_t ZOMOrderedHeap_GetFirstFreeSize(ZOMAllocator* allocator) {
  OrderedHeap* heap = asOrderedHeap(allocator);
  if (heap == nullptr || !heap->debug) return 0;
  ZOMCritSectionGuard lock(heap->lock);
  // The raw word equals the size, since blocks on the free list carry no mark. In size order this
  // is the smallest free block.
  return heap->freeHead != nullptr ? load64(heap->freeHead) : 0;
}

uint64_t ZOMOrderedHeap_GetLastFreeSize(ZOMAllocator* allocator) {
  OrderedHeap* heap = asOrderedHeap(allocator);
  if (heap == nullptr || !heap->debug) return 0;
  ZOMCritSectionGuard lock(heap->lock);
  // In size order the tail is the largest free block, in address order the one with the highest
  // address.
  return heap->freeTail != nullptr ? load64(heap->freeTail) : 0;
}

ZOMStatus ZOMOrderedHeap_ReportStatistics(ZOMAllocator* heap) {
  return reportWith(heap, reportStatistics);
}

ZOMStatus ZOMOrderedHeap_ReportBlocks(ZOMAllocator* heap) { return reportWith(heap, reportBlocks); }

ZOMStatus ZOMOrderedHeap_ReportSizes(ZOMAllocator* heap) { return reportWith(heap, reportSizes); }

ZOMStatus ZOMOrderedHeap_Check(ZOMAllocator* allocator, ZOMOrderedHeapVisitor visitor,
                               void* context) {
  OrderedHeap* heap = asOrderedHeap(allocator);
  if (heap == nullptr) return kNullHeap;
  // The lock is held while the visitor runs. The visitor must not allocate or release in this
  // heap, since that would change the blocks under the walk.
  ZOMCritSectionGuard lock(heap->lock);
  uint64_t freeBlocks = 0;
  uint64_t handedOutBlocks = 0;
  // The order matters: walkChunks first proves that the sizes tile each chunk, and isBlockStart
  // follows those sizes without checking them. The two counts it collects are what the later
  // checks compare against.
  if (!walkChunks(heap, visitor, context, &freeBlocks, &handedOutBlocks) ||
      !checkFreeList(heap, freeBlocks) || !checkRecords(heap, handedOutBlocks)) {
    return kInconsistent;
  }
  return ZOM_SUCCESS;
}

}  // extern "C"
