/*
 * Reads and writes 32-bit words through the adapter, using one context shared by all handles, and
 * turns adapter results into statuses. A handle owns at most one file: an open is refused while
 * file_ is set. Word access passes file_ on unchecked, so a successful open must come first. The
 * static path operations need no handle and set up a context of their own on the stack.
 */
#include "engine/command/WordFileHandle.h"

namespace {

// Every handle opens and closes its files through this context; the adapter never reads it.
ZOMPalContext gWordFileContext;
// Exists for its initialiser, which prepares gWordFileContext during static initialisation.
[[maybe_unused]] const ZOMPalContext* const gWordFileContextReady =
    ZOMPal_InitContext(&gWordFileContext);

CommandStatus statusOf(EngineResult result) {
  return statusFromResult(kCommandModuleWordFile, result);
}

// 0x11223344 becomes 0x44332211; a second swap restores the value, so reading and writing share
// this.
uint32_t swapped(uint32_t value) { return __builtin_bswap32(value); }

}  // namespace

WordFileHandle::~WordFileHandle() { close(false); }

CommandStatus WordFileHandle::openForReading(const char* path) {
  if (file_ != nullptr) return kStatusWordFileAlreadyOpen;
  file_ = ZOMPal_OpenFileForRead(&gWordFileContext, path);
  return file_ != nullptr ? kCommandSuccess : kStatusWordFileCannotOpen;
}

CommandStatus WordFileHandle::openForWriting(const char* path) {
  if (file_ != nullptr) return kStatusWordFileAlreadyOpen;
  file_ = ZOMPal_CreateFile(&gWordFileContext, path);
  return file_ != nullptr ? kCommandSuccess : kStatusWordFileCannotOpen;
}

CommandStatus WordFileHandle::close(bool commit) {
  if (file_ == nullptr) return kCommandSuccess;
  if (!commit) {
    ZOMPal_FreeFile(&gWordFileContext, &file_);
    return kCommandSuccess;
  }
  // Without the release the adapter keeps a file whose commit failed, so the handle still owns it
  // and the destructor can drop it; a committed file is gone.
  const EngineResult result = ZOMPal_CloseFileEx(&gWordFileContext, file_, 1, 0);
  if (result != kResultSuccess) return statusOf(result);
  file_ = nullptr;
  return kCommandSuccess;
}

// *value is written only after a successful read; a failed one leaves it alone.
CommandStatus WordFileHandle::readU32(uint32_t* value) {
  uint32_t word = 0;
  const EngineResult result = ZOMPal_Read(&gWordFileContext, file_, sizeof word, &word);
  if (result != kResultSuccess) return statusOf(result);
  *value = swapBytes_ != 0 ? swapped(word) : word;
  return kCommandSuccess;
}

CommandStatus WordFileHandle::writeU32(uint32_t value) {
  const uint32_t word = swapBytes_ != 0 ? swapped(value) : value;
  return statusOf(ZOMPal_Write(&gWordFileContext, file_, sizeof word, &word));
}

// A size that cannot be read counts as nothing left. The comparison guards the unsigned
// subtraction against wrapping: size 100 at position 12 gives 88, position 100 or more gives 0.
uint64_t WordFileHandle::remainingBytes() {
  uint32_t size = 0;
  if (file_ == nullptr || ZOMPal_GetFileSize(&gWordFileContext, file_, &size) != kResultSuccess)
    return 0;
  return size > file_->position ? size - file_->position : 0;
}

bool WordFileHandle::fileExists(const char* path) {
  ZOMPalContext context;
  return ZOMPal_FileExists(ZOMPal_InitContext(&context), path);
}

CommandStatus WordFileHandle::removeEmptyFolder(const char* path) {
  ZOMPalContext context;
  return statusOf(ZOMPal_RemoveEmptyFolder(ZOMPal_InitContext(&context), path));
}

CommandStatus WordFileHandle::deleteFolder(const char* path) {
  ZOMPalContext context;
  return statusOf(ZOMPal_DeleteFolder(ZOMPal_InitContext(&context), path));
}

CommandStatus WordFileHandle::deleteFile(const char* path) {
  ZOMPalContext context;
  return statusOf(ZOMPal_DeleteFile(ZOMPal_InitContext(&context), path, 1));
}
