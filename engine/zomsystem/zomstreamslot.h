// For the stream implementations of the system layer (binary file, memory file): adapts an
// operation that takes its own object type to the slot signature that takes the self pointer, so
// that no function is ever called through a pointer of another type.
//
//   stream->GetSize = ZOMStreamSlot<ZOMBinaryFile_GetSize>::call;
#ifndef ZOMSYSTEM_ZOMSTREAMSLOT_H
#define ZOMSYSTEM_ZOMSTREAMSLOT_H

template <auto Operation>
struct ZOMStreamSlot;

template <typename Object, typename Result, typename... Arguments,
          Result (*Operation)(Object*, Arguments...)>
struct ZOMStreamSlot<Operation> {
  static Result call(void* self, Arguments... arguments) {
    return Operation(static_cast<Object*>(self), arguments...);
  }
};

#endif  // ZOMSYSTEM_ZOMSTREAMSLOT_H
