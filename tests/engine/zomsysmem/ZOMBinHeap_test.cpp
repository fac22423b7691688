/*
 * Exercises the binned heap through its public calls, first in plain mode, then in debug mode, and
 * last under random load. Plain tests build a heap over a fixed region, allocate and release, then
 * compare the block list from the consistency check with exact addresses and sizes. Debug tests
 * share a fixture that captures the heap's report text and the recorded errors, so they can match
 * warnings, statistics and the list of delayed releases. Captured output piles up until it is
 * cleared, so a test clears it just before the step it wants to observe.
 */
#include "zomsysmem/zombinheap.h"

#include <gtest/gtest.h>
#include <inttypes.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/ZOMHeapTestSupport.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

// The C linkage lets this name resolve to a function compiled as C, whose symbol carries no C++
// name mangling.
extern "C" int zomHeapHeadersWorkFromC(void);

namespace {

TEST(ZOMHeapHeaders, WorkFromC) { EXPECT_EQ(zomHeapHeadersWorkFromC(), 1); }

using zomtest::HeapBlock;
using zomtest::HeapPtr;

constexpr uint64_t kRegion = 64 * 1024;

// Uses EXPECT and not ASSERT, because a fatal GoogleTest assertion returns without a value and so
// cannot stand in a function that returns one. When creation fails, the test is marked failed but
// execution goes on with whatever pointer is in heap.
HeapPtr makeHeap(ZOMHeapOptions options) {
  ZOMAllocator* heap = nullptr;
  EXPECT_EQ(ZOMBinHeap_Create(&heap, &options), ZOM_SUCCESS);
  return HeapPtr(heap);
}

// Every test that does not pick its own size gets a region of 64 KiB.
ZOMHeapOptions plainOptions(uint64_t size = kRegion) {
  return zomtest::heapOptions(kZOMHeapBinned, size);
}

// The blocks of the region in address order; fails the test when the heap is inconsistent.
std::vector<HeapBlock> blocksOf(ZOMAllocator* heap) {
  std::vector<HeapBlock> blocks;
  // One call does two jobs: it validates the block structure and hands the blocks to collectBlock,
  // which receives the vector through the untyped last argument.
  EXPECT_EQ(ZOMBinHeap_Check(heap, zomtest::collectBlock, &blocks), ZOM_SUCCESS);
  return blocks;
}

uintptr_t address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Gives lower-case digits without a 0x prefix, which is the form the heap's reports print, so the
// result can be pasted straight into an expected line.
std::string hex(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIxPTR, address(pointer));
  return text;
}

TEST(ZOMBinHeap, BinOfSize) {
  struct Case {
    uint64_t size;
    uint32_t bin;
  };
  // The table pins both bin schemes. Up to 128 bytes the bins are 4 bytes apart, so 124 gives (124
  // - 8) / 4 = 29. Above that each bin spans a power of two with its upper limit included: 129 to
  // 256 share bin 31, and 257 opens bin 32. The values around 2^30 check that the same rule holds
  // up to the largest size, 0x7FFFFFFF.
  const Case cases[] = {
      {8, 0},
      {12, 1},
      {16, 2},
      {124, 29},
      {128, 30},
      {129, 31},
      {132, 31},
      {256, 31},
      {257, 32},
      {512, 32},
      {513, 33},
      {1u << 30, 53},
      {(1u << 30) + 1, 54},
      {0x7FFFFFFF, 54},
  };
  for (const Case& c : cases) EXPECT_EQ(ZOMBinHeap_BinOfSize(c.size), c.bin) << c.size;
}

TEST(ZOMBinHeap, RequestsBecomeAlignedBlocks) {
  // Sizes are rounded to a multiple of 8 (at least 8) so that every pointer suits any type; each
  // block costs 16 bytes of the region besides its size.
  struct Case {
    uint64_t request;
    uint64_t block;
  };
  const Case cases[] = {{0, 8}, {1, 8}, {8, 8}, {9, 16}, {128, 128}, {129, 136}, {1000, 1000}};
  for (const Case& c : cases) {
    HeapPtr heap = makeHeap(plainOptions());
    // A fresh heap is a single free block, so its size is the whole usable space. It is measured
    // here instead of being written as a number, which keeps the test independent of the region's
    // own overhead.
    const uint64_t whole = blocksOf(heap.get())[0].size;
    void* pointer = ZOMMemory_Malloc(heap.get(), c.request);
    ASSERT_NE(pointer, nullptr) << c.request;
    EXPECT_EQ(address(pointer) % 8, 0u);
    const std::vector<HeapBlock> blocks = blocksOf(heap.get());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (HeapBlock{address(pointer), c.block, true})) << c.request;
    // The tail pays for the new block and for one more pair of block words. A request of 9 becomes
    // a block of 16, so the tail shrinks by 16 + 16 = 32.
    EXPECT_EQ(blocks[1].size, whole - c.block - 16) << c.request;
  }
}

// Builds a free hole of a known size at the start of the region and checks how a smaller request
// is carved from it. A remainder becomes a block of its own only if at least 8 bytes are left
// after the 16 bytes of overhead.
TEST(ZOMBinHeap, FreeBlockIsCutOnlyWhenTheRestHoldsABlock) {
  struct Case {
    uint64_t freeSize;
    uint64_t request;
    uint64_t handedOut;
    uint64_t rest;  // 0: the whole block is handed out
  };
  const Case cases[] = {
      {144, 128, 144, 0},   // 144 - 128 - 16 = 0
      {160, 128, 128, 16},  // 160 - 128 - 16 = 16
      {24, 8, 24, 0},       // an exact bin below the free block's
      {32, 8, 8, 8},
  };
  for (const Case& c : cases) {
    HeapPtr heap = makeHeap(plainOptions());
    void* hole = ZOMMemory_Malloc(heap.get(), c.freeSize);
    // The fence stays allocated between the hole and the free tail. Without it the released hole
    // would merge with the tail, and the size under test would be lost.
    void* fence = ZOMMemory_Malloc(heap.get(), 8);
    ZOMMemory_Free(heap.get(), hole);
    void* pointer = ZOMMemory_Malloc(heap.get(), c.request);
    ASSERT_EQ(pointer, hole) << c.freeSize;
    const std::vector<HeapBlock> blocks = blocksOf(heap.get());
    EXPECT_EQ(blocks[0], (HeapBlock{address(hole), c.handedOut, true})) << c.freeSize;
    // A cut hole puts an extra free block between the handed-out block and the fence, which moves
    // the fence from index 1 to index 2.
    const size_t fenceIndex = c.rest == 0 ? 1 : 2;
    if (c.rest != 0) {
      EXPECT_EQ(blocks[1], (HeapBlock{address(hole) + c.handedOut + 16, c.rest, false}));
    }
    EXPECT_EQ(blocks[fenceIndex].pointer, address(fence)) << c.freeSize;
  }
}

TEST(ZOMBinHeap, ReleasedNeighboursMergeInAnyOrder) {
  const std::array<uint64_t, 3> sizes = {40, 64, 200};
  // Must start sorted, because next_permutation stops when it wraps round to the sorted order.
  // That gives all six release orders, so each block gets merged with a free neighbour before it,
  // after it or on both sides.
  std::array<int, 3> order = {0, 1, 2};
  do {
    HeapPtr heap = makeHeap(plainOptions());
    std::array<void*, 3> pointers{};
    for (int i = 0; i < 3; ++i) pointers[i] = ZOMMemory_Malloc(heap.get(), sizes[i]);
    void* fence = ZOMMemory_Malloc(heap.get(), 8);
    for (int i : order) ZOMMemory_Free(heap.get(), pointers[i]);
    const std::vector<HeapBlock> blocks = blocksOf(heap.get());
    ASSERT_GE(blocks.size(), 2u);
    // Merging three blocks into one also wins back the overhead of two of them: 40 + 64 + 200 + 2
    // * 16 = 336.
    EXPECT_EQ(blocks[0], (HeapBlock{address(pointers[0]), 40 + 64 + 200 + 32, false}));
    EXPECT_EQ(blocks[1].pointer, address(fence));
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ZOMBinHeap, FreeBlockOfExactlyTheRequestedSizeIsUsedInEveryBin) {
  // With nothing else free, passing over a block of exactly the size would fail the request.
  for (uint64_t size : {64u, 200u, 4096u}) {
    HeapPtr heap = makeHeap(plainOptions());
    void* hole = ZOMMemory_Malloc(heap.get(), size);
    const uint64_t rest = blocksOf(heap.get()).back().size;
    // Takes the whole tail in one piece, so the hole released next is the sole free block and the
    // last request can be met from nowhere else.
    ASSERT_NE(ZOMMemory_Malloc(heap.get(), rest), nullptr);
    ZOMMemory_Free(heap.get(), hole);
    EXPECT_EQ(ZOMMemory_Malloc(heap.get(), size), hole) << size;
  }
}

TEST(ZOMBinHeap, PlainReleaseIgnoresPointersItDoesNotHold) {
  HeapPtr heap = makeHeap(plainOptions());
  auto* pointer = static_cast<uint8_t*>(ZOMMemory_Malloc(heap.get(), 32));
  void* fence = ZOMMemory_Malloc(heap.get(), 8);
  int outside = 0;
  ZOMMemory_Free(heap.get(), &outside);
  // Aligned and inside the region, but not the start of a block, so a mere range check would not
  // be enough to turn it away.
  ZOMMemory_Free(heap.get(), pointer + 8);
  EXPECT_EQ(ZOMMemory_Realloc(heap.get(), &outside, 64), nullptr);
  const std::vector<HeapBlock> before = blocksOf(heap.get());
  EXPECT_TRUE(before[0].handedOut);

  // The fence keeps this block apart from the free tail, so the list after the first release is
  // stable and can be compared whole with the list after the second.
  ZOMMemory_Free(heap.get(), pointer);
  const std::vector<HeapBlock> released = blocksOf(heap.get());
  ZOMMemory_Free(heap.get(), pointer);  // a second release changes nothing
  EXPECT_EQ(blocksOf(heap.get()), released);
  EXPECT_EQ(released[1].pointer, address(fence));
}

TEST(ZOMBinHeap, CheckFindsBrokenBlockWords) {
  HeapPtr heap = makeHeap(plainOptions());
  auto* pointer = static_cast<uint8_t*>(ZOMMemory_Malloc(heap.get(), 32));
  EXPECT_EQ(ZOMBinHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
  // The 4 bytes before the caller's memory are the block's header word. Flipping bit 3 of its
  // lowest byte changes the recorded size from 32 to 40, while the footer still says 32.
  pointer[-4] ^= 8;  // the header no longer matches the footer
  EXPECT_EQ(ZOMBinHeap_Check(heap.get(), nullptr, nullptr), 0xC0010026u);
  pointer[-4] ^= 8;
  // The top bit of the header word marks a block as handed out. The size 32 needs no bits in that
  // byte, so writing 0 clears just the mark, and writing 0x80 further down restores the word
  // exactly.
  pointer[-1] = 0;  // now marked free, but in no bin
  EXPECT_EQ(ZOMBinHeap_Check(heap.get(), nullptr, nullptr), 0xC0010026u);
  pointer[-1] = 0x80;
  EXPECT_EQ(ZOMBinHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(ZOMBinHeap_Check(nullptr, nullptr, nullptr), 0xC001001Fu);
}

TEST(ZOMBinHeap, PlainReallocKeepsTheContents) {
  // The region is small on purpose: 300 bytes fit easily, while the later request for 8192 can
  // never be met.
  HeapPtr heap = makeHeap(plainOptions(4096));
  auto* small = static_cast<uint8_t*>(ZOMMemory_Realloc(heap.get(), nullptr, 16));
  ASSERT_NE(small, nullptr);
  for (int i = 0; i < 16; ++i) small[i] = static_cast<uint8_t>(i);
  auto* grown = static_cast<uint8_t*>(ZOMMemory_Realloc(heap.get(), small, 300));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], i);
  // A size the region cannot hold fails and leaves the block as it was.
  EXPECT_EQ(ZOMMemory_Realloc(heap.get(), grown, 8192), nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], i);
  auto* shrunk = static_cast<uint8_t*>(ZOMMemory_Realloc(heap.get(), grown, 8));
  ASSERT_NE(shrunk, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(shrunk[i], i);
  // Size 0 acts as a release and returns null. The single free block found afterwards shows that
  // the earlier moves left no old block behind either.
  EXPECT_EQ(ZOMMemory_Realloc(heap.get(), shrunk, 0), nullptr);
  const std::vector<HeapBlock> blocks = blocksOf(heap.get());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0].handedOut);
}

TEST(ZOMBinHeap, CallocAndTextCopies) {
  for (uint32_t debug : {0u, 1u}) {
    ZOMHeapOptions options = plainOptions();
    options.debugFlag = debug;
    HeapPtr heap = makeHeap(options);
    auto* zeros = static_cast<uint8_t*>(ZOMMemory_Calloc(heap.get(), 10, 4));
    ASSERT_NE(zeros, nullptr);
    EXPECT_TRUE(std::all_of(zeros, zeros + 40, [](uint8_t b) { return b == 0; }));
    // The product of count and size does not fit in 64 bits, so the call has to fail instead of
    // handing out a block for a wrapped size.
    EXPECT_EQ(ZOMMemory_Calloc(heap.get(), UINT64_MAX, 2), nullptr);
    ASSERT_NO_FATAL_FAILURE(zomtest::expectTextCopies(heap.get()));
    EXPECT_EQ(ZOMMemory_CopyText(heap.get(), nullptr, 3), nullptr);
    ZOMMemory_Free(heap.get(), zeros);
    EXPECT_EQ(ZOMBinHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
  }
}

TEST(ZOMBinHeap, CreationRefusesBadOptions) {
  struct Case {
    const char* what;
    uint64_t initialSize;
    uint32_t debug;
    ZOMStatus status;
  };
  const Case cases[] = {
      {"debug flag 2", kRegion, 2, 0xC0010005},
      {"2^31 bytes", 0x80000000u, 0, 0xC0010003},
      {"no room for a block", 16, 0, 0xC0010004},
  };
  for (const Case& c : cases) {
    ZOMHeapOptions options = plainOptions(c.initialSize);
    options.debugFlag = c.debug;
    // Starts with a junk value that is not null, so the later check proves that a failed creation
    // resets the caller's pointer and does not just leave it alone.
    ZOMAllocator* heap = reinterpret_cast<ZOMAllocator*>(0x1);
    EXPECT_EQ(ZOMBinHeap_Create(&heap, &options), c.status) << c.what;
    EXPECT_EQ(heap, nullptr) << c.what;
  }
  ZOMHeapOptions options = plainOptions();
  ZOMAllocator* heap = nullptr;
  EXPECT_EQ(ZOMBinHeap_Create(nullptr, &options), 0xC0010005u);
  EXPECT_EQ(ZOMBinHeap_Create(&heap, nullptr), 0xC0010005u);
  EXPECT_EQ(ZOMBinHeap_Destroy(nullptr), 0xC001001Fu);
  // heap is still null here, so this covers a valid address that holds no heap, next to the null
  // address tested just before.
  EXPECT_EQ(ZOMBinHeap_Destroy(&heap), 0xC001001Fu);
  // A working allocator of another kind: destruction has to tell it from a binned heap and refuse
  // it.
  zomtest::CountingAllocator other;
  ZOMAllocator* notABinHeap = other.get();
  EXPECT_EQ(ZOMBinHeap_Destroy(&notABinHeap), 0xC001001Fu);
}

TEST(ZOMBinHeap, MemoryComesFromTheParentAndGoesBack) {
  struct Case {
    uint32_t debug;
    uint32_t lock;
    uint64_t allowed;  // parent allocations before it refuses
    ZOMStatus status;
  };
  // The cases show what creation draws from the parent: one allocation for a plain heap, one more
  // for debug mode and one more for the lock. With both flags set and two allocations allowed, the
  // status is the lock's 0xC00C000A and not 0xC001000A, so the lock comes last. Three allocations
  // are enough.
  const Case cases[] = {
      {0, 0, 0, 0xC001000A}, {1, 0, 1, 0xC001000A},  {0, 1, 1, 0xC00C000A},
      {1, 1, 2, 0xC00C000A}, {1, 1, 3, ZOM_SUCCESS},
  };
  for (const Case& c : cases) {
    zomtest::CountingAllocator parent;
    parent.refuseAfter(c.allowed);
    ZOMHeapOptions options = plainOptions();
    options.parentAllocator = parent.get();
    options.debugFlag = c.debug;
    options.lockFlag = c.lock;
    ZOMAllocator* heap = nullptr;
    EXPECT_EQ(ZOMBinHeap_Create(&heap, &options), c.status) << c.allowed;
    if (heap != nullptr) {
      // Starts at 1 so that the expected 0 must have been written by the call.
      uint64_t footprint = 1;
      EXPECT_EQ(ZOMMemory_GetHeapFootprint(heap, &footprint), ZOM_SUCCESS);
      EXPECT_EQ(footprint, 0u);  // drawn from a parent
      EXPECT_EQ(ZOMBinHeap_Destroy(&heap), ZOM_SUCCESS);
    }
    EXPECT_EQ(heap, nullptr);
    // Holds for the failed cases too: a creation that stops halfway has to return to the parent
    // what it had already drawn.
    EXPECT_EQ(parent.live(), 0u) << c.allowed;
  }
}

TEST(ZOMBinHeap, FootprintIsTheRoundedBlock) {
  HeapPtr plain = makeHeap(plainOptions(4098));
  uint64_t bytes = 0;
  ASSERT_EQ(ZOMMemory_GetHeapFootprint(plain.get(), &bytes), ZOM_SUCCESS);
  // The size asked for, 4098, is rounded up to the next multiple of 4.
  EXPECT_EQ(bytes, 4100u);
  ZOMHeapOptions options = plainOptions(4098);
  options.debugFlag = 1;
  HeapPtr debug = makeHeap(options);
  ASSERT_EQ(ZOMMemory_GetHeapFootprint(debug.get(), &bytes), ZOM_SUCCESS);
  EXPECT_GT(bytes, 4100u);  // the debug state besides
}

TEST(ZOMBinHeap, LockedHeapServesSeveralThreads) {
  ZOMHeapOptions options = plainOptions(1 << 20);
  options.lockFlag = 1;
  HeapPtr heap = makeHeap(options);
  std::vector<std::thread> threads;
  for (uint8_t t = 1; t <= 4; ++t) {
    threads.emplace_back([&heap, t] {
      for (int i = 0; i < 2000; ++i) {
        // Sizes run from 8 to 307, so the threads keep using both the exact bins and the range
        // bins, and keep cutting and merging blocks that lie next to one another.
        const uint64_t size = 8 + (i * 37 + t) % 300;
        auto* p = static_cast<uint8_t*>(ZOMMemory_Malloc(heap.get(), size));
        ASSERT_NE(p, nullptr);
        std::memset(p, t, size);
        // Each thread fills its memory with its own number, so a block handed to two threads at
        // once shows up as a foreign byte. A fatal assertion here ends only the current thread's
        // lambda, not the test.
        ASSERT_TRUE(std::all_of(p, p + size, [t](uint8_t b) { return b == t; }));
        ZOMMemory_Free(heap.get(), p);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::vector<HeapBlock> blocks = blocksOf(heap.get());
  // Once all threads are joined, everything must have merged back into one free block. A lost
  // release or a broken merge would leave more.
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0].handedOut);
}

// ---- debug mode ----

class BinHeapDebug : public ::testing::Test {
 protected:
  HeapPtr makeDebugHeap(uint64_t size = kRegion, uint32_t guard = 1) {
    return makeHeap(zomtest::debugOptions(plainOptions(size), report_.stream(), guard));
  }
  std::vector<std::string> statistics(ZOMAllocator* heap) {
    report_.clear();
    EXPECT_EQ(ZOMBinHeap_ReportStatistics(heap), ZOM_SUCCESS);
    return report_.section("================\n\n");
  }
  bool statisticsShow(ZOMAllocator* heap, const std::string& line) {
    const std::vector<std::string> lines = statistics(heap);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The delayed releases the block report lists: caller address (hex) and size of each.
  std::vector<std::pair<std::string, uint64_t>> delayed(ZOMAllocator* heap) {
    report_.clear();
    EXPECT_EQ(ZOMBinHeap_ReportBlocks(heap), ZOM_SUCCESS);
    std::vector<std::pair<std::string, uint64_t>> records;
    for (const std::string& line : report_.section("\nFree block information.\n")) {
      unsigned long long size = 0;
      char where[32] = {};
      // The address is read as text so that it compares directly with hex(). The width 31 leaves
      // room for the terminator in where, and lines that do not yield both fields are skipped.
      if (std::sscanf(line.c_str(), "\n%llu\t %31s", &size, where) == 2) {
        records.emplace_back(where, size);
      }
    }
    return records;
  }

  zomtest::RecordingContext context_;
  zomtest::ReportCapture report_;
};

TEST_F(BinHeapDebug, SecondReleaseIsWarnedAndCounted) {
  HeapPtr heap = makeDebugHeap();
  void* pointer = heap->MallocAt(heap.get(), 10, "a.c", 5);
  ASSERT_NE(pointer, nullptr);
  heap->FreeAt(heap.get(), pointer, "b.c", 7);
  // Snapshot of the delayed list, compared again at the end to show that the second release
  // neither adds a record nor changes the existing one.
  const auto held = delayed(heap.get());
  ASSERT_EQ(held.size(), 1u);
  report_.clear();
  context_.errors().clear();

  heap->FreeAt(heap.get(), pointer, "c.c", 9);
  const auto warnings = report_.matching(">>>> Double de-allocation detected.");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text, "\n>>>> Double de-allocation detected.Block Allocated: c.c9\n");
  EXPECT_EQ(warnings[0].level, 9u);
  EXPECT_EQ(warnings[0].code, 1u);
  // The heap's own last error is the low part of the recorded status: 7 goes with 0xC0010007, just
  // as 40 (0x28) goes with 0xC0010028 in the guard test.
  EXPECT_EQ(ZOMBinHeap_GetLastError(heap.get()), 7u);
  EXPECT_EQ(context_.errors().onlyCode(), 0xC0010007u);
  EXPECT_TRUE(statisticsShow(heap.get(), "Total number of double deallocations = 1\n"));
  // The refused release counts as a double deallocation only, so the ordinary total stays at 1.
  EXPECT_TRUE(statisticsShow(heap.get(), "Total number of deallocations = 1\n"));
  EXPECT_EQ(delayed(heap.get()), held);
}

TEST_F(BinHeapDebug, GuardsReportOverrunsAndUnderrunsAndAreRestored) {
  struct Case {
    int offset;  // the byte overwritten, relative to the caller's memory of 10 bytes
    const char* warning;
    ZOMStatus lastError;
    ZOMStatus status;
    const char* statistic;
  };
  // Offset 10 is the first byte after the request. It must already be guarded although block sizes
  // are rounded to 8, or small overruns into the padding would go unnoticed. Offset -1 is the last
  // byte before the caller's memory.
  const Case cases[] = {
      {10, "\n>>>> Buffer overrun-run detected.Block Allocated: g.c3 AllocNo 1\n", 40, 0xC0010028,
       "Total number of buffer overruns = 1\n"},
      {-1, "\n>>>> Buffer under-run detected.Block Allocated: g.c3 AllocNo 1\n", 39, 0xC0010027,
       "Total number of buffer underruns = 1\n"},
  };
  for (const Case& c : cases) {
    HeapPtr heap = makeDebugHeap();
    auto* pointer = static_cast<uint8_t*>(heap->MallocAt(heap.get(), 10, "g.c", 3));
    ASSERT_NE(pointer, nullptr);
    pointer[c.offset] = 0;
    report_.clear();
    context_.errors().clear();
    // The damage is not seen when it is done. This unrelated allocation checks the guards of the
    // blocks in use and reports it, naming the place where the damaged block was allocated.
    void* next = ZOMMemory_Malloc(heap.get(), 4);
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(report_.messages().size(), 1u) << c.offset;
    EXPECT_EQ(report_.messages()[0].text, c.warning);
    EXPECT_EQ(report_.messages()[0].level, 9u);
    EXPECT_EQ(ZOMBinHeap_GetLastError(heap.get()), c.lastError);
    EXPECT_EQ(context_.errors().onlyCode(), c.status);
    EXPECT_TRUE(statisticsShow(heap.get(), c.statistic)) << c.offset;

    report_.clear();
    ZOMMemory_Free(heap.get(), next);  // the guard was refilled: nothing more to report
    EXPECT_TRUE(report_.messages().empty()) << c.offset;
    ZOMMemory_Free(heap.get(), pointer);
  }
}

TEST_F(BinHeapDebug, FailureSimulation) {
  struct Case {
    uint32_t mode;
    uint64_t threshold;
    const char* outcomes;  // of requests 1 to 9: S served, F failed
  };
  // With threshold 3, mode 1 fails request 3 and all later ones, while mode 2 fails every third
  // request beginning with the second: 2, 5 and 8. Mode 0, the unknown mode 7 and a threshold of 0
  // never fail a request.
  const Case cases[] = {
      {1, 3, "SSFFFFFFF"}, {2, 3, "SFSSFSSFS"}, {0, 3, "SSSSSSSSS"},
      {2, 0, "SSSSSSSSS"}, {7, 1, "SSSSSSSSS"},
  };
  for (const Case& c : cases) {
    ZOMHeapOptions options = zomtest::debugOptions(plainOptions(), report_.stream());
    options.failureMode = c.mode;
    options.failureThreshold = c.threshold;
    HeapPtr heap = makeHeap(options);
    std::string outcomes;
    for (int i = 0; i < 9; ++i) outcomes += ZOMMemory_Malloc(heap.get(), 16) ? 'S' : 'F';
    EXPECT_EQ(outcomes, c.outcomes) << c.mode << "/" << c.threshold;
    const auto failures = std::count(outcomes.begin(), outcomes.end(), 'F');
    EXPECT_TRUE(statisticsShow(
        heap.get(), "Total number of allocation failures = " + std::to_string(failures) + "\n"));
  }
}

TEST_F(BinHeapDebug, SettingTheFailureModeRestartsTheCount) {
  HeapPtr heap = makeDebugHeap();
  ZOMMemory_SetHeapFailureMode(heap.get(), 1, 2);
  EXPECT_NE(ZOMMemory_Malloc(heap.get(), 8), nullptr);
  EXPECT_EQ(ZOMMemory_Malloc(heap.get(), 8), nullptr);
  ZOMMemory_SetHeapFailureMode(heap.get(), 0, 99);  // off; the threshold stays 2
  EXPECT_NE(ZOMMemory_Malloc(heap.get(), 8), nullptr);
  ZOMMemory_SetHeapFailureMode(heap.get(), 2, 0);
  EXPECT_NE(ZOMMemory_Malloc(heap.get(), 8), nullptr);  // threshold 0: never
  // Several requests have been made by now, so two more successes before the failure are possible
  // only if this call started the count again.
  ZOMMemory_SetHeapFailureMode(heap.get(), 1, 3);
  EXPECT_NE(ZOMMemory_Malloc(heap.get(), 8), nullptr);
  EXPECT_NE(ZOMMemory_Malloc(heap.get(), 8), nullptr);
  EXPECT_EQ(ZOMMemory_Malloc(heap.get(), 8), nullptr);
}

TEST_F(BinHeapDebug, DelayedReleasesStayBelowTheCap) {
  constexpr uint64_t kCap = 1048576;
  // 8 MiB holds the twenty blocks and the later 2 MiB block together, so no release is carried out
  // for lack of space and the cap alone decides.
  HeapPtr heap = makeDebugHeap(8 << 20, 0);
  std::vector<void*> pointers;
  for (int i = 0; i < 20; ++i) pointers.push_back(ZOMMemory_Malloc(heap.get(), 100000));
  for (size_t i = 0; i < pointers.size(); ++i) {
    ASSERT_NE(pointers[i], nullptr);
    ZOMMemory_Free(heap.get(), pointers[i]);
    const auto held = delayed(heap.get());
    uint64_t bytes = 0;
    for (const auto& record : held) bytes += record.second;
    EXPECT_LE(bytes, kCap);
    // Only as many of the oldest go as needed to get below the cap again.
    EXPECT_EQ(held.size(), std::min<size_t>(i + 1, 10)) << i;
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held.front().first, hex(pointers[i]));  // the newest is never carried out at once
  }
  // A block larger than the cap carries out every older one and stays held itself.
  void* large = ZOMMemory_Malloc(heap.get(), 2 * kCap);
  ASSERT_NE(large, nullptr);
  ZOMMemory_Free(heap.get(), large);
  const auto held = delayed(heap.get());
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0], std::make_pair(hex(large), 2 * kCap));

  // The first block went back to the bins long ago: a release now is no double release, and its
  // stale record is never trusted.
  report_.clear();
  context_.errors().clear();
  ZOMMemory_Free(heap.get(), pointers[0]);
  EXPECT_EQ(report_.count(">>>> Double de-allocation detected."), 0u);
  EXPECT_EQ(ZOMBinHeap_GetLastError(heap.get()), 15u);
  EXPECT_EQ(context_.errors().onlyCode(), 0xC001000Fu);
  EXPECT_EQ(ZOMBinHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
}

TEST_F(BinHeapDebug, DelayedReleasesAreCarriedOutWhenTheRegionRunsShort) {
  HeapPtr heap = makeDebugHeap(16 * 1024, 0);
  std::vector<void*> pointers;
  while (void* pointer = ZOMMemory_Malloc(heap.get(), 1000)) pointers.push_back(pointer);
  ASSERT_GT(pointers.size(), 4u);
  for (void* pointer : pointers) ZOMMemory_Free(heap.get(), pointer);
  for (size_t i = 0; i < pointers.size(); ++i) {
    // Succeeds only if the heap carries out held releases when the bins cannot serve a request,
    // because nearly the whole region is tied up in them.
    EXPECT_NE(ZOMMemory_Malloc(heap.get(), 1000), nullptr) << i;
  }
}

TEST_F(BinHeapDebug, PointersOutsideTheRegionAreRefused) {
  HeapPtr heap = makeDebugHeap();
  int outside = 0;
  heap->FreeAt(heap.get(), &outside, "x.c", 1);
  EXPECT_EQ(ZOMBinHeap_GetLastError(heap.get()), 15u);
  EXPECT_EQ(context_.errors().onlyCode(), 0xC001000Fu);
  EXPECT_EQ(heap->ReallocAt(heap.get(), &outside, 8, "x.c", 2), nullptr);
  // A refused pointer must not count as a deallocation.
  EXPECT_TRUE(statisticsShow(heap.get(), "Total number of deallocations = 0\n"));
}

TEST_F(BinHeapDebug, DebugReallocKeepsTheContents) {
  HeapPtr heap = makeDebugHeap();
  auto* pointer = static_cast<uint8_t*>(heap->ReallocAt(heap.get(), nullptr, 12, "r.c", 1));
  ASSERT_NE(pointer, nullptr);
  std::memcpy(pointer, "hello world", 12);
  auto* grown = static_cast<char*>(heap->ReallocAt(heap.get(), pointer, 100, "r.c", 2));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "hello world");
  // The text and its terminator take 12 bytes, so index 12 is the first byte that was not copied
  // from the old block.
  EXPECT_EQ(static_cast<uint8_t>(grown[12]), 0xA5);  // new memory carries the fill
  EXPECT_EQ(heap->ReallocAt(heap.get(), grown, 0, "r.c", 3), nullptr);
  // The total is 3 after three calls, although the last one asked for 0 bytes and returned null.
  EXPECT_TRUE(statisticsShow(heap.get(), "Total number of allocations = 3 \n"));
  EXPECT_TRUE(statisticsShow(heap.get(), "Current number of blocks allocated = 0\n"));
}

TEST_F(BinHeapDebug, LeaksAreReportedWhenTheHeapGoesAway) {
  HeapPtr heap = makeDebugHeap();
  void* kept = heap->MallocAt(heap.get(), 24, "leak.c", 12);
  void* released = heap->MallocAt(heap.get(), 40, "leak.c", 13);
  heap->FreeAt(heap.get(), released, "leak.c", 14);
  report_.clear();
  // Destroying the heap writes the final report, so everything checked below comes from this one
  // step.
  heap.reset();
  const auto banner = report_.matching(">>>> MEMORY LEAKS DETECTED. <<<<");
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].text, "\n\n>>>> MEMORY LEAKS DETECTED. <<<<\n\n");
  EXPECT_EQ(banner[0].level, 13u);
  EXPECT_EQ(banner[0].code, 1u);
  EXPECT_TRUE(report_.hasMessage("\n24\t " + hex(kept) + "\t\tleak.c: 12 AllocNo 1\n"));
  EXPECT_TRUE(report_.hasMessage("\n40\t " + hex(released) + "\t\tleak.c: 14\n"));
  EXPECT_TRUE(report_.hasMessage("Current number of blocks allocated = 1\n"));
  EXPECT_TRUE(report_.hasMessage("Largest block allocated = 40\n"));
  // Both blocks were live at the same time: 24 + 40 = 64. The peak counts the bytes requested,
  // without guards or overhead.
  EXPECT_TRUE(report_.hasMessage("Peak allocation = 64\n"));

  HeapPtr clean = makeDebugHeap();
  // The block is probably still held as a delayed release when the heap goes away, yet a held
  // release must not count as a leak.
  ZOMMemory_Free(clean.get(), ZOMMemory_Malloc(clean.get(), 8));
  report_.clear();
  clean.reset();
  EXPECT_EQ(report_.count("MEMORY LEAKS"), 0u);
  EXPECT_TRUE(report_.hasMessage("\nNo blocks allocated.\n"));
}

TEST_F(BinHeapDebug, SizeReportCountsEachRequestSize) {
  HeapPtr heap = makeDebugHeap();
  report_.clear();
  ASSERT_EQ(ZOMBinHeap_ReportSizes(heap.get()), ZOM_SUCCESS);
  EXPECT_TRUE(report_.hasMessage("No allocations have been made.\n"));
  void* a = ZOMMemory_Malloc(heap.get(), 10);
  ZOMMemory_Malloc(heap.get(), 10);
  ZOMMemory_Malloc(heap.get(), 20);
  ZOMMemory_Free(heap.get(), a);
  report_.clear();
  ASSERT_EQ(ZOMBinHeap_ReportSizes(heap.get()), ZOM_SUCCESS);
  // Of the two requests for 10 bytes one was released: 1 is current, 2 in total, and 2 were live
  // at the peak.
  const std::vector<std::string> expected = {
      "Size\t CurrentAllocation\t TotalAllocation\t PeakAllocation\n",
      "20 \t 1 \t\t\t 1 \t\t\t 1\n",
      "10 \t 1 \t\t\t 2 \t\t\t 2\n",
  };
  EXPECT_EQ(report_.section("============================\n"), expected);
  for (const zomtest::HeapMessage& m : report_.messages()) {
    EXPECT_EQ(m.level, 12u);
    EXPECT_EQ(m.code, 0u);
  }
}

TEST_F(BinHeapDebug, WritesAfterReleaseAreReported) {
  HeapPtr heap = makeDebugHeap();
  auto* pointer = static_cast<uint8_t*>(ZOMMemory_Malloc(heap.get(), 32));
  ZOMMemory_Free(heap.get(), pointer);
  EXPECT_EQ(pointer[31], 0xA8);  // released memory carries its fill while it is held
  report_.clear();
  ZOMMemory_ReportHeap(heap.get());
  EXPECT_EQ(report_.count("corruption"), 0u);
  // One changed byte in the released memory is enough, since the check compares it with the fill.
  pointer[3] = 0;
  report_.clear();
  ZOMMemory_ReportHeap(heap.get());
  const auto warnings = report_.matching(">>>> Block corruption detected.");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text,
            "\n>>>> Block corruption detected. Block address:  " + hex(pointer - 64) + "\n");
  EXPECT_EQ(warnings[0].level, 9u);
}

TEST_F(BinHeapDebug, QueriesAndReportsNeedADebugHeap) {
  ZOMHeapOptions options = plainOptions();
  // The plain heap gets a working stream as well, so the silence checked at the end comes from the
  // missing debug mode and not from having nowhere to write.
  options.reportStream = report_.stream();
  HeapPtr plain = makeHeap(options);
  // Here the result is an error status and not a recorded last error: a plain heap and a null heap
  // give the same value. The reports below do tell the two apart.
  EXPECT_EQ(ZOMBinHeap_GetLastError(plain.get()), 0xC0010005u);
  EXPECT_EQ(ZOMBinHeap_GetLastError(nullptr), 0xC0010005u);
  for (auto report :
       {ZOMBinHeap_ReportStatistics, ZOMBinHeap_ReportSizes, ZOMBinHeap_ReportBlocks}) {
    EXPECT_EQ(report(plain.get()), 0xC0010007u);
    EXPECT_EQ(report(nullptr), 0xC001001Fu);
  }
  ZOMMemory_ReportHeap(plain.get());
  plain->ReportAt(plain.get(), "r.c", 1);
  ZOMMemory_SetHeapFailureMode(plain.get(), 1, 1);  // no debug mode: no simulated failures
  EXPECT_NE(ZOMMemory_Malloc(plain.get(), 8), nullptr);
  EXPECT_TRUE(report_.messages().empty());
}

// ---- randomized ----

class BinHeapWorkout : public ::testing::TestWithParam<zomtest::HeapShape> {};

TEST_P(BinHeapWorkout, ContentsAndStructureSurviveEveryStep) {
  const zomtest::HeapShape& shape = GetParam();
  zomtest::ReportCapture report;
  ZOMHeapOptions options = zomtest::shapeOptions(shape, 256 * 1024, report.stream());
  HeapPtr heap = makeHeap(options);
  // All three rounds run on the same heap, so the later ones start from whatever state the earlier
  // ones left.
  for (uint32_t seed : {1u, 2u, 3u}) {
    zomtest::randomWorkout(
        heap.get(), [](ZOMAllocator* h) { return ZOMBinHeap_Check(h, nullptr, nullptr); }, seed,
        1500, 20000);
  }
  EXPECT_EQ(report.count(">>>>"), 0u);  // no guard, double-release or corruption warning
  // In debug mode released blocks may still be held, so the region need not be one free block
  // again. Only the plain shapes can be checked for that.
  if (!shape.debug) {
    EXPECT_EQ(blocksOf(heap.get()).size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BinHeapWorkout,
                         ::testing::Values(zomtest::HeapShape{"plain", kZOMHeapBinned, 0, 0, 0},
                                           zomtest::HeapShape{"debug", kZOMHeapBinned, 1, 0, 0},
                                           zomtest::HeapShape{"locked", kZOMHeapBinned, 0, 1, 0},
                                           zomtest::HeapShape{"debugLocked", kZOMHeapBinned, 1, 1,
                                                              0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
