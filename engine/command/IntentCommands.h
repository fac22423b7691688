// The intent and sentiment commands 0x149 to 0x14C: the intent results packed into one result
// block, a reset of the analysis, the sentiment of the typed text and the trending categories.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/command/CommandTable.h"
#include "engine/intents/IntentResult.h"

inline constexpr uint32_t kMaxPackedIntents = 10;

CommandStatus intentCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                            uintptr_t second);

// The payload bytes of the first count results: the items, then each item's five terminated
// texts (category name, phrase, time phrase, intent name, entities).
uint64_t intentBlockBytes(const std::vector<IntentResult>& results, size_t count);
// Writes the items and their texts into payload (bytes long); false, with nothing more written,
// when a text would pass the end.
bool packIntentItems(const std::vector<IntentResult>& results, size_t count, uint8_t* payload,
                     uint64_t bytes);
