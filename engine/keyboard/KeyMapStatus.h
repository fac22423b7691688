// Command statuses of the key map group (module 7), as the key map containers, the text key map
// writer and the key map manager's geometry operations return them. 0 is success; every error
// is 0xC107xxxx.
#pragma once

#include <cstdint>

using KeyMapStatus = uint32_t;

inline constexpr KeyMapStatus kKeyMapOk = 0;
inline constexpr KeyMapStatus kKeyMapSeekFailed = 0xC1070001;       // also: a close failed
inline constexpr KeyMapStatus kKeyMapNotListed = 0xC1070002;        // also: nothing to remove
inline constexpr KeyMapStatus kKeyMapBadArgument = 0xC1070005;      // also: unsafe descriptor text
inline constexpr KeyMapStatus kKeyMapNoKeys = 0xC1070007;           // a layout without keys
inline constexpr KeyMapStatus kKeyMapKeyWithoutCodes = 0xC1070008;  // a key without codes
inline constexpr KeyMapStatus kKeyMapNoMemory = 0xC107000A;
// No array given (the count is returned), or no keyboard geometry to fill.
inline constexpr KeyMapStatus kKeyMapMissingObject = 0xC107000F;
inline constexpr KeyMapStatus kKeyMapAlreadyListed = 0xC1070010;
inline constexpr KeyMapStatus kKeyMapArrayTooSmall = 0xC1070011;  // the count needed is returned
// A zero marker or blob length, or a blob whose counts, offsets or texts do not fit inside it.
inline constexpr KeyMapStatus kKeyMapBadContainer = 0xC1070013;
inline constexpr KeyMapStatus kKeyMapShortRead = 0xC1070019;
inline constexpr KeyMapStatus kKeyMapWriteFailed = 0xC107001A;
// The file does not open, or the container holds no matching layout.
inline constexpr KeyMapStatus kKeyMapNotFound = 0xC1070024;
inline constexpr KeyMapStatus kKeyMapDeleteRefused = 0xC107002A;
