// The records the engine session takes keys, texts and state requests in: one key as the command
// interface hands it over, a text to insert with the deletions that come first, and the record a
// state query fills.
#pragma once

#include <cstdint>

#include "ByteArray.h"
#include "WideString.h"

inline constexpr uint32_t kKeyFlagAmbiguous = 0x1;
inline constexpr uint32_t kKeyFlagCapitalizeAtStart = 0x2;
inline constexpr uint32_t kKeyFlagUppercase = 0x4;
inline constexpr uint32_t kKeyFlagNoLearning = 0x8;
inline constexpr uint32_t kKeyFlagByKeyCode = 0x10;
inline constexpr uint32_t kKeyFlagByGroup = 0x20;
inline constexpr uint32_t kKeyFlagLiteral = 0x40;
inline constexpr uint32_t kKeyFlagJoin = 0x80;
inline constexpr uint32_t kKeyFlagHangul = 0x200;

// The token kind processKey classifies a character with.
inline constexpr int32_t kClassifyCharacter = -1;

struct KeyEvent {
  uint32_t flags = 0;
  char16_t character = 0;           // 0 is refused
  char16_t effectiveCharacter = 0;  // what is really typed: set from character on entry
  uint32_t keyCode = 0;             // with kKeyFlagByKeyCode or kKeyFlagByGroup
};

struct TextInsertion {
  uint32_t flags = 0;  // key flags 0x1, 0x2, 0x4, 0x8
  const char16_t* text = nullptr;
  uint32_t length = 0;
  uint32_t deleteBefore = 0;
  uint32_t deleteAfter = 0;
};

// Bits of InputStateRecord's masks.
inline constexpr uint32_t kStateAtTextEnd = 0x1;
inline constexpr uint32_t kStateSentenceStart = 0x2;
inline constexpr uint32_t kStateHasText = 0x4;
inline constexpr uint32_t kStateAmbiguous = 0x8;
inline constexpr uint32_t kStatePunctuation = 0x10;
inline constexpr uint32_t kStateUppercase = 0x20;
inline constexpr uint32_t kStateSuggested = 0x40;
inline constexpr uint32_t kStateWord = 0x80;
inline constexpr uint32_t kStateCursor = 0x100;
inline constexpr uint32_t kStateComposition = 0x200;

struct InputStateRecord {
  uint32_t requestMask = 0;
  uint32_t answeredMask = 0;
  WideString wordText;
  ByteArray attributes;
  uint64_t markedOffset = 0;
  uint64_t markedStart = 0;
  uint64_t cursor = 0;
  uint64_t textLength = 0;
  uint64_t compositionCursor = 0;
  uint64_t compositionLength = 0;
  uint64_t convertedLength = 0;
  WideString keyCodes;  // per character: key code, group or 0xFFFF
};
