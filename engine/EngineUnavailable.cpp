// The engine's entry points as they answer when no engine can be created: creation fails with
// reason 7 (a part not set up), every command finds the engine state missing, destruction finds
// no engine, and no result block is ever handed out.
#include "command/ZOMEngine.h"

namespace {

constexpr ZOMCommandStatus kNullArgument = 0xC1010005;
constexpr ZOMCommandStatus kStateMissing = 0xC1010007;
constexpr ZOMCommandStatus kNoEngine = 0x81010002;

}  // namespace

extern "C" {

ZOMCommandStatus ZOMEngine_Create(const ZOMEngineOptions*) { return kStateMissing; }

ZOMCommandStatus ZOMEngine_Destroy(void) { return kNoEngine; }

// Without an engine library there is no interface version to report.
ZOMCommandStatus ZOMEngine_GetVersion(uint16_t*, uint16_t*, uint16_t*, uint16_t*) {
  return kStateMissing;
}

ZOMCommandStatus ZOMEngine_Call(uint32_t, uintptr_t, uintptr_t) { return kStateMissing; }

ZOMCommandStatus ZOMEngine_FreeResult(void* handle) {
  return handle == nullptr ? kNullArgument : 0;
}

}  // extern "C"
