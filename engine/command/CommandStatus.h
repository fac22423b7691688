// The 32-bit status of an engine command.
//
// 0 is success; an error is 0xC1MMRRRR and a warning 0x81MMRRRR, where MM is the module byte of
// the command group that produced it and RRRR the reason. Callers outside the engine see these
// numbers, so they never change.
#pragma once

#include <cstdint>

using CommandStatus = uint32_t;

inline constexpr CommandStatus kCommandSuccess = 0;

constexpr CommandStatus commandError(uint8_t module, uint16_t reason) {
  return 0xC1000000u | (static_cast<uint32_t>(module) << 16) | reason;
}

// Module bytes of the command groups built so far.
inline constexpr uint8_t kCommandModuleEntry = 0x01;          // entry points, argument checks
inline constexpr uint8_t kCommandModuleConfiguration = 0x03;  // call mode, "ConfigSettings.dat"

// Reasons.
inline constexpr uint16_t kReasonInvalidArgument = 0x05;
inline constexpr uint16_t kReasonOutOfMemory = 0x0A;
inline constexpr uint16_t kReasonBadVersion = 0x08;
inline constexpr uint16_t kReasonBadData = 0x19;
inline constexpr uint16_t kReasonWriteFailed = 0x1A;
inline constexpr uint16_t kReasonCannotOpen = 0x24;

inline constexpr CommandStatus kStatusNullArgument =
    commandError(kCommandModuleEntry, kReasonInvalidArgument);  // 0xC1010005
inline constexpr CommandStatus kStatusOutOfMemory =
    commandError(kCommandModuleEntry, kReasonOutOfMemory);  // 0xC101000A
