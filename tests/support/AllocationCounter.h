// Counts the heap allocations of the process (malloc, calloc, realloc and every operator new)
// while a counter lives, so that a test or a benchmark can show that a piece of engine code
// allocates nothing. Under AddressSanitizer the allocator's hooks count; in other builds this
// support file takes the C allocation functions over and forwards them to the C library.
#pragma once

#include <cstdint>

namespace alloccount {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since construction or the last reset.
  uint64_t count() const;
  void reset();

 private:
  uint64_t start_;
};

}  // namespace alloccount
