// The data-file adapter: how the engine's object-oriented code reads and writes its files.
//
// A ZOMPalFile is a handle of the system layer plus a memory image of the file:
// - opened for reading or update, the whole file is loaded at the open and served from memory
//   (an empty file has no image and is served through its handle);
// - created for writing, everything goes into a growing buffer and nothing touches the disk
//   until the committing close;
// - a commit that replaces an existing file writes a temporary file beside it first and swaps it
//   in through a backup name (the target's last '.' of its name replaced by 'b'), by the system
//   layer's replacement (zomsystem/zomfilereplace.h), so a failure at any step leaves the old
//   file whole, and a successful close leaves only the new file.
//
// Every function answers with a small EngineResult number (table below) or a pointer that is
// null on failure, and reports nothing: the callers report. Sizes, offsets and lengths are
// 32-bit; a file too large for them is refused at the open. Paths are 8-bit texts of fewer than
// kZOMPalPathCapacity bytes.
//
// Results used here: 0 false / folder not found / conversion failed / no image / a failed file
// at close; 1 success; 8 nothing matched a listing; 10 write or buffer growth failed, folder not
// created; 11 read failed or end of data; 12 seek, open, temporary file, close, copy or
// permission change failed; 13 bad argument, not open or another system failure; 15 not a
// line-mode file or no image; 16 out of memory; 18 null path when removing a folder; 32 removing
// or deleting a folder failed; 62 rename failed; 88 folder does not exist; 104 access denied
// (read-only file); 105 rename target exists.
//
// No locking: a file belongs to one caller at a time (engine commands run one at a time).
#pragma once

#include <cstdint>
#include <vector>

#include "EngineResult.h"
#include "zomcollections/zomlist.h"

class NarrowString;
class ZOMAsideFile;

typedef struct ZOMBinaryFile ZOMBinaryFile;

// Results of the adapter beyond the engine-wide ones.
inline constexpr EngineResult kPalFolderNotRemoved = 32;
inline constexpr EngineResult kPalRenameFailed = 62;
inline constexpr EngineResult kPalFolderMissing = 88;
inline constexpr EngineResult kPalAccessDenied = 104;
inline constexpr EngineResult kPalTargetExists = 105;

inline constexpr uint32_t kZOMPalPathCapacity = 4096;
inline constexpr uint32_t kZOMPalModeCapacity = 128;
// The first buffer of a file created for writing, and what every growth adds beyond the need at
// least. A growth takes at least half the buffer again, so that an image written in pieces is
// copied a few times, not once for each margin (a context file of megabytes written 64 KB at a
// time).
inline constexpr uint32_t kZOMPalFirstWriteBuffer = 256000;
inline constexpr uint32_t kZOMPalGrowthMargin = 102400;

// Kept by every caller and passed first to the file functions; the adapter never reads it.
struct ZOMPalContext {};

enum ZOMPalBufferKind : uint32_t {
  kZOMPalNoBuffer = 0,     // not yet opened
  kZOMPalReadBuffer = 1,   // the whole file loaded (no buffer for an empty file)
  kZOMPalWriteBuffer = 2,  // created: the image lives in memory until the commit
};

// Allocated by ZOMPal_AllocFile and freed by the close functions.
struct ZOMPalFile {
  ZOMBinaryFile* binaryFile;  // the handle; null once closed
  uint8_t rewriteViaTemp;     // the handle writes a temporary file that replaces path at close
  uint32_t lineMode;          // 1: text-line file (each written text gets a line feed)
  uint8_t failed;             // a write or the write-back failed: the file is not committed
  char tempPath[kZOMPalPathCapacity];  // empty when there is no temporary file
  char path[kZOMPalPathCapacity];
  char mode[kZOMPalModeCapacity];
  uint32_t bufferKind;    // ZOMPalBufferKind
  uint8_t* buffer;        // the memory image; null for an empty file opened for reading
  uint8_t dirty;          // the image changed and is written back at a committing close
  uint32_t size;          // bytes of data in the image
  uint32_t position;      // read/write offset in the image
  uint32_t capacity;      // bytes allocated for the image
  uint8_t scrambled;      // set by the scrambling wrapper while the image holds descrambled data
  uint8_t createdTarget;  // the commit's handle created the target, which did not exist before
  ZOMAsideFile* aside;    // the replacement that tempPath belongs to; null when there is none
};

// Context. Both do nothing and return the context.
ZOMPalContext* ZOMPal_InitContext(ZOMPalContext* context);
ZOMPalContext* ZOMPal_ReleaseContext(ZOMPalContext* context);

// Opening and creating; each returns the file or null on any failure.
ZOMPalFile* ZOMPal_OpenFileForRead(ZOMPalContext* context, const char* path);
// Loaded like a read file; an existing read-only file is made read-write first. A changed image
// is committed at the close through a temporary file, never written over the file in place.
ZOMPalFile* ZOMPal_OpenFileForUpdate(ZOMPalContext* context, const char* path);
ZOMPalFile* ZOMPal_OpenTextFileForRead(ZOMPalContext* context, const char* path);
ZOMPalFile* ZOMPal_OpenTextFileForRead8(ZOMPalContext* context, const char* path);
ZOMPalFile* ZOMPal_CreateFile(ZOMPalContext* context, const char* path);
ZOMPalFile* ZOMPal_CreateTextFile(ZOMPalContext* context, const char* path);
ZOMPalFile* ZOMPal_CreateTextFileWithMode(ZOMPalContext* context, const char* path,
                                          const char* mode);
// The object alone, nothing opened. The binary modes "rb", "r", "rb+", "r+", "wb", "w", "wb+" and
// "w+" are taken; any other mode, among them the text-handle modes "rt", "wt" and "rt+", is
// refused (null).
ZOMPalFile* ZOMPal_AllocFile(ZOMPalContext* context, const char* path, const char* mode);
ZOMPalFile* ZOMPal_OpenBuffered(ZOMPalContext* context, const char* path, const char* mode,
                                uint32_t makeWritable);
ZOMPalFile* ZOMPal_CreateWriteBuffered(ZOMPalContext* context, const char* path, const char* mode);

// Reading and writing data; 13 for a null file or data pointer.
EngineResult ZOMPal_Read(ZOMPalContext* context, ZOMPalFile* file, uint32_t length, void* dst);
EngineResult ZOMPal_Peek(ZOMPalContext* context, ZOMPalFile* file, uint32_t length, void* dst);
EngineResult ZOMPal_ReadAt(ZOMPalContext* context, ZOMPalFile* file, uint32_t offset,
                           uint32_t length, void* dst);
EngineResult ZOMPal_PeekAt(ZOMPalContext* context, ZOMPalFile* file, uint32_t offset,
                           uint32_t length, void* dst);
// A pointer into the image, valid until the next write or the close; 15 without an image.
EngineResult ZOMPal_GetDataAt(ZOMPalContext* context, ZOMPalFile* file, uint32_t offset,
                              uint32_t length, const uint8_t** pointer);
EngineResult ZOMPal_Write(ZOMPalContext* context, ZOMPalFile* file, uint32_t length,
                          const void* src);
EngineResult ZOMPal_WriteAt(ZOMPalContext* context, ZOMPalFile* file, uint32_t offset,
                            uint32_t length, const void* src);
EngineResult ZOMPal_GetFileSize(ZOMPalContext* context, ZOMPalFile* file, uint32_t* size);
bool ZOMPal_IsFileOpen(ZOMPalContext* context, ZOMPalFile* file);

// Text in line-mode files: UTF-16 units of two bytes in host order, or bytes for the 8-bit
// reader. A line ends at a line feed, which is consumed and not copied; a carriage return before
// it stays in the line. A line longer than the destination continues at the next call.
EngineResult ZOMPal_SkipByteOrderMark(ZOMPalContext* context, ZOMPalFile* file);
EngineResult ZOMPal_ReadLine16(ZOMPalContext* context, ZOMPalFile* file, uint16_t capacity,
                               char16_t* dst);
EngineResult ZOMPal_ReadLine8(ZOMPalContext* context, ZOMPalFile* file, uint16_t capacity,
                              char* dst);
EngineResult ZOMPal_ReadWord16(ZOMPalContext* context, ZOMPalFile* file, char16_t* dst,
                               uint32_t capacity);
EngineResult ZOMPal_SkipBlanks16(ZOMPalContext* context, ZOMPalFile* file);
// Up to maxUnits (at most 255) units through the next line feed, without a terminator.
EngineResult ZOMPal_ReadRawLine16(ZOMPalContext* context, ZOMPalFile* file, char16_t* dst,
                                  uint32_t maxUnits);
EngineResult ZOMPal_WriteText16(ZOMPalContext* context, ZOMPalFile* file, const char16_t* text,
                                uint32_t units);
EngineResult ZOMPal_WriteString16(ZOMPalContext* context, ZOMPalFile* file, const char16_t* text);
EngineResult ZOMPal_WriteString8(ZOMPalContext* context, ZOMPalFile* file, const char* text);

// Closing. Every close with release frees the file, whatever the result.
EngineResult ZOMPal_CloseFile(ZOMPalContext* context, ZOMPalFile* file);
EngineResult ZOMPal_CloseFileNoCommit(ZOMPalContext* context, ZOMPalFile* file);
EngineResult ZOMPal_CloseFileEx(ZOMPalContext* context, ZOMPalFile* file, uint32_t commit,
                                uint32_t release);
// Drops the file without writing anything back and sets *file to null.
EngineResult ZOMPal_FreeFile(ZOMPalContext* context, ZOMPalFile** file);
// Opens the handle for the commit: on a temporary file beside an existing target, else on the
// target itself.
EngineResult ZOMPal_PrepareRewrite(ZOMPalContext* context, ZOMPalFile* file);
EngineResult ZOMPal_OpenForRewrite(ZOMPalContext* context, ZOMPalFile* file);

// Files and folders.
bool ZOMPal_FileExists(ZOMPalContext* context, const char* path);
EngineResult ZOMPal_FolderExists(ZOMPalContext* context, const char* path);
EngineResult ZOMPal_QueryFolder(ZOMPalContext* context, const char* path);
EngineResult ZOMPal_CreateFolder(ZOMPalContext* context, const char* path);
EngineResult ZOMPal_RemoveEmptyFolder(ZOMPalContext* context, const char* path);
EngineResult ZOMPal_DeleteFolder(ZOMPalContext* context, const char* path);
EngineResult ZOMPal_DeleteFile(ZOMPalContext* context, const char* path, uint32_t force);
EngineResult ZOMPal_RenameFile(ZOMPalContext* context, const char* from, const char* to,
                               uint32_t overwrite);
EngineResult ZOMPal_CopyFile(ZOMPalContext* context, const char* from, const char* to,
                             uint32_t failIfExists);
EngineResult ZOMPal_GetTempFolder(ZOMPalContext* context, char* buffer, uint32_t capacity);
// The names (without folder) of the folder's regular files that match the wildcard pattern, as
// a new ZOMList in pointer mode that the caller destroys. 1 with the count; 8 none matched (no
// list); 0 the folder does not exist; 13 a null argument; 12 the scan failed.
EngineResult ZOMPal_ListFiles(ZOMPalContext* context, const char* folder, const char* pattern,
                              ZOMList** list, uint32_t* count);
// The same into the caller's buffers of kZOMPalPathCapacity bytes each, at most capacity names;
// count receives the number of names written, never more than capacity.
EngineResult ZOMPal_ListFilesToArray(ZOMPalContext* context, const char* folder,
                                     const char* pattern, char** names, uint32_t capacity,
                                     uint32_t* count);
// The same over the folder and every folder below it: appends each matching file's full path as
// a new NarrowString (new (kEngineAlloc); the caller deletes them) to the caller's list. Results
// as ZOMPal_ListFiles, and 16 when memory runs out (the paths appended before stay).
EngineResult ZOMPal_ListFilesRecursive(ZOMPalContext* context, const char* folder,
                                       const char* pattern, std::vector<NarrowString*>* list);
// 1 when text is longer than suffixLength and ends in the suffix ignoring ASCII case.
bool ZOMPal_HasSuffix(const char* text, const char* suffix, uint32_t suffixLength);
// The text after the last '*' and its length; null when there is no '*' or nothing follows it.
const char* ZOMPal_GetPatternSuffix(const char* pattern, uint32_t* length);

// Strict conversions; the destination is not terminated. *written = 0 first. With capacity 0
// and no destination the text is only measured. 1 and the count; 0 when the text is illegal or
// cut or the destination is too small; 13 for a null count pointer or a null destination with a
// capacity; 16 when the measuring scratch cannot be allocated.
EngineResult ZOMPal_Utf8ToUtf16(const char* src, uint32_t srcBytes, char16_t* dst,
                                uint32_t dstCapacity, uint32_t* writtenUnits);
EngineResult ZOMPal_Utf16ToUtf8(const char16_t* src, uint32_t srcUnits, char* dst,
                                uint32_t dstCapacity, uint32_t* writtenBytes);
