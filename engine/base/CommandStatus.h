// The 32-bit status of an engine command.
//
// 0 is success; an error is 0xC1MMRRRR and a warning 0x81MMRRRR, where MM is the module byte of
// the command group that produced it and RRRR the reason. Callers outside the engine see these
// numbers, so they never change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using CommandStatus = uint32_t;

inline constexpr CommandStatus kCommandSuccess = 0;

constexpr CommandStatus commandError(uint8_t module, uint16_t reason) {
  return 0xC1000000u | (static_cast<uint32_t>(module) << 16) | reason;
}

// Module bytes of the command groups built so far.
inline constexpr uint8_t kCommandModuleEntry = 0x01;          // entry points, argument checks
inline constexpr uint8_t kCommandModuleConfiguration = 0x03;  // call mode, "ConfigSettings.dat"
inline constexpr uint8_t kCommandModuleLog = 0x0D;            // debug log and trace settings

// Reasons.
inline constexpr uint16_t kReasonFailed = 0x01;
inline constexpr uint16_t kReasonUnsupported = 0x02;  // also: unknown opcode
inline constexpr uint16_t kReasonInvalidArgument = 0x05;
inline constexpr uint16_t kReasonWrongState = 0x07;  // also: already set
inline constexpr uint16_t kReasonOutOfMemory = 0x0A;
inline constexpr uint16_t kReasonBadVersion = 0x08;
inline constexpr uint16_t kReasonBadData = 0x19;
inline constexpr uint16_t kReasonWriteFailed = 0x1A;
inline constexpr uint16_t kReasonCannotOpen = 0x24;

inline constexpr CommandStatus kStatusNullArgument =
    commandError(kCommandModuleEntry, kReasonInvalidArgument);  // 0xC1010005
inline constexpr CommandStatus kStatusOutOfMemory =
    commandError(kCommandModuleEntry, kReasonOutOfMemory);  // 0xC101000A

// The command status of an engine result r other than kResultSuccess: the reason
// kStatusReasonTable[r] in the low 16 bits under 0xC1MM. Indexed by the result value itself; entry
// 1 (success) is 0. Of the 125 entries every one not listed below is reason 1:
//   2: 3 6 8 20 37 38 42 44 50 65 92   5: 2 7 13 14 68 69 110   6: 19   7: 5 15
//   8: 22 23 25-29   9: 21   0x0A: 16   0x0D: 24 32 40   0x0F: 18   0x12: 33 34   0x19: 11
//   0x1A: 10 35 55 56 57   0x24: 9 30 31   0x2D: 119   0x2E: 121   0x2F: 122   0x30: 123
//   0x7C: 124
inline constexpr std::array<uint32_t, 125> kStatusReasonTable = {
    0x01, 0x00, 0x05, 0x02, 0x01, 0x07, 0x02, 0x05, 0x02, 0x24,  //   0-9
    0x1A, 0x19, 0x01, 0x05, 0x05, 0x07, 0x0A, 0x01, 0x0F, 0x06,  //  10-19
    0x02, 0x09, 0x08, 0x08, 0x0D, 0x08, 0x08, 0x08, 0x08, 0x08,  //  20-29
    0x24, 0x24, 0x0D, 0x12, 0x12, 0x1A, 0x01, 0x02, 0x02, 0x01,  //  30-39
    0x0D, 0x01, 0x02, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01,  //  40-49
    0x02, 0x01, 0x01, 0x01, 0x01, 0x1A, 0x1A, 0x1A, 0x01, 0x01,  //  50-59
    0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01, 0x05, 0x05,  //  60-69
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,  //  70-79
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,  //  80-89
    0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,  //  90-99
    0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,  // 100-109
    0x05, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x2D,  // 110-119
    0x01, 0x2E, 0x2F, 0x30, 0x7C,                                // 120-124
};

// The status a command group with module byte `module` returns for the engine result `result`:
// 0 for success (1), else (kStatusReasonTable[result] & 0xFFFF) | 0xC1MM0000. A result outside
// the table (negative, or above 124) has no reason of its own and gets the generic reason 1, as
// every unlisted result does.
constexpr CommandStatus statusFromResult(uint8_t module, int result) {
  if (result == 1) return kCommandSuccess;
  const bool inTable = result >= 0 && static_cast<std::size_t>(result) < kStatusReasonTable.size();
  const uint32_t reason =
      inTable ? kStatusReasonTable[static_cast<std::size_t>(result)] : kReasonFailed;
  return commandError(module, static_cast<uint16_t>(reason & 0xFFFFu));
}
