/*
 * Copies user files between the core and a caller's folder, and loads or switches the navigation
 * word database. userFileCommand works on the core and needs it to exist; naviCommand goes through
 * the suggestion component and does not ask for a core.
 */
#include "engine/command/UserFileCommands.h"

#include "engine/command/EngineFramework.h"

namespace {

constexpr CommandStatus kStatusNoCore = commandError(kCommandModuleEngineState, kReasonWrongState);

CommandStatus reasonOf(EngineResult result) {
  return statusFromResult(kCommandModuleEngineState, result);
}

// The copy out runs only when the core asked for it through bit 1 of its mode byte, which the
// copy then clears.
CommandStatus copyUserFilesTo(EngineInterface* core, const char* folder) {
  uint8_t mode = 0;
  // An unreadable mode byte is treated like a clear bit: nothing is copied and the command
  // succeeds.
  if (core->getModeByte(&mode) != kResultSuccess || (mode & kModeByteCopyUserFiles) == 0)
    return kCommandSuccess;
  // Cleared before the copy, so a failed copy does not leave the request standing. The other bits
  // survive: 0x3 becomes 0x1.
  core->setModeByte(static_cast<uint8_t>(mode & ~kModeByteCopyUserFiles));
  return reasonOf(core->copyUserFilesTo(folder));
}

}  // namespace

CommandStatus userFileCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                              uintptr_t) {
  EngineInterface* core = framework->engineCore();
  if (core == nullptr) return kStatusNoCore;
  const auto* folder = reinterpret_cast<const char*>(first);
  if (folder == nullptr) return kStatusNullArgument;
  if (opcode == kOpCopyUserFilesTo) return copyUserFilesTo(core, folder);
  return reasonOf(core->copyUserFilesFrom(folder));
}

CommandStatus naviCommand(EngineFramework* framework, uint32_t opcode, uintptr_t first,
                          uintptr_t second) {
  SuggestionComponent& suggestions = framework->suggestions();
  if (opcode == ZOM_CMD_LOAD_NAVI_DATABASE) {
    const auto* folder = reinterpret_cast<const char*>(first);
    if (folder == nullptr) return kStatusNullArgument;
    return suggestions.loadNaviDatabase(folder, reinterpret_cast<ZOMNaviVersion*>(second));
  }
  // Any non-zero argument counts as on and is passed as 1.
  return suggestions.setNaviState(first != 0 ? 1 : 0);
}
