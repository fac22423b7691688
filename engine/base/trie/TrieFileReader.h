// Reads a trie image from a stdio file or stream, or from an engine data file (ZOMPal.h) at its
// current position, one section after another.
//
// The byte-moving functions switch on the backend that is open. A reader lives for one read of
// a trie; it closes only a file that it opened itself, never a caller's stream or data file. Its
// data-file context is in use from construction to destruction.
#pragma once

#include <cstdint>
#include <cstdio>

#include "ZOMPal.h"
#include "trie/TrieStatus.h"

class TrieFileReader {
 public:
  // What remaining() answers when the source does not say how many bytes it holds.
  static constexpr uint64_t kUnknownSize = UINT64_MAX;

  TrieFileReader();
  ~TrieFileReader();
  TrieFileReader(const TrieFileReader&) = delete;
  TrieFileReader& operator=(const TrieFileReader&) = delete;

  // Opens the file for binary reading; kTrieReadFailed when it cannot be opened.
  TrieStatus open(const char* path);
  // Reads from the caller's stream at its current position; the stream stays the caller's.
  TrieStatus open(FILE* stream);
  // Reads from the caller's data file at its position, which moves past what is read.
  TrieStatus open(ZOMPalFile* file);

  // Exactly n bytes into buffer: kTrieReadFailed when nothing is open, n is 0 or fewer bytes
  // come. From a data file, ZOMPal_Read's result as it is.
  TrieStatus read(void* buffer, uint64_t n);
  // Reads and drops n bytes through a fixed scratch buffer; nothing for n = 0.
  TrieStatus skip(uint64_t n);

  // Bytes left in the source when it is a regular file or a data file, else kUnknownSize. Lets a
  // reader refuse a stored size that the file cannot hold before allocating for it.
  uint64_t remaining() const { return remaining_; }

 private:
  enum class Backend { kNone, kStdio, kDataFile };

  void attach(FILE* file, bool closeFile);

  Backend backend_ = Backend::kNone;
  FILE* file_ = nullptr;
  ZOMPalContext context_;
  ZOMPalFile* dataFile_ = nullptr;
  bool closeFile_ = false;
  uint64_t remaining_ = kUnknownSize;
};
