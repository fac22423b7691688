/*
 * Shared memory (module 0x1D). This platform offers none: opening and closing always fail, so a
 * memory file never opens on shared memory.
 */
#ifndef ZOMSYSMEM_ZOMMEMORYSHARE_H
#define ZOMSYSMEM_ZOMMEMORYSHARE_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMMemoryShare ZOMMemoryShare;

/* Records and returns 0xC01D0006 (0xC01D000F for a null handle address); stores nothing. */
ZOMStatus ZOMMemoryShare_Open(ZOMMemoryShare** handle, ZOMAllocator* allocator, const char* name,
                              uint64_t* capacity, int32_t writeFlag, int32_t createFlag);
/* Always null. */
void* ZOMMemoryShare_GetAddress(ZOMMemoryShare* handle);
/* Records and returns 0xC01D0006 (0xC01D000F for a null handle). */
ZOMStatus ZOMMemoryShare_Close(ZOMMemoryShare* handle, ZOMAllocator* allocator);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSMEM_ZOMMEMORYSHARE_H */
