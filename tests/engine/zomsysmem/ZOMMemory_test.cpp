/*
 * Checks the memory layer from plain byte operations up to whole heaps. Copy, move, compare and
 * fill validate their pointers before doing anything, and the bounded ones also check the size.
 * The allocation hooks use the system allocator when given null and otherwise pass the request to
 * the given allocator. Heap selection creates an allocator from a kind number, which then serves
 * the same hooks until it is destroyed. Shared memory is covered only by its refusals.
 */
#include "zomsysmem/zommemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/ZOMTestAllocator.h"
#include "support/ZOMTestContext.h"
#include "zomsysmem/zommemoryshare.h"

namespace {

const char* const kMemoryFile = "../../../source/zomsysmem/zommemory.c";

using BoundedFn = ZOMStatus (*)(void*, uint64_t, const void*, uint64_t);

// One call of Copy or Move. The flags replace a pointer with null at call time, so the same row
// can serve both functions.
struct BoundedCase {
  const char* name;
  bool nullDestination;
  bool nullSource;
  uint64_t destinationSize;
  uint64_t length;
  ZOMStatus expected;
};

TEST(ZOMMemory, CopyAndMoveCheckPointersThenSize) {
  // The null destination row also has a length of 5 for a size of 1, so its code proves that
  // pointers are checked first. The null source row has length 0, which does not excuse the null.
  const BoundedCase cases[] = {
      {"length equal to the size fits", false, false, 4, 4, ZOM_SUCCESS},
      {"one byte more fails", false, false, 4, 5, 0xC00F0011},
      {"length 0 succeeds", false, false, 0, 0, ZOM_SUCCESS},
      {"null destination before size", true, false, 1, 5, 0xC00F000F},
      {"null source", false, true, 4, 0, 0xC00F000F},
  };
  const BoundedFn functions[] = {ZOMMemory_Copy, ZOMMemory_Move};
  for (BoundedFn function : functions) {
    for (const BoundedCase& c : cases) {
      // A fresh context for each call keeps the recorded errors of one row out of the next.
      zomtest::RecordingContext context;
      // Seven dashes and a terminator make a stray write visible in the comparison after a
      // failure.
      char destination[8] = "-------";
      const char source[8] = "abcdefg";
      const ZOMStatus status =
          function(c.nullDestination ? nullptr : destination, c.destinationSize,
                   c.nullSource ? nullptr : source, c.length);
      EXPECT_EQ(status, c.expected) << c.name;
      if (status == ZOM_SUCCESS) {
        EXPECT_EQ(std::memcmp(destination, source, c.length), 0) << c.name;
        EXPECT_EQ(context.errors().entries().size(), 0u) << c.name;
      } else {
        EXPECT_STREQ(destination, "-------") << c.name << ": written on failure";
        ASSERT_EQ(context.errors().onlyCode(), c.expected) << c.name;
        EXPECT_EQ(context.errors().entries()[0].sourceFile, kMemoryFile);
      }
    }
  }
}

TEST(ZOMMemory, OverlappingRegionsKeepTheirBytes) {
  char buffer[] = "abcdef";
  // Source and destination overlap by four bytes. Copying forward byte by byte would spread the
  // first letter and give "aaaaaa".
  ASSERT_EQ(ZOMMemory_Move(buffer + 1, 5, buffer, 5), ZOM_SUCCESS);
  EXPECT_STREQ(buffer, "aabcde");
  char second[] = "abcdef";
  // Copy has to cope with overlap as well. Shifting left by one leaves the last byte as it was,
  // hence the doubled f.
  ASSERT_EQ(ZOMMemory_Copy(second, 6, second + 1, 5), ZOM_SUCCESS);
  EXPECT_STREQ(second, "bcdeff");
}

TEST(ZOMMemory, CompareZeroAndSet) {
  int32_t result = 99;
  // The third bytes decide: 0xE9 is 233 and 0x41 is 65. Read as signed, 0xE9 would be -23 and the
  // sign of the result would flip.
  EXPECT_EQ(ZOMMemory_Compare("ab\xE9", "ab\x41", 3, &result), ZOM_SUCCESS);
  EXPECT_GT(result, 0);  // bytes compare unsigned
  // With length 2 the differing third byte is never reached, so the result is 0.
  EXPECT_EQ(ZOMMemory_Compare("abc", "abd", 2, &result), ZOM_SUCCESS);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ZOMMemory_Compare("abc", "abd", 3, &result), ZOM_SUCCESS);
  EXPECT_LT(result, 0);
  EXPECT_EQ(ZOMMemory_Compare("a", nullptr, 0, &result), 0xC00F000Fu);
  EXPECT_EQ(ZOMMemory_Compare("a", "a", 1, nullptr), 0xC00F000Fu);

  unsigned char buffer[4] = {1, 2, 3, 4};
  // Three bytes are set and the fourth must keep its 4; Zero then clears two, so the third must
  // keep 0xAB.
  EXPECT_EQ(ZOMMemory_Set(buffer, 0xAB, 3), ZOM_SUCCESS);
  EXPECT_EQ(buffer[2], 0xAB);
  EXPECT_EQ(buffer[3], 4);
  EXPECT_EQ(ZOMMemory_Zero(buffer, 2), ZOM_SUCCESS);
  EXPECT_EQ(buffer[1], 0);
  EXPECT_EQ(buffer[2], 0xAB);
  // A null pointer is refused even when there is nothing to write, while length 0 on a real buffer
  // succeeds.
  EXPECT_EQ(ZOMMemory_Zero(nullptr, 0), 0xC00F000Fu);
  EXPECT_EQ(ZOMMemory_Set(nullptr, 1, 0), 0xC00F000Fu);
  EXPECT_EQ(ZOMMemory_Zero(buffer, 0), ZOM_SUCCESS);
}

TEST(ZOMMemory, SystemAllocatorHooks) {
  // Without an allocator, size 0 gives null, and so does Calloc when either factor is 0.
  EXPECT_EQ(ZOMMemory_Malloc(nullptr, 0), nullptr);
  EXPECT_EQ(ZOMMemory_Calloc(nullptr, 0, 8), nullptr);
  EXPECT_EQ(ZOMMemory_Calloc(nullptr, 8, 0), nullptr);
  auto* zeroed = static_cast<unsigned char*>(ZOMMemory_Calloc(nullptr, 4, 4));
  ASSERT_NE(zeroed, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(zeroed[i], 0);
  // A successful Realloc takes over the old block, so only the new pointer may be freed.
  void* grown = ZOMMemory_Realloc(nullptr, zeroed, 64);
  ASSERT_NE(grown, nullptr);
  ZOMMemory_Free(nullptr, grown);

  // Length 0 still allocates a block for the terminator, which the caller must free; null is left
  // for null text or a failed request.
  char* empty = ZOMMemory_CopyText(nullptr, "abc", 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  ZOMMemory_Free(nullptr, empty);
  EXPECT_EQ(ZOMMemory_CopyText(nullptr, nullptr, 5), nullptr);
  // The source has no terminator, so the copy must rely on the length alone and add its own.
  const char unterminated[3] = {'x', 'y', 'z'};
  char* copy = ZOMMemory_CopyText(nullptr, unterminated, 2);
  EXPECT_STREQ(copy, "xy");
  ZOMMemory_Free(nullptr, copy);
  EXPECT_EQ(ZOMMemory_CopyText(nullptr, "abc", UINT64_MAX), nullptr);  // no wrapped size

  const uint32_t units[2] = {0x1F600, 0x41};
  uint32_t* copy32 = ZOMMemory_CopyText32(nullptr, units, 2);
  ASSERT_NE(copy32, nullptr);
  EXPECT_EQ(copy32[0], 0x1F600u);
  EXPECT_EQ(copy32[1], 0x41u);
  EXPECT_EQ(copy32[2], 0u);
  ZOMMemory_Free(nullptr, copy32);
  // One more unit for the terminator makes 2^62 units of 4 bytes, which is 2^64 and would wrap to
  // 0. The copy must return null rather than allocate that.
  EXPECT_EQ(ZOMMemory_CopyText32(nullptr, units, UINT64_MAX / 4), nullptr);
  ZOMMemory_ReportHeap(nullptr);  // nothing to report, nothing happens
}

TEST(ZOMMemory, HooksGoThroughTheGivenAllocator) {
  zomtest::CountingAllocator allocator;
  void* block = ZOMMemory_Malloc(allocator.get(), 0);  // the allocator decides about size 0
  void* zeroed = ZOMMemory_Calloc(allocator.get(), 2, 8);
  char* text = ZOMMemory_CopyText(allocator.get(), "name", 4);
  EXPECT_STREQ(text, "name");
  // The two other requests always count, but the one of size 0 only if the allocator gave a block
  // for it.
  EXPECT_EQ(allocator.allocations, block != nullptr ? 3u : 2u);
  ZOMMemory_Free(allocator.get(), block);
  ZOMMemory_Free(allocator.get(), zeroed);
  ZOMMemory_Free(allocator.get(), text);
  EXPECT_EQ(allocator.live(), 0u);
  ZOMMemory_ReportHeap(allocator.get());
  EXPECT_EQ(allocator.reports, 1u);
}

TEST(ZOMMemory, HeapSelection) {
  ZOMHeapOptions options{};
  ZOMAllocator* heap = reinterpret_cast<ZOMAllocator*>(0x1);
  EXPECT_EQ(ZOMMemory_CreateHeap(nullptr, &options), 0xC0010005u);
  EXPECT_EQ(ZOMMemory_CreateHeap(&heap, nullptr), 0xC0010005u);
  for (uint32_t kind : {0u, 4u, 99u}) {
    // A bogus non-null start value proves that CreateHeap itself writes null when no heap results.
    heap = reinterpret_cast<ZOMAllocator*>(0x1);
    // Kinds that name no heap are not an error: the call succeeds and the result is null.
    options.heapKind = kind;
    EXPECT_EQ(ZOMMemory_CreateHeap(&heap, &options), ZOM_SUCCESS) << kind;
    EXPECT_EQ(heap, nullptr) << kind;
  }
  // Kinds 1 and 2 reach the ordered heap, kind 3 the binned heap: each serves the hooks until
  // heap selection destroys it again.
  options.initialSize = 4096;
  options.growthSize = 4096;
  for (uint32_t kind : {1u, 2u, 3u}) {
    heap = reinterpret_cast<ZOMAllocator*>(0x1);
    options.heapKind = kind;
    ASSERT_EQ(ZOMMemory_CreateHeap(&heap, &options), ZOM_SUCCESS) << kind;
    ASSERT_NE(heap, nullptr) << kind;
    char* text = ZOMMemory_CopyText(heap, "heap", 4);
    ASSERT_NE(text, nullptr) << kind;
    EXPECT_STREQ(text, "heap");
    ZOMMemory_Free(heap, text);
    EXPECT_EQ(ZOMMemory_DestroyHeap(&heap), ZOM_SUCCESS) << kind;
    EXPECT_EQ(heap, nullptr) << kind;
  }
  options.initialSize = 0;  // a heap creator's refusal comes back unchanged
  for (uint32_t kind : {1u, 2u, 3u}) {
    heap = reinterpret_cast<ZOMAllocator*>(0x1);
    options.heapKind = kind;
    EXPECT_EQ(ZOMMemory_CreateHeap(&heap, &options), 0xC0010004u) << kind;
    EXPECT_EQ(heap, nullptr) << kind;
  }
  // The pointer is null after the loop, and destroying a null heap succeeds. Only a missing
  // address of the pointer is refused.
  EXPECT_EQ(ZOMMemory_DestroyHeap(&heap), ZOM_SUCCESS);
  EXPECT_EQ(ZOMMemory_DestroyHeap(nullptr), 0xC0010005u);
}

TEST(ZOMMemory, HeapOperationsDispatchToTheAllocator) {
  zomtest::CountingAllocator counting;
  uint64_t bytes = 0;
  EXPECT_EQ(ZOMMemory_GetHeapFootprint(counting.get(), &bytes), ZOM_SUCCESS);
  EXPECT_EQ(ZOMMemory_GetHeapFootprint(counting.get(), nullptr), 0xC0010005u);
  EXPECT_EQ(ZOMMemory_GetHeapFootprint(nullptr, &bytes), 0xC0010005u);
  EXPECT_EQ(ZOMMemory_SetHeapFailureMode(counting.get(), 2, 7), ZOM_SUCCESS);
  // The hook received both values unchanged and in order.
  EXPECT_EQ(counting.failureMode, 2u);
  EXPECT_EQ(counting.failureThreshold, 7u);
  EXPECT_EQ(ZOMMemory_SetHeapFailureMode(nullptr, 2, 7), 0xC0010005u);

  // All its operations are null, so each call must notice the missing one and answer as it does
  // for a null allocator.
  ZOMAllocator noOperations{};
  ZOMAllocator* bare = &noOperations;
  EXPECT_EQ(ZOMMemory_DestroyHeap(&bare), 0xC0010005u);
  EXPECT_EQ(ZOMMemory_GetHeapFootprint(bare, &bytes), 0xC0010005u);
  EXPECT_EQ(ZOMMemory_SetHeapFailureMode(bare, 1, 1), 0xC0010005u);
  ZOMAllocator* heap = counting.get();
  // An allocator that does supply the operation is destroyed through it, and the caller's pointer
  // is cleared.
  EXPECT_EQ(ZOMMemory_DestroyHeap(&heap), ZOM_SUCCESS);
  EXPECT_EQ(heap, nullptr);
}

TEST(ZOMMemoryShare, NeverOpensOnThisPlatform) {
  zomtest::RecordingContext context;
  ZOMMemoryShare* handle = nullptr;
  uint64_t capacity = 4096;
  // Valid arguments end in reason 0x06, while a missing handle address below gives 0x0F.
  EXPECT_EQ(ZOMMemoryShare_Open(&handle, nullptr, "shm", &capacity, 1, 1), 0xC01D0006u);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(ZOMMemoryShare_Open(nullptr, nullptr, "shm", &capacity, 1, 1), 0xC01D000Fu);
  EXPECT_EQ(ZOMMemoryShare_GetAddress(handle), nullptr);
  EXPECT_EQ(ZOMMemoryShare_Close(nullptr, nullptr), 0xC01D000Fu);
  // The address is arbitrary, so Close has to answer without reading through the handle.
  EXPECT_EQ(ZOMMemoryShare_Close(reinterpret_cast<ZOMMemoryShare*>(0x10), nullptr), 0xC01D0006u);
  // Two Open and two Close calls each record an error; GetAddress on a null handle returns null
  // and records nothing.
  ASSERT_EQ(context.errors().entries().size(), 4u);
  EXPECT_EQ(context.errors().entries()[0].sourceFile,
            "../../../source/zomsysmem/android/zommemoryshare.c");
}

}  // namespace
