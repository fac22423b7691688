// The command interface's debug log: one process-wide state, unguarded (used only under the engine
// lock). Entries pass a category filter and are written as one line to standard output and/or a
// text file, and handed to a caller's callback.
#pragma once

#include <cstdint>

#include "engine/base/CommandStatus.h"
#include "zomsysmem/zomtime.h"

// What the framework's status listener writes: one entry of category `category` whose message is
// `text` taken literally (never used as a format).
CommandStatus writeDebugLogText(uint32_t category, uint32_t code, const char* text);

// Zeroes the whole state (targets off, no callback, no file). A log file still open is closed
// first, keeping its contents, so that nothing written is lost.
void resetDebugLogState();
// Closes the log file, keeping its contents, when one is open; its status, else 0. The file
// target is off afterwards, and a file whose contents could not be kept is discarded and freed.
CommandStatus closeDebugLogFile();

// Command handlers: 0xDD..0xE6 (log format, filter, indent, targets, callback, write),
// 0x80000002 (select trace sink), 0x80000003 (sleep), 0x80000004 (status queue size).
// They need no framework; the dispatcher's table calls them with the command's two arguments.
// Arguments that carry a u32 value are read from their low 32 bits. Any other opcode (0x80000001
// included, which needs the session) gives 0xC1010002.
CommandStatus debugLogCommand(uint32_t opcode, uintptr_t first, uintptr_t second);

// Where the log reads the UTC date and time; null restores ZOMTime_GetUtcTime. Lets tests fix
// the time a line shows, or make the clock fail.
using DebugLogClock = ZOMStatus (*)(ZOMDateTime* record);
void setDebugLogClock(DebugLogClock clock);
