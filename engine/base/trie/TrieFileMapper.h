// Lays a trie image over memory without copying: a read-only mapping of a whole file, or the
// caller's own block.
//
// take() hands out the next n bytes in place and refuses (null) when fewer are left, so a short
// image can never be read past. A mapper that owns a file mapping releases it when destroyed;
// the mapped trie keeps its mapper for as long as it lives.
#pragma once

#include <cstdint>

#include "trie/TrieStatus.h"

class TrieFileMapper {
 public:
  TrieFileMapper() = default;
  ~TrieFileMapper();
  TrieFileMapper(const TrieFileMapper&) = delete;
  TrieFileMapper& operator=(const TrieFileMapper&) = delete;

  // Maps the whole file read-only; kTrieReadFailed when it cannot be opened or mapped (an empty
  // file cannot be mapped).
  TrieStatus open(const char* path);
  // Uses the caller's block, which must stay unchanged while anything taken from it is in use.
  TrieStatus open(const void* address, uint64_t size);

  // The next n bytes, or null when fewer than n are left (the cursor then stays where it is).
  const void* take(uint64_t n);
  bool skip(uint64_t n) { return take(n) != nullptr; }
  uint64_t available() const { return available_; }

  void swap(TrieFileMapper& other);

 private:
  void release();

  const char* cursor_ = nullptr;
  void* mapAddress_ = nullptr;  // null: nothing mapped
  uint64_t available_ = 0;
  uint64_t mappedSize_ = 0;
  int fd_ = -1;
};
