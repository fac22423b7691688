/*
 * Fletcher-16 (module 0x10) as the engine's checksummed files compute it: the first sum is kept
 * between 0 and 254 by one conditional subtraction per byte; the second sum accumulates in an
 * unreduced 32-bit value that wraps, and is reduced modulo 255 only when the value is taken. The
 * value is ((second mod 255) << 8) | first. Up to 16,909,320 bytes this equals the published
 * Fletcher-16; beyond, every wrap of the second sum lowers it by 1 modulo 255, and the engine's
 * writers and readers agree because both compute this way.
 *
 * Null pointers are the only failure: recorded as 0xC010000F.
 */
#ifndef ZOMCODE_ZOMFLETCHER16_H
#define ZOMCODE_ZOMFLETCHER16_H

#include <stdint.h>

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ZOMFletcher16Context {
  uint16_t first;  /* 0 to 254 after every byte */
  uint32_t second; /* unreduced until the value is taken */
} ZOMFletcher16Context;

ZOMStatus ZOMFletcher16_Init(ZOMFletcher16Context* context);
/* A null context or data leaves the context unchanged. */
void ZOMFletcher16_Update(ZOMFletcher16Context* context, const void* data, uint64_t length);
/* Stores the reduced second sum back, so a second call gives the same value and later updates go
   on from the reduced sum. 0 for a null context. */
uint16_t ZOMFletcher16_GetValue(ZOMFletcher16Context* context);
/* 0 for null data. */
uint16_t ZOMFletcher16_Compute(const void* data, uint64_t length);
/* The running first sum from start over the bytes (one subtraction of 255 when a sum exceeds
   254); start itself for null data, recording nothing. */
uint32_t ZOMFletcher16_AddBytes(uint32_t start, const void* data, uint64_t length);
/* 255 minus the low byte of value. */
uint8_t ZOMFletcher16_Complement(uint32_t value);

#ifdef __cplusplus
}
#endif

#endif /* ZOMCODE_ZOMFLETCHER16_H */
