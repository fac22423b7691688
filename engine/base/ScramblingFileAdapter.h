// ScramblingFileAdapter: the data-file adapter (ZOMPal.h) for files stored scrambled.
//
// A file opened through it is loaded whole and descrambled in memory at once; its owner then
// reads and writes plain data with the ordinary ZOMPal_* functions; a flush or a committing
// close scrambles the image, writes it and (a flush) descrambles it again. Every open, flush and
// close names the scheme (FileScrambler.h), which must be the same for one file throughout.
//
// Writing goes through the adapter's safe rewrite: a failed flush or close leaves the file on
// disk as it was. Not copyable; one owner, one thread at a time.
#pragma once

#include <cstdint>

#include "EngineResult.h"
#include "FileScrambler.h"
#include "ZOMPal.h"

class ScramblingFileAdapter {
 public:
  ScramblingFileAdapter();
  ~ScramblingFileAdapter();
  ScramblingFileAdapter(const ScramblingFileAdapter&) = delete;
  ScramblingFileAdapter& operator=(const ScramblingFileAdapter&) = delete;

  ZOMPalContext* context() { return &context_; }

  // The file descrambled in memory, or null.
  ZOMPalFile* openForReading(const char* path) { return openForReading(path, 0); }
  ZOMPalFile* openForReading(const char* path, int32_t scheme);
  ZOMPalFile* openForUpdate(const char* path) { return openForUpdate(path, 0); }
  ZOMPalFile* openForUpdate(const char* path, int32_t scheme);

  // Writes the whole image scrambled and keeps the file open with plain data: 1; 13 for a null
  // file or a loaded one without its handle; 0 for a failed file or one without an image; the
  // failure of the write otherwise (the file is then marked failed and its close returns 0).
  EngineResult flushFile(ZOMPalFile* file) { return flushFile(file, 0); }
  EngineResult flushFile(ZOMPalFile* file, int32_t scheme);

  // Scrambles the image and commits it (ZOMPal_CloseFileEx). 0 for a null or failed file; 13
  // for a loaded file without its handle; 15 without an image; else the commit's result: 12 for
  // a file opened for reading, whose handle cannot write. With release the file is freed
  // whatever the result; without it, a file that stays open keeps its plain image.
  EngineResult closeFile(ZOMPalFile* file) { return closeFile(file, 1, 0); }
  EngineResult closeFile(ZOMPalFile* file, uint32_t release) { return closeFile(file, release, 0); }
  EngineResult closeFileWithScheme(ZOMPalFile* file, int32_t scheme) {
    return closeFile(file, 1, scheme);
  }
  EngineResult closeFile(ZOMPalFile* file, uint32_t release, int32_t scheme);

  // Scrambles or descrambles the whole image in place; schemes other than 0 and 1 do nothing.
  void applyScrambler(ZOMPalFile* file, int32_t scheme);

  // Copies length bytes from offset of the open file, as they stand in its image, into a new
  // file at path (replacing one that is there only when the copy is complete). 18 null file or
  // path; 13 range past the end (nothing created); 12 the target cannot be made; 11 short read;
  // 10 short write; 16 without memory; else 1.
  EngineResult extractToFile(ZOMPalFile* file, const char* path, uint32_t offset, uint32_t length,
                             uint32_t chunkSize);

 private:
  ZOMPalFile* openDescrambled(ZOMPalFile* file, int32_t scheme);

  ZOMPalContext context_;
  FileScrambler scrambler_;
};
