// The engine's entry points as they answer when no engine can be created: creation fails with
// reason 7 (a part not set up), every command finds the engine state missing, destruction finds
// no engine, no result block is ever handed out, and only the interface version is known.
#include "engine/api/ZOMEngine.h"

namespace {

constexpr ZOMCommandStatus kNullArgument = 0xC1010005;
constexpr ZOMCommandStatus kStateMissing = 0xC1010007;
constexpr ZOMCommandStatus kNoEngine = 0x81010002;

}  // namespace

extern "C" {

ZOMCommandStatus ZOMEngine_Create(const ZOMEngineOptions*) { return kStateMissing; }

ZOMCommandStatus ZOMEngine_Destroy(void) { return kNoEngine; }

// The interface version is answered without an engine, as the engine answers it.
ZOMCommandStatus ZOMEngine_GetVersion(uint16_t* major, uint16_t* minor, uint16_t* build,
                                      uint16_t* revision) {
  if (major == nullptr || minor == nullptr || build == nullptr || revision == nullptr)
    return kNullArgument;
  *major = 0;
  *minor = 62;
  *build = 0;
  *revision = 0;
  return 0;
}

ZOMCommandStatus ZOMEngine_Call(uint32_t, uintptr_t, uintptr_t) { return kStateMissing; }

ZOMCommandStatus ZOMEngine_FreeResult(void* handle) {
  return handle == nullptr ? kNullArgument : 0;
}

}  // extern "C"
