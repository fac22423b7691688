/*
 * Reads bytes in sequence from the one source that was opened, and counts down what is left where
 * the size is known. Each open() picks the backend and sets remaining_; read() checks a request
 * against that count before it touches the source, and skip() is built on read(). The backend
 * never goes back to kNone, so a reader can be opened successfully only once.
 */
#include "trie/TrieFileReader.h"

#include <sys/stat.h>

#include <algorithm>

TrieFileReader::TrieFileReader() { ZOMPal_InitContext(&context_); }

TrieFileReader::~TrieFileReader() {
  if (closeFile_ && file_ != nullptr) std::fclose(file_);
  ZOMPal_ReleaseContext(&context_);
}

void TrieFileReader::attach(FILE* file, bool closeFile) {
  backend_ = Backend::kStdio;
  file_ = file;
  closeFile_ = closeFile;
  remaining_ = kUnknownSize;
  struct stat status;
  const int fd = fileno(file);
  // Pipes and other sources that are not regular files have no usable size, so remaining_ stays at
  // kUnknownSize and the check in read() is left out.
  if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
  const off_t position = ftello(file);
  // A stream can stand past the end of its file; the subtraction would then wrap to a huge count.
  if (position >= 0 && position <= status.st_size) {
    remaining_ = static_cast<uint64_t>(status.st_size - position);
  }
}

TrieStatus TrieFileReader::open(const char* path) {
  if (backend_ != Backend::kNone || path == nullptr) return kTrieReadFailed;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return kTrieReadFailed;
  attach(file, true);
  return kTrieSuccess;
}

TrieStatus TrieFileReader::open(FILE* stream) {
  if (backend_ != Backend::kNone || stream == nullptr) return kTrieReadFailed;
  attach(stream, false);
  return kTrieSuccess;
}

TrieStatus TrieFileReader::open(ZOMPalFile* file) {
  if (backend_ != Backend::kNone || file == nullptr) return kTrieReadFailed;
  backend_ = Backend::kDataFile;
  dataFile_ = file;
  remaining_ = kUnknownSize;
  uint32_t size = 0;
  if (file->buffer != nullptr && ZOMPal_GetFileSize(&context_, file, &size) == kResultSuccess &&
      file->position <= size) {
    // Only the bytes after the current position count: a file of 100 bytes at position 40 leaves
    // 60.
    remaining_ = size - file->position;
  }
  return kTrieSuccess;
}

TrieStatus TrieFileReader::read(void* buffer, uint64_t n) {
  if (n == 0 || buffer == nullptr) return kTrieReadFailed;
  switch (backend_) {
    case Backend::kNone:
      return kTrieReadFailed;
    case Backend::kStdio:
      if (remaining_ != kUnknownSize && n > remaining_) return kTrieReadFailed;
      if (std::fread(buffer, 1, n, file_) != n) return kTrieReadFailed;
      if (remaining_ != kUnknownSize) remaining_ -= n;
      return kTrieSuccess;
    case Backend::kDataFile: {
      // ZOMPal_Read takes a 32-bit count, and the cast below would cut 2^32 + 1 down to 1.
      if (n > UINT32_MAX || (remaining_ != kUnknownSize && n > remaining_)) return kTrieReadFailed;
      const TrieStatus status = ZOMPal_Read(&context_, dataFile_, static_cast<uint32_t>(n), buffer);
      if (status == kTrieSuccess && remaining_ != kUnknownSize) remaining_ -= n;
      return status;
    }
  }
  return kTrieReadFailed;
}

TrieStatus TrieFileReader::skip(uint64_t n) {
  char scratch[1024];
  while (n > 0) {
    // Skipping 2500 bytes takes reads of 1024, 1024 and 452.
    const uint64_t piece = std::min<uint64_t>(n, sizeof scratch);
    const TrieStatus status = read(scratch, piece);
    if (status != kTrieSuccess) return status;
    n -= piece;
  }
  return kTrieSuccess;
}
