// The adapter's strict UTF-8/UTF-16 conversions for callers that hold whole texts with their
// lengths (the service's engine adapter among them).
#include <cstdlib>

#include "ZOMPal.h"
#include "zomsystem/zomutf.h"

namespace {

// Converts the whole source into [dst, dst + capacity), or into a scratch buffer of
// scratchUnits when there is no capacity, only to count. Each unit type brings its converter.
template <typename In, typename Out, typename Convert>
EngineResult convertCounted(const In* src, uint32_t srcLength, Out* dst, uint32_t capacity,
                            uint32_t* written, uint64_t scratchUnits, Convert convert) {
  if (written == nullptr || (dst == nullptr && capacity != 0)) return kResultBadArgument;
  *written = 0;
  if (srcLength == 0) return kResultSuccess;
  if (src == nullptr) return kResultBadArgument;
  Out* scratch = nullptr;
  if (capacity == 0) {
    scratch = static_cast<Out*>(std::malloc(scratchUnits * sizeof(Out)));
    if (scratch == nullptr) return kResultOutOfMemory;
    dst = scratch;
  }
  const In* source = src;
  Out* target = dst;
  const uint64_t room = capacity == 0 ? scratchUnits : capacity;
  const ZOMStatus status = convert(&source, src + srcLength, &target, dst + room, 1);
  const auto produced = static_cast<uint32_t>(target - dst);
  std::free(scratch);
  if (status != ZOM_SUCCESS) return kResultFalse;
  *written = produced;
  return kResultSuccess;
}

}  // namespace

EngineResult ZOMPal_Utf8ToUtf16(const char* src, uint32_t srcBytes, char16_t* dst,
                                uint32_t dstCapacity, uint32_t* writtenUnits) {
  // Never more units than bytes: the scratch of 2 x srcBytes bytes.
  return convertCounted(reinterpret_cast<const uint8_t*>(src), srcBytes, dst, dstCapacity,
                        writtenUnits, srcBytes, ZOMUtf_Utf8ToUtf16);
}

EngineResult ZOMPal_Utf16ToUtf8(const char16_t* src, uint32_t srcUnits, char* dst,
                                uint32_t dstCapacity, uint32_t* writtenBytes) {
  return convertCounted(src, srcUnits, reinterpret_cast<uint8_t*>(dst), dstCapacity, writtenBytes,
                        uint64_t{4} * srcUnits, ZOMUtf_Utf16ToUtf8);
}
