// "ConfigSettings.dat": the stored part of the configuration record, as 8-bit text in the data
// folder.
//
// Layout, one item per line, lines ended by LF (a CR before the LF is ignored when reading):
//   1                                the format version, hexadecimal; only 1 exists
//   then 25 pairs of lines:
//   [SuggConfig_fieldMask]           a key, exactly as in the table of ConfigSettingsFile.cpp
//   FF3                              its value, hexadecimal, upper-case, no leading zeros
// Keys are written in table order and matched ignoring case. Values are written whole, the
// three 64-bit fields included; reading takes the low 32 bits for the 32-bit fields.
//
// Reading never turns a damaged file into an all-zero configuration: it starts from the
// built-in defaults, takes the values up to the first line it cannot use, and reports the file
// as bad when it stopped early or a key was missing. The record then holds the defaults for
// every field that was not read, so the caller may keep it. Writing replaces the file safely
// (zomsystem/zomfilereplace.h).
#pragma once

#include <cstddef>

#include "engine/base/CommandStatus.h"
#include "engine/command/ConfigurationRecord.h"

inline constexpr CommandStatus kStatusConfigInvalidArgument =
    commandError(kCommandModuleConfiguration, kReasonInvalidArgument);  // 0xC1030005
inline constexpr CommandStatus kStatusConfigCannotOpen =
    commandError(kCommandModuleConfiguration, kReasonCannotOpen);  // 0xC1030024
inline constexpr CommandStatus kStatusConfigBadVersion =
    commandError(kCommandModuleConfiguration, kReasonBadVersion);  // 0xC1030008
inline constexpr CommandStatus kStatusConfigBadData =
    commandError(kCommandModuleConfiguration, kReasonBadData);  // 0xC1030019
inline constexpr CommandStatus kStatusConfigWriteFailed =
    commandError(kCommandModuleConfiguration, kReasonWriteFailed);  // 0xC103001A

// The stored fields, in file order.
inline constexpr size_t kConfigKeyCount = 25;

// Reads the file into *record. 0 when the file was whole. A file that cannot be opened gives
// 0xC1030024 and leaves *record untouched. Otherwise *record becomes the defaults overlaid with
// what was read, and the status says what was wrong: 0xC1030008 a version other than 1 (nothing
// read), 0xC1030019 an unknown or cut line, a value that is no hexadecimal number, a missing key,
// or a file far larger than any settings file.
CommandStatus readConfigSettings(const char* path, ConfigurationRecord* record);

// The same over the file's text.
CommandStatus parseConfigSettings(const char* text, size_t size, ConfigurationRecord* record);

// The file text of a record in buffer (NUL-terminated); its length, or 0 when it does not fit.
// kConfigSettingsTextCapacity always fits.
inline constexpr size_t kConfigSettingsTextCapacity = 2048;
size_t formatConfigSettings(const ConfigurationRecord& record, char* buffer, size_t capacity);

// Replaces the file with the record's settings. 0; 0xC1030024 when the file cannot be created;
// 0xC103001A when writing it fails. On failure the old file stays as it was.
CommandStatus writeConfigSettings(const char* path, const ConfigurationRecord* record);
