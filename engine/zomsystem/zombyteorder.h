/*
 * Byte order of the engine's binary data files. The files hold their 16- and 32-bit values
 * big-endian and the platform is little-endian; the system context's swap flag (always 1 once the
 * system layer is initialised) makes these conversions reverse the bytes. Without a context there
 * is no flag and nothing is swapped.
 */
#ifndef ZOMSYSTEM_ZOMBYTEORDER_H
#define ZOMSYSTEM_ZOMBYTEORDER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint32_t ZOMByteOrder_FileToHost32(uint32_t value);
uint16_t ZOMByteOrder_FileToHost16(uint16_t value);
uint32_t ZOMByteOrder_HostToFile32(uint32_t value);
uint16_t ZOMByteOrder_HostToFile16(uint16_t value);

/* 1 on a little-endian host; HostIsBigEndian is its negation. */
uint32_t ZOMByteOrder_HostIsLittleEndian(void);
uint32_t ZOMByteOrder_HostIsBigEndian(void);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMBYTEORDER_H */
