// The dictionary list commands, opcodes 0x29 to 0x2F (group 0x04): the installed dictionaries
// with their languages and states, their distinct languages, one dictionary's state, the enable
// flags and order, the dictionary profile, a word's id and a dictionary's package value.
#pragma once

#include "engine/command/CommandTable.h"

CommandStatus dictionaryListCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                    uintptr_t second);
