// The command table: one constant row per opcode, sorted by opcode as unsigned 32-bit numbers,
// with the handler, the state bits the command requires and the module byte of its statuses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/CommandStatus.h"

class EngineFramework;

// first and second are the command's two arguments: addresses or plain values, as the opcode
// defines them.
using CommandHandler = CommandStatus (*)(EngineFramework* framework, uint32_t opcode,
                                         uintptr_t first, uintptr_t second);

// An argument that carries an address, as the record type the opcode defines.
template <typename T>
T* commandArgument(uintptr_t value) {
  return reinterpret_cast<T*>(value);
}

struct CommandRow {
  uint32_t opcode;
  CommandHandler handler;
  uint32_t requiredState;  // EngineState.h bits, all of which must be set
  uint8_t module;          // the command group's module byte
};

inline constexpr size_t kCommandCount = 160;

// The row of an opcode by binary search; null when the table has none.
const CommandRow* findCommand(uint32_t opcode);
// The whole table, for tests.
const CommandRow* commandTable();
