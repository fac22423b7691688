// What the parts of the text-file module share: its statuses, the byte-order marks, the checks of
// every transfer, and the steps that open and reading and writing have in common.
#ifndef ZOMSYSTEM_ZOMTEXTFILE_INTERNAL_H
#define ZOMSYSTEM_ZOMTEXTFILE_INTERNAL_H

#include <cstdint>

#include "zomsystem/zomreport.h"
#include "zomsystem/zomtextfile.h"

namespace zomtext {

// Only ZOMTextFile_CreateAndOpen records anything; the other operations only return their codes,
// and the file replacements they start record nothing of their own (kSilent).
constexpr ZOMReporter kReport{kZOMModuleTextFile, ZOM_SOURCE_FILE("zomsystem/zomtextfile")};
constexpr ZOMReporter kSilent{kZOMModuleTextFile, nullptr};

constexpr ZOMStatus kNullHandle = kReport.error(kZOMReasonNullHandle);
constexpr ZOMStatus kInvalid = kReport.error(kZOMReasonInvalidArgument);
constexpr ZOMStatus kWrongState = kReport.error(kZOMReasonWrongState);
constexpr ZOMStatus kFailed = kReport.error(kZOMReasonFailed);
constexpr ZOMStatus kOutOfMemory = kReport.error(kZOMReasonOutOfMemory);
constexpr ZOMStatus kEndOfFile = kReport.error(kZOMReasonEndOfData);
constexpr ZOMStatus kCutSequence = kReport.error(kZOMReasonReadError);
constexpr ZOMStatus kWriteFailed = kReport.error(kZOMReasonWriteFailed);
constexpr ZOMStatus kOpenFailed = kReport.error(kZOMReasonOpenFailed);

constexpr char16_t kLineFeed = 0x000A;
constexpr char16_t kCarriageReturn = 0x000D;
constexpr char16_t kLineSeparator = 0x2028;

// Size of the conversion buffer of UTF-8 and UTF-32 writes.
constexpr uint64_t kConversionBytes = 1024;

// A status of a stream or of the conversion core, passed on under this module.
inline ZOMStatus retag(ZOMStatus status) {
  return status == ZOM_SUCCESS ? status : ZOM_STATUS_RETAG(status, kZOMModuleTextFile);
}

// The byte-order mark of an encoding; length 0 for 8-bit, 8192 and anything unknown.
struct Mark {
  uint8_t bytes[4];
  uint64_t length;
};
Mark markOf(ZOMTextEncoding encoding);

// Sets the stream's byte order for the 16-bit and 32-bit units of an encoding; leaves it for the
// byte encodings.
void setByteOrder(ZOMBinaryStream* stream, ZOMTextEncoding encoding);

inline bool canRead(const ZOMTextFile* file) {
  return file->open != 0 &&
         (file->access == kZOMTextAccessRead || file->access == kZOMTextAccessReadWrite ||
          file->access == kZOMTextAccessReadWriteNew);
}

inline bool canWrite(const ZOMTextFile* file) {
  return file->open != 0 && file->access != kZOMTextAccessRead && file->access != 0;
}

// The checks of every read and write, in their order.
inline ZOMStatus checkTransfer(const ZOMTextFile* file, const void* data, uint64_t size,
                               const void* out, bool writing) {
  if (file == nullptr) return kNullHandle;
  if (data == nullptr || out == nullptr || size == 0) return kInvalid;
  if (writing ? !canWrite(file) : !canRead(file)) return kWrongState;
  return ZOM_SUCCESS;
}

// Recognises the encoding of the open stream (for reading, or for appending), sets the stream's
// byte order for it, the mark length and the data start, and positions the stream at the data
// start (the end when appending). 0xC0180001 when the stream cannot be examined.
ZOMStatus detectAndPosition(ZOMTextFile* file, bool appending);

// Takes the requested encoding for a new text: byte order, data start after the mark, the
// stream at 0 and the mark written (the file counts as modified even when the mark is empty).
ZOMStatus startNewText(ZOMTextFile* file);

}  // namespace zomtext

#endif  // ZOMSYSTEM_ZOMTEXTFILE_INTERNAL_H
