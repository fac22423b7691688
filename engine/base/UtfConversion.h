// The engine's UTF-8/UTF-16 conversion with its small results, for code that converts texts in
// pieces through fixed buffers.
//
// Cursor style: the caller passes the addresses of its source and target cursors, the source
// end and the target end. Both cursors advance past what was converted; a stop leaves them before
// the character that caused it, so the caller can go on with more room or more input. Nothing is
// allocated.
//
// strict: an unpaired surrogate (UTF-16 input) fails with kUtfIllegal; otherwise it is encoded
// by itself. UTF-8 input must always be well-formed (isLegalUtf8Sequence).
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

inline constexpr EngineResult kUtfIllegal = 106;     // an illegal sequence
inline constexpr EngineResult kUtfCut = 107;         // the source ends inside a sequence
inline constexpr EngineResult kUtfTargetFull = 108;  // no room for the next character
inline constexpr EngineResult kUtfSingleBytes = 88;  // scanUtf8Text: no multi-byte sequence

EngineResult utf16ToUtf8(const char16_t** src, const char16_t* srcEnd, uint8_t** dst,
                         uint8_t* dstEnd, bool strict);
EngineResult utf8ToUtf16(const uint8_t** src, const uint8_t* srcEnd, char16_t** dst,
                         char16_t* dstEnd, bool strict);

// True when the length is 1 to 4 and the bytes are exactly one well-formed UTF-8 sequence.
bool isLegalUtf8Sequence(const uint8_t* bytes, size_t length);

// Checks a whole byte range: kUtfCut when the end cuts a sequence, kUtfIllegal at the first
// illegal one, else 1 when at least one multi-byte sequence was seen and kUtfSingleBytes when
// every byte stood alone.
EngineResult scanUtf8Text(const uint8_t* begin, const uint8_t* end);
