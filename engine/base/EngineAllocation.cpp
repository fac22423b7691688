#include "EngineAllocation.h"

uint32_t gConstructionFailed = 0;

void* engineOperatorNew(std::size_t size, const EngineAllocTag&) noexcept {
  return ::operator new(size, std::nothrow);
}

void* engineOperatorNewArray(std::size_t size, const EngineAllocTag&) noexcept {
  return ::operator new[](size, std::nothrow);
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
