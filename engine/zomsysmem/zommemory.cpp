/*
 * Checks and forwards the basic memory work of the system layer. The bounded operations test their
 * pointers, copy and move also test the length, and a failure goes through fail, which records it
 * with the line of the failing call and returns the status. The allocation hooks call the
 * operation in the allocator's own table or, with a null allocator, the C library, so a block has
 * to be freed with the same allocator argument it was obtained with. Heap creation picks a creator
 * by heapKind, and later heap calls go through the table of the resulting allocator.
 */
#include "zomsysmem/zommemory.h"

#include <stdlib.h>
#include <string.h>

#include "zomsysmem/zombinheap.h"
#include "zomsysmem/zomerror.h"
#include "zomsysmem/zomorderedheap.h"

namespace {

const char* const kSourceFile = ZOM_SOURCE_FILE("zomsysmem/zommemory");
constexpr ZOMStatus kNullPointer = ZOM_STATUS_ERROR(kZOMModuleMemory, kZOMReasonNullArgument);
constexpr ZOMStatus kTooLong = ZOM_STATUS_ERROR(kZOMModuleMemory, kZOMReasonBufferTooSmall);
constexpr ZOMStatus kHeapArgument = ZOM_STATUS_ERROR(kZOMModuleHeap, kZOMReasonInvalidArgument);

ZOMStatus fail(ZOMStatus code, int line) { return ZOMError_SetAt(code, line, kSourceFile); }

// The caller passes its own __LINE__, so the recorded error points at the public function instead
// of this shared helper. Null pointers fail even when length is 0, because they are tested first.
ZOMStatus boundedMove(void* destination, uint64_t destinationSize, const void* source,
                      uint64_t length, int line) {
  if (destination == nullptr || source == nullptr) return fail(kNullPointer, line);
  if (length > destinationSize) return fail(kTooLong, line);
  memmove(destination, source, length);
  return ZOM_SUCCESS;
}

// Bytes for count units of unitSize plus one terminating unit, or 0 when that overflows.
uint64_t terminatedSize(uint64_t count, uint64_t unitSize) {
  // The bound leaves room for the extra unit: with 4-byte units, a count of 5 needs (5 + 1) * 4 =
  // 24 bytes, while a count of UINT64_MAX / 4 would wrap and gives 0. The callers treat 0 as a
  // failed allocation.
  if (count >= UINT64_MAX / unitSize) return 0;
  return (count + 1) * unitSize;
}

}  // namespace

extern "C" {

ZOMStatus ZOMMemory_Copy(void* destination, uint64_t destinationSize, const void* source,
                         uint64_t length) {
  // Overlapping regions are a caller's mistake that memcpy would turn into corrupted data.
  return boundedMove(destination, destinationSize, source, length, __LINE__);
}

ZOMStatus ZOMMemory_Move(void* destination, uint64_t destinationSize, const void* source,
                         uint64_t length) {
  return boundedMove(destination, destinationSize, source, length, __LINE__);
}

ZOMStatus ZOMMemory_Compare(const void* a, const void* b, uint64_t length, int32_t* result) {
  if (a == nullptr || b == nullptr || result == nullptr) return fail(kNullPointer, __LINE__);
  // memcmp promises just the sign of its result, so the value is reduced to -1, 0 or 1. A length
  // of 0 compares equal.
  const int difference = memcmp(a, b, length);
  *result = difference < 0 ? -1 : (difference > 0 ? 1 : 0);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemory_Zero(void* buffer, uint64_t length) {
  if (buffer == nullptr) return fail(kNullPointer, __LINE__);
  memset(buffer, 0, length);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemory_Set(void* buffer, uint8_t value, uint64_t length) {
  if (buffer == nullptr) return fail(kNullPointer, __LINE__);
  memset(buffer, value, length);
  return ZOM_SUCCESS;
}

void* ZOMMemory_Calloc(ZOMAllocator* allocator, uint64_t count, uint64_t size) {
  // A missing operation gives null and does not fall back to calloc: ZOMMemory_Free with this
  // allocator would later hand that block to the allocator, which did not allocate it.
  if (allocator != nullptr)
    return allocator->Calloc ? allocator->Calloc(allocator, count, size) : nullptr;
  if (count == 0 || size == 0) return nullptr;
  return calloc(count, size);
}

void ZOMMemory_Free(ZOMAllocator* allocator, void* pointer) {
  if (allocator != nullptr) {
    // An allocator without Free leaves the block as it is, since free must not receive memory the
    // C library did not hand out.
    if (allocator->Free != nullptr) allocator->Free(allocator, pointer);
    return;
  }
  free(pointer);
}

void* ZOMMemory_Malloc(ZOMAllocator* allocator, uint64_t size) {
  if (allocator != nullptr) return allocator->Malloc ? allocator->Malloc(allocator, size) : nullptr;
  if (size == 0) return nullptr;
  return malloc(size);
}

void* ZOMMemory_Realloc(ZOMAllocator* allocator, void* pointer, uint64_t size) {
  if (allocator != nullptr) {
    return allocator->Realloc ? allocator->Realloc(allocator, pointer, size) : nullptr;
  }
  // A null result for a nonzero size leaves the old block allocated, so the caller must keep the
  // old pointer until it has checked the result.
  return realloc(pointer, size);
}

char* ZOMMemory_CopyText(ZOMAllocator* allocator, const char* text, uint64_t length) {
  if (allocator != nullptr) {
    return allocator->CopyText ? allocator->CopyText(allocator, text, length) : nullptr;
  }
  if (text == nullptr) return nullptr;
  const uint64_t bytes = terminatedSize(length, 1);
  char* copy = bytes != 0 ? static_cast<char*>(malloc(bytes)) : nullptr;
  if (copy == nullptr) return nullptr;
  // The length decides, not a terminator, so zero bytes inside the text are copied too. A length
  // of 0 gives a 1-byte block with just the terminator.
  memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

uint32_t* ZOMMemory_CopyText32(ZOMAllocator* allocator, const uint32_t* text, uint64_t count) {
  if (allocator != nullptr) {
    return allocator->CopyText32 ? allocator->CopyText32(allocator, text, count) : nullptr;
  }
  if (text == nullptr) return nullptr;
  const uint64_t bytes = terminatedSize(count, sizeof(uint32_t));
  uint32_t* copy = bytes != 0 ? static_cast<uint32_t*>(malloc(bytes)) : nullptr;
  if (copy == nullptr) return nullptr;
  // terminatedSize has already shown that (count + 1) * 4 fits, so this smaller product cannot
  // overflow.
  memcpy(copy, text, count * sizeof(uint32_t));
  copy[count] = 0;
  return copy;
}

void ZOMMemory_ReportHeap(ZOMAllocator* allocator) {
  if (allocator != nullptr && allocator->Report != nullptr) allocator->Report(allocator);
}

void ZOMMemory_ReservedA(ZOMAllocator* allocator) {
  if (allocator != nullptr && allocator->ReservedA != nullptr) allocator->ReservedA(allocator);
}

void ZOMMemory_ReservedB(ZOMAllocator* allocator) {
  if (allocator != nullptr && allocator->ReservedB != nullptr) allocator->ReservedB(allocator);
}

ZOMStatus ZOMMemory_CreateHeap(ZOMAllocator** allocator, ZOMHeapOptions* options) {
  if (allocator == nullptr || options == nullptr) return kHeapArgument;
  *allocator = nullptr;
  switch (options->heapKind) {
    case kZOMHeapOrderedBySize:
    case kZOMHeapOrderedByAddress:
      return ZOMOrderedHeap_Create(allocator, options);
    case kZOMHeapBinned:
      return ZOMBinHeap_Create(allocator, options);
    default:
      return ZOM_SUCCESS;
  }
}

ZOMStatus ZOMMemory_DestroyHeap(ZOMAllocator** allocator) {
  if (allocator == nullptr) return kHeapArgument;
  // ZOMMemory_CreateHeap stores null for a kind without a heap, so destroying that result has to
  // succeed.
  if (*allocator == nullptr) return ZOM_SUCCESS;
  if ((*allocator)->Destroy == nullptr) return kHeapArgument;
  return (*allocator)->Destroy(allocator);
}

ZOMStatus ZOMMemory_GetHeapFootprint(ZOMAllocator* allocator, uint64_t* bytes) {
  if (allocator == nullptr || bytes == nullptr || allocator->GetFootprint == nullptr) {
    return kHeapArgument;
  }
  *bytes = allocator->GetFootprint(allocator);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMMemory_SetHeapFailureMode(ZOMAllocator* allocator, uint32_t mode, uint64_t threshold) {
  if (allocator == nullptr || allocator->SetFailureMode == nullptr) return kHeapArgument;
  allocator->SetFailureMode(allocator, mode, threshold);
  return ZOM_SUCCESS;
}

}  // extern "C"
