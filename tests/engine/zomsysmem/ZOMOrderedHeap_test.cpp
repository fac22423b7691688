/*
 * Tests an ordered heap through its public calls: how creation treats its options, where blocks
 * are placed, cut and merged, what the debug mode reports, and whether random use keeps the
 * structure whole. A test creates a heap, drives it, and reads the layout back through blocksOf or
 * ZOMOrderedHeap_Check. The expected numbers rest on two overheads, 8 bytes before a plain block
 * and 80 bytes around a debug block. Debug tests capture messages and errors and clear them before
 * a step whose output they count.
 */
#include "zomsysmem/zomorderedheap.h"

#include <gtest/gtest.h>
#include <inttypes.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/ZOMHeapTestSupport.h"
#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"

namespace zomorderedheaptest {
namespace {

using zomtest::HeapBlock;
using zomtest::HeapPtr;

constexpr uint32_t kBySize = kZOMHeapOrderedBySize;
constexpr uint32_t kByAddress = kZOMHeapOrderedByAddress;

// Creation writes rounded sizes back into the options, so they are taken by value and the caller's
// stay as they were. The returned HeapPtr owns the heap.
HeapPtr makeHeap(ZOMHeapOptions options) {
  ZOMAllocator* heap = nullptr;
  EXPECT_EQ(ZOMOrderedHeap_Create(&heap, &options), ZOM_SUCCESS);
  return HeapPtr(heap);
}

// The check hands the blocks to collectBlock, so this snapshot of the layout also verifies the
// structure. Tests rely on the order: blocks[0] lies at the start of the chunk and back() is the
// free rest. Sizes leave out the 8-byte size word, and addresses are those the caller received.
std::vector<HeapBlock> blocksOf(ZOMAllocator* heap) {
  std::vector<HeapBlock> blocks;
  EXPECT_EQ(ZOMOrderedHeap_Check(heap, zomtest::collectBlock, &blocks), ZOM_SUCCESS);
  return blocks;
}

uintptr_t address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

std::string decimal(uintptr_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIuPTR, value);
  return text;
}

// Sizes are rounded up to a multiple of the smallest block, 24 bytes in a plain heap (8 + 16) and
// 96 in a debug heap (80 + 16). So 100 becomes 5 * 24 = 120 or 2 * 96 = 192. A size below one
// block is refused, not raised, and a refused call leaves both sizes in the options unchanged.
TEST(ZOMOrderedHeap, CreationRoundsSizesToTheMinimumBlock) {
  struct Case {
    const char* what;
    uint32_t kind;
    uint32_t debug;
    uint32_t noGrowth;
    uint64_t initial;
    uint64_t growth;
    ZOMStatus status;
    uint64_t initialAfter;
    uint64_t growthAfter;
  };
  // A heap that may grow needs a growth size of at least one block; one that may not must have 0
  // there. The first mismatch is a size error (0xC0010004), the second an argument error
  // (0xC0010005). In the overflow rows, rounding up to a multiple of 24 would wrap past
  // UINT64_MAX.
  const Case cases[] = {
      {"debug 100 to 192", kBySize, 1, 1, 100, 0, ZOM_SUCCESS, 192, 0},
      {"debug 90 too small", kBySize, 1, 1, 90, 0, 0xC0010004, 90, 0},
      {"growable without growth", kByAddress, 1, 0, 192, 0, 0xC0010004, 192, 0},
      {"plain 24 stays", kByAddress, 0, 1, 24, 0, ZOM_SUCCESS, 24, 0},
      {"plain 25 to 48", kByAddress, 0, 1, 25, 0, ZOM_SUCCESS, 48, 0},
      {"plain growth rounded", kBySize, 0, 0, 100, 30, ZOM_SUCCESS, 120, 48},
      {"growth below the minimum", kBySize, 0, 0, 100, 23, 0xC0010004, 100, 23},
      {"no growth with a growth size", kBySize, 0, 1, 100, 24, 0xC0010005, 100, 24},
      {"kind 3", kZOMHeapBinned, 0, 1, 100, 0, 0xC0010005, 100, 0},
      {"debug flag 2", kBySize, 2, 1, 100, 0, 0xC0010005, 100, 0},
      {"initial size overflows", kBySize, 0, 1, UINT64_MAX, 0, 0xC0010004, UINT64_MAX, 0},
      {"growth size overflows", kBySize, 0, 0, 48, UINT64_MAX - 1, 0xC0010004, 48, UINT64_MAX - 1},
  };
  for (const Case& c : cases) {
    ZOMHeapOptions options{};
    options.heapKind = c.kind;
    options.debugFlag = c.debug;
    options.noGrowthFlag = c.noGrowth;
    options.initialSize = c.initial;
    options.growthSize = c.growth;
    // The non-null start value shows that a failed creation writes null instead of leaving the
    // variable alone.
    ZOMAllocator* heap = reinterpret_cast<ZOMAllocator*>(0x1);
    EXPECT_EQ(ZOMOrderedHeap_Create(&heap, &options), c.status) << c.what;
    EXPECT_EQ(options.initialSize, c.initialAfter) << c.what;
    EXPECT_EQ(options.growthSize, c.growthAfter) << c.what;
    EXPECT_EQ(heap != nullptr, c.status == ZOM_SUCCESS) << c.what;
    if (heap != nullptr) {
      EXPECT_EQ(ZOMOrderedHeap_Destroy(&heap), ZOM_SUCCESS);
    }
  }
  ZOMHeapOptions options = zomtest::heapOptions(kBySize, 240);
  ZOMAllocator* heap = nullptr;
  EXPECT_EQ(ZOMOrderedHeap_Create(nullptr, &options), 0xC0010005u);
  EXPECT_EQ(ZOMOrderedHeap_Create(&heap, nullptr), 0xC0010005u);
  EXPECT_EQ(ZOMOrderedHeap_Destroy(nullptr), 0xC001001Fu);
  EXPECT_EQ(ZOMOrderedHeap_Destroy(&heap), 0xC001001Fu);
}

TEST(ZOMOrderedHeap, RequestsBecomeAlignedBlocksOfAtLeast16) {
  struct Case {
    uint64_t request;
    uint64_t block;
  };
  const Case cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 24}, {100, 104}};
  for (const Case& c : cases) {
    // A new heap per request keeps the arithmetic fixed: 4800 - 8 = 4792 bytes are free at first.
    // A request of 100 is rounded up to a multiple of 8, so the block takes 104, the next size
    // word 8, and 4792 - 104 - 8 = 4680 remain.
    HeapPtr heap = makeHeap(zomtest::heapOptions(kByAddress, 4800));
    void* pointer = ZOMMemory_Malloc(heap.get(), c.request);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(address(pointer) % 8, 0u);
    const std::vector<HeapBlock> blocks = blocksOf(heap.get());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0], (HeapBlock{address(pointer), c.block, true})) << c.request;
    EXPECT_EQ(blocks[1], (HeapBlock{address(pointer) + c.block + 8, 4792 - c.block - 8, false}));
  }
}

// The 16-byte blocks stay in use between the three released ones, so those cannot merge. For 40
// bytes the size order must pick 64, the smallest free block that fits, while the address order
// stops at the first that fits, the 128 at the lowest address.
TEST(ZOMOrderedHeap, SizeOrderFitsBestAndAddressOrderFitsFirst) {
  for (uint32_t kind : {kBySize, kByAddress}) {
    HeapPtr heap = makeHeap(zomtest::heapOptions(kind, 2400));
    void* large = ZOMMemory_Malloc(heap.get(), 128);
    ZOMMemory_Malloc(heap.get(), 16);
    void* small = ZOMMemory_Malloc(heap.get(), 32);
    ZOMMemory_Malloc(heap.get(), 16);
    void* medium = ZOMMemory_Malloc(heap.get(), 64);
    ZOMMemory_Malloc(heap.get(), 16);
    for (void* pointer : {large, small, medium}) ZOMMemory_Free(heap.get(), pointer);
    void* pointer = ZOMMemory_Malloc(heap.get(), 40);
    EXPECT_EQ(pointer, kind == kBySize ? medium : large) << kind;
    // The check confirms that the list kept its order after the cut.
    EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS) << kind;
  }
}

// Both release orders matter because the second release finds its free neighbour below it in one
// case and above it in the other. The merged block gains the size word between the two: 40 + 8 +
// 64 = 112.
TEST(ZOMOrderedHeap, AdjacentReleasesMerge) {
  for (uint32_t kind : {kBySize, kByAddress}) {
    for (bool firstFirst : {true, false}) {
      HeapPtr heap = makeHeap(zomtest::heapOptions(kind, 2400));
      void* first = ZOMMemory_Malloc(heap.get(), 40);
      void* second = ZOMMemory_Malloc(heap.get(), 64);
      const uint64_t rest = blocksOf(heap.get()).back().size;
      ASSERT_NE(ZOMMemory_Malloc(heap.get(), rest), nullptr);  // nothing else stays free
      ZOMMemory_Free(heap.get(), firstFirst ? first : second);
      ZOMMemory_Free(heap.get(), firstFirst ? second : first);
      const std::vector<HeapBlock> blocks = blocksOf(heap.get());
      ASSERT_EQ(blocks.size(), 2u);
      EXPECT_EQ(blocks[0], (HeapBlock{address(first), 40 + 64 + 8, false})) << kind;
    }
  }
}

// b is released last, so one release has to join a free block on each side. Two size words
// disappear, giving 24 + 32 + 48 + 16 = 120; the 16-byte block after c keeps the tail out of the
// merge.
TEST(ZOMOrderedHeap, AddressOrderMergesAllThreeNeighbours) {
  HeapPtr heap = makeHeap(zomtest::heapOptions(kByAddress, 2400));
  void* a = ZOMMemory_Malloc(heap.get(), 24);
  void* b = ZOMMemory_Malloc(heap.get(), 32);
  void* c = ZOMMemory_Malloc(heap.get(), 48);
  ZOMMemory_Malloc(heap.get(), 16);
  ZOMMemory_Free(heap.get(), a);
  ZOMMemory_Free(heap.get(), c);
  ZOMMemory_Free(heap.get(), b);
  EXPECT_EQ(blocksOf(heap.get())[0], (HeapBlock{address(a), 24 + 32 + 48 + 16, false}));
}

TEST(ZOMOrderedHeap, CheckFindsBrokenSizeWords) {
  HeapPtr heap = makeHeap(zomtest::heapOptions(kByAddress, 2400));
  // The 8 bytes before the caller's memory hold the block size, lowest byte first, and the top bit
  // marks the block as handed out. A block of 32 thus has 32 at pointer[-8] and 0x80 at
  // pointer[-1].
  auto* pointer = static_cast<uint8_t*>(ZOMMemory_Malloc(heap.get(), 32));
  EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
  pointer[-8] = 40;  // the blocks no longer tile the chunk
  EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), 0xC0010026u);
  pointer[-8] = 32;
  pointer[-1] = 0;  // marked free, but not on the free list
  EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), 0xC0010026u);
  pointer[-1] = 0x80;
  EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
  EXPECT_EQ(ZOMOrderedHeap_Check(nullptr, nullptr, nullptr), 0xC001001Fu);
}

// A plain heap answers a foreign or already released pointer by changing nothing, which the test
// sees by comparing layouts. Reallocating a foreign pointer returns null.
TEST(ZOMOrderedHeap, PlainReleaseIgnoresPointersItDoesNotHold) {
  HeapPtr heap = makeHeap(zomtest::heapOptions(kBySize, 2400));
  void* pointer = ZOMMemory_Malloc(heap.get(), 32);
  int outside = 0;
  ZOMMemory_Free(heap.get(), &outside);
  EXPECT_EQ(ZOMMemory_Realloc(heap.get(), &outside, 8), nullptr);
  EXPECT_TRUE(blocksOf(heap.get())[0].handedOut);
  ZOMMemory_Free(heap.get(), pointer);
  const std::vector<HeapBlock> released = blocksOf(heap.get());
  ZOMMemory_Free(heap.get(), pointer);
  EXPECT_EQ(blocksOf(heap.get()), released);
}

// Null with size 0 yields nothing, null with a size allocates, and size 0 releases. When a larger
// size cannot be met, the result is null and the old block still belongs to the caller, so its
// pointer must not be overwritten with the result. The single free block at the end shows that
// nothing was left behind.
TEST(ZOMOrderedHeap, PlainReallocKeepsTheContents) {
  HeapPtr heap = makeHeap(zomtest::heapOptions(kBySize, 2400));
  EXPECT_EQ(ZOMMemory_Realloc(heap.get(), nullptr, 0), nullptr);
  auto* small = static_cast<uint8_t*>(ZOMMemory_Realloc(heap.get(), nullptr, 16));
  ASSERT_NE(small, nullptr);
  for (int i = 0; i < 16; ++i) small[i] = static_cast<uint8_t>(i);
  auto* grown = static_cast<uint8_t*>(ZOMMemory_Realloc(heap.get(), small, 300));
  ASSERT_NE(grown, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], i);
  EXPECT_EQ(ZOMMemory_Realloc(heap.get(), grown, 5000), nullptr);  // no growth: fails, block stays
  for (int i = 0; i < 16; ++i) EXPECT_EQ(grown[i], i);
  EXPECT_EQ(ZOMMemory_Realloc(heap.get(), grown, 0), nullptr);
  const std::vector<HeapBlock> blocks = blocksOf(heap.get());
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_FALSE(blocks[0].handedOut);
}

// The same expectations hold in both modes. The Calloc product exceeds 64 bits and has to be
// refused before a wrapped value could be taken as the size.
TEST(ZOMOrderedHeap, TextCopies) {
  for (uint32_t debug : {0u, 1u}) {
    ZOMHeapOptions options = zomtest::heapOptions(kBySize, 960);
    options.debugFlag = debug;
    HeapPtr heap = makeHeap(options);
    ASSERT_NO_FATAL_FAILURE(zomtest::expectTextCopies(heap.get()));
    EXPECT_EQ(ZOMMemory_CopyText32(heap.get(), nullptr, 2), nullptr);
    EXPECT_EQ(ZOMMemory_Calloc(heap.get(), UINT64_MAX, 4), nullptr);
    EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
  }
}

// allowed is how many allocations the parent grants before it refuses. Raising it makes creation
// fail one stage later each time, and whatever was taken until then must be back with the parent,
// so live() is 0.
TEST(ZOMOrderedHeap, MemoryComesFromTheParentAndGoesBack) {
  // A stage that is switched off moves the later ones forward: the critical section is the fourth
  // allocation without debug state (allowed 3) and the fifth with it (allowed 4). Its refusal has
  // a status of its own, 0xC00C000A.
  struct Case {
    uint32_t debug;
    uint32_t lock;
    uint64_t allowed;
    ZOMStatus status;
  };
  // Taken in turn: heap object, chunk table, first chunk, debug state, critical section.
  const Case cases[] = {
      {0, 0, 0, 0xC001000A}, {0, 0, 1, 0xC001000A}, {0, 0, 2, 0xC001000A},  {1, 0, 3, 0xC001000A},
      {0, 1, 3, 0xC00C000A}, {1, 1, 4, 0xC00C000A}, {1, 1, 5, ZOM_SUCCESS},
  };
  for (const Case& c : cases) {
    zomtest::CountingAllocator parent;
    parent.refuseAfter(c.allowed);
    ZOMHeapOptions options = zomtest::heapOptions(kBySize, 960, 960);
    options.parentAllocator = parent.get();
    options.debugFlag = c.debug;
    options.lockFlag = c.lock;
    ZOMAllocator* heap = nullptr;
    EXPECT_EQ(ZOMOrderedHeap_Create(&heap, &options), c.status) << c.allowed;
    if (heap != nullptr) {
      uint64_t footprint = 1;
      EXPECT_EQ(ZOMMemory_GetHeapFootprint(heap, &footprint), ZOM_SUCCESS);
      EXPECT_EQ(footprint, 0u);
      // The parent refuses a further chunk: the request fails and the heap stays whole.
      EXPECT_EQ(ZOMMemory_Malloc(heap, 2000), nullptr);
      EXPECT_EQ(ZOMOrderedHeap_Check(heap, nullptr, nullptr), ZOM_SUCCESS);
      EXPECT_EQ(ZOMOrderedHeap_Destroy(&heap), ZOM_SUCCESS);
    }
    EXPECT_EQ(heap, nullptr);
    EXPECT_EQ(parent.live(), 0u) << c.allowed;
  }
}

// Bookkeeping counts along with the chunks, so the value exceeds 960 from the start. The growth
// size of 960 cannot hold the request, and the new chunk is sized to that request alone, not to a
// multiple of 960. The difference is therefore 2024.
TEST(ZOMOrderedHeap, FootprintFollowsChunks) {
  HeapPtr heap = makeHeap(zomtest::heapOptions(kByAddress, 960, 960));
  uint64_t before = 0;
  ASSERT_EQ(ZOMMemory_GetHeapFootprint(heap.get(), &before), ZOM_SUCCESS);
  EXPECT_GT(before, 960u);
  ASSERT_NE(ZOMMemory_Malloc(heap.get(), 2000), nullptr);  // a chunk of 8 + 2000 bytes
  uint64_t after = 0;
  ASSERT_EQ(ZOMMemory_GetHeapFootprint(heap.get(), &after), ZOM_SUCCESS);
  EXPECT_EQ(after - before, 2008u + 16u);  // and one more chunk table entry
}

// ---- debug mode ----

class OrderedHeapDebug : public ::testing::Test {
 protected:
  // The default growth of 0 gives a heap of fixed size, and 960 bytes hold ten of the smallest
  // debug blocks. The heap writes to report_'s stream, so it must be destroyed before report_;
  // tests keep it in a local variable, which ensures that.
  ZOMHeapOptions options(uint32_t kind = kBySize, uint64_t initial = 960, uint64_t growth = 0) {
    return zomtest::debugOptions(zomtest::heapOptions(kind, initial, growth), report_.stream());
  }
  ZOMOrderedHeapStatistics statistics(ZOMAllocator* heap) {
    ZOMOrderedHeapStatistics s{};
    EXPECT_EQ(ZOMOrderedHeap_GetStatistics(heap, &s), ZOM_SUCCESS);
    return s;
  }
  std::vector<std::string> reportOf(ZOMStatus (*report)(ZOMAllocator*), ZOMAllocator* heap) {
    report_.clear();
    EXPECT_EQ(report(heap), ZOM_SUCCESS);
    std::vector<std::string> lines;
    for (const zomtest::HeapMessage& m : report_.messages()) lines.push_back(m.text);
    return lines;
  }
  // The whole text is compared, tabs and line end included, so a line that ends in 1 cannot match
  // one that ends in 10.
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  zomtest::RecordingContext context_;
  zomtest::ReportCapture report_;
};

// The place in the warning is that of the second release, c.c 3, not a.c 1 where the block was
// allocated. The attempt counts under invalidReleases and leaves releases at 1. The heap's last
// error is the short number 5, while the context receives the full status.
TEST_F(OrderedHeapDebug, SecondReleaseIsAnInvalidRelease) {
  HeapPtr heap = makeHeap(options());
  void* pointer = heap->MallocAt(heap.get(), 10, "a.c", 1);
  heap->FreeAt(heap.get(), pointer, "b.c", 2);
  report_.clear();
  context_.errors().clear();
  heap->FreeAt(heap.get(), pointer, "c.c", 3);
  const auto warnings = report_.matching(">>>> Invalid de-allocation detected.");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].text, "\n>>>> Invalid de-allocation detected. Block Allocated: c.c 3\n");
  EXPECT_EQ(warnings[0].level, 9u);
  EXPECT_EQ(warnings[0].code, 1u);
  EXPECT_EQ(ZOMOrderedHeap_GetLastError(heap.get()), 5u);
  EXPECT_EQ(context_.errors().onlyCode(), 0xC0010005u);
  const ZOMOrderedHeapStatistics s = statistics(heap.get());
  EXPECT_EQ(s.invalidReleases, 1u);
  EXPECT_EQ(s.releases, 1u);
  EXPECT_EQ(s.currentAllocations, 0u);
  // A realloc of the stale pointer is refused the same way, without reading its record.
  EXPECT_EQ(heap->ReallocAt(heap.get(), pointer, 64, "d.c", 4), nullptr);
  EXPECT_EQ(statistics(heap.get()).invalidReleases, 2u);
  EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
}

// At threshold 3, mode 2 fails every third request and mode 1 lets three through and fails the
// rest. Mode 0 fails none, nor does mode 2 with threshold 0. Requests are counted whenever a mode
// is set, so failureCounter is 9 even in the last row.
TEST_F(OrderedHeapDebug, FailureSimulation) {
  struct Case {
    uint32_t mode;
    uint64_t threshold;
    const char* outcomes;
  };
  const Case cases[] = {
      {2, 3, "SSFSSFSSF"},
      {1, 3, "SSSFFFFFF"},
      {0, 3, "SSSSSSSSS"},
      {2, 0, "SSSSSSSSS"},
  };
  for (const Case& c : cases) {
    // Nine blocks need 9 * 96 = 864 of 3840 bytes, so a failure here is simulated and not a lack
    // of memory.
    ZOMHeapOptions o = options(kByAddress, 96 * 40);
    o.failureMode = c.mode;
    o.failureThreshold = c.threshold;
    HeapPtr heap = makeHeap(o);
    std::string outcomes;
    for (int i = 0; i < 9; ++i) outcomes += ZOMMemory_Malloc(heap.get(), 16) ? 'S' : 'F';
    EXPECT_EQ(outcomes, c.outcomes) << c.mode << "/" << c.threshold;
    const ZOMOrderedHeapStatistics s = statistics(heap.get());
    EXPECT_EQ(s.allocationFailures,
              static_cast<uint64_t>(std::count(outcomes.begin(), outcomes.end(), 'F')));
    EXPECT_EQ(s.failureCounter, c.mode != 0 ? 9u : 0u);
  }
}

// A request of 10 yields 16 bytes, so index 16 is the first byte behind the block and -1 the last
// one before it. The write itself goes unnoticed; the next allocation examines the guards and
// warns once. Later releases stay silent although the guard is still broken.
TEST_F(OrderedHeapDebug, GuardsReportOverrunsAndUnderruns) {
  struct Case {
    int offset;  // relative to the caller's memory of a 16-byte block
    const char* warning;
    const char* statistic;
  };
  const Case cases[] = {
      {16, "\n>>>> Buffer overrun-run detected. Block Allocated: g.c 3 AllocationNo 1\n",
       "Number of overruns detected 1\n"},
      {-1, "\n>>>> Buffer under-run detected. Block Allocated: g.c 3 AllocationNo 1\n",
       "Number of under-runs detected 1\n"},
  };
  for (const Case& c : cases) {
    HeapPtr heap = makeHeap(options());
    auto* pointer = static_cast<uint8_t*>(heap->MallocAt(heap.get(), 10, "g.c", 3));
    ASSERT_NE(pointer, nullptr);
    pointer[c.offset] = 0;
    report_.clear();
    context_.errors().clear();
    void* next = ZOMMemory_Malloc(heap.get(), 4);
    ASSERT_EQ(report_.messages().size(), 1u) << c.offset;
    EXPECT_EQ(report_.messages()[0].text, c.warning);
    EXPECT_TRUE(context_.errors().entries().empty());  // warned, not recorded
    EXPECT_TRUE(has(reportOf(ZOMOrderedHeap_ReportStatistics, heap.get()), c.statistic));
    report_.clear();
    ZOMMemory_Free(heap.get(), next);
    ZOMMemory_Free(heap.get(), pointer);
    EXPECT_TRUE(report_.messages().empty()) << c.offset;
  }
}

// The growth size is a lower limit for a new chunk. A request of 1000 needs 1080 bytes with its
// overhead, so 192 gives way to 1080 while 4800 is taken as it is. The first chunk of 192 is too
// small, which forces the growth.
TEST_F(OrderedHeapDebug, GrowthTakesAChunkJustLargeEnoughWhenTheGrowthSizeIsTooSmall) {
  struct Case {
    uint64_t growth;
    uint64_t request;
    const char* chunkLine;
  };
  const Case cases[] = {
      {192, 1000, "2\t1080\n"},  // 80 + 1000: the growth size cannot hold the request
      {4800, 1000, "2\t4800\n"},
  };
  for (const Case& c : cases) {
    HeapPtr heap = makeHeap(options(kByAddress, 192, c.growth));
    void* pointer = ZOMMemory_Malloc(heap.get(), c.request);
    ASSERT_NE(pointer, nullptr);
    const std::vector<std::string> lines = reportOf(ZOMOrderedHeap_ReportStatistics, heap.get());
    EXPECT_TRUE(has(lines, "Number of system blocks allocated: 2\n")) << c.growth;
    EXPECT_TRUE(has(lines, "1\t192\n"));
    EXPECT_TRUE(has(lines, c.chunkLine)) << c.growth;
    EXPECT_EQ(ZOMOrderedHeap_Check(heap.get(), nullptr, nullptr), ZOM_SUCCESS);
  }
  HeapPtr fixed = makeHeap(options(kByAddress, 192));
  EXPECT_EQ(ZOMMemory_Malloc(fixed.get(), 1000), nullptr);
  EXPECT_EQ(ZOMOrderedHeap_GetLastError(fixed.get()), 10u);
  EXPECT_TRUE(has(reportOf(ZOMOrderedHeap_ReportStatistics, fixed.get()),
                  "Number of system blocks allocated: 1\n"));
}

// The requests become 40, 104 and 16 bytes, each with 80 on top. The maximum is 120 + 184 + 96 =
// 400, and 280 remain in use after a is released. largestBlock leaves out the overhead.
TEST_F(OrderedHeapDebug, StatisticsAndFreeSummary) {
  HeapPtr heap = makeHeap(options(kBySize, 960 * 2));
  void* a = heap->MallocAt(heap.get(), 40, "s.c", 1);
  void* b = heap->MallocAt(heap.get(), 100, "s.c", 2);
  heap->MallocAt(heap.get(), 16, "s.c", 3);
  heap->FreeAt(heap.get(), a, "s.c", 4);
  ZOMOrderedHeapStatistics s = statistics(heap.get());
  EXPECT_EQ(s.totalAllocations, 3u);
  EXPECT_EQ(s.currentAllocations, 2u);
  EXPECT_EQ(s.largestBlock, 104u);
  EXPECT_EQ(s.currentBytes, 104u + 80 + 16 + 80);
  EXPECT_EQ(s.maximumBytes, 40u + 80 + 104 + 80 + 16 + 80);
  EXPECT_EQ(s.releases, 1u);
  EXPECT_EQ(s.freeBlocks, 2u);
  EXPECT_EQ(s.reserved1 + s.reserved2, 0u);

  // Free sizes are given without overhead, so the tail's own 80 bytes come off first: 1920 - 80 -
  // 120 - 184 - 96 = 1440. With the 40 bytes of a that makes 1480 in two blocks.
  const uint64_t tail = 1920 - 80 - (40 + 80) - (104 + 80) - (16 + 80);
  uint64_t smallest = 0, largest = 0, total = 0;
  EXPECT_EQ(ZOMOrderedHeap_GetFreeSummary(heap.get(), &smallest, &largest, &total), 1u);
  EXPECT_EQ(smallest, 40u);
  EXPECT_EQ(largest, tail);
  EXPECT_EQ(total, 40u + tail);
  EXPECT_EQ(ZOMOrderedHeap_GetFirstFreeSize(heap.get()), 40u);  // ordered by size
  EXPECT_EQ(ZOMOrderedHeap_GetLastFreeSize(heap.get()), tail);
  heap->FreeAt(heap.get(), b, "s.c", 5);
  EXPECT_EQ(ZOMOrderedHeap_GetFirstFreeSize(heap.get()), 40u + 80 + 104);  // merged
}

// A report stream alone does not turn debug mode on. GetStatistics checks its arguments before the
// mode, so a null result pointer gives 0xC0010005 even on a plain heap. GetFreeSummary returns 0
// and leaves its three values at 7.
TEST_F(OrderedHeapDebug, QueriesNeedADebugHeap) {
  ZOMHeapOptions o = zomtest::heapOptions(kBySize, 960);
  o.reportStream = report_.stream();
  HeapPtr plain = makeHeap(o);
  ZOMOrderedHeapStatistics s{};
  EXPECT_EQ(ZOMOrderedHeap_GetStatistics(plain.get(), &s), 0xC0010007u);
  EXPECT_EQ(ZOMOrderedHeap_GetStatistics(plain.get(), nullptr), 0xC0010005u);
  EXPECT_EQ(ZOMOrderedHeap_GetStatistics(nullptr, &s), 0xC0010005u);
  EXPECT_EQ(ZOMOrderedHeap_GetLastError(plain.get()), 0xC0010007u);
  EXPECT_EQ(ZOMOrderedHeap_GetLastError(nullptr), 0xC001001Fu);
  uint64_t smallest = 7, largest = 7, total = 7;
  EXPECT_EQ(ZOMOrderedHeap_GetFreeSummary(plain.get(), &smallest, &largest, &total), 0u);
  EXPECT_EQ(smallest + largest + total, 21u);
  EXPECT_EQ(ZOMOrderedHeap_GetFirstFreeSize(plain.get()), 0u);
  EXPECT_EQ(ZOMOrderedHeap_GetLastFreeSize(plain.get()), 0u);
  for (auto report :
       {ZOMOrderedHeap_ReportStatistics, ZOMOrderedHeap_ReportBlocks, ZOMOrderedHeap_ReportSizes}) {
    EXPECT_EQ(report(plain.get()), 0xC0010007u);
    EXPECT_EQ(report(nullptr), 0xC001001Fu);
  }
  ZOMMemory_ReportHeap(plain.get());
  ZOMMemory_SetHeapFailureMode(plain.get(), 1, 1);
  EXPECT_NE(ZOMMemory_Malloc(plain.get(), 8), nullptr);
  EXPECT_TRUE(report_.messages().empty());
}

TEST_F(OrderedHeapDebug, ReallocAt) {
  HeapPtr heap = makeHeap(options());
  context_.errors().clear();
  EXPECT_EQ(heap->ReallocAt(heap.get(), nullptr, 0, "r.c", 1), nullptr);
  EXPECT_EQ(ZOMOrderedHeap_GetLastError(heap.get()), 5u);
  EXPECT_EQ(context_.errors().onlyCode(), 0xC0010005u);
  auto* pointer = static_cast<char*>(heap->ReallocAt(heap.get(), nullptr, 12, "r.c", 2));
  ASSERT_NE(pointer, nullptr);
  std::memcpy(pointer, "hello world", 12);
  auto* grown = static_cast<char*>(heap->ReallocAt(heap.get(), pointer, 200, "r.c", 3));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "hello world");
  // The 12 bytes sat in a 16-byte block, so byte 16 lies beyond what could be copied and must show
  // the fill value of newly handed-out memory.
  EXPECT_EQ(static_cast<uint8_t>(grown[16]), 0xA5);
  EXPECT_EQ(heap->ReallocAt(heap.get(), grown, 0, "r.c", 4), nullptr);
  EXPECT_EQ(statistics(heap.get()).currentAllocations, 0u);
  EXPECT_EQ(statistics(heap.get()).releases, 2u);
}

TEST_F(OrderedHeapDebug, LeaksAndBlocksAreReportedWithFullAddresses) {
  HeapPtr heap = makeHeap(options(kByAddress, 960));
  auto* kept = static_cast<uint8_t*>(heap->MallocAt(heap.get(), 16, "leak.c", 12));
  report_.clear();
  heap.reset();
  const auto banner = report_.matching("MEMORY LEAKS");
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].text, "\n\n>>>> MEMORY LEAKS DETECTED <<<<.\n\n");
  EXPECT_EQ(banner[0].level, 13u);
  EXPECT_EQ(banner[0].code, 1u);
  // Addresses are whole 64-bit values, never cut to 32 bits.
  const uintptr_t block = address(kept) - 64;
  // The heap's record takes 64 of the 80 overhead bytes before the caller's memory, and 16 follow
  // it. Sizes in this report include the overhead: 16 + 80 = 96 for the leaked block and 960 - 96
  // = 864 for the free one behind it.
  const std::vector<std::string> freeLines = report_.section("Address\t\t Size\n");
  ASSERT_FALSE(freeLines.empty());
  EXPECT_EQ(freeLines[0], decimal(block + 96) + " \t " + std::to_string(960 - 96) + "\n");
  EXPECT_TRUE(report_.hasMessage(decimal(block) + "\t 96\t leak.c 12 AllocNo 1\n"));
  EXPECT_TRUE(report_.hasMessage("Current number of allocations 1\n"));
  EXPECT_TRUE(report_.hasMessage("Memory currently allocated 96\n"));
  EXPECT_TRUE(report_.hasMessage("1\t960\n"));
}

TEST_F(OrderedHeapDebug, EmptyListsAreSaidWithCode2) {
  HeapPtr heap = makeHeap(options(kByAddress, 192));
  std::vector<std::string> lines = reportOf(ZOMOrderedHeap_ReportBlocks, heap.get());
  EXPECT_TRUE(has(lines, "\nHeap has no allocated blocks.\n"));
  ASSERT_NE(ZOMMemory_Malloc(heap.get(), 112), nullptr);  // the whole chunk
  lines = reportOf(ZOMOrderedHeap_ReportBlocks, heap.get());
  EXPECT_EQ(lines.back(), "\nHeap has no free blocks.\n");
  EXPECT_EQ(report_.messages().back().code, 2u);
  EXPECT_EQ(report_.messages().back().level, 12u);
}

// Requests are counted by rounded size: 10 and 12 fall under 16, and 20 under 24. After one
// release the row for 16 shows 1 in use, 2 in total and a peak of 2.
TEST_F(OrderedHeapDebug, SizeReportCountsBlockSizes) {
  HeapPtr heap = makeHeap(options());
  EXPECT_TRUE(
      has(reportOf(ZOMOrderedHeap_ReportSizes, heap.get()), "No allocations have been made.\n"));
  void* a = ZOMMemory_Malloc(heap.get(), 10);
  ZOMMemory_Malloc(heap.get(), 12);
  ZOMMemory_Malloc(heap.get(), 20);
  ZOMMemory_Free(heap.get(), a);
  reportOf(ZOMOrderedHeap_ReportSizes, heap.get());
  const std::vector<std::string> expected = {
      "Size\t CurrentAllocation\t TotalAllocation\t PeakAllocation\n",
      "====\t =================\t ===============\t ==============\n",
      "24 \t 1 \t\t\t 1 \t\t\t 1\n",
      "16 \t 1 \t\t\t 2 \t\t\t 2\n",
  };
  EXPECT_EQ(report_.section("============================\n\n"), expected);
}

// Handed-out memory is filled with 0xA5 and released memory with 0xA8, so a changed fill byte
// betrays a write after release. The stale pointer can still be read because the chunk belongs to
// the heap until the heap is destroyed.
TEST_F(OrderedHeapDebug, WritesIntoFreeMemoryAreReported) {
  HeapPtr heap = makeHeap(options(kByAddress));
  auto* pointer = static_cast<uint8_t*>(ZOMMemory_Malloc(heap.get(), 32));
  EXPECT_EQ(pointer[31], 0xA5);
  ZOMMemory_Malloc(heap.get(), 16);
  ZOMMemory_Free(heap.get(), pointer);
  EXPECT_EQ(pointer[31], 0xA8);
  report_.clear();
  ZOMMemory_ReportHeap(heap.get());
  EXPECT_EQ(report_.count("corruption"), 0u);
  pointer[5] = 0;
  report_.clear();
  ZOMMemory_ReportHeap(heap.get());
  const auto warnings = report_.matching(">>>> Block corruption detected.");
  ASSERT_EQ(warnings.size(), 1u);
  char expected[96];
  std::snprintf(expected, sizeof expected,
                "\n>>>> Block corruption detected. Block address:  %" PRIxPTR "\n",
                address(pointer) - 64);
  EXPECT_EQ(warnings[0].text, expected);
}

// ---- randomized ----

class OrderedHeapWorkout : public ::testing::TestWithParam<zomtest::HeapShape> {};

// The three seeds share one heap, so a later run starts from the arrangement the earlier ones
// left. Warnings start with >>>>, so a count of 0 means that the heap found no damage. The capture
// is declared before the heap because it has to outlive it.
TEST_P(OrderedHeapWorkout, ContentsAndStructureSurviveEveryStep) {
  zomtest::ReportCapture report;
  ZOMHeapOptions options = zomtest::shapeOptions(GetParam(), 96 * 200, report.stream());
  HeapPtr heap = makeHeap(options);
  for (uint32_t seed : {11u, 12u, 13u}) {
    zomtest::randomWorkout(
        heap.get(), [](ZOMAllocator* h) { return ZOMOrderedHeap_Check(h, nullptr, nullptr); }, seed,
        1500, 6000);
  }
  EXPECT_EQ(report.count(">>>>"), 0u);
}

// The shapes vary order, debug mode, locking and growth; those named Fixed have a growth of 0 and
// must cope with a full heap. The names become part of the test names, so they must be unique and
// consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, OrderedHeapWorkout,
    ::testing::Values(zomtest::HeapShape{"bySize", kBySize, 0, 0, 96 * 50},
                      zomtest::HeapShape{"byAddress", kByAddress, 0, 0, 96 * 50},
                      zomtest::HeapShape{"bySizeFixed", kBySize, 0, 0, 0},
                      zomtest::HeapShape{"bySizeDebug", kBySize, 1, 0, 96 * 50},
                      zomtest::HeapShape{"byAddressDebugLocked", kByAddress, 1, 1, 96 * 50},
                      zomtest::HeapShape{"byAddressDebugFixed", kByAddress, 1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zomorderedheaptest
