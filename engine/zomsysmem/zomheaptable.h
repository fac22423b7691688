/*
 * The allocator table of the binned and the ordered heap. Each heap implements a few operations
 * itself (plain: Malloc, Free, Realloc; debug: the At forms of Calloc, Free, Malloc and Realloc,
 * and the final report); every other entry is built here and reaches the heap through its own
 * table, so both heaps behave alike wherever they are meant to. Internal to the two heaps.
 */
#ifndef ZOMSYSMEM_ZOMHEAPTABLE_H
#define ZOMSYSMEM_ZOMHEAPTABLE_H

#include <stdint.h>
#include <string.h>

#include "zomsysmem/zomheapdebug.h"
#include "zomsysmem/zommemory.h"

namespace zomheap {

/* A copy of count units followed by a 0 unit in memory from calloc, or null. */
template <typename Unit>
Unit* copyUnits(void* memory, const Unit* text, uint64_t count) {
  if (memory != nullptr) memcpy(memory, text, count * sizeof(Unit));
  return static_cast<Unit*>(memory);
}

inline bool copyable(const void* text, uint64_t count) {
  return text != nullptr && count != UINT64_MAX;
}

/* ---- plain mode: calloc and the copies go through Malloc and Calloc; the At forms drop the
   site ---- */

inline void* plainCalloc(ZOMAllocator* a, uint64_t count, uint64_t size) {
  const uint64_t bytes = saturatingProduct(count, size);
  void* memory = a->Malloc(a, bytes);
  if (memory != nullptr) memset(memory, 0, bytes);
  return memory;
}
inline char* plainCopyText(ZOMAllocator* a, const char* text, uint64_t length) {
  return copyable(text, length) ? copyUnits(a->Calloc(a, length + 1, 1), text, length) : nullptr;
}
inline uint32_t* plainCopyText32(ZOMAllocator* a, const uint32_t* text, uint64_t count) {
  return copyable(text, count) ? copyUnits(a->Calloc(a, count + 1, sizeof(uint32_t)), text, count)
                               : nullptr;
}
inline void* callocAtIgnored(ZOMAllocator* a, uint64_t count, uint64_t size, const char*, int32_t) {
  return a->Calloc(a, count, size);
}
inline void freeAtIgnored(ZOMAllocator* a, void* pointer, const char*, int32_t) {
  a->Free(a, pointer);
}
inline void* mallocAtIgnored(ZOMAllocator* a, uint64_t size, const char*, int32_t) {
  return a->Malloc(a, size);
}
inline void* reallocAtIgnored(ZOMAllocator* a, void* pointer, uint64_t size, const char*, int32_t) {
  return a->Realloc(a, pointer, size);
}
inline char* copyTextAtIgnored(ZOMAllocator* a, const char* text, uint64_t length, const char*,
                               int32_t) {
  return a->CopyText(a, text, length);
}
inline uint32_t* copyText32AtIgnored(ZOMAllocator* a, const uint32_t* text, uint64_t count,
                                     const char*, int32_t) {
  return a->CopyText32(a, text, count);
}
inline void nothing(ZOMAllocator*) {}
inline void nothingAt(ZOMAllocator*, const char*, int32_t) {}

/* ---- debug mode: the copies go through CallocAt; the plain forms name the heap's own source
   file and a fixed line as the site ---- */

inline char* debugCopyTextAt(ZOMAllocator* a, const char* text, uint64_t length, const char* file,
                             int32_t line) {
  return copyable(text, length) ? copyUnits(a->CallocAt(a, length + 1, 1, file, line), text, length)
                                : nullptr;
}
inline uint32_t* debugCopyText32At(ZOMAllocator* a, const uint32_t* text, uint64_t count,
                                   const char* file, int32_t line) {
  if (!copyable(text, count)) return nullptr;
  return copyUnits(a->CallocAt(a, count + 1, sizeof(uint32_t), file, line), text, count);
}
inline void reportAt(ZOMAllocator* a, const char*, int32_t) { a->Report(a); }

template <const char* File>
struct OwnSite {
  static void* calloc(ZOMAllocator* a, uint64_t count, uint64_t size) {
    return a->CallocAt(a, count, size, File, __LINE__);
  }
  static void free(ZOMAllocator* a, void* pointer) { a->FreeAt(a, pointer, File, __LINE__); }
  static void* malloc(ZOMAllocator* a, uint64_t size) {
    return a->MallocAt(a, size, File, __LINE__);
  }
  static void* realloc(ZOMAllocator* a, void* pointer, uint64_t size) {
    return a->ReallocAt(a, pointer, size, File, __LINE__);
  }
  static char* copyText(ZOMAllocator* a, const char* text, uint64_t length) {
    return a->CopyTextAt(a, text, length, File, __LINE__);
  }
  static uint32_t* copyText32(ZOMAllocator* a, const uint32_t* text, uint64_t count) {
    return a->CopyText32At(a, text, count, File, __LINE__);
  }
};

/* The operations every heap table has whatever its mode. */
struct CommonOperations {
  ZOMStatus (*destroy)(ZOMAllocator** allocator);
  void (*setFailureMode)(ZOMAllocator* allocator, uint32_t mode, uint64_t threshold);
  uint64_t (*getFootprint)(ZOMAllocator* allocator);
};

struct PlainOperations {
  void* (*malloc)(ZOMAllocator* allocator, uint64_t size);
  void (*free)(ZOMAllocator* allocator, void* pointer);
  void* (*realloc)(ZOMAllocator* allocator, void* pointer, uint64_t size);
};

struct DebugOperations {
  void* (*callocAt)(ZOMAllocator* allocator, uint64_t count, uint64_t size, const char* file,
                    int32_t line);
  void (*freeAt)(ZOMAllocator* allocator, void* pointer, const char* file, int32_t line);
  void* (*mallocAt)(ZOMAllocator* allocator, uint64_t size, const char* file, int32_t line);
  void* (*reallocAt)(ZOMAllocator* allocator, void* pointer, uint64_t size, const char* file,
                     int32_t line);
  void (*report)(ZOMAllocator* allocator);
};

inline ZOMAllocator plainTable(const CommonOperations& common, const PlainOperations& plain) {
  return ZOMAllocator{common.destroy,
                      common.setFailureMode,
                      common.getFootprint,
                      plainCalloc,
                      plain.free,
                      plain.malloc,
                      plain.realloc,
                      plainCopyText,
                      plainCopyText32,
                      nothing,
                      nothing,
                      nothing,
                      callocAtIgnored,
                      freeAtIgnored,
                      mallocAtIgnored,
                      reallocAtIgnored,
                      copyTextAtIgnored,
                      copyText32AtIgnored,
                      nothingAt,
                      nothingAt,
                      nothingAt};
}

template <const char* File>
ZOMAllocator debugTable(const CommonOperations& common, const DebugOperations& debug) {
  using Site = OwnSite<File>;
  return ZOMAllocator{common.destroy,
                      common.setFailureMode,
                      common.getFootprint,
                      Site::calloc,
                      Site::free,
                      Site::malloc,
                      Site::realloc,
                      Site::copyText,
                      Site::copyText32,
                      debug.report,
                      nothing,
                      nothing,
                      debug.callocAt,
                      debug.freeAt,
                      debug.mallocAt,
                      debug.reallocAt,
                      debugCopyTextAt,
                      debugCopyText32At,
                      reportAt,
                      nothingAt,
                      nothingAt};
}

}  // namespace zomheap

#endif /* ZOMSYSMEM_ZOMHEAPTABLE_H */
