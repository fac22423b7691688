// writeTextKeyMap: writes keyboard layout keys as a text key map (KeyMap.h) that the engine's
// KeyMap reads back. The file is always version 5 with one variant:
//
//   5 / "API-Converted" / "0x%08X" id / id (the layout number) /
//   (largest code count of any key) + 1 / keyboard type / 1 (variants) / 1 (variant id) /
//   key count, then per key: key id / "row,column" (its first two geometry words) /
//   code count + 1 / the special code line: key code | ((key flags | 8) << 16), i.e. with bit
//   0x80000 / one line per code: (code flags << 16) | character
//
// Flags pass through layoutFlagsToKeyMapAttributes. The file replaces an existing one only once
// it is complete, and a file that holds the same bytes already is not written at all.
#pragma once

#include <cstdint>

#include "KeyMapStatus.h"
#include "KeyboardLayout.h"

struct TextKeyMapRecord {
  uint32_t id;  // layout id and layout number
  uint32_t keyboardType;
  uint64_t keyCount;
  const LayoutKey* keys;
};

// 0x1 -> 0x1, 0x40000 -> 0x2 (symbol), 0x10000 -> 0x10, 0x20000 -> 0x20; other bits dropped.
uint32_t layoutFlagsToKeyMapAttributes(uint32_t flags);

// kKeyMapOk; kKeyMapBadArgument without record or path (or keys); kKeyMapNotFound when the file
// cannot be created; kKeyMapWriteFailed when a write or the commit fails (the old file stays).
// kKeyMapOk without a write when the file holds these bytes already.
KeyMapStatus writeTextKeyMap(const TextKeyMapRecord* record, const char* path);
