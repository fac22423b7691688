// A ZOMAllocator for tests: serves every request from the system allocator, counts what it hands
// out and takes back, and can refuse requests after a given number, so tests can check that an
// operation allocates nothing, frees what it allocated, or copes with running out of memory.
#ifndef TESTS_SUPPORT_ZOMTESTALLOCATOR_H
#define TESTS_SUPPORT_ZOMTESTALLOCATOR_H

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "zomsysmem/zommemory.h"

namespace zomtest {

class CountingAllocator {
 public:
  CountingAllocator() {
    handle_.owner = this;
    ZOMAllocator& ops = handle_.ops;
    ops.Destroy = [](ZOMAllocator** allocator) {
      *allocator = nullptr;
      return ZOM_SUCCESS;
    };
    ops.SetFailureMode = [](ZOMAllocator* a, uint32_t mode, uint64_t threshold) {
      self(a)->failureMode = mode;
      self(a)->failureThreshold = threshold;
    };
    ops.GetFootprint = [](ZOMAllocator* a) -> uint64_t { return self(a)->live() * 16; };
    ops.Calloc = [](ZOMAllocator* a, uint64_t count, uint64_t size) -> void* {
      return self(a)->take(std::calloc(count, size));
    };
    ops.Free = [](ZOMAllocator* a, void* pointer) {
      if (pointer != nullptr) ++self(a)->frees;
      std::free(pointer);
    };
    ops.Malloc = [](ZOMAllocator* a, uint64_t size) -> void* {
      return self(a)->take(std::malloc(size));
    };
    ops.Realloc = [](ZOMAllocator* a, void* pointer, uint64_t size) -> void* {
      ++self(a)->reallocs;
      return std::realloc(pointer, size);
    };
    ops.CopyText = [](ZOMAllocator* a, const char* text, uint64_t length) -> char* {
      char* copy = static_cast<char*>(self(a)->take(std::malloc(length + 1)));
      if (copy != nullptr) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
      }
      return copy;
    };
    ops.Report = [](ZOMAllocator* a) { ++self(a)->reports; };
  }
  CountingAllocator(const CountingAllocator&) = delete;
  CountingAllocator& operator=(const CountingAllocator&) = delete;

  ZOMAllocator* get() { return &handle_.ops; }

  // Requests beyond this many further allocations return null.
  void refuseAfter(uint64_t allowed) {
    limited_ = true;
    remaining_ = allowed;
  }
  uint64_t live() const { return allocations - frees; }

  uint64_t allocations = 0;
  uint64_t frees = 0;
  uint64_t reallocs = 0;
  uint64_t reports = 0;
  uint32_t failureMode = 0;
  uint64_t failureThreshold = 0;

 private:
  // The allocator object the layer sees: the operations, then the way back to the counter.
  struct Handle {
    ZOMAllocator ops;
    CountingAllocator* owner;
  };
  static CountingAllocator* self(ZOMAllocator* allocator) {
    return reinterpret_cast<Handle*>(allocator)->owner;
  }
  void* take(void* block) {
    if (block == nullptr) return nullptr;
    if (limited_ && remaining_-- == 0) {
      remaining_ = 0;
      std::free(block);
      return nullptr;
    }
    ++allocations;
    return block;
  }

  Handle handle_{};
  bool limited_ = false;
  uint64_t remaining_ = 0;
};

}  // namespace zomtest

#endif  // TESTS_SUPPORT_ZOMTESTALLOCATOR_H
