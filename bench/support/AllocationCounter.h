// Counts heap allocations while a benchmark asks for it: the engine's own forms through its
// allocation hook (strings, record arrays, engine objects) and everything else through a
// replaced global operator new. Include it in exactly one file of a benchmark executable.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "EngineAllocation.h"

namespace benchalloc {

inline std::atomic<bool> gCounting{false};
inline std::atomic<uint64_t> gAllocations{0};

[[gnu::noinline]] inline void* countedAllocation(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}

inline bool countEngineAllocation(std::size_t, void*) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  return true;
}

// Counts from construction to destruction (or stop), from zero.
class Counting {
 public:
  Counting() {
    setEngineAllocationHook(countEngineAllocation, nullptr);
    gAllocations = 0;
    gCounting = true;
  }
  ~Counting() { stop(); }
  Counting(const Counting&) = delete;
  Counting& operator=(const Counting&) = delete;
  uint64_t stop() {
    gCounting = false;
    setEngineAllocationHook(nullptr, nullptr);
    return gAllocations.load();
  }
  // Pauses and resumes counting, the hook staying installed.
  static void pause() { gCounting = false; }
  static void resume() { gCounting = true; }
};

}  // namespace benchalloc

// None of the replacements is inlined, so that the compiler never pairs the malloc and free
// inside them with the library's new and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  void* pointer = benchalloc::countedAllocation(size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return benchalloc::countedAllocation(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return benchalloc::countedAllocation(size);
}
[[gnu::noinline]] void operator delete(void* pointer) noexcept { std::free(pointer); }
[[gnu::noinline]] void operator delete[](void* pointer) noexcept { std::free(pointer); }
[[gnu::noinline]] void operator delete(void* pointer, std::size_t) noexcept { std::free(pointer); }
[[gnu::noinline]] void operator delete[](void* pointer, std::size_t) noexcept {
  std::free(pointer);
}
