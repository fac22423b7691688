// The key map commands, opcodes 0x65 to 0x71: each checks its arguments (a missing one gives
// 0xC1010005) and forwards to the framework's key map list component, whose statuses (0 or
// 0xC107xxxx, the warning 0x81070005) it returns unchanged.
#pragma once

#include "engine/command/CommandTable.h"

CommandStatus keyMapCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                            uintptr_t second);
