/*
 * Stores two process-wide flag bytes, auto-space starting at 0 and session-enabled at 1, behind
 * plain getters and setters.
 */
#include "input/EngineFlags.h"

namespace {

uint8_t gAutoSpaceFlag = 0;
uint8_t gSessionEnabledFlag = 1;

}  // namespace

uint8_t autoSpaceFlag() { return gAutoSpaceFlag; }
void setAutoSpaceFlag(uint8_t value) { gAutoSpaceFlag = value; }

uint8_t sessionEnabledFlag() { return gSessionEnabledFlag; }
void setSessionEnabledFlag(uint8_t value) { gSessionEnabledFlag = value; }
