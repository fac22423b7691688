// The key input and composition commands, opcodes 0x42 to 0x63: single keys, whole texts,
// deletions around the cursor, the prediction context, cursor moves in the text and in the
// composition, session options, and queries of the composition. The session does the work; the
// inline text component answers the snapshot and input-mode commands and keeps the revision that
// every change of the text bumps.
//
// Statuses: 0xC1010005 for a missing required record; the session's failures through the reason
// table with module 0x06; a key refused for length (a composition of 255 units or 15 conversion
// segments) is not an error: result kind 0x20 and status 0. ZOM_CMD_PROCESS_KEY answers
// 0xFFFFFFFF when an alphabetic key ended the word.
#pragma once

#include <cstdint>

#include "engine/api/ZOMEngine.h"
#include "engine/command/CommandTable.h"

inline constexpr CommandStatus kStatusKeyEndedWord = 0xFFFFFFFFu;

// Opcodes of the group that the public header does not name.
inline constexpr uint32_t kOpLookupKey = 0x43;
inline constexpr uint32_t kOpSelectReplacement = 0x46;
inline constexpr uint32_t kOpReplaceText = 0x49;
inline constexpr uint32_t kOpSetCompositionAttributes = 0x4B;
inline constexpr uint32_t kOpGetCursorPosition = 0x4C;
inline constexpr uint32_t kOpSetCursorPosition = 0x4D;
inline constexpr uint32_t kOpQueryInputState = 0x50;
inline constexpr uint32_t kOpSetBufferText = 0x52;
inline constexpr uint32_t kOpSetSessionOption = 0x53;
inline constexpr uint32_t kOpGetSessionOption = 0x54;
inline constexpr uint32_t kOpMatchCase = 0x55;
inline constexpr uint32_t kOpDeleteInComposition = 0x56;
inline constexpr uint32_t kOpMoveCompositionCursor = 0x57;
inline constexpr uint32_t kOpGetCompositionInfo = 0x58;
inline constexpr uint32_t kOpGetCompositionState = 0x5A;
inline constexpr uint32_t kOpInsertSpecialText = 0x5D;
inline constexpr uint32_t kOpRevertLastCommit = 0x5E;
inline constexpr uint32_t kOpFinishWord = 0x5F;
inline constexpr uint32_t kOpSetSessionState = 0x61;
inline constexpr uint32_t kOpSelectOrProcessKey = 0x62;
inline constexpr uint32_t kOpGetSecondaryText = 0x63;

// The record of ZOM_CMD_REPLACE_TEXT: last < 0 stands for the text's last unit.
struct ZOMReplaceRecord {
  int32_t first;
  int32_t last;
  const char16_t* text;
  uint64_t length;
};

// The records of ZOM_CMD_SET_SESSION_OPTION and ZOM_CMD_GET_SESSION_OPTION.
struct ZOMSessionOptionRecord {
  uint32_t id;
  uint32_t size;
  uint64_t value;  // the value itself for sizes up to 8, else a pointer to it
};

// Every opcode of 0x42 to 0x63.
CommandStatus keyInputCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second);
