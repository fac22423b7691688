/*
 * Feeds one process-wide atomic total, either from the sanitizer's hooks or from replacements for
 * malloc, calloc and realloc. A counter remembers the total at its start and reports the
 * difference, while the engine's hook keeps a separate count and can refuse requests.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstddef>

#include "EngineAllocation.h"

#if defined(__SANITIZE_ADDRESS__)
#define IME_COUNT_WITH_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IME_COUNT_WITH_SANITIZER_HOOKS 1
#endif
#endif

namespace {

std::atomic<uint64_t> gAllocations{0};

}  // namespace

#if defined(IME_COUNT_WITH_SANITIZER_HOOKS)

// The sanitizer runtime's hook installer (sanitizer/allocator_interface.h, not installed with
// every compiler).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAllocation)(const volatile void*,
                                                                              size_t),
                                                         void (*onFree)(const volatile void*));

namespace {

void onAllocation(const volatile void*, size_t) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
}

// Frees are ignored: the total counts allocations made, not blocks still held.
void onFree(const volatile void*) {}

// The sanitizer keeps installed hooks for the life of the process.
void installHooks() {
  // The static initialiser runs once, so later counters do not install the hooks again.
  static const bool installed = [] {
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree);
    return true;
  }();
  (void)installed;
}

}  // namespace

#else

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);

// Forwarding to __libc_malloc avoids calling this function again. Counting comes first, so failed
// requests count too.
void* malloc(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(pointer, size);
}
}

namespace {

void installHooks() {}

}  // namespace

#endif

namespace alloccount {

AllocationCounter::AllocationCounter() {
  installHooks();
  setEngineAllocationHook(&AllocationCounter::onEngineAllocation, this);
  start_ = gAllocations.load(std::memory_order_relaxed);
}

// Clearing the hook keeps it from using a destroyed counter as its context.
AllocationCounter::~AllocationCounter() { setEngineAllocationHook(nullptr, nullptr); }

bool AllocationCounter::onEngineAllocation(size_t, void* context) {
  auto* self = static_cast<AllocationCounter*>(context);
  // With 2 allowed, two calls succeed and the third is refused, uncounted. UINT64_MAX is never
  // decremented.
  if (self->engineAllowed_ == 0) return false;
  if (self->engineAllowed_ != UINT64_MAX) --self->engineAllowed_;
  ++self->engineCount_;
  return true;
}

uint64_t AllocationCounter::count() const {
  return gAllocations.load(std::memory_order_relaxed) - start_;
}

// The limit on engine allocations stays in force across a reset.
void AllocationCounter::reset() {
  start_ = gAllocations.load(std::memory_order_relaxed);
  engineCount_ = 0;
}

}  // namespace alloccount
