/*
 * Gives C callers one plain function per stream operation and forwards each call to the function
 * pointer in the stream's header. Apart from GetState, they all go through the dispatch template,
 * which is told at compile time which slot to use, rejects a null stream and puts the self pointer
 * in front of the caller's arguments. No state is kept here; results, out values and the checking
 * of the other arguments are up to the implementation behind the header.
 */
#include "zomsystem/zombinarystream.h"

#include "zomsystem/zomreport.h"

namespace {

constexpr ZOMReporter kReport{kZOMModuleBinaryStream, ZOM_SOURCE_FILE("zomsystem/zombinarystream")};
// Module 0x1B and reason 0x1F together give 0xC01B001F.
constexpr ZOMStatus kNullStream = kReport.error(kZOMReasonNullHandle);

// Calls the slot with the header's self pointer; a null stream is recorded with the line of the
// dispatcher that met it.
template <auto Slot, typename... Arguments>
ZOMStatus dispatch(int line, ZOMBinaryStream* stream, Arguments... arguments) {
  if (stream == nullptr) return kReport.fail(kNullStream, line);
  // Slot is a pointer to a member of the header, so stream->*Slot loads the function pointer
  // stored there and the call goes through it. The slot is not tested for null: an implementation
  // has to fill every slot its callers may use.
  return (stream->*Slot)(stream->self, arguments...);
}

}  // namespace

extern "C" {

ZOMStatus ZOMBinaryStream_GetSize(ZOMBinaryStream* stream, uint64_t* size) {
  // __LINE__ is written out in each dispatcher because inside the template it would be the same
  // number for all of them.
  return dispatch<&ZOMBinaryStream::GetSize>(__LINE__, stream, size);
}

ZOMStatus ZOMBinaryStream_GetPosition(ZOMBinaryStream* stream, uint64_t* position,
                                      uint64_t* remaining) {
  return dispatch<&ZOMBinaryStream::GetPosition>(__LINE__, stream, position, remaining);
}

// The offset is signed so that a seek can go backwards: origin kZOMSeekEnd with offset -4 reaches
// the object as Seek(self, 2, -4).
ZOMStatus ZOMBinaryStream_Seek(ZOMBinaryStream* stream, uint32_t origin, int64_t offset) {
  return dispatch<&ZOMBinaryStream::Seek>(__LINE__, stream, origin, offset);
}

ZOMStatus ZOMBinaryStream_Flush(ZOMBinaryStream* stream) {
  return dispatch<&ZOMBinaryStream::Flush>(__LINE__, stream);
}

ZOMStatus ZOMBinaryStream_Read(ZOMBinaryStream* stream, void* buffer, uint64_t length,
                               uint64_t* countRead) {
  return dispatch<&ZOMBinaryStream::Read>(__LINE__, stream, buffer, length, countRead);
}

ZOMStatus ZOMBinaryStream_ReadBytes(ZOMBinaryStream* stream, void* buffer, uint64_t length,
                                    uint64_t* countRead) {
  return dispatch<&ZOMBinaryStream::ReadBytes>(__LINE__, stream, buffer, length, countRead);
}

ZOMStatus ZOMBinaryStream_ReadU16Array(ZOMBinaryStream* stream, uint16_t* values, uint64_t count,
                                       uint64_t* countRead) {
  return dispatch<&ZOMBinaryStream::ReadU16Array>(__LINE__, stream, values, count, countRead);
}

ZOMStatus ZOMBinaryStream_ReadU32Array(ZOMBinaryStream* stream, uint32_t* values, uint64_t count,
                                       uint64_t* countRead) {
  return dispatch<&ZOMBinaryStream::ReadU32Array>(__LINE__, stream, values, count, countRead);
}

ZOMStatus ZOMBinaryStream_Write(ZOMBinaryStream* stream, const void* data, uint64_t length,
                                uint64_t* written) {
  return dispatch<&ZOMBinaryStream::Write>(__LINE__, stream, data, length, written);
}

ZOMStatus ZOMBinaryStream_WriteBytes(ZOMBinaryStream* stream, const void* data, uint64_t length,
                                     uint64_t* written) {
  return dispatch<&ZOMBinaryStream::WriteBytes>(__LINE__, stream, data, length, written);
}

ZOMStatus ZOMBinaryStream_WriteU16Array(ZOMBinaryStream* stream, const uint16_t* values,
                                        uint64_t count, uint64_t* written) {
  return dispatch<&ZOMBinaryStream::WriteU16Array>(__LINE__, stream, values, count, written);
}

ZOMStatus ZOMBinaryStream_WriteU32Array(ZOMBinaryStream* stream, const uint32_t* values,
                                        uint64_t count, uint64_t* written) {
  return dispatch<&ZOMBinaryStream::WriteU32Array>(__LINE__, stream, values, count, written);
}

ZOMStatus ZOMBinaryStream_GetSwap(ZOMBinaryStream* stream, uint32_t* swap) {
  return dispatch<&ZOMBinaryStream::GetSwap>(__LINE__, stream, swap);
}

ZOMStatus ZOMBinaryStream_SetSwap(ZOMBinaryStream* stream, uint32_t swap) {
  return dispatch<&ZOMBinaryStream::SetSwap>(__LINE__, stream, swap);
}

// The order is passed on as a number, unconverted. By the interface's rule, kZOMByteOrderBigEndian
// on a little-endian host turns the swap flag to 1, and kZOMByteOrderLittleEndian turns it to 0.
ZOMStatus ZOMBinaryStream_SetByteOrder(ZOMBinaryStream* stream, uint32_t byteOrder) {
  return dispatch<&ZOMBinaryStream::SetByteOrder>(__LINE__, stream, byteOrder);
}

// Cannot use dispatch, since it returns state bits and not a status. For a null stream nothing is
// recorded, and the 0 has no bit set, so a caller testing for open, readable or writable sees none
// of them.
uint32_t ZOMBinaryStream_GetState(ZOMBinaryStream* stream) {
  if (stream == nullptr) return 0;
  return stream->GetState(stream->self);
}

ZOMStatus ZOMBinaryStream_ReadBlock(ZOMBinaryStream* stream, ZOMStreamBlock* block) {
  return dispatch<&ZOMBinaryStream::ReadBlock>(__LINE__, stream, block);
}

// The block is not const because WriteBlock sets blockLength to the bytes written; a caller that
// still needs the length from ReadBlock should keep its own copy.
ZOMStatus ZOMBinaryStream_WriteBlock(ZOMBinaryStream* stream, ZOMStreamBlock* block,
                                     uint32_t writeBack) {
  return dispatch<&ZOMBinaryStream::WriteBlock>(__LINE__, stream, block, writeBack);
}

// Only the source is checked for null here. The destination is handed over as a header, not as its
// self pointer, so the source can write to any kind of stream.
ZOMStatus ZOMBinaryStream_CopyTo(ZOMBinaryStream* stream, ZOMBinaryStream* destination,
                                 uint64_t count, uint64_t* copied) {
  return dispatch<&ZOMBinaryStream::CopyTo>(__LINE__, stream, destination, count, copied);
}

// The context is never looked at here; it only has to mean the same to the caller and the
// callback.
ZOMStatus ZOMBinaryStream_ProcessRange(ZOMBinaryStream* stream, uint64_t offset, uint64_t length,
                                       uint64_t blockSize, ZOMStreamBlockFn callback,
                                       void* context) {
  return dispatch<&ZOMBinaryStream::ProcessRange>(__LINE__, stream, offset, length, blockSize,
                                                  callback, context);
}

}  // extern "C"
