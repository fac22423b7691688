// The candidate and suggestion configuration commands: 0x141 (candidates), 0x143 and 0x144 (the
// suggestion configuration), 0x14D and 0x14E (the search mode) and 0x14F (search candidates),
// answered by the framework's suggestion component.
#pragma once

#include <cstdint>

#include "engine/command/CommandTable.h"

CommandStatus suggestionCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                uintptr_t second);
