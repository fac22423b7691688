// The learning and language query commands: the session learns its own text, a caller's text (as
// it is, filtered through a word list, or read from a file), a text's tokens go to the session's
// token handler, the reset of the user's data is armed, the intents model is loaded with options,
// and the language list is asked about a language key.
//
// Long texts reach the session chunk by chunk through a TextScanner (TextScanning.h); a caller's
// progress callback is asked before each chunk, and a negative answer stops the command with that
// status.
#pragma once

#include <cstdint>

#include "engine/command/CommandTable.h"

// Source type (0-6) -> learning flags; a target (0-2) adds 0, 8 or 16.
inline constexpr uint32_t kLearnSourceFlags[] = {3, 2, 2, 2, 4, 35, 131};
inline constexpr uint32_t kLearnTargetFlags[] = {0, 8, 16};
// Flags that make the learning add the text's words to the user dictionary instead.
inline constexpr uint32_t kLearnAddsUserWords = 128;

// The learning flags of a source type and target; false when either is out of range.
bool learningFlagsFor(uint32_t sourceType, uint32_t target, uint32_t* flags);

// The learning flags of one chunk of a learned file: 129 for the first, 128 for the others, 2 more
// for the chunk that ends the text, 0x40 more when the request carries a value.
uint32_t fileChunkFlags(bool firstChunk, bool lastChunk, bool withValue);

// 0x7B to 0x7F, 0x8D and 0x8F.
CommandStatus learningCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second);
// 0x80000031 and 0x80000032.
CommandStatus languageQueryCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                   uintptr_t second);
