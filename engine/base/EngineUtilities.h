// Small free functions of the engine's object-oriented code: text copies between 8-bit, UTF-16
// and UTF-8 buffers with capacity checks, a seed value and a random number in a range, and a sort
// predicate for 32-bit values. None keeps state; none writes past the capacity it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineResult.h"

// Each byte becomes the unit of the same value (no decoding), then a NUL unit. srcLength 0: the
// source is NUL-terminated. 13 for a null pointer; 89 when srcLength is not below dstCapacity.
EngineResult widenText8To16(char16_t* dst16, size_t dstCapacity, const char* src8,
                            size_t srcLength);

// Strict UTF-16 to UTF-8 (an unpaired surrogate fails), NUL-terminated. srcUnits 0: the source is
// NUL-terminated. 13 for a null pointer; 89 when 2 x srcUnits + 1 is not below dstCapacity, when
// the conversion fails or when the UTF-8 text and its NUL do not fit.
EngineResult convertText16ToUtf8(char* dst8, size_t dstCapacity, const char16_t* src16,
                                 size_t srcUnits);

// Zeroes all dstCapacity bytes and copies min(srcUnits, dstCapacity) units cut to their low byte.
// The result is NUL-terminated only when fewer than dstCapacity units were copied. lastIndex
// (optional) receives the index of the last byte written when one was; returns whether that
// index is not 0.
bool narrowText16To8(const char16_t* src16, size_t srcUnits, char* dst8, size_t dstCapacity,
                     size_t* lastIndex);

// The process id, divided by its last decimal digit when that is not 0, plus the seconds of the
// current time.
uint32_t engineSeedValue();

// low + (rand() / 2147483647.0) x (high - low), truncated: within [low, high] for high >= low.
uint32_t randomInRange(uint32_t low, uint32_t high);

bool lessU32(const uint32_t* a, const uint32_t* b);
