// For the stream implementations of the system layer (binary file, memory file); not part of the
// public interface.
//
// ZOMStreamSlot adapts an operation that takes its own object type to the slot signature that
// takes the self pointer, so that no function is ever called through a pointer of another type:
//
//   stream->GetSize = ZOMStreamSlot<ZOMBinaryFile_GetSize>::call;
//
// ZOM_STREAM_INIT_SLOTS fills a whole header that way from the operations of one module.
#ifndef ZOMSYSTEM_ZOMSTREAMSLOT_H
#define ZOMSYSTEM_ZOMSTREAMSLOT_H

#include "zomsystem/zombinarystream.h"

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

#endif  // ZOMSYSTEM_ZOMSTREAMSLOT_H
