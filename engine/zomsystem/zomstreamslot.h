// What the stream implementations of the system layer (binary file, memory file) share; not part
// of the public interface.
//
// ZOMStreamSlot adapts an operation that takes its own object type to the slot signature that
// takes the self pointer, so that no function is ever called through a pointer of another type:
//
//   stream->GetSize = ZOMStreamSlot<ZOMBinaryFile_GetSize>::call;
//
// ZOM_STREAM_INIT_SLOTS fills a whole header that way from the operations of one module. Beside
// them, the rules both implementations follow for byte orders and seek targets.
#ifndef ZOMSYSTEM_ZOMSTREAMSLOT_H
#define ZOMSYSTEM_ZOMSTREAMSLOT_H

#include <cstdint>

#include "zomsystem/zombinarystream.h"
#include "zomsystem/zombyteorder.h"

template <auto Operation>
struct ZOMStreamSlot;

template <typename Object, typename Result, typename... Arguments,
          Result (*Operation)(Object*, Arguments...)>
struct ZOMStreamSlot<Operation> {
  static Result call(void* self, Arguments... arguments) {
    return Operation(static_cast<Object*>(self), arguments...);
  }
};

// Points object->stream at object and each of its slots at the operation of the same name of
// Module: ZOM_STREAM_INIT_SLOTS(file, ZOMBinaryFile) puts ZOMBinaryFile_Seek in the Seek slot.
#define ZOM_STREAM_INIT_SLOTS(object, Module)                          \
  do {                                                                 \
    ZOMBinaryStream& slots = (object)->stream;                         \
    slots.self = (object);                                             \
    slots.GetSize = ZOMStreamSlot<Module##_GetSize>::call;             \
    slots.GetPosition = ZOMStreamSlot<Module##_GetPosition>::call;     \
    slots.Seek = ZOMStreamSlot<Module##_Seek>::call;                   \
    slots.Flush = ZOMStreamSlot<Module##_Flush>::call;                 \
    slots.Read = ZOMStreamSlot<Module##_Read>::call;                   \
    slots.ReadBytes = ZOMStreamSlot<Module##_ReadBytes>::call;         \
    slots.ReadU16Array = ZOMStreamSlot<Module##_ReadU16Array>::call;   \
    slots.ReadU32Array = ZOMStreamSlot<Module##_ReadU32Array>::call;   \
    slots.Write = ZOMStreamSlot<Module##_Write>::call;                 \
    slots.WriteBytes = ZOMStreamSlot<Module##_WriteBytes>::call;       \
    slots.WriteU16Array = ZOMStreamSlot<Module##_WriteU16Array>::call; \
    slots.WriteU32Array = ZOMStreamSlot<Module##_WriteU32Array>::call; \
    slots.GetSwap = ZOMStreamSlot<Module##_GetSwap>::call;             \
    slots.SetSwap = ZOMStreamSlot<Module##_SetSwap>::call;             \
    slots.SetByteOrder = ZOMStreamSlot<Module##_SetByteOrder>::call;   \
    slots.GetState = ZOMStreamSlot<Module##_GetState>::call;           \
    slots.ReadBlock = ZOMStreamSlot<Module##_ReadBlock>::call;         \
    slots.WriteBlock = ZOMStreamSlot<Module##_WriteBlock>::call;       \
    slots.CopyTo = ZOMStreamSlot<Module##_CopyTo>::call;               \
    slots.ProcessRange = ZOMStreamSlot<Module##_ProcessRange>::call;   \
  } while (0)

namespace zomstream {

// The swap flag for data stored in byteOrder on this host; false for an order it does not know.
inline bool swapFor(uint32_t byteOrder, uint32_t* swap) {
  const uint32_t hostIsBig = ZOMByteOrder_HostIsBigEndian() != 0 ? 1 : 0;
  switch (byteOrder) {
    case kZOMByteOrderLittleEndian:
      *swap = hostIsBig;
      return true;
    case kZOMByteOrderBigEndian:
    case kZOMByteOrderBigEndianAlt:
      *swap = 1 - hostIsBig;
      return true;
    case kZOMByteOrderHost:
      *swap = 0;
      return true;
    default:
      return false;
  }
}

enum class SeekCheck { kInRange, kBadOrigin, kOutOfRange };

// Where a seek by offset from origin lands in a stream of size bytes now at position. A target
// before the start or past the end is out of range and leaves *target alone.
inline SeekCheck seekTarget(uint32_t origin, int64_t offset, uint64_t position, uint64_t size,
                            uint64_t* target) {
  uint64_t base = 0;
  switch (origin) {
    case kZOMSeekBegin:
      base = 0;
      break;
    case kZOMSeekCurrent:
      base = position;
      break;
    case kZOMSeekEnd:
      base = size;
      break;
    default:
      return SeekCheck::kBadOrigin;
  }
  if (offset >= 0) {
    const uint64_t forward = static_cast<uint64_t>(offset);
    if (base > size || forward > size - base) return SeekCheck::kOutOfRange;
    *target = base + forward;
  } else {
    const uint64_t backward = 0 - static_cast<uint64_t>(offset);
    if (backward > base) return SeekCheck::kOutOfRange;
    *target = base - backward;
  }
  return SeekCheck::kInRange;
}

}  // namespace zomstream

#endif  // ZOMSYSTEM_ZOMSTREAMSLOT_H
