/*
 * The binned heap.
 *
 * Memory taken from the parent allocator:
 *
 *   [control state: BinHeap, rounded up to 8 bytes][region ..................................]
 *
 * Region: blocks back to back, the first at the region start, each occupying its size + 16:
 *
 *   block + 0    4 bytes unused
 *   block + 4    header word: bit 31 handed out, bits 30-0 the size
 *   block + 8    payload (the pointer handed out); a free block keeps two u32 links here, the
 *                offsets from the region start of the previous and next free block of its bin
 *   block + 8 + size   4 bytes unused
 *   block + 12 + size  footer word, the same as the header, right in front of the next block
 *
 * Links are offsets rather than pointers so that a free block of the minimum size 8 holds both.
 * Block starts stay multiples of 8 because every size but the region's last is a multiple of 8.
 */
#include "zomsysmem/zombinheap.h"

#include <inttypes.h>

#include <new>

#include "zomsysmem/zomcritsection.h"
#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomheapdebug.h"
#include "zomsysmem/zomheaptable.h"
#include "zomsysmem/zomout.h"

namespace {

using namespace zomheap;

// A named constant array, because debugTable takes it as a template argument, which a string
// literal could not be.
constexpr char kSourceFile[] = ZOM_SOURCE_FILE("zomsysmem/zombinheap");

constexpr ZOMStatus kTooLarge = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonOutOfRange);
constexpr ZOMStatus kBadSize = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonBadSize);
constexpr ZOMStatus kInvalid = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonInvalidArgument);
constexpr ZOMStatus kWrongState = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonWrongState);
constexpr ZOMStatus kNoMemory = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonOutOfMemory);
constexpr ZOMStatus kNotHandedOut = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonNullArgument);
constexpr ZOMStatus kNullHeap = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonNullHandle);
// Has the same reason as kUnderrun below, so the two status values are equal; only lastError tells
// them apart, 10 for no room and 39 for an under-run.
constexpr ZOMStatus kNoRoom = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonGuardBefore);
constexpr ZOMStatus kUnderrun = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonGuardBefore);
constexpr ZOMStatus kOverrun = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonGuardAfter);
constexpr ZOMStatus kInconsistent = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonCheckMismatch);

// Bit 31 is free for this mark because no block size reaches 2^31: ZOMBinHeap_Create refuses
// larger heaps and blockAllocate refuses larger requests.
constexpr uint32_t kHandedOut = 0x80000000u;
constexpr uint32_t kSizeMask = 0x7FFFFFFFu;
// Four u32 words around the payload: an unused one and the header before it, an unused one and the
// footer after it.
constexpr uint64_t kBlockCost = 16;
constexpr uint64_t kMinBlock = 8;
// Cannot clash with a real link, since offsets within the region stay below 2^31.
constexpr uint32_t kNoLink = 0xFFFFFFFFu;
constexpr uint32_t kExactBins = 31; /* bins 0-30 hold one size each */
// Measured in caller bytes, like delayedBytes; the records and guards of the delayed blocks come
// on top.
constexpr uint64_t kDelayedCap = 0x100000;

/* Last error codes of the debug state. */
constexpr uint64_t kLastDoubleRelease = 7;
constexpr uint64_t kLastNoRoom = 10;
constexpr uint64_t kLastNotHandedOut = 15;
constexpr uint64_t kLastUnderrun = 39;
constexpr uint64_t kLastOverrun = 40;

/* One per distinct request size of a debug heap, cut from the region. */
struct SizeRecord {
  uint64_t size;
  // Blocks of this size now allocated; total counts those ever allocated and peak the most at one
  // time. All three start at 1 when the first block of the size creates the record.
  uint64_t current;
  uint64_t total;
  uint64_t peak;
  SizeRecord* next;
};

/* Delayed records run from the oldest to the newest through their next links. */
struct DebugState {
  ZOMOutput* report;
  // Holds only the latest finding: a guard warning is overwritten when the same operation then
  // fails for lack of room.
  uint64_t lastError;
  uint64_t underruns;
  uint64_t overruns;
  ZOMHeapBlockRecord* allocated;
  uint64_t doubleReleases;
  // Sum of the caller sizes of the delayed records. debugRelease adds a block's size shortly
  // before the record joins the list; carryOutDelayed subtracts it as the record leaves.
  uint64_t delayedBytes;
  ZOMHeapBlockRecord* newestDelayed;
  ZOMHeapBlockRecord* oldestDelayed;
  SizeRecord* sizes;
};

struct BinHeap {
  // Has to stay the first member: asBinHeap and self cast the address of this table straight to
  // the heap.
  ZOMAllocator ops;
  ZOMAllocator* parent;
  // Null without the lock flag. The operations hand it to their ZOMCritSectionGuard either way.
  ZOMCritSection* lock;
  // This counter and the others down to releases move in debug mode only; a plain heap leaves them
  // at 0. The byte figures count what callers asked for, without records, guards or block words.
  uint64_t allocationFailures;
  uint64_t blocksAllocatedTotal;
  uint64_t blocksAllocatedNow;
  uint64_t largestBlock;
  uint64_t peakAllocation;
  uint64_t currentAllocation;
  uint64_t requests;
  // Requests since the failure mode was last set. It is apart from requests so that setFailureMode
  // can restart it without disturbing the allocation numbers.
  uint64_t failureCounter;
  uint64_t releases;
  uint32_t failureMode;
  uint64_t failureThreshold;
  uint32_t guard;
  // Heads of doubly linked lists, null for an empty bin. The links themselves lie in the payloads
  // of the free blocks.
  uint8_t* bins[kZOMBinHeapBinCount];
  uint32_t debug;
  uint8_t* regionStart;
  // One past the last byte. It is a multiple of 4 but not always of 8, so the last block's size
  // may be one too.
  uint8_t* regionEnd;
  DebugState* debugState;
  uint64_t blockBytes; /* taken from the parent, control state included */
};

// Rounding up keeps the region start on an 8-byte boundary whenever the heap itself is on one:
// 1001 bytes would become 1008.
constexpr uint64_t kControlBytes = (sizeof(BinHeap) + kAlignment - 1) / kAlignment * kAlignment;

// Recognises a binned heap by the Destroy entry of its table, so the pointer must lead to a
// readable ZOMAllocator. Public functions use this; the table's own operations use the unchecked
// self.
BinHeap* asBinHeap(ZOMAllocator* allocator) {
  if (allocator == nullptr || allocator->Destroy != ZOMBinHeap_Destroy) return nullptr;
  return reinterpret_cast<BinHeap*>(allocator);
}

BinHeap* self(ZOMAllocator* allocator) { return reinterpret_cast<BinHeap*>(allocator); }

/* ---- block words and bins ---- */

uint32_t headerWord(const uint8_t* block) { return load32(block + 4); }
uint64_t sizeOf(const uint8_t* block) { return headerWord(block) & kSizeMask; }
bool handedOut(const uint8_t* block) { return (headerWord(block) & kHandedOut) != 0; }
// For the last block this gives regionEnd, where there is no header to read; callers compare
// before looking at it.
uint8_t* nextBlock(uint8_t* block) { return block + sizeOf(block) + kBlockCost; }
uint8_t* pointerOf(uint8_t* block) { return block + 8; }
uint8_t* blockOf(void* pointer) { return static_cast<uint8_t*>(pointer) - 8; }

// Writes header and footer as an equal pair, which blockRelease and the consistency check rely on.
// The size must fit in 31 bits or it would spill into the handed-out mark. The footer's place
// follows from the new size, so a block that grew or shrank gets its footer at the new end.
void writeWords(uint8_t* block, uint64_t size, bool isHandedOut) {
  const uint32_t word = static_cast<uint32_t>(size) | (isHandedOut ? kHandedOut : 0u);
  store32(block + 4, word);
  store32(block + size + 12, word);
}

uint8_t* fromLink(const BinHeap* heap, uint32_t link) {
  return link == kNoLink ? nullptr : heap->regionStart + link;
}
uint32_t toLink(const BinHeap* heap, const uint8_t* block) {
  return block == nullptr ? kNoLink : static_cast<uint32_t>(block - heap->regionStart);
}
uint8_t* previousFree(const BinHeap* heap, const uint8_t* block) {
  return fromLink(heap, load32(block + 8));
}
uint8_t* nextFree(const BinHeap* heap, const uint8_t* block) {
  return fromLink(heap, load32(block + 12));
}

// Puts the block at the head of its bin, so the block released last is found first. The header
// must already hold the final size, as it selects the bin, and the links overwrite the first 8
// payload bytes.
void binInsert(BinHeap* heap, uint8_t* block) {
  uint8_t*& head = heap->bins[ZOMBinHeap_BinOfSize(sizeOf(block))];
  store32(block + 8, kNoLink);
  store32(block + 12, toLink(heap, head));
  if (head != nullptr) store32(head + 8, toLink(heap, block));
  head = block;
}

// Must run while the header still holds the size the block was filed under. For the first entry of
// a list that size names the bin whose head has to move, so rewriting the words earlier would
// change the wrong bin.
void binRemove(BinHeap* heap, uint8_t* block) {
  uint8_t* previous = previousFree(heap, block);
  uint8_t* next = nextFree(heap, block);
  if (previous != nullptr) {
    store32(previous + 12, toLink(heap, next));
  } else {
    heap->bins[ZOMBinHeap_BinOfSize(sizeOf(block))] = next;
  }
  if (next != nullptr) store32(next + 8, toLink(heap, previous));
}

/* The first free block of at least size bytes, from the size's own bin upward. A block of exactly
   the size is taken in every bin: passing it over could fail a request that fits. */
uint8_t* findFree(BinHeap* heap, uint64_t size) {
  for (uint32_t bin = ZOMBinHeap_BinOfSize(size); bin < kZOMBinHeapBinCount; ++bin) {
    // From bin 31 up a bin mixes sizes, so its list is searched: a request for 200 starts in bin
    // 31, which may hold 136 as well as 256. Blocks in later bins are all larger than the request.
    for (uint8_t* block = heap->bins[bin]; block != nullptr; block = nextFree(heap, block)) {
      if (sizeOf(block) >= size) return block;
      // Blocks in an exact bin share one size, so the head answers for the whole list.
      if (bin < kExactBins) break;
    }
  }
  return nullptr;
}

/* n bytes rounded up to a multiple of 8, at least 8; the pointer handed out, or null. */
uint8_t* blockAllocate(BinHeap* heap, uint64_t n) {
  uint64_t wanted = 0;
  // The first test keeps the rounding within range; the last catches sizes just under 2^31 that
  // round up to 2^31 and would no longer fit the header word.
  if (n > kSizeMask || !roundUp(n < kMinBlock ? kMinBlock : n, kAlignment, &wanted) ||
      wanted > kSizeMask) {
    return nullptr;
  }
  uint8_t* block = findFree(heap, wanted);
  if (block == nullptr) return nullptr;
  const uint64_t found = sizeOf(block);
  // Taken off its bin before writeWords changes the size that names the bin.
  binRemove(heap, block);
  // Signed, because a close fit makes it negative: found 88 and wanted 80 give -8.
  const int64_t rest =
      static_cast<int64_t>(found) - static_cast<int64_t>(wanted) - static_cast<int64_t>(kBlockCost);
  // A remainder needs 16 bytes of words and at least 8 of payload. Found 104 for wanted 80 leaves
  // 8 and is split; found 100 leaves 4, so the whole block is handed out and its header keeps 100,
  // which lets the release give back all of it.
  if (rest <= 7) {
    writeWords(block, found, true);
  } else {
    writeWords(block, wanted, true);
    uint8_t* remainder = block + wanted + kBlockCost;
    writeWords(remainder, static_cast<uint64_t>(rest), false);
    binInsert(heap, remainder);
  }
  return pointerOf(block);
}

/* Merges the block with its free neighbours and files the result in its bin. */
void blockRelease(BinHeap* heap, void* pointer) {
  uint8_t* block = blockOf(pointer);
  uint8_t* start = block;
  uint64_t size = sizeOf(block);
  uint8_t* after = nextBlock(block);
  // The first block has no footer in front of it; the bytes there belong to the control state.
  if (block != heap->regionStart) {
    // The previous block's footer ends right where this block starts, so its size leads back to
    // its start without a walk from the region's beginning.
    const uint32_t footer = load32(block - 4);
    if ((footer & kHandedOut) == 0) {
      const uint64_t previousSize = footer & kSizeMask;
      start = block - previousSize - kBlockCost;
      binRemove(heap, start);
      // The words between the two blocks become payload: releasing 40 bytes behind a free 24 gives
      // 24 + 16 + 40 = 80.
      size += previousSize + kBlockCost;
    }
  }
  // The last block ends at regionEnd, so the bound is tested before the neighbour's header is
  // read.
  if (after < heap->regionEnd && !handedOut(after)) {
    const uint64_t afterSize = sizeOf(after);
    binRemove(heap, after);
    size += afterSize + kBlockCost;
  }
  // Both neighbours are off their bins by now, so their old sizes are no longer needed. The new
  // size has to be in place before binInsert picks the bin.
  writeWords(start, size, false);
  binInsert(heap, start);
}

/* Whether pointer is one the region handed out and still marks as handed out. Plain mode keeps no
   other per-block information; this refuses foreign pointers and most double releases. */
bool isHandedOutPointer(const BinHeap* heap, const void* pointer) {
  // Compared as integers, since ordering pointers into unrelated memory is not defined in C++.
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  const uintptr_t first = reinterpret_cast<uintptr_t>(heap->regionStart) + 8;
  const uintptr_t end = reinterpret_cast<uintptr_t>(heap->regionEnd);
  if (address < first || address >= end || (address - first) % kAlignment != 0) return false;
  const uint8_t* block = heap->regionStart + (address - first);
  const uint32_t word = headerWord(block);
  if ((word & kHandedOut) == 0) return false;
  const uint64_t size = word & kSizeMask;
  if (size > static_cast<uint64_t>(heap->regionEnd - block) - kBlockCost) return false;
  // An aligned address in the middle of a payload may show a set bit 31 by chance, so the word at
  // the distance its size names has to match as well.
  return load32(block + size + 12) == word;
}

/* ---- debug state ---- */

void pushError(ZOMStatus code, int line) { ZOMError_SetAt(code, line, kSourceFile); }

void pushNewestDelayed(DebugState* debug, ZOMHeapBlockRecord* record) {
  record->next = nullptr;
  record->previous = debug->newestDelayed;
  if (debug->newestDelayed != nullptr) {
    debug->newestDelayed->next = record;
  } else {
    debug->oldestDelayed = record;
  }
  debug->newestDelayed = record;
}

// Leaves the links of the returned record as they were; the caller is about to give its memory
// back to the bins.
ZOMHeapBlockRecord* popOldestDelayed(DebugState* debug) {
  ZOMHeapBlockRecord* record = debug->oldestDelayed;
  if (record == nullptr) return nullptr;
  debug->oldestDelayed = record->next;
  if (record->next != nullptr) {
    record->next->previous = nullptr;
  } else {
    debug->newestDelayed = nullptr;
  }
  return record;
}

/* Returns delayed blocks to the bins, oldest first, until at least atLeast bytes of records went
   or none is left. Whether anything was returned. */
bool carryOutDelayed(BinHeap* heap, uint64_t atLeast) {
  DebugState* debug = heap->debugState;
  uint64_t sum = 0;
  bool released = false;
  // With atLeast 100 and three records of 60 bytes, two go: the sum reaches 60, then 120.
  // UINT64_MAX empties the list.
  while (ZOMHeapBlockRecord* record = popOldestDelayed(debug)) {
    // The size is read before blockRelease, which writes bin links over the start of the record.
    debug->delayedBytes -= record->size;
    sum += record->size;
    // The record lies at the very start of the payload, so its address is also the pointer
    // blockAllocate returned.
    blockRelease(heap, record);
    released = true;
    if (sum >= atLeast) break;
  }
  return released;
}

/* A block from the region, carrying out delayed releases while that helps. */
uint8_t* debugBlock(BinHeap* heap, uint64_t bytes) {
  uint8_t* pointer = blockAllocate(heap, bytes);
  // A request too large for any block would fail however many delayed blocks returned, so the list
  // is left alone for it. Otherwise each round returns at least one block, which may merge into a
  // large enough one; the loop ends once the list is empty.
  while (pointer == nullptr && bytes <= kSizeMask && carryOutDelayed(heap, bytes)) {
    pointer = blockAllocate(heap, bytes);
  }
  return pointer;
}

void countSizeUp(BinHeap* heap, uint64_t size) {
  DebugState* debug = heap->debugState;
  // A size seen before only has its counts raised; the first block of a size adds a record.
  if (countExistingSize(debug->sizes, size)) return;
  // The record takes a region block of its own, without guards or a block record, and keeps it
  // until the heap is destroyed. Finding room may carry out delayed releases.
  uint8_t* memory = debugBlock(heap, sizeof(SizeRecord));
  if (memory == nullptr) return; /* the size goes uncounted */
  debug->sizes = new (memory) SizeRecord{size, 1, 1, 1, debug->sizes};
}

/* Reports and repairs the guards of every allocated record. */
void guardCheck(BinHeap* heap) {
  DebugState* debug = heap->debugState;
  checkGuards(
      debug->allocated, [](const ZOMHeapBlockRecord* record) { return record->size; },
      [heap, debug](const ZOMHeapBlockRecord* record, Guard guard) {
        const bool lead = guard == Guard::kLead;
        ZOMOut_WriteFormatLine(debug->report, kWarningLevel, kWarningCode,
                               "\n%sBlock Allocated: %s%d AllocNo %" PRIu64 "\n",
                               lead ? kUnderrunText : kOverrunText, siteName(record->file),
                               static_cast<int>(record->line), record->allocationNumber);
        ++(lead ? debug->underruns : debug->overruns);
        // The operation goes on after a damaged guard; the finding shows in the report, the
        // counter and lastError.
        debug->lastError = lead ? kLastUnderrun : kLastOverrun;
        pushError(lead ? kUnderrun : kOverrun, __LINE__);
      });
}

/* The debug allocation of n caller bytes; the request has been counted. */
void* debugAllocate(BinHeap* heap, uint64_t n, const char* file, int32_t line) {
  DebugState* debug = heap->debugState;
  // Returns before guards or region are touched and leaves lastError at the 0 set by the caller,
  // unlike a real lack of room. The callers count the failure.
  if (failureSimulated(heap->failureMode, heap->failureThreshold, heap->failureCounter)) {
    return nullptr;
  }
  if (heap->guard) guardCheck(heap);
  // Adding the overhead to a size near UINT64_MAX would wrap to a small number and succeed with a
  // tiny block. The saturated value is refused by blockAllocate and drains no delayed blocks.
  const uint64_t bytes = n > kSizeMask ? UINT64_MAX : n + kDebugOverhead;
  uint8_t* memory = debugBlock(heap, bytes);
  if (memory == nullptr) {
    debug->lastError = kLastNoRoom;
    pushError(kNoRoom, __LINE__);
    return nullptr;
  }
  auto* record = new (memory) ZOMHeapBlockRecord{};
  record->size = n;
  record->line = static_cast<uint32_t>(line);
  record->file = file;
  // Failed requests also raise requests, so the numbers of live blocks can have gaps.
  record->allocationNumber = heap->requests;
  pushFront(&debug->allocated, record);
  countSizeUp(heap, n);
  uint8_t* caller = callerMemory(record);
  memset(caller, kNewFill, n);

  heap->currentAllocation += n;
  if (heap->currentAllocation > heap->peakAllocation) {
    heap->peakAllocation = heap->currentAllocation;
  }
  ++heap->blocksAllocatedNow;
  if (n > heap->largestBlock) heap->largestBlock = n;
  ++heap->blocksAllocatedTotal;
  // The guards are filled before the lock is let go, so the next guardCheck finds the new record
  // complete. Because guard is set only at creation, no allocated record lacks its fill while
  // checks are on.
  if (heap->guard) {
    memset(record->leadGuard, kLeadGuardFill, kGuardBytes);
    memset(trailGuard(record, n), kTrailGuardFill, kGuardBytes);
  }
  return caller;
}

bool isAllocatedRecord(const BinHeap* heap, const void* pointer) {
  return contains(heap->debugState->allocated, recordOf(pointer));
}

/* The debug release: refuses pointers the heap does not hold as allocated, then keeps the block
   out of use as a delayed release. */
void debugRelease(BinHeap* heap, void* pointer, const char* file, int32_t line) {
  DebugState* debug = heap->debugState;
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  if (address < reinterpret_cast<uintptr_t>(heap->regionStart) ||
      address > reinterpret_cast<uintptr_t>(heap->regionEnd)) {
    debug->lastError = kLastNotHandedOut;
    pushError(kNotHandedOut, __LINE__);
    return;
  }
  // Only the address is worked out here. The record's fields are not used until one of the lists
  // has been found to hold it.
  ZOMHeapBlockRecord* record = recordOf(pointer);
  // A delayed record is no longer on the allocated list, so without this test first a double
  // release would be reported as a pointer never handed out.
  if (contains(debug->oldestDelayed, record)) {
    ZOMOut_WriteFormatLine(debug->report, kWarningLevel, kWarningCode,
                           "\n%sBlock Allocated: %s%d\n", ">>>> Double de-allocation detected.",
                           siteName(file), static_cast<int>(line));
    ++debug->doubleReleases;
    debug->lastError = kLastDoubleRelease;
    pushError(kWrongState, __LINE__);
    return;
  }
  // Inside the region but never handed out (or already carried out): its record would be
  // garbage, so nothing is touched.
  if (!contains(debug->allocated, record)) {
    debug->lastError = kLastNotHandedOut;
    pushError(kNotHandedOut, __LINE__);
    return;
  }
  // Runs while the record is still on the allocated list, so the block being released has its own
  // guards checked a last time.
  if (heap->guard) guardCheck(heap);
  const uint64_t size = record->size;
  memset(pointer, kFreedFill, size);
  uncountSize(heap->debugState->sizes, size);
  heap->currentAllocation -= size;
  --heap->blocksAllocatedNow;
  unlink(&debug->allocated, record);
  // Replaces the allocation site with the release site, which is what the free block list of the
  // report then shows.
  record->file = file;
  record->line = static_cast<uint32_t>(line);

  ++heap->releases;
  debug->delayedBytes += size;
  // Trims before the new record joins the list, so a block is never carried out by its own
  // release. With 1,000,000 bytes delayed, releasing 100,000 gives 1,100,000, and at least 51,424
  // of older records go. A single 2 MiB block is still kept and goes over the cap until a later
  // release.
  if (debug->delayedBytes > kDelayedCap) carryOutDelayed(heap, debug->delayedBytes - kDelayedCap);
  pushNewestDelayed(debug, record);
}

/* ---- reports ---- */

void text(BinHeap* heap, const char* line) {
  ZOMOut_Write(heap->debugState->report, kReportLevel, kReportCode, line);
}

void reportStatistics(BinHeap* heap) {
  ZOMOutput* out = heap->debugState->report;
  const DebugState* debug = heap->debugState;
  text(heap, "\nHeap statistics.\n");
  text(heap, "================\n\n");
  reportLine(out, "Total number of allocation failures = %" PRIu64 "\n", heap->allocationFailures);
  reportLine(out, "Total number of buffer underruns = %" PRIu64 "\n", debug->underruns);
  reportLine(out, "Total number of buffer overruns = %" PRIu64 "\n", debug->overruns);
  reportLine(out, "Total number of blocks allocated = %" PRIu64 "\n", heap->blocksAllocatedTotal);
  reportLine(out, "Current number of blocks allocated = %" PRIu64 "\n", heap->blocksAllocatedNow);
  reportLine(out, "Largest block allocated = %" PRIu64 "\n", heap->largestBlock);
  reportLine(out, "Peak allocation = %" PRIu64 "\n", heap->peakAllocation);
  reportLine(out, "Current allocation = %" PRIu64 "\n", heap->currentAllocation);
  reportLine(out, "Total number of allocations = %" PRIu64 " \n", heap->requests);
  reportLine(out, "Total number of deallocations = %" PRIu64 "\n", heap->releases);
  reportLine(out, "Total number of double deallocations = %" PRIu64 "\n", debug->doubleReleases);
}

void reportSizes(BinHeap* heap) {
  text(heap, "\nHeap unique item statistics.\n");
  text(heap, "============================\n");
  const SizeRecord* record = heap->debugState->sizes;
  if (record == nullptr) {
    text(heap, "No allocations have been made.\n");
    return;
  }
  text(heap, "Size\t CurrentAllocation\t TotalAllocation\t PeakAllocation\n");
  for (; record != nullptr; record = record->next) {
    reportLine(heap->debugState->report,
               "%" PRIu64 " \t %" PRIu64 " \t\t\t %" PRIu64 " \t\t\t %" PRIu64 "\n", record->size,
               record->current, record->total, record->peak);
  }
}

void reportBlocks(BinHeap* heap) {
  DebugState* debug = heap->debugState;
  text(heap, "\nHeap block information.\n");
  text(heap, "=======================\n");
  if (debug->allocated == nullptr) {
    text(heap, "\nNo blocks allocated.\n");
  } else {
    text(heap, "\nAllocated block information.\n");
    text(heap, "size\taddress\t\tfilename:line\n");
    text(heap, "====\t=======\t\t=============\n");
    for (ZOMHeapBlockRecord* r = debug->allocated; r != nullptr; r = r->next) {
      reportLine(debug->report, "\n%" PRIu64 "\t %" PRIxPTR "\t\t%s: %d AllocNo %" PRIu64 "\n",
                 r->size, reinterpret_cast<uintptr_t>(callerMemory(r)), siteName(r->file),
                 static_cast<int>(r->line), r->allocationNumber);
    }
  }
  // The free blocks listed here are the delayed releases, newest first. Blocks already back in the
  // bins have no record and do not appear.
  if (debug->newestDelayed == nullptr) {
    text(heap, "\nNo free blocks.\n");
    return;
  }
  text(heap, "\nFree block information.\n");
  text(heap, "size\taddress\t\tfilename:line\n");
  for (ZOMHeapBlockRecord* r = debug->newestDelayed; r != nullptr; r = r->previous) {
    reportLine(debug->report, "\n%" PRIu64 "\t %" PRIxPTR "\t\t%s: %d\n", r->size,
               reinterpret_cast<uintptr_t>(callerMemory(r)), siteName(r->file),
               static_cast<int>(r->line));
  }
}

/* Delayed records still hold their 0xA8 fill unless someone wrote to them after the release. */
void corruptionCheck(BinHeap* heap) {
  DebugState* debug = heap->debugState;
  for (ZOMHeapBlockRecord* r = debug->oldestDelayed; r != nullptr; r = r->next) {
    const uint8_t* caller = callerMemory(r);
    // Scans from the end and stops at the first changed byte, so each block gives one warning. The
    // address written is that of the record, not the pointer the caller had.
    for (uint64_t i = r->size; i > 0; --i) {
      if (caller[i - 1] != kFreedFill) {
        ZOMOut_WriteFormatLine(
            debug->report, kWarningLevel, kWarningCode, "\n%s %" PRIxPTR "\n",
            ">>>> Block corruption detected. Block address: ", reinterpret_cast<uintptr_t>(r));
        break;
      }
    }
  }
}

// Takes the lock itself, since debugReport and releaseDebugState call it without holding one.
void finalReport(BinHeap* heap) {
  ZOMCritSectionGuard lock(heap->lock);
  reportStatistics(heap);
  reportSizes(heap);
  if (heap->debugState->allocated != nullptr) {
    ZOMOut_Write(heap->debugState->report, kLeakLevel, kLeakCode,
                 "\n\n>>>> MEMORY LEAKS DETECTED. <<<<\n\n");
  }
  reportBlocks(heap);
  if (heap->debugState->oldestDelayed != nullptr) corruptionCheck(heap);
}

/* ---- the operations of the allocator table: plain mode ---- */

void* plainMalloc(ZOMAllocator* allocator, uint64_t size) {
  BinHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  return blockAllocate(heap, size);
}

void plainFree(ZOMAllocator* allocator, void* pointer) {
  BinHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  if (pointer == nullptr) return;
  // A pointer that does not pass the check is ignored without a report, since the operation
  // returns nothing.
  if (isHandedOutPointer(heap, pointer)) blockRelease(heap, pointer);
}

void* plainRealloc(ZOMAllocator* allocator, void* pointer, uint64_t size) {
  BinHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  if (pointer == nullptr) return blockAllocate(heap, size);
  if (!isHandedOutPointer(heap, pointer)) return nullptr;
  if (size == 0) {
    blockRelease(heap, pointer);
    return nullptr;
  }
  // The block always moves, even to shrink, so old and new must fit in the region together. When
  // there is no room the old block stays valid and untouched.
  void* moved = blockAllocate(heap, size);
  if (moved == nullptr) return nullptr;
  // This is the block size, which may exceed the earlier request: 10 bytes asked for took 16, and
  // growing to 40 copies all 16.
  const uint64_t oldSize = sizeOf(blockOf(pointer));
  memcpy(moved, pointer, oldSize < size ? oldSize : size);
  blockRelease(heap, pointer);
  return moved;
}

void setFailureMode(ZOMAllocator* allocator, uint32_t mode, uint64_t threshold) {
  BinHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  if (!heap->debug) return;
  heap->failureMode = mode;
  // Mode 0 switches the simulation off but keeps the earlier threshold.
  if (mode != 0) heap->failureThreshold = threshold;
  heap->failureCounter = 0;
}

uint64_t getFootprint(ZOMAllocator* allocator) {
  const BinHeap* heap = self(allocator);
  // A heap with a parent reports 0. Otherwise the result is the heap's block plus the separately
  // allocated debug state; the critical section is not included.
  if (heap->parent != nullptr) return 0;
  return heap->blockBytes + (heap->debug ? sizeof(DebugState) : 0);
}

/* ---- debug mode ---- */

void* debugMallocAt(ZOMAllocator* allocator, uint64_t size, const char* file, int32_t line) {
  BinHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  // Leaves before the counters, so an empty request is neither counted nor a failure, and
  // lastError keeps its earlier value.
  if (size == 0) return nullptr;
  heap->debugState->lastError = 0;
  ++heap->requests;
  ++heap->failureCounter;
  void* memory = debugAllocate(heap, size, file, line);
  if (memory == nullptr) ++heap->allocationFailures;
  return memory;
}

void* debugCallocAt(ZOMAllocator* allocator, uint64_t count, uint64_t size, const char* file,
                    int32_t line) {
  if (size == 0) return nullptr;
  // A saturated product is far above kSizeMask, so debugAllocate refuses it instead of handing out
  // a block shorter than the array.
  const uint64_t bytes = saturatingProduct(count, size);
  void* memory = debugMallocAt(allocator, bytes, file, line);
  // Replaces the new-memory fill with zeros. The lock is already released, which is fine because
  // the block belongs to this caller alone.
  if (memory != nullptr) memset(memory, 0, bytes);
  return memory;
}

void debugFreeAt(ZOMAllocator* allocator, void* pointer, const char* file, int32_t line) {
  BinHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  heap->debugState->lastError = 0;
  if (pointer != nullptr) debugRelease(heap, pointer, file, line);
}

void* debugReallocAt(ZOMAllocator* allocator, void* pointer, uint64_t size, const char* file,
                     int32_t line) {
  BinHeap* heap = self(allocator);
  ZOMCritSectionGuard lock(heap->lock);
  heap->debugState->lastError = 0;
  ++heap->requests;
  ++heap->failureCounter;
  // A null pointer skips this branch even when size is 0 and gets a block without caller bytes
  // from debugAllocate.
  if (pointer != nullptr && (size == 0 || !isAllocatedRecord(heap, pointer))) {
    // A pointer the heap does not hold as allocated is reported by the release and never read.
    debugRelease(heap, pointer, file, line);
    return nullptr;
  }
  // Any delayed blocks carried out to make room cannot include pointer, which is still on the
  // allocated list. If this fails, the old block stays allocated and unchanged.
  void* moved = debugAllocate(heap, size, file, line);
  if (moved == nullptr) {
    ++heap->allocationFailures;
    return nullptr;
  }
  if (pointer != nullptr) {
    const uint64_t oldSize = recordOf(pointer)->size;
    memcpy(moved, pointer, oldSize < size ? oldSize : size);
    debugRelease(heap, pointer, file, line);
  }
  return moved;
}

void debugReport(ZOMAllocator* allocator) { finalReport(self(allocator)); }

// Puts ZOMBinHeap_Destroy into both kinds of table, the entry asBinHeap recognises the heap by.
void fillOperations(ZOMAllocator* ops, bool debug) {
  const CommonOperations common{ZOMBinHeap_Destroy, setFailureMode, getFootprint};
  *ops = debug ? debugTable<kSourceFile>(common, {debugCallocAt, debugFreeAt, debugMallocAt,
                                                  debugReallocAt, debugReport})
               : plainTable(common, {plainMalloc, plainFree, plainRealloc});
}

/* Records, delayed blocks and size records of a debug heap go back before the heap does. */
void releaseDebugState(BinHeap* heap) {
  finalReport(heap);
  carryOutDelayed(heap, UINT64_MAX);
  DebugState* debug = heap->debugState;
  while (SizeRecord* record = debug->sizes) {
    // The next link is read first, since after blockRelease the memory is part of a free block.
    debug->sizes = record->next;
    blockRelease(heap, record);
  }
  // The debug state was taken from the parent on its own, not cut from the region.
  ZOMMemory_Free(heap->parent, debug);
  heap->debugState = nullptr;
}

/* Debug-mode status queries share their checks. */
ZOMStatus reportWith(ZOMAllocator* allocator, void (*report)(BinHeap*)) {
  BinHeap* heap = asBinHeap(allocator);
  if (heap == nullptr) return kNullHeap;
  if (!heap->debug) return kWrongState;
  ZOMCritSectionGuard lock(heap->lock);
  report(heap);
  return ZOM_SUCCESS;
}

/* ---- consistency check ---- */

/* Whether a block of at least the minimum size can start at block. */
bool roomForBlock(const BinHeap* heap, const uint8_t* block) {
  return block >= heap->regionStart && block < heap->regionEnd &&
         (block - heap->regionStart) % kAlignment == 0 &&
         static_cast<uint64_t>(heap->regionEnd - block) >= kBlockCost + kMinBlock;
}

/* Whether the free block is on the list of its bin; the walk gives up after limit entries. */
bool inBin(const BinHeap* heap, const uint8_t* block, uint64_t limit) {
  const uint8_t* entry = heap->bins[ZOMBinHeap_BinOfSize(sizeOf(block))];
  for (uint64_t seen = 0; entry != nullptr && seen < limit; ++seen) {
    if (entry == block) return true;
    // An entry's links are read only once it is known to lie inside the region; the limit ends a
    // walk through links that form a circle.
    if (!roomForBlock(heap, entry)) return false;
    entry = nextFree(heap, entry);
  }
  return false;
}

/* Blocks tile the region with matching words, no two free neighbours, each free block in its
   bin. */
bool walkRegion(const BinHeap* heap, ZOMBinHeapVisitor visitor, void* context,
                uint64_t* freeBlocks) {
  // A region of 2400 bytes can hold at most 100 blocks of 24 bytes, so no sound bin list is
  // longer.
  const uint64_t mostBlocks =
      static_cast<uint64_t>(heap->regionEnd - heap->regionStart) / (kBlockCost + kMinBlock);
  bool previousWasFree = false;
  uint8_t* block = heap->regionStart;
  // Testing for inequality is enough: the size check below keeps each step from passing regionEnd.
  while (block != heap->regionEnd) {
    if (!roomForBlock(heap, block)) return false;
    const uint32_t word = headerWord(block);
    const uint64_t size = word & kSizeMask;
    const uint64_t room = static_cast<uint64_t>(heap->regionEnd - block) - kBlockCost;
    // A multiple of 4 is accepted because the last block may have such a size. Anywhere else it
    // would put the next block off the 8-byte grid, which roomForBlock then refuses.
    if (size < kMinBlock || size % 4 != 0 || size > room) return false;
    if (load32(block + size + 12) != word) return false;
    const bool isFree = (word & kHandedOut) == 0;
    if (isFree && (previousWasFree || !inBin(heap, block, mostBlocks))) return false;
    if (isFree) ++*freeBlocks;
    previousWasFree = isFree;
    // Called during the walk, so the visitor may have seen the earlier blocks when the check fails
    // at a later one.
    if (visitor != nullptr) visitor(context, pointerOf(block), size, isFree ? 0 : 1);
    block += size + kBlockCost;
  }
  return true;
}

/* The bins hold as many entries as there are free blocks (so nothing but them, as each is on its
   bin), each marked free, in the bin of its size, with consistent links. */
bool checkBins(const BinHeap* heap, uint64_t freeBlocks) {
  uint64_t binned = 0;
  for (uint32_t bin = 0; bin < kZOMBinHeapBinCount; ++bin) {
    const uint8_t* previous = nullptr;
    for (uint8_t* block = heap->bins[bin]; block != nullptr; block = nextFree(heap, block)) {
      // Counting past freeBlocks also ends the walk of a list whose links form a circle.
      if (++binned > freeBlocks || !roomForBlock(heap, block)) return false;
      // The previous link is compared with the entry the walk came from, which has to be null for
      // the head of a bin.
      if (handedOut(block) || ZOMBinHeap_BinOfSize(sizeOf(block)) != bin ||
          previousFree(heap, block) != previous) {
        return false;
      }
      previous = block;
    }
  }
  return binned == freeBlocks;
}

}  // namespace

extern "C" {

// Size 8 gives bin 0, 12 gives 1 and 128 gives 30. Then 129 to 256 have k = 8 and share bin 31,
// and 257 starts bin 32. The largest size, 2^31 - 1, has k = 31 and lands in 54, the last bin.
uint32_t ZOMBinHeap_BinOfSize(uint64_t size) {
  if (size <= 128) return size < kMinBlock ? 0 : static_cast<uint32_t>((size - kMinBlock) / 4);
  uint32_t k = 0;
  while (k < 63 && (uint64_t{1} << k) < size) ++k;
  const uint32_t bin = 23 + k;
  return bin < kZOMBinHeapBinCount ? bin : kZOMBinHeapBinCount - 1;
}

ZOMStatus ZOMBinHeap_Create(ZOMAllocator** allocator, ZOMHeapOptions* options) {
  // Cleared before anything can fail, so every early return leaves the caller with null.
  if (allocator != nullptr) *allocator = nullptr;
  if (allocator == nullptr || options == nullptr || options->debugFlag > 1) return kInvalid;
  if (options->initialSize >= 0x80000000u) return kTooLarge;
  // Rounds up to a multiple of 4, so 10,001 becomes 10,004. Even 0x7FFFFFFF, rounded to 2^31,
  // leaves a region block that fits 31 bits once the control state and the block words are taken
  // off.
  const uint64_t bytes = (options->initialSize + 3) & ~uint64_t{3};
  if (bytes < kControlBytes + kBlockCost + kMinBlock) return kBadSize;

  void* memory = ZOMMemory_Malloc(options->parentAllocator, bytes);
  if (memory == nullptr) return kNoMemory;
  // Aligned blocks depend on an aligned start, so memory that is not on an 8-byte boundary goes
  // straight back.
  if (reinterpret_cast<uintptr_t>(memory) % kAlignment != 0) {
    ZOMMemory_Free(options->parentAllocator, memory);
    return kNoMemory;
  }
  // Value initialisation leaves the bins, lock, debug state and counters null or zero, which
  // binInsert and the failure path below depend on.
  BinHeap* heap = new (memory) BinHeap{};
  heap->parent = options->parentAllocator;
  heap->blockBytes = bytes;
  heap->regionStart = static_cast<uint8_t*>(memory) + kControlBytes;
  heap->regionEnd = static_cast<uint8_t*>(memory) + bytes;
  // The region starts as one free block whose size is all of it less 16 bytes.
  writeWords(heap->regionStart,
             static_cast<uint64_t>(heap->regionEnd - heap->regionStart) - kBlockCost, false);
  binInsert(heap, heap->regionStart);

  heap->debug = options->debugFlag;
  if (heap->debug) {
    // Zeroed memory gives empty lists and counters at 0.
    auto* debug = static_cast<DebugState*>(ZOMMemory_Calloc(heap->parent, 1, sizeof(DebugState)));
    if (debug == nullptr) {
      ZOMMemory_Free(heap->parent, memory);
      return kNoMemory;
    }
    heap->debugState = debug;
    debug->report = options->reportStream;
    heap->guard = options->guardFlag == 1 ? 1 : 0;
    heap->failureMode = options->failureMode;
    heap->failureThreshold = options->failureThreshold;
  }
  // Has to come before the lock is created: if that fails, ZOMBinHeap_Destroy accepts the heap
  // only through its filled table.
  fillOperations(&heap->ops, heap->debug != 0);
  *allocator = &heap->ops;

  if (options->lockFlag == 1) {
    const ZOMStatus status = ZOMCritSection_Create(&heap->lock, heap->parent);
    if (ZOM_STATUS_FAILED(status)) {
      // Keeps ZOMBinHeap_Destroy and the final report of a debug heap from using a lock that was
      // never made.
      heap->lock = nullptr;
      ZOMBinHeap_Destroy(allocator);
      return status;
    }
  }
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinHeap_Destroy(ZOMAllocator** allocator) {
  if (allocator == nullptr) return kNullHeap;
  BinHeap* heap = asBinHeap(*allocator);
  if (heap == nullptr) return kNullHeap;
  // Comes before the lock is destroyed because the final report still takes it. Destroy holds no
  // lock of its own, so no other thread may be using the heap by now.
  if (heap->debugState != nullptr) releaseDebugState(heap);
  if (heap->lock != nullptr) ZOMCritSection_Destroy(&heap->lock);
  // Copied out because the field lies in the memory about to be freed.
  ZOMAllocator* parent = heap->parent;
  heap->~BinHeap();
  ZOMMemory_Free(parent, heap);
  *allocator = nullptr;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMBinHeap_GetLastError(ZOMAllocator* allocator) {
  BinHeap* heap = asBinHeap(allocator);
  if (heap == nullptr || !heap->debug) return kInvalid;
  ZOMCritSectionGuard lock(heap->lock);
  // Reading does not clear the code. The small numbers share the return type with the status
  // values, so a result such as 7 is a debug code and not a failure of this call.
  return static_cast<ZOMStatus>(heap->debugState->lastError);
}

ZOMStatus ZOMBinHeap_ReportStatistics(ZOMAllocator* heap) {
  return reportWith(heap, reportStatistics);
}

ZOMStatus ZOMBinHeap_ReportSizes(ZOMAllocator* heap) { return reportWith(heap, reportSizes); }

ZOMStatus ZOMBinHeap_ReportBlocks(ZOMAllocator* heap) { return reportWith(heap, reportBlocks); }

// Works in both modes. The region is walked first because checkBins needs its count of free
// blocks. The lock is held throughout, also while the visitor runs.
ZOMStatus ZOMBinHeap_Check(ZOMAllocator* allocator, ZOMBinHeapVisitor visitor, void* context) {
  BinHeap* heap = asBinHeap(allocator);
  if (heap == nullptr) return kNullHeap;
  ZOMCritSectionGuard lock(heap->lock);
  uint64_t freeBlocks = 0;
  if (!walkRegion(heap, visitor, context, &freeBlocks)) return kInconsistent;
  return checkBins(heap, freeBlocks) ? ZOM_SUCCESS : kInconsistent;
}

}  // extern "C"
