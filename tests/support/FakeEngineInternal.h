// What the fake engine's entry points and its command handlers share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/FakeEngine.h"

namespace test::fake {

inline constexpr ZOMCommandStatus kNullArgument = 0xC1010005;
inline constexpr ZOMCommandStatus kUnknownOpcode = 0xC1010002;
inline constexpr ZOMCommandStatus kStateMissing = 0xC1010007;

// One command: its name for the call log, how its arguments read, and what it does.
struct Command {
  uint32_t opcode;
  const char* name;
  std::string (*describe)(uintptr_t first, uintptr_t second);
  ZOMCommandStatus (*run)(FakeEngine& engine, uintptr_t first, uintptr_t second);
};

// The command of `opcode`, or null.
const Command* findCommand(uint32_t opcode);
// The opcode named `name` ("PROCESS_KEY"), or 0.
uint32_t opcodeNamed(const std::string& name);

// A zero-filled result block with the engine's 40-byte header; its payload is pointed at by the
// first member of `handle`, which may hold an earlier block (released first).
void* allocateResult(void* handle, size_t payloadBytes, uint64_t kind, uint64_t count,
                     uint64_t handleBytes);

// Forgets the candidate list and inline texts the engine keeps for its callers.
void clearEngineBuffers();

}  // namespace test::fake
