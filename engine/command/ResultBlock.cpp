/*
 * Manages the memory behind result handles: a block is a header followed by its payload, and the
 * handle's first bytes hold the payload's address. Allocation first releases what an old payload
 * owns, then reuses or grows that block; freeing releases, clears the handle and frees the block.
 * What a payload owns depends on the block's kind: pairs are freed here, some kinds go to a
 * function their module has installed, and others own nothing extra.
 */
#include "engine/command/ResultBlock.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// The table is indexed by kind with no bounds test but isOwnerReleasedKind, so each kind accepted
// there must be below this size.
constexpr uint32_t kKindTableSize = 7;

// Results are released from whatever thread the caller uses, while the owning modules install
// their functions at start-up; atomics keep that free of races without a lock.
std::atomic<ResultPayloadRelease> gReleaseByKind[kKindTableSize];

bool isOwnerReleasedKind(uint64_t kind) {
  return kind == kResultKindDictionaryList || kind == kResultKindRecordSnapshot ||
         kind == kResultKindPackageList;
}

void* handlePayload(const void* handle) {
  void* payload;
  std::memcpy(&payload, handle, sizeof payload);
  return payload;
}

void setHandlePayload(void* handle, void* payload) {
  std::memcpy(handle, &payload, sizeof payload);
}

ResultBlock* blockOfPayload(void* payload) {
  return reinterpret_cast<ResultBlock*>(static_cast<uint8_t*>(payload) - sizeof(ResultBlock));
}

// The payload pointer is cleared even when a command left handleSize at 0, so that a released
// handle never points at freed memory.
void clearHandle(void* handle, uint64_t handleSize) {
  std::memset(handle, 0, std::max<uint64_t>(handleSize, sizeof(void*)));
}

// The count is cut to what the payload can hold before the walk. Freed pairs are reset, so a
// second release frees null pointers, which does nothing.
void releaseDataPairs(ResultBlock* block) {
  const uint64_t fitting = block->payloadCapacity() / sizeof(ResultDataPair);
  const uint64_t count = std::min(block->count, fitting);
  auto* pairs = reinterpret_cast<ResultDataPair*>(block->payload());
  for (uint64_t i = 0; i < count; ++i) {
    std::free(pairs[i].data);
    pairs[i] = ResultDataPair{};
  }
}

}  // namespace

ResultPayloadRelease setResultPayloadRelease(uint32_t kind, ResultPayloadRelease release) {
  if (!isOwnerReleasedKind(kind)) return nullptr;
  return gReleaseByKind[kind].exchange(release);
}

void freeStringPairArray(void* records, uint64_t count, uint64_t recordSize) {
  if (records == nullptr) return;
  recordSize = std::max<uint64_t>(recordSize, sizeof(StringPair));
  auto* bytes = static_cast<uint8_t*>(records);
  for (uint64_t i = 0; i < count; ++i) {
    StringPair pair;
    std::memcpy(&pair, bytes + i * recordSize, sizeof pair);
    std::free(pair.first);
    std::free(pair.second);
  }
  std::free(records);
}

extern "C" void ZOMEngine_ReleaseResultPayload(ResultBlock* block) {
  if (block == nullptr) return;
  switch (block->kind) {
    case kResultKindDataPairs:
      releaseDataPairs(block);
      return;
    case kResultKindStringPairs:
      freeStringPairArray(block->owned, block->count);
      block->owned = nullptr;
      block->count = 0;
      return;
    default:
      if (isOwnerReleasedKind(block->kind)) {
        if (ResultPayloadRelease release = gReleaseByKind[block->kind].load()) release(block);
      }
      return;
  }
}

extern "C" ResultBlock* ZOMEngine_AllocResult(void* handle, uint64_t payloadBytes) {
  if (handle == nullptr) return nullptr;
  ResultBlock* block = nullptr;
  uint64_t capacity = 0;
  uint64_t handleSize = 0;
  if (void* payload = handlePayload(handle)) {
    block = blockOfPayload(payload);
    capacity = block->capacity;
    handleSize = block->handleSize;
    ZOMEngine_ReleaseResultPayload(block);
  }
  const bool fits = payloadBytes <= UINT64_MAX - sizeof(ResultBlock);
  const uint64_t needed = fits ? payloadBytes + sizeof(ResultBlock) : UINT64_MAX;
  // The capacity includes the header. A block that is large enough is kept, so it never shrinks.
  if (block == nullptr || capacity < needed) {
    void* grown = fits ? std::realloc(block, needed) : nullptr;
    // A failed realloc leaves the old block allocated, and a size that overflows never reaches
    // realloc. The block is freed here in both cases, after the handle is cleared.
    if (grown == nullptr) {
      clearHandle(handle, handleSize);
      std::free(block);
      return nullptr;
    }
    block = static_cast<ResultBlock*>(grown);
    capacity = needed;
  }
  // Also wipes kind, count and handleSize, so each command must set them again after allocating.
  std::memset(block, 0, capacity);
  block->capacity = capacity;
  setHandlePayload(handle, block->payload());
  return block;
}

extern "C" ZOMCommandStatus ZOMEngine_FreeResult(void* handle) {
  if (handle == nullptr) return kStatusNullArgument;
  void* payload = handlePayload(handle);
  if (payload == nullptr) return kCommandSuccess;
  ResultBlock* block = blockOfPayload(payload);
  ZOMEngine_ReleaseResultPayload(block);
  // Needs handleSize from the block, so it has to come before the free.
  clearHandle(handle, block->handleSize);
  std::free(block);
  return kCommandSuccess;
}
