/*
 * Sends bytes to the backend that was opened, in the order of the calls. An open() must come
 * first, and another is refused until close() sets the backend back to kNone. The bytes go out
 * through write(), which zeroFill() feeds from a block of zeros.
 */
#include "trie/TrieFileWriter.h"

#include <unistd.h>

#include <algorithm>

TrieFileWriter::TrieFileWriter() { ZOMPal_InitContext(&context_); }

TrieFileWriter::~TrieFileWriter() {
  // The result is dropped here, so a caller who must know whether the file reached the disk calls
  // close() first.
  close();
  ZOMPal_ReleaseContext(&context_);
}

TrieStatus TrieFileWriter::open(const char* path) {
  if (backend_ != Backend::kNone || path == nullptr) return kTrieWriteFailed;
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return kTrieWriteFailed;
  backend_ = Backend::kStdio;
  file_ = file;
  closeFile_ = true;
  return kTrieSuccess;
}

TrieStatus TrieFileWriter::open(FILE* stream) {
  if (backend_ != Backend::kNone || stream == nullptr) return kTrieWriteFailed;
  backend_ = Backend::kStdio;
  file_ = stream;
  closeFile_ = false;
  return kTrieSuccess;
}

TrieStatus TrieFileWriter::open(ZOMPalFile* file) {
  if (backend_ != Backend::kNone || file == nullptr) return kTrieWriteFailed;
  backend_ = Backend::kDataFile;
  dataFile_ = file;
  closeFile_ = false;
  return kTrieSuccess;
}

TrieStatus TrieFileWriter::write(const void* data, uint64_t n) {
  switch (backend_) {
    case Backend::kNone:
      return kTrieFalse;
    case Backend::kStdio:
      if (n == 0 || data == nullptr) return kTrieWriteFailed;
      if (std::fwrite(data, 1, n, file_) != n) return kTrieWriteFailed;
      if (std::fflush(file_) != 0) return kTrieWriteFailed;
      return kTrieSuccess;
    case Backend::kDataFile:
      // The count passed on is 32 bits wide; a larger n is refused rather than cut short by the
      // cast.
      if (n == 0 || data == nullptr || n > UINT32_MAX) return kTrieWriteFailed;
      return ZOMPal_Write(&context_, dataFile_, static_cast<uint32_t>(n), data);
  }
  return kTrieFalse;
}

TrieStatus TrieFileWriter::zeroFill(uint64_t n) {
  static const char kZeros[1024] = {};
  while (n > 0) {
    const uint64_t piece = std::min<uint64_t>(n, sizeof kZeros);
    const TrieStatus status = write(kZeros, piece);
    if (status != kTrieSuccess) return status;
    n -= piece;
  }
  return kTrieSuccess;
}

TrieStatus TrieFileWriter::close() {
  TrieStatus status = kTrieSuccess;
  if (backend_ == Backend::kStdio && closeFile_) {
    // The flush comes first because fsync only covers data that has already left the stdio buffer.
    if (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0) status = kTrieWriteFailed;
    // Runs even after a failed flush or sync, so the FILE is released in either case.
    if (std::fclose(file_) != 0) status = kTrieWriteFailed;
  }
  // With the backend at kNone, a second close() does nothing and returns kTrieSuccess.
  backend_ = Backend::kNone;
  file_ = nullptr;
  dataFile_ = nullptr;
  closeFile_ = false;
  return status;
}
