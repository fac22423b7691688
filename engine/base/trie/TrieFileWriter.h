// Writes a trie image to a stdio file or stream, or into an engine data file (ZOMPal.h) at its
// current position, one section after another.
//
// As with the reader, the byte-moving functions switch on the backend that is open. Every stdio
// write is flushed, so a failure shows at the write that caused it; a data file collects the
// image in memory until its owner commits it. The writer closes only a file that it opened
// itself. Its data-file context is in use from construction to destruction.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ZOMPal.h"
#include "trie/TrieStatus.h"

class TrieFileWriter {
 public:
  TrieFileWriter();
  ~TrieFileWriter();
  TrieFileWriter(const TrieFileWriter&) = delete;
  TrieFileWriter& operator=(const TrieFileWriter&) = delete;

  // Creates (or truncates) the file for binary writing; kTrieWriteFailed when it cannot.
  TrieStatus open(const char* path);
  // Writes into the caller's stream at its current position; the stream stays the caller's.
  TrieStatus open(FILE* stream);
  // Writes into the caller's data file at its position; the file stays the caller's to close.
  TrieStatus open(ZOMPalFile* file);

  // kTrieFalse when nothing is open; kTrieWriteFailed for n = 0, a short write or a failed
  // flush. Into a data file, ZOMPal_Write's result as it is.
  TrieStatus write(const void* data, uint64_t n);
  // n zero bytes; nothing for n = 0.
  TrieStatus zeroFill(uint64_t n);

  // Forces a file the writer opened itself to the disk and closes it; the result tells whether
  // everything written is there. Nothing to do for a caller's stream.
  TrieStatus close();

 private:
  enum class Backend { kNone, kStdio, kDataFile };

  Backend backend_ = Backend::kNone;
  FILE* file_ = nullptr;
  ZOMPalFile* dataFile_ = nullptr;
  ZOMPalContext context_;
  bool closeFile_ = false;
};
