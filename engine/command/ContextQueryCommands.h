// The option and context query commands: options by number and the core's option flags, word
// lookup by text, the tokens around the cursor, the core's auto-correction, and the reload of
// the dictionaries. Records: ContextQueryRecords.h.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"
#include "engine/command/ContextQueryRecords.h"
#include "engine/command/components/ContextQueryComponent.h"

class EngineFramework;

inline constexpr uint32_t kOpSetOptionValue = 0x191;         // ZOMOptionRequest*
inline constexpr uint32_t kOpGetOptionValue = 0x192;         // ZOMOptionRequest*
inline constexpr uint32_t kOpLookupWordId = 0x193;           // ZOMWordLookup*
inline constexpr uint32_t kOpSetOptionFlags = 0x194;         // CoreOptionRecord*
inline constexpr uint32_t kOpGetOptionFlags = 0x195;         // CoreOptionRecord*
inline constexpr uint32_t kOpApplyAutoCorrection = 0x196;    // ZOMAutoCorrectionRequest*
inline constexpr uint32_t kOpGetCurrentToken = 0x197;        // ZOMCurrentToken*
inline constexpr uint32_t kOpGetContextTokens = 0x198;       // ZOMContextTokenList**
inline constexpr uint32_t kOpReloadDictionaries = 0x199;     // no arguments
inline constexpr uint32_t kOpGetAutoCorrectionText = 0x19A;  // request, ZOMAutoCorrectionTexts*

// 0 on success; 0xC1180005 for a missing record; 0xC118000A when a copy cannot be had; other
// engine results through the reason table in group 0xC118 (kOpReloadDictionaries: 0xC102).
CommandStatus contextQueryCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                  uintptr_t second);
