/*
 * Storage (module 0x20): free space of the file system that holds a path.
 */
#ifndef ZOMSYSTEM_ZOMSTORAGE_H
#define ZOMSYSTEM_ZOMSTORAGE_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"
#include "zomsystem/zomfilepath.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The file system's free blocks (those reserved for the superuser included) times its block size,
   as a full 64-bit count. An empty or missing path 0xC0200002; another statvfs failure
   0xC0200022. */
ZOMStatus ZOMStorage_GetFreeSpace(const char* path, uint64_t* bytes);

/* The same for the directory part of a path object (ZOMFilePath_GetDirectory, whose failure is
   returned unchanged). */
ZOMStatus ZOMStorage_GetFreeSpaceForPath(const ZOMFilePath* path, uint64_t* bytes);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMSTORAGE_H */
