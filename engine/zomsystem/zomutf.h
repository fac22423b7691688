/*
 * Conversion between UTF-8 (bytes), UTF-16 (16-bit units) and UTF-32 (32-bit values) over
 * caller-supplied buffers, in all six directions, without allocating and without recording
 * anything on the error stack.
 *
 * Each converter takes the address of a source cursor, the end of the source (one past its last
 * unit), the address of a target cursor and the end of the target. It converts one character at a
 * time, writing a character only when all of its units fit; on return both cursors stand just
 * past what was converted, so a stop leaves them at the start of the character that caused it and
 * a long text can be converted through a fixed buffer in pieces.
 *
 * strict: 1 strict, 0 lenient. Status (module 0x18):
 *   0           all of the source was converted
 *   0xC0180011  the target is full; the character that did not fit is not consumed
 *   0xC0180013  illegal input (see each direction)
 *   0xC0180014  the source ends inside a surrogate pair (UTF-16 input) or inside a UTF-8 sequence
 *               (UTF-8 to UTF-32)
 *   0xC0180001  the source ends inside a UTF-8 sequence (UTF-8 to UTF-16)
 *   0xC018000F  a null cursor address
 *
 * UTF-8 input must be well-formed (ZOMUtf_IsLegalUtf8), so every decoded value is a Unicode scalar
 * value and the mode changes nothing. UTF-16 input: an unpaired surrogate stops strict mode with
 * 0xC0180013 and is converted as its own value in lenient mode. UTF-32 input to UTF-8: a value
 * above U+10FFFF becomes U+FFFD, the status becomes 0xC0180013 and conversion goes on; a
 * surrogate stops strict mode and is encoded as it is in lenient mode. UTF-32 input to UTF-16: a
 * value above U+10FFFF is skipped in strict mode (status 0xC0180013, conversion goes on) and
 * becomes U+FFFD in lenient mode; a surrogate stops strict mode and becomes U+FFFD in lenient
 * mode.
 *
 * Sizing: a UTF-16 unit needs at most 3 UTF-8 bytes, a supplementary character 4 bytes or two
 * UTF-16 units.
 */
#ifndef ZOMSYSTEM_ZOMUTF_H
#define ZOMSYSTEM_ZOMUTF_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "zomsysmem/zomstatus.h"

#ifdef __cplusplus
extern "C" {
#endif

ZOMStatus ZOMUtf_Utf16ToUtf8(const char16_t** source, const char16_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd, int32_t strict);
ZOMStatus ZOMUtf_Utf8ToUtf16(const uint8_t** source, const uint8_t* sourceEnd, char16_t** target,
                             char16_t* targetEnd, int32_t strict);
ZOMStatus ZOMUtf_Utf8ToUtf32(const uint8_t** source, const uint8_t* sourceEnd, char32_t** target,
                             char32_t* targetEnd, int32_t strict);
ZOMStatus ZOMUtf_Utf32ToUtf8(const char32_t** source, const char32_t* sourceEnd, uint8_t** target,
                             uint8_t* targetEnd, int32_t strict);
ZOMStatus ZOMUtf_Utf16ToUtf32(const char16_t** source, const char16_t* sourceEnd, char32_t** target,
                              char32_t* targetEnd, int32_t strict);
ZOMStatus ZOMUtf_Utf32ToUtf16(const char32_t** source, const char32_t* sourceEnd, char16_t** target,
                              char16_t* targetEnd, int32_t strict);

/* 1 when the length bytes form exactly one well-formed UTF-8 sequence of 1 to 4 bytes: no
   overlong form, no encoded surrogate, nothing above U+10FFFF. Else 0. */
int32_t ZOMUtf_IsLegalUtf8(const uint8_t* bytes, uint64_t length);

/* 256 entries: the number of bytes that follow a lead byte (0 for 0x00-0xBF, 1 for 0xC0-0xDF, 2
   for 0xE0-0xEF, 3 for 0xF0-0xF7, 4 for 0xF8-0xFB, 5 for 0xFC-0xFF). */
const uint8_t* ZOMUtf_TrailingBytes(void);
/* 7 entries: the lead-byte mark by sequence length 0 to 6. */
const uint8_t* ZOMUtf_FirstByteMarks(void);
/* 6 entries: what to subtract after accumulating a sequence of 1 to 6 bytes (each byte added
   after shifting the sum left by 6 bits). */
const uint32_t* ZOMUtf_Utf8Offsets(void);

#ifdef __cplusplus
}
#endif

#endif /* ZOMSYSTEM_ZOMUTF_H */
