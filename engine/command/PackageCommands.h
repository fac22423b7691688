// The package commands, opcodes 0xF1 to 0xF4: install a package of the last listed folder and
// register it, list a folder's package files, list the registered packages with their
// dictionaries, remove a registered package. Statuses are 0 or of group 0x0E (0x13 for the data
// folder query); a missing handle or path gives 0xC1010005.
#pragma once

#include "engine/api/ZOMEngine.h"
#include "engine/command/CommandTable.h"

// What an installed list tells about the dictionary of an item (kind 2) that the engine's list
// holds, followed by the language texts its information record points at.
struct PackageDictionaryDescription {
  uint32_t kind;
  uint32_t zero;
  ZOMDictionaryInfo info;
  ZOMDictionaryState state;
};
static_assert(sizeof(PackageDictionaryDescription) == 104);

CommandStatus packageCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                             uintptr_t second);
