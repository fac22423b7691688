// Counts the heap allocations of the process (malloc, calloc, realloc and every operator new)
// while a counter lives, so that a test or a benchmark can show that a piece of engine code
// allocates nothing. Under AddressSanitizer the allocator's hooks count; in other builds this
// support file takes the C allocation functions over and forwards them to the C library.
//
// The counter also holds the engine's allocation hook (EngineAllocation.h) while it lives: it
// counts the engine's own allocation forms apart and can make them fail, to show what the code
// does when memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace alloccount {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Allocations since construction or the last reset: all of them, and the engine's own.
  uint64_t count() const;
  uint64_t engineCount() const { return engineCount_; }
  void reset();
  // The engine's allocation forms succeed `allowed` more times, then fail until told otherwise
  // (UINT64_MAX: never fail).
  void failEngineAllocationsAfter(uint64_t allowed) { engineAllowed_ = allowed; }

 private:
  static bool onEngineAllocation(size_t size, void* context);

  uint64_t start_;
  uint64_t engineCount_ = 0;
  uint64_t engineAllowed_ = UINT64_MAX;
};

}  // namespace alloccount
