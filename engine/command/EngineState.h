// The engine state word: the process-wide bits that commands require. A command runs only when
// every bit of its required-state mask is set; with no engine the word is 0.
//
// The word is atomic, so that a command on one thread may test it while another switches a bit.
#pragma once

#include <cstdint>

inline constexpr uint32_t kEngineStateCreated = 0x01;         // the framework was constructed
inline constexpr uint32_t kEngineStateSessionReady = 0x02;    // the engine session works
inline constexpr uint32_t kEngineStateLanguageLoaded = 0x04;  // language data and settings read
inline constexpr uint32_t kEngineStateCustomKeymaps = 0x10;   // caller-chosen layouts are active

uint32_t engineState();
void setEngineStateBits(uint32_t bits);
void clearEngineStateBits(uint32_t bits);
// Back to 0, as when no engine exists.
void resetEngineState();
