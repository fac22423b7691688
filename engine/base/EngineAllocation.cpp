/*
 * Puts one optional hook in front of the engine's heap requests. Each form asks allowed first and
 * returns null on a refusal, so a refusal looks like exhausted memory to the caller.
 */
#include "EngineAllocation.h"

#include <atomic>
#include <cstdlib>

uint32_t gConstructionFailed = 0;

namespace {

// Atomic so that threads allocating while no hook is installed never race with each other.
std::atomic<EngineAllocationHook> gHook{nullptr};
std::atomic<void*> gHookContext{nullptr};

bool allowed(std::size_t size) {
  const EngineAllocationHook hook = gHook.load(std::memory_order_relaxed);
  return hook == nullptr || hook(size, gHookContext.load(std::memory_order_relaxed));
}

}  // namespace

void setEngineAllocationHook(EngineAllocationHook hook, void* context) {
  // Hook and context are two separate relaxed stores, so an allocating thread could see one
  // without the other; hence the rule to install only while none allocates.
  gHookContext.store(context, std::memory_order_relaxed);
  gHook.store(hook, std::memory_order_relaxed);
}

void* engineMalloc(std::size_t size) noexcept {
  return allowed(size) ? std::malloc(size) : nullptr;
}

void* engineRealloc(void* pointer, std::size_t size) noexcept {
  // A refusal leaves the old block untouched and still owned by the caller, as a failed realloc
  // does.
  return allowed(size) ? std::realloc(pointer, size) : nullptr;
}

void* engineOperatorNew(std::size_t size, const EngineAllocTag&) noexcept {
  return allowed(size) ? ::operator new(size, std::nothrow) : nullptr;
}

void* engineOperatorNewArray(std::size_t size, const EngineAllocTag&) noexcept {
  return allowed(size) ? ::operator new[](size, std::nothrow) : nullptr;
}

void* operator new(std::size_t size, const EngineAllocTag& tag) noexcept {
  return engineOperatorNew(size, tag);
}

void* operator new[](std::size_t size, const EngineAllocTag& tag) noexcept {
  return engineOperatorNewArray(size, tag);
}

void operator delete(void* pointer, const EngineAllocTag&) noexcept { ::operator delete(pointer); }

void operator delete[](void* pointer, const EngineAllocTag&) noexcept {
  ::operator delete[](pointer);
}
