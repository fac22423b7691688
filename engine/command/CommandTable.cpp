/*
 * Holds the opcode table and the lookup in it. The groups below are expanded at compile time into
 * one row per opcode, and static assertions check the number of rows and their order before
 * findCommand can rely on them. findCommand only returns a row: it neither tests the required
 * state nor calls the handler, so both are left to its caller. The small functions at the top
 * adapt operations of the framework, the session and the debug log to the common handler
 * signature.
 */
#include "engine/command/CommandTable.h"

#include <algorithm>
#include <array>

#include "engine/command/AppCategoryCommands.h"
#include "engine/command/AutoTextCommands.h"
#include "engine/command/ConfigSettingsFile.h"
#include "engine/command/ContextQueryCommands.h"
#include "engine/command/DataRecordCommands.h"
#include "engine/command/DebugLog.h"
#include "engine/command/DictionaryListCommands.h"
#include "engine/command/EngineFramework.h"
#include "engine/command/EngineState.h"
#include "engine/command/IntentCommands.h"
#include "engine/command/KeyInputCommands.h"
#include "engine/command/KeyMapCommands.h"
#include "engine/command/LearningCommands.h"
#include "engine/command/LinkCommands.h"
#include "engine/command/PackageCommands.h"
#include "engine/command/StatusReport.h"
#include "engine/command/SuggestionCommands.h"
#include "engine/command/TextImport.h"
#include "engine/command/UserFileCommands.h"
#include "engine/command/UserWordCommands.h"
#include "engine/command/WordListCommands.h"

namespace {

// The required bits differ in strictness: kReady asks for both the created and the session bit,
// while kSessionReady and kLoaded each ask for a single bit and do not imply the others.
constexpr uint32_t kCreated = kEngineStateCreated;
constexpr uint32_t kReady = kEngineStateCreated | kEngineStateSessionReady;
constexpr uint32_t kSessionReady = kEngineStateSessionReady;
constexpr uint32_t kLoaded = kEngineStateLanguageLoaded;

constexpr uint32_t kCallModeSerialized = 1;
constexpr uint32_t kCallModePlain = 2;

// Nothing is checked here; an argument of 0 becomes a null pointer, which the handler or the
// function it calls has to deal with.
uint32_t* outValue(uintptr_t argument) { return reinterpret_cast<uint32_t*>(argument); }

CommandStatus getCallMode(EngineFramework* framework, uint32_t, uintptr_t first, uintptr_t) {
  uint32_t* mode = outValue(first);
  if (mode == nullptr) return kStatusNullArgument;
  *mode = framework->isSerialized() ? kCallModeSerialized : kCallModePlain;
  return kCommandSuccess;
}

// The previous mode is written before the new one is checked.
CommandStatus setCallMode(EngineFramework* framework, uint32_t, uintptr_t first, uintptr_t second) {
  // The previous mode is optional, and a null pointer just skips it. A call with mode 3 while
  // serialized writes 1 here, then returns the invalid argument status and leaves the mode
  // unchanged.
  if (uint32_t* previous = outValue(second); previous != nullptr)
    *previous = framework->isSerialized() ? kCallModeSerialized : kCallModePlain;
  switch (static_cast<uint32_t>(first)) {
    case kCallModeSerialized:
      framework->setSerialized(true);
      return kCommandSuccess;
    case kCallModePlain:
      framework->setSerialized(false);
      return kCommandSuccess;
    default:
      return kStatusConfigInvalidArgument;
  }
}

CommandStatus getLearning(EngineFramework* framework, uint32_t, uintptr_t first, uintptr_t) {
  return framework->learningSwitch().getLearning(outValue(first));
}

CommandStatus setLearning(EngineFramework* framework, uint32_t, uintptr_t first, uintptr_t second) {
  return framework->learningSwitch().setLearning(static_cast<uint32_t>(first), outValue(second));
}

CommandStatus saveState(EngineFramework* framework, uint32_t, uintptr_t, uintptr_t) {
  return framework->saveState();
}

CommandStatus saveUserDictionary(EngineFramework* framework, uint32_t, uintptr_t, uintptr_t) {
  return framework->saveUserDictionaryIfPending();
}

// The session's debug dumps, up to the first that fails (each needs a trace printer); always 0.
CommandStatus dumpDebugState(EngineFramework* framework, uint32_t, uintptr_t, uintptr_t) {
  // Without a session there is nothing to dump, and that too counts as success.
  if (SessionOperations* session = framework->session(); session != nullptr) {
    for (const uint32_t kind : {64u, 8u, 16u, 32u}) {
      if (session->dumpDebugState(kind) != kResultSuccess) break;
    }
  }
  return kCommandSuccess;
}

CommandStatus logCommand(EngineFramework*, uint32_t opcode, uintptr_t first, uintptr_t second) {
  return debugLogCommand(opcode, first, second);
}

// Consecutive opcodes that share a handler, a required state and a module byte.
struct CommandGroup {
  // Both ends are inclusive, so a single opcode has first equal to last.
  uint32_t first;
  uint32_t last;
  CommandHandler handler;
  uint32_t requiredState;
  uint8_t module;
};

// Groups must stand in ascending order without overlap. A run is split wherever the module byte or
// the handler changes, as at 0x7C and 0x7E, which report under 0x09 between neighbours under 0x08.
// Opcodes in a gap, such as 0x109 and 0x10B, get no row. Adding or removing an opcode also means
// changing kCommandCount.
constexpr CommandGroup kGroups[] = {
    {0x15, 0x15, getCallMode, kCreated, 0x01},
    {0x16, 0x16, setCallMode, kCreated, 0x03},
    {0x29, 0x2F, dictionaryListCommand, kLoaded, 0x04},
    {0x3D, 0x3E, statusReportCommand, kSessionReady, 0x05},
    {0x42, 0x63, keyInputCommand, kLoaded, 0x06},
    {0x65, 0x71, keyMapCommand, kLoaded, 0x07},
    {0x79, 0x79, getLearning, kLoaded, 0x08},
    {0x7A, 0x7A, setLearning, kLoaded, 0x08},
    {0x7B, 0x7B, learningCommand, kLoaded, 0x08},
    {0x7C, 0x7C, learningCommand, kLoaded, 0x09},
    {0x7D, 0x7D, learningCommand, kLoaded, 0x08},
    {0x7E, 0x7E, learningCommand, kLoaded, 0x09},
    {0x7F, 0x7F, learningCommand, kLoaded, 0x08},
    {0x8D, 0x8D, learningCommand, kLoaded, 0x08},
    {0x8F, 0x8F, learningCommand, kLoaded, 0x08},
    {0xB5, 0xB8, dataRecordCommand, kReady, 0x0B},
    {0xC9, 0xCC, wordListCommand, kReady, 0x0C},
    {0xDD, 0xE6, logCommand, kCreated, 0x0D},
    {0xF1, 0xF4, packageCommand, kCreated, 0x0E},
    {0x105, 0x108, userWordCommand, kLoaded, 0x0F},
    {0x10A, 0x10A, userWordCommand, kLoaded, 0x0F},
    {0x10C, 0x10E, userWordCommand, kLoaded, 0x0F},
    {0x111, 0x115, userWordCommand, kLoaded, 0x0F},
    {0x116, 0x116, userWordCommand, kLoaded, 0x19},
    {0x12D, 0x12F, linkCommand, kLoaded, 0x11},
    {0x141, 0x148, suggestionCommand, kLoaded, 0x12},
    {0x149, 0x14C, intentCommand, kLoaded, 0x12},
    {0x14D, 0x150, suggestionCommand, kLoaded, 0x12},
    {0x15D, 0x15D, saveState, kCreated, 0x13},
    {0x15F, 0x15F, saveUserDictionary, kCreated, 0x13},
    {0x160, 0x161, userFileCommand, kCreated, 0x13},
    {0x173, 0x177, autoTextCommand, kLoaded, 0x19},
    {0x17D, 0x184, appCategoryCommand, kSessionReady, 0x1A},
    {0x191, 0x19A, contextQueryCommand, kLoaded, 0x18},
    {0x1A5, 0x1A6, naviCommand, kLoaded, 0x01},
    {0x80000001, 0x80000001, dumpDebugState, kLoaded, 0x01},
    {0x80000002, 0x80000004, logCommand, kCreated, 0x0D},
    {0x80000021, 0x80000023, textImportCommand, kLoaded, 0x14},
    {0x80000031, 0x80000032, languageQueryCommand, kLoaded, 0x17},
};

constexpr size_t rowCount() {
  size_t count = 0;
  // The 1 is there because last belongs to the group: 0x42 to 0x63 is 0x21 + 1 = 34 rows.
  for (const CommandGroup& group : kGroups) count += group.last - group.first + 1;
  return count;
}
// The array size comes from kCommandCount, not from the groups. With too few rows the table would
// end in zeroed ones; with too many the expansion would write past its end.
static_assert(rowCount() == kCommandCount);

constexpr std::array<CommandRow, kCommandCount> expandGroups() {
  std::array<CommandRow, kCommandCount> rows{};
  size_t at = 0;
  for (const CommandGroup& group : kGroups) {
    // The test for the end comes after the row is written, so a group ending at the largest 32-bit
    // opcode would still stop instead of wrapping round. In return, first must not be greater than
    // last.
    for (uint32_t opcode = group.first;; ++opcode) {
      rows[at++] = {opcode, group.handler, group.requiredState, group.module};
      if (opcode == group.last) break;
    }
  }
  return rows;
}

constexpr std::array<CommandRow, kCommandCount> kCommandTable = expandGroups();
// Using >= rejects a repeated opcode as well as a misplaced one. The binary search needs this
// order, and because opcodes are unsigned the 0x80000000 range belongs at the end.
static_assert(std::adjacent_find(kCommandTable.begin(), kCommandTable.end(),
                                 [](const CommandRow& a, const CommandRow& b) {
                                   return a.opcode >= b.opcode;
                                 }) == kCommandTable.end(),
              "the table is strictly ascending");

}  // namespace

// The row, if there is one, lies in the half-open range from low up to but not including high. For
// 0x173 the first probes are row 80 (0xE2), row 120 (0x14F) and row 140 (0x192), which narrows the
// range to rows 121 to 139. With 160 rows at most eight probes are needed.
const CommandRow* findCommand(uint32_t opcode) {
  size_t low = 0;
  size_t high = kCommandCount;
  while (low < high) {
    const size_t mid = (low + high) / 2;
    const uint32_t rowOpcode = kCommandTable[mid].opcode;
    if (rowOpcode == opcode) return &kCommandTable[mid];
    if (opcode > rowOpcode) {
      low = mid + 1;
    } else {
      // Row mid has already been compared and high is exclusive, so mid itself drops out; the
      // range shrinks on each turn and the loop ends.
      high = mid;
    }
  }
  return nullptr;
}

// The table has static storage, so this pointer and those from findCommand stay valid for the
// whole run of the program.
const CommandRow* commandTable() { return kCommandTable.data(); }
