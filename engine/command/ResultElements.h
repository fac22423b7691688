// Element results: the result blocks of commands whose answer is a run of elements that the
// caller reads through a handle {u64-aligned data pointer, u64 element count}. The header records
// kind 1 (owns nothing), the element count and the handle's 16 bytes.
//
// Kept apart from ResultBlock.h so that engine modules whose own records share a name with the
// public header's (the key map layer's LayoutDescriptor) can fill results without including it.
#pragma once

#include <cstdint>

// The caller's handle of an element result.
struct ElementResultHandle {
  void* data;
  uint64_t count;
};

// Gives the handle a zeroed payload of payloadBytes holding count elements and returns the
// payload; the handle's count is set. Null when memory runs out (the handle is then cleared).
uint8_t* allocateElementResult(ElementResultHandle* handle, uint64_t payloadBytes, uint64_t count);
