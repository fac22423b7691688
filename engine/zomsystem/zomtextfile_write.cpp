// Writing text files: characters and line ends in the file's encoding.
#include <string.h>

#include <algorithm>
#include <type_traits>

#include "zomsysmem/zomsystemcontext.h"
#include "zomsystem/zomtextfile_internal.h"
#include "zomsystem/zomutf.h"

using namespace zomtext;

namespace {

// Values widened or narrowed on the stack before a typed write, per chunk.
constexpr uint64_t kChunkValues = 256;

template <typename Value>
ZOMStatus writeValues(ZOMBinaryStream* stream, const Value* values, uint64_t count,
                      uint64_t* written) {
  if constexpr (sizeof(Value) == 1) {
    return ZOMBinaryStream_Write(stream, values, count, written);
  } else if constexpr (sizeof(Value) == 2) {
    return ZOMBinaryStream_WriteU16Array(stream, values, count, written);
  } else {
    return ZOMBinaryStream_WriteU32Array(stream, values, count, written);
  }
}

// Writes each source element as one Value (its low bits when Value is narrower) through the
// stream's typed writes, which put it in the file's byte order. *taken counts source elements.
template <typename Value, typename Source>
ZOMStatus writeConverted(ZOMTextFile* file, const Source* source, uint64_t count, uint64_t* taken) {
  Value chunk[kChunkValues];
  *taken = 0;
  while (*taken < count) {
    const uint64_t n = std::min(count - *taken, kChunkValues);
    for (uint64_t i = 0; i < n; ++i) {
      // Through the unsigned type of the source's width, so that no sign is extended.
      using Unsigned = std::conditional_t<sizeof(Source) == 1, uint8_t, uint16_t>;
      chunk[i] = static_cast<Value>(static_cast<Unsigned>(source[*taken + i]));
    }
    uint64_t written = 0;
    const ZOMStatus status = writeValues(file->stream, chunk, n, &written);
    *taken += written;
    if (written != 0) file->modified = 1;
    if (status != ZOM_SUCCESS) return retag(status);
  }
  return ZOM_SUCCESS;
}

// UTF-16 to UTF-8 through the conversion buffer, written out each time it fills. A unit that
// cannot be converted stops the write after everything before it was written.
ZOMStatus writeUtf8(ZOMTextFile* file, const char16_t* units, uint64_t count, uint64_t* taken) {
  if (file->conversionBuffer == nullptr) {
    file->conversionBuffer =
        static_cast<uint8_t*>(ZOMMemory_Malloc(file->allocator, kConversionBytes));
    if (file->conversionBuffer == nullptr) return kOutOfMemory;
  }
  uint8_t* const buffer = file->conversionBuffer;
  const char16_t* source = units;
  *taken = 0;
  for (;;) {
    uint8_t* target = buffer;
    const ZOMStatus converted =
        ZOMUtf_Utf16ToUtf8(&source, units + count, &target, buffer + kConversionBytes, 1);
    if (target != buffer) {
      uint64_t written = 0;
      const ZOMStatus status = ZOMBinaryStream_Write(
          file->stream, buffer, static_cast<uint64_t>(target - buffer), &written);
      if (written != 0) file->modified = 1;
      if (status != ZOM_SUCCESS) return retag(status);
    }
    *taken = static_cast<uint64_t>(source - units);
    // A full buffer goes on with the next one; anything else ends the write.
    if (ZOM_STATUS_REASON(converted) != kZOMReasonBufferTooSmall) return retag(converted);
  }
}

// UTF-16 to UTF-32, a chunk at a time.
ZOMStatus writeUtf32(ZOMTextFile* file, const char16_t* units, uint64_t count, uint64_t* taken) {
  char32_t converted[kChunkValues];
  uint32_t values[kChunkValues];
  const char16_t* source = units;
  *taken = 0;
  for (;;) {
    char32_t* target = converted;
    const ZOMStatus conversion =
        ZOMUtf_Utf16ToUtf32(&source, units + count, &target, converted + kChunkValues, 1);
    const uint64_t n = static_cast<uint64_t>(target - converted);
    if (n != 0) {
      memcpy(values, converted, n * sizeof(uint32_t));
      uint64_t written = 0;
      const ZOMStatus status = ZOMBinaryStream_WriteU32Array(file->stream, values, n, &written);
      file->modified = 1;
      if (status != ZOM_SUCCESS) return retag(status);
    }
    *taken = static_cast<uint64_t>(source - units);
    if (ZOM_STATUS_REASON(conversion) != kZOMReasonBufferTooSmall) return retag(conversion);
  }
}

// The units of the line end: the file's own, else the system newline (LF without a context).
uint64_t lineEndUnits(const ZOMTextFile* file, char16_t* units) {
  char16_t system[3] = {kLineFeed, 0, 0};
  const char16_t* text = file->lineEnd;
  if (text[0] == 0) {
    if (const ZOMSystemContext* context = ZOMSystem_GetContext(); context != nullptr) {
      std::copy(context->newline.text16, context->newline.text16 + 3, system);
    }
    text = system;
  }
  uint64_t n = 0;
  for (; n < 3 && text[n] != 0; ++n) units[n] = text[n];
  return n;
}

}  // namespace

extern "C" {

ZOMStatus ZOMTextFile_WriteChars8(ZOMTextFile* file, const char* bytes, uint64_t count,
                                  uint64_t* written) {
  const ZOMStatus checked = checkTransfer(file, bytes, count, written, true);
  if (checked != ZOM_SUCCESS) return checked;
  *written = 0;
  switch (file->encoding) {
    case kZOMTextEncoding8Bit:
    case kZOMTextEncodingUtf8:
      return writeConverted<uint8_t>(file, bytes, count, written);
    case kZOMTextEncodingUtf16BE:
    case kZOMTextEncodingUtf16LE:
      return writeConverted<uint16_t>(file, bytes, count, written);
    case kZOMTextEncodingUtf32BE:
    case kZOMTextEncodingUtf32LE:
      return writeConverted<uint32_t>(file, bytes, count, written);
    default:
      return kFailed;
  }
}

ZOMStatus ZOMTextFile_Write8(ZOMTextFile* file, const char* bytes, uint64_t count,
                             uint64_t* written) {
  return ZOMTextFile_WriteChars8(file, bytes, count, written);
}

ZOMStatus ZOMTextFile_WriteLine8(ZOMTextFile* file, const char* bytes, uint64_t count,
                                 uint64_t* written) {
  const ZOMStatus status = ZOMTextFile_WriteChars8(file, bytes, count, written);
  return status != ZOM_SUCCESS ? status : ZOMTextFile_WriteLineEnd(file);
}

ZOMStatus ZOMTextFile_Write16(ZOMTextFile* file, const char16_t* units, uint64_t count,
                              uint64_t* written) {
  const ZOMStatus checked = checkTransfer(file, units, count, written, true);
  if (checked != ZOM_SUCCESS) return checked;
  *written = 0;
  switch (file->encoding) {
    case kZOMTextEncoding8Bit:
      return writeConverted<uint8_t>(file, units, count, written);
    case kZOMTextEncodingUtf8:
      return writeUtf8(file, units, count, written);
    case kZOMTextEncodingUtf16BE:
    case kZOMTextEncodingUtf16LE:
      return writeConverted<uint16_t>(file, units, count, written);
    case kZOMTextEncodingUtf32BE:
    case kZOMTextEncodingUtf32LE:
      return writeUtf32(file, units, count, written);
    default:
      return kFailed;
  }
}

ZOMStatus ZOMTextFile_WriteLine16(ZOMTextFile* file, const char16_t* units, uint64_t count,
                                  uint64_t* written) {
  const ZOMStatus status = ZOMTextFile_Write16(file, units, count, written);
  return status != ZOM_SUCCESS ? status : ZOMTextFile_WriteLineEnd(file);
}

ZOMStatus ZOMTextFile_WriteLineEnd(ZOMTextFile* file) {
  if (file == nullptr) return kNullHandle;
  if (!canWrite(file)) return kWrongState;
  char16_t units[3];
  const uint64_t count = lineEndUnits(file, units);
  uint64_t written = 0;
  switch (file->encoding) {
    case kZOMTextEncoding8Bit:
    case kZOMTextEncodingUtf8: {
      // One byte a unit; the line separator has no byte of its own and is written as CR LF.
      char bytes[6];
      uint64_t n = 0;
      for (uint64_t i = 0; i < count; ++i) {
        if (units[i] == kLineSeparator) {
          bytes[n++] = '\r';
          bytes[n++] = '\n';
        } else {
          bytes[n++] = static_cast<char>(units[i]);
        }
      }
      return writeConverted<uint8_t>(file, bytes, n, &written);
    }
    case kZOMTextEncodingUtf16BE:
    case kZOMTextEncodingUtf16LE:
      return writeConverted<uint16_t>(file, units, count, &written);
    case kZOMTextEncodingUtf32BE:
    case kZOMTextEncodingUtf32LE:
      return writeConverted<uint32_t>(file, units, count, &written);
    default:
      return kWrongState;
  }
}

}  // extern "C"
