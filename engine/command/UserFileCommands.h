// The user file copy commands (0x160, 0x161; group 0x13, a created engine suffices) and the
// navigation word database commands (0x1A5, 0x1A6).
#pragma once

#include <cstdint>

#include "engine/command/CommandTable.h"

inline constexpr uint32_t kOpCopyUserFilesTo = 0x160;
inline constexpr uint32_t kOpCopyUserFilesFrom = 0x161;

// Bits of the core's mode byte.
inline constexpr uint8_t kModeByteSaveUserDictionary = 0x1;
inline constexpr uint8_t kModeByteCopyUserFiles = 0x2;

CommandStatus userFileCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second);
CommandStatus naviCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                          uintptr_t second);
