// The engine's allocation forms and the construction-failure protocol of its object factories.
//
// Engine objects are allocated with `new (kEngineAlloc) T(...)`, which yields null instead of
// throwing when memory runs out; they are released with plain delete. A constructor whose own
// inner allocation fails (a container that cannot reserve its first room, say) sets
// gConstructionFailed to 1, and the factory then destroys the half-built object and returns
// null. createEngineObject is that factory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

struct EngineAllocTag {};
inline constexpr EngineAllocTag kEngineAlloc{};

// Memory from the global allocator, or null.
void* engineOperatorNew(std::size_t size, const EngineAllocTag& tag) noexcept;
void* engineOperatorNewArray(std::size_t size, const EngineAllocTag& tag) noexcept;

void* operator new(std::size_t size, const EngineAllocTag& tag) noexcept;
void* operator new[](std::size_t size, const EngineAllocTag& tag) noexcept;
// Used only if a constructor throws, which engine constructors never do.
void operator delete(void* pointer, const EngineAllocTag& tag) noexcept;
void operator delete[](void* pointer, const EngineAllocTag& tag) noexcept;

// Process-wide; factories run under the engine's command lock.
extern uint32_t gConstructionFailed;

// Clears the flag, allocates and constructs; a constructor that set the flag has its object
// destroyed again (through its virtual destructor, where it has one) and null is returned.
template <typename T, typename... Args>
T* createEngineObject(Args&&... args) {
  gConstructionFailed = 0;
  T* object = new (kEngineAlloc) T(std::forward<Args>(args)...);
  if (object != nullptr && gConstructionFailed != 0) {
    delete object;
    return nullptr;
  }
  return object;
}
