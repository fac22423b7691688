// Bit tests over 32-bit flag words and the two engine-wide flags of the input manager.
//
// The auto-space flag records that the last commit appended a space after its candidate, so the
// next key can take it back; cursor moves and key processing clear it. The session-enabled flag
// is 1 in every running engine: the framework sets it right before it creates the session, and
// opening a session refuses to run while it is not 1. Both are process-wide and used only under
// the engine's command lock.
#pragma once

#include <cstdint>

inline bool testAnyFlag(const uint32_t* value, uint32_t mask) { return (*value & mask) != 0; }
inline bool testAllFlags(const uint32_t* value, uint32_t mask) { return (*value & mask) == mask; }
inline bool testNotAllFlags(const uint32_t* value, uint32_t mask) {
  return (*value & mask) != mask;
}

uint8_t autoSpaceFlag();
void setAutoSpaceFlag(uint8_t value);

uint8_t sessionEnabledFlag();
void setSessionEnabledFlag(uint8_t value);
