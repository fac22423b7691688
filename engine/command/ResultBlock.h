// Result blocks: the heap blocks behind variable-sized command results.
//
// A command that hands back texts, lists or records puts them into one block allocated here and
// points the caller's result handle at the block's payload. A result handle is a record of the
// caller's whose first field is that payload pointer (null when the handle holds nothing); the
// rest of the handle is each command's own. The caller releases the handle with
// ZOMEngine_FreeResult.
//
// Block layout (heap, realloc/free):
//   u64 capacity     total bytes of the block, header included; a block never shrinks
//   u64 kind         what the payload owns (ResultKind), u32 in a u64 slot
//   u64 count        elements in the payload
//   u64 handleSize   bytes of the caller's handle cleared when the block is released
//   u64 owned        a pointer the block owns (what it means depends on the kind)
//   payload          capacity - 40 bytes
#pragma once

#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/base/CommandStatus.h"

struct ResultBlock {
  uint64_t capacity;
  uint64_t kind;
  uint64_t count;
  uint64_t handleSize;
  void* owned;

  uint8_t* payload() { return reinterpret_cast<uint8_t*>(this) + sizeof(ResultBlock); }
  uint64_t payloadCapacity() const { return capacity - sizeof(ResultBlock); }
};
static_assert(sizeof(ResultBlock) == 40, "the payload starts 40 bytes into the block");

enum ResultKind : uint32_t {
  kResultKindPlain = 1,           // owns nothing
  kResultKindDictionaryList = 2,  // owns the engine's dictionary list (released by its owner)
  kResultKindDataPairs = 3,       // payload starts with count ResultDataPair, each data malloc'ed
  kResultKindRecordSnapshot = 4,  // owns a record snapshot (released by its owner)
  kResultKindPackageList = 5,     // owns the string pairs behind a package list (its owner)
  kResultKindStringPairs = 6,     // owned: count StringPair records, or null
};

struct ResultDataPair {
  void* data;
  uint64_t length;
};

struct StringPair {
  char* first;
  char* second;
};

// Kinds 2, 4 and 5 own memory whose layout belongs to the modules that fill them; each of those
// modules installs its release function here once (before it hands out its first block). The
// function frees what the block owns and clears the block's count and owned pointer. A kind
// without an installed function releases nothing. Returns the function installed before; kinds
// other than 2, 4 and 5 are refused (null returned, nothing installed).
using ResultPayloadRelease = void (*)(ResultBlock* block);
ResultPayloadRelease setResultPayloadRelease(uint32_t kind, ResultPayloadRelease release);

// Frees both texts of count records and then the record array. Each record begins with its two
// owned texts {char*, char*}; recordSize (at least sizeof(StringPair)) is the distance between
// records, so records that carry more after their texts can be released too. Null does nothing.
void freeStringPairArray(void* records, uint64_t count, uint64_t recordSize = sizeof(StringPair));

extern "C" {

// Gives the handle a block with at least payloadBytes of zeroed payload and returns it, with the
// handle's first field pointing at the payload. What the handle held before is released by its
// kind and its block is reused when large enough. The caller then fills kind, count, handleSize
// and owned. Null when memory runs out or the handle is null; the handle is then cleared.
ResultBlock* ZOMEngine_AllocResult(void* handle, uint64_t payloadBytes);

// ZOMEngine_FreeResult (declared with the public entry points) releases what the handle holds
// and clears the handle: its first handleSize bytes, and always at least the payload pointer.

// Frees what the block's kind owns; the block itself stays. Null does nothing.
void ZOMEngine_ReleaseResultPayload(ResultBlock* block);

}  // extern "C"
