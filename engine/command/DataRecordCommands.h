// The data record commands, opcodes 0xB5 to 0xB8 (group 0x0B): list the records of the data
// record table, all or only the available ones, and switch a dictionary record's `available` flag.
//
// Listing result (a block of kind 4 behind a ZOMDataRecordListHandle):
//   count ZOMDataRecordEntry (32 bytes each)
//   16 bytes {the engine's dictionary list, u32 its count}, released with the block
//   one ZOMDictionaryDetail per listed installed dictionary, each followed by its language texts
//   and rounded up to a multiple of 8 bytes, so that the next detail's pointers are aligned
#pragma once

#include "engine/command/CommandTable.h"

CommandStatus dataRecordCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                uintptr_t second);
