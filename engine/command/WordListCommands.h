// The word list commands, opcodes 0xC9 to 0xCC: the caller hands the engine a set of word lists
// (given to the session as option 171), drops it again, filters it and builds candidates from it.
// Whether lists are set, and the count of the record that set them, belong to the framework: a
// new engine starts without word lists. Statuses are of group 0x0C.
#pragma once

#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/command/CommandTable.h"

inline constexpr uint32_t kOpSetWordLists = 0xC9;
inline constexpr uint32_t kOpClearWordLists = 0xCA;
inline constexpr uint32_t kOpSetWordListFilter = 0xCB;
inline constexpr uint32_t kOpGetWordListCandidates = 0xCC;

inline constexpr uint8_t kCommandModuleWordLists = 0x0C;
inline constexpr uint32_t kSessionOptionWordLists = 171;

CommandStatus wordListCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second);
