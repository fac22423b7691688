/*
 * Critical sections: process-local recursive locks (status module 0x0C).
 *
 * A thread that holds a section may enter it again; each Enter and each successful TryEnter is
 * matched by one Leave, and another thread gets in only once the holder has left as often as it
 * entered. The output streams, the heaps and the error stack guard themselves with a section
 * when their creation flags ask for it.
 */
#ifndef ZOMSYSMEM_ZOMCRITSECTION_H
#define ZOMSYSMEM_ZOMCRITSECTION_H

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMAllocator ZOMAllocator;
typedef struct ZOMCritSection ZOMCritSection;

/* A new section taken zero-filled from the allocator (none: the system allocator). 0xC00C0005 for
   a null out; 0xC00C000A when there is no memory; 0xC00C0022 (errno as extra) when the platform
   refuses the mutex. */
ZOMStatus ZOMCritSection_Create(ZOMCritSection** section, ZOMAllocator* allocator);

/* Destroys the section and sets *section to null without waiting. The calling thread may still
   hold it: its entries are released first. 0xC00C0005 for a null address, 0xC00C001F for a null
   section. */
ZOMStatus ZOMCritSection_Destroy(ZOMCritSection** section);

/* Returns once the calling thread holds the section. 0xC00C001F for a null section. */
ZOMStatus ZOMCritSection_Enter(ZOMCritSection* section);

/* Takes the section without waiting: 0 when the calling thread now holds it (also when it held it
   already; the entry is counted), 0xC00C0017 when another thread holds it. */
ZOMStatus ZOMCritSection_TryEnter(ZOMCritSection* section);

/* Releases one entry of the calling thread. 0xC00C0007 when the calling thread does not hold the
   section (nothing changes). */
ZOMStatus ZOMCritSection_Leave(ZOMCritSection* section);

#ifdef __cplusplus
}

/* Holds a section, when there is one, for the life of the guard: how an object whose lock is
   optional guards an operation. */
class ZOMCritSectionGuard {
 public:
  explicit ZOMCritSectionGuard(ZOMCritSection* section) : section_(section) {
    if (section_ != nullptr) ZOMCritSection_Enter(section_);
  }
  ~ZOMCritSectionGuard() {
    if (section_ != nullptr) ZOMCritSection_Leave(section_);
  }
  ZOMCritSectionGuard(const ZOMCritSectionGuard&) = delete;
  ZOMCritSectionGuard& operator=(const ZOMCritSectionGuard&) = delete;

 private:
  ZOMCritSection* section_;
};
#endif

#endif /* ZOMSYSMEM_ZOMCRITSECTION_H */
