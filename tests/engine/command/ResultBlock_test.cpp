/*
 * Checks the memory blocks that carry command results: a header, a payload behind it, and a
 * caller's handle that points at the payload. Allocating through a handle reuses or replaces the
 * block it already has, and freeing releases what the payload owns according to the kind in the
 * header. A command therefore sets kind, count and handle size after allocating, as the helpers
 * here do. Calls to free are intercepted, so one test can compare the blocks released with those
 * it allocated.
 */
#include "engine/command/ResultBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// This binary links with -Wl,--wrap=free: every call to free from its own objects and the
// engine's static libraries passes through here, so a test can see which blocks were freed.
extern "C" void __real_free(void* pointer);

namespace {

// The blocks freed while watching, in order; bounded, because recording must not allocate.
struct FreedBlocks {
  bool watching = false;
  size_t count = 0;
  void* blocks[32] = {};
};
FreedBlocks gFreed;

}  // namespace

extern "C" void __wrap_free(void* pointer) {
  // Null pointers and anything past the 32nd block are left out of the record, but the real free
  // below still runs for them.
  if (gFreed.watching && pointer != nullptr && gFreed.count < std::size(gFreed.blocks)) {
    gFreed.blocks[gFreed.count++] = pointer;
  }
  __real_free(pointer);
}

namespace {

// A caller's result handle: the payload pointer first, then fields of the command's own.
struct Handle {
  void* data;
  uint64_t count;
  uint64_t extra;
};

// The release code gives these texts to free, so they must come from the C heap, as strdup's do; a
// literal would not do.
char* heapText(const char* text) { return strdup(text); }

// Fills the handle's block with count data pairs, each owning a heap text.
ResultBlock* allocPairs(Handle* handle, uint64_t count, uint64_t payloadBytes) {
  ResultBlock* block = ZOMEngine_AllocResult(handle, payloadBytes);
  EXPECT_NE(block, nullptr);
  // Allocation clears the header, so these fields are set afterwards. The kind is what makes a
  // later release free the texts; payloadBytes must have room for count pairs.
  block->kind = kResultKindDataPairs;
  block->count = count;
  block->handleSize = sizeof(Handle);
  auto* pairs = reinterpret_cast<ResultDataPair*>(block->payload());
  // The length of 5 is the four letters of "pair" and the terminator.
  for (uint64_t i = 0; i < count; ++i) pairs[i] = {heapText("pair"), 5};
  handle->count = count;
  return block;
}

// A null handle is an error, while a handle without a block is a success and keeps its other
// fields.
TEST(ResultBlockTest, FreeingNullOrEmptyHandles) {
  EXPECT_EQ(ZOMEngine_FreeResult(nullptr), 0xC1010005u);
  Handle empty{nullptr, 7, 9};
  EXPECT_EQ(ZOMEngine_FreeResult(&empty), 0u);
  EXPECT_EQ(empty.count, 7u) << "a handle without a block is left as it is";
  EXPECT_EQ(ZOMEngine_AllocResult(nullptr, 16), nullptr);
}

TEST(ResultBlockTest, AllocationGivesAZeroedPayloadBehindTheHeader) {
  Handle handle{};
  ResultBlock* block = ZOMEngine_AllocResult(&handle, 64);
  ASSERT_NE(block, nullptr);
  // The capacity includes the 40-byte header: 64 + 40 = 104.
  EXPECT_EQ(block->capacity, 104u);
  EXPECT_EQ(handle.data, reinterpret_cast<uint8_t*>(block) + 40);
  EXPECT_EQ(block->kind, 0u);
  EXPECT_EQ(block->owned, nullptr);
  const std::vector<uint8_t> zeros(64, 0);
  EXPECT_EQ(std::memcmp(block->payload(), zeros.data(), zeros.size()), 0);
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
}

// The first block has a capacity of 100 + 40 = 140, so a request for 16 bytes keeps it, with that
// capacity unchanged. 500 bytes do not fit, and the new block has 540.
TEST(ResultBlockTest, ReuseReleasesTheOldPayloadAndNeverShrinks) {
  Handle handle{};
  ResultBlock* first = allocPairs(&handle, 2, 100);
  first->owned = &handle;  // any header value must be cleared on reuse

  ResultBlock* second = ZOMEngine_AllocResult(&handle, 16);
  ASSERT_EQ(second, first) << "a large enough block is reused";
  EXPECT_EQ(second->capacity, 140u);
  EXPECT_EQ(second->kind, 0u);
  EXPECT_EQ(second->count, 0u);
  EXPECT_EQ(second->handleSize, 0u);
  EXPECT_EQ(second->owned, nullptr);
  // The whole old payload of 100 bytes is cleared, not just the 16 asked for, so no stale pair can
  // be found in it later.
  const std::vector<uint8_t> zeros(100, 0);
  EXPECT_EQ(std::memcmp(second->payload(), zeros.data(), zeros.size()), 0);

  ResultBlock* grown = ZOMEngine_AllocResult(&handle, 500);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->capacity, 540u);
  EXPECT_EQ(handle.data, grown->payload());
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
}

TEST(ResultBlockTest, FailedGrowthFreesTheOldBlockAndClearsTheHandle) {
  Handle handle{};
  allocPairs(&handle, 1, 32);
  // Adding the 40-byte header to this size would wrap round to 39, so the allocation has to fail
  // instead of returning a tiny block. The old block is gone even so, and the handle no longer
  // refers to it.
  EXPECT_EQ(ZOMEngine_AllocResult(&handle, UINT64_MAX), nullptr);
  EXPECT_EQ(handle.data, nullptr);
  EXPECT_EQ(handle.count, 0u);
}

// Freeing zeroes as many bytes of the handle as the header states. Sixteen cover data and count,
// so extra keeps its 9; with 0 the count of 7 survives too, yet data still becomes null.
TEST(ResultBlockTest, FreeingClearsTheHandleSizeBytesAndAlwaysThePayloadPointer) {
  struct Case {
    const char* name;
    uint64_t handleSize;
    uint64_t countAfter;
    uint64_t extraAfter;
  };
  for (const Case& c : {Case{"whole handle", sizeof(Handle), 0, 0},
                        Case{"first two fields", 16, 0, 9}, Case{"size left at 0", 0, 7, 9}}) {
    SCOPED_TRACE(c.name);
    Handle handle{};
    ResultBlock* block = ZOMEngine_AllocResult(&handle, 8);
    ASSERT_NE(block, nullptr);
    block->kind = kResultKindPlain;
    block->handleSize = c.handleSize;
    handle.count = 7;
    handle.extra = 9;
    EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
    EXPECT_EQ(handle.data, nullptr);
    EXPECT_EQ(handle.count, c.countAfter);
    EXPECT_EQ(handle.extra, c.extraAfter);
  }
}

TEST(ResultBlockTest, DataPairsAreFreedAndClearedOnlyWithinThePayload) {
  Handle handle{};
  ResultBlock* block = allocPairs(&handle, 2, 2 * sizeof(ResultDataPair));
  block->count = 1000;  // more than the payload holds: only the two that fit are touched
  // Releasing the payload keeps the block, which is why the pairs can be inspected afterwards.
  ZOMEngine_ReleaseResultPayload(block);
  auto* pairs = reinterpret_cast<ResultDataPair*>(block->payload());
  EXPECT_EQ(pairs[0].data, nullptr);
  EXPECT_EQ(pairs[1].length, 0u);
  ZOMEngine_ReleaseResultPayload(block);  // a second release finds nothing left to free
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
}

// This kind keeps its pairs outside the payload, in an array that is freed along with its texts.
// Count and owned are reset, so the FreeResult that follows does not release them again.
TEST(ResultBlockTest, StringPairKindFreesItsOwnedArray) {
  Handle handle{};
  ResultBlock* block = ZOMEngine_AllocResult(&handle, 8);
  ASSERT_NE(block, nullptr);
  auto* pairs = static_cast<StringPair*>(std::malloc(2 * sizeof(StringPair)));
  pairs[0] = {heapText("a"), heapText("b")};
  // A pair may lack its second text.
  pairs[1] = {heapText("c"), nullptr};
  block->kind = kResultKindStringPairs;
  block->count = 2;
  block->owned = pairs;
  ZOMEngine_ReleaseResultPayload(block);
  EXPECT_EQ(block->owned, nullptr);
  EXPECT_EQ(block->count, 0u);
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
}

TEST(ResultBlockTest, StringPairRecordsMayBeLongerThanAPair) {
  struct Record {
    char* name;
    char* displayName;
    uint64_t more[2];
  };
  auto* records = static_cast<Record*>(std::calloc(3, sizeof(Record)));
  ASSERT_NE(records, nullptr);
  // The addresses are collected beforehand, since the records cannot be read once the array is
  // freed. Three records give six texts, and the array makes seven blocks.
  std::vector<void*> owned;
  for (int i = 0; i < 3; ++i) {
    records[i] = {heapText("name"), heapText("shown"), {1, 2}};
    owned.insert(owned.end(), {records[i].name, records[i].displayName});
  }
  owned.push_back(records);

  gFreed = FreedBlocks{};
  // Watching covers just the two calls below, so the vectors' own memory does not enter the
  // record.
  gFreed.watching = true;
  // The record size is the step from one pair to the next; with the size of a plain pair the
  // numbers in more would be taken for texts.
  freeStringPairArray(records, 3, sizeof(Record));
  freeStringPairArray(nullptr, 3);
  gFreed.watching = false;
  std::vector<void*> freed(gFreed.blocks, gFreed.blocks + gFreed.count);
  ASSERT_EQ(freed.size(), owned.size());
  EXPECT_EQ(freed.back(), owned.back()) << "the array goes last, after the texts it holds";
  // The order among the texts is left open, so both lists are sorted before they are compared.
  std::sort(owned.begin(), owned.end());
  std::sort(freed.begin(), freed.end());
  EXPECT_EQ(freed, owned) << "both texts of every record and the array, each once";
}

ResultBlock* gReleased = nullptr;
// Stands in for an owner's release function: it notes the block it was given and clears owned, as
// there is nothing real to free.
void recordRelease(ResultBlock* block) {
  gReleased = block;
  block->owned = nullptr;
}

TEST(ResultBlockTest, OwnerKindsAreReleasedByTheInstalledFunction) {
  for (uint32_t kind :
       {kResultKindDictionaryList, kResultKindRecordSnapshot, kResultKindPackageList}) {
    SCOPED_TRACE(kind);
    // Setting a function returns the previous one, which is put back at the end of the loop so
    // that other tests find the table as it was.
    ResultPayloadRelease before = setResultPayloadRelease(kind, recordRelease);
    Handle handle{};
    ResultBlock* block = ZOMEngine_AllocResult(&handle, 8);
    ASSERT_NE(block, nullptr);
    block->kind = kind;
    gReleased = nullptr;
    EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
    EXPECT_EQ(gReleased, block);
    EXPECT_EQ(setResultPayloadRelease(kind, before), recordRelease);
  }
}

// A null return could also mean that no function was installed before, so the test goes on to
// release a plain block and checks that recordRelease is not reached.
TEST(ResultBlockTest, ReleaseFunctionsCannotReplaceTheBuiltInKinds) {
  for (uint32_t kind : {0u, 1u, 3u, 6u, 7u, 1000u}) {
    EXPECT_EQ(setResultPayloadRelease(kind, recordRelease), nullptr);
  }
  Handle handle{};
  ResultBlock* block = ZOMEngine_AllocResult(&handle, 8);
  ASSERT_NE(block, nullptr);
  block->kind = kResultKindPlain;
  gReleased = nullptr;
  ZOMEngine_ReleaseResultPayload(block);
  EXPECT_EQ(gReleased, nullptr);
  // Releasing a null block is allowed and does nothing.
  ZOMEngine_ReleaseResultPayload(nullptr);
  EXPECT_EQ(ZOMEngine_FreeResult(&handle), 0u);
}

}  // namespace
