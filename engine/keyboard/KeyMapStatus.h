// Command statuses of the key map group (module 7), as the key map containers, the text key map
// writer and the key map manager's geometry operations return them. 0 is success; every error
// is 0xC107xxxx.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"

using KeyMapStatus = CommandStatus;

inline constexpr uint8_t kCommandModuleKeyMap = 0x07;

constexpr KeyMapStatus keyMapError(uint16_t reason) {
  return commandError(kCommandModuleKeyMap, reason);
}

inline constexpr KeyMapStatus kKeyMapOk = kCommandSuccess;
// A seek or a close failed.
inline constexpr KeyMapStatus kKeyMapSeekFailed = keyMapError(0x01);
// The layout is not listed, or there is nothing to remove.
inline constexpr KeyMapStatus kKeyMapNotListed = keyMapError(0x02);
// A bad or missing argument, among them a descriptor text that is not safe in a file name.
inline constexpr KeyMapStatus kKeyMapBadArgument = keyMapError(0x05);
inline constexpr KeyMapStatus kKeyMapNoKeys = keyMapError(0x07);
inline constexpr KeyMapStatus kKeyMapKeyWithoutCodes = keyMapError(0x08);
inline constexpr KeyMapStatus kKeyMapNoMemory = keyMapError(0x0A);
// No array given (the count is returned), or no keyboard geometry to fill.
inline constexpr KeyMapStatus kKeyMapMissingObject = keyMapError(0x0F);
inline constexpr KeyMapStatus kKeyMapAlreadyListed = keyMapError(0x10);
// The caller's array is too small; the count needed is returned.
inline constexpr KeyMapStatus kKeyMapArrayTooSmall = keyMapError(0x11);
// A zero marker or blob length, or a blob whose counts, offsets or texts do not fit inside it.
inline constexpr KeyMapStatus kKeyMapBadContainer = keyMapError(0x13);
inline constexpr KeyMapStatus kKeyMapShortRead = keyMapError(0x19);
inline constexpr KeyMapStatus kKeyMapWriteFailed = keyMapError(0x1A);
// The file does not open, or the container holds no matching layout.
inline constexpr KeyMapStatus kKeyMapNotFound = keyMapError(0x24);
inline constexpr KeyMapStatus kKeyMapDeleteRefused = keyMapError(0x2A);
// A warning: a layout descriptor without tag, qualifier, name, subname or keyboard type.
inline constexpr KeyMapStatus kKeyMapIncompleteDescriptor = 0x81070005;

static_assert(kKeyMapBadContainer == 0xC1070013 && kKeyMapNotFound == 0xC1070024);
