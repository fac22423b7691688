/*
 * CRC-32 of ISO-HDLC / IEEE 802.3 (module 0x11): reflected, polynomial 0xEDB88320, register
 * preset to 0xFFFFFFFF, result complemented; through a 256-entry table, one byte at a time, or
 * eight with the built-in table.
 *
 * A context holds the finished CRC of what it was fed (0 for nothing), so any split of the input
 * into updates gives the value of one ZOMCrc32_Compute over the whole. The caller owns the context;
 * it needs no release. Null pointers are the only failure: recorded as 0xC011000F.
 */
#ifndef ZOMCODE_ZOMCRC32_H
#define ZOMCODE_ZOMCRC32_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMCrc32Context {
  uint32_t value;
  const uint32_t* table; /* 256 entries */
} ZOMCrc32Context;

/* The built-in table of the polynomial 0xEDB88320 (constant data, shareable by any thread). */
const uint32_t* ZOMCrc32_GetTable(void);
/* Fills table[0..255] for the reflected polynomial; with 0xEDB88320 it yields the built-in table.
 */
void ZOMCrc32_BuildTable(uint32_t* table, uint32_t polynomial);

/* Value 0 and the table stored (a null table too; the next update then fails). */
ZOMStatus ZOMCrc32_Init(ZOMCrc32Context* context, const uint32_t* table);
ZOMStatus ZOMCrc32_InitDefault(ZOMCrc32Context* context);
/* A null context, data or table leaves the context unchanged. */
void ZOMCrc32_Update(ZOMCrc32Context* context, const void* data, uint64_t length);
/* 0 for a null context. */
uint32_t ZOMCrc32_GetValue(const ZOMCrc32Context* context);
/* 0 for null data or table. */
uint32_t ZOMCrc32_Compute(const void* data, uint64_t length, const uint32_t* table);
uint32_t ZOMCrc32_ComputeDefault(const void* data, uint64_t length);

#ifdef __cplusplus
}
#endif

#endif /* ZOMCODE_ZOMCRC32_H */
