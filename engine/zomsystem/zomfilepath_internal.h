// The layout of ZOMFilePath, shared by its portable and platform halves.
#ifndef ZOMSYSTEM_ZOMFILEPATH_INTERNAL_H
#define ZOMSYSTEM_ZOMFILEPATH_INTERNAL_H

#include <stdint.h>

#include "zomsystem/zomfilepath.h"

// Invariant: length <= capacity, and the text is NUL-terminated at index length.
struct ZOMFilePath {
  uint64_t length;
  uint64_t capacity;
  ZOMAllocator* allocator;
  // The capacity + 1 bytes of the text follow the record in the same allocation.
  char* text() { return reinterpret_cast<char*>(this + 1); }
  const char* text() const { return reinterpret_cast<const char*>(this + 1); }
  void truncate(uint64_t newLength) {
    length = newLength;
    text()[length] = '\0';
  }
};

#endif  // ZOMSYSTEM_ZOMFILEPATH_INTERNAL_H
