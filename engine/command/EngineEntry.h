// The engine's entry points (declared in ZOMEngine.h) keep one framework and the engine state
// word. This header gives the rest of the command interface the engine lock and the statuses the
// entry points and the dispatcher answer with.
//
// Concurrency: commands may come from any thread. ZOMEngine_Create and ZOMEngine_Destroy hold a
// process-wide creation guard for their whole run, and every command holds it shared, so a
// command from another thread waits until the engine is whole or gone; commands that the creating
// or destroying thread issues itself pass. A thread inside a command, or holding the engine lock,
// cannot create or destroy the engine (0xC1010007): it would wait for itself. In serialised mode
// every command also holds the engine lock, a recursive mutex: a handler may issue further
// commands on its own thread. The guard is always taken before the engine lock.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"

class EngineFramework;

inline constexpr CommandStatus kStatusUnknownCommand =
    commandError(kCommandModuleEntry, kReasonUnsupported);  // 0xC1010002
inline constexpr CommandStatus kStatusTimedLockUnsupported =
    commandError(kCommandModuleEntry, 0x06);  // 0xC1010006
inline constexpr CommandStatus kStatusEngineStateMissing =
    commandError(kCommandModuleEntry, kReasonWrongState);  // 0xC1010007
inline constexpr CommandStatus kStatusLockFailed = commandError(kCommandModuleEntry, 0x16);
inline constexpr CommandStatus kStatusEngineExists = 0x81010010;
inline constexpr CommandStatus kStatusNoEngine = 0x81010002;

// timeout < 0 waits for the lock; 0 only tries (0xC1010016 while another thread holds it);
// > 0 is refused with 0xC1010006, timed waits are not offered. 0xC1010007 without an engine,
// 0xC1010016 when locking fails. Outside a command the lock also holds the creation guard until
// the matching unlockEngine, so the engine stays while it is locked.
CommandStatus lockEngine(int32_t timeout);
// 0xC1010007 without an engine; 0xC1010016 when the calling thread does not hold the lock.
CommandStatus unlockEngine();
