/*
 * Puts an XOR scrambler between the platform's file calls and the engine, so that a buffered file
 * is plain in memory and scrambled on disk. Opening descrambles the loaded buffer; flushing and
 * closing scramble it in place, write it, and turn it back if the owner goes on using it. One
 * scheme number has to be used for a file from open to close, as the file does not record it. The
 * adapter's context and scrambler state are shared by all its calls.
 */
#include "ScramblingFileAdapter.h"

#include <algorithm>
#include <cstdlib>

#include "ZOMPalInternal.h"

namespace {

// Such a file has its contents in memory but no open handle to write them back through, so
// flushFile and closeFile refuse it.
bool loadedWithoutHandle(ZOMPalFile* file) {
  return file->bufferKind == kZOMPalReadBuffer && !palHandleOpen(file);
}

}  // namespace

ScramblingFileAdapter::ScramblingFileAdapter() { ZOMPal_InitContext(&context_); }

ScramblingFileAdapter::~ScramblingFileAdapter() { ZOMPal_ReleaseContext(&context_); }

// XOR is its own inverse: the same call scrambles plain data and descrambles scrambled data, and
// two calls with one scheme cancel out. A scheme other than 0 or 1 leaves the buffer as it is.
void ScramblingFileAdapter::applyScrambler(ZOMPalFile* file, int32_t scheme) {
  if (file == nullptr || file->buffer == nullptr) return;
  switch (scheme) {
    case 0:
      // The key stream starts afresh for every application, so scrambling and descrambling
      // meet the same stream.
      scrambler_.reset();
      scrambler_.rollingXor(file->buffer, file->size);
      break;
    case 1:
      FileScrambler::xorWords(file->buffer, file->size, 0, 0);
      break;
    default:
      break;
  }
}

ZOMPalFile* ScramblingFileAdapter::openDescrambled(ZOMPalFile* file, int32_t scheme) {
  if (file == nullptr) return nullptr;
  applyScrambler(file, scheme);
  // The flag is 1 while the buffer holds the plain form, and closeFile sets it to 0 once the
  // buffer is scrambled for writing.
  file->scrambled = 1;
  return file;
}

ZOMPalFile* ScramblingFileAdapter::openForReading(const char* path, int32_t scheme) {
  return openDescrambled(ZOMPal_OpenFileForRead(&context_, path), scheme);
}

ZOMPalFile* ScramblingFileAdapter::openForUpdate(const char* path, int32_t scheme) {
  return openDescrambled(ZOMPal_OpenFileForUpdate(&context_, path), scheme);
}

EngineResult ScramblingFileAdapter::flushFile(ZOMPalFile* file, int32_t scheme) {
  if (file == nullptr || loadedWithoutHandle(file)) return kResultBadArgument;
  if (file->failed || file->buffer == nullptr) return kResultFalse;
  applyScrambler(file, scheme);
  const EngineResult result = palFlushImage(file);
  // Runs whether or not the flush worked; otherwise the owner would go on reading scrambled bytes.
  applyScrambler(file, scheme);
  return result;
}

EngineResult ScramblingFileAdapter::closeFile(ZOMPalFile* file, uint32_t release, int32_t scheme) {
  if (file == nullptr) return kResultFalse;
  // All refusals are settled before the buffer is touched, so a refused file that is not released
  // still holds plain data.
  EngineResult refused = kResultSuccess;
  if (file->failed) {
    refused = kResultFalse;
  } else if (loadedWithoutHandle(file)) {
    refused = kResultBadArgument;
  } else if (file->buffer == nullptr) {
    refused = kResultNotInitialised;
  }
  if (refused != kResultSuccess) {
    // A file given up with release is freed all the same: its owner forgets it.
    if (release != 0) ZOMPal_FreeFile(&context_, &file);
    return refused;
  }
  applyScrambler(file, scheme);
  file->scrambled = 0;
  file->dirty = 1;
  const EngineResult result = ZOMPal_CloseFileEx(&context_, file, 1, release);
  // With release set, file is not touched again after the close, even on failure.
  if (result != kResultSuccess && release == 0) {
    // The file stays with its owner, who reads plain data.
    applyScrambler(file, scheme);
    file->scrambled = 1;
  }
  return result;
}

// Copies a byte range to another file without applying a key stream, so a file opened here comes
// out plain. A buffered file is written in one piece; one without a buffer is read through its
// handle in chunks. A length of 0 without a buffer reads nothing and still produces the target.
EngineResult ScramblingFileAdapter::extractToFile(ZOMPalFile* file, const char* path,
                                                  uint32_t offset, uint32_t length,
                                                  uint32_t chunkSize) {
  if (file == nullptr || path == nullptr) return kResultMissingObject;
  uint32_t size = 0;
  ZOMPal_GetFileSize(&context_, file, &size);
  // Added in 64 bits, since offset 0xFFFFFFFF plus length 2 would wrap to 1 in 32 bits and pass.
  // The check comes before the target is opened, so a bad range leaves an existing file alone.
  if (uint64_t{offset} + length > size) return kResultBadArgument;
  ZOMPalFile* target = ZOMPal_AllocFile(&context_, path, "wb");
  if (target == nullptr || ZOMPal_PrepareRewrite(&context_, target) != kResultSuccess) {
    if (target != nullptr) ZOMPal_FreeFile(&context_, &target);
    return kResultFileOpenFailed;
  }
  EngineResult result = kResultSuccess;
  if (file->buffer != nullptr) {
    const uint8_t* data = nullptr;
    result = ZOMPal_GetDataAt(&context_, file, offset, length, &data);
    if (result == kResultSuccess && ZOMPal_Write(&context_, target, length, data) != 1) {
      result = kResultWriteFailed;
    }
  } else if (length > 0) {
    // Served through the handle: positioned by an empty read at the offset.
    result = chunkSize == 0 ? kResultBadArgument : kResultSuccess;
    uint8_t* chunk = nullptr;
    uint8_t none = 0;
    if (result == kResultSuccess && ZOMPal_ReadAt(&context_, file, offset, 0, &none) != 1) {
      result = kResultFileOpenFailed;
    }
    if (result == kResultSuccess) {
      // No piece is larger than this: length 10 with chunkSize 4 allocates 4 bytes and copies 4, 4
      // and 2. A chunkSize of 0 has already failed above.
      chunk = static_cast<uint8_t*>(std::malloc(std::min(chunkSize, length)));
      if (chunk == nullptr) result = kResultOutOfMemory;
    }
    for (uint32_t left = length; result == kResultSuccess && left > 0;) {
      const uint32_t piece = std::min(left, chunkSize);
      if (ZOMPal_Read(&context_, file, piece, chunk) != 1) {
        result = kResultBadData;
      } else if (ZOMPal_Write(&context_, target, piece, chunk) != 1) {
        result = kResultWriteFailed;
      }
      left -= piece;
    }
    std::free(chunk);
  }
  if (result != kResultSuccess) {
    // Whatever the copy began to write goes; a file that was there before stays.
    const bool created = target->createdTarget != 0;
    ZOMPal_CloseFileNoCommit(&context_, target);
    if (created) ZOMPal_DeleteFile(&context_, path, 1);
    return result;
  }
  // The copy counts as done only if this last close succeeds, so its result is the one returned.
  return ZOMPal_CloseFile(&context_, target);
}
