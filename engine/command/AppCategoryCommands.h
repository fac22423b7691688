// The application category commands: which application the text is typed into and the category
// (1 generic, 2 gmail, 3 email, 4 social, 5 sms) under which the core counts its word pairs.
// Each relays one application-category operation of the engine core.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"

class EngineFramework;

inline constexpr uint8_t kCommandModuleAppCategory = 0x1A;

inline constexpr uint32_t kOpAddAppMapping = 0x17D;          // const char* app, uint32_t* out
inline constexpr uint32_t kOpSetAppMapping = 0x17E;          // const char* app, category
inline constexpr uint32_t kOpGetAppCategory = 0x17F;         // const char* app, uint32_t* out
inline constexpr uint32_t kOpGetDefaultAppCategory = 0x180;  // uint32_t* out
inline constexpr uint32_t kOpGetCurrentAppCategory = 0x181;  // uint32_t* out
inline constexpr uint32_t kOpSetCurrentAppCategory = 0x182;  // category
inline constexpr uint32_t kOpSetAppMapState = 0x183;         // state
inline constexpr uint32_t kOpGetAppMapState = 0x184;         // uint32_t* out

// 0 on success. A core result r other than 1 gives the reason of r in group 0xC11A and writes
// nothing. Every pointer the opcode takes must be given: 0xC1010005 otherwise.
CommandStatus appCategoryCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                                 uintptr_t second);
