// Reads a trie image from a stdio file or stream, one section after another.
//
// The byte-moving functions switch on the backend that is open, so a further source (the
// engine's data files) is one more case in read() and skip(). A reader lives for one read of a
// trie; it closes only a file that it opened itself.
#pragma once

#include <cstdint>
#include <cstdio>

#include "trie/TrieStatus.h"

class TrieFileReader {
 public:
  // What remaining() answers when the source does not say how many bytes it holds.
  static constexpr uint64_t kUnknownSize = UINT64_MAX;

  TrieFileReader() = default;
  ~TrieFileReader();
  TrieFileReader(const TrieFileReader&) = delete;
  TrieFileReader& operator=(const TrieFileReader&) = delete;

  // Opens the file for binary reading; kTrieReadFailed when it cannot be opened.
  TrieStatus open(const char* path);
  // Reads from the caller's stream at its current position; the stream stays the caller's.
  TrieStatus open(FILE* stream);

  // Exactly n bytes into buffer: kTrieReadFailed when nothing is open, n is 0 or fewer bytes
  // come.
  TrieStatus read(void* buffer, uint64_t n);
  // Reads and drops n bytes through a fixed scratch buffer; nothing for n = 0.
  TrieStatus skip(uint64_t n);

  // Bytes left in the source when it is a regular file, else kUnknownSize. Lets a reader refuse
  // a stored size that the file cannot hold before allocating for it.
  uint64_t remaining() const { return remaining_; }

 private:
  enum class Backend { kNone, kStdio };

  void attach(FILE* file, bool closeFile);

  Backend backend_ = Backend::kNone;
  FILE* file_ = nullptr;
  bool closeFile_ = false;
  uint64_t remaining_ = kUnknownSize;
};
