// Life of a text file: creation, the two kinds of storage, closing with write-back, positions.
#include <string.h>

#include <new>

#include "zomsystem/zomfilemanager.h"
#include "zomsystem/zomfilereplace.h"
#include "zomsystem/zomtextfile_internal.h"

using namespace zomtext;

namespace {

// Binary-file flags of the direct openings by access.
constexpr uint32_t kReadFlags = kZOMBinaryFileRead;
// Differs from kAppendFlags by the must-exist flag: updating a file that vanished after the
// existence check has to fail, while appending may create it. Appending also opens for reading,
// since the encoding is detected from the contents.
constexpr uint32_t kUpdateFlags =
    kZOMBinaryFileRead | kZOMBinaryFileWrite | kZOMBinaryFileMustExist | kZOMBinaryFileUpdate;
constexpr uint32_t kAppendFlags = kZOMBinaryFileRead | kZOMBinaryFileWrite | kZOMBinaryFileUpdate;

// A buffered file starts with a page and grows page by page.
constexpr uint64_t kBufferPage = 4096;

// Of the eight values the mask lets through, 0, 5 and 6 are refused.
bool validAccess(uint32_t access) {
  return access == kZOMTextAccessRead || access == kZOMTextAccessWrite ||
         access == kZOMTextAccessReadWrite || access == kZOMTextAccessAppend ||
         access == kZOMTextAccessReadWriteNew;
}

// Accepts a single set bit. 256 & 255 is 0 and passes; 768 (UTF-8 and UTF-16BE together) & 767 is
// 512 and is refused.
bool validEncoding(uint32_t encoding) { return encoding != 0 && (encoding & (encoding - 1)) == 0; }

// Clears all three units first, so the text stays terminated and nothing of an earlier opening
// remains. Combined bits such as 48 (16 + 32) match no case and leave the system newline.
void setLineEnd(ZOMTextFile* file, uint32_t style) {
  file->lineEnd[0] = file->lineEnd[1] = file->lineEnd[2] = 0;
  switch (style) {
    case kZOMTextLineEndCrLf:
      file->lineEnd[0] = kCarriageReturn;
      file->lineEnd[1] = kLineFeed;
      break;
    case kZOMTextLineEndLf:
      file->lineEnd[0] = kLineFeed;
      break;
    case kZOMTextLineEndLineSeparator:
      file->lineEnd[0] = kLineSeparator;
      break;
    default:
      break;
  }
}

bool isAppend(const ZOMTextFile* file) { return file->access == kZOMTextAccessAppend; }

// An empty file opened for appending gets the mark of its encoding before anything else.
ZOMStatus markEmptyFile(ZOMTextFile* file) {
  uint64_t size = 0;
  ZOMStatus status = ZOMBinaryStream_GetSize(file->stream, &size);
  // One test for two exits: a size that could not be read, and a file that already has contents
  // and is left alone.
  if (status != ZOM_SUCCESS || size != 0) return retag(status);
  const Mark mark = markOf(file->encoding);
  if (mark.length == 0) return ZOM_SUCCESS;
  uint64_t written = 0;
  status = ZOMBinaryStream_Write(file->stream, mark.bytes, mark.length, &written);
  if (status != ZOM_SUCCESS) return retag(status);
  file->markLength = file->dataStart = mark.length;
  // Makes a closing that keeps changes write a buffered file back even if nothing but the mark was
  // added.
  file->modified = 1;
  return ZOM_SUCCESS;
}

void dropReplacement(ZOMTextFile* file) {
  if (file->replacement == nullptr) return;
  // The object was built by placement new in allocator memory, so its destructor is called by hand
  // before the memory is returned.
  file->replacement->~ZOMFileReplacement();
  ZOMMemory_Free(file->allocator, file->replacement);
  file->replacement = nullptr;
}

// Closes whatever storage is in use without keeping anything not yet in place.
ZOMStatus releaseStorage(ZOMTextFile* file) {
  ZOMStatus status = ZOM_SUCCESS;
  // The stream is only a view of the binary or memory file released below, so it is never released
  // itself.
  file->stream = nullptr;
  if (file->replacement != nullptr) {
    // The replacement owns the binary file; the pointer is cleared here so that the code below
    // does not destroy it a second time. ZOMTextFile_Close also arrives here after a successful
    // commit, so abandon must leave a committed file in place.
    file->replacement->abandon();
    dropReplacement(file);
    file->binaryFile = nullptr;
  }
  if (file->binaryFile != nullptr) status = ZOMDestroyBinaryFile(&file->binaryFile);
  file->binaryFile = nullptr;
  if (file->memoryFile != nullptr) status = ZOMMemoryFile_Destroy(&file->memoryFile);
  file->memoryFile = nullptr;
  return status;
}

// A direct file that is created or emptied: a new file beside the old one, put in its place when
// the text file is closed with its changes.
ZOMStatus openReplacement(ZOMTextFile* file) {
  void* memory = ZOMMemory_Malloc(file->allocator, sizeof(ZOMFileReplacement));
  if (memory == nullptr) return kOutOfMemory;
  file->replacement = new (memory) ZOMFileReplacement();
  // Access 7 can read back what it wrote and needs the read flag as well; access 2 cannot.
  const uint32_t flags = file->access == kZOMTextAccessWrite
                             ? kZOMBinaryFileWrite
                             : kZOMBinaryFileRead | kZOMBinaryFileWrite;
  const ZOMStatus status = file->replacement->begin(file->path, flags, file->allocator, kSilent);
  if (status != ZOM_SUCCESS) {
    dropReplacement(file);
    return status;
  }
  // Borrowed from the replacement, which stays the owner.
  file->binaryFile = file->replacement->file();
  file->stream = ZOMBinaryFile_AsStream(file->binaryFile);
  return startNewText(file);
}

ZOMStatus openDirect(ZOMTextFile* file) {
  ZOMStatus status = ZOMFileManager_FileExists(file->path, &file->exists);
  if (status != ZOM_SUCCESS) return status;
  // These two accesses need no existing file and never open the old one here, so they leave before
  // the existence test.
  if (file->access == kZOMTextAccessWrite || file->access == kZOMTextAccessReadWriteNew) {
    return openReplacement(file);
  }
  if (!isAppend(file) && file->exists == 0) return kWrongState;
  const uint32_t flags = isAppend(file)                            ? kAppendFlags
                         : file->access == kZOMTextAccessReadWrite ? kUpdateFlags
                                                                   : kReadFlags;
  status = ZOMBinaryFile_CreateAndOpen(&file->binaryFile, file->allocator, file->path, flags);
  if (status == ZOM_SUCCESS) {
    file->stream = ZOMBinaryFile_AsStream(file->binaryFile);
    status = detectAndPosition(file, isAppend(file));
  }
  if (status == ZOM_SUCCESS && isAppend(file)) {
    status = markEmptyFile(file);
    // Positions before the mark are out of reach; the position stays at the end.
    file->dataStart = file->markLength;
  }
  return status;
}

// Copies the existing file at the path into the (open, empty) memory file.
ZOMStatus loadFile(ZOMTextFile* file) {
  ZOMBinaryFile* disk = nullptr;
  ZOMStatus status =
      ZOMBinaryFile_CreateAndOpen(&disk, file->allocator, file->path, kZOMBinaryFileRead);
  uint64_t size = 0;
  if (status == ZOM_SUCCESS) status = ZOMBinaryFile_GetSize(disk, &size);
  if (status == ZOM_SUCCESS) {
    status = ZOMBinaryStream_CopyTo(ZOMBinaryFile_AsStream(disk), file->stream, size, nullptr);
  }
  // The pointer, not the status, tells whether there is an object to destroy. The first failure is
  // the one returned; a failed close counts only when everything before it succeeded.
  if (disk != nullptr) {
    const ZOMStatus closed = ZOMDestroyBinaryFile(&disk);
    if (status == ZOM_SUCCESS) status = closed;
  }
  return status;
}

ZOMStatus openBuffered(ZOMTextFile* file) {
  // Appending counts as reading here: the old contents have to be in memory, because the
  // write-back replaces the whole file.
  const bool reads = file->access == kZOMTextAccessRead ||
                     file->access == kZOMTextAccessReadWrite || isAppend(file);
  if (file->path != nullptr) {
    const ZOMStatus status = ZOMFileManager_FileExists(file->path, &file->exists);
    if (status != ZOM_SUCCESS) return status;
    if (reads && !isAppend(file) && file->exists == 0) return kWrongState;
  }
  ZOMStatus status = ZOMMemoryFile_Create(&file->memoryFile, file->allocator);
  if (status == ZOM_SUCCESS) {
    // Opened for writing whatever the access, since even a text that is only read must first be
    // copied in.
    status = ZOMMemoryFile_Open(file->memoryFile, kZOMMemoryFileRead | kZOMMemoryFileWrite, nullptr,
                                0, kBufferPage, kBufferPage);
  }
  if (status != ZOM_SUCCESS) return status;
  file->stream = ZOMMemoryFile_AsStream(file->memoryFile);
  // Three cases start an empty text: an access that empties the file, a buffer without a path, and
  // appending to a missing file.
  if (!reads || file->path == nullptr || file->exists == 0) return startNewText(file);
  status = loadFile(file);
  if (status == ZOM_SUCCESS) status = detectAndPosition(file, isAppend(file));
  if (status == ZOM_SUCCESS && isAppend(file)) status = markEmptyFile(file);
  return status;
}

// The buffered contents go into a new file that replaces the one at the path.
ZOMStatus writeBack(ZOMTextFile* file) {
  // The callback fills the new file. The size is taken first and the stream rewound, because the
  // position may be anywhere in the text while the copy has to cover it from byte 0, mark
  // included.
  return ZOMReplaceFile(file->path, file->allocator, kSilent, [file](ZOMBinaryStream* disk) {
    uint64_t size = 0;
    ZOMStatus status = ZOMBinaryStream_GetSize(file->stream, &size);
    if (status == ZOM_SUCCESS) {
      status = ZOMBinaryStream_Seek(file->stream, kZOMSeekBegin, 0);
    }
    if (status == ZOM_SUCCESS) {
      status = ZOMBinaryStream_CopyTo(file->stream, disk, size, nullptr);
    }
    return status;
  });
}

// Path and encoding are kept: the path is freed by the next opening or by ZOMTextFile_Destroy, and
// ZOMTextFile_GetMode still reports the encoding.
void setClosed(ZOMTextFile* file) {
  file->open = 0;
  file->access = 0;
}

}  // namespace

namespace zomtext {

// Only the first length bytes count; 8-bit and undetermined encodings get length 0. The UTF-16LE
// mark is also the beginning of the UTF-32LE one, so code that compares marks has to try the
// longer first.
Mark markOf(ZOMTextEncoding encoding) {
  switch (encoding) {
    case kZOMTextEncodingUtf8:
      return {{0xEF, 0xBB, 0xBF, 0}, 3};
    case kZOMTextEncodingUtf16BE:
      return {{0xFE, 0xFF, 0, 0}, 2};
    case kZOMTextEncodingUtf16LE:
      return {{0xFF, 0xFE, 0, 0}, 2};
    case kZOMTextEncodingUtf32BE:
      return {{0x00, 0x00, 0xFE, 0xFF}, 4};
    case kZOMTextEncodingUtf32LE:
      return {{0xFF, 0xFE, 0x00, 0x00}, 4};
    default:
      return {{0, 0, 0, 0}, 0};
  }
}

// 8-bit and UTF-8 texts consist of single bytes, so for them the stream's order is left as it is.
void setByteOrder(ZOMBinaryStream* stream, ZOMTextEncoding encoding) {
  switch (encoding) {
    case kZOMTextEncodingUtf16BE:
    case kZOMTextEncodingUtf32BE:
      ZOMBinaryStream_SetByteOrder(stream, kZOMByteOrderBigEndian);
      break;
    case kZOMTextEncodingUtf16LE:
    case kZOMTextEncodingUtf32LE:
      ZOMBinaryStream_SetByteOrder(stream, kZOMByteOrderLittleEndian);
      break;
    default:
      break;
  }
}

ZOMStatus startNewText(ZOMTextFile* file) {
  file->encoding = file->requestedEncoding;
  const Mark mark = markOf(file->encoding);
  file->markLength = file->dataStart = mark.length;
  setByteOrder(file->stream, file->encoding);
  ZOMStatus status = ZOMBinaryStream_Seek(file->stream, kZOMSeekBegin, 0);
  if (status == ZOM_SUCCESS && mark.length != 0) {
    uint64_t written = 0;
    status = ZOMBinaryStream_Write(file->stream, mark.bytes, mark.length, &written);
  }
  // Set even when there is no mark to write. Otherwise ZOMTextFile_Close would take the file for
  // unchanged, and a file opened for emptying and closed at once would keep its old contents.
  file->modified = 1;
  return retag(status);
}

}  // namespace zomtext

extern "C" {

ZOMStatus ZOMTextFile_Create(ZOMTextFile** file, ZOMAllocator* allocator) {
  if (file == nullptr) return kNullHandle;
  // Zeroed memory is what makes the object closed: open is 0 and the storage pointers are null, as
  // ZOMTextFile_Open and releaseStorage expect.
  auto* created = static_cast<ZOMTextFile*>(ZOMMemory_Calloc(allocator, 1, sizeof(ZOMTextFile)));
  if (created == nullptr) return kOutOfMemory;
  created->allocator = allocator;
  *file = created;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMTextFile_Open(ZOMTextFile* file, const char* path, uint32_t mode) {
  if (file == nullptr) return kNullHandle;
  if (file->open != 0) return kWrongState;
  file->access = 0;
  // Mode 298 (256 + 32 + 8 + 2) gives access 2, buffered, line end LF and UTF-8.
  const uint32_t access = mode & kZOMTextAccessMask;
  const uint32_t encoding = mode & kZOMTextEncodingMask;
  if (!validAccess(access) || !validEncoding(encoding)) return kInvalid;
  file->requestedEncoding = file->encoding = encoding;
  file->noMark = 0;
  file->modified = 0;
  file->exists = 0;
  // An object can be opened again after closing, so the path of the previous opening is freed
  // here. A bad mode returns earlier and leaves that path alone.
  ZOMMemory_Free(file->allocator, file->path);
  file->path = nullptr;
  setLineEnd(file, mode & kZOMTextLineEndMask);
  file->buffered = (mode & kZOMTextBuffered) != 0 ? 1 : 0;
  // Only a buffered text can do without a path; it then lives in memory and can be closed only by
  // discarding once modified.
  if (path == nullptr && file->buffered == 0) return kInvalid;
  if (path != nullptr) {
    const size_t length = strlen(path);
    if (length == 0) return kInvalid;
    file->path = ZOMMemory_CopyText(file->allocator, path, length);
    if (file->path == nullptr) return kOutOfMemory;
  }
  // Set before the opening functions, which choose their flags and storage by it; open itself is
  // set only after they succeed.
  file->access = access;
  const ZOMStatus status = file->buffered != 0 ? openBuffered(file) : openDirect(file);
  if (status != ZOM_SUCCESS) {
    // Undoes whatever part of the opening took place. The precise cause is replaced by
    // kOpenFailed, and the path copy stays until the next opening or ZOMTextFile_Destroy.
    releaseStorage(file);
    file->access = 0;
    return kOpenFailed;
  }
  file->open = 1;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMTextFile_CreateAndOpen(ZOMTextFile** file, ZOMAllocator* allocator, const char* path,
                                    uint32_t mode) {
  ZOMStatus status = ZOMTextFile_Create(file, allocator);
  // *file is read only after the creation succeeded, so a null argument is reported without being
  // dereferenced.
  if (status == ZOM_SUCCESS) status = ZOMTextFile_Open(*file, path, mode);
  if (status != ZOM_SUCCESS) return kReport.fail(status, __LINE__);
  return ZOM_SUCCESS;
}

ZOMStatus ZOMTextFile_Close(ZOMTextFile* file, uint32_t how) {
  if (file == nullptr) return kNullHandle;
  // Only the low two bits count: 5 acts as keep and 6 as discard, while 0 and 3 are refused below.
  how &= 3;
  if (how != kZOMTextCloseKeep && how != kZOMTextCloseDiscard) return kInvalid;
  if (file->open == 0) return kWrongState;
  // Nothing has to be kept, so the object ends up closed even when releasing the storage fails.
  if (how == kZOMTextCloseDiscard || file->modified == 0 || file->access == kZOMTextAccessRead) {
    const ZOMStatus status = releaseStorage(file);
    setClosed(file);
    return retag(status);
  }
  if (file->buffered != 0) {
    // The text stays open and can still be discarded.
    if (file->path == nullptr) return kWrongState;
    const ZOMStatus status = writeBack(file);
    if (status != ZOM_SUCCESS) return retag(status);
  } else if (file->replacement != nullptr) {
    const ZOMStatus status = file->replacement->commit();
    // Until the new file is in place nothing has changed, and the text file stays open.
    if (status != ZOM_SUCCESS && file->replacement->file() != nullptr) return retag(status);
    // The replacement no longer holds the new file, so there is nothing left to retry with and the
    // object is closed despite the failure.
    if (status != ZOM_SUCCESS) {
      releaseStorage(file);
      setClosed(file);
      return kWriteFailed;
    }
  }
  // Direct files of access 3 and 4 come straight here, as their writes already went to the file. A
  // failed release is reported as a failed write, because the changes were meant to be kept.
  const ZOMStatus released = releaseStorage(file);
  setClosed(file);
  return released == ZOM_SUCCESS ? ZOM_SUCCESS : kWriteFailed;
}

ZOMStatus ZOMTextFile_Destroy(ZOMTextFile** file) {
  if (file == nullptr || *file == nullptr) return kNullHandle;
  // An open file is refused, so the storage has already been released and only the object's own
  // memory remains to be freed.
  if ((*file)->open != 0) return kWrongState;
  // Copied out because it is still needed for the call that frees the record holding it.
  ZOMAllocator* allocator = (*file)->allocator;
  ZOMMemory_Free(allocator, (*file)->path);
  ZOMMemory_Free(allocator, (*file)->conversionBuffer);
  ZOMMemory_Free(allocator, *file);
  *file = nullptr;
  return ZOM_SUCCESS;
}

ZOMStatus ZOMTextFile_Seek(ZOMTextFile* file, uint32_t origin, int64_t offset) {
  if (file == nullptr) return kNullHandle;
  if (file->open == 0) return kWrongState;
  uint64_t base = 0;
  ZOMStatus status = ZOM_SUCCESS;
  // Finds the base the offset counts from; for the beginning it stays 0.
  if (origin == kZOMSeekCurrent) {
    status = ZOMBinaryStream_GetPosition(file->stream, &base, nullptr);
  } else if (origin == kZOMSeekEnd) {
    status = ZOMBinaryStream_GetSize(file->stream, &base);
  } else if (origin != kZOMSeekBegin) {
    return kInvalid;
  }
  if (status != ZOM_SUCCESS) return status;
  // Offsets from the beginning below the data start, and targets from the other origins that lie
  // from 0 up to the data start, go to the data start; others are left to the stream.
  uint64_t target = 0;
  bool toDataStart = false;
  if (offset >= 0) {
    // An overflowing sum is no target before the data start, so it goes to the stream unchanged.
    // With a data start of 3, offset 1 from the beginning gives target 1 and moves to 3.
    toDataStart = !__builtin_add_overflow(base, static_cast<uint64_t>(offset), &target) &&
                  target < file->dataStart;
  } else {
    // Negated as unsigned, which also gives the right magnitude for the smallest int64_t, where
    // negating the signed value would overflow.
    const uint64_t back = 0 - static_cast<uint64_t>(offset);
    // With base 10 and data start 3, offset -9 aims at 1 and goes to 3, while offset -12 aims
    // before 0 and is left to the stream. The test back <= base keeps the subtraction from
    // wrapping.
    toDataStart = origin == kZOMSeekBegin || (back <= base && base - back < file->dataStart);
  }
  if (toDataStart) {
    return retag(
        ZOMBinaryStream_Seek(file->stream, kZOMSeekBegin, static_cast<int64_t>(file->dataStart)));
  }
  return retag(ZOMBinaryStream_Seek(file->stream, origin, offset));
}

ZOMStatus ZOMTextFile_GetPosition(ZOMTextFile* file, uint64_t* position) {
  if (file == nullptr) return kNullHandle;
  if (position == nullptr) return kInvalid;
  if (file->open == 0) return kWrongState;
  // Counted from the start of the file, mark included: a new UTF-8 file starts at 3.
  return retag(ZOMBinaryStream_GetPosition(file->stream, position, nullptr));
}

ZOMStatus ZOMTextFile_GetSize(ZOMTextFile* file, uint64_t* size) {
  if (file == nullptr) return kNullHandle;
  if (size == nullptr) return kInvalid;
  if (file->open == 0) return kWrongState;
  return retag(ZOMBinaryStream_GetSize(file->stream, size));
}

ZOMStatus ZOMTextFile_GetTextSize(ZOMTextFile* file, uint64_t* size) {
  const ZOMStatus status = ZOMTextFile_GetSize(file, size);
  // Subtracts at most the size itself, so the result cannot wrap: 103 bytes with a mark of 3 give
  // 100, 2 bytes give 0. The null checks are those of ZOMTextFile_GetSize, and *size is touched
  // only after its success.
  if (status == ZOM_SUCCESS) *size -= *size < file->markLength ? *size : file->markLength;
  return status;
}

ZOMStatus ZOMTextFile_Flush(ZOMTextFile* file) {
  if (file == nullptr) return kNullHandle;
  if (file->stream == nullptr || file->access == kZOMTextAccessRead || file->open == 0) {
    return kWrongState;
  }
  // For a buffered or replaced file this reaches only the memory file or the new file; the one at
  // the path changes when the text file is closed.
  return retag(ZOMBinaryStream_Flush(file->stream));
}

uint32_t ZOMTextFile_GetMode(ZOMTextFile* file) {
  if (file == nullptr) return 0;
  // The parts share no bits, so the sum acts as a union: open, access 3 and UTF-8 give 3 + 8 + 256
  // = 267. Bit 3 means open here, not buffered as in the mode word given to ZOMTextFile_Open.
  return file->access + (file->open != 0 ? 8u : 0u) + file->encoding;
}

}  // extern "C"
