/*
 * Stamps a block from ZOMEngine_AllocResult as a plain run of elements, with the count kept in
 * both the block header and the caller's handle.
 */
#include "engine/command/ResultElements.h"

#include "engine/command/ResultBlock.h"

uint8_t* allocateElementResult(ElementResultHandle* handle, uint64_t payloadBytes, uint64_t count) {
  if (handle == nullptr) return nullptr;
  ResultBlock* block = ZOMEngine_AllocResult(handle, payloadBytes);
  if (block == nullptr) {
    handle->count = 0;
    return nullptr;
  }
  block->kind = kResultKindPlain;
  block->count = count;
  // Releasing clears this many bytes, so the count goes to zero along with the pointer.
  block->handleSize = sizeof(ElementResultHandle);
  block->owned = nullptr;
  handle->count = count;
  return block->payload();
}
