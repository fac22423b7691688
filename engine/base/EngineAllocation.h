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
#include <cstring>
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

// The C heap forms of the engine's strings and record arrays: malloc and realloc that ask the
// allocation hook first. Their memory is released with free().
void* engineMalloc(std::size_t size) noexcept;
void* engineRealloc(void* pointer, std::size_t size) noexcept;

// Room for `count` objects of T from engineMalloc, every byte zero; null when memory runs out or
// the size does not fit. For tables of plain records and pointers, released with free().
template <typename T>
T* engineAllocateZeroed(std::size_t count) noexcept {
  if (count > SIZE_MAX / sizeof(T)) return nullptr;
  auto* block = static_cast<T*>(engineMalloc(count * sizeof(T)));
  if (block != nullptr) std::memset(static_cast<void*>(block), 0, count * sizeof(T));
  return block;
}

// A seam for tests and benchmarks: asked before every allocation of the forms above and of
// engineOperatorNew and engineOperatorNewArray, with the size wanted; false refuses it, and the
// form returns null as when memory runs out. Only tests and benchmarks install a hook; install and
// remove it while no other thread allocates. Null removes it.
using EngineAllocationHook = bool (*)(std::size_t size, void* context);
void setEngineAllocationHook(EngineAllocationHook hook, void* context);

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
