// Replacing a file whole without ever leaving it half-written: the new contents go to
// "<path>.tmp" beside the target, are flushed to the disk, and the temporary file is renamed over
// the target. Until that rename the old file is untouched; after it the new one is complete. A
// failure at any step removes the temporary file and leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdio>

// The file-system steps of a replacement; tests override single steps to make them fail.
class FileReplaceSteps {
 public:
  virtual ~FileReplaceSteps() = default;
  virtual FILE* create(const char* path);  // empty file, for writing
  virtual bool write(FILE* file, const void* data, size_t size);
  virtual bool flushToDisk(FILE* file);
  virtual bool close(FILE* file);
  virtual bool rename(const char* from, const char* to);
  virtual void remove(const char* path);
  // Makes the rename itself durable; a failure here loses nothing, so it is not reported.
  virtual void syncFolderOf(const char* path);
};

FileReplaceSteps& defaultFileReplaceSteps();

enum class ReplaceResult {
  kReplaced,
  kCannotCreate,  // the temporary file could not be made; nothing changed
  kWriteFailed,   // writing, flushing, closing or renaming failed; nothing changed
};

ReplaceResult replaceFile(const char* path, const void* data, size_t size,
                          FileReplaceSteps& steps = defaultFileReplaceSteps());
