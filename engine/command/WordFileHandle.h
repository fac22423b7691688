// WordFileHandle: a binary file of 32-bit words read and written through the data-file adapter
// (engine/base/ZOMPal.h), and the file and folder operations the key map manager needs.
//
// Words travel in the machine's byte order unless byte swapping is on; a file therefore carries
// its writer's order, and a reader that recognises the other order by a tag word turns swapping
// on. A file created for writing reaches the disk only at a committing close, which replaces an
// existing file safely: until then, and after any failure, the old file stays whole.
//
// Statuses are 0 or of group 0x16; one handle belongs to one caller at a time.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"
#include "engine/base/ZOMPal.h"

inline constexpr uint8_t kCommandModuleWordFile = 0x16;

inline constexpr CommandStatus kStatusWordFileAlreadyOpen =
    commandError(kCommandModuleWordFile, 0x1C);  // 0xC116001C
inline constexpr CommandStatus kStatusWordFileCannotOpen =
    commandError(kCommandModuleWordFile, kReasonCannotOpen);  // 0xC1160024
// What a read past the end of the file answers.
inline constexpr CommandStatus kStatusWordFileShort =
    commandError(kCommandModuleWordFile, kReasonBadData);  // 0xC1160019

class WordFileHandle {
 public:
  WordFileHandle() = default;
  // Closes without writing anything.
  ~WordFileHandle();
  WordFileHandle(const WordFileHandle&) = delete;
  WordFileHandle& operator=(const WordFileHandle&) = delete;

  // The whole file is read into memory.
  CommandStatus openForReading(const char* path);
  // Nothing reaches the disk before close(true).
  CommandStatus openForWriting(const char* path);
  // commit true writes what was written (through the safe replacement), false drops it. 0 with
  // nothing open. A close that fails keeps the file, so that the destructor tries again.
  CommandStatus close(bool commit);

  CommandStatus readU32(uint32_t* value);
  CommandStatus writeU32(uint32_t value);
  // Bytes between the read position and the end of an open file; 0 when nothing is open.
  uint64_t remainingBytes();
  void toggleByteSwap() { swapBytes_ = 1 - swapBytes_; }
  bool swapsBytes() const { return swapBytes_ != 0; }

  static bool fileExists(const char* path);
  static CommandStatus removeEmptyFolder(const char* path);
  static CommandStatus deleteFolder(const char* path);
  // A file that does not exist counts as deleted.
  static CommandStatus deleteFile(const char* path);

 private:
  ZOMPalFile* file_ = nullptr;
  int32_t swapBytes_ = 0;
};
