// The auto-text commands: shortcuts of two to four units that expand to longer texts, added,
// removed, read, listed and cleared in the auto-text store through the engine session.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"

class EngineFramework;

inline constexpr uint8_t kCommandModuleAutoText = 0x19;

inline constexpr uint32_t kOpAddAutoText = 0x173;     // shortcut, expansion
inline constexpr uint32_t kOpRemoveAutoText = 0x174;  // shortcut
inline constexpr uint32_t kOpGetAutoText = 0x175;     // shortcut, ZOMAutoTextHandle*
inline constexpr uint32_t kOpListAutoTexts = 0x176;   // ZOMAutoTextListHandle*
inline constexpr uint32_t kOpClearAutoTexts = 0x177;  // no arguments

inline constexpr CommandStatus kStatusAutoTextNoMemory =
    commandError(kCommandModuleAutoText, kReasonOutOfMemory);  // 0xC119000A

// A result handle (ResultBlock.h) that receives a copy of the expansion with its terminator.
struct ZOMAutoTextHandle {
  char16_t* text;
};

// One listed entry; the texts belong to the store and stay valid until it changes.
struct ZOMAutoTextEntry {
  uint64_t shortcutLength;   // units
  uint64_t expansionLength;  // units
  const char16_t* shortcut;
  const char16_t* expansion;
};
static_assert(sizeof(ZOMAutoTextEntry) == 32, "a listed auto-text entry is 32 bytes");

// A result handle that receives the entries in listing order; an empty listing sets count 0.
struct ZOMAutoTextListHandle {
  ZOMAutoTextEntry* entries;
  uint64_t count;
};

// 0 on success; 0xC1010005 for a missing argument; kStatusAutoTextNoMemory when a result block
// cannot be had (the list handle's count is then 0); other engine results through the reason
// table in group 0xC119.
CommandStatus autoTextCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t second);
