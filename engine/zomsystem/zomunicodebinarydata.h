/*
 * The loader of the Unicode data file "ZOMUnicodeData.bin" (status module 0x14).
 *
 * The file lies in the system context's working directory. It is a binary store (zomsystem/
 * zombinarystore.h) whose payload checksum is verified before anything is read; the payload holds
 * the 18 tables of zomunicodemanager/zomunicodedata.h one after the other, each a little-endian
 * u16 entry count and its entries of little-endian u16 units, read as they lie whatever byte
 * order the header has.
 *
 * A table without entries, or one that breaks its ordering rule, is refused (0xC0140004): the
 * searches of the Unicode module then never read outside a table and find what it holds. When
 * any step fails the tables read so far are freed and the record's pointers cleared, so nothing
 * is left to free twice. Failures of the path, file and store operations are returned as those
 * operations report them.
 */
#ifndef ZOMSYSTEM_ZOMUNICODEBINARYDATA_H
#define ZOMSYSTEM_ZOMUNICODEBINARYDATA_H

#include <stdint.h>

#include "zomsysmem/zommemory.h"
#include "zomsysmem/zomstatus.h"
#include "zomsystem/zombinaryfile.h"
#include "zomunicodemanager/zomunicodedata.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The file's name inside the working directory. */
#define ZOM_UNICODE_DATA_FILE_NAME "ZOMUnicodeData.bin"

/* Reads the file into data, whose table pointers must all be none, allocating the tables from
   allocator (none: the system allocator). 0xC0140005 for a null record, 0xC014000A without
   memory, 0xC0140004 for an empty or disordered table. */
ZOMStatus ZOMUnicodeData_Load(ZOMUnicodeData* data, ZOMAllocator* allocator);

/* Frees every table that is present through allocator and sets its pointer to none and its last
   index to 0. 0xC0140005 for a null record. */
ZOMStatus ZOMUnicodeData_Free(ZOMUnicodeData* data, ZOMAllocator* allocator);

/* Read one table at the file's position: the u16 count, then the entries (2, 3 or 1 units each)
   into a new zero-filled table from allocator. *table and *lastIndex are set only on success.
   Read failures are passed on; a count of 0 gives 0xC0140004; 0xC014000A without memory. */
ZOMStatus ZOMUnicodeData_ReadPairs(ZOMAllocator* allocator, ZOMBinaryFile* file, uint16_t** table,
                                   uint64_t* lastIndex);
ZOMStatus ZOMUnicodeData_ReadTriples(ZOMAllocator* allocator, ZOMBinaryFile* file, uint16_t** table,
                                     uint64_t* lastIndex);
ZOMStatus ZOMUnicodeData_ReadUnits(ZOMAllocator* allocator, ZOMBinaryFile* file, uint16_t** table,
                                   uint64_t* lastIndex);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMUNICODEBINARYDATA_H */
