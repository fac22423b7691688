// The link commands, opcodes 0x12D to 0x12F: words converted between the two English dictionaries
// that share a link file, a "general" one and an "sms" one. 0x12D lists the two directions as
// language pairs; 0x12E converts a range of the input, 0x12F a given text. Statuses are of group
// 0x11.
#pragma once

#include <cstdint>

#include "engine/command/CommandTable.h"

inline constexpr uint8_t kCommandModuleLinks = 0x11;

// The value both conversions hand on to the link-file manager.
inline constexpr uint32_t kLinkPassOverValue = 1204;

// Link directions.
inline constexpr uint32_t kLinkNone = 0;
inline constexpr uint32_t kLinkSmsToGeneral = 1;
inline constexpr uint32_t kLinkGeneralToSms = 2;

class LanguageList;

// The direction from the source to the target language key: 2 general to SMS, 1 SMS to general,
// 0 otherwise, also when a key has no language.
uint32_t linkDirection(const LanguageList& languages, uint32_t sourceKey, uint32_t targetKey);

CommandStatus linkCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                          uintptr_t second);
